/*
 * Gives each test a private ODBC configuration: drivers in odbcinst.ini and DSNs in user and
 * system ini files, all in one folder per process, plus a sandbox folder for SQLite files. The
 * constructor writes the files and points ODBCSYSINI, ODBCINI and the program's settings variables
 * at them, saving each old value. The destructor drops the MariaDB databases it created and
 * restores the variables. Each write goes to a .tmp file renamed into place, then a scratch write
 * through the installer library clears its cache so the next read sees the new files.
 */
#include "support/OdbcSandbox.h"

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/NumberText.h"
#include "platform/Odbc.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// The drivers load from these fixed paths, and every extra driver name registered later points at
// one of these same two libraries.
constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kMariaDbDriver = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";

// An unset variable and an empty one both give "".
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Runs statements on the test server as the administrative user sysdba, without a DSN.
void ServerExecute(const std::vector<std::string>& statements) {
    // The connection names no database, so every statement must name its database itself.
    std::string text = std::string("DRIVER=") + kMariaDbDriver + ";SERVER=" + Env("NAVELOS_MARIADB_HOST") +
                       ";PORT=" + Env("NAVELOS_MARIADB_PORT") + ";UID=" + Env("NAVELOS_MARIADB_USER") +
                       ";PWD=" + Env("NAVELOS_MARIADB_PASSWORD");
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, static_cast<SQLHENV>(platform::odbc::EnvironmentHandle()), &dbc);
    std::vector<SQLCHAR> in(text.begin(), text.end());
    in.push_back(0);
    SQLRETURN ret = SQLDriverConnect(dbc, nullptr, in.data(), SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(ret)) {
        // The handle is freed only after ThrowDiagnostics has read its diagnostics; the exception
        // then goes on to the caller.
        try {
            platform::odbc::ThrowDiagnostics(SQL_HANDLE_DBC, dbc, "connect to the test server");
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            throw;
        }
    }
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    std::string failure;
    for (const auto& s : statements) {
        std::vector<SQLCHAR> sql(s.begin(), s.end());
        sql.push_back(0);
        ret = SQLExecDirect(st, sql.data(), SQL_NTS);
        // SQL_NO_DATA, from a statement that touches no rows, counts as success.
        if (!SQL_SUCCEEDED(ret) && ret != SQL_NO_DATA) {
            try {
                platform::odbc::ThrowDiagnostics(SQL_HANDLE_STMT, st, s);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            // The first failure stops the remaining statements. Its message is kept so the handles
            // can be freed before it is thrown again as runtime_error.
            break;
        }
        // Closing the cursor lets the same statement handle run the next statement.
        SQLFreeStmt(st, SQL_CLOSE);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (!failure.empty()) throw std::runtime_error(failure);
}

// The driver manager reads ODBCSYSINI and ODBCINI once per process and keeps the paths, so every
// sandbox of a process shares one configuration folder and rewrites its files.
const std::string& ProcessOdbcDir() {
    static const std::string dir = [] {
        std::string d = MakeTempDir("navelos-odbcini-");
        // The captureless atexit callback cannot reach `d`, so the path is also copied into a
        // static it can name.
        static std::string keep = d;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(keep, ec);
        });
        return d;
    }();
    return dir;
}

// The installer library keeps what it read from the configuration files for 20 seconds; any write
// through it empties that cache.
void ForgetCachedConfiguration() {
    // The throwaway file sits in the same folder, so it does not touch the real configuration
    // files.
    const std::string scratch = ProcessOdbcDir() + "/scratch.ini";
    SQLWritePrivateProfileString("scratch", "written", "1", scratch.c_str());
}

}  // namespace

// Only checks that NAVELOS_MARIADB_PORT is set; no connection is tried.
bool MariaDbAvailable() { return !Env("NAVELOS_MARIADB_PORT").empty(); }

OdbcSandbox::OdbcSandbox() : dir_(MakeTempDir("navelos-odbc-")) {
    WriteDrivers();
    WriteIni(Scope::User);
    WriteIni(Scope::System);
    SetEnv("ODBCSYSINI", ProcessOdbcDir());
    SetEnv("ODBCINI", ProcessOdbcDir() + "/odbc-user.ini");
    SetEnv("NAVELOS_USER_SETTINGS", userSettingsPath());
    SetEnv("NAVELOS_MACHINE_SETTINGS", machineSettingsPath());
    SetEnv("NAVELOS_DRIVE_ROOT", driveRoot());
    // ODBCINSTINI is saved and unset directly, not through SetEnv, so it cannot point the driver
    // list away from the sandbox's odbcinst.ini.
    const char* inst = std::getenv("ODBCINSTINI");
    savedEnv_.emplace_back("ODBCINSTINI", inst ? std::optional<std::string>(inst) : std::nullopt);
    unsetenv("ODBCINSTINI");
}

