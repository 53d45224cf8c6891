#pragma once
// Modal message boxes behind a small interface: the Qt implementation lives in platform/qt,
// the scripted one serves the tests and scripted runs.

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class MessageKind { Error, Information, Confirmation };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the text with one OK button.
    virtual void Show(MessageKind kind, const std::string& text) = 0;
    // Asks a question with the buttons No and OK (OK the default); true on OK. The kind gives
    // the box's icon and title: a confirmation's unless the caller names another.
    // Closing the box answers No.
    virtual bool Ask(const std::string& text, MessageKind kind = MessageKind::Confirmation) = 0;
};

// Records every box and answers questions from a queue (No when the queue is empty).
class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        MessageKind kind;
        std::string text;
    };

    void Show(MessageKind kind, const std::string& text) override;
    bool Ask(const std::string& text, MessageKind kind = MessageKind::Confirmation) override;

    void QueueAnswer(bool ok) { answers_.push_back(ok); }
    const std::vector<Shown>& shown() const { return shown_; }
    void Clear() { shown_.clear(); answers_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<bool> answers_;
};

// The boxes the program uses; a scripted implementation until the application installs its own.
MessageBoxes& CurrentMessageBoxes();
// Installs boxes for the rest of the process (or a test); returns the previous ones.
std::shared_ptr<MessageBoxes> SetMessageBoxes(std::shared_ptr<MessageBoxes> boxes);

}  // namespace platform
