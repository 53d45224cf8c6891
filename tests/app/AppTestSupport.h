#pragma once
// Test support of the application tests: one application object for the whole test binary,
// scripted message boxes, and driving modal dialogs from timers.

#include "app/Application.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

// The application object of the test binary (created on first use, with the event loop guard).
app::TApplication& Application();

// The small screen of the tests run without a display (1280 by 800 at 144 dots per inch); none
// under a real display.
QScreen* LaptopScreen();

// Installs scripted message boxes for the life of the object.
class ScriptedBoxes {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    platform::ScriptedMessageBoxes& boxes() { return *boxes_; }
    std::vector<std::string> Texts() const;

private:
    std::shared_ptr<platform::ScriptedMessageBoxes> boxes_;
    std::shared_ptr<platform::MessageBoxes> previous_;
};

// Runs the steps one after the other, each once the event loop is running and a modal widget
// is active (each gets the active modal widget). A step that finds no modal widget after a
// while fails the test with its number; a dialog of the flow left open after the last step fails
// the test and is closed, so the flow under test ends instead of waiting forever. The driving
// ends by itself; the handle needs no keeping.
struct ModalDriver {
    QPointer<QObject> context;
};
ModalDriver DriveModal(std::vector<std::function<void(QWidget*)>> steps);

// Waits (running events) until no modal widget is left or the timeout passes.
void ProcessEvents();

// Runs the action and fails the test when a modal dialog opens meanwhile; that dialog is closed
// (rejected), so the action ends instead of waiting for ever.
void ExpectNoModalDialog(const std::function<void()>& action);

}  // namespace apptest
