#include <cstdio>

#include <gtest/gtest.h>

#include "platform/NumberText.h"
#include "support/DecimalCommaLocale.h"

using namespace platform;

// Qt switches the C library to the user's locale; a Spanish user writes 1,5. None of the
// number texts may notice.
TEST(NumberTextCommaLocale, WritesAndReadsPointsUnderADecimalCommaLocale) {
    testsupport::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.active()) << "localedef could not build a decimal-comma locale";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the C library does follow the locale now

    EXPECT_EQ(FormatFixed(1234.5, 3), "1234.500");
    EXPECT_EQ(FormatFixed(-2300.456, 2), "-2300.46");
    EXPECT_EQ(FormatFloat(12345.25), "12345.25");
    EXPECT_EQ(FormatInt(-1234567), "-1234567");
    EXPECT_EQ(ParseDecimal(" -12.75"), -12.75);
    EXPECT_EQ(ParseDecimal("12,75"), std::nullopt);
    EXPECT_EQ(ParseDateDMY("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", EncodeDate(2024, 3, 5)), "05/03/2024");
}
