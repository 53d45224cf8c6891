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
