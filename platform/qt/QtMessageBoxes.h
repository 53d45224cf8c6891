#pragma once
// The program's message boxes as modal Qt dialogs over the active window.

#include "platform/MessageBox.h"

namespace platform {

class QtMessageBoxes : public MessageBoxes {
public:
    // Error: title "Error", critical icon; Information: title "Information", information icon;
    // one button "OK".
    void Show(MessageKind kind, const std::string& text) override;
    // Title and icon as Show gives them, and for a confirmation title "Confirm" and the question
    // icon; buttons "No" then "OK", OK the default; closing the box (Escape or the window's
    // close button) answers No.
    bool Ask(const std::string& text, MessageKind kind = MessageKind::Confirmation) override;
};

}  // namespace platform
