/*
 * Splits an EDIFACT interchange into segments and checks its envelope. Tokenise reads the text one
 * character at a time into segments made of data elements and components, with the separators ' +
 * : and the release character ? fixed, and collects syntax errors as it goes; only a release
 * character at the very end stops it. CheckInterchange adds the structural rules: UNB first and
 * UNZ last, UNH and UNT paired with matching counts and references, segments only inside messages,
 * and numeric values at the places in kNumericPlaces. An empty list from CheckInterchange means no
 * rule failed.
 */
#include "EdifactSyntaxChecker.h"

#include <cctype>

namespace edifactcheck {

std::string Segment::At(std::size_t element, std::size_t component) const {
    // A missing position reads as empty, so the checks treat absent and empty values alike.
    if (element >= elements.size() || component >= elements[element].size()) return {};
    return elements[element][component];
}

namespace {

bool IsTag(const std::string& text) {
    if (text.size() != 3) return false;
    for (char c : text)
        if (!(std::isupper(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}

std::string Where(std::size_t index, const Segment& s) {
    return "segment " + std::to_string(index + 1) + " (" + s.tag + ")";
}

// A numeric data element of the syntax: an optional minus sign, then digits with at most one
// decimal mark ("." or ","), at least one digit, nothing else (no blanks, no plus sign).
bool IsNumeric(const std::string& text) {
    // A lone "-" has no digit and fails; "1,5" and "-2" pass, "1.5.0" and "" fail.
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    bool digit = false;
    bool mark = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else if ((c == '.' || c == ',') && !mark) {
            mark = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The numeric components this checker knows: segment tag, data element, component (from 0).
struct NumericPlace {
    const char* tag;
    std::size_t element;
    std::size_t component;
    const char* name;
};
// Elements count from 0 after the tag: MEA's element 2, component 1 is the second component of its
// third data element.
constexpr NumericPlace kNumericPlaces[] = {
    {"MEA", 2, 1, "measurement value 6314"},
    {"CNT", 0, 1, "control value 6066"},
};

}  // namespace

Tokens Tokenise(std::string_view text) {
    Tokens out;
    // Raw data elements of the current segment, the first one holding the tag.
    std::vector<std::vector<std::string>> raw;
    bool inSegment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inSegment) {
            // Line breaks between segments are skipped, but not those inside a segment.
            if (c == '\r' || c == '\n') continue;
            inSegment = true;
            // A new segment starts with one element of one empty component, which collects the
            // tag.
            raw.assign(1, std::vector<std::string>(1));
        }
        switch (c) {
        case '?':
            if (i + 1 >= text.size()) {
                out.errors.push_back("release character at the end of the text");
                return out;
            }
            // The released character is added as data, even if it is a separator.
            raw.back().back() += text[++i];
            break;
        case ':':
            raw.back().emplace_back();
            break;
        case '+':
            // A new data element starts with one empty component.
            raw.emplace_back(1);
            break;
        case '\'': {
            Segment s;
            s.tag = raw.front().front();
            const std::size_t index = out.segments.size();
            // A tag holding ':' gives a first element of more than one component and is reported
            // here.
            if (raw.front().size() != 1 || !IsTag(s.tag))
                out.errors.push_back("segment " + std::to_string(index + 1) + ": bad tag \"" +
                                     s.tag + "\"");
            s.elements.assign(raw.begin() + 1, raw.end());
            for (std::size_t e = 0; e < s.elements.size(); ++e) {
                const auto& element = s.elements[e];
                // "A:B:" is reported, but a single empty component such as "++" is not, except in
                // the last element below.
                if (element.size() > 1 && element.back().empty())
                    out.errors.push_back(Where(index, s) + ": data element " +
                                         std::to_string(e + 1) + " ends with an empty component");
            }
            // For example "MEA+A+'" ends with an empty data element.
            if (!s.elements.empty() && s.elements.back().size() == 1 &&
                s.elements.back().front().empty())
                out.errors.push_back(Where(index, s) + " ends with an empty data element");
            out.segments.push_back(std::move(s));
            inSegment = false;
            break;
        }
        default:
            raw.back().back() += c;
        }
    }
    // Text that does not end with an apostrophe leaves a segment open; line breaks after the last
    // one are fine.
    if (inSegment) out.errors.push_back("text after the last segment terminator");
    return out;
}

std::vector<std::string> CheckInterchange(std::string_view text) {
    Tokens tokens = Tokenise(text);
    std::vector<std::string> errors = std::move(tokens.errors);
    const auto& segs = tokens.segments;
    if (segs.empty()) {
        errors.push_back("no segments");
        return errors;
    }
    if (segs.front().tag != "UNB") errors.push_back("the interchange does not begin with UNB");
    if (segs.back().tag != "UNZ") errors.push_back("the interchange does not end with UNZ");
    const Segment& unb = segs.front();
    const std::string syntax = unb.At(0, 0);
    // The identifier is "UNO" plus one character, such as "UNOC".
    if (syntax.size() != 4 || syntax.compare(0, 3, "UNO") != 0)
        errors.push_back("UNB: bad syntax identifier \"" + syntax + "\"");
    if (unb.At(0, 1).empty()) errors.push_back("UNB: no syntax version");
    if (unb.At(4).empty()) errors.push_back("UNB: no interchange control reference");

    int messages = 0;
    std::size_t messageStart = 0;
    bool inMessage = false;
    // The first and last segments are skipped, so an UNB or UNZ anywhere else is reported as
    // misplaced.
    for (std::size_t i = 1; i + 1 < segs.size(); ++i) {
        const Segment& s = segs[i];
        if (s.tag == "UNB" || s.tag == "UNZ") {
            errors.push_back(Where(i, s) + ": envelope segment inside the interchange");
        } else if (s.tag == "UNH") {
            if (inMessage) errors.push_back(Where(i, s) + ": message begins before UNT");
            inMessage = true;
            messageStart = i;
            ++messages;
        } else if (s.tag == "UNT") {
            if (!inMessage) {
                errors.push_back(Where(i, s) + ": UNT without UNH");
                continue;
            }
            inMessage = false;
            // The count includes UNH and UNT: UNH at index 1 and UNT at index 4 give "4".
            const std::string count = std::to_string(i - messageStart + 1);
            if (s.At(0) != count)
                errors.push_back(Where(i, s) + ": segment count \"" + s.At(0) + "\", message has " +
                                 count);
            // An empty reference fails even when UNH's is empty too.
            if (s.At(1) != segs[messageStart].At(0) || s.At(1).empty())
                errors.push_back(Where(i, s) + ": message reference \"" + s.At(1) +
                                 "\" does not match UNH's \"" + segs[messageStart].At(0) + "\"");
        } else if (!inMessage) {
            errors.push_back(Where(i, s) + ": segment outside a message");
        }
        // Numeric places are checked inside or outside messages; empty values are skipped.
        for (const NumericPlace& place : kNumericPlaces) {
            if (s.tag != place.tag) continue;
            const std::string value = s.At(place.element, place.component);
            if (!value.empty() && !IsNumeric(value))
                errors.push_back(Where(i, s) + ": " + place.name + " \"" + value + "\" is not numeric");
        }
    }
    if (inMessage) errors.push_back("message without UNT");
    // With a single segment, it is both first and last, so the trailer checks are skipped.
    if (segs.size() > 1 && segs.back().tag == "UNZ") {
        const Segment& unz = segs.back();
        // messages counts every UNH, including one left without UNT.
        if (unz.At(0) != std::to_string(messages))
            errors.push_back("UNZ: message count \"" + unz.At(0) + "\", interchange has " +
                             std::to_string(messages));
        if (unz.At(1) != unb.At(4))
            errors.push_back("UNZ: interchange reference \"" + unz.At(1) +
                             "\" does not match UNB's \"" + unb.At(4) + "\"");
    }
    return errors;
}

}  // namespace edifactcheck
