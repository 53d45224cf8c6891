#pragma once
// The container line dialog without its widgets: the fields it shows, the checks of its
// "Aceptar" and the rows that the list editor's "Agregar Linea" and "Modificar" make of it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Items.h"

namespace app {

// The text of the container number edit when nothing is typed: the mask's literals kept and a
// blank in every position to fill.
inline constexpr std::string_view kNumeroVacio = "    -      - ";

// The fields of the line dialog as the operator left them.
struct CamposLineaDescarga {
    std::string numero{kNumeroVacio};  // mask form AAAA-NNNNNN-C, blanks where nothing is typed
    std::string tipo;                  // the selected type code; empty when none is selected
    bool tipoElegido = false;
    std::string tara = "0";
    std::string peso = "0";  // txtWMax
    std::string precinto1;
    std::string precinto2;
    std::string consignatario;
    std::string linea;
    std::string obs;
    std::string pol;
    std::string pod;
    std::string fdest;
    bool sobredimension = false;  // the tick, whether the check box is shown or not
    std::string codImo;           // the selected dangerous-goods code; empty for the empty item
    std::string imo;
};

// The check of "Aceptar" that failed: the control to focus and the error to show. The message
// is empty when the operator has already answered a question (the check digit) with No.
struct ControlFallido {
    std::string control;
    std::string mensaje;
    friend bool operator==(const ControlFallido&, const ControlFallido&) = default;
};

// The check digit of a typed number: the digit computed from characters 1-4 (owner code) and
// 6-11 (serial), and character 13 read as a digit (anything else, a blank included, reads 0).
struct DigitoControl {
    int ingresado = 0;
    int calculado = 0;
    bool Verifica() const { return ingresado == calculado; }
};
DigitoControl ComprobarDigito(std::string_view numero);
// The question asked when the two digits differ.
std::string PreguntaDigito(const DigitoControl& digito);

// The checks of "Aceptar", stopping at the first failure: the number, its check digit (the
// question answered through preguntar, No and OK), the type. When all pass, the three ports
// are put into the six-character form and nullopt is returned.
std::optional<ControlFallido> ValidarLineaDescarga(
    CamposLineaDescarga& campos, const std::function<bool(const std::string&)>& preguntar);

// A port code typed with five characters (blanks around ignored) becomes the first two, a
// blank and the last three; any other text stays as typed.
std::string PuertoNormalizado(const std::string& port);

// True for the oversize types: characters 3 and 4 are "OT", "FR", "PF", "PL" or "FL".
bool TipoSobredimension(std::string_view type);

// "Agregar Linea": the new row. existeImo tells whether a code is a known dangerous-goods code.
platform::ListItem FilaAgregada(const CamposLineaDescarga& campos,
                                const std::function<bool(const std::string&)>& existeImo);

// "Modificar": the dialog's fields from a row. The type and the code are the row's texts; the
// dialog selects the list entries equal to them, ignoring case, and clears tipoElegido when
// the type list has no such entry.
CamposLineaDescarga CamposDeFila(const platform::ListItem& row);

// "Modificar": writes the dialog's fields back into the row, as typed. "Oper" is kept.
void ModificarFila(platform::ListItem& row, const CamposLineaDescarga& campos,
                   const std::function<bool(const std::string&)>& existeImo);

}  // namespace app
