/*
 * Builds a SQLite cargo database for each test. The constructor registers a sandboxed data source,
 * loads the schema and then the seed SQL through Exec, opens an ADO connection by the same name,
 * and creates the application's global objects on it. The destructor frees those objects before
 * dropping the connection. Exec, Column and Value each open and close their own sqlite3 handle on
 * path_, with a 5-second busy timeout for waiting on locks.
 */
#include "CargoFixture.h"

#include "AppTestSupport.h"
#include "app/objetos.h"
#include "app/tablas.h"
#include "foundation/ADOConnectionEx.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace apptest {

namespace {
// Throws instead of returning empty text, so a missing SQL file fails the fixture at once.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

CargoDatabase::CargoDatabase() : path_(sandbox_.AddSqliteDsn("VORDAL")) {
    Application();
    // The schema must run before the seed, because the seed fills the tables the schema creates.
    Exec(ReadFile(NAVELOS_SOURCE_DIR "/db/sqlite/cargo-schema.sql"));
    Exec(ReadFile(NAVELOS_SOURCE_DIR "/db/sqlite/cargo-seed.sql"));
    connection_ = std::make_unique<foundation::TADOConnectionEx>();
    connection_->SetConnectionString(app::Tt::CadenaConexionADO("VORDAL"));
    connection_->Open();
    app::CrearObjetosADO(*connection_);
}

CargoDatabase::~CargoDatabase() {
    // The global objects were created on connection_, so they are freed while it is still open.
    app::LiberarObjetos();
    connection_.reset();
}

void CargoDatabase::Exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    // sqlite3_exec runs every statement in the string; its error text is copied before
    // sqlite3_free releases it.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string text = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(text);
}

std::vector<std::string> CargoDatabase::Column(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> rows;
    // A prepare failure throws with SQLite's message; otherwise only column 0 of each row is kept,
    // and NULL becomes "".
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
    } else {
        const std::string error = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(error);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::string CargoDatabase::Value(const std::string& sql) const {
    const auto rows = Column(sql);
    // Returns "" both when there are no rows and when the first value is NULL.
    return rows.empty() ? std::string() : rows.front();
}

}  // namespace apptest
