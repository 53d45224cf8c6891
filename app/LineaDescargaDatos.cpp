/*
 * Checks and converts one discharge line. ValidarLineaDescarga checks the container number
 * (complete, then check digit, optionally confirmed through a callback) and the type, and on
 * success rewrites the three ports in place. FilaAgregada and ModificarFila write a
 * CamposLineaDescarga into a list row; CamposDeFila reads one back. Rows with an IMO text get an
 * image chosen through the existeImo callback.
 */
#include "app/LineaDescargaDatos.h"

#include <array>
#include <cstddef>

#include "app/ListaDescargaFilas.h"
#include "domain/Utf8Text.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"

namespace app {
namespace {

// Character p (from 1) of a UTF-8 text (the mask takes accented letters too), or a blank
// beyond its end.
std::string Caracter(std::string_view text, std::size_t p) {
    // Counts characters, not bytes, so a multi-byte letter is one position.
    std::string c = domain::CharSlice(text, p, 1);
    return c.empty() ? std::string(" ") : c;
}

// True when the number is typed only in part: some position to fill still holds a blank.
bool NumeroIncompleto(std::string_view number) {
    for (std::size_t p = 1; p <= 13; ++p) {
        // Positions 5 and 12 are not checked; positions 1–4, 6–11 and 13 must all be non-blank.
        if (p == 5 || p == 12) continue;
        if (Caracter(number, p) == " ") return true;
    }
    return false;
}

int DigitoIngresado(std::string_view number) {
    const std::string c = Caracter(number, 13);
    // A single-byte digit gives its value, e.g. '7' gives 7; a letter, blank or multi-byte
    // character gives 0.
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9' ? c[0] - '0' : 0;
}

// The image of a row whose "IMO" or "CodIMO" holds a text.
int ImagenConCodigo(const std::string& code, const std::function<bool(const std::string&)>& existeImo) {
    // Only the CodIMO text is tested. An empty callback marks the row as an incorrect IMO.
    return existeImo && existeImo(code) ? kImagenNormal : kImagenImoIncorrecto;
}

}  // namespace

DigitoControl ComprobarDigito(std::string_view numero) {
    // The computed digit comes from the four letters at positions 1–4 and the six characters at
    // 6–11; the typed one comes from position 13.
    return DigitoControl{DigitoIngresado(numero), foundation::ContainerCheckDigit(domain::CharSlice(numero, 1, 4),
                                                                                domain::CharSlice(numero, 6, 6))};
}

std::string PreguntaDigito(const DigitoControl& digito) {
    return "Atencion: Digito control no verifica!! Continua? Digito Ingresado: " +
           platform::FormatInt(digito.ingresado) + " - Digito Calculado: " + platform::FormatInt(digito.calculado);
}

std::optional<ControlFallido> ValidarLineaDescarga(
    CamposLineaDescarga& campos, const std::function<bool(const std::string&)>& preguntar) {
    const std::string& number = campos.numero;
    // A number typed in part is refused like an empty one: the mask lets no such text through.
    if (number == kNumeroVacio || NumeroIncompleto(number)) {
        return ControlFallido{"mskNumContenedor", "Debe especificar número de contenedor."};
    }
    const DigitoControl digito = ComprobarDigito(number);
    if (!digito.Verifica()) {
        // With no callback, or when the user answers no, the line fails on the number with an
        // empty message.
        if (!preguntar || !preguntar(PreguntaDigito(digito))) return ControlFallido{"mskNumContenedor", ""};
    }
    if (!campos.tipoElegido) {
        return ControlFallido{"cboTipoCNT", "Debe especificar un tipo de contenedor."};
    }
    // Ports are rewritten only after every check has passed, so a refused line keeps them as
    // typed.
    campos.pol = PuertoNormalizado(campos.pol);
    campos.pod = PuertoNormalizado(campos.pod);
    campos.fdest = PuertoNormalizado(campos.fdest);
    return std::nullopt;
}

std::string PuertoNormalizado(const std::string& port) {
    const std::string trimmed = Recortar(port);
    // Only a five-character code after trimming is reshaped, e.g. " ARBUE " becomes "AR BUE". "AR
    // BUE" has six characters and is returned untouched, untrimmed.
    if (domain::CharCount(trimmed) != 5) return port;
    return domain::CharSlice(trimmed, 1, 2) + " " + domain::CharSlice(trimmed, 3, 3);
}

bool TipoSobredimension(std::string_view type) {
    // Compares bytes 3–4, e.g. "45OT" is oversize and "22G1" is not. Shorter texts never are.
    if (type.size() < 4) return false;
    const std::string_view code = type.substr(2, 2);
    static constexpr std::array<std::string_view, 5> kOversize{"OT", "FR", "PF", "PL", "FL"};
    for (std::string_view c : kOversize) {
        if (code == c) return true;
    }
    return false;
}

platform::ListItem FilaAgregada(const CamposLineaDescarga& campos,
                                const std::function<bool(const std::string&)>& existeImo) {
    platform::ListItem row = FilaVacia();
    // Here number, seals, consignee and ports are upper-cased; ModificarFila stores them as given.
    row.caption = Mayusculas(campos.numero);
    FijarCelda(row, colTipo, campos.tipo);
    FijarCelda(row, colPeso, campos.peso);
    FijarCelda(row, colTara, campos.tara);
    FijarCelda(row, colPrecinto, Mayusculas(campos.precinto1));
    FijarCelda(row, colPrecinto2, Mayusculas(campos.precinto2));
    FijarCelda(row, colConsignatario, Mayusculas(campos.consignatario));
    FijarCelda(row, colLinea, campos.linea);
    FijarCelda(row, colPOL, Mayusculas(campos.pol));
    FijarCelda(row, colPOD, Mayusculas(campos.pod));
    FijarCelda(row, colFDEST, Mayusculas(campos.fdest));
    const std::string imo = Recortar(campos.imo);
    const std::string code = Recortar(campos.codImo);
    FijarCelda(row, colIMO, imo);
    FijarCelda(row, colCodIMO, code);
    FijarCelda(row, colObservaciones, campos.obs);
    FijarCelda(row, colSobredimension, campos.sobredimension ? "SI" : "NO");
    // With both IMO texts empty, the row keeps the image set by FilaVacia.
    if (!imo.empty() || !code.empty()) row.imageIndex = ImagenConCodigo(code, existeImo);
    return row;
}

CamposLineaDescarga CamposDeFila(const platform::ListItem& row) {
    CamposLineaDescarga campos;
    campos.numero = row.caption;
    campos.tipo = Celda(row, colTipo);
    // The type counts as chosen whenever the row holds one, so a row read back passes the type
    // check.
    campos.tipoElegido = !campos.tipo.empty();
    campos.peso = Celda(row, colPeso);
    campos.tara = Celda(row, colTara);
    campos.precinto1 = Celda(row, colPrecinto);
    campos.precinto2 = Celda(row, colPrecinto2);
    campos.consignatario = Celda(row, colConsignatario);
    campos.linea = Celda(row, colLinea);
    campos.pol = Celda(row, colPOL);
    campos.pod = Celda(row, colPOD);
    campos.fdest = Celda(row, colFDEST);
    campos.imo = Celda(row, colIMO);
    campos.codImo = Celda(row, colCodIMO);
    campos.obs = Celda(row, colObservaciones);
    campos.sobredimension = SobredimensionSi(row);
    return campos;
}

void ModificarFila(platform::ListItem& row, const CamposLineaDescarga& campos,
                   const std::function<bool(const std::string&)>& existeImo) {
    row.caption = campos.numero;
    FijarCelda(row, colTipo, campos.tipo);
    FijarCelda(row, colPeso, campos.peso);
    FijarCelda(row, colTara, campos.tara);
    FijarCelda(row, colPrecinto, campos.precinto1);
    FijarCelda(row, colPrecinto2, campos.precinto2);
    FijarCelda(row, colConsignatario, campos.consignatario);
    FijarCelda(row, colLinea, campos.linea);
    FijarCelda(row, colPOL, campos.pol);
    FijarCelda(row, colPOD, campos.pod);
    FijarCelda(row, colFDEST, campos.fdest);
    const std::string imo = Recortar(campos.imo);
    const std::string code = Recortar(campos.codImo);
    FijarCelda(row, colIMO, imo);
    FijarCelda(row, colCodIMO, code);
    // With both IMO texts empty, the row keeps whatever image it already had.
    if (!imo.empty() || !code.empty()) row.imageIndex = ImagenConCodigo(code, existeImo);
    FijarCelda(row, colObservaciones, campos.obs);
    FijarCelda(row, colSobredimension, campos.sobredimension ? "SI" : "NO");
}

}  // namespace app
