/*
 * Reads the dangerous-goods codes of merc_peli, either as combo items or as a test for one code.
 */
#include "domain/b_imo.h"

namespace domain {

Imo::Imo(const std::string& bdeDatabaseName) : RowClass(bdeDatabaseName) {}

Imo::Imo(foundation::TADOConnectionEx& connection) : RowClass(connection) {}

void Imo::LlenarCombo(platform::ComboItems& combo) {
    combo.Clear();
    // The blank first item lets a caller offer no code at all; like the codes that follow, it
    // carries the key 0.
    combo.Add("", 0);
    ForEachRow({"select codigo from merc_peli", "order by codigo"},
               [&] { combo.Add(Field("codigo").AsString(), 0); });
}

bool Imo::Existe(const std::string& codigo) {
    return RowExists({"merc_peli", ""}, "codigo", codigo);
}

}  // namespace domain
