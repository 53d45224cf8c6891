#pragma once
// The shipowners (shipping lines): table `armadores`, key `idArmador`, name `NombreArmador` (varchar(30)).
// The table and its unique index armadoresPX are created when missing.

#include <string>

#include "domain/NameTable.h"

namespace domain {

class Armador : public NameTable {
public:
    explicit Armador(const std::string& bdeDatabaseName);
    explicit Armador(foundation::TADOConnectionEx& connection);
    // The key of a row holding exactly that name (the first the database returns), or 0.
    int ObtenerId(const std::string& name);
};

}  // namespace domain
