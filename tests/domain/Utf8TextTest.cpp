/*
 * Checks that the text helpers slice, count and pad by characters rather than bytes, and that
 * LeadingNumber reads digits after leading spaces and otherwise gives 0.
 */
#include "domain/Utf8Text.h"

#include <gtest/gtest.h>

TEST(Utf8Text, SlicesAndPadsByCharacters) {
    // The start is 1-based: position 5 of 20100123 begins 0123, a start past the end gives empty,
    // and start 0 gives empty.
    EXPECT_EQ(domain::CharSlice("20100123", 5, 4), "0123");
    EXPECT_EQ(domain::CharSlice("2010", 5, 4), "");
    EXPECT_EQ(domain::CharSlice("201001", 5, 4), "01");
    EXPECT_EQ(domain::CharSlice("ÑAÉB", 2, 2), "AÉ");
    EXPECT_EQ(domain::CharSlice("abc", 0, 2), "");
    EXPECT_EQ(domain::CharCount("ñandú"), 5u);
    EXPECT_EQ(domain::PadRight("ñ", 3), "ñ  ");
    EXPECT_EQ(domain::PadRight("abcd", 2), "abcd");
}

TEST(Utf8Text, LeadingNumber) {
    struct Case { const char* text; int value; };
    for (const auto& c : {Case{"1  ", 1}, Case{"  42x7", 42}, Case{"", 0}, Case{"x1", 0},
                          Case{"-3", 0}, Case{"1234", 1234}, Case{"0012", 12}})
        EXPECT_EQ(domain::LeadingNumber(c.text), c.value) << c.text;
}
