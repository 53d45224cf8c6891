// The main window's menu: every item with its name, caption and state, in order; and the menu
// from the keyboard, with key strokes as the window system delivers them.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "MainMenuKeys.h"
#include "app/AbrirEscritorio.h"
#include "app/Unit1.h"
#include "foundation/AppSettings.h"
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string name;
    std::string caption;  // "-" for a separator
    bool visible = true;
    bool enabled = true;  // as the operator finds it now (an item whose dialog is still to come is off)
};

struct Menu {
    std::string name;
    std::string caption;
    std::vector<Item> items;  // empty: the top-level item acts itself
    bool enabled = true;
};

constexpr bool kShown = true;
constexpr bool kHidden = false;
constexpr bool kOn = true;
constexpr bool kOff = false;

const std::vector<Menu>& ExpectedMenu() {
    static const std::vector<Menu> menu = {
        {"Navelos1", "Navelos",
         {{"Nuevo1", "Nuevo"}, {"Modificar4", "Modificar"}, {"N1", "-"},
          {"AnalizarNavelos1", "Analizar Navelos", kHidden, kOff}}},
        {"NombreNavelos1", "Nombres",
         {{"Nuevo2", "Nuevo"}, {"Modificar1", "Modificar"}, {"Eliminar1", "Eliminar"}}},
        {"Armadores1", "Armadores",
         {{"Nuevo3", "Nuevo"}, {"Modificar2", "Modificar"}, {"Eliminar2", "Eliminar"}}},
        {"Servicios1", "Servicios",
         {{"Nuevo4", "Nuevo"}, {"Modificar3", "Modificar"}, {"Eliminar3", "Eliminar"}}},
        {"ListadeDescarga1", "Lista de Contenedores",
         {{"Importar1", "Trabajar con Listas"},
          {"CambiosPrecintos1", "Ingreso de Convalidada"},
          {"ListaConvalidada1", "Lista Convalidada"},
          {"EnviarANP1", "Enviar ANP"},
          {"EnviarDNA1", "Enviar DNA"},
          {"N2", "-"},
          {"Exportar1", "Exportar", kShown, kOff}}},
        {"Contenedores1", "Contenedores",
         {{"CompletarDatos1", "Completar Datos"},
          {"CalculodeCostos1", "Calculo de Costos"}}},
        {"Booking1", "Booking", {{"Administrar1", "Administrar"}}},
        {"Listados1", "Listados",
         {{"DescargaConvalidada1", "Descarga Convalidada", kHidden, kOff},
          {"DescargaporArmador1", "Descarga por Armador"}}},
        {"Configuracion1", "Configuracion", {}, kOn},
        {"Novedades1", "Novedades", {}, kOn},
    };
    return menu;
}

bool Pending(const std::string& name) {
    const auto& pending = app::TForm1::PendingItems();
    return std::find(pending.begin(), pending.end(), name) != pending.end();
}

TEST(MainMenuTest, WindowHasTheCaptionAndTheWholeMenuInOrder) {
    apptest::Application();
    app::TForm1 window;
    EXPECT_EQ(window.windowTitle().toStdString(), "Sistema de Terminal Maritima");
    EXPECT_EQ(window.objectName().toStdString(), "Form1");
    QMenuBar* bar = window.menuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName().toStdString(), "MainMenu1");

    const auto top = bar->actions();
    const auto& expected = ExpectedMenu();
    ASSERT_EQ(static_cast<std::size_t>(top.size()), expected.size());
    for (std::size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(expected[m].name);
        QAction* action = top[static_cast<qsizetype>(m)];
        EXPECT_EQ(action->text().toStdString(), expected[m].caption);
        EXPECT_TRUE(action->isVisible());
        if (expected[m].items.empty()) {
            EXPECT_EQ(action->menu(), nullptr);
            EXPECT_EQ(action->objectName().toStdString(), expected[m].name);
            EXPECT_EQ(action->isEnabled(), expected[m].enabled);
            continue;
        }
        ASSERT_NE(action->menu(), nullptr);
        EXPECT_EQ(action->menu()->objectName().toStdString(), expected[m].name);
        const auto items = action->menu()->actions();
        ASSERT_EQ(static_cast<std::size_t>(items.size()), expected[m].items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& want = expected[m].items[static_cast<std::size_t>(i)];
            SCOPED_TRACE(want.name);
            QAction* item = items[i];
            EXPECT_EQ(item->objectName().toStdString(), want.name);
            if (want.caption == "-") {
                EXPECT_TRUE(item->isSeparator());
                continue;
            }
            EXPECT_FALSE(item->isSeparator());
            EXPECT_EQ(item->text().toStdString(), want.caption);
            EXPECT_EQ(item->isVisible(), want.visible);
            EXPECT_EQ(item->isEnabled(), want.enabled);
            EXPECT_EQ(window.MenuItem(want.name), item);
        }
    }
}

