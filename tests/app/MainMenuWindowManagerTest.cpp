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
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

constexpr const char* kChildVariable = "NAVELOS_MENU_KEYS_CHILD";

// The name of the modal dialog that is open and has the keyboard, with the name of its control
// that has the focus after "@"; "" when none.
std::string OpenDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || QApplication::activeWindow() != modal) return {};
    const QWidget* focus = modal->focusWidget();
    return modal->objectName().toStdString() + "@" + (focus != nullptr ? focus->objectName().toStdString() : "");
}

// One step of the operator: keys struck (xdotool key names), and the state they lead to.
struct Step {
    const char* name;
    std::string keys;
    std::string menu;    // where the keyboard is in the menu (apptest::MenuState)
    std::string dialog;  // the dialog open and its control with the focus ("name@control"), "" none
};

// Runs the steps one after the other from a timer, so that they go on while a dialog they opened
// runs its own event loop: each strikes its keys with xdotool, waits until the state is reached
// (at most ten seconds), lets the screen settle and takes a picture. Stops at the first step that
// does not reach its state. The failures, empty when every step held.
std::vector<std::string> RunSteps(app::TForm1& window, const std::vector<Step>& steps, const std::string& display,
                                  const char* pictures) {
    std::vector<std::string> failures;
    QEventLoop done;
    std::size_t index = 0;
    apptest::StartedProcess keys;
    QDeadlineTimer deadline;
    enum { Strike, Keys, Reach, Settle } phase = Strike;
    QTimer timer;
    timer.setInterval(20);
    const auto state = [&] {
        return "menu \"" + apptest::MenuState(window) + "\", dialog \"" + OpenDialog() + "\"";
    };
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (index >= steps.size()) {
            // A dialog or a menu a failed step left open is closed, so that the event loops
            // inside it end and the steps' own loop with them.
            apptest::CloseMenus();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
                return;
            }
            timer.stop();
            done.quit();
            return;
        }
        const Step& step = steps[index];
        const std::string wanted = "menu \"" + step.menu + "\", dialog \"" + step.dialog + "\"";
        switch (phase) {
        case Strike: {
            std::vector<std::string> argv = {"xdotool", "key", "--delay", "120"};
            std::istringstream names(step.keys);
            for (std::string name; names >> name;) argv.push_back(name);
            keys.Reset(testsupport::StartProgram(argv, {.environment = {"DISPLAY=" + display}}));
            if (keys.pid() <= 0) {
                failures.push_back("xdotool is missing: scripts/install-deps installs it");
                index = steps.size();
                return;
            }
            deadline = QDeadlineTimer(std::chrono::seconds(10));
            phase = Keys;
            return;
        }
        case Keys: {
            int status = 0;
            if (::waitpid(keys.pid(), &status, WNOHANG) != keys.pid()) {
                if (!deadline.hasExpired()) return;
                failures.push_back(std::string(step.name) + ": xdotool did not end");
                index = steps.size();
                return;
            }
            keys.Reset(-1);  // ended: nothing to stop
            phase = Reach;
            return;
        }
        case Reach:
            if (state() != wanted) {
                if (!deadline.hasExpired()) return;
                failures.push_back(std::string(step.name) + " (" + step.keys + "): " + state() + ", not " + wanted);
                index = steps.size();
                return;
            }
            deadline = QDeadlineTimer(std::chrono::milliseconds(300));
            phase = Settle;
            return;
        case Settle:
            if (!deadline.hasExpired()) return;
            if (state() != wanted) {
                failures.push_back(std::string(step.name) + " (" + step.keys + "): " + state() +
                                   " a moment later, not " + wanted);
                index = steps.size();
                return;
            }
            if (pictures != nullptr) {
                QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(pictures) +
                                                                     QStringLiteral("/menu-%1-%2.png")
                                                                         .arg(index, 2, 10, QLatin1Char('0'))
                                                                         .arg(QLatin1String(step.name)));
            }
            ++index;
            phase = Strike;
            return;
        }
    });
    timer.start();
    done.exec();
    return failures;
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
    const char* folder = std::getenv("NAVELOS_SCREENSHOT_DIR");
    const char* pictures = folder != nullptr && *folder != '\0' ? folder : nullptr;
    if (pictures != nullptr) QDir().mkpath(QString::fromLocal8Bit(pictures));

    app::TForm1 window;
    window.showMaximized();
    const QDeadlineTimer shown(std::chrono::seconds(20));
    while (!(window.isActiveWindow() && window.windowHandle()->isExposed()) && !shown.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(window.isActiveWindow()) << "the window manager never gave the main window the keyboard";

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
