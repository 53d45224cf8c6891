/*
 * Counts, slices and pads UTF-8 text by code points: a byte whose top two bits are 10 continues a
 * character, and any other byte starts one. CharSlice turns its 1-based position into byte offsets
 * through ByteOffset, and PadRight measures the width with CharCount.
 */
#include "domain/Utf8Text.h"

#include <climits>

namespace domain {
namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// Byte offset at which character `index` (counted from 0) starts, or text.size().
std::size_t ByteOffset(std::string_view text, std::size_t index) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < index && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && IsContinuation(text[pos])) ++pos;
    }
    return pos;
}

}  // namespace

std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if (!IsContinuation(c)) ++count;
    return count;
}

std::string CharSlice(std::string_view text, std::size_t first, std::size_t count) {
    // A first of 0 names no character, so it gives an empty slice, like a count of 0.
    if (first < 1 || count == 0) return {};
    const std::size_t begin = ByteOffset(text, first - 1);
    // The end is counted from begin over the rest of the text, so a slice running past the end
    // stops at text.size().
    const std::size_t end = begin + ByteOffset(text.substr(begin), count);
    return std::string(text.substr(begin, end - begin));
}

std::string PadRight(std::string text, std::size_t width) {
    const std::size_t have = CharCount(text);
    if (have < width) text.append(width - have, ' ');
    return text;
}

int LeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Once the value passes INT_MAX, the remaining digits are not read and the result is
        // clamped.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

}  // namespace domain
