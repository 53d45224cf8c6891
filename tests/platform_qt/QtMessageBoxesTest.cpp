/*
 * Checks real modal QMessageBox dialogs raised by QtMessageBoxes. Show and Ask block inside the
 * dialog's own event loop. Each test therefore first calls WhenBoxOpens, which arms a timer that
 * the modal loop keeps firing. The timer finds the active box and records its title, text, icon,
 * format, button captions in screen order and default button into a SeenBox. It then hands the box
 * to an action that closes it, and that action decides what Ask returns.
 */
#include "platform/qt/QtMessageBoxes.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "foundation/Funciones.h"

using platform::MessageKind;
using platform::QtMessageBoxes;

namespace {

// Builds the single QApplication on first use; every test calls this first because widgets and
// timers need it.
QApplication& App() {
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's input devices must not be torn down by static destructors.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;     // captions from left to right
    // Stays empty when no push button is the default.
    QString defaultButton;
    Qt::TextFormat format = Qt::AutoText;
};

// Waits for the next message box, records what it shows, then lets `act` close it.
void WhenBoxOpens(SeenBox& seen, std::function<void(QMessageBox*)> act) {
    // Parenting to the application keeps the timer alive after this function returns, until it
    // deletes itself.
    auto* timer = new QTimer(&App());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks every 10 ms and returns quietly until a visible modal box is up.
        if (!box || !box->isVisible()) return;
        // Stopping first means each box is recorded only once and this timer cannot act on a later
        // box.
        timer->stop();
        timer->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        auto buttons = box->buttons();
        // Sorting by on-screen x makes the captions read left to right as the user sees them, for
        // example "No" then "OK".
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        });
        for (auto* b : buttons) {
            seen.buttons << b->text();
            auto* push = qobject_cast<QPushButton*>(b);
            if (push && push->isDefault()) seen.defaultButton = b->text();
        }
        // The action runs last because closing the box ends the blocking Show or Ask call.
        act(box);
    });
    timer->start(10);
}

// Returns null when no caption matches, and callers click the result directly.
QAbstractButton* ButtonCaptioned(QMessageBox* box, const QString& caption) {
    for (auto* b : box->buttons())
        if (b->text() == caption) return b;
    return nullptr;
}

void PressKey(QMessageBox* box, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers the key synchronously to the box, as if typed into it.
    QApplication::sendEvent(box, &press);
}

}  // namespace

TEST(QtMessageBoxes, ErrorAndInformationShowTheirTitleIconAndOneOkButton) {
    App();
    struct Case { MessageKind kind; QString title; QMessageBox::Icon icon; };
    const Case cases[] = {
        {MessageKind::Error, "Error", QMessageBox::Critical},
        {MessageKind::Information, "Information", QMessageBox::Information},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        WhenBoxOpens(seen, [](QMessageBox* box) { ButtonCaptioned(box, "OK")->click(); });
        QtMessageBoxes().Show(c.kind, "Año ñandú: 12.5 €");
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.text, QString::fromUtf8("Año ñandú: 12.5 €"));
        // Exactly one button, captioned OK.
        EXPECT_EQ(seen.buttons, QStringList{"OK"});
    }
}

TEST(QtMessageBoxes, ConfirmShowsNoThenOkWithOkTheDefault) {
    App();
    SeenBox seen;
    WhenBoxOpens(seen, [](QMessageBox* box) { ButtonCaptioned(box, "OK")->click(); });
    EXPECT_TRUE(QtMessageBoxes().Ask("¿Borrar?"));
    EXPECT_EQ(seen.title, "Confirm");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, (QStringList{"No", "OK"}));
    EXPECT_EQ(seen.defaultButton, "OK");
}

TEST(QtMessageBoxes, AQuestionOfAnotherKindShowsThatKindsTitleAndIcon) {
    App();
    struct Case { MessageKind kind; QString title; QMessageBox::Icon icon; };
    const Case cases[] = {
        {MessageKind::Error, "Error", QMessageBox::Critical},
        {MessageKind::Information, "Information", QMessageBox::Information},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        WhenBoxOpens(seen, [](QMessageBox* box) { ButtonCaptioned(box, "No")->click(); });
        // The kind argument changes only the title and icon; the No/OK buttons and the OK default
        // stay.
        EXPECT_FALSE(QtMessageBoxes().Ask("¿Continua?", c.kind));
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, (QStringList{"No", "OK"}));
        EXPECT_EQ(seen.defaultButton, "OK");
    }
}

TEST(QtMessageBoxes, ConfirmAnswersByButtonKeyOrClosing) {
    App();
    struct Case { const char* how; std::function<void(QMessageBox*)> act; bool answer; };
    // Return triggers the default OK; Escape and closing the window both count as No.
    const Case cases[] = {
        {"OK clicked", [](QMessageBox* b) { ButtonCaptioned(b, "OK")->click(); }, true},
        {"Enter on the default", [](QMessageBox* b) { PressKey(b, Qt::Key_Return); }, true},
        {"No clicked", [](QMessageBox* b) { ButtonCaptioned(b, "No")->click(); }, false},
        {"Escape", [](QMessageBox* b) { PressKey(b, Qt::Key_Escape); }, false},
        {"window closed", [](QMessageBox* b) { b->close(); }, false},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        WhenBoxOpens(seen, c.act);
        EXPECT_EQ(QtMessageBoxes().Ask("¿Seguro?"), c.answer) << c.how;
    }
}

TEST(QtMessageBoxes, AskConfirmThroughTheInstalledBoxesAnswersNoWhenClosed) {
    App();
    // AskConfirm goes through the installed boxes, so the Qt ones are installed here and the
    // previous set is put back at the end.
    auto previous = platform::SetMessageBoxes(std::make_shared<QtMessageBoxes>());
    SeenBox seen;
    WhenBoxOpens(seen, [](QMessageBox* box) { box->close(); });
    EXPECT_FALSE(foundation::AskConfirm("¿Grabar los cambios?"));
    EXPECT_EQ(seen.title, "Confirm");
    // A fresh timer is needed for the second box because the first one deleted itself.
    WhenBoxOpens(seen, [](QMessageBox* box) { ButtonCaptioned(box, "OK")->click(); });
    EXPECT_TRUE(foundation::AskConfirm("¿Grabar los cambios?"));
    platform::SetMessageBoxes(previous);
}

// Messages carry database errors and typed data: whatever they hold is shown as written, never
// read as rich text.
TEST(QtMessageBoxes, TextIsShownAsPlainText) {
    App();
    // Tags, an image and bare < and & would change or vanish if the text were read as rich text.
    const std::string text = "<b>Contenedor</b> <img src=x> a < b & c";
    SeenBox shown;
    WhenBoxOpens(shown, [](QMessageBox* box) { ButtonCaptioned(box, "OK")->click(); });
    QtMessageBoxes().Show(MessageKind::Error, text);
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.text, QString::fromStdString(text));
    SeenBox asked;
    WhenBoxOpens(asked, [](QMessageBox* box) { ButtonCaptioned(box, "No")->click(); });
    // The answer is ignored; only the text format is checked.
    QtMessageBoxes().Ask(text);
    EXPECT_EQ(asked.format, Qt::PlainText);
}
