// "Booking" > "Administrar" and "Ingreso de Convalidada" from the keyboard under a real X server
// with a window manager: real X key events (xdotool) to the window that has the input focus, the
// program's own message boxes answered with keys, results read in the database.
//
// - "Agregar" before a line is chosen says to choose one. The first key in the line list (Home on
//   the row that only has the focus frame) chooses the first line. While the picker of free containers is open another workstation saves the loading
//   list with one full container more, which takes the key of the entry the operator picks: the
//   dialog adds nothing and says so.
// - In a second opening: End, "Cargar" again, Home: the first line is chosen; two containers are
//   added from the list's menu (Menu key; the picker no longer offers the one added first), the
//   one current after the refill is removed with "Eliminar". Another workstation saves the
//   booking meanwhile: "Aceptar" stores nothing and says so; "Cargar" again shows that
//   workstation's container, and "Aceptar" stores the other one beside it.
// - "Ingreso de Convalidada": a wrong check digit, "No" to the question, the right digit typed:
//   the entry goes in with it.
//
// With NAVELOS_SCREENSHOT_DIR set, the child leaves a picture of the whole screen after each step
// there (booking-<step>.png).
#include "AppTestSupport.h"
#include "BookingFixture.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "Puesto.h"
#include "WindowManagerSupport.h"
#include "app/FormBooking.h"
#include "app/FormCambioPrecintos.h"
#include "app/FormLineaDescarga.h"
#include "app/Unit1.h"
#include "domain/b_booking.h"
#include "foundation/Funciones.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBoxes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kChildVariable = "NAVELOS_BOOKING_KEYS_CHILD";

// The program's message boxes, each text noted.
class NotedBoxes : public platform::MessageBoxes {
public:
    void Show(platform::MessageKind kind, const std::string& text) override {
        texts.push_back(text);
        boxes_.Show(kind, text);
    }
    bool Ask(const std::string& text, platform::MessageKind kind) override {
        texts.push_back(text);
        return boxes_.Ask(text, kind);
    }
    std::vector<std::string> texts;

private:
    platform::QtMessageBoxes boxes_;
};

// The rows of a list by caption, joined by ","; the selected one marked with "*".
std::string Rows(const QTreeWidget* list) {
    std::string rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        rows += (r > 0 ? "," : "") + std::string(item->isSelected() ? "*" : "") + item->text(0).toStdString();
    }
    return rows;
}

std::string SelectedRow(const QTreeWidget* list) {
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? "-" : std::to_string(list->indexOfTopLevelItem(selected.front()));
}

// Where the keyboard is: an open menu and its marked item, a message box, or the dialog and its
// focused control, with what the booking dialog or the validated-list entry shows.
std::string Estado() {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        const QAction* marked = menu->activeAction();
        return "menu " + menu->objectName().toStdString() + "/" +
               (marked != nullptr ? marked->text().toStdString() : std::string());
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        return "box " + box->windowTitle().toStdString();
    }
    std::string state = apptest::OpenDialog();
    if (app::frmBooking != nullptr && state.starts_with("frmBooking@")) {
        app::TfrmBooking& d = *app::frmBooking;
        state += " booking=" + apptest::Child<QLineEdit>(&d, "edtBooking")->text().toStdString() +
                 " lineas=" + SelectedRow(apptest::Child<QTreeWidget>(&d, "lvLineas")) +
                 " actual=" + std::to_string(d.LineaActual()) +
                 " 40=" + Rows(apptest::Child<QTreeWidget>(&d, "lvCuarenta")) +
                 " 20=" + Rows(apptest::Child<QTreeWidget>(&d, "lvVeinte"));
    } else if (app::frmCambioPrecintos != nullptr && state.starts_with("frmCambioPrecintos@")) {
        app::TfrmCambioPrecintos& d = *app::frmCambioPrecintos;
        state += " numero=" + app::MaskedText(apptest::Child<QLineEdit>(&d, "mskNumContenedor")) +
                 " filas=" + Rows(apptest::Child<QTreeWidget>(&d, "lvContenedores"));
    }
    return state;
}

