#pragma once
// The vessel names: table `NOMBRESNAVELOS`, key `idNombreBarco`, name `NombreBarco` (varchar(30)).
// The table and its unique index NOMBRESNAVELOSPX are created when missing.

#include <string>

#include "domain/NameTable.h"

namespace domain {

class NombreBarco : public NameTable {
public:
    explicit NombreBarco(const std::string& bdeDatabaseName);
    explicit NombreBarco(foundation::TADOConnectionEx& connection);
};

}  // namespace domain
