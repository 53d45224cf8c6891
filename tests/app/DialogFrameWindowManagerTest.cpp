// Under a real X server with a window manager, a laptop screen of 1280 by 800 at 144 dots per inch
// (853 by 533 of the widgets' units), the program's main window maximized: every large dialog opens
// with its whole frame on the screen, the borders the window manager draws round it as well as its
// title bar, however large its controls would like it to be.
//
// The test starts its own X server (Xvfb) on a free display and a window manager (openbox) on it,
// runs this test binary's child test there with the xcb platform once the window manager has
// taken the screen, and stops both by pid (WindowManagerSupport.h). With
// NAVELOS_SCREENSHOT_DIR set, the child leaves a picture of the whole screen with each dialog there.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "app/FormBooking.h"
#include "app/FormCalculo.h"
#include "app/FormCambioPrecintos.h"
#include "app/FormConvalidada.h"
#include "app/FormListaDeNavelos.h"
#include "app/FormListaDescarga.h"
#include "app/Unit1.h"
#include "app/formEnvAnp.h"
#include "app/formEnvDna.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WindowManagerSupport.h"

namespace {

constexpr const char* kChildVariable = "NAVELOS_WINDOW_MANAGER_CHILD";

// Runs events until the condition holds or the time is up; whether it holds.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool Framed(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle != nullptr && handle->isExposed() && handle->frameMargins().top() > 0;
}

std::string Describe(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

struct LargeDialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>(QWidget*)> make;
};

// The dialogs the main menu opens that are as large as such a screen, or larger.
std::vector<LargeDialog> LargeDialogs() {
    using std::make_unique;
    return {
        {"frmListaDescarga",
         [](QWidget* p) { return make_unique<app::TfrmListaDescarga>(app::ObjetosGlobalesEditor(), p); }},
        {"frmConvalidada",
         [](QWidget* p) { return make_unique<app::TfrmConvalidada>(app::ObjetosGlobalesConvalidada(), p); }},
        {"frmEnvioAnp", [](QWidget* p) { return make_unique<app::TfrmEnvioAnp>(p); }},
        {"frmEnvioDna", [](QWidget* p) { return make_unique<app::TfrmEnvioDna>(p); }},
        {"frmCalculo", [](QWidget* p) { return make_unique<app::TfrmCalculo>(p); }},
        {"frmBooking", [](QWidget* p) { return make_unique<app::TfrmBooking>(p); }},
        {"frmListaManif", [](QWidget* p) { return make_unique<app::TfrmListaManif>(p); }},
        {"frmCambioPrecintos",
         [](QWidget* p) { return make_unique<app::TfrmCambioPrecintos>(app::ObjetosGlobalesConvalidada(), p); }},
    };
}

// The child: on the X display the parent started, under its window manager.
TEST(DialogFrameUnderWindowManager, DISABLED_Child) {
    if (std::getenv(kChildVariable) == nullptr) {
        GTEST_SKIP() << "run only by EveryLargeDialogFitsTheScreenWithItsFrame";
    }
    apptest::Application();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    apptest::CargoDatabase db;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry().size(), QSize(853, 533)) << "1280 by 800 at 144 dots per inch";
    const char* folder = std::getenv("NAVELOS_SCREENSHOT_DIR");
    const bool pictures = folder != nullptr && *folder != '\0';
    if (pictures) QDir().mkpath(QString::fromLocal8Bit(folder));

    // The main window is maximized as the program shows it: the window manager draws no side or
    // bottom border round it.
    app::TForm1 main;
    main.showMaximized();
    ASSERT_TRUE(WaitFor([&] { return Framed(&main); }, std::chrono::seconds(20)))
        << "the window manager never framed the main window";
    const QRect room = screen->availableGeometry();

    for (const LargeDialog& c : LargeDialogs()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.make(&main);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_TRUE(WaitFor([&] { return Framed(dialog.get()); }, std::chrono::seconds(10)))
            << "the window manager never framed the dialog";
        // Whatever the dialog does once framed (a new size, a new place) reaches the window manager
        // and comes back; a frame that never fits is reported below.
        WaitFor([&] { return room.contains(dialog->frameGeometry()); }, std::chrono::seconds(2));
        WaitFor([] { return false; }, std::chrono::milliseconds(100));
        if (pictures) {
            screen->grabWindow(0).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(c.name) +
                                       QLatin1Char('-') + QString::fromLocal8Bit(std::getenv(kChildVariable)) +
                                       QStringLiteral(".png"));
        }
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(room.contains(frame)) << "frame " << Describe(frame) << " on a screen of " << Describe(room);
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(dialog.get())) continue;
            const QRect where(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(room.contains(where) && dialog->geometry().contains(where))
                << button->objectName().toStdString() << " " << Describe(where);
        }
        dialog->close();
        dialog.reset();
        QCoreApplication::processEvents();
    }
}

// How the window manager frames the windows: with its own theme (thin borders, no side or bottom
// border round a maximized window), or with thick borders, more than the frame a dialog assumes
// before it is shown, so that it must fit itself again once framed.
struct Framing {
    const char* name;
    const char* themerc;  // empty: openbox's own theme
};

// Starts Xvfb on a free display and openbox on it, runs the child test there once the window
// manager has taken the screen, and stops both.
void RunChildUnderOpenbox(const Framing& framing) {
    SCOPED_TRACE(framing.name);
    apptest::XServerWithWindowManager x;
    ASSERT_TRUE(x.Start({.themerc = framing.themerc}));
    // The child waits for the window manager to frame the main window before it opens a dialog. Its
    // font setting of 144 dots per inch (as the desktop's Xft.dpi gives it) draws everything 1.5
    // times as large.
    const int status = x.RunChild("DialogFrameUnderWindowManager.DISABLED_Child",
                                  {"QT_FONT_DPI=144", std::string(kChildVariable) + "=" + framing.name},
                                  std::chrono::seconds(120));
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child test failed (its output is above); wait status " << status;
}

TEST(DialogFrameUnderWindowManager, EveryLargeDialogFitsTheScreenWithItsFrame) {
    const Framing framings[] = {
        {"openbox", ""},
        {"openbox-thick", "border.width: 18\nwindow.handle.width: 12\n"},
    };
    for (const Framing& framing : framings) RunChildUnderOpenbox(framing);
}

}  // namespace
