/*
 * Gives the thousands and decimal separators in force, under one mutex: either the ones fixed
 * through SetNumberSeparators, or those of the user's locale, read once. FormatGrouped groups
 * FormatHalfUp's digits with them.
 */
#include "platform/RegionalSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>
#include <utility>

#include "platform/NumberText.h"

namespace platform {

namespace {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<NumberSeparators>& Fixed() {
    static std::optional<NumberSeparators> fixed;
    return fixed;
}

NumberSeparators FromUserLocale() {
    NumberSeparators separators{",", "."};
    // The empty name builds the numeric category from the environment without touching the process
    // locale; on failure the defaults "," and "." stand.
    locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) return separators;
    const char* thousands = ::nl_langinfo_l(THOUSEP, locale);
    const char* decimal = ::nl_langinfo_l(RADIXCHAR, locale);
    if (decimal && *decimal) separators.decimal = decimal;
    // A locale naming no thousands separator but a "," decimal gets "." for thousands, so the two
    // differ.
    if (thousands && *thousands) separators.thousands = thousands;
    else if (separators.decimal == ",") separators.thousands = ".";
    ::freelocale(locale);
    return separators;
}

}  // namespace

NumberSeparators CurrentNumberSeparators() {
    std::lock_guard lock(Mutex());
    if (Fixed()) return *Fixed();
    // This is read on the first call only; later changes to the environment are not seen.
    static const NumberSeparators user = FromUserLocale();
    return user;
}

std::optional<NumberSeparators> SetNumberSeparators(std::optional<NumberSeparators> separators) {
    std::lock_guard lock(Mutex());
    return std::exchange(Fixed(), std::move(separators));
}

std::string FormatGrouped(double value, int decimals) {
    return FormatGrouped(value, decimals, CurrentNumberSeparators());
}

std::string FormatGrouped(double value, int decimals, const NumberSeparators& separators) {
    std::string fixed = FormatHalfUp(value, decimals);  // "-1234.50", never "-0.00"
    std::string sign;
    if (!fixed.empty() && fixed.front() == '-') {
        sign = "-";
        fixed.erase(0, 1);
    }
    const auto point = fixed.find('.');
    const std::string whole = fixed.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : fixed.substr(point + 1);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it. 1234567
        // has seven digits, so separators precede the second and fifth, giving 1,234,567.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += separators.thousands;
        grouped += whole[i];
    }
    if (!fraction.empty()) grouped += separators.decimal + fraction;
    return sign + grouped;
}

}  // namespace platform
