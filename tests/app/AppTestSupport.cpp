#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <string>
#include <string_view>

#include <memory>

namespace apptest {

app::TApplication& Application() {
    // Without a display the tests get two screens of their own (tests/fixtures/offscreen-screens.json):
    // a large office screen at the origin, where the mouse pointer is and dialogs open, and beside
    // it a small laptop screen of 1280 by 800 at 144 dots per inch (everything drawn 1.5 times as
    // large, so it has room for 853 by 533 of the widgets' units).
    static std::string platform = "offscreen:configfile=" NAVELOS_FIXTURES_DIR "/offscreen-screens.json";
    static char name[] = "navelos_app_tests";
    static char option[] = "-platform";
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = chosen != nullptr && std::string_view(chosen) == "offscreen";
    static char* argv[] = {name, offscreen ? option : nullptr, platform.data(), nullptr};
    static int argc = offscreen ? 3 : 1;
    static auto* application = new app::TApplication(argc, argv);
    return *application;
}

QScreen* LaptopScreen() {
    Application();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QStringLiteral("laptop")) return screen;
    }
    return nullptr;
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
using Steps = std::vector<std::function<void(QWidget*)>>;

struct Drive {
    QObject* context;  // owns the timers; deleted when the driving ends
    Steps steps;
    std::vector<QPointer<QWidget>> seen;  // the modal widgets the steps acted on
};

// Ends a modal widget that a flow did not expect to stay: a dialog is rejected, anything else closed.
void CloseModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

// After the last step no dialog of the flow may stay open: one that does is a failure, and it is
// closed. Widgets the steps never saw (another test's dialogs) are left alone.
void CloseLeftovers(const std::shared_ptr<Drive>& drive, int round) {
    QWidget* modal = QApplication::activeModalWidget();
    bool ours = false;
    for (const auto& widget : drive->seen) ours = ours || (widget != nullptr && widget == modal);
    if (modal == nullptr || !ours || round > 20) {
        drive->context->deleteLater();
        return;
    }
    if (round == 0) ADD_FAILURE() << "a dialog stayed open: " << modal->objectName().toStdString();
    CloseModal(modal);
    QTimer::singleShot(10, drive->context, [drive, round] { CloseLeftovers(drive, round + 1); });
}

void RunStep(const std::shared_ptr<Drive>& drive, std::size_t index, int attempts) {
    if (index >= drive->steps.size()) {
        QTimer::singleShot(300, drive->context, [drive] { CloseLeftovers(drive, 0); });
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        if (attempts > 400) {
            ADD_FAILURE() << "no modal dialog for step " << index;
            drive->context->deleteLater();
            return;
        }
        QTimer::singleShot(5, drive->context, [drive, index, attempts] { RunStep(drive, index, attempts + 1); });
        return;
    }
    drive->seen.emplace_back(modal);
    drive->steps[index](modal);
    QTimer::singleShot(0, drive->context, [drive, index] { RunStep(drive, index + 1, 0); });
}
}  // namespace

ModalDriver DriveModal(std::vector<std::function<void(QWidget*)>> steps) {
    Application();
    auto drive = std::make_shared<Drive>(Drive{new QObject, std::move(steps), {}});
    QTimer::singleShot(0, drive->context, [drive] { RunStep(drive, 0, 0); });
    return ModalDriver{drive->context};
}

void ExpectNoModalDialog(const std::function<void()>& action) {
    Application();
    QWidget* const before = QApplication::activeModalWidget();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [before] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == before) return;
        ADD_FAILURE() << "a modal dialog opened: " << modal->objectName().toStdString();
        CloseModal(modal);
    });
    watch.start(10);
    action();
    watch.stop();
    EXPECT_EQ(QApplication::activeModalWidget(), before);
}

void ProcessEvents() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50) QApplication::processEvents();
}

}  // namespace apptest
