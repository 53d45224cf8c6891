#pragma once
// Message boxes for scripted runs (NAVELOS_MESSAGE_LOG=<file>): nothing is shown; every box
// appends one line "kind<TAB>text" to the file and answers with its default button (OK for a
// message, No for a question). Line breaks inside a text are written as "\n".

#include "platform/MessageBox.h"

#include <string>

namespace app {

class LoggingMessageBoxes : public platform::MessageBoxes {
public:
    explicit LoggingMessageBoxes(std::string path) : path_(std::move(path)) {}
    void Show(platform::MessageKind kind, const std::string& text) override;
    bool Ask(const std::string& text,
             platform::MessageKind kind = platform::MessageKind::Confirmation) override;

    // The kind as written in the log: the box's title.
    static const char* KindName(platform::MessageKind kind);

private:
    void Append(platform::MessageKind kind, const std::string& text);
    std::string path_;
};

}  // namespace app
