/*
 * Checks conversion between UTF-8 and the single-byte code pages Windows-1252 and ISO-8859-1 in
 * both directions, how characters a page cannot hold are written, and the names of the pages.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePage, AccentedLettersAndEuroRoundTrip) {
    struct Case { const char* utf8; const char* cp1252; const char* latin1; };
    const Case cases[] = {
        {"", "", ""},
        {"plain ASCII 123", "plain ASCII 123", "plain ASCII 123"},
        {"Ñandú cañón", "\xD1" "and\xFA" " ca\xF1\xF3n", "\xD1" "and\xFA" " ca\xF1\xF3n"},
        {"áéíóú ÁÉÍÓÚ üÜ ¿¡", "\xE1\xE9\xED\xF3\xFA \xC1\xC9\xCD\xD3\xDA \xFC\xDC \xBF\xA1",
         "\xE1\xE9\xED\xF3\xFA \xC1\xC9\xCD\xD3\xDA \xFC\xDC \xBF\xA1"},
        {"10 €", "10 \x80", nullptr},
        {"“x” – ‘y’", "\x93x\x94 \x96 \x91y\x92", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf8(c.utf8, CodePage::Windows1252), c.cp1252) << c.utf8;
        EXPECT_EQ(ToUtf8(c.cp1252, CodePage::Windows1252), c.utf8) << c.utf8;
        if (c.latin1) {
            EXPECT_EQ(FromUtf8(c.utf8, CodePage::Latin1), c.latin1) << c.utf8;
            EXPECT_EQ(ToUtf8(c.latin1, CodePage::Latin1), c.utf8) << c.utf8;
        }
    }
}

TEST(CodePage, EveryByteOfBothCodePagesRoundTrips) {
    std::string all;
    // The loop starts at 1, leaving NUL out.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (const auto page : {CodePage::Windows1252, CodePage::Latin1}) {
        const std::string utf8 = ToUtf8(all, page);
        EXPECT_TRUE(IsValidUtf8(utf8));
        EXPECT_EQ(FromUtf8(utf8, page), all);
    }
    // Windows-1252's undefined bytes come back as the control characters of the same number.
    EXPECT_EQ(ToUtf8("\x81\x8D", CodePage::Windows1252), "\xC2\x81\xC2\x8D");
}

TEST(CodePage, MissingCharactersAsQuestionMarksOrCharacterReferences) {
    struct Case {
        const char* utf8; CodePage page; Unmappable mode; const char* expected;
    };
    const Case cases[] = {
        {"10 €", CodePage::Latin1, Unmappable::Question, "10 ?"},
        {"10 €", CodePage::Latin1, Unmappable::CharacterReference, "10 &#8364;"},
        {"a€é", CodePage::Windows1252, Unmappable::CharacterReference, "a\x80\xE9"},
        {"Ω ok", CodePage::Windows1252, Unmappable::CharacterReference, "&#937; ok"},
        {"😀", CodePage::Windows1252, Unmappable::CharacterReference, "&#128512;"},
        {"😀", CodePage::Latin1, Unmappable::Question, "?"},
        // Malformed UTF-8 never becomes a reference: one "?" per bad byte, the rest kept.
        {"a\xE9" "b", CodePage::Latin1, Unmappable::CharacterReference, "a?b"},
        {"\xED\xA0\x80", CodePage::Windows1252, Unmappable::CharacterReference, "???"},
        {"\xC0\xAF", CodePage::Windows1252, Unmappable::Question, "??"},
        {"x\xE2\x82", CodePage::Windows1252, Unmappable::Question, "x??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromUtf8(c.utf8, c.page, c.mode), c.expected) << c.utf8;
}

TEST(CodePage, LongTextsConvertWhole) {
    std::string utf8;
    std::string expected;
    // There are 5000 repetitions, so 10000 characters, half of which turn into references.
    for (int i = 0; i < 5000; ++i) {
        utf8 += "ñ€";
        expected += "\xF1&#8364;";
    }
    EXPECT_EQ(FromUtf8(utf8, CodePage::Latin1, Unmappable::CharacterReference), expected);
    EXPECT_EQ(ToUtf8(FromUtf8(utf8, CodePage::Windows1252), CodePage::Windows1252), utf8);
}

TEST(CodePage, Names) {
    EXPECT_EQ(CodePageName(CodePage::Windows1252), "windows-1252");
    EXPECT_EQ(CodePageName(CodePage::Latin1), "ISO-8859-1");
}
