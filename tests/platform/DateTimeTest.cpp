/*
 * Tests conversion between calendar parts and serial day numbers, where day 0 is 30 December 1899
 * and the fraction is the time of day. EncodeDateTime returns an empty optional for days that do
 * not exist. DecodeDateTime rounds to the millisecond and throws out_of_range outside years 1 to
 * 9999.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using platform::DateParts;
using platform::DecodeDateTime;
using platform::EncodeDateTime;

TEST(DateTime, SerialNumbersOfKnownDays) {
    struct Case { DateParts parts; double serial; };
    const Case cases[] = {
        {{1899, 12, 30}, 0.0},
        {{1900, 1, 1}, 2.0},
        {{2024, 3, 15}, 45366.0},
        {{2024, 3, 15, 12, 0, 0, 0}, 45366.5},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
    };
    for (const auto& c : cases) {
        auto v = EncodeDateTime(c.parts);
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(v->value, c.serial);
        EXPECT_EQ(DecodeDateTime(*v), c.parts);
    }
}

TEST(DateTime, RefusesDaysThatDoNotExist) {
    EXPECT_FALSE(EncodeDateTime({2023, 2, 29}).has_value());
    EXPECT_TRUE(EncodeDateTime({2024, 2, 29}).has_value());
    // 1900 is divisible by 100 and not by 400, so it has no 29 February.
    EXPECT_FALSE(EncodeDateTime({1900, 2, 29}).has_value());
    EXPECT_FALSE(EncodeDateTime({2024, 13, 1}).has_value());
    EXPECT_FALSE(EncodeDateTime({2024, 4, 31}).has_value());
}

TEST(DateTime, DecodeRoundsToTheMillisecond) {
    auto v = EncodeDateTime({2024, 3, 15, 14, 5, 9, 999});
    ASSERT_TRUE(v);
    const auto p = DecodeDateTime(platform::TDateTime(v->value + 1e-10));
    EXPECT_EQ(p, (DateParts{2024, 3, 15, 14, 5, 9, 999}));
    // The fraction falls short of midnight by less than half a millisecond, so it rounds into the
    // next day.
    const auto q = DecodeDateTime(platform::TDateTime(45366.0 + 0.9999999999));
    EXPECT_EQ(q, (DateParts{2024, 3, 16, 0, 0, 0, 0}));
    // Before 30 December 1899 the time still counts forward: rounding up to midnight moves to
    // the next day there too.
    const auto r = DecodeDateTime(platform::TDateTime(-1.9999999999));
    EXPECT_EQ(r, (DateParts{1899, 12, 30, 0, 0, 0, 0}));
    // Day -2 is 28 December, and the tiny extra fraction rounds away to midnight.
    const auto s = DecodeDateTime(platform::TDateTime(-2.0000000001));
    EXPECT_EQ(s, (DateParts{1899, 12, 28, 0, 0, 0, 0}));
}

// A stored number out of the calendar is an error, never a garbage date.
TEST(DateTime, NumbersOutsideTheCalendarAreRefused) {
    const double outside[] = {1e20,
                              -1e20,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              2958466.0,        // 1 January 10000
                              2958465.999999999,  // rounds up to it
                              -693594.0,        // 31 December 0000
                              9.3e18};
    for (double v : outside) {
        EXPECT_THROW(DecodeDateTime(platform::TDateTime(v)), std::out_of_range) << v;
    }
    // Serial -693593 is 1 January of year 1 and 2958465.5 is noon on 31 December 9999, the first
    // and last days accepted.
    EXPECT_EQ(DecodeDateTime(platform::TDateTime(-693593.0)), (DateParts{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(DecodeDateTime(platform::TDateTime(2958465.5)), (DateParts{9999, 12, 31, 12, 0, 0, 0}));
}
