#pragma once
// The user's regional settings for numbers shown to people (listings): the thousands and
// decimal separators. They come from the user's locale (LC_ALL, LC_NUMERIC, LANG), read once,
// never from the process locale; tests fix them with SetNumberSeparators. Numbers the program
// stores or exchanges use platform/NumberText instead.

#include <optional>
#include <string>

namespace platform {

struct NumberSeparators {
    std::string thousands;  // "," when the locale names none
    std::string decimal;
    friend bool operator==(const NumberSeparators&, const NumberSeparators&) = default;
};

// The separators in force: the fixed ones when set, else the user's locale's.
NumberSeparators CurrentNumberSeparators();
// Fixes the separators for the rest of the process (nullopt: the user's locale again); returns
// the previous fixed ones.
std::optional<NumberSeparators> SetNumberSeparators(std::optional<NumberSeparators> separators);

// The format "#,##0.00" with `decimals` places: digits grouped by three with the thousands
// separator, the decimal separator, always the given number of decimals, a half rounded away
// from zero as spreadsheets show it (12345.625 gives "12,345.63", see FormatHalfUp); "-" for
// negatives (never for a value that rounds to zero).
std::string FormatGrouped(double value, int decimals = 2);
std::string FormatGrouped(double value, int decimals, const NumberSeparators& separators);

}  // namespace platform
