#pragma once
// The three paste commands of the container list editor, over the rows of one list, the
// clipboard's plain text and two callbacks. No widget is involved.
//
// Clipboard lines end at CR LF, LF or CR outside a quoted cell; a last line without a line break
// is used too. A line break inside a cell a spreadsheet wrote in double quotes becomes a blank.
// Fields are TAB-separated and numbered from 1 (GetToken, not trimmed); field 1 is ignored,
// fields 2-16 feed the caption and the sub-items, later fields are ignored. The container
// number (field 2) is taken with its letters a-z upper-cased, and a number that
// CheckContainerNumber accepts in its form with hyphens (AAAA-NNNNNN-C), however it was pasted.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Items.h"

namespace app {

struct PegarCallbacks {
    // Asks the operator a question with the buttons No and OK; true on OK.
    std::function<bool(const std::string& question)> preguntar;
    // True when the text is a known dangerous-goods code.
    std::function<bool(const std::string& code)> existeImo;
};

// The lines of a clipboard text. A text that ends with a line break gives no empty last line;
// each further break gives an empty line. A cell in double quotes (opened at the start of a
// field, `""` inside for a quote) keeps its quotes for the field split and has each line break
// in it replaced by one blank; a quote that is never closed is taken as it stands.
std::vector<std::string> LineasPortapapeles(std::string_view text);

// A pasted weight: the number with three decimals, right-aligned in 15 characters. An empty
// field reads as 0. A field that is not a number with "." as its decimal point is kept as
// pasted, so that the save refuses it and names the container.
std::string PesoFormateado(std::string_view field);

// "Pegar": replaces the rows by the pasted lines, checking every container number. When the
// clipboard holds no text, or its text gives no line, the rows stay as they were.
void PegarLista(platform::ListItems& rows, const std::optional<std::string>& clipboard,
                const PegarCallbacks& callbacks);

// "Pegar Adicional": appends one row per line without asking anything; a number the check
// refuses is taken as pasted (upper-cased), blanks included.
void PegarAdicional(platform::ListItems& rows, const std::optional<std::string>& clipboard,
                    const PegarCallbacks& callbacks);

// "Pegar Modificaciones": changes every row (of those present before the paste) whose caption
// equals a line's number, letter case aside, or has the same form with hyphens (a caption
// without hyphens included); the row keeps its caption. A line that matches none is appended as
// a new row.
void PegarModificaciones(platform::ListItems& rows, const std::optional<std::string>& clipboard,
                         const PegarCallbacks& callbacks);

}  // namespace app
