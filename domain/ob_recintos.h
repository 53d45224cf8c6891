#pragma once
// The customs bonded areas of table `recintos` (columns `codigo`, `nombre`, `aduana`, `htoh`),
// kept by other software: read only, never created.

#include <string>

#include "domain/RowClass.h"

namespace domain {

class recintos : public RowClass {
public:
    explicit recintos(const std::string& bdeDatabaseName);
    explicit recintos(foundation::TADOConnectionEx& connection);

    // The name of the area with that code into `nombre`; "" when there is none.
    void ObtenerNombre(int codigo, std::string& nombre);
    // The code of the area with that name; 0 when there is none.
    int ObtenerCodigo(const std::string& nombre);
    // The names of the areas of customs office `aduana` and of office 99 (0: every area), only
    // those of kind "D" when `soloTipoD`, in the order the database returns them; the items carry
    // no key. The single item is selected when exactly one area qualifies.
    void LlenarCombo(platform::ComboItems& combo, int aduana, bool soloTipoD);
};

}  // namespace domain
