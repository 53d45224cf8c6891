#include "platform/qt/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace platform {
namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The icon and title of a box of that kind.
void SetKind(QMessageBox& box, MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Error"));
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirm"));
        break;
    }
}

}  // namespace

void QtMessageBoxes::Show(MessageKind kind, const std::string& text) {
    QMessageBox box(QApplication::activeWindow());
    SetKind(box, kind);
    box.setTextFormat(Qt::PlainText);  // the text as written, never read as markup
    box.setText(FromUtf8(text));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool QtMessageBoxes::Ask(const std::string& text, MessageKind kind) {
    QMessageBox box(QApplication::activeWindow());
    SetKind(box, kind);
    box.setTextFormat(Qt::PlainText);
    box.setText(FromUtf8(text));
    // Both buttons share one role so that every platform layout keeps them in this order.
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::ActionRole);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::ActionRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == ok;
}

}  // namespace platform
