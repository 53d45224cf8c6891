// "Booking" > "Administrar": the voyage, booking and line flows, the picker of free containers,
// the two container lists with their popups, and what "Aceptar" and "Cancelar" leave stored.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Dialogs.h"
#include "app/FormBooking.h"
#include "app/ListaDescargaGrabar.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "app/Unit1.h"
#include "app/objetos.h"
#include "domain/b_booking.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using apptest::Click;
using apptest::Items;
using apptest::Pick;
using apptest::Text;

QTreeWidget* List(QWidget* dialog, const char* name) {
    return apptest::Child<QTreeWidget>(dialog, name);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FormBookingTest : public ::testing::Test {
protected:
    FormBookingTest() {
        db.Exec(ReadFile(NAVELOS_SOURCE_DIR "/db/sqlite/booking-schema.sql"));
        // V01: a loading call with two bookings. V02: a loading manifest without a call. V03: no
        // loading manifest at all (a discharge call only).
        db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA');"
                "insert into manifiestos (id, nombre, nroviaje, tipo) values (6, 'MSC ALFA', 'V01', 1);"
                "insert into manifiestos (id, nombre, nroviaje, tipo) values (7, 'MSC ALFA', 'V02', 1);"
                "insert into manifiestos (id, nombre, nroviaje, tipo) values (8, 'MSC ALFA', 'V03', 0);"
                "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (2, 1, 'V01', 6, 1);"
                "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (3, 1, 'V02', 70, 1);"
                "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (4, 1, 'V03', 8, 0);"
                "insert into booking (ID, Buque, booking, Shipper, Commodity) values (1, 2, 'MVD1', 'Frigorifico del Este', 'Carne');"
                "insert into booking (ID, Buque, booking, Shipper, Commodity) values (2, 2, 'MVD2', 'Maderas SA', 'Madera');"
                "insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, cuarenta, type) "
                "values (10, 1, '0202.30', '67.5', 0, 'ES ALG', 'ES VLC', 0, 3, '45R1');"
                "insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, cuarenta, type) "
                "values (20, 1, '3808.91', '33.2', 1, 'NL RTM', '', 2, 0, '22G1');"
                "insert into lineasbooking (id, booking, ncm, imo) values (30, 2, '4407.11', 0);");
        // Free empty containers (the 45-foot reefer begins with "4" too), a full one, and two
        // assigned to the first line, one of a size code of neither length.
        Linea(11, "AAAU-000011-1", "42G1", 0, 0, 0);
        Linea(12, "BBBU-000012-2", "22G1", 0, 0, 0);
        Linea(13, "CCCU-000013-3", "45R1", 0, 0, 0);
        Linea(14, "FFFU-000014-4", "42G1", 1, 0, 0);
        Linea(15, "DDDU-000015-5", "42G1", 0, 1, 10);
        Linea(16, "EEEU-000016-6", "L5G1", 0, 1, 10);
    }

    void Linea(int id, const std::string& numero, const std::string& tamano, int lleno, int booking, int linea) {
        db.Exec("insert into cntdescarga (id, manifiesto, numero, tamano, indicador, precinto01, Booking, LineaBooking) "
                "values (" + std::to_string(id) + ", 6, '" + numero + "', '" + tamano + "', " +
                std::to_string(lleno) + ", 'S" + std::to_string(id) + "', " + std::to_string(booking) + ", " +
                std::to_string(linea) + ")");
    }

    std::string Asignacion(int id) const {
        return db.Value("select ifnull(Booking, 0) || '/' || ifnull(LineaBooking, 0) from cntdescarga where id = " +
                        std::to_string(id));
    }

    static std::vector<std::string> Captions(QTreeWidget* list) {
        std::vector<std::string> captions;
        for (const auto& item : app::ListItemsOf(list)) captions.push_back(item.caption);
        return captions;
    }

    // Name, voyage V01, the first booking loaded, its first line clicked.
    static void CargarPrimeraLinea(app::TfrmBooking& d) {
        Pick(&d, "cboNombreBarco", "MSC ALFA");
        Pick(&d, "cboViaje", "V01");
        Pick(&d, "cboBooking", "MVD1");
        Click(&d, "Button1");
        List(&d, "lvLineas")->setCurrentItem(List(&d, "lvLineas")->topLevelItem(0));
        d.lvLineasClick();
    }

    // "Agregar" in a list's popup, answered in the picker by `answer`; the picker's items.
    static std::vector<std::string> Agregar(QMenu* menu, const char* action,
                                            const std::function<void(QWidget*)>& answer) {
        std::vector<std::string> offered;
        auto driver = apptest::DriveModal({[&](QWidget* picker) {
            EXPECT_EQ(picker->windowTitle().toStdString(), "Seleccionar");
            offered = Items(picker, "cboGenerico");
            answer(picker);
        }});
        menu->findChild<QAction*>(action)->trigger();
        return offered;
    }

    static std::function<void(QWidget*)> Choose(const std::string& numero) {
        return [numero](QWidget* picker) {
            Pick(picker, "cboGenerico", numero);
            Click(picker, "BitBtn1");
        };
    }

    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
};

