/*
 * Turns doubles, integers and date-times into text and reads them back with std::to_chars and
 * std::from_chars, which ignore the locale. FormatHalfUp rounds on the decimal digits of the
 * value's scientific form and falls back to FormatFixed or FormatFloat when it cannot make that
 * form. FormatInt and FormatDateTime share AppendPadded's zero-filling. The parsers check each
 * character themselves and give nullopt for any other shape.
 */
#include "platform/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/AsciiText.h"

namespace platform {
namespace {

// Zeros go on the left up to width characters, with a sign counted among them: 7 at width 2 gives
// "07".
void AppendPadded(std::string& out, long long value, int width) {
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    (void)ec;
    const auto len = static_cast<int>(end - buf.data());
    for (int i = len; i < width; ++i) out.push_back('0');
    out.append(buf.data(), end);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    std::array<char, 400> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc()) return {};
    std::string text(buf.data(), end);
    // A negative that rounds to zero, such as -0.001 at 2 decimals, prints as "-0.00"; when only
    // '0' and '.' follow the sign, the sign is dropped.
    if (!text.empty() && text.front() == '-' &&
        text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string FormatFloat(double value) {
    std::array<char, 64> buf{};
    // General format at precision 15 drops trailing zeros and uses an exponent for very large or
    // very small values.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::general, 15);
    if (ec != std::errc()) return {};
    std::string text(buf.data(), end);
    if (text == "-0") text = "0";
    return text;
}

std::string FormatHalfUp(double value, int decimals, int significant) {
    if (!std::isfinite(value)) return FormatFloat(value);
    if (decimals < 0) decimals = 0;

    // The value's decimal digits and exponent: d.ddd e x.
    std::array<char, 64> buf{};
    const double magnitude = std::fabs(value);
    // The magnitude is written in scientific form, and the sign is put back at the end. Without
    // significant these are the shortest round-trip digits; otherwise there are exactly
    // significant digits.
    const auto [end, ec] =
        significant > 0
            ? std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific,
                            significant - 1)
            : std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific);
    if (ec != std::errc()) return FormatFixed(value, decimals);
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    // from_chars takes no '+', so it is skipped here.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    // The value times 10^decimals, rounded to a whole number, as decimal digits.
    const int keep = exponent + 1 + decimals;  // digits that stay before the rounding place
    const int count = static_cast<int>(digits.size());
    std::string scaled;
    // For 12345.625 at 2 decimals the digits are "12345625" and the exponent is 4, so keep is 7:
    // "1234562" stays, and the next digit, 5, makes it "1234563". At keep 0 only the first digit
    // counts, so 0.005 gives "1"; below 0 the value is too small to reach the rounding place.
    if (keep <= 0) {
        scaled = (keep == 0 && digits[0] >= '5') ? "1" : "0";
    } else if (keep >= count) {
        scaled = digits + std::string(static_cast<std::size_t>(keep - count), '0');
    } else {
        scaled = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            // The carry runs left over the 9s: 9.995 at 2 decimals turns "999" into "000" and then
            // into "1000".
            int i = keep - 1;
            for (; i >= 0 && scaled[static_cast<std::size_t>(i)] == '9'; --i)
                scaled[static_cast<std::size_t>(i)] = '0';
            if (i < 0) scaled.insert(scaled.begin(), '1');
            else ++scaled[static_cast<std::size_t>(i)];
        }
    }
    const auto first = scaled.find_first_not_of('0');
    scaled = first == std::string::npos ? "0" : scaled.substr(first);
    // Zero is noted before padding, so that a value rounding to zero gets no minus sign.
    const bool zero = scaled == "0";
    // The padding keeps a digit before the point: "1" at 2 decimals becomes "001", then "0.01".
    if (scaled.size() < static_cast<std::size_t>(decimals) + 1)
        scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');
    if (decimals > 0) scaled.insert(scaled.size() - static_cast<std::size_t>(decimals), ".");
    if (value < 0 && !zero) scaled.insert(scaled.begin(), '-');
    return scaled;
}

