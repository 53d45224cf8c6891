/*
 * Reads decimal amount texts into fixed-point Monto values held as Entero128 units, rounds them
 * half to even, and prices one container from the tariff tables. CalcularCostos loads the vessel
 * and the container line and derives days in port, TEUs and the danger flag into DatosCosto;
 * CalcularTarifas then reads the matching tariff ids through the line object's two queries, sums
 * each id's rows with SumaTarifa, and rounds each concept and the total to cents. The checked
 * operations Por and Mas throw overflow_error when a result leaves the 128-bit range, and an
 * unreadable tariff text throws runtime_error.
 */
#include "domain/CalculoCostos.h"

#include "domain/RowClass.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"

#include <cmath>
#include <stdexcept>

namespace domain {

namespace {


// Not checked for overflow; used for the constants below and for 10^6 in MontoDe.
constexpr Entero128 Potencia10(int n) {
    Entero128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Read texts keep at most six decimals and twelve whole digits, so a read value stays below 10^18
// steps of kPasoLeido.
constexpr int kDecimalesLeidos = 6;
constexpr int kEnterosLeidos = 12;
constexpr Entero128 kUnidad = Potencia10(Monto::kDecimales);                       // 1
constexpr Entero128 kPasoLeido = Potencia10(Monto::kDecimales - kDecimalesLeidos);  // 0.000001
constexpr Entero128 kCentavo = Potencia10(Monto::kDecimales - 2);

[[noreturn]] void FueraDeRango() { throw std::overflow_error("Importe fuera de rango"); }

// Multiplication that throws overflow_error instead of wrapping; Mas does the same for addition.
Entero128 Por(Entero128 a, Entero128 b) {
    Entero128 r = 0;
    if (__builtin_mul_overflow(a, b, &r)) FueraDeRango();
    return r;
}

Entero128 Mas(Entero128 a, Entero128 b) {
    Entero128 r = 0;
    if (__builtin_add_overflow(a, b, &r)) FueraDeRango();
    return r;
}

// numerador / denominador (denominador > 0) rounded to a whole number, a half to the even one.
Entero128 DividirPar(Entero128 numerador, Entero128 denominador) {
    Entero128 cociente = numerador / denominador;
    Entero128 resto = numerador % denominador;
    if (resto < 0) {  // floor division, so the remainder is never negative
        resto += denominador;
        cociente -= 1;
    }
    const Entero128 doble = resto * 2;
    // 7 / 2 gives 3 rest 1, an exact half on an odd 3, so 4; 5 / 2 stays 2; -5 / 2 truncates to -2
    // rest -1, corrected to -3 rest 1, and the half goes to -2.
    if (doble > denominador || (doble == denominador && cociente % 2 != 0)) cociente += 1;
    return cociente;
}

// The parts of a "." decimal text: sign, digits before and after the point (an optional
// exponent already applied, when allowed). nullopt when the text is no such number.
struct Partes {
    bool negativo = false;
    std::string enteros;
    std::string decimales;
};

// Only spaces and tabs are trimmed; a second point or any other character gives nullopt, as do '.'
// and '1e'. The exponent moves digits across the point one at a time, so '1.25e2' becomes 125 and
// '.5e-1' becomes '.05'; leading whole zeros and trailing decimal zeros are dropped, so sizes
// count significant digits ('007.500' gives '7' and '5').
std::optional<Partes> Descomponer(std::string_view s, bool conExponente) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    Partes p;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        p.negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    int exponente = 0;
    if (conExponente) {
        const auto e = s.find_first_of("eE");
        if (e != std::string_view::npos) {
            std::string_view exp = s.substr(e + 1);
            s = s.substr(0, e);
            bool negativoExp = false;
            if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
                negativoExp = exp.front() == '-';
                exp.remove_prefix(1);
            }
            // At most three exponent digits, which bounds the shifting loops below to 999 steps.
            if (exp.empty() || exp.size() > 3) return std::nullopt;
            for (char c : exp) {
                if (c < '0' || c > '9') return std::nullopt;
                exponente = exponente * 10 + (c - '0');
            }
            if (negativoExp) exponente = -exponente;
        }
    }
    bool punto = false;
    for (char c : s) {
        if (c == '.' && !punto) {
            punto = true;
        } else if (c >= '0' && c <= '9') {
            (punto ? p.decimales : p.enteros).push_back(c);
        } else {
            return std::nullopt;
        }
    }
    if (p.enteros.empty() && p.decimales.empty()) return std::nullopt;
    for (; exponente > 0; --exponente) {
        p.enteros.push_back(p.decimales.empty() ? '0' : p.decimales.front());
        if (!p.decimales.empty()) p.decimales.erase(0, 1);
    }
    for (; exponente < 0; ++exponente) {
        p.decimales.insert(p.decimales.begin(), p.enteros.empty() ? '0' : p.enteros.back());
        if (!p.enteros.empty()) p.enteros.pop_back();
    }
    const auto primero = p.enteros.find_first_not_of('0');
    p.enteros = primero == std::string::npos ? std::string() : p.enteros.substr(primero);
    const auto ultimo = p.decimales.find_last_not_of('0');
    p.decimales = ultimo == std::string::npos ? std::string() : p.decimales.substr(0, ultimo + 1);
    return p;
}

Entero128 Digitos(const std::string& digitos) {
    Entero128 v = 0;
    for (char c : digitos) v = v * 10 + (c - '0');
    return v;
}

// The amount of parts with at most kDecimalesLeidos decimals and kEnterosLeidos whole digits.
Monto MontoDe(const Partes& p) {
    std::string decimales = p.decimales;
    decimales.resize(kDecimalesLeidos, '0');
    Entero128 v = (Digitos(p.enteros) * Potencia10(kDecimalesLeidos) + Digitos(decimales)) * kPasoLeido;
    Monto m;
    m.unidades = p.negativo ? -v : v;
    return m;
}

}  // namespace

