#pragma once
// Tests under a real X server with a window manager: the parent test starts its own X server
// (Xvfb, on a display it picks) and a window manager (openbox) on it with settings of its own,
// waits until the window manager has taken the screen, runs a child test of this same binary
// there with the xcb platform, and stops every process by pid however the test ends.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"

class QWidget;

namespace apptest {

// A process the test started, stopped by its pid however the test ends.
class StartedProcess {
public:
    StartedProcess() = default;
    explicit StartedProcess(pid_t pid) : pid_(pid) {}
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;
    ~StartedProcess() { Stop(); }
    pid_t pid() const { return pid_; }
    void Reset(pid_t pid) {
        Stop();
        pid_ = pid;
    }
    // Waits for the process to end by itself, at most `limit`; its wait status, or -1 when it did
    // not end (it is then stopped).
    int Wait(std::chrono::seconds limit);
    // SIGTERM, then SIGKILL when it has not ended after two seconds.
    void Stop();

private:
    pid_t pid_ = -1;
};

// Whether the window manager of the X display has taken its screen: the root window names the
// window manager's check window (_NET_SUPPORTING_WM_CHECK), which names itself in turn. Asks
// again until it holds or the time is up.
::testing::AssertionResult WindowManagerTookTheScreen(const std::string& display, std::chrono::milliseconds limit);

class XServerWithWindowManager {
public:
    struct Options {
        std::string screen = "1280x800x24";
        int dpi = 144;
        // The window manager's theme (an openbox themerc); empty: its own theme.
        std::string themerc{};
    };

    XServerWithWindowManager() = default;
    ~XServerWithWindowManager();
    XServerWithWindowManager(const XServerWithWindowManager&) = delete;
    XServerWithWindowManager& operator=(const XServerWithWindowManager&) = delete;

    // Starts the X server and the window manager, and waits (at most 20 seconds) until the window
    // manager has taken the screen.
    ::testing::AssertionResult Start(const Options& options);

    // ":N".
    const std::string& display() const { return display_; }
    // The environment of a program on that display with settings of its own, not the user's:
    // DISPLAY, HOME and the XDG folders inside a private folder.
    std::vector<std::string> Environment() const;

    // Runs this test binary's test `test` (a disabled one) on the display, with the xcb platform,
    // the environment above and the variables given; its wait status, or -1 when it did not end
    // within the limit (it is then stopped).
    int RunChild(const std::string& test, const std::vector<std::string>& variables, std::chrono::seconds limit);

private:
    testsupport::TempDir home_;
    StartedProcess xvfb_;
    StartedProcess windowManager_;
    std::string display_;
};

// The path of the running test binary.
std::string ThisTestBinary();

// The folder of NAVELOS_SCREENSHOT_DIR (made when missing), for pictures of the screen after
// each step; null when the variable is not set.
const char* ScreenshotFolder();

// Shows the main window maximized, as the program shows it, and waits (at most 20 seconds) until
// the window manager has given it the keyboard.
::testing::AssertionResult ShowMaximizedWithTheKeyboard(QWidget& window);

// The name of the modal dialog that is open and has the keyboard, with the name of its control
// that has the focus after "@"; "" when none.
std::string OpenDialog();

// One step of an operator at the keyboard: what happens first meanwhile (another workstation's
// work, say; may be empty), the keys struck (xdotool key names separated by blanks), and the
// state of the program they lead to.
struct KeyStep {
    std::string name;
    std::string keys;
    std::string wanted;
    std::function<void()> before{};
};

// Runs the steps one after the other from a timer, so that they go on while a dialog they opened
// runs its own event loop: each runs its action, strikes its keys with xdotool on the display
// (real X key events, sent to the window that has the input focus), waits until `state()` gives
// the wanted text (at most ten seconds), lets the screen settle and, when `pictures` names a
// folder, takes a picture of the whole screen there (<prefix>-<number>-<name>.png). Stops at the
// first step that does not reach its state; a menu or modal dialog left open is closed then, so
// that the event loops inside it end. The failures, empty when every step held.
std::vector<std::string> StrikeKeys(const std::vector<KeyStep>& steps, const std::function<std::string()>& state,
                                    const std::string& display, const char* pictures, const std::string& prefix);

}  // namespace apptest
