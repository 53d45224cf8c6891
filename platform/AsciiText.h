#pragma once
// Case rules that never depend on the process locale: only the letters a to z change, so a
// Turkish or any other user locale cannot alter key names, codes or driver descriptions.

#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with a to z upper-cased; every other byte (UTF-8 included) unchanged.
std::string AsciiUpper(std::string_view text);

constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with A to Z lower-cased; every other byte unchanged.
std::string AsciiLower(std::string_view text);

// Equal when upper-cased as above.
bool SameTextAscii(std::string_view a, std::string_view b);

// The text without the spaces and tabs at its ends (line breaks and other bytes stay).
std::string_view TrimSpacesAndTabs(std::string_view text);

}  // namespace platform
