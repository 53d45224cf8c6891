/*
 * Converts between calendar dates and the serial day numbers held in TDateTime. A date becomes a
 * day count from 1970-01-01 through integer era arithmetic, which is then shifted by the count for
 * 1899-12-30 so that date is day 0. EncodeDateTime adds the time of day as a fraction, and
 * DecodeDateTime checks the range and reverses both steps. Now and Date read the system clock in
 * local time and encode it the same way.
 */
#include "platform/DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

// Milliseconds in a day: encoding scales the fraction by it, and decoding rounds to it.
constexpr std::int64_t kMsPerDay = 86'400'000;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so that a leap day falls at the end of its year, and an era of
    // 400 years is exactly 146097 days. The era division rounds down for negative years. Example:
    // 1900-01-01 is day 306 of the year that began on 1899-03-01.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: it splits the day count into 400-year eras, then into years and a
// March-based day of year, and maps that back to a month and a day.
constexpr void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

// 1899-12-30 relative to 1970-01-01.
constexpr std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

}  // namespace

// Gregorian leap rule: 2000-02-29 is valid, but 1900-02-29 is not, because 1900 is divisible by
// 100 and not by 400.
bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

std::optional<TDateTime> EncodeDateTime(const DateParts& p) {
    if (!IsValidDate(p.year, p.month, p.day)) return std::nullopt;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 ||
        p.second > 59 || p.millisecond < 0 || p.millisecond > 999)
        return std::nullopt;
    const std::int64_t days =
        DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kEpochOffset;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 +
        p.millisecond;
    // Before the epoch the fraction still counts forward from midnight (as the original's
    // date-time type does): -1.25 is 29 December 1899, 06:00.
    const double frac = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    // Example: 1900-01-01 12:00 gives days 2 and fraction 0.5, so 2.5. 1899-12-28 18:00 gives days
    // -2 and fraction 0.75, so -2.75.
    const double serial = days >= 0 ? static_cast<double>(days) + frac
                                    : static_cast<double>(days) - frac;
    return TDateTime(serial);
}

TDateTime EncodeDate(int year, int month, int day) {
    auto v = EncodeDateTime(DateParts{year, month, day, 0, 0, 0, 0});
    if (!v) throw std::invalid_argument("fecha invalida");
    return *v;
}

DateParts DecodeDateTime(TDateTime value) {
    const double v = value.value;
    // The calendar runs from 1 January 0001 to 31 December 9999; any other number (a stored
    // value out of range, infinity, NaN) names no date-time.
    constexpr double kFirstDay = static_cast<double>(DaysFromCivil(1, 1, 1) - kEpochOffset);
    constexpr double kLastDay = static_cast<double>(DaysFromCivil(9999, 12, 31) - kEpochOffset);
    const auto outOfRange = [v] {
        char text[64];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
        return std::out_of_range("Fecha fuera de rango: " +
                                 (ec == std::errc() ? std::string(text, end) : std::string("?")));
    };
    // The range check is on the whole day, so any time of day on the last calendar day is
    // accepted.
    if (!std::isfinite(v) || std::trunc(v) < kFirstDay || std::trunc(v) > kLastDay) throw outOfRange();
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    // The absolute fraction is rounded to the nearest millisecond, which is how -2.75 decodes back
    // to day -2 at 18:00.
    auto ms = static_cast<std::int64_t>(std::llround(frac * static_cast<double>(kMsPerDay)));
    if (ms >= kMsPerDay) {
        // Midnight of the next day; before the epoch too, the days count up towards zero.
        ms -= kMsPerDay;
        // Example: 2.9999999999 rounds to 86400000 ms and becomes day 3 at 00:00. Likewise
        // -1.9999999999 becomes day 0, 1899-12-30 00:00.
        whole += 1;
        if (whole > kLastDay) throw outOfRange();
    }
    DateParts p;
    CivilFromDays(static_cast<std::int64_t>(whole) + kEpochOffset, p.year, p.month, p.day);
    p.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<int>(ms % 60);
    ms /= 60;
    p.minute = static_cast<int>(ms % 60);
    p.hour = static_cast<int>(ms / 60);
    return p;
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The millisecond is the remainder of the same clock reading that gave the seconds.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        now.time_since_epoch()).count() % 1000;
    return *EncodeDateTime(DateParts{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                     tm.tm_min, tm.tm_sec, static_cast<int>(ms)});
}

TDateTime Date() {
    // Truncating drops the time of day, which leaves midnight of the same day for dates after the
    // epoch.
    return TDateTime(std::trunc(Now().value));
}

}  // namespace platform
