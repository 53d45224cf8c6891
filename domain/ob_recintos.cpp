/*
 * Looks up customs bonded areas in table recintos by code or by name, and fills a combo with area
 * names filtered by customs office and kind.
 */
#include "domain/ob_recintos.h"

namespace domain {

recintos::recintos(const std::string& bdeDatabaseName) : RowClass(bdeDatabaseName) {}

recintos::recintos(foundation::TADOConnectionEx& connection) : RowClass(connection) {}

void recintos::ObtenerNombre(int codigo, std::string& nombre) {
    nombre = LookupText({"select nombre from recintos where codigo=" + SqlInt(codigo)}, "nombre");
    Close();
}

int recintos::ObtenerCodigo(const std::string& nombre) {
    const int codigo =
        LookupInt({"select codigo from recintos where nombre=" + Quote(nombre)}, "codigo");
    Close();
    return codigo;
}

void recintos::LlenarCombo(platform::ComboItems& combo, int aduana, bool soloTipoD) {
    SqlLines lines{"select nombre from recintos"};
    // An office of 0 adds no office condition, so every area qualifies unless the kind filter
    // applies.
    if (aduana != 0) {
        lines.push_back("where (aduana=" + SqlInt(aduana));
        lines.push_back("or aduana=99)");
    }
    // The kind condition opens the WHERE clause itself when no office condition did, and otherwise
    // is joined to it with "and".
    if (soloTipoD) lines.push_back((aduana != 0 ? " and htoh=" : " where htoh=") + Quote("D"));
    FillCombo(combo, lines, "nombre");
    Close();
    // Selecting the lone item spares the operator a pick when exactly one area qualifies.
    if (combo.items.size() == 1) combo.itemIndex = 0;
}

}  // namespace domain
