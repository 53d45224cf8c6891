#pragma once
// Switches read from the environment for scripted runs and end-to-end tests:
//   NAVELOS_MESSAGE_LOG=<file>  every message box appends "kind<TAB>text" to the file and
//                               answers with its default button, showing nothing;
//   NAVELOS_QUIT_WHEN_IDLE=1    the main window closes as soon as the message loop is idle.

#include <optional>
#include <string>

class QWidget;

namespace app {

// The log file named by NAVELOS_MESSAGE_LOG, when set and not empty.
std::optional<std::string> MessageLogPath();
// NAVELOS_QUIT_WHEN_IDLE is "1".
bool QuitWhenIdle();

// Installs the message boxes and the process runner of a run: the log when NAVELOS_MESSAGE_LOG
// is set, else the desktop's boxes; the system process runner.
void InstallRunServices();

// Closes the window once the message loop has handled everything pending (when asked to).
void ArrangeQuitWhenIdle(QWidget* mainWindow);

}  // namespace app
