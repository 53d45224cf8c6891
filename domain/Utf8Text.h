#pragma once
// Character-wise pieces of UTF-8 texts: keys and codes are cut and padded by characters, so an
// accented letter is never split in the middle of its bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace domain {

// Number of characters (code points) of a UTF-8 text.
std::size_t CharCount(std::string_view text);

// Characters first..first+count-1 (counted from 1); characters the text lacks are absent.
std::string CharSlice(std::string_view text, std::size_t first, std::size_t count);

// The text with blanks appended until it holds `width` characters; a longer text stays whole.
std::string PadRight(std::string text, std::size_t width);

// The number written at the start of the text: leading blanks skipped, then the decimal digits
// up to the first other character; no digits give 0.
int LeadingNumber(std::string_view text);

}  // namespace domain
