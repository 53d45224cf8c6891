/*
 * Helpers for tests that run under a real X server. Each process is held by its pid and stopped
 * when its holder is destroyed. Xvfb starts with a pipe on which it reports the display it chose,
 * and openbox starts on that display with a private home and an optional theme. The window
 * manager's readiness is read from the root window's properties. A test binary can then rerun one
 * of its own disabled tests as a child on that display. Inside that child, StrikeKeys drives the
 * program from a QTimer: it strikes keys with xdotool and polls a state function, so the steps
 * keep going inside nested dialog event loops.
 */
#include "WindowManagerSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "MainMenuKeys.h"
#include "support/ChildProcess.h"

namespace apptest {

// Polls every 50 ms without blocking, so the limit can be kept; a 5 s limit is about 100 polls. An
// interrupted waitpid is retried, and any other waitpid error ends the wait.
int StartedProcess::Wait(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        // The child is reaped here, so pid_ is cleared and Stop below has nothing to signal.
        if (done == pid_) {
            pid_ = -1;
            return status;
        }
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // On timeout or a waitpid error the process is stopped, which also reaps it, before -1 is
    // returned.
    Stop();
    return -1;
}

// Gives the process 100 polls of 20 ms, two seconds, to end on SIGTERM; otherwise SIGKILL and a
// blocking waitpid reap it. pid_ is then -1, so a second Stop, from Reset or the destructor, does
// nothing.
void StartedProcess::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

namespace {

// Lets a unique_ptr close the X connection on every return path.
struct XcbDisconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// The window a property of type WINDOW names; 0 when it names none.
xcb_window_t WindowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    // Asks for one 32-bit unit of the property, of type WINDOW only, without deleting it.
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    // A missing property, a null reply for a window that no longer exists, or a value of another
    // type or size all give 0.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4) {
        return 0;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Makes the parent folders first, since the stream can't open a file in a folder that does not
// exist; write errors are not reported.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

}  // namespace

::testing::AssertionResult WindowManagerTookTheScreen(const std::string& display, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int screenNumber = 0;
    // xcb_connect also returns the screen number named in the display, e.g. 1 for ":5.1".
    Connection c(xcb_connect(display.c_str(), &screenNumber));
    if (xcb_connection_has_error(c.get()) != 0) {
        return ::testing::AssertionFailure() << "no connection to the X display " << display;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    // Steps the roots iterator to that screen to find its root window.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // sizeof counts the terminating null, hence the - 1 in the name's length.
    static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, sizeof kCheck - 1, kCheck), nullptr), &std::free);
    if (!atom) return ::testing::AssertionFailure() << "the X display " << display << " did not answer";
    while (true) {
        const xcb_window_t check = WindowProperty(c.get(), root, atom->atom);
        // The root's property alone could be left behind by a manager that has gone; the check
        // window naming itself shows that it still exists.
        if (check != 0 && WindowProperty(c.get(), check, atom->atom) == check) return ::testing::AssertionSuccess();
        if (xcb_connection_has_error(c.get()) != 0) {
            return ::testing::AssertionFailure() << "the X display " << display << " went away";
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return ::testing::AssertionFailure() << "the window manager did not take the screen of " << display
                                                 << " within " << limit.count() << " ms";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Members are destroyed in reverse order: openbox is stopped before Xvfb, and the private home
// goes last.
XServerWithWindowManager::~XServerWithWindowManager() = default;

::testing::AssertionResult XServerWithWindowManager::Start(const Options& options) {
    // Xvfb picks a free display itself and writes its number to the pipe.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return ::testing::AssertionFailure() << "no pipe";
    ::fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    xvfb_.Reset(testsupport::StartProgram({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                           options.screen, "-dpi", std::to_string(options.dpi), "-nolisten", "tcp"}));
    ::close(pipeFds[1]);
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    // Reads until a newline, the end of the pipe, or 20 s with nothing to read; e.g. "5\n" gives
    // the display ":5".
    while (xvfb_.pid() > 0 && number.find('\n') == std::string::npos && ::poll(&readable, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    // A pid of 0 or less means the program could not be started.
    if (xvfb_.pid() <= 0) return ::testing::AssertionFailure() << "Xvfb is missing: scripts/install-deps installs it";
    if (number.find('\n') == std::string::npos) return ::testing::AssertionFailure() << "Xvfb did not start";
    display_ = ":" + number.substr(0, number.find('\n'));

    std::vector<std::string> arguments = {"openbox", "--sm-disable"};
    if (!options.themerc.empty()) {
        // The theme goes under data/, which Environment makes openbox's XDG_DATA_HOME, and rc.xml
        // selects it by the name Navelos.
        WriteFile(home_ / "data/themes/Navelos/openbox-3/themerc", options.themerc);
        WriteFile(home_ / "rc.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><theme><name>Navelos</name></theme>"
                  "</openbox_config>\n");
        arguments.insert(arguments.end(), {"--config-file", home_ / "rc.xml"});
    }
    // openbox runs with the private environment, so it reads these files and not the user's
    // settings.
    windowManager_.Reset(testsupport::StartProgram(arguments, {.environment = Environment()}));
    if (windowManager_.pid() <= 0) {
        return ::testing::AssertionFailure() << "openbox is missing: scripts/install-deps installs it";
    }
    // A window shown before the window manager has taken the screen may never be framed.
    return WindowManagerTookTheScreen(display_, std::chrono::seconds(20));
}

// Every path lies inside home_, the runtime folder included.
std::vector<std::string> XServerWithWindowManager::Environment() const {
    return {"DISPLAY=" + display_,
            "HOME=" + home_.path(),
            "XDG_CONFIG_HOME=" + home_ / "config",
            "XDG_DATA_HOME=" + home_ / "data",
            "XDG_CACHE_HOME=" + home_ / "cache",
            "XDG_RUNTIME_DIR=" + home_.path()};
}

int XServerWithWindowManager::RunChild(const std::string& test, const std::vector<std::string>& variables,
                                       std::chrono::seconds limit) {
    // The caller's variables come after the shared environment and the xcb platform.
    std::vector<std::string> environment = Environment();
    environment.emplace_back("QT_QPA_PLATFORM=xcb");
    environment.insert(environment.end(), variables.begin(), variables.end());
    // The filter selects the one test; disabled tests must be allowed, since the child's test is a
    // disabled one that a plain run skips.
    StartedProcess child(testsupport::StartProgram(
        {ThisTestBinary(), "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"}, {.environment = environment}));
    // A child that could not be started gives -1, the same as a timeout.
    if (child.pid() <= 0) return -1;
    return child.Wait(limit);
}

std::string ThisTestBinary() {
    char self[4096];
    // readlink adds no terminating null, so one byte is kept for it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    return self;
}

const char* ScreenshotFolder() {
    // An empty value counts as unset.
    const char* folder = std::getenv("NAVELOS_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == '\0') return nullptr;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    return folder;
}

::testing::AssertionResult ShowMaximizedWithTheKeyboard(QWidget& window) {
    // The loop below processes events in 20 ms slices until the window is both active and exposed,
    // or until 20 s pass.
    window.showMaximized();
    const QDeadlineTimer shown(std::chrono::seconds(20));
    while (!(window.isActiveWindow() && window.windowHandle()->isExposed()) && !shown.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Success depends only on the keyboard; an active window that is not yet exposed still passes.
    if (window.isActiveWindow()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window manager never gave the main window the keyboard";
}

std::string OpenDialog() {
    // Only a visible modal that is also the active window counts, so a dialog behind another
    // window gives ""; a result looks like "frmNavelos@edtFecha".
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || QApplication::activeWindow() != modal) return {};
    const QWidget* focus = modal->focusWidget();
    return modal->objectName().toStdString() + "@" + (focus != nullptr ? focus->objectName().toStdString() : "");
}

std::vector<std::string> StrikeKeys(const std::vector<KeyStep>& steps, const std::function<std::string()>& state,
                                    const std::string& display, const char* pictures, const std::string& prefix) {
    std::vector<std::string> failures;
    // The steps' own loop, which the timer quits once every step is done or one has failed.
    QEventLoop done;
    std::size_t index = 0;
    StartedProcess keys;
    // Set in Strike and not reset in Keys, so its ten seconds cover both striking the keys and
    // reaching the wanted state.
    QDeadlineTimer deadline;
    // Each timer tick does one phase of the current step: start xdotool, wait for it to end, wait
    // for the wanted state, then wait 300 ms and check the state again.
    enum { Strike, Keys, Reach, Settle } phase = Strike;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Reached after the last step or a failure, which sets index to steps.size(). Each tick
        // rejects one open modal dialog and returns, so nested dialogs close one per tick before
        // the loop is quit.
        if (index >= steps.size()) {
            // A dialog or a menu a failed step left open is closed, so that the event loops
            // inside it end and the steps' own loop with them.
            CloseMenus();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
                return;
            }
            timer.stop();
            done.quit();
            return;
        }
        const KeyStep& step = steps[index];
        switch (phase) {
        case Strike: {
            // The step's action runs before its keys, on the program's own thread.
            if (step.before) step.before();
            std::vector<std::string> argv = {"xdotool", "key", "--delay", "120"};
            std::istringstream names(step.keys);
            // Splits the keys on blanks; "alt+n Return" gives two key arguments.
            for (std::string name; names >> name;) argv.push_back(name);
            keys.Reset(testsupport::StartProgram(argv, {.environment = {"DISPLAY=" + display}}));
            if (keys.pid() <= 0) {
                failures.push_back("xdotool is missing: scripts/install-deps installs it");
                // Ends the steps: the next tick closes what is open and quits.
                index = steps.size();
                return;
            }
            deadline = QDeadlineTimer(std::chrono::seconds(10));
            phase = Keys;
            return;
        }
        case Keys: {
            int status = 0;
            // Non-blocking, so the timer never stalls the event loop that must handle the keys.
            if (::waitpid(keys.pid(), &status, WNOHANG) != keys.pid()) {
                if (!deadline.hasExpired()) return;
                failures.push_back(step.name + ": xdotool did not end");
                index = steps.size();
                return;
            }
            keys.Reset(-1);  // ended: nothing to stop
            phase = Reach;
            return;
        }
        case Reach:
            if (state() != step.wanted) {
                if (!deadline.hasExpired()) return;
                // Reports the step, its keys, the state reached and the one wanted.
                failures.push_back(step.name + " (" + step.keys + "): " + state() + ", not " + step.wanted);
                index = steps.size();
                return;
            }
            deadline = QDeadlineTimer(std::chrono::milliseconds(300));
            phase = Settle;
            return;
        case Settle:
            // The state must still hold 300 ms later, so a state that is only passed through on
            // the way elsewhere is caught.
            if (!deadline.hasExpired()) return;
            if (state() != step.wanted) {
                failures.push_back(step.name + " (" + step.keys + "): " + state() + " a moment later, not " +
                                   step.wanted);
                index = steps.size();
                return;
            }
            if (pictures != nullptr) {
                // Window 0 grabs the whole screen, window frames included; the index is padded to
                // two digits, as in menu-03-open.png.
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString::fromLocal8Bit(pictures) + QStringLiteral("/%1-%2-%3.png")
                                                           .arg(QString::fromStdString(prefix))
                                                           .arg(index, 2, 10, QLatin1Char('0'))
                                                           .arg(QString::fromStdString(step.name)));
            }
            ++index;
            phase = Strike;
            return;
        }
    });
    timer.start();
    // Runs until the timer quits it; the timer also fires inside the dialogs' own event loops, so
    // the steps continue while a dialog is open.
    done.exec();
    return failures;
}

}  // namespace apptest
