/*
 * Checks the replaceable clock. SetClock installs a clock and returns the one it replaced, and a
 * FixedClock reports the time it holds until Set moves it. Installing nullptr brings back the
 * system clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/Clock.h"

namespace {

using platform::TDateTime;

TEST(Clock, SystemClockUntilAnotherIsInstalledAndBackAfterAnEmptyOne) {
    const double before = platform::Now().value;
    const double read = platform::CurrentClock().Now().value;
    EXPECT_GE(read, before);
    // Serial times count days, so one hour is 1/24.
    EXPECT_LT(read - before, 1.0 / 24.0);  // within the hour, whatever the machine's load

    auto fixed = std::make_shared<platform::FixedClock>(TDateTime(45366.5));
    auto previous = platform::SetClock(fixed);
    EXPECT_EQ(platform::CurrentClock().Now(), TDateTime(45366.5));
    fixed->Set(TDateTime(45367.25));
    EXPECT_EQ(platform::CurrentClock().Now(), TDateTime(45367.25));

    EXPECT_EQ(platform::SetClock(nullptr), fixed);
    EXPECT_NE(platform::CurrentClock().Now(), TDateTime(45367.25));
    EXPECT_GT(platform::CurrentClock().Now().value, before - 1.0);
    // Puts back the clock installed before the test, so later tests see it.
    platform::SetClock(previous);
}

}  // namespace
