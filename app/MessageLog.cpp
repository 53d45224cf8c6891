/*
 * Implements message boxes that show nothing: Show and Ask both log through Append, which appends
 * one tab-separated line per box to the file at `path_`.
 */
#include "app/MessageLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace app {

const char* LoggingMessageBoxes::KindName(platform::MessageKind kind) {
    switch (kind) {
        case platform::MessageKind::Error: return "Error";
        case platform::MessageKind::Information: return "Information";
        case platform::MessageKind::Confirmation: return "Confirm";
    }
    // A kind outside the three listed falls back to "Error".
    return "Error";
}

void LoggingMessageBoxes::Show(platform::MessageKind kind, const std::string& text) {
    Append(kind, text);
}

bool LoggingMessageBoxes::Ask(const std::string& text, platform::MessageKind kind) {
    Append(kind, text);
    // Every question is answered No, after it is logged.
    return false;
}

void LoggingMessageBoxes::Append(platform::MessageKind kind, const std::string& text) {
    std::string line = KindName(kind);
    line += '\t';
    // A line feed becomes the two characters backslash and n, and a carriage return is dropped, so
    // a text with CR LF breaks still gives one log line per box.
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    line += '\n';
    // One write in append mode per line: lines of several processes never interleave.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // If the file cannot be opened, the line is dropped without an error.
    if (fd < 0) return;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // An interrupted write is retried. Any other failure stops the loop, and the rest of
            // the line is lost.
            if (errno == EINTR) continue;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace app