TEST_F(FormBookingTest, MenuOpensTheDialogAndItsFlowsShowTheBooking) {
    app::TForm1 window;
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Booking");
        auto& dialog = *qobject_cast<app::TfrmBooking*>(d);
        CargarPrimeraLinea(dialog);
        EXPECT_EQ(Items(d, "cboBooking"), (std::vector<std::string>{"MVD1", "MVD2"}));
        EXPECT_EQ(Text(d, "edtBooking"), "MVD1");
        EXPECT_EQ(Text(d, "edtShipper"), "Frigorifico del Este");
        EXPECT_EQ(Text(d, "edtCommodity"), "Carne");
        const auto lineas = app::ListItemsOf(List(&dialog, "lvLineas"));
        ASSERT_EQ(lineas.size(), 2u);
        EXPECT_EQ(lineas[1].caption, "3808.91");
        EXPECT_EQ(lineas[1].subItems, (std::vector<std::string>{"33.2", "SI", "NL RTM", "", "2", "0", "22G1"}));
        // The container of a size code of neither length stays with its line, in neither list.
        EXPECT_EQ(Captions(List(&dialog, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
        EXPECT_TRUE(Captions(List(&dialog, "lvVeinte")).empty());
        EXPECT_EQ(app::oBooking->Count(), 2);
        Click(d, "BitBtn2");
    }});
    window.MenuItem("Administrar1")->trigger();
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(FormBookingTest, VoyageWithoutLoadingCallLeavesTheBookingsAsTheyWere) {
    app::TfrmBooking d;
    Pick(&d, "cboNombreBarco", "MSC ALFA");
    Pick(&d, "cboViaje", "V01");
    const std::vector<std::string> bookings = {"MVD1", "MVD2"};
    EXPECT_EQ(Items(&d, "cboBooking"), bookings);
    Pick(&d, "cboViaje", "V02");  // a loading manifest without a call
    EXPECT_EQ(Items(&d, "cboBooking"), bookings);
    Pick(&d, "cboViaje", "V03");  // no loading manifest
    EXPECT_EQ(Items(&d, "cboBooking"), bookings);
}

TEST_F(FormBookingTest, PickerOffersFreeEmptyContainersOfTheLengthAndCancelChangesNothing) {
    app::TfrmBooking d;
    CargarPrimeraLinea(d);
    const auto offered = Agregar(d.Pop40(), "Agregar1", [](QWidget* p) { Click(p, "BitBtn2"); });
    EXPECT_EQ(offered, (std::vector<std::string>{"AAAU-000011-1", "CCCU-000013-3"}));
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
    EXPECT_EQ(app::oBooking->Linea(0).cnts.Count(), 2);
    // OK with nothing chosen adds nothing either.
    Agregar(d.Pop20(), "Agregar2", [](QWidget* p) { Click(p, "BitBtn1"); });
    EXPECT_TRUE(Captions(List(&d, "lvVeinte")).empty());
    EXPECT_EQ(app::oBooking->Linea(0).cnts.Count(), 2);
}

TEST_F(FormBookingTest, UnsavedContainerIsOfferedAgainAndEliminarRemovesEveryCopy) {
    app::TfrmBooking d;
    CargarPrimeraLinea(d);
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));
    const auto offered = Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(offered, (std::vector<std::string>{"BBBU-000012-2"}));  // not saved yet
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2", "BBBU-000012-2"}));

    List(&d, "lvVeinte")->setCurrentItem(List(&d, "lvVeinte")->topLevelItem(1));
    d.Pop20()->findChild<QAction*>("Eliminar2")->trigger();
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));  // until refilled
    const auto& cnts = app::oBooking->Linea(0).cnts;
    for (int i = 0; i < cnts.Count(); ++i) EXPECT_NE(cnts.Contenedor(i).numero, "BBBU-000012-2");
    d.lvLineasClick();
    EXPECT_TRUE(Captions(List(&d, "lvVeinte")).empty());

    // Nothing selected: "Eliminar" does nothing.
    List(&d, "lvCuarenta")->clearSelection();
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(FormBookingTest, AgregarWithoutACurrentLineDoesNothing) {
    app::TfrmBooking d;
    bool opened = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    guard.start(200);
    d.Agregar1Click();  // no booking loaded
    EXPECT_FALSE(opened);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(FormBookingTest, ClickAwayFromEveryRowMakesTheFirstLineCurrentWithoutRefilling) {
    app::TfrmBooking d;
    d.show();
    CargarPrimeraLinea(d);
    QTreeWidget* lineas = List(&d, "lvLineas");
    auto click = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, lineas->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lineas->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, lineas->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(lineas->viewport(), &release);
    };
    click(lineas->visualItemRect(lineas->topLevelItem(1)).center());
    EXPECT_EQ(d.LineaActual(), 1);
    EXPECT_TRUE(Captions(List(&d, "lvCuarenta")).empty());
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), std::vector<std::string>{});

    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    const QRect last = lineas->visualItemRect(lineas->topLevelItem(1));
    click(QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_TRUE(lineas->selectedItems().isEmpty());
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));  // not refilled
}

