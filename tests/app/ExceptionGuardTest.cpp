// The one guard at the event loop: an exception leaving an event handler is shown with its text
// and the program goes on.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <stdexcept>

namespace {

TEST(ExceptionGuardTest, ExceptionInAMenuHandlerIsShownAndTheLoopGoesOn) {
    apptest::Application();
    // The assertions read every box recorded through this object after the loop ends.
    apptest::ScriptedBoxes boxes;
    QAction action;
    QObject::connect(&action, &QAction::triggered,
                     [] { throw std::runtime_error("[42S02] no such table: navelos"); });
    bool later = false;
    // Both zero-delay timers run in the order queued, so the second fires only after the handler
    // has thrown; `later` being set proves the loop went on.
    QTimer::singleShot(0, &action, [&action] { action.trigger(); });
    QTimer::singleShot(0, &action, [&later] { later = true; });
    // The 20 ms timer ends exec, so the test returns once both queued calls have run.
    QTimer::singleShot(20, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    ASSERT_EQ(boxes.boxes().shown().size(), 1U);
    EXPECT_EQ(boxes.boxes().shown()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes.boxes().shown()[0].text, "[42S02] no such table: navelos");
    EXPECT_TRUE(later);
}

TEST(ExceptionGuardTest, AnythingThrownThatIsNoStandardExceptionStillGetsABox) {
    apptest::Application();
    apptest::ScriptedBoxes boxes;
    QObject receiver;
    // An int is thrown rather than a std::exception, so there is no what() text to show.
    QTimer::singleShot(0, &receiver, [] { throw 7; });
    QTimer::singleShot(20, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    ASSERT_EQ(boxes.boxes().shown().size(), 1U);
    EXPECT_EQ(boxes.boxes().shown()[0].text, "Error desconocido");
}

}  // namespace
