#pragma once
// What the terminal charges for one container of a manifest, from the tariff table `tarifas`
// (kept by other software, only read here): storage by days and TEU, a percentage of the
// cargo's CIF value and flat amounts, each with or without VAT.
//
// Money is exact: amounts are integers of 10^-14 units, so that a percentage of a CIF value
// with cents is held without loss. A row with VAT is rounded to a whole amount, half to the
// even neighbour; that is the only rounding of the calculation. The total adds the tariffs'
// sums as computed, and only what is shown (each sum and the total) is rounded to the cent,
// half to even, so the cents of the rows need not add up to the total's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace domain {

class Barco;
class ContenedorDescarga;

// 128-bit integers are a compiler extension of g++ and clang.
__extension__ typedef __int128 Entero128;

// An exact decimal amount: `unidades` × 10^-14.
struct Monto {
    static constexpr int kDecimales = 14;
    Entero128 unidades = 0;

    static Monto Entero(long long value);
    friend bool operator==(const Monto&, const Monto&) = default;
};

// Reads "." decimals (optional blanks around, optional sign, at most one ".", at least one
// digit, at most 6 decimals and 12 digits before the point); nullopt for anything else.
std::optional<Monto> LeerMonto(std::string_view text);
// A tariff amount as the database gives it as text: like LeerMonto, but more than 6 decimals
// (a value of a binary float column) are rounded half to even to 6. Throws std::runtime_error
// naming the tariff when the text is no number; an empty text (a null) is 0.
Monto LeerImporteTarifa(std::string_view text, int idTarifa);

// Half to even: to a whole amount, and to cents (a count of cents).
Monto RedondearEntero(Monto value);
std::int64_t RedondearCentavos(Monto value);

// Cents with two decimals and "." right-aligned in 10 characters ("    300.00"); longer
// amounts are written whole.
std::string TextoCentavos(std::int64_t centavos);

// One row of a tariff, as the calculation reads it.
struct FilaTarifa {
    int dias = 0;
    Monto importe;
    std::string nombre;
    int calc_teus = 0;  // 1 by days and TEU, 2 percentage of CIF, any other value flat
    int iva = 0;        // 1 adds 22 % VAT
    int diasIncluir = 0;
    int sobredimension = 0;  // 1: the row applies to oversize containers only
};

// What the calculation knows of the container.
struct DatosCosto {
    int dias = 0;  // days from the arrival to the withdrawal
    int teus = 0;
    Monto cif;
    bool sobredimension = false;
};

// The sum of the rows of one tariff, in their order: per-TEU rows use up the days from the
// first row on; a row with VAT is rounded to a whole amount.
Monto SumaTarifa(const std::vector<FilaTarifa>& filas, const DatosCosto& datos);

// Whole days of the withdrawal minus whole days of the arrival (each date-time truncated).
int DiasEntre(platform::TDateTime llegada, platform::TDateTime retiro);
// TEU of a size-type code: its first character as a digit, halved ("2" 1, "4" 2); a letter
// (45-foot "L...") or an empty code gives 0.
int TeusDeTamano(const std::string& tamano);
// 0 for a dangerous-goods class text "0" or empty, else 1.
int PeligrosoDeImo(const std::string& imo);

struct ConceptoCosto {
    std::string nombre;
    std::int64_t centavos = 0;
    friend bool operator==(const ConceptoCosto&, const ConceptoCosto&) = default;
};

struct ResultadoCosto {
    std::vector<ConceptoCosto> conceptos;  // one per tariff, in id order
    std::int64_t total = 0;                // cents of the exact sum of the tariffs' sums
};

// The tariffs of a manifest type that apply to containers with (1) or without (0) dangerous
// goods, each summed over all of its rows, walked with the two queries of `lineas`. A tariff's
// caption is the name of its last row read (an id without rows keeps the caption before it).
ResultadoCosto CalcularTarifas(ContenedorDescarga& lineas, int tipoManifiesto, int peligroso,
                               const DatosCosto& datos);

// The whole calculation for one container of a manifest: the vessel call of the manifest into
// `barco` (none: the arrival is now), the container line by number into `lineas`, then the
// tariffs.
ResultadoCosto CalcularCostos(Barco& barco, ContenedorDescarga& lineas, int idManifiesto,
                              int tipoManifiesto, const std::string& numero,
                              platform::TDateTime retiro, const Monto& cif);

}  // namespace domain
