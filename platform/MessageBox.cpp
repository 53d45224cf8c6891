/*
 * Keeps the process's one MessageBoxes object in a function-local slot, which starts as a
 * ScriptedMessageBoxes that records each box and answers questions from its queue.
 */
#include "platform/MessageBox.h"

#include <utility>

namespace platform {

void ScriptedMessageBoxes::Show(MessageKind kind, const std::string& text) {
    shown_.push_back({kind, text});
}

bool ScriptedMessageBoxes::Ask(const std::string& text, MessageKind kind) {
    shown_.push_back({kind, text});
    // An exhausted queue answers No, as closing a real box does.
    if (answers_.empty()) return false;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

namespace {
std::shared_ptr<MessageBoxes>& Slot() {
    static std::shared_ptr<MessageBoxes> boxes = std::make_shared<ScriptedMessageBoxes>();
    return boxes;
}
}  // namespace

MessageBoxes& CurrentMessageBoxes() { return *Slot(); }

std::shared_ptr<MessageBoxes> SetMessageBoxes(std::shared_ptr<MessageBoxes> boxes) {
    return std::exchange(Slot(), std::move(boxes));
}

}  // namespace platform
