#pragma once
// An EDIFACT syntax checker for the tests, written apart from the program's own segment model:
// it reads an interchange with the default service characters (no UNA), honouring the release
// character, and checks the envelope: UNB first and UNZ last, every message framed by UNH and
// UNT, UNT's segment count and message reference, UNZ's message count and interchange
// reference. It is strict about truncation: a segment or data element may not end with an
// empty data element or component. The numeric values it knows (a measurement value, 6314 in
// MEA; a control value, 6066 in CNT) hold digits, at most one decimal mark and a leading minus
// sign, and no blanks.

#include <string>
#include <string_view>
#include <vector>

namespace edifactcheck {

struct Segment {
    std::string tag;
    // The data elements after the tag, each a list of components, with releases undone.
    std::vector<std::vector<std::string>> elements;

    // The component of a data element (both from 0), or "" when the segment has none there.
    std::string At(std::size_t element, std::size_t component = 0) const;
};

struct Tokens {
    std::vector<Segment> segments;
    std::vector<std::string> errors;
};

// Splits a text into segments. Line breaks between segments are skipped.
Tokens Tokenise(std::string_view text);

// Every fault found in an interchange; empty when it is well formed.
std::vector<std::string> CheckInterchange(std::string_view text);

}  // namespace edifactcheck
