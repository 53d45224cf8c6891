#include "interchange/ob_EDIFACT.h"

#include <stdexcept>
#include <vector>

namespace interchange {

namespace {

// Blanks and control characters, the characters that trimming removes from the ends of a text.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

bool IsServiceCharacter(char c) {
    return c == kComponentSeparator || c == kDataElementSeparator || c == kSegmentTerminator ||
           c == kReleaseCharacter;
}

template <typename Items>
auto& ItemAt(Items& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        throw std::out_of_range("Indice fuera de rango (" + std::to_string(index) + ")");
    return items[static_cast<std::size_t>(index)];
}

template <typename Items>
auto FindLast(Items& items, std::string_view code) -> decltype(&items.front()) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->code == code) return &*it;
    return nullptr;
}

}  // namespace

std::string EscapeEdifact(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (IsServiceCharacter(c)) out += kReleaseCharacter;
        out += c;
    }
    return out;
}

// ---- TValues ----

TValue& TValues::Add() { return items_.emplace_back(); }

TValue& TValues::AddElement(std::string_view code, std::string_view name) {
    return items_.emplace_back(TValue{std::string(code), std::string(name), {}});
}

TValue& TValues::GetItem(int index) { return ItemAt(items_, index); }
const TValue& TValues::GetItem(int index) const { return ItemAt(items_, index); }

TValue* TValues::Find(std::string_view code) { return FindLast(items_, code); }
const TValue* TValues::Find(std::string_view code) const { return FindLast(items_, code); }

// ---- TSegment ----

bool TSegment::HasValues() const {
    for (const auto& v : values)
        if (!v.value.empty()) return true;
    return false;
}

void TSegment::ClearValues() {
    for (int i = 0; i < values.Count(); ++i) values.GetItem(i).value.clear();
}

std::string TSegment::Render() const {
    // The trimming and the dropping of trailing empty components work on the values themselves,
    // before they are released and joined, so a value ending in a service character keeps it.
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<std::size_t>(values.Count()));
    for (const auto& v : values) texts.push_back(v.value);
    if (!texts.empty()) texts.front() = TrimLeft(texts.front());
    while (!texts.empty() && TrimRight(texts.back()).empty()) texts.pop_back();
    if (texts.empty()) return {};
    texts.back() = TrimRight(texts.back());

    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += kComponentSeparator;
        out += EscapeEdifact(texts[i]);
    }
    return out;
}

// ---- TSegments ----

TSegment& TSegments::Add() { return items_.emplace_back(); }

TSegment& TSegments::AddComposite(std::string_view code, std::string_view name) {
    auto& segment = items_.emplace_back();
    segment.code = code;
    segment.name = name;
    return segment;
}

TSegment& TSegments::GetItem(int index) { return ItemAt(items_, index); }
const TSegment& TSegments::GetItem(int index) const { return ItemAt(items_, index); }

TSegment* TSegments::Find(std::string_view code) { return FindLast(items_, code); }
const TSegment* TSegments::Find(std::string_view code) const { return FindLast(items_, code); }

void TSegments::SetValue(std::string_view compositeCode, std::string_view elementCode,
                         std::string_view value) {
    TSegment* segment = Find(compositeCode);
    if (segment == nullptr) return;
    TValue* component = segment->values.Find(elementCode);
    if (component == nullptr) return;
    component->value = value;
}

void TSegments::ClearValues() {
    for (auto& segment : items_) segment.ClearValues();
}

bool TSegments::HasValues() const {
    for (const auto& segment : items_)
        if (segment.HasValues()) return true;
    return false;
}

std::string TSegments::Render() const {
    // Each data element's text is already trimmed at both ends, so the body needs no trimming
    // of its own: only the empty data elements at the end are left out.
    std::vector<std::string> texts;
    texts.reserve(items_.size());
    for (const auto& segment : items_) texts.push_back(segment.Render());
    while (!texts.empty() && texts.back().empty()) texts.pop_back();

    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += kDataElementSeparator;
        out += texts[i];
    }
    out += kSegmentTerminator;
    return out;
}

// ---- TEDI ----

std::string TEDI::Render() const {
    if (!segments.HasValues()) return {};
    return tag + kDataElementSeparator + segments.Render();
}

}  // namespace interchange