// The child: on the X display the parent started, under its window manager.
TEST(BookingUnderWindowManager, DISABLED_Child) {
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "run only by TheKeyboardChoosesTheLineAndTheContainers";
    apptest::Application();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    apptest::CargoDatabase db;
    apptest::CrearBookings(db);
    // A line of another manifest below the list's keys: a list save gives its lines the keys right
    // above it, the full ones first.
    db.Exec("insert into manifiestos (id, nombre, nroviaje, tipo) values (9, 'MSC ALFA', 'V09', 0);"
            "insert into cntdescarga (id, manifiesto, numero, tamano, indicador) values (10, 9, 'OTRU-000010-0', '22G1', 0)");
    auto boxes = std::make_shared<NotedBoxes>();
    auto previous = platform::SetMessageBoxes(boxes);
    const char* pictures = apptest::ScreenshotFolder();
    apptest::Puesto otro("VORDAL");

    app::TForm1 window;
    ASSERT_TRUE(apptest::ShowMaximizedWithTheKeyboard(window));

    const std::string abrirBooking = "F10 Right Right Right Right Right Right Return";
    const std::string cargar = "Down Tab Down Tab Down Tab space";
    const std::string vacio = " booking= lineas=- actual=0 40= 20=";
    const std::string digito = std::to_string(foundation::ContainerCheckDigit("MSCU", "000001"));
    const std::string otroDigito = digito == "9" ? "0" : "9";
    const std::vector<apptest::KeyStep> steps = {
        {"abrir", abrirBooking, "frmBooking@cboNombreBarco" + vacio},
        {"cargar", cargar, "frmBooking@Button1 booking=MVD1 lineas=- actual=0 40= 20="},
        // "Agregar" before a line is chosen says to choose one, and gives the line list the focus.
        {"sin-linea", "Tab Tab Menu Down Return", "box Information"},
        {"sin-linea-leido", "Return", "frmBooking@lvLineas booking=MVD1 lineas=- actual=0 40= 20="},
        {"primera-tecla", "Home", "frmBooking@lvLineas booking=MVD1 lineas=0 actual=0 40=DDDU-000015-5 20="},
        {"menu-40", "Tab Menu", "menu Pop40/"},
        {"picker", "Down Return", "frmSeleccionarCombo@cboGenerico"},
        // Another workstation saves the loading list meanwhile: the key of the first entry
        // (AAAU-000011-1) now names the full container HHHU-800001-0.
        {"clave-cambiada", "Down Return", "box Error",
         [&] {
             apptest::GrabarListaConOtroLleno(otro, "HHHU-800001-0");
             EXPECT_EQ(db.Value("select numero from cntdescarga where id = 11"), "HHHU-800001-0");
         }},
        {"aviso-leido", "Return", "frmBooking@lvCuarenta booking=MVD1 lineas=0 actual=0 40=*DDDU-000015-5 20="},
        {"cancelar", "Escape", ""},

        // Keys now: 11 HHHU (full), 12 FFFU (full), 13 AAAU, 14 BBBU, 15 CCCU, 16 DDDU, 17 EEEU;
        // none assigned.
        {"abrir-2", abrirBooking, "frmBooking@cboNombreBarco" + vacio},
        {"cargar-2", cargar, "frmBooking@Button1 booking=MVD1 lineas=- actual=0 40= 20="},
        {"end", "Tab End", "frmBooking@lvLineas booking=MVD1 lineas=1 actual=1 40= 20="},
        {"cargar-otra-vez", "shift+Tab space", "frmBooking@Button1 booking=MVD1 lineas=- actual=1 40= 20="},
        {"home", "Tab Home", "frmBooking@lvLineas booking=MVD1 lineas=0 actual=0 40= 20="},
        {"agregar", "Tab Menu Down Return", "frmSeleccionarCombo@cboGenerico"},
        {"elegido", "Down Return", "frmBooking@lvCuarenta booking=MVD1 lineas=0 actual=0 40=*AAAU-000011-1 20="},
        {"agregar-otro", "Menu Down Return", "frmSeleccionarCombo@cboGenerico"},
        // AAAU, added already, is offered no more: the first entry is CCCU.
        {"elegido-otro", "Down Return",
         "frmBooking@lvCuarenta booking=MVD1 lineas=0 actual=0 40=*AAAU-000011-1,CCCU-000013-3 20="},
        {"eliminar", "Menu Down Down Return",
         "frmBooking@lvCuarenta booking=MVD1 lineas=0 actual=0 40=*CCCU-000013-3 20="},
        // Another workstation saves the booking meanwhile with DDDU on the first line: "Aceptar"
        // would take it away, and stores nothing.
        {"aceptar-otro-puesto", "Tab Tab space", "box Error",
         [&] {
             ASSERT_EQ(db.Value("select numero from cntdescarga where id = 16"), "DDDU-000015-5");
             domain::Booking otroBooking(otro.ado);
             otroBooking.Cargar(1);
             otroBooking.AgregarContenedor(0, 16, 0, "DDDU-000015-5", "42G1", "", "");
             otroBooking.GrabarContenedores();
         }},
        {"aviso-otro-puesto", "Return", "frmBooking@Button1 booking=MVD1 lineas=0 actual=0 40=*CCCU-000013-3 20="},
        {"cargar-3", "space", "frmBooking@Button1 booking=MVD1 lineas=- actual=0 40=*CCCU-000013-3 20="},
        {"home-3", "Tab Home", "frmBooking@lvLineas booking=MVD1 lineas=0 actual=0 40=DDDU-000015-5 20="},
        {"agregar-3", "Tab Menu Down Return", "frmSeleccionarCombo@cboGenerico"},
        {"elegido-3", "Down Down Return",
         "frmBooking@lvCuarenta booking=MVD1 lineas=0 actual=0 40=*DDDU-000015-5,CCCU-000013-3 20="},
        {"aceptar", "Tab Tab space", ""},

        {"convalidada", "F10 Right Right Right Right Down Return",
         "frmCambioPrecintos@cboNombreBarco numero=    -      -  filas="},
        {"manifiesto", "Down Tab Down Tab Down Down Tab",
         "frmCambioPrecintos@mskNumContenedor numero=    -      -  filas="},
        {"digito-malo", "m s c u 0 0 0 0 0 1 " + otroDigito + " Return Return", "box Error"},
        {"no", "Escape", "frmCambioPrecintos@mskNumContenedor numero=MSCU-000001-  filas="},
        {"digito", digito, "frmCambioPrecintos@edtPrecinto1 numero=MSCU-000001-" + digito + " filas="},
        {"entrada", "Return Return",
         "frmCambioPrecintos@mskNumContenedor numero=    -      -  filas=MSCU-000001-" + digito},
        {"cerrar", "Escape", ""},
    };
    const std::vector<std::string> failures =
        apptest::StrikeKeys(steps, Estado, std::getenv("DISPLAY"), pictures, "booking");
    platform::SetMessageBoxes(previous);
    EXPECT_EQ(failures, std::vector<std::string>{});

    // The container the first opening never stored, and the second opening's one container on
    // the first line.
    EXPECT_EQ(db.Column("select numero || ' ' || LineaBooking from cntdescarga where Booking = 1 order by id"),
              (std::vector<std::string>{"CCCU-000013-3 10", "DDDU-000015-5 10"}));
    ASSERT_EQ(boxes->texts.size(), 4u);
    EXPECT_NE(boxes->texts[0].find("Elija primero una línea"), std::string::npos) << boxes->texts[0];
    EXPECT_NE(boxes->texts[1].find("AAAU-000011-1"), std::string::npos) << boxes->texts[1];
    EXPECT_NE(boxes->texts[2].find("Otro puesto modificó"), std::string::npos) << boxes->texts[2];
    EXPECT_NE(boxes->texts[3].find("Digito Ingresado: " + otroDigito), std::string::npos) << boxes->texts[3];
}

TEST(BookingUnderWindowManager, TheKeyboardChoosesTheLineAndTheContainers) {
    apptest::XServerWithWindowManager x;
    ASSERT_TRUE(x.Start({}));
    const int status = x.RunChild("BookingUnderWindowManager.DISABLED_Child", {std::string(kChildVariable) + "=1"},
                                  std::chrono::seconds(240));
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child test failed (its output is above); wait status " << status;
}

}  // namespace
