#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

namespace apptest {

app::TApplication& Application() {
    static int argc = 1;
    static char name[] = "navelos_app_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new app::TApplication(argc, argv);
    return *application;
}

ScriptedBoxes::ScriptedBoxes()
    : boxes_(std::make_shared<platform::ScriptedMessageBoxes>()),
      previous_(platform::SetMessageBoxes(boxes_)) {}

ScriptedBoxes::~ScriptedBoxes() { platform::SetMessageBoxes(previous_); }

std::vector<std::string> ScriptedBoxes::Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : boxes_->shown()) texts.push_back(shown.text);
    return texts;
}

namespace {
void RunStep(std::shared_ptr<std::vector<std::function<void(QWidget*)>>> steps, std::size_t index,
             int attempts) {
    if (index >= steps->size()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        if (attempts > 400) {
            ADD_FAILURE() << "no modal dialog for step " << index;
            return;
        }
        QTimer::singleShot(5, [steps, index, attempts] { RunStep(steps, index, attempts + 1); });
        return;
    }
    // The next step waits for a different modal widget or for this one to be shown again.
    (*steps)[index](modal);
    QTimer::singleShot(0, [steps, index] { RunStep(steps, index + 1, 0); });
}
}  // namespace

void DriveModal(std::vector<std::function<void(QWidget*)>> steps) {
    Application();
    auto shared = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(steps));
    QTimer::singleShot(0, [shared] { RunStep(shared, 0, 0); });
}

void ProcessEvents() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50) QApplication::processEvents();
}

}  // namespace apptest
