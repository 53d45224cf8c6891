/*
 * Reads the two environment switches of scripted runs and installs the run's message boxes,
 * process runner and print dialog. InstallRunServices must run before any box is shown.
 */
#include "app/RunSwitches.h"

#include "app/FormPrintParameters.h"
#include "app/MessageLog.h"
#include "platform/Shell.h"
#include "platform/qt/QtMessageBoxes.h"

#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace app {

std::optional<std::string> MessageLogPath() {
    const char* value = std::getenv("NAVELOS_MESSAGE_LOG");
    // An empty value counts as unset, so the desktop's boxes are used.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

bool QuitWhenIdle() {
    const char* value = std::getenv("NAVELOS_QUIT_WHEN_IDLE");
    // Only the exact text "1" turns the switch on; values such as "true" leave it off.
    return value != nullptr && std::string(value) == "1";
}

void InstallRunServices() {
    if (auto path = MessageLogPath()) {
        platform::SetMessageBoxes(std::make_shared<LoggingMessageBoxes>(*path));
    } else {
        platform::SetMessageBoxes(std::make_shared<platform::QtMessageBoxes>());
    }
    // The process runner is the same whether or not the message log is used.
    platform::SetProcessRunner(std::make_shared<platform::SystemProcessRunner>());
    InstallPrintDialog();
}

void ArrangeQuitWhenIdle(QWidget* mainWindow) {
    if (!QuitWhenIdle()) return;
    // A zero timer fires once the event queue has been worked through.
    QTimer::singleShot(0, mainWindow, [mainWindow] { mainWindow->close(); });
}

}  // namespace app