std::string FormatPlain(double value) {
    // Enough for the longest double in fixed notation (about 330 characters).
    std::array<char, 400> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    if (ec != std::errc()) return FormatFloat(value);
    std::string text(buf.data(), end);
    if (text == "-0") text = "0";
    return text;
}

std::string FormatInt(long long value) {
    std::string out;
    AppendPadded(out, value, 0);
    return out;
}

std::optional<double> ParseDecimal(std::string_view text) {
    std::string_view s = TrimSpacesAndTabs(text);
    bool negative = false;
    // from_chars rejects a leading '+', so the sign is handled here; the scan below then refuses a
    // second sign, an exponent, "inf" or "nan".
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    int points = 0, digits = 0;
    for (char c : s) {
        if (c == '.') ++points;
        else if (c >= '0' && c <= '9') ++digits;
        else return std::nullopt;
    }
    // ".5" and "5." pass this check; "." alone fails because it has no digit.
    if (points > 1 || digits == 0) return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value,
                                     std::chars_format::fixed);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<long long> ParseInt(std::string_view text) {
    std::string_view s = TrimSpacesAndTabs(text);
    // from_chars reads a '-' itself but not a '+'. "+-5" is refused here because from_chars would
    // otherwise read the rest as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;  // one sign only
    }
    if (s.empty()) return std::nullopt;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A value out of range, or any character left after the digits, gives nullopt.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    std::string out;
    auto starts = [&](std::size_t i, std::string_view token) {
        if (pattern.size() - i < token.size()) return false;
        for (std::size_t k = 0; k < token.size(); ++k) {
            char a = pattern[i + k];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (a != token[k]) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < pattern.size();) {
        // Pattern letters are folded to lowercase, so "MM" matches like "mm". "yyyy" is tried
        // before "yy", minutes are "nn", and an unmatched letter is copied as it stands: "hh:nn"
        // at 9 hours 5 minutes gives "09:05".
        if (starts(i, "yyyy")) { AppendPadded(out, p.year, 4); i += 4; }
        else if (starts(i, "yy")) { AppendPadded(out, p.year % 100, 2); i += 2; }
        else if (starts(i, "mm")) { AppendPadded(out, p.month, 2); i += 2; }
        else if (starts(i, "dd")) { AppendPadded(out, p.day, 2); i += 2; }
        else if (starts(i, "hh")) { AppendPadded(out, p.hour, 2); i += 2; }
        else if (starts(i, "nn")) { AppendPadded(out, p.minute, 2); i += 2; }
        else if (starts(i, "ss")) { AppendPadded(out, p.second, 2); i += 2; }
        else if (starts(i, "zzz")) { AppendPadded(out, p.millisecond, 3); i += 3; }
        else { out.push_back(pattern[i]); ++i; }
    }
    return out;
}

std::optional<TDateTime> ParseDateDMY(std::string_view text) {
    std::string_view s = TrimSpacesAndTabs(text);
    int parts[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int index = 0;
    for (char c : s) {
        if (c == '/') {
            if (++index > 2) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            // At most 4 digits per part keeps the int from overflowing, and a third '/' ends the
            // reading at once.
            if (++lengths[index] > 4) return std::nullopt;
            parts[index] = parts[index] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    // The text needs exactly two slashes, a day and a month of one or two digits each, and a
    // four-digit year: "1/2/24", "1//2024" and empty text all fail.
    if (index != 2 || lengths[0] < 1 || lengths[0] > 2 || lengths[1] < 1 || lengths[1] > 2 ||
        lengths[2] != 4)
        return std::nullopt;
    // The fields go to DateParts in year, month, day order.
    return EncodeDateTime(DateParts{parts[2], parts[1], parts[0]});
}

}  // namespace platform
