#pragma once
// The main menu from the keyboard in tests: key strokes as the window system delivers them (the
// shortcut override first, then the key to the control that has the focus or to the open menu),
// and where the keyboard is in the menu.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>

#include <string>

namespace apptest {

// One stroke: a key pressed and released with the modifiers held; or Alt pressed and released
// with nothing else (as an X server reports it: the press carries the Alt modifier, the release
// none); or Alt held while another key is struck.
struct Stroke {
    int key = 0;
    Qt::KeyboardModifiers modifiers{};
    enum Kind { Plain, AltAlone_, AltWith_ } kind = Plain;

    static Stroke Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {key, modifiers, Plain}; }
    static Stroke AltAlone() { return {Qt::Key_Alt, Qt::AltModifier, AltAlone_}; }
    static Stroke AltWith(int key) { return {key, Qt::AltModifier, AltWith_}; }
};

inline void SendStroke(QWindow* window, const Stroke& stroke) {
    switch (stroke.kind) {
    case Stroke::Plain:
        qt_handleKeyEvent(window, QEvent::KeyPress, stroke.key, stroke.modifiers);
        qt_handleKeyEvent(window, QEvent::KeyRelease, stroke.key, stroke.modifiers);
        break;
    case Stroke::AltAlone_:
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        break;
    case Stroke::AltWith_:
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        qt_handleKeyEvent(window, QEvent::KeyPress, stroke.key, Qt::AltModifier);
        qt_handleKeyEvent(window, QEvent::KeyRelease, stroke.key, Qt::AltModifier);
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        break;
    }
    QCoreApplication::processEvents();
}

// "menu/item" while a menu of the window's menu bar is open with that item marked ("menu/" with
// none marked); the title alone while the menu bar marks it and no menu is open; "" when the
// menu bar marks nothing and no menu is open.
inline std::string MenuState(const QMainWindow& window) {
    const QAction* top = window.menuBar()->activeAction();
    const auto* open = qobject_cast<const QMenu*>(QApplication::activePopupWidget());
    std::string state = top != nullptr ? top->text().toStdString() : std::string();
    if (open != nullptr) {
        if (top == nullptr || top->menu() != open) state = "(another menu: " + open->title().toStdString() + ")";
        state += "/";
        if (const QAction* item = open->activeAction()) state += item->text().toStdString();
    }
    return state;
}

// Closes every open menu.
inline void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QCoreApplication::processEvents();
    }
}

}  // namespace apptest
