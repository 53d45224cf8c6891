/*
 * Checks keys against the range of a 32-bit key column (1 to int max) and builds the Spanish
 * messages shown when a key falls outside it. ClaveLeida checks a key read from a stored row, and
 * ClaveSiguiente checks a new key; both throw ClaveFueraDeRango. The public constructor and the
 * two static factories only compose the text, each naming the table and the upper bound.
 */
#include "domain/ClaveNueva.h"

#include "foundation/ImpQuery.h"

#include <limits>

namespace domain {

namespace {
// The upper bound as text, computed once at static initialization; every message quotes it.
const std::string kTope = std::to_string(std::numeric_limits<int>::max());
}  // namespace

ClaveFueraDeRango::ClaveFueraDeRango(const std::string& tabla, const std::string& mensaje)
    : std::runtime_error("La tabla " + tabla + " no admite filas nuevas: " + mensaje), tabla_(tabla) {}

ClaveFueraDeRango::ClaveFueraDeRango(const std::string& tabla, long long mayorClave)
    : ClaveFueraDeRango(tabla, "su mayor clave es " + std::to_string(mayorClave) +
                                   " y la columna admite claves hasta " + kTope + ".") {}

// The tag selects this overload: the message is used whole, without the "La tabla ... no admite
// filas nuevas" prefix that the two-argument constructor adds.
ClaveFueraDeRango::ClaveFueraDeRango(const std::string& tabla, const std::string& mensaje, MensajeEntero)
    : std::runtime_error(mensaje), tabla_(tabla) {}

ClaveFueraDeRango ClaveFueraDeRango::Leida(const foundation::TField& campo) {
    return ClaveFueraDeRango(campo.TableName(),
                             "'" + campo.AsString() + "' no es una clave válida " + campo.Where() +
                                 ": el programa admite claves de 1 a " + kTope + " y no trabaja con esa fila.",
                             MensajeEntero{});
}

ClaveFueraDeRango ClaveFueraDeRango::DadaPorLaBase(const std::string& tabla, long long claveDada) {
    // A claveDada of 0 means the database did not say which key it gave, so the parenthesis is
    // left out.
    const std::string clave = claveDada != 0 ? " (" + std::to_string(claveDada) + ")" : std::string();
    return ClaveFueraDeRango(tabla, "la clave que la base de datos le da" + clave +
                                        " no cabe en la columna, que admite claves de 1 a " + kTope + ".");
}

bool ClaveEnRango(long long clave) { return clave >= 1 && clave <= std::numeric_limits<int>::max(); }

int ClaveLeida(const foundation::TField& campo) {
    const long long clave = campo.AsLargeInt();
    if (!ClaveEnRango(clave)) throw ClaveFueraDeRango::Leida(campo);
    return static_cast<int>(clave);
}

int ClaveSiguiente(const std::string& tabla, long long mayorClave) {
    // An empty table (0) or one holding only keys below 1 starts at 1; for example, mayorClave -5
    // gives 1.
    if (mayorClave < 1) return 1;
    // This is checked before adding one, so the sum never leaves the int range: 2147483646 gives
    // 2147483647, and 2147483647 throws.
    if (mayorClave >= std::numeric_limits<int>::max()) throw ClaveFueraDeRango(tabla, mayorClave);
    return static_cast<int>(mayorClave + 1);
}

}  // namespace domain
