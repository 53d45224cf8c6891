#include "domain/TextoPeso.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/NumberText.h"

namespace domain {

std::string RedondearTexto(double value, int decimals) {
    if (!std::isfinite(value)) return platform::FormatFloat(value);
    if (decimals < 0) decimals = 0;

    // The value's 15 significant digits and its decimal exponent: d.dddddddddddddd e x.
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific, 14);
    if (ec != std::errc()) return platform::FormatFixed(value, decimals);
    const std::string text(buf.data(), end);
    const auto e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);

    // The value times 10^decimals, rounded to a whole number, as decimal digits.
    const int keep = exponent + 1 + decimals;  // digits that stay before the rounding place
    const int count = static_cast<int>(digits.size());
    std::string scaled;
    if (keep <= 0) {
        scaled = (keep == 0 && digits[0] >= '5') ? "1" : "0";
    } else if (keep >= count) {
        scaled = digits + std::string(static_cast<std::size_t>(keep - count), '0');
    } else {
        scaled = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            int i = keep - 1;
            for (; i >= 0 && scaled[static_cast<std::size_t>(i)] == '9'; --i)
                scaled[static_cast<std::size_t>(i)] = '0';
            if (i < 0) scaled.insert(scaled.begin(), '1');
            else ++scaled[static_cast<std::size_t>(i)];
        }
    }
    const auto first = scaled.find_first_not_of('0');
    scaled = first == std::string::npos ? "0" : scaled.substr(first);
    const bool zero = scaled == "0";
    if (scaled.size() < static_cast<std::size_t>(decimals) + 1)
        scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');
    if (decimals > 0) scaled.insert(scaled.size() - static_cast<std::size_t>(decimals), ".");
    if (value < 0 && !zero) scaled.insert(scaled.begin(), '-');
    return scaled;
}

std::string PesoEntero(double value) { return RedondearTexto(value, 0); }

std::string PesoDosDecimales(double value) {
    std::string text = RedondearTexto(value, 2);
    if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
    return text;
}

}  // namespace domain
