/*
 * Helpers for the editor's rows: sub-item access that tolerates rows shorter than fifteen cells,
 * trimming, UTF-8 upper-casing, and the oversize reading built on them.
 */
#include "app/ListaDescargaFilas.h"

#include <utility>

#include "foundation/Funciones.h"

namespace app {

platform::ListItem FilaVacia() {
    platform::ListItem row;
    row.subItems.assign(kSubItemsLinea, std::string());
    row.imageIndex = kImagenNormal;
    return row;
}

const std::string& Celda(const platform::ListItem& row, std::size_t column) {
    static const std::string empty;
    // A static empty string keeps the returned reference valid after the call.
    return column < row.subItems.size() ? row.subItems[column] : empty;
}

void FijarCelda(platform::ListItem& row, std::size_t column, std::string value) {
    if (row.subItems.size() < kSubItemsLinea) row.subItems.resize(kSubItemsLinea);
    // For example, a row of 3 sub-items set at column 20 grows to 15 and then to 21.
    if (column >= row.subItems.size()) row.subItems.resize(column + 1);
    row.subItems[column] = std::move(value);
}

std::string Recortar(std::string_view text) { return foundation::TrimBlanks(text); }

std::string Mayusculas(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - ('a' - 'A'));
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE (but U+00F7, the division sign) have their capitals 0x20 lower.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) {
                out[i + 1] = static_cast<char>(next - 0x20);
            }
            // The continuation byte is skipped whether or not it changed, so it is never taken as
            // a lead byte; other multi-byte sequences pass through unchanged.
            ++i;
        }
    }
    return out;
}

bool SobredimensionSi(const platform::ListItem& row) {
    const std::string text = Mayusculas(Recortar(Celda(row, colSobredimension)));
    // The accented I written as one character (U+00CD) or as I and a combining acute (U+0301).
    return text == "SI" || text == "S\xC3\x8D" || text == "SI\xCC\x81";
}

}  // namespace app
