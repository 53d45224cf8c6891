// The main window's menu: every item with its name, caption and state, in order.
#include "AppTestSupport.h"
#include "app/AbrirEscritorio.h"
#include "app/Unit1.h"
#include "foundation/AppSettings.h"
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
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

TEST(MainMenuTest, ReleaseNotesAddressEndsWithTheVersionAndASlash) {
    const std::string address = app::ReleaseNotesAddress("1.0.0.1");
    EXPECT_TRUE(address.ends_with("/versiones/navelos/1.0.0.1/")) << address;
    EXPECT_TRUE(app::ReleaseNotesAddress("").ends_with("/versiones/navelos//"));
}

}  // namespace
