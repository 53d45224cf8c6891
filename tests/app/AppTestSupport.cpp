#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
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
// After the last step no dialog may stay open: one that does is a failure, and it is closed so
// that the flow under test ends instead of waiting forever.
void CloseLeftovers(QObject* context, int round) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (round == 0) ADD_FAILURE() << "a dialog stayed open: " << modal->objectName().toStdString();
    modal->close();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    QTimer::singleShot(10, context, [context, round] { CloseLeftovers(context, round + 1); });
}

void RunStep(QObject* context, std::shared_ptr<std::vector<std::function<void(QWidget*)>>> steps,
             std::size_t index, int attempts) {
    if (index >= steps->size()) {
        QTimer::singleShot(300, context, [context] { CloseLeftovers(context, 0); });
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        if (attempts > 400) {
            ADD_FAILURE() << "no modal dialog for step " << index;
            CloseLeftovers(context, 1);
            return;
        }
        QTimer::singleShot(5, context, [context, steps, index, attempts] {
            RunStep(context, steps, index, attempts + 1);
        });
        return;
    }
    // The next step waits for a different modal widget or for this one to be shown again.
    (*steps)[index](modal);
    QTimer::singleShot(0, context, [context, steps, index] { RunStep(context, steps, index + 1, 0); });
}
}  // namespace

std::unique_ptr<QObject> DriveModal(std::vector<std::function<void(QWidget*)>> steps) {
    Application();
    auto context = std::make_unique<QObject>();
    QObject* raw = context.get();
    auto shared = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(steps));
    QTimer::singleShot(0, raw, [raw, shared] { RunStep(raw, shared, 0, 0); });
    return context;
}

void ProcessEvents() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50) QApplication::processEvents();
}

}  // namespace apptest
