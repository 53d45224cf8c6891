/*
 * Checks that upper-casing and case-insensitive comparison change only the ASCII letters a to z,
 * leaving ñ untouched and i mapping to plain I.
 */
#include "platform/AsciiText.h"

#include <gtest/gtest.h>

TEST(AsciiText, UpperCasesOnlyAsciiLetters) {
    EXPECT_EQ(platform::AsciiUpper("abc-ñz1"), "ABC-ñZ1");
    EXPECT_EQ(platform::AsciiUpper("interbase"), "INTERBASE");  // no dotted capital I
    EXPECT_TRUE(platform::SameTextAscii("Vordal", "VORDAL"));
    EXPECT_FALSE(platform::SameTextAscii("ñ", "Ñ"));
    EXPECT_FALSE(platform::SameTextAscii("ab", "abc"));
}
