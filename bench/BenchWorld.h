#pragma once
// The private world of a benchmark, and the helpers that fill its databases: a folder of its own holding the ODBC configuration of SQLite
// data sources (each an empty database file in WAL mode), the settings files, the drive root and
// the temporary folder, all reached through the environment. Removed at the end.

#include <odbcinst.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/DBobj.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"

namespace bench {

// The whole of a file (a schema or seed script); throws when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs SQL through the sqlite3 C API; throws with SQLite's message and the start of the SQL.
inline void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql.substr(0, 200));
    }
}

// A valid container number "OWNR-NNNNNN-C" of an owner code and a serial.
inline std::string Number(const std::string& owner, int serial) {
    std::string digits = platform::FormatInt(serial);
    digits.insert(0, 6 - digits.size(), '0');
    return owner + "-" + digits + "-" + platform::FormatInt(foundation::ContainerCheckDigit(owner, digits));
}

class BenchWorld {
public:
    explicit BenchWorld(const std::vector<std::string>& dataSources) {
        char pattern[] = "/tmp/navelos-bench-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        std::ofstream(dir_ / "odbcinst.ini") << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
        std::ofstream(dir_ / "odbc.ini") << "";
        std::string user;
        for (const std::string& dsn : dataSources) {
            user += "[" + dsn + "]\nDriver=SQLite3\nDatabase=" + Database(dsn).string() +
                    "\nTimeout=5000\nJournalMode=WAL\nNoCreat=1\n\n";
            sqlite3* db = nullptr;
            sqlite3_open(Database(dsn).c_str(), &db);
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        std::ofstream(dir_ / "odbc-user.ini") << user;
        for (const char* sub : {"config", "data", "tmp"}) std::filesystem::create_directories(dir_ / sub);
        ::setenv("ODBCSYSINI", dir_.c_str(), 1);
        ::setenv("ODBCINI", (dir_ / "odbc-user.ini").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("TMPDIR", Tmp().c_str(), 1);
        ::setenv("NAVELOS_USER_SETTINGS", (dir_ / "user.reg").c_str(), 1);
        ::setenv("NAVELOS_MACHINE_SETTINGS", (dir_ / "machine.reg").c_str(), 1);
        ::setenv("NAVELOS_DRIVE_ROOT", (dir_ / "c").c_str(), 1);
        // The driver manager keeps the configuration files it has read; a profile write through
        // it makes it read them again.
        SQLWritePrivateProfileString("scratch", "written", "1", (dir_ / "scratch.ini").c_str());
    }
    ~BenchWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path Database(const std::string& dsn) const { return dir_ / (dsn + ".db"); }
    std::filesystem::path Tmp() const { return dir_ / "tmp"; }
    // Empties the temporary folder between runs, as the operator's would be.
    void ClearTmp() const {
        for (const auto& entry : std::filesystem::directory_iterator(Tmp())) std::filesystem::remove_all(entry.path());
    }

private:
    std::filesystem::path dir_;
};

// The history of a cargo database: `lines` lines of other manifests (`perManifest` lines each,
// manifests from 100000 on) over lines/4 containers, each container with its master record, and
// the vessel name `vessel` under key 1; in one transaction.
inline void FillLineHistory(sqlite3* db, int lines, int perManifest, const std::string& vessel) {
    const int containers = lines / 4;
    Exec(db, "begin");
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into cntdescarga (id, manifiesto, numero, tamano, indicador, pesobruto, tara, "
                       "precinto01, consignatario, linea, pol, pod, fdest, numerado, Booking, LineaBooking, "
                       "sobredimension, imo, CodigoImo, observaciones) values "
                       "(?, ?, ?, '22G1', 1, 12000, 2300, 'P', 'CONSIGNATARIO', 'MSC', 'UY MVD', 'BR SSZ', "
                       "'', 1, 0, 0, 0, '', '', '')",
                       -1, &line, nullptr);
    for (int i = 0; i < lines; ++i) {
        const std::string number = Number("HSTU", i % containers);
        sqlite3_bind_int(line, 1, i + 1);
        sqlite3_bind_int(line, 2, 100000 + i / perManifest);
        sqlite3_bind_text(line, 3, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(line);
        sqlite3_reset(line);
    }
    sqlite3_finalize(line);
    sqlite3_stmt* master = nullptr;
    sqlite3_prepare_v2(db, "insert into cntmaestro (id, descr, armador) values (?, ?, 1)", -1, &master, nullptr);
    for (int i = 0; i < containers; ++i) {
        const std::string number = Number("HSTU", i);
        sqlite3_bind_int(master, 1, i + 1);
        sqlite3_bind_text(master, 2, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(master);
        sqlite3_reset(master);
    }
    sqlite3_finalize(master);
    Exec(db, "insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (1, '" + vessel + "')");
    Exec(db, "commit");
}

// The embedded default in a world made with the data sources "VORDAL" and "aduana": both filled
// with the schemas and seed data the program ships, then opened as the program opens them (the
// cargo database and the customs master).
inline void OpenEmbeddedDefault(const BenchWorld& world) {
    const std::filesystem::path source = NAVELOS_SOURCE_DIR;
    for (auto [dsn, script] : {std::pair{"VORDAL", "cargo"}, std::pair{"aduana", "aduana"}}) {
        sqlite3* db = nullptr;
        sqlite3_open(world.Database(dsn).c_str(), &db);
        Exec(db, ReadFile(source / ("db/sqlite/" + std::string(script) + "-schema.sql")));
        Exec(db, ReadFile(source / ("db/sqlite/" + std::string(script) + "-seed.sql")));
        sqlite3_close(db);
    }
    for (auto [slot, alias] : {std::pair{&foundation::DBCarga(), "VORDAL"}, std::pair{&foundation::DBAduana(), "aduana"}}) {
        *slot = foundation::DBConn::Create();
        (*slot)->SetAlias(alias);
        if (!(*slot)->Connect("")) throw std::runtime_error(std::string("cannot open ") + alias);
    }
}

}  // namespace bench