TEST_F(FormBookingTest, AceptarSavesTheAssignmentsOfTheBooking) {
    app::TfrmBooking d;
    CargarPrimeraLinea(d);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    List(&d, "lvCuarenta")->setCurrentItem(List(&d, "lvCuarenta")->topLevelItem(0));  // DDDU
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(11), "1/10");
    EXPECT_EQ(Asignacion(15), "0/0");
    EXPECT_EQ(Asignacion(16), "1/10");  // neither length, kept with its line
}

// "Cancelar" throws the unsaved additions and removals away; a later opening that only says
// "Aceptar", with no booking loaded in it, stores nothing at all.
TEST_F(FormBookingTest, CancelarThenANewOpeningAndAceptarSavesNothingCancelled) {
    {
        app::TfrmBooking d;
        CargarPrimeraLinea(d);
        Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
        List(&d, "lvCuarenta")->setCurrentItem(List(&d, "lvCuarenta")->topLevelItem(0));  // DDDU
        d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
        Click(&d, "BitBtn2");
        EXPECT_EQ(d.ModalResult(), app::mrCancel);
    }
    EXPECT_EQ(Asignacion(11), "0/0");  // nothing written by the cancel
    app::TfrmBooking again;
    Click(&again, "BitBtn1");
    EXPECT_EQ(Asignacion(11), "0/0");
    EXPECT_EQ(Asignacion(15), "1/10");
    EXPECT_EQ(Asignacion(16), "1/10");
    EXPECT_EQ(app::oBooking->ID, 1);  // the booking last loaded stays held
    EXPECT_TRUE(boxes.Texts().empty());
}

