#pragma once
// A private world for one test: its own ODBC configuration (ODBCSYSINI, ODBCINI) with the SQLite3
// and MariaDB drivers, its own settings-store files and drive root, all in a temporary folder.
// The environment is restored and the folder removed when the sandbox ends.
//
// unixODBC reads ODBCSYSINI/ODBCINI once per process, so all sandboxes of a process share one
// configuration folder, rewritten by each: use one sandbox at a time. The driver manager also
// remembers which driver serves a DSN name for 20 seconds: within one process, do not give a
// DSN name to another driver (SQLite, then MariaDB) in that time; ctest runs every test in a
// process of its own.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

class OdbcSandbox {
public:
    OdbcSandbox();
    ~OdbcSandbox();
    OdbcSandbox(const OdbcSandbox&) = delete;
    OdbcSandbox& operator=(const OdbcSandbox&) = delete;

    enum class Scope { User, System };

    // A new empty SQLite file and a user DSN (Driver=SQLite3, WAL, NoCreat=1) for it; returns
    // the file's path.
    std::string AddSqliteDsn(const std::string& dsn, Scope scope = Scope::User);
    // A fresh empty database on the test server and a user DSN for it (user sysdba); returns
    // the database's name. Throws when the server is not running. `driver`: the driver
    // description the DSN names (one of AddMariaDbDriverAs, or the MariaDB driver's own).
    std::string AddMariaDbDsn(const std::string& dsn, const std::string& driver = "MariaDB Unicode");
    // A user DSN for a database of the test server (one AddMariaDbDsn made) reached on another
    // port of 127.0.0.1, as a relay in front of the server listens.
    void AddMariaDbDsnThrough(const std::string& dsn, const std::string& database, int port);
    // Any DSN section: its Driver entry (the driver description) and further entries.
    void AddDsn(const std::string& dsn, const std::string& driver,
                const std::vector<std::pair<std::string, std::string>>& entries = {},
                Scope scope = Scope::User);

    // A driver entry of odbcinst.ini under any description, served by the SQLite3 driver (to
    // see how a description is recognised on a real connection).
    void AddSqliteDriverAs(const std::string& description);
    // The same for the MariaDB driver.
    void AddMariaDbDriverAs(const std::string& description);

    const std::string& dir() const { return dir_; }
    std::string userSettingsPath() const { return dir_ + "/user.reg"; }
    std::string machineSettingsPath() const { return dir_ + "/machine.reg"; }
    std::string driveRoot() const { return dir_ + "/c"; }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    void SetEnv(const char* name, const std::string& value);
    void WriteIni(Scope scope);
    void WriteDrivers();

    std::string dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
    std::vector<Section> user_, system_;
    std::vector<std::string> extraDrivers_;
    std::vector<std::string> extraMariaDbDrivers_;
    std::vector<std::string> mariaDatabases_;
    int counter_ = 0;
};

// Whether the throwaway MariaDB server of scripts/test is running (MariaDB tests skip otherwise).
bool MariaDbAvailable();

}  // namespace testsupport
