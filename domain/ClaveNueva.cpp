#include "domain/ClaveNueva.h"

#include <limits>

namespace domain {

ClaveFueraDeRango::ClaveFueraDeRango(const std::string& tabla, long long mayorClave)
    : std::runtime_error("La tabla " + tabla + " no admite filas nuevas: su mayor clave es " +
                         std::to_string(mayorClave) + " y la columna admite claves hasta " +
                         std::to_string(std::numeric_limits<int>::max()) + "."),
      tabla_(tabla) {}

int ClaveSiguiente(const std::string& tabla, long long mayorClave) {
    if (mayorClave < 1) return 1;
    if (mayorClave >= std::numeric_limits<int>::max()) throw ClaveFueraDeRango(tabla, mayorClave);
    return static_cast<int>(mayorClave + 1);
}

}  // namespace domain
