#pragma once
// The key a new row takes: the largest stored key plus one. Every key column is a 32-bit
// integer (`integer` on every database the program runs on, `int` in memory), so a table whose
// largest key is already 2147483647 (a row written by hand or by other software) has no next
// key: the new row is refused, never given a negative or wrapped key.

#include <stdexcept>
#include <string>

namespace foundation {
class TField;
}

namespace domain {

// A key that does not fit the key column: a new row's, or one read from a stored row. what() is
// the Spanish message shown to the operator; it names the table.
class ClaveFueraDeRango : public std::runtime_error {
public:
    ClaveFueraDeRango(const std::string& tabla, long long mayorClave);
    // A table whose key the database assigns (an auto-increment column): the key it gives a new
    // row, or would give (`claveDada` 0 when it refused the row without saying which), does not fit.
    static ClaveFueraDeRango DadaPorLaBase(const std::string& tabla, long long claveDada);
    // A stored row's key (`campo`, standing on that row) that other software wrote outside the
    // range: "'4294967337' no es una clave válida (tabla manifiestos, campo id): ...".
    static ClaveFueraDeRango Leida(const foundation::TField& campo);
    const std::string& tabla() const { return tabla_; }

private:
    struct MensajeEntero {};
    ClaveFueraDeRango(const std::string& tabla, const std::string& mensaje);
    ClaveFueraDeRango(const std::string& tabla, const std::string& mensaje, MensajeEntero);
    std::string tabla_;
};

// Whether a key the database gave fits the key column (1 to 2147483647).
bool ClaveEnRango(long long clave);

// The key a stored row holds in `campo`. A key outside 1 to 2147483647 (other software's row;
// SQLite stores any 64-bit id) is refused with ClaveFueraDeRango::Leida: read as an int it would
// be another row's key (4294967337 is 41) or a negative one, and whatever the program did with it
// would land on another row.
int ClaveLeida(const foundation::TField& campo);

// The key after `mayorClave`, the largest key stored in `tabla` (0 when the table is empty):
// `mayorClave` + 1, or 1 when every stored key is below 1. Throws ClaveFueraDeRango when that
// key does not fit a 32-bit integer.
int ClaveSiguiente(const std::string& tabla, long long mayorClave);

}  // namespace domain
