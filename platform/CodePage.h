#pragma once
// Conversions between the program's UTF-8 text and the 8-bit code pages that some files,
// forms and documents ask for (Windows-1252 and ISO-8859-1), through iconv.

#include <string>
#include <string_view>

namespace platform {

enum class CodePage { Windows1252, Latin1 };

// What becomes of a character that the code page lacks (and of bytes that are not UTF-8).
enum class Unmappable {
    Question,            // a question mark, as the platform's default conversion writes
    CharacterReference,  // "&#8364;" for the euro sign in ISO-8859-1: for XML and HTML output
};

// The character-set name to put in an XML declaration or a Content-Type header.
std::string_view CodePageName(CodePage page);

// UTF-8 text to the code page. A byte sequence that is not valid UTF-8 becomes one "?" per
// byte in either mode (a character reference needs a real character).
std::string FromUtf8(std::string_view utf8, CodePage page,
                     Unmappable unmappable = Unmappable::Question);

// Code-page text to UTF-8. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, as Windows converts them,
// so that they survive a round trip.
std::string ToUtf8(std::string_view bytes, CodePage page);

// Whether the text is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace platform