TEST(MainMenuTest, OnlyItemsWithALaterDialogArePending) {
    // Items without a handler and the design-disabled item are never on the pending list.
    for (const char* name : {"Eliminar1", "Eliminar2", "Eliminar3", "Exportar1", "N1", "N2"}) {
        EXPECT_FALSE(Pending(name)) << name;
    }
    apptest::Application();
    app::TForm1 window;
    for (const auto& name : app::TForm1::PendingItems()) {
        EXPECT_NE(window.MenuItem(name), nullptr) << name;
    }
}

TEST(MainMenuTest, EliminarItemsDoNothing) {
    apptest::Application();
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    for (const char* name : {"Eliminar1", "Eliminar2", "Eliminar3"}) {
        QAction* item = window.MenuItem(name);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        apptest::ExpectNoModalDialog([item] { item->trigger(); });  // a dialog would fail, not hang
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(MainMenuTest, NovedadesOpensTheReleaseNotesOfTheRunningVersion) {
    apptest::Application();
    auto runner = std::make_shared<platform::ScriptedProcessRunner>(false);
    auto previous = platform::SetProcessRunner(runner);
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    window.MenuItem("Novedades1")->trigger();
    platform::SetProcessRunner(previous);
    ASSERT_EQ(runner->started().size(), 1U);
    EXPECT_EQ(runner->started()[0].program, "xdg-open");
    ASSERT_EQ(runner->started()[0].arguments.size(), 1U);
    const std::string version = foundation::FileVersionText(4);
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
    EXPECT_EQ(runner->started()[0].arguments[0], app::ReleaseNotesAddress(version));
    // The address the desktop could not open is named in a box.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No se pudo abrir la dirección\n" +
                                                      app::ReleaseNotesAddress(version) + "\nÁbrala a mano."});
}

// The three things the program hands the desktop: a box whenever the desktop cannot open them,
// whether its opener cannot start or answers that it failed (the box comes from the event loop).
TEST(MainMenuTest, FilesAndAddressesTheDesktopCannotOpenAreNamedInABox) {
    apptest::Application();
    struct Case {
        bool started;
        int exitStatus;
        std::string target;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases{
        {true, 0, "/tmp/logcnt.txt", {}},
        {false, 0, "/tmp/logcnt.txt", {"No se pudo abrir el archivo\n/tmp/logcnt.txt\nÁbralo a mano."}},
        {true, 3, "/c/temp/edi.txt", {"No se pudo abrir el archivo\n/c/temp/edi.txt\nÁbralo a mano."}},
        {true, 4, "https://example.test/v/", {"No se pudo abrir la dirección\nhttps://example.test/v/\nÁbrala a mano."}},
    };
    for (const Case& c : cases) {
        auto runner = std::make_shared<platform::ScriptedProcessRunner>(c.started, c.exitStatus);
        auto previous = platform::SetProcessRunner(runner);
        apptest::ScriptedBoxes boxes;
        app::AbrirEnEscritorio(c.target);
        QCoreApplication::processEvents();
        platform::SetProcessRunner(previous);
        EXPECT_EQ(runner->started().size(), 1U);
        EXPECT_EQ(boxes.Texts(), c.boxes) << c.target << " " << c.exitStatus;
    }
}

// ---- the menu from the keyboard ----------------------------------------------------------------

// The main window shown and active, as the operator finds it after start-up.
class MainMenuKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::Application();
        window_ = std::make_unique<app::TForm1>();
        window_->show();
        Activate();
        ASSERT_TRUE(window_->isActiveWindow());
    }
    // The window active again, as the window manager makes it when a dialog has closed (the
    // platform of these tests has none).
    void Activate() {
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        apptest::CloseMenus();
        window_.reset();
    }

    // The keys, each pressed and released, as the window system sends them to the window.
    void Keys(const std::vector<apptest::Stroke>& keys) {
        for (const apptest::Stroke& key : keys) apptest::SendStroke(window_->windowHandle(), key);
    }
    std::string State() const { return apptest::MenuState(*window_); }

    apptest::CargoDatabase db_;
    std::unique_ptr<app::TForm1> window_;
};

using apptest::Stroke;
const Stroke kF10 = Stroke::Key(Qt::Key_F10);
const Stroke kAlt = Stroke::AltAlone();
const Stroke kLeft = Stroke::Key(Qt::Key_Left);
const Stroke kRight = Stroke::Key(Qt::Key_Right);
const Stroke kDown = Stroke::Key(Qt::Key_Down);
const Stroke kUp = Stroke::Key(Qt::Key_Up);
const Stroke kEsc = Stroke::Key(Qt::Key_Escape);
const Stroke kReturn = Stroke::Key(Qt::Key_Return);
const Stroke kKeypadEnter = Stroke::Key(Qt::Key_Enter, Qt::KeypadModifier);

