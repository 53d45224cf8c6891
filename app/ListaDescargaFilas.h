#pragma once
// The rows of the container list editor: one platform::ListItem per container line, the
// container number as caption and fifteen sub-items in a fixed column order.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Items.h"

namespace app {

// Positions of the sub-items of a container line row (the caption is the "Contenedor" column).
enum ColumnaLinea : std::size_t {
    colTipo = 0,
    colPeso = 1,
    colTara = 2,
    colPrecinto = 3,
    colPrecinto2 = 4,
    colConsignatario = 5,
    colLinea = 6,
    colOper = 7,
    colPOL = 8,
    colPOD = 9,
    colFDEST = 10,
    colIMO = 11,
    colCodIMO = 12,
    colObservaciones = 13,
    colSobredimension = 14,
};
inline constexpr std::size_t kSubItemsLinea = 15;

// Image index of a row whose dangerous-goods class or code names no known code (painted yellow).
inline constexpr int kImagenImoIncorrecto = 3;
// Image index of every other row.
inline constexpr int kImagenNormal = 0;

// A row with an empty caption, fifteen empty sub-items and the normal image.
platform::ListItem FilaVacia();

// The sub-item of a row, or the empty text when the row holds fewer sub-items.
const std::string& Celda(const platform::ListItem& row, std::size_t column);
// Sets a sub-item, growing the row to fifteen sub-items first when it holds fewer.
void FijarCelda(platform::ListItem& row, std::size_t column, std::string value);

// Removes leading and trailing blanks and control characters (every byte up to the blank).
std::string Recortar(std::string_view text);

// Upper case of a UTF-8 text: the letters a-z and the accented Latin letters (ñ, á, ü ...).
std::string Mayusculas(std::string_view text);

// True when the row's "Sobredimension" cell reads yes: "SI" once trimmed, whatever the letter
// case and with or without the accent ("SI", "si", " Si ", "SÍ", "sí"). Any other text, the empty
// one included, reads no. The save stores it as `sobredimension` and the line dialog ticks it.
bool SobredimensionSi(const platform::ListItem& row);

}  // namespace app
