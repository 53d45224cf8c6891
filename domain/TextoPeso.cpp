/*
 * Formats weights as text through platform::FormatHalfUp at 15 significant digits; the two-decimal
 * form is padded on the left to 10 characters.
 */
#include "domain/TextoPeso.h"

#include "platform/NumberText.h"

namespace domain {

std::string RedondearTexto(double value, int decimals) {
    return platform::FormatHalfUp(value, decimals, 15);
}

std::string PesoEntero(double value) { return RedondearTexto(value, 0); }

std::string PesoDosDecimales(double value) {
    std::string text = RedondearTexto(value, 2);
    // "12500.00" has 8 characters, so 2 blanks go in front; a text of 10 or more characters is
    // left as it is.
    if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
    return text;
}

}  // namespace domain
