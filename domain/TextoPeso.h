#pragma once
// Weight texts of the container lists and of the documents sent to customs and the port
// authority. A half rounds away from zero, on the value as its 15 significant digits show it
// (1.005 typed by an operator rounds to 1.01), with "." as the separator whatever the locale.

#include <string>

namespace domain {

// The value rounded to `decimals` places, fixed notation: RedondearTexto(2300.5, 0) = "2301".
std::string RedondearTexto(double value, int decimals);

// The whole weight: "2301" for 2300.5, no separators.
std::string PesoEntero(double value);

// Two decimals right-aligned to 10 characters: "  12500.00"; longer values are written whole.
std::string PesoDosDecimales(double value);

}  // namespace domain
