/*
 * Keeps the terminal's tax number in the one-row table configterminal: each constructor creates
 * the table when it is missing, Cargar reads the row or stores the default on an empty table, and
 * Grabar replaces the row.
 */
#include "domain/b_config.h"

#include <stdexcept>

#include "domain/Utf8Text.h"

namespace domain {

Config::Config(const std::string& bdeDatabaseName) : RowClass(bdeDatabaseName) {
    if (!ExisteTabla()) CrearTabla();
}

Config::Config(foundation::TADOConnectionEx& connection) : RowClass(connection) {
    if (!ExisteTabla()) CrearTabla();
}

bool Config::ExisteTabla() { return ProbeLines({"select * from configterminal"}); }

void Config::CrearTabla() { ExecLines({"create table configterminal(rut varchar(20))"}); }

void Config::Cargar() {
    // OpenLines fails when no row is read, so a missing configuration is stored at once and later
    // loads read the default from the table.
    if (!OpenLines({"select * from configterminal"})) {
        rut = kRutPorOmision;
        Grabar();
        return;
    }
    rut = Field("rut").AsString();
}

// The length is counted in characters, not bytes, and is checked before the transaction opens, so
// a refused value leaves the table untouched.
void Config::Grabar() {
    if (CharCount(rut) > kLargoRut)
        throw std::length_error("El RUT no puede tener más de " + SqlInt(kLargoRut) +
                                " caracteres.");
    platform::odbc::Transaction transaction(query.Connection());
    // The delete and the insert are committed together, so the table holds one row after each
    // completed save.
    ExecLines({"delete from configterminal"});
    ExecLines({"insert into configterminal values (" + Quote(rut) + ")"});
    transaction.Commit();
}

}  // namespace domain
