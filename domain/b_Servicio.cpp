#include "domain/b_Servicio.h"

namespace domain {
namespace {

// Function-local, so that an instance built during static initialisation finds it ready.
const NameTableNames& Names() {
    static const NameTableNames names{{"servicios", "idServicio"}, "NombreServicio",
                                      "order by NombreServicio",
                                      "select NombreServicio from servicios"};
    return names;
}

}  // namespace

Servicio::Servicio(const std::string& bdeDatabaseName) : NameTable(Names(), bdeDatabaseName) {}

Servicio::Servicio(foundation::TADOConnectionEx& connection) : NameTable(Names(), connection) {}

}  // namespace domain
