#include "platform/NumberText.h"

#include <clocale>

#include <gtest/gtest.h>

using namespace platform;

TEST(NumberText, FormatsWithAPointWhateverTheLocale) {
    // A decimal-comma locale, when the machine has one, must change nothing.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "es_ES.UTF-8") || std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case { double value; int decimals; const char* fixed; const char* shortest; };
    const Case cases[] = {
        {2300.456, 2, "2300.46", "2300.456"},
        {12345.5, 1, "12345.5", "12345.5"},
        {3.0, 0, "3", "3"},
        {-0.0001, 2, "0.00", "-0.0001"},
        {0.1 + 0.2, 3, "0.300", "0.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.fixed);
        EXPECT_EQ(FormatFloat(c.value), c.shortest);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, ParsesPointDecimalsOnly) {
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {"12.5", 12.5}, {"  -3", -3.0}, {"+0.25 ", 0.25}, {".5", 0.5}, {"7.", 7.0},
        {"12,5", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"1.2.3", std::nullopt},
        {"1e3", std::nullopt}, {"abc", std::nullopt}, {"1 000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(NumberText, ParsesIntegersWithOneOptionalSign) {
    struct Case { const char* text; std::optional<long long> value; };
    const Case cases[] = {
        {"42", 42}, {" -7 ", -7}, {"+8", 8}, {"+-5", std::nullopt}, {"-+5", std::nullopt},
        {"--5", std::nullopt}, {"+", std::nullopt}, {"1.0", std::nullopt}, {"", std::nullopt},
        {"9223372036854775808", std::nullopt}, {"12a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
}

TEST(NumberText, DatePatternsAndDayMonthYear) {
    const TDateTime t = *EncodeDateTime({2024, 3, 5, 14, 5, 9, 0});
    EXPECT_EQ(FormatDateTime("MM/dd/yyyy HH:nn:ss", t), "03/05/2024 14:05:09");
    EXPECT_EQ(FormatDateTime("DD/MM/YY", t), "05/03/24");
    EXPECT_EQ(FormatDateTime("yyyy-MM-dd", t), "2024-03-05");
    EXPECT_EQ(ParseDateDMY("05/03/2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ParseDateDMY(" 5/3/2024 "), EncodeDate(2024, 3, 5));
    EXPECT_FALSE(ParseDateDMY("31/02/2024"));
    EXPECT_FALSE(ParseDateDMY("05-03-2024"));
    EXPECT_FALSE(ParseDateDMY("05/03/24"));
    EXPECT_FALSE(ParseDateDMY("//"));
}

// A half rounds away from zero on the value's shortest decimal digits, as a spreadsheet shows
// a number format; with `significant` digits given, on that many.
TEST(NumberText, HalfUpRoundsTheDecimalDigitsAsShown) {
    struct Case { double value; int decimals; int significant; const char* text; };
    const Case cases[] = {
        {12345.625, 2, 0, "12345.63"},  {-12345.625, 2, 0, "-12345.63"},
        {1.005, 2, 0, "1.01"},          {2.675, 2, 0, "2.68"},
        {0.125, 2, 0, "0.13"},          {1.0049999999999997, 2, 0, "1.00"},
        {1.0049999999999997, 2, 15, "1.01"},
        {-0.005, 2, 0, "-0.01"},        {-0.004, 2, 0, "0.00"},
        {999999999.995, 2, 0, "1000000000.00"}, {0.0, 2, 0, "0.00"},
        {1e20, 2, 0, "100000000000000000000.00"}, {2.5, 0, 0, "3"},
        {0.0049999, 2, 0, "0.00"},      {0.5, 2, 0, "0.50"},
        {0.1 + 0.2, 2, 0, "0.30"},      {0.3049999999999999, 2, 15, "0.31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatHalfUp(c.value, c.decimals, c.significant), c.text)
            << FormatPlain(c.value) << " " << c.decimals << " " << c.significant;
    }
}

// Plain notation reads back as the same value: what a dialog shows is accepted again.
TEST(NumberText, PlainTextHasNoExponentAndReadsBackTheSameValue) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {1e15, "1000000000000000"}, {1e20, "100000000000000000000"}, {0.00001, "0.00001"},
        {0.0001234, "0.0001234"},   {123.5, "123.5"},                 {0.0, "0"},
        {-0.0, "0"},                {-2.5e-7, "-0.00000025"},         {0.1 + 0.2, "0.30000000000000004"},
        {1.7976931348623157e308, nullptr}, {5e-324, nullptr},
    };
    for (const auto& c : cases) {
        const std::string text = FormatPlain(c.value);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(ParseDecimal(text), c.value) << text;
    }
}
