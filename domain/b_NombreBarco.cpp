#include "domain/b_NombreBarco.h"

namespace domain {
namespace {

// Function-local, so that an instance built during static initialisation finds it ready.
const NameTableNames& Names() {
    static const NameTableNames names{{"NOMBRESNAVELOS", "idNombreBarco"}, "NombreBarco",
                                      "order by nombrebarco",
                                      "select nombrebarco from  NOMBRESNAVELOS"};
    return names;
}

}  // namespace

NombreBarco::NombreBarco(const std::string& bdeDatabaseName) : NameTable(Names(), bdeDatabaseName) {}

NombreBarco::NombreBarco(foundation::TADOConnectionEx& connection) : NameTable(Names(), connection) {}

}  // namespace domain