// The current line follows the selection of the line list however the operator moves it: the
// reported flow (click the first line, Down to the second, "Agregar" a 20-foot container,
// "Aceptar") stores the container under the second line, and Home, End, the page keys and the
// mouse each refill both container lists for the line they select.
TEST_F(FormBookingTest, TheKeyboardChoosesTheLineThatGetsTheContainers) {
    app::TfrmBooking d;
    d.show();
    Pick(&d, "cboNombreBarco", "MSC ALFA");
    Pick(&d, "cboViaje", "V01");
    Pick(&d, "cboBooking", "MVD1");
    Click(&d, "Button1");
    QTreeWidget* lineas = List(&d, "lvLineas");
    QTest::mouseClick(lineas->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lineas->visualItemRect(lineas->topLevelItem(0)).center());
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));

    QTest::keyClick(lineas, Qt::Key_Down);
    EXPECT_EQ(lineas->indexOfTopLevelItem(lineas->currentItem()), 1);
    EXPECT_EQ(d.LineaActual(), 1);
    EXPECT_TRUE(Captions(List(&d, "lvCuarenta")).empty());
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    struct Step {
        Qt::Key key;
        int line;
        std::vector<std::string> cuarenta;
        std::vector<std::string> veinte;
    };
    const std::vector<Step> steps{
        {Qt::Key_Home, 0, {"DDDU-000015-5"}, {}},
        {Qt::Key_End, 1, {}, {"BBBU-000012-2"}},
        {Qt::Key_PageUp, 0, {"DDDU-000015-5"}, {}},
        {Qt::Key_PageDown, 1, {}, {"BBBU-000012-2"}},
        {Qt::Key_Up, 0, {"DDDU-000015-5"}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(lineas, step.key);
        EXPECT_EQ(d.LineaActual(), step.line);
        EXPECT_EQ(Captions(List(&d, "lvCuarenta")), step.cuarenta);
        EXPECT_EQ(Captions(List(&d, "lvVeinte")), step.veinte);
    }
    // Ctrl+Space takes the selection away: the first line is current, the lists stay.
    QTest::keyClick(lineas, Qt::Key_End);
    QTest::keyClick(lineas, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(lineas->selectedItems().isEmpty());
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    QTest::mouseClick(lineas->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lineas->visualItemRect(lineas->topLevelItem(1)).center());
    EXPECT_EQ(d.LineaActual(), 1);
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(12), "1/20");
    EXPECT_EQ(Asignacion(15), "1/10");
    EXPECT_TRUE(boxes.Texts().empty());
}

// "Cargar" refills the line list without choosing a line: the current line and both container
// lists stay until a line of the booking now shown is chosen.
TEST_F(FormBookingTest, CargarRefillsTheLinesWithoutChoosingOne) {
    app::TfrmBooking d;
    d.show();
    CargarPrimeraLinea(d);
    QTreeWidget* lineas = List(&d, "lvLineas");
    QTest::keyClick(lineas, Qt::Key_Down);
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    ASSERT_EQ(d.LineaActual(), 1);

    Pick(&d, "cboBooking", "MVD2");
    Click(&d, "Button1");
    EXPECT_EQ(app::ListItemsOf(lineas).size(), 1u);
    EXPECT_TRUE(lineas->selectedItems().isEmpty());
    EXPECT_EQ(d.LineaActual(), 1);
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    QTest::keyClick(lineas, Qt::Key_Down);  // selects the only line
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_TRUE(Captions(List(&d, "lvVeinte")).empty());
    EXPECT_TRUE(Captions(List(&d, "lvCuarenta")).empty());
}

