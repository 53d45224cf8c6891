// The checker that the EDIFACT tests rely on must itself tell good interchanges from bad ones.

#include "support/EdifactSyntaxChecker.h"

#include <gtest/gtest.h>

using edifactcheck::CheckInterchange;
using edifactcheck::Tokenise;

namespace {

// A valid interchange with CRLF after each segment. UNT counts the three segments from UNH to
// itself, UNZ counts one message, and both repeat their references. The BGM text uses ? to release
// an apostrophe, a plus, a colon and a question mark.
const char* const kGood =
    "UNB+UNOA:2+SENDER:ZZ+RECIPIENT:ZZ+240315:1405+REF1'\r\n"
    "UNH+M1+COARRI:D:95B:UN'\r\n"
    "BGM+270+O?'BRIEN?+SONS?:??+9'\r\n"
    "UNT+3+M1'\r\n"
    "UNZ+1+REF1'\r\n";

}  // namespace

TEST(EdifactSyntaxChecker, ReadsReleasedCharactersAsData) {
    const auto tokens = Tokenise(kGood);
    ASSERT_TRUE(tokens.errors.empty());
    // The line breaks are not data: exactly five segments come out.
    ASSERT_EQ(tokens.segments.size(), 5u);
    const auto& bgm = tokens.segments[2];
    EXPECT_EQ(bgm.tag, "BGM");
    ASSERT_EQ(bgm.elements.size(), 3u);
    // Element indexes start at zero after the tag, and released characters appear without their ?.
    EXPECT_EQ(bgm.At(1), "O'BRIEN+SONS:?");
    // 1405 is the second component of UNB's fourth data element.
    EXPECT_EQ(tokens.segments[0].At(3, 1), "1405");
    EXPECT_TRUE(CheckInterchange(kGood).empty());
}

TEST(EdifactSyntaxChecker, FindsBrokenInterchanges) {
    struct Case { const char* what; std::string text; };
    // A valid UNB and UNH; most cases append to this segments that break one rule.
    const std::string head = "UNB+UNOA:2+S+R+240315:1405+REF1'UNH+M1+COARRI:D:95B:UN'";
    const Case cases[] = {
        {"unreleased apostrophe", head + "BGM+270+O'BRIEN+9'UNT+3+M1'UNZ+1+REF1'"},
        {"wrong segment count", head + "BGM+270'UNT+2+M1'UNZ+1+REF1'"},
        {"message reference differs", head + "BGM+270'UNT+3+M2'UNZ+1+REF1'"},
        {"interchange reference differs", head + "BGM+270'UNT+3+M1'UNZ+1+REF2'"},
        {"message count", head + "BGM+270'UNT+3+M1'UNZ+2+REF1'"},
        {"no UNT", head + "BGM+270'UNZ+1+REF1'"},
        {"trailing data element separator", head + "BGM+270+'UNT+3+M1'UNZ+1+REF1'"},
        {"trailing component separator", head + "BGM+270:'UNT+3+M1'UNZ+1+REF1'"},
        {"release at the end", head + "BGM+270'UNT+3+M1'UNZ+1+REF1?"},
        {"unterminated", head + "BGM+270'UNT+3+M1'UNZ+1+REF1"},
        {"no UNB", "UNH+M1+COARRI'UNT+2+M1'UNZ+1+REF1'"},
        {"segment outside a message", head + "UNT+2+M1'BGM+270'UNZ+1+REF1'"},
        {"no interchange reference", "UNB+UNOA:2+S+R+240315:1405'UNZ+0'"},
        {"blanks before a measurement value", head + "MEA+AAE+G+KGM:      25000.500'UNT+3+M1'UNZ+1+REF1'"},
        {"blank after a measurement value", head + "MEA+AAE+G+KGM:25000.5 'UNT+3+M1'UNZ+1+REF1'"},
        {"two decimal marks", head + "MEA+AAE+G+KGM:25.000.5'UNT+3+M1'UNZ+1+REF1'"},
        {"a letter in a control value", head + "CNT+16:5X'UNT+3+M1'UNZ+1+REF1'"},
    };
    // Any non-empty error list counts as a rejection.
    for (const auto& c : cases) EXPECT_FALSE(CheckInterchange(c.text).empty()) << c.what;
    EXPECT_TRUE(CheckInterchange(head + "BGM+270'UNT+3+M1'UNZ+1+REF1'").empty());
    // Adding MEA and CNT raises the UNT count to 4, and a value with trailing zeros after the
    // decimal mark is accepted.
    EXPECT_TRUE(CheckInterchange(head + "MEA+AAE+G+KGM:25000.500'CNT+16:2'UNT+4+M1'UNZ+1+REF1'").empty());
    // A negative value with a comma as its decimal mark is accepted too.
    EXPECT_TRUE(CheckInterchange(head + "MEA+AAE+G+KGM:-0,5'UNT+3+M1'UNZ+1+REF1'").empty());
}