OdbcSandbox::~OdbcSandbox() {
    // Errors from the drops are swallowed so the destructor never throws; the environment is
    // restored either way.
    if (!mariaDatabases_.empty()) {
        std::vector<std::string> drops;
        for (const auto& db : mariaDatabases_) drops.push_back("DROP DATABASE IF EXISTS " + db);
        try {
            ServerExecute(drops);
        } catch (...) {
        }
    }
    // Restoring in reverse means a variable saved twice ends with the value it had before the
    // first save.
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void OdbcSandbox::WriteDrivers() {
    const std::string path = ProcessOdbcDir() + "/odbcinst.ini";
    {
        std::ofstream out(path + ".tmp", std::ios::trunc);
        // The base names "SQLite3" and "MariaDB Unicode" are the ones AddSqliteDsn and
        // AddMariaDbDsnThrough use as DSN drivers.
        out << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << kSqliteDriver
            << "\nUsageCount=1\n\n[MariaDB Unicode]\nDescription=MariaDB Connector/ODBC(Unicode)\nDriver="
            << kMariaDbDriver << "\nThreading=0\nUsageCount=1\n";
        // The extra names are kept in lists, so every rewrite of the file lists them all again.
        for (const auto& d : extraDrivers_) {
            out << "\n[" << d << "]\nDriver=" << kSqliteDriver << "\nUsageCount=1\n";
        }
        for (const auto& d : extraMariaDbDrivers_) {
            out << "\n[" << d << "]\nDriver=" << kMariaDbDriver << "\nThreading=0\nUsageCount=1\n";
        }
    }
    // The rename replaces the file in one step, so a reader never sees a half-written file.
    fs::rename(path + ".tmp", path);
    ForgetCachedConfiguration();
}

void OdbcSandbox::AddSqliteDriverAs(const std::string& description) {
    extraDrivers_.push_back(description);
    WriteDrivers();
}

void OdbcSandbox::AddMariaDbDriverAs(const std::string& description) {
    extraMariaDbDrivers_.push_back(description);
    WriteDrivers();
}

void OdbcSandbox::SetEnv(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
}

void OdbcSandbox::WriteIni(Scope scope) {
    // Each call rewrites every section of the scope, in the order they were added.
    const auto& sections = scope == Scope::User ? user_ : system_;
    const std::string path = ProcessOdbcDir() + (scope == Scope::User ? "/odbc-user.ini" : "/odbc.ini");
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& s : sections) {
            out << "[" << s.name << "]\n";
            for (const auto& [k, v] : s.entries) out << k << "=" << v << "\n";
            out << "\n";
        }
    }
    fs::rename(temp, path);
    ForgetCachedConfiguration();
}

void OdbcSandbox::AddDsn(const std::string& dsn, const std::string& driver,
                         const std::vector<std::pair<std::string, std::string>>& entries,
                         Scope scope) {
    auto& sections = scope == Scope::User ? user_ : system_;
    // Driver comes first, followed by the caller's entries in their given order.
    Section s{dsn, {{"Driver", driver}}};
    s.entries.insert(s.entries.end(), entries.begin(), entries.end());
    sections.push_back(std::move(s));
    WriteIni(scope);
}

std::string OdbcSandbox::AddSqliteDsn(const std::string& dsn, Scope scope) {
    // The counter keeps files apart when a DSN name repeats: "main" first gives main-1.db, and a
    // second "main" gives main-2.db.
    const std::string path = dir_ + "/" + dsn + "-" + std::to_string(++counter_) + ".db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path);
    }
    // The file is created here and set to WAL before the DSN exists, because the DSN asks the
    // driver (NoCreat) not to create one.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    AddDsn(dsn, "SQLite3",
           {{"Database", path}, {"Timeout", "5000"}, {"JournalMode", "WAL"}, {"NoCreat", "1"}},
           scope);
    return path;
}

std::string OdbcSandbox::AddMariaDbDsn(const std::string& dsn, const std::string& driver) {
    if (!MariaDbAvailable()) throw std::runtime_error("the MariaDB test server is not running");
    static std::atomic<int> serial{0};
    std::random_device rd;
    // The name has the form t<pid>_<serial>_<random>, for example t4242_1_583920. It holds only
    // letters, digits and underscores, so it can go unquoted into CREATE and DROP.
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++serial) + "_" +
                             std::to_string(rd() % 1000000);
    ServerExecute({"CREATE DATABASE " + name + " CHARACTER SET utf8mb4"});
    // The name is recorded only after CREATE succeeded, so the destructor drops only databases
    // that exist.
    mariaDatabases_.push_back(name);
    AddDsn(dsn, driver,
           {{"Server", Env("NAVELOS_MARIADB_HOST")},
            {"Port", Env("NAVELOS_MARIADB_PORT")},
            {"Database", name},
            {"User", Env("NAVELOS_MARIADB_USER")},
            {"Password", Env("NAVELOS_MARIADB_PASSWORD")},
            {"CHARSET", "utf8mb4"},
            // The test server runs with NO_BACKSLASH_ESCAPES; a customer's server need not. Every
            // session starts without it, so the program's own session setting is what is tested.
            {"InitStmt", "SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
                         "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION'"}});
    return name;
}

// Points a DSN at any local port, such as a LoopbackListener, with no InitStmt. The database is
// neither created nor recorded here, so the destructor never drops it.
void OdbcSandbox::AddMariaDbDsnThrough(const std::string& dsn, const std::string& database, int port) {
    AddDsn(dsn, "MariaDB Unicode",
           {{"Server", "127.0.0.1"},
            {"Port", std::to_string(port)},
            {"Database", database},
            {"User", Env("NAVELOS_MARIADB_USER")},
            {"Password", Env("NAVELOS_MARIADB_PASSWORD")},
            {"CHARSET", "utf8mb4"}});
}

}  // namespace testsupport