Monto Monto::Entero(long long value) {
    Monto m;
    m.unidades = Por(value, kUnidad);
    return m;
}

// Rejects, rather than rounds, a text with more than six decimals or twelve whole digits, and
// takes no exponent.
std::optional<Monto> LeerMonto(std::string_view text) {
    const auto p = Descomponer(text, false);
    if (!p || p->decimales.size() > kDecimalesLeidos || p->enteros.size() > kEnterosLeidos)
        return std::nullopt;
    return MontoDe(*p);
}

// Unlike LeerMonto, takes an exponent and rounds extra decimals; an unreadable text or more than
// twelve whole digits throws runtime_error naming the tariff.
Monto LeerImporteTarifa(std::string_view text, int idTarifa) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) return Monto{};  // null: nothing
    auto p = Descomponer(text, true);
    if (!p || p->enteros.size() > kEnterosLeidos) {
        throw std::runtime_error("Importe de la tarifa " + std::to_string(idTarifa) +
                                 " no valido: '" + std::string(text) + "'");
    }
    if (p->decimales.size() <= kDecimalesLeidos) return MontoDe(*p);
    // More decimals than kept: half to even on the digits dropped.
    const std::string resto = p->decimales.substr(kDecimalesLeidos);
    p->decimales.resize(kDecimalesLeidos);
    Monto m = MontoDe(*p);
    // '0.1234575' keeps 123457 and drops an exact half on an odd digit, so it becomes 0.123458;
    // '0.1234565' stays 0.123456; '0.12345651' is above a half and rounds up. A negative amount
    // moves one step further from zero.
    const bool masDeMedio = resto.front() > '5' ||
                            (resto.front() == '5' && resto.find_first_not_of('0', 1) != std::string::npos);
    const bool medio = resto.front() == '5' && !masDeMedio;
    const bool impar = (p->decimales.back() - '0') % 2 != 0;
    if (masDeMedio || (medio && impar)) m.unidades += p->negativo ? -kPasoLeido : kPasoLeido;
    return m;
}

// 2.5 gives 2 and 3.5 gives 4.
Monto RedondearEntero(Monto value) {
    Monto m;
    m.unidades = Por(DividirPar(value.unidades, kUnidad), kUnidad);
    return m;
}

// 1.005 is 100.5 cents and gives 100; 1.015 gives 102. Results beyond ±INT64_MAX throw.
std::int64_t RedondearCentavos(Monto value) {
    const Entero128 centavos = DividirPar(value.unidades, kCentavo);
    if (centavos > INT64_MAX || centavos < -INT64_MAX) FueraDeRango();
    return static_cast<std::int64_t>(centavos);
}

// The magnitude is taken as -(c+1)+1 in unsigned so INT64_MIN does not overflow; the text is
// right-aligned to ten characters, e.g. -5 gives '     -0.05', and a longer text stays as it is.
std::string TextoCentavos(std::int64_t centavos) {
    const bool negativo = centavos < 0;
    const std::uint64_t absoluto =
        negativo ? static_cast<std::uint64_t>(-(centavos + 1)) + 1 : static_cast<std::uint64_t>(centavos);
    std::string decimales = std::to_string(absoluto % 100);
    if (decimales.size() < 2) decimales.insert(0, "0");
    std::string texto = (negativo ? "-" : "") + std::to_string(absoluto / 100) + "." + decimales;
    if (texto.size() < 10) texto.insert(0, 10 - texto.size(), ' ');
    return texto;
}