// Where each sequence of keys leaves the menu: "menu/item" while a menu is open with that item
// marked, the title alone while the menu bar marks an item without a menu, "" when the menu bar
// is left.
TEST_F(MainMenuKeysTest, F10AndAltAloneOpenTheFirstMenuArrowsMoveEscLeaves) {
    struct Case {
        const char* what;
        std::vector<Stroke> keys;
        std::string state;
    };
    const std::vector<Case> cases = {
        {"nothing pressed", {}, ""},
        {"F10", {kF10}, "Navelos/Nuevo"},
        {"Alt alone", {kAlt}, "Navelos/Nuevo"},
        {"Down", {kF10, kDown}, "Navelos/Modificar"},
        {"Down past the last shown item", {kF10, kDown, kDown}, "Navelos/Nuevo"},
        {"Up", {kAlt, kUp}, "Navelos/Modificar"},
        {"Right", {kF10, kRight}, "Nombres/Nuevo"},
        {"Right to the last menu", {kF10, kRight, kRight, kRight, kRight, kRight, kRight, kRight},
         "Listados/Descarga por Armador"},
        {"Right to an item without a menu", {kF10, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight},
         "Configuracion"},
        {"Left round to the last item", {kF10, kLeft}, "Novedades"},
        {"Left", {kAlt, kLeft, kLeft}, "Configuracion"},
        {"Left from an item without a menu", {kF10, kLeft, kLeft, kLeft}, "Listados/Descarga por Armador"},
        {"Right from an item without a menu", {kF10, kLeft, kRight}, "Navelos/Nuevo"},
        {"Esc in a menu leaves", {kF10, kRight, kEsc}, ""},
        {"Esc on an item without a menu leaves", {kF10, kLeft, kEsc}, ""},
        {"the keys after Esc go nowhere", {kAlt, kEsc, kDown, kRight, kReturn}, ""},
        {"Alt in a menu leaves", {kAlt, kAlt}, ""},
        {"Alt with a key is no Alt alone", {Stroke::AltWith(Qt::Key_X)}, ""},
        {"F10 after leaving", {kF10, kRight, kEsc, kF10}, "Navelos/Nuevo"},
        {"Alt after leaving", {kAlt, kEsc, kAlt}, "Navelos/Nuevo"},
        {"Alt after leaving from an item without a menu", {kAlt, kLeft, kEsc, kAlt}, "Navelos/Nuevo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys(c.keys);
        EXPECT_EQ(State(), c.state);
        apptest::CloseMenus();
        Keys({kEsc});
        ASSERT_EQ(State(), "");
    }
}

// Enter (Return or the keypad's) runs the marked item: a dialog of a menu, "Configuracion" and
// "Novedades" from the menu bar itself. The menu bar is left afterwards.
TEST_F(MainMenuKeysTest, EnterRunsTheMarkedItem) {
    apptest::ScriptedBoxes boxes;
    struct Case {
        const char* what;
        std::vector<Stroke> keys;
        const char* dialog;
    };
    const std::vector<Case> cases = {
        {"an item of a menu", {kF10, kRight, kRight, kRight, kRight, kDown, kReturn}, "frmCambioPrecintos"},
        {"an item of a menu, keypad", {kAlt, kRight, kRight, kRight, kRight, kRight, kRight, kKeypadEnter},
         "frmBooking"},
        {"Configuracion", {kF10, kLeft, kLeft, kReturn}, "frmConfig"},
        {"Configuracion, keypad", {kAlt, kLeft, kLeft, kKeypadEnter}, "frmConfig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string opened;
        auto driver = apptest::DriveModal({[&](QWidget* d) {
            opened = d->objectName().toStdString();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            static_cast<QDialog*>(d)->reject();
        }});
        Keys(c.keys);
        apptest::ProcessEvents();
        EXPECT_EQ(opened, c.dialog);
        EXPECT_EQ(State(), "");
        Activate();
    }
    for (const Stroke& enter : {kReturn, kKeypadEnter}) {
        auto runner = std::make_shared<platform::ScriptedProcessRunner>(true);
        auto previous = platform::SetProcessRunner(runner);
        Keys({kF10, kLeft, enter});
        platform::SetProcessRunner(previous);
        ASSERT_EQ(runner->started().size(), 1U);
        EXPECT_EQ(runner->started()[0].arguments,
                  std::vector<std::string>{app::ReleaseNotesAddress(foundation::FileVersionText(4))});
        EXPECT_EQ(State(), "");
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// While a dialog is open, F10 and Alt are the dialog's: the menu stays closed behind it.
TEST_F(MainMenuKeysTest, WithADialogOpenTheMenuStaysClosed) {
    std::vector<std::string> states;
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        for (const Stroke& key : {kF10, kAlt, kDown}) {
            apptest::SendStroke(d->windowHandle(), key);
            states.push_back(State());
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        EXPECT_TRUE(d->isVisible());
        static_cast<QDialog*>(d)->reject();
    }});
    Keys({kF10, kLeft, kLeft, kReturn});  // "Configuracion"
    apptest::ProcessEvents();
    EXPECT_EQ(states, std::vector<std::string>(3, ""));
    // Back in the main window the keys reach the menu again.
    Activate();
    Keys({kF10});
    EXPECT_EQ(State(), "Navelos/Nuevo");
}

TEST(MainMenuTest, ReleaseNotesAddressEndsWithTheVersionAndASlash) {
    const std::string address = app::ReleaseNotesAddress("1.0.0.1");
    EXPECT_TRUE(address.ends_with("/versiones/navelos/1.0.0.1/")) << address;
    EXPECT_TRUE(app::ReleaseNotesAddress("").ends_with("/versiones/navelos//"));
}

}  // namespace
