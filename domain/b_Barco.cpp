/*
 * Loads, stores and lists the vessel calls of table navelos through the RowClass helpers. Each
 * constructor first makes sure the table, its key index and the recinto column exist. Every load
 * path calls Limpiar before reading, so a miss leaves a cleared record; CargarPorManifiesto and
 * CargarPorViaje only find a key and hand it to Cargar, which selects the row again. Grabar gives
 * SaveRow a builder for the update and a predicate comparing the current row's columns with the
 * members.
 */
#include "domain/b_Barco.h"

#include "domain/Utf8Text.h"

#include <exception>

namespace domain {
namespace {

// A function-local static is built on its first call, so any caller gets an initialised table
// description.
const RowTable& Navelos() {
    static const RowTable table{"navelos", "idBarco"};
    return table;
}

}  // namespace

Barco::Barco(const std::string& bdeDatabaseName) : RowClass(bdeDatabaseName) { EnsureTable(); }

Barco::Barco(foundation::TADOConnectionEx& connection) : RowClass(connection) { EnsureTable(); }

void Barco::EnsureTable() {
    // For a new table, CrearTabla covers the index; an existing table only needs its key index
    // checked.
    if (!ExisteTabla())
        CrearTabla();
    else
        EnsureKeyIndex(Navelos());
    // The recinto column is checked either way, even right after a fresh create that already
    // declares Recinto.
    if (!ExisteRecinto()) AgregarRecinto();
}

bool Barco::ExisteTabla() { return ProbeTable(Navelos()); }

void Barco::CrearTabla() {
    CreateTableWithIndex(Navelos(), {"create table navelos(",
                                     "idBarco integer not null",
                                     ",IDNombreBarco integer ",
                                     ",idArmador integer ",
                                     ",idServicio integer ",
                                     ",Viaje varchar(6)",
                                     ",FchLlegadaEstimada DateTime",
                                     ",NumCiep varchar(8)",
                                     ",IDManifiesto integer",
                                     ",status integer",
                                     ",Tipo integer",
                                     ",Recinto integer",
                                     ",ViajeANP varchar(3));"});
}

// Selects the column itself, so a table without recinto fails the probe.
bool Barco::ExisteRecinto() { return ProbeLines({"select recinto from navelos"}); }

void Barco::AgregarRecinto() { ExecLines({"alter table navelos add recinto integer"}); }

void Barco::Cargar(int key) {
    Limpiar();
    // A key with no row returns after Limpiar, so idBarco stays 0 and every field holds its
    // default.
    if (!OpenByKey(Navelos(), key)) return;
    idBarco = Field("idBarco").AsInteger();
    IDNombreBarco = Field("IDNombreBarco").AsInteger();
    idArmador = Field("idArmador").AsInteger();
    idServicio = Field("idServicio").AsInteger();
    Viaje = Field("Viaje").AsString();
    FchLlegadaEstimada = Field("FchLlegadaEstimada").AsDateTime();
    NumCiep = Field("NumCiep").AsString();
    IDManifiesto = Field("IDManifiesto").AsInteger();
    status = Field("status").AsInteger();
    Tipo = Field("Tipo").AsInteger();
    ViajeANP = Field("ViajeANP").AsString();
    Recinto = Field("Recinto").AsInteger();
}

void Barco::CargarPorManifiesto(int idManifiesto) {
    Limpiar();
    if (OpenLines({"select idbarco from navelos where idManifiesto = " + SqlInt(idManifiesto)}))
        Cargar(Field("idbarco").AsInteger());
}

void Barco::CargarPorViaje(int idManifiesto, const std::string& viaje) {
    Limpiar();
    // The join keeps only calls whose vessel name has a row in NOMBRESNAVELOS; when several calls
    // match, the row the query stands on is the one loaded.
    if (OpenLines({"select b.idBarco", "from navelos B, NOMBRESNAVELOS N",
                   "where b.idnombrebarco = n.idnombrebarco",
                   "and b.idmanifiesto = " + SqlInt(idManifiesto),
                   "and b.viaje = " + Quote(viaje)}))
        Cargar(Field("idbarco").AsInteger());
}

void Barco::Limpiar() {
    idBarco = IDNombreBarco = idArmador = idServicio = 0;
    IDManifiesto = status = Tipo = Recinto = 0;
    Viaje.clear();
    NumCiep.clear();
    ViajeANP.clear();
    // The cleared arrival is the current time, not a zero date.
    FchLlegadaEstimada = platform::Now();
}

void Barco::Grabar() {
    // The key decides the path: idBarco 0 is a new call, and the lambda builds the update for an
    // existing one.
    SaveRow(Navelos(), idBarco, [this] {
        return SqlLines{"update navelos",
                        "set IDArmador = " + SqlInt(idArmador),
                        ", IDNombreBarco = " + SqlInt(IDNombreBarco),
                        ", IDServicio = " + SqlInt(idServicio),
                        ", Viaje = " + Quote(Viaje),
                        ", FchLlegadaEstimada = " + DateLiteral(FchLlegadaEstimada),
                        ", NumCiep = " + Quote(NumCiep),
                        ", IDManifiesto = " + SqlInt(IDManifiesto),
                        ", status = " + SqlInt(status),
                        ", Tipo = " + SqlInt(Tipo),
                        ", Recinto = " + SqlInt(Recinto),
                        ", ViajeANP = " + Quote(ViajeANP),
                        "where idBarco = " + SqlInt(idBarco)};
    }, [this] {
        // Every column the save writes, the arrival last: it compares as its literal, which
        // drops the fractions of a second the column does not keep, and an arrival stored in a
        // form that does not read as a date is another one.
        const auto sameArrival = [this] {
            try {
                // Both sides go through DateLiteral, so values that differ only below the
                // literal's precision count as equal.
                return DateLiteral(Field("FchLlegadaEstimada").AsDateTime()) == DateLiteral(FchLlegadaEstimada);
            } catch (const platform::odbc::OdbcError&) {
                // Driver errors propagate. Any other failure to read the stored value as a date
                // counts as a different arrival.
                throw;
            } catch (const std::exception&) {
                return false;
            }
        };
        // The integer columns are read as AsLargeInt and compared with the int members; the texts
        // must match exactly.
        return Field("IDArmador").AsLargeInt() == idArmador && Field("IDNombreBarco").AsLargeInt() == IDNombreBarco &&
               Field("IDServicio").AsLargeInt() == idServicio && Field("Viaje").AsString() == Viaje &&
               Field("NumCiep").AsString() == NumCiep && Field("IDManifiesto").AsLargeInt() == IDManifiesto &&
               Field("status").AsLargeInt() == status && Field("Tipo").AsLargeInt() == Tipo &&
               Field("Recinto").AsLargeInt() == Recinto && Field("ViajeANP").AsString() == ViajeANP &&
               sameArrival();
    });
}

void Barco::LlenarViajes(platform::ComboItems& combo, int idNombreBarco) {
    FillCombo(combo,
              {"select distinct(viaje) from navelos", "where idNombreBarco = " + SqlInt(idNombreBarco),
               "order by viaje"},
              "viaje");
}

// Without a CIEP number there is no key, whatever the other fields hold.
std::string Barco::ClaveManifiesto() const {
    if (NumCiep.empty()) return {};
    // Serial (characters 5-8) plus the ANP voyage, padded to 8, then Recinto, the year part
    // (characters 1-4) and "0101": NumCiep "12345678", Tipo 0, ViajeANP "A1" and Recinto 4081 give
    // "1  05678A1  408112340101", 24 characters. A Recinto with fewer digits gives a shorter key.
    return "1  " + SqlInt(Tipo) + PadRight(CharSlice(NumCiep, 5, 4) + ViajeANP, 8) +
           SqlInt(Recinto) + CharSlice(NumCiep, 1, 4) + "0101";
}

}  // namespace domain
