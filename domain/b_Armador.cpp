#include "domain/b_Armador.h"

namespace domain {
namespace {

// Function-local, so that an instance built during static initialisation finds it ready.
const NameTableNames& Names() {
    static const NameTableNames names{{"armadores", "idArmador"}, "NombreArmador",
                                      "order by NombreArmador",
                                      "select NombreArmador from armadores"};
    return names;
}

}  // namespace

Armador::Armador(const std::string& bdeDatabaseName) : NameTable(Names(), bdeDatabaseName) {}

Armador::Armador(foundation::TADOConnectionEx& connection) : NameTable(Names(), connection) {}

int Armador::ObtenerId(const std::string& name) {
    return LookupInt({"select idArmador from armadores", "where NombreArmador = " + Quote(name)},
                     "idArmador");
}

}  // namespace domain
