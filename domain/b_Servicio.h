#pragma once
// The liner services: table `servicios`, key `idServicio`, name `NombreServicio` (varchar(30)).
// The table and its unique index serviciosPX are created when missing.

#include <string>

#include "domain/NameTable.h"

namespace domain {

class Servicio : public NameTable {
public:
    explicit Servicio(const std::string& bdeDatabaseName);
    explicit Servicio(foundation::TADOConnectionEx& connection);
};

}  // namespace domain
