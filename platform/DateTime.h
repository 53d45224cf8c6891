#pragma once
// Date-times as the program keeps them: days since 30 December 1899, the fraction being the
// time of day. Decoding rounds to the millisecond.

#include <cstdint>
#include <optional>

namespace platform {

struct TDateTime {
    double value = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double serial) : value(serial) {}

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
};

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const DateParts&, const DateParts&) = default;
};

// Whether year/month/day names a real calendar day (years 1 to 9999).
bool IsValidDate(int year, int month, int day);

// The date-time of a calendar day and time of day; nullopt when the day or time does not exist.
std::optional<TDateTime> EncodeDateTime(const DateParts& parts);
TDateTime EncodeDate(int year, int month, int day);  // throws std::invalid_argument when invalid

// The calendar day and time of day of a date-time, rounded to the millisecond. A number outside
// the calendar (before 1 January 0001, from 1 January 10000 on, infinite or NaN) throws
// std::out_of_range naming it.
DateParts DecodeDateTime(TDateTime value);

// Today's date and the current local date-time.
TDateTime Now();
TDateTime Date();

}  // namespace platform
