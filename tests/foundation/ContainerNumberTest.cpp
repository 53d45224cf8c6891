/*
 * Checks the ISO 6346 container-number helpers: the value of one owner letter, the check digit of
 * an owner code plus serial, and CheckContainerNumber, which turns free text into either a
 * formatted number or one of two messages. Each test walks a table of cases and tags any failure
 * with its input.
 */
#include <gtest/gtest.h>

#include "foundation/Funciones.h"

using namespace foundation;

TEST(ContainerNumber, LetterValues) {
    struct Case { const char* letter; int value; };
    // Only one upper-case ASCII letter has a value, and the values skip 11, 22 and 33 (K is 21, L
    // is 23). Lower case, digits, empty, two letters and a multibyte "Ñ" all give 0.
    const Case cases[] = {
        {"A", 10}, {"B", 12}, {"C", 13}, {"K", 21}, {"L", 23}, {"U", 32}, {"V", 34},
        {"Z", 38}, {"a", 0}, {"1", 0}, {"", 0}, {"AB", 0}, {"Ñ", 0}, {"-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ContainerLetterValue(c.letter), c.value) << c.letter;
}

TEST(ContainerNumber, CheckDigits) {
    struct Case { const char* owner; const char* serial; int digit; };
    // The ten characters weigh 1, 2, 4 … 512 and the sum is taken mod 11: CSQU305438 gives
    // 13+60+112+256+48+0+320+512+768+4096 = 6185, remainder 3; without the U it is 5929, remainder
    // 0.
    const Case cases[] = {
        {"CSQU", "305438", 3},   // the standard's worked example
        {"CSQU", "000007", 0},   // sum remainder 10 gives 0
        {"MSCU", "000006", 0},
        {"MSKU", "907032", 3},
        {"TGHU", "123456", 7},
        {"CSQ", "305438", 0},    // missing characters count 0: C S Q _ 3 0 5 4 3 8
        {"csqu", "305438", 2},   // letters that are not A-Z count 0
        {"CSQU", "30543", 0},    // a short serial too
        {"CSQU", "3X5438", 3},   // a non-digit counts 0 (here in place of a 0)
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainerCheckDigit(c.owner, c.serial), c.digit) << c.owner << c.serial;
}

TEST(ContainerNumber, CheckAndFormat) {
    const std::string wrongLength(kContainerWrongLength);
    const std::string wrongDigit(kContainerWrongDigit);
    struct Case { const char* text; std::string message; const char* formatted; };
    // Hyphens anywhere are dropped and lower case is raised; the rest must be four letters, six
    // digits and a digit, or the message is the wrong-length one even at eleven characters. An
    // empty message means success, and failure leaves formatted empty.
    const Case cases[] = {
        {"CSQU3054383", "", "CSQU-305438-3"},
        {"CSQU-305438-3", "", "CSQU-305438-3"},
        {"C-S-Q-U-3054383", "", "CSQU-305438-3"},
        {"-CSQU305438-3-", "", "CSQU-305438-3"},
        {"CSQU0000070", "", "CSQU-000007-0"},
        {"CSQU3054384", wrongDigit, ""},
        {"CSQU3054380", wrongDigit, ""},
        {"CSQU305438", wrongLength, ""},         // ten characters
        {"CSQU30543833", wrongLength, ""},       // twelve
        {"", wrongLength, ""},
        {"csqu3054383", "", "CSQU-305438-3"},    // ISO numbers are upper case: taken as such
        {"cSqU-305438-3", "", "CSQU-305438-3"},
        {"csqu3054384", wrongDigit, ""},
        {"0000-000000-0", wrongLength, ""},      // digits where letters belong
        {"           ", wrongLength, ""},        // eleven blanks
        {"CSQU 305438 3", wrongLength, ""},
        {"CSQU30543X3", wrongLength, ""},
        {"CSQU305438X", wrongLength, ""},
        {"CS1U3054383", wrongLength, ""},
        {"ÑSQU3054383", wrongLength, ""},
    };
    for (const auto& c : cases) {
        const ContainerNumberCheck check = CheckContainerNumber(c.text);
        EXPECT_EQ(check.message, c.message) << '"' << c.text << '"';
        EXPECT_EQ(check.formatted, c.formatted) << '"' << c.text << '"';
    }
}
