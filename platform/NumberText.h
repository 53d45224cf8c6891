#pragma once
// Number and date texts that never depend on the process locale (Qt sets it to the user's):
// the decimal separator is always ".", dates typed or shown as dd/mm/yyyy are read that way.

#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace platform {

// Fixed decimals with ".": FormatFixed(2300.456, 2) = "2300.46". Negative zero prints as "0".
std::string FormatFixed(double value, int decimals);

// The shortest text of the value with at most 15 significant digits, "." as separator and no
// thousands separators (12345.5 -> "12345.5", 3.0 -> "3"); the form floats take in SQL text.
std::string FormatFloat(double value);

// The value rounded to `decimals` places, a half away from zero, the way a spreadsheet shows a
// number format: the rounding works on the value's decimal digits, the shortest that read back
// as the value (or its first `significant` digits when that is more than 0), so 1.005, held as
// 1.00499999..., gives "1.01" and 12345.625 gives "12345.63". Fixed notation with "."; no "-"
// on a value that rounds to zero.
std::string FormatHalfUp(double value, int decimals, int significant = 0);

// The shortest text that reads back as the same value, in plain decimal notation with "." and
// never an exponent: 1e20 gives "100000000000000000000", 0.00001 gives "0.00001".
std::string FormatPlain(double value);

// Decimal digits with a minus sign for negatives.
std::string FormatInt(long long value);

// Reads "." decimals: optional leading blanks, an optional sign, digits with at most one ".",
// optional trailing blanks; nothing else. nullopt when the text is not such a number.
std::optional<double> ParseDecimal(std::string_view text);

// Reads an integer with optional leading and trailing blanks and an optional sign.
std::optional<long long> ParseInt(std::string_view text);

// Formats a date-time by a pattern: yyyy (year), yy (two-digit year), mm or MM (month),
// dd or DD (day), hh or HH (hour 00-23), nn or NN (minutes), ss or SS (seconds), zzz
// (milliseconds); "/" and ":" print as they stand, as does every other character.
std::string FormatDateTime(std::string_view pattern, TDateTime value);

// Reads a day typed as dd/mm/yyyy (one- or two-digit day and month, four-digit year, blanks
// around allowed); nullopt when the text is not such a date or the day does not exist.
std::optional<TDateTime> ParseDateDMY(std::string_view text);

}  // namespace platform
