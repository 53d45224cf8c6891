// The main menu from the keyboard under a real X server with a window manager: the keys are real
// X key events (xdotool, through the X server's test extension), sent to the window that has the
// input focus, as an operator without a mouse strikes them. The main window is maximized as the
// program shows it; "Ingreso de Convalidada" and "Configuracion" are opened, looked at and left
// with the keyboard alone.
//
// With NAVELOS_SCREENSHOT_DIR set, the child leaves a picture of the whole screen after each step
// there (menu-<step>.png).
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "MainMenuKeys.h"
#include "WindowManagerSupport.h"
#include "app/Unit1.h"
#include "foundation/AppSettings.h"
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kChildVariable = "NAVELOS_MENU_KEYS_CHILD";

// One step of the operator: keys struck (xdotool key names), and the state they lead to.
struct Step {
    const char* name;
    std::string keys;
    std::string menu;    // where the keyboard is in the menu (apptest::MenuState)
    std::string dialog;  // the dialog open and its control with the focus ("name@control"), "" none
};

std::string Describe(const std::string& menu, const std::string& dialog) {
    return "menu \"" + menu + "\", dialog \"" + dialog + "\"";
}

// Runs the steps (apptest::StrikeKeys); the failures, empty when every step held.
std::vector<std::string> RunSteps(app::TForm1& window, const std::vector<Step>& steps, const std::string& display,
                                  const char* pictures) {
    std::vector<apptest::KeyStep> keySteps;
    for (const Step& step : steps) keySteps.push_back({step.name, step.keys, Describe(step.menu, step.dialog)});
    return apptest::StrikeKeys(
        keySteps, [&] { return Describe(apptest::MenuState(window), apptest::OpenDialog()); }, display, pictures, "menu");
}

// The child: on the X display the parent started, under its window manager.
TEST(MainMenuUnderWindowManager, DISABLED_Child) {
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "run only by TheKeyboardReachesEveryFlow";
    apptest::Application();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    auto runner = std::make_shared<platform::ScriptedProcessRunner>(true);
    auto previous = platform::SetProcessRunner(runner);
    const char* pictures = apptest::ScreenshotFolder();

    app::TForm1 window;
    ASSERT_TRUE(apptest::ShowMaximizedWithTheKeyboard(window));

    const std::vector<Step> steps = {
        {"f10", "F10", "Navelos/Nuevo", ""},
        {"down", "Down", "Navelos/Modificar", ""},
        {"esc", "Escape", "", ""},
        {"alt", "Alt_L", "Navelos/Nuevo", ""},
        {"lista", "Right Right Right Right Down", "Lista de Contenedores/Ingreso de Convalidada", ""},
        {"convalidada", "Return", "", "frmCambioPrecintos@cboNombreBarco"},
        // The dialog's own keys: the menu behind it stays closed; Enter on "Cancelar" and on
        // "Aceptar" does not close it.
        {"f10-in-dialog", "F10", "", "frmCambioPrecintos@cboNombreBarco"},
        {"alt-in-dialog", "Alt_L", "", "frmCambioPrecintos@cboNombreBarco"},
        {"cancelar", "shift+Tab", "", "frmCambioPrecintos@BitBtn2"},
        {"enter-on-cancelar", "Return KP_Enter", "", "frmCambioPrecintos@BitBtn2"},
        {"aceptar", "shift+Tab", "", "frmCambioPrecintos@BitBtn1"},
        {"enter-on-aceptar", "Return KP_Enter", "", "frmCambioPrecintos@BitBtn1"},
        {"esc-closes-dialog", "Escape", "", ""},
        {"configuracion", "F10 Left Left", "Configuracion", ""},
        // The menu bar keeps the chosen title marked until the dialog closes.
        {"config-dialog", "Return", "Configuracion", "frmConfig@rut"},
        {"config-closed", "Escape", "", ""},
        {"novedades", "Alt_L Left", "Novedades", ""},
        {"novedades-run", "KP_Enter", "", ""},
    };
    const std::vector<std::string> failures = RunSteps(window, steps, std::getenv("DISPLAY"), pictures);
    platform::SetProcessRunner(previous);
    EXPECT_EQ(failures, std::vector<std::string>{});
    ASSERT_EQ(runner->started().size(), 1U) << "\"Novedades\" ran";
    EXPECT_EQ(runner->started()[0].arguments,
              std::vector<std::string>{app::ReleaseNotesAddress(foundation::FileVersionText(4))});
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(MainMenuUnderWindowManager, TheKeyboardReachesEveryFlow) {
    apptest::XServerWithWindowManager x;
    ASSERT_TRUE(x.Start({}));
    const int status = x.RunChild("MainMenuUnderWindowManager.DISABLED_Child", {std::string(kChildVariable) + "=1"},
                                  std::chrono::seconds(180));
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child test failed (its output is above); wait status " << status;
}

}  // namespace