// Rows of cntdescarga: key, number and assignment.
std::vector<std::string> Filas(const apptest::CargoDatabase& db) {
    return db.Column("select id || ':' || numero || ':' || ifnull(Booking, 0) || '/' || ifnull(LineaBooking, 0) "
                     "from cntdescarga order by id");
}

// The reported flow: containers assigned and saved; the loading list written again in "Trabajar
// con Listas" (every line a new key, in another order, no assignment); "Booking" > "Administrar"
// opened again and "Aceptar" pressed at once stores nothing.
TEST_F(FormBookingTest, AceptarAtOnceInANewOpeningAfterAListSaveStoresNothing) {
    // A line of another manifest below the booking's keys: after the list's lines are deleted the
    // new keys start right above it, where the old ones were.
    db.Exec("insert into manifiestos (id, nombre, nroviaje, tipo) values (9, 'MSC ALFA', 'V09', 0);"
            "insert into cntdescarga (id, manifiesto, numero, tamano, indicador) values (10, 9, 'OTRU-000010-0', '22G1', 0)");
    {
        app::TfrmBooking d;
        d.show();
        CargarPrimeraLinea(d);
        Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
        QTest::keyClick(List(&d, "lvLineas"), Qt::Key_Down);
        Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
        Click(&d, "BitBtn1");
        ASSERT_EQ(d.ModalResult(), app::mrOk);
    }
    ASSERT_EQ(Asignacion(11), "1/10");
    ASSERT_EQ(Asignacion(12), "1/20");

    // The list save of the loading manifest, the rows in reverse order.
    platform::ListItems llenos;
    platform::ListItems vacios;
    app::oContenedorDescarga->LlenarLista(llenos, 6, 1);
    app::oContenedorDescarga->LlenarLista(vacios, 6, 0);
    std::reverse(llenos.begin(), llenos.end());
    std::reverse(vacios.begin(), vacios.end());
    app::ObjetosLista objetos{*app::oManif, *app::oBarco, *app::oContenedorDescarga, *app::oMaestroCNT};
    const auto grabada = app::GrabarListaDescarga(objetos, {"MSC ALFA", "V01", 1}, llenos, vacios);
    ASSERT_EQ(grabada.estado, app::EstadoGrabacion::Grabada) << grabada.mensaje;
    const std::vector<std::string> tras = Filas(db);
    ASSERT_NE(db.Value("select numero from cntdescarga where id = 11"), "AAAU-000011-1");  // keys moved

    app::TfrmBooking again;
    Click(&again, "BitBtn1");
    EXPECT_EQ(again.ModalResult(), app::mrOk);  // closes, as "Cancelar" would
    EXPECT_EQ(Filas(db), tras);
    EXPECT_TRUE(boxes.Texts().empty());
}

// Another workstation gives a picked container to another booking between "Cargar" and
// "Aceptar": the save is refused naming it, nothing is stored and the dialog stays open; after
// "Cargar" again the booking saves.
TEST_F(FormBookingTest, AContainerTakenMeanwhileByAnotherWorkstationIsRefused) {
    app::TfrmBooking d;
    d.show();
    CargarPrimeraLinea(d);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    List(&d, "lvCuarenta")->setCurrentItem(List(&d, "lvCuarenta")->topLevelItem(0));  // DDDU
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    db.Exec("update cntdescarga set Booking = 2, LineaBooking = 30 where id = 11");  // the other one
    const std::vector<std::string> antes = Filas(db);

    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrNone);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("AAAU-000011-1"), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find("\"Cargar\""), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Filas(db), antes);
    EXPECT_EQ(Asignacion(11), "2/30");
    EXPECT_EQ(Asignacion(15), "1/10");  // not cleared by the refused save
    EXPECT_EQ(apptest::Focused(&d), "Button1");

    Click(&d, "Button1");
    QTest::keyClick(List(&d, "lvLineas"), Qt::Key_Down);
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(11), "2/30");
    EXPECT_EQ(Asignacion(15), "1/10");
}

}  // namespace