// Oversize rows apply only to oversized containers. calc_teus 1 charges days × TEUs from the days
// left: with 15 days, rows of 10 and 10 days at 2.00 for 2 TEUs give 40 and then 20, and later
// rows nothing; diasIncluir is added only to a row that still gets days. calc_teus 2 is a
// percentage of CIF; any other value is the flat importe.
Monto SumaTarifa(const std::vector<FilaTarifa>& filas, const DatosCosto& datos) {
    Monto suma;
    int restantes = datos.dias;
    for (const FilaTarifa& fila : filas) {
        if (fila.sobredimension == 1 && !datos.sobredimension) continue;
        Entero128 monto = 0;
        if (fila.calc_teus == 1) {
            if (fila.dias < restantes) {
                monto = Por(Por(static_cast<Entero128>(fila.dias) + fila.diasIncluir, fila.importe.unidades),
                            datos.teus);
                restantes -= fila.dias;
            } else if (restantes > 0) {
                monto = Por(Por(static_cast<Entero128>(restantes) + fila.diasIncluir, fila.importe.unidades),
                            datos.teus);
                restantes = 0;
            }
        } else if (fila.calc_teus == 2) {
            // importe % of CIF: both hold at most six decimals, so the product of their
            // 10^-6 steps is the percentage in 10^-14 units exactly.
            monto = Por(fila.importe.unidades / kPasoLeido, datos.cif.unidades / kPasoLeido);
        } else {
            monto = fila.importe.unidades;
        }
        // 25 becomes 30.5 and rounds to 30; 26 becomes 31.72 and gives 32.
        if (fila.iva == 1) {
            // monto × 1.22, rounded to a whole amount, a half to the even one.
            monto = Por(DividirPar(Por(monto, 122), Por(kUnidad, 100)), kUnidad);
        }
        suma.unidades = Mas(suma.unidades, monto);
    }
    return suma;
}

// Only whole days count: arrival at 10.9 and withdrawal at 12.1 give 2; an earlier withdrawal
// gives a negative number.
int DiasEntre(platform::TDateTime llegada, platform::TDateTime retiro) {
    return static_cast<int>(std::trunc(retiro.value) - std::trunc(llegada.value));
}

// Half the leading digit: '22G1' gives 1, '42G1' and '45G1' give 2, 'L5G1' or an empty size gives
// 0.
int TeusDeTamano(const std::string& tamano) {
    if (tamano.empty() || tamano.front() < '0' || tamano.front() > '9') return 0;
    return (tamano.front() - '0') / 2;
}

int PeligrosoDeImo(const std::string& imo) { return imo.empty() || imo == "0" ? 0 : 1; }

// Uses the line object's query and query2, replacing whatever they held. Tariffs with imo 9 apply
// whether or not the container is dangerous.
ResultadoCosto CalcularTarifas(ContenedorDescarga& lineas, int tipoManifiesto, int peligroso,
                               const DatosCosto& datos) {
    foundation::TImpQuery& tarifas = lineas.query;
    foundation::TImpQuery& filas = lineas.query2;
    tarifas.SetActive(false);
    tarifas.SQL().Clear();
    tarifas.SQL().Add("select distinct id from tarifas where tipo_manif = " + SqlInt(tipoManifiesto));
    tarifas.SQL().Add("and ((imo=" + SqlInt(peligroso) + ") or (imo=9))");
    // One order on every database, so a calculation lists its tariffs alike everywhere.
    tarifas.SQL().Add("order by id");
    tarifas.SetActive(true);

    ResultadoCosto resultado;
    Monto total;
    std::string nombre;  // the caption carries over to an id without rows
    while (!tarifas.Eof()) {
        const int id = tarifas.FieldByName("id").AsInteger();
        filas.SetActive(false);
        filas.SQL().Clear();
        filas.SQL().Add("select * from tarifas where id =" + SqlInt(id) + " order by orden");
        filas.SetActive(true);
        std::vector<FilaTarifa> leidas;
        while (!filas.Eof()) {
            FilaTarifa fila;
            fila.dias = filas.FieldByName("dias").AsInteger();
            fila.importe = LeerImporteTarifa(filas.FieldByName("importe").AsString(), id);
            fila.nombre = filas.FieldByName("nombre").AsString();
            fila.calc_teus = filas.FieldByName("calc_teus").AsInteger();
            fila.iva = filas.FieldByName("iva").AsInteger();
            fila.diasIncluir = filas.FieldByName("diasIncluir").AsInteger();
            fila.sobredimension = filas.FieldByName("sobredimension").AsInteger();
            nombre = fila.nombre;
            leidas.push_back(std::move(fila));
            filas.Next();
        }
        const Monto suma = SumaTarifa(leidas, datos);
        // Each concept rounds to cents, but the total rounds the unrounded sums once, so two
        // concepts of 0.005 show 0 cents each while the total is 1 cent.
        resultado.conceptos.push_back({nombre, RedondearCentavos(suma)});
        total.unidades = Mas(total.unidades, suma.unidades);
        tarifas.Next();
    }
    resultado.total = RedondearCentavos(total);
    return resultado;
}

ResultadoCosto CalcularCostos(Barco& barco, ContenedorDescarga& lineas, int idManifiesto,
                              int tipoManifiesto, const std::string& numero,
                              platform::TDateTime retiro, const Monto& cif) {
    // The vessel's estimated arrival and the line's size, oversize flag and IMO go into datos
    // before CalcularTarifas reuses the queries of lineas.
    barco.CargarPorManifiesto(idManifiesto);
    DatosCosto datos;
    datos.dias = DiasEntre(barco.FchLlegadaEstimada, retiro);
    lineas.CargarPorNumero(numero, idManifiesto);
    datos.teus = TeusDeTamano(lineas.tamano);
    datos.cif = cif;
    datos.sobredimension = lineas.sobredimension == 1;
    return CalcularTarifas(lineas, tipoManifiesto, PeligrosoDeImo(lineas.imo), datos);
}

}  // namespace domain
