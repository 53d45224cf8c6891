#pragma once
// A cargo database for the container-line tests, on a private SQLite file or on a fresh database
// of the MariaDB test server, with the reference tables other software keeps (tipo_cont,
// merc_peli, booking, lineasbooking) and, on request, the customs master database.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Odbc.h"
#include "support/OdbcSandbox.h"

namespace lineastest {

enum class Motor { SQLite, MariaDB };

void PrintTo(Motor motor, std::ostream* out);

class LineasDb {
public:
    explicit LineasDb(Motor motor);
    ~LineasDb();

    Motor motor() const { return motor_; }
    // The database name the BDE constructors of the domain classes take.
    const std::string& Nombre() const { return nombre_; }
    // The cargo database's data-source name, new for every fixture of the process.
    const std::string& Dsn() const { return dsn_; }
    platform::odbc::Connection& Conexion();

    // Runs statements on a connection of its own (autocommit).
    void Ejecutar(const std::string& sql);
    // The statements of a schema or seed file of db/<product>/, split at ";" line ends.
    void EjecutarArchivo(const std::string& archivo);
    // The first column of the first row as text ("" when there is none).
    std::string Valor(const std::string& sql);
    long long Entero(const std::string& sql);
    // Whether the cargo database holds an index of that name on that table.
    bool TieneIndice(const std::string& tabla, const std::string& indice);

    // Opens the customs master database (its own DSN, db/<product>/aduana-*) in the DBAduana
    // slot; closed again when the object ends.
    void AbrirAduana();

    // Records the statements run on the cargo connection while the recorder lives.
    std::vector<std::string>& Grabadora();
    void DetenerGrabadora();

private:
    struct Impl;
    Motor motor_;
    std::string dsn_;
    std::string nombre_;
    std::unique_ptr<Impl> impl_;
};

// Joins lines with the line break the query puts between statement lines.
std::string Lineas(const std::vector<std::string>& lines);

}  // namespace lineastest
