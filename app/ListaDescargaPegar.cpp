#include "app/ListaDescargaPegar.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "app/ListaDescargaFilas.h"
#include "domain/b_ContenedorDescarga.h"
#include "foundation/Funciones.h"
#include "platform/AsciiText.h"
#include "platform/NumberText.h"

namespace app {
namespace {

constexpr std::size_t kCampos = 16;
constexpr std::size_t kAnchoPeso = 15;

// Fields 1 to 16 of a clipboard line (index 0 is field 1); missing fields are empty.
using Campos = std::array<std::string, kCampos>;

Campos CamposDeLinea(const std::string& line) {
    Campos fields;
    for (std::size_t n = 1; n <= kCampos; ++n) {
        fields[n - 1] = foundation::GetToken(line, static_cast<int>(n), '\t', false);
    }
    return fields;
}

const std::string& Campo(const Campos& fields, std::size_t n) { return fields[n - 1]; }

// The formatted number of a valid container number, or the empty text.
std::string NumeroVerificado(const std::string& number) {
    return foundation::CheckContainerNumber(number).formatted;
}

// Fields 3 to 16 into the sub-items, except "CodIMO" and the weights.
void CopiarCampos(platform::ListItem& row, const Campos& fields) {
    FijarCelda(row, colTipo, Campo(fields, 3));
    FijarCelda(row, colPrecinto, Campo(fields, 6));
    FijarCelda(row, colPrecinto2, Campo(fields, 7));
    FijarCelda(row, colConsignatario, Campo(fields, 8));
    FijarCelda(row, colLinea, Campo(fields, 9));
    FijarCelda(row, colOper, Campo(fields, 10));
    FijarCelda(row, colPOL, Campo(fields, 11));
    FijarCelda(row, colPOD, Campo(fields, 12));
    FijarCelda(row, colFDEST, Campo(fields, 13));
    FijarCelda(row, colIMO, Campo(fields, 14));
    FijarCelda(row, colObservaciones, Campo(fields, 15));
    FijarCelda(row, colSobredimension, Campo(fields, 16));
}

// The code check of field 14: a known code fills "CodIMO"; an unknown one leaves it empty and
// marks the row; an empty one does neither. An existing mark is never cleared here.
void ComprobarCodigo(platform::ListItem& row, const Campos& fields,
                     const PegarCallbacks& callbacks) {
    const std::string code = Recortar(Campo(fields, 14));
    if (code.empty()) {
        FijarCelda(row, colCodIMO, std::string());
    } else if (callbacks.existeImo && callbacks.existeImo(code)) {
        FijarCelda(row, colCodIMO, code);
    } else {
        FijarCelda(row, colCodIMO, std::string());
        row.imageIndex = kImagenImoIncorrecto;
    }
}

// A row of "Pegar" and "Pegar Adicional".
platform::ListItem FilaPegada(std::string caption, const Campos& fields,
                              const PegarCallbacks& callbacks) {
    platform::ListItem row = FilaVacia();
    row.caption = std::move(caption);
    CopiarCampos(row, fields);
    FijarCelda(row, colPeso, PesoFormateado(Campo(fields, 4)));
    FijarCelda(row, colTara, PesoFormateado(Campo(fields, 5)));
    ComprobarCodigo(row, fields, callbacks);
    return row;
}

}  // namespace

std::vector<std::string> LineasPortapapeles(std::string_view text) {
    // A spreadsheet puts a cell holding a line break (or a TAB or a quote) in double quotes,
    // doubling the quotes inside: such a cell opens with a quote at the start of a field and
    // ends at the next single quote. A quote that is never closed is an ordinary character.
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    bool fieldStart = true;
    // Where the cell being read in quotes began: its opening quote and the line's length then.
    std::size_t quoteAt = std::string_view::npos;
    std::size_t lineAtQuote = 0;
    std::size_t linesAtQuote = 0;
    std::size_t literalQuote = std::string_view::npos;  // the opening quote found unclosed
    while (i < text.size()) {
        const char c = text[i];
        const bool isBreak = c == '\r' || c == '\n';
        const std::size_t breakSize = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        if (quoteAt != std::string_view::npos) {
            if (c == '"') {
                const bool doubled = i + 1 < text.size() && text[i + 1] == '"';
                line.append(doubled ? 2 : 1, '"');
                if (!doubled) quoteAt = std::string_view::npos;
                i += doubled ? 2 : 1;
            } else if (isBreak) {
                line += ' ';  // the list's cells hold one line
                i += breakSize;
            } else {
                line += c;
                ++i;
            }
            if (quoteAt != std::string_view::npos && i >= text.size()) {
                // Never closed: read again from the quote, taking it as it stands.
                literalQuote = quoteAt;
                i = quoteAt;
                line.resize(lineAtQuote);
                lines.resize(linesAtQuote);
                quoteAt = std::string_view::npos;
            }
            continue;
        }
        if (c == '"' && fieldStart && i != literalQuote) {
            quoteAt = i;
            lineAtQuote = line.size();
            linesAtQuote = lines.size();
            line += c;
            ++i;
            fieldStart = false;
            if (i >= text.size()) {
                literalQuote = quoteAt;
                i = quoteAt;
                line.resize(lineAtQuote);
                quoteAt = std::string_view::npos;
                fieldStart = true;
            }
        } else if (isBreak) {
            lines.push_back(std::move(line));
            line.clear();
            i += breakSize;
            fieldStart = true;
        } else {
            line += c;
            fieldStart = c == '\t';
            ++i;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string PesoFormateado(std::string_view field) {
    std::optional<double> value = Recortar(field).empty() ? 0.0 : platform::ParseDecimal(field);
    if (!value) return std::string(field);
    std::string text = platform::FormatFixed(*value, 3);
    if (text.size() < kAnchoPeso) text.insert(0, kAnchoPeso - text.size(), ' ');
    return text;
}

void PegarLista(platform::ListItems& rows, const std::optional<std::string>& clipboard,
                const PegarCallbacks& callbacks) {
    if (!clipboard) return;
    const std::vector<std::string> lines = LineasPortapapeles(*clipboard);
    if (lines.empty()) return;
    rows.clear();
    for (const std::string& line : lines) {
        const Campos fields = CamposDeLinea(line);
        const std::string pasted = platform::AsciiUpper(Recortar(Campo(fields, 2)));
        std::string number = NumeroVerificado(pasted);
        if (number.empty()) {
            const std::string question =
                "Atencion: Contenedor " + pasted + " no valida digito control. Continua?";
            if (callbacks.preguntar && callbacks.preguntar(question)) number = pasted;
        }
        if (number.empty()) continue;
        rows.push_back(FilaPegada(std::move(number), fields, callbacks));
    }
}

void PegarAdicional(platform::ListItems& rows, const std::optional<std::string>& clipboard,
                    const PegarCallbacks& callbacks) {
    if (!clipboard) return;
    for (const std::string& line : LineasPortapapeles(*clipboard)) {
        const Campos fields = CamposDeLinea(line);
        rows.push_back(FilaPegada(domain::ContenedorDescarga::NumeroDeLista(Campo(fields, 2)), fields, callbacks));
    }
}

void PegarModificaciones(platform::ListItems& rows, const std::optional<std::string>& clipboard,
                         const PegarCallbacks& callbacks) {
    if (!clipboard) return;
    // The rows present before the paste by container (NumeroDeLista of the caption), each
    // container's rows in list order; rows this paste appends are never matched. A changed row
    // keeps its caption as it was written (an older line's number without hyphens included),
    // upper-cased.
    std::unordered_map<std::string, std::vector<std::size_t>> rowsByNumber;
    rowsByNumber.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rowsByNumber[domain::ContenedorDescarga::NumeroDeLista(rows[r].caption)].push_back(r);
    }
    for (const std::string& line : LineasPortapapeles(*clipboard)) {
        const Campos fields = CamposDeLinea(line);
        std::string number = domain::ContenedorDescarga::NumeroDeLista(Campo(fields, 2));
        const auto found = rowsByNumber.find(number);
        if (found != rowsByNumber.end()) {
            for (const std::size_t r : found->second) {
                platform::ListItem& row = rows[r];
                row.caption = platform::AsciiUpper(row.caption);
                CopiarCampos(row, fields);
                FijarCelda(row, colPeso, PesoFormateado(Campo(fields, 4)));
                FijarCelda(row, colTara, PesoFormateado(Campo(fields, 5)));
                ComprobarCodigo(row, fields, callbacks);
            }
            continue;
        }
        // A new row keeps its weights as pasted and checks the code as pasted.
        platform::ListItem row = FilaVacia();
        row.caption = std::move(number);
        CopiarCampos(row, fields);
        FijarCelda(row, colPeso, Campo(fields, 4));
        FijarCelda(row, colTara, Campo(fields, 5));
        const std::string& code = Campo(fields, 14);
        if (!code.empty() && callbacks.existeImo && callbacks.existeImo(code)) {
            FijarCelda(row, colCodIMO, code);
        } else if (!code.empty()) {
            row.imageIndex = kImagenImoIncorrecto;
        }
        rows.push_back(std::move(row));
    }
}

}  // namespace app
