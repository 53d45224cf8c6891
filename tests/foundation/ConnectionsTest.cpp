/*
 * Tests how foundation turns ODBC driver descriptions and data sources into database kinds, and
 * how TADOConnectionEx and DBConn connect through an OdbcSandbox of registered data sources. Many
 * data sources are a SQLite file registered under another product's driver description. The kind
 * then comes from the description while the connection really opens. Other tests cover the global
 * connection slots, case folding under a locale whose toupper leaves "i" alone, and process exit
 * with connections still held in their slots.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "foundation/ADOConnectionEx.h"
#include "foundation/AppSettings.h"
#include "foundation/DBobj.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"
#include "support/SqlQueries.h"

using foundation::DBConn;
using foundation::TADOConnectionEx;
using testsupport::OdbcSandbox;

// Two recognisers read the same descriptions. Where DriverKindOfDescription gives "" for an
// unknown product, AdoDriverKindOfDescription gives nullopt, meaning the connection keeps its
// previous kind. They also differ: a dBASE description is "DBF" to one and "ACCESS" to the other,
// and the MySQL description is known only to the first.
TEST(DriverRecognition, BothRecognisersOnOneTable) {
    struct Case {
        const char* description;
        const char* dsnKind;              // DSNDriverKind
        std::optional<std::string> ado;   // TADOConnectionEx (nullopt: Driver unchanged)
    };
    const Case cases[] = {
        {"Microsoft Access dBASE Driver (*.mdb, *.dbf)", "DBF", "ACCESS"},
        {"MySQL ODBC 8.0 Unicode Driver", "MYSQL", std::nullopt},
        {"SQL Native Client", "", std::nullopt},
        {"Adaptive Server Anywhere 9.0", "SYBASE", "SYBASE"},
        {"Oracle in OraClient with Access", "ORACLE", "ORACLE"},
        {"SQL Server", "SQLSERVER", "SQLSERVER"},
        {"InterBase ODBC driver", "INTERBASE", "INTERBASE"},
        {"XTG IB7 driver", "INTERBASE", "INTERBASE"},
        {"SQLite3", "", std::nullopt},
        {"MariaDB Unicode", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foundation::DriverKindOfDescription(c.description), c.dsnKind) << c.description;
        EXPECT_EQ(foundation::AdoDriverKindOfDescription(c.description), c.ado) << c.description;
    }
}

namespace {

// The character classes of a Turkish desktop (Qt sets the process locale from the user's), under
// which the C library's toupper leaves "i" as it is. Built by localedef into a private folder.
class TurkishCtype {
public:
    // Builds the locale into a private temporary folder and points LOCPATH at it, so setlocale can
    // find it. active_ is true only if setlocale succeeds and toupper('i') really differs from
    // 'I'. A failed build therefore shows as inactive rather than letting the test pass under the
    // wrong rules.
    TurkishCtype() {
        char pattern[] = "/tmp/navelos-tr-XXXXXX";
        // If mkdtemp fails, dir_ stays empty and active_ false, and the destructor removes
        // nothing.
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        const std::string command =
            "localedef -i tr_TR -f UTF-8 '" + dir_ + "/tr_TR.UTF-8' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        setenv("LOCPATH", dir_.c_str(), 1);
        active_ = std::setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr && std::toupper('i') != 'I';
    }
    // Restores the C character classes and LOCPATH before deleting the folder, so later tests do
    // not run under the Turkish rules. The error_code overload keeps a removal failure from
    // throwing out of the destructor.
    ~TurkishCtype() {
        std::setlocale(LC_CTYPE, "C");
        unsetenv("LOCPATH");
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool active() const { return active_; }

private:
    std::string dir_;
    bool active_ = false;
};

}  // namespace

// Under this locale a locale-aware toupper would leave "interbase" without its capital I, and it
// would not match "INTERBASE". Passing shows the recognisers, and the key match of
// ConnectionStringProperty, fold ASCII only.
TEST(DriverRecognition, UpperCasesOnlyAsciiWhateverTheLocale) {
    TurkishCtype turkish;
    ASSERT_TRUE(turkish.active()) << "localedef could not build tr_TR.UTF-8";
    EXPECT_EQ(foundation::DriverKindOfDescription("interbase odbc driver"), "INTERBASE");
    EXPECT_EQ(foundation::DriverKindOfDescription("sybase adaptive server"), "SYBASE");
    EXPECT_EQ(foundation::AdoDriverKindOfDescription("interbase odbc driver"), "INTERBASE");
    EXPECT_EQ(foundation::AdoDriverKindOfDescription("xtg ib7"), "INTERBASE");
    EXPECT_EQ(foundation::ConnectionStringProperty("Provider=x;uid=ana;Data Source=A", "UID"), "ana");
}

// "cargo" is defined per user and "CARGO" for the machine. Lookup ignores case and searches the
// user's data sources first, so the kind is "ORACLE" rather than "SQLSERVER". A known data source
// with an unrecognised driver gives "", while an unknown data source gives "DEFAULT".
TEST(DSNDriverKind, UserDataSourcesFirstThenSystem) {
    OdbcSandbox sandbox;
    sandbox.AddDsn("cargo", "Oracle driver");
    sandbox.AddDsn("CARGO", "SQL Server", {}, OdbcSandbox::Scope::System);
    sandbox.AddDsn("Maestro", "Microsoft Access dBASE Driver", {{"Database", "/data/maestro.mdb"}},
                   OdbcSandbox::Scope::System);
    sandbox.AddSqliteDsn("VORDAL");
    EXPECT_EQ(foundation::DSNDriverKind("Cargo"), "ORACLE");
    EXPECT_EQ(foundation::DSNDriverKind("maestro"), "DBF");
    EXPECT_EQ(foundation::DSNDriverKind("VORDAL"), "");
    EXPECT_EQ(foundation::DSNDriverKind("NOSUCH"), "DEFAULT");
    EXPECT_EQ(foundation::DSNDatabasePath("maestro", false), "/data/maestro.mdb");
    EXPECT_EQ(foundation::DSNDatabasePath("nosuch", false), "");
    EXPECT_FALSE(foundation::IsWow64());
}

TEST(ADOConnectionEx, DataSourceOfTheConnectionString) {
    EXPECT_EQ(foundation::DataSourceOfConnectionString(
                  "Provider=MSDASQL.1;Password=x;Persist Security Info=True;User ID=u;Data Source=VORDAL"),
              "VORDAL");
    // The Data Source key is found wherever it stands in the string, and "" is returned when it is
    // absent.
    EXPECT_EQ(foundation::DataSourceOfConnectionString("Data Source=A;Provider=x"), "A");
    EXPECT_EQ(foundation::DataSourceOfConnectionString("Provider=x"), "");
}

TEST(ADOConnectionEx, DetectsTheKindAtEveryConnect) {
    OdbcSandbox sandbox;
    // SQLite registered under another product's description, so the kind is detected from the
    // description while the connection really opens.
    sandbox.AddSqliteDriverAs("Oracle ODBC Driver");
    const std::string file = sandbox.AddSqliteDsn("VORDAL");
    sandbox.AddDsn("ORA", "Oracle ODBC Driver", {{"Database", file}, {"NoCreat", "1"}});
    sandbox.AddSqliteDriverAs("MySQL ODBC 8.0 Driver");
    sandbox.AddDsn("MY", "MySQL ODBC 8.0 Driver", {{"Database", file}, {"NoCreat", "1"}});

    TADOConnectionEx ado;
    EXPECT_EQ(ado.Driver(), "");
    ado.SetConnectionString("Provider=MSDASQL.1;Password=tidewords;Persist Security Info=True;User ID=sysdba;Data Source=ORA");
    ado.Open();
    EXPECT_TRUE(ado.Connected());
    EXPECT_EQ(ado.Driver(), "ORACLE");

    // A description that names no product of this class keeps the previous kind.
    ado.Close();
    // The ADO recogniser does not know this driver's description, so the kind learnt at the
    // previous Open is kept. The same happens for VORDAL below.
    ado.SetConnectionString("Provider=MSDASQL.1;Data Source=MY");
    ado.Open();
    EXPECT_EQ(ado.Driver(), "ORACLE");
    ado.Close();
    ado.SetConnectionString("Provider=MSDASQL.1;Data Source=VORDAL");
    ado.Open();
    EXPECT_EQ(ado.Driver(), "ORACLE");

    ado.Close();
    ado.SetConnectionString("Provider=MSDASQL.1;Data Source=NOSUCH");
    // Opening an unknown data source throws OdbcError and leaves the object disconnected.
    EXPECT_THROW(ado.Open(), platform::odbc::OdbcError);
    EXPECT_FALSE(ado.Connected());
}

// A connection that the ODBC layer makes again after the server ended it learns the kind again,
// as at every connect.
TEST(ADOConnectionExMariaDB, LearnsTheKindAgainWhenItConnectsAgain) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    OdbcSandbox sandbox;
    sandbox.AddMariaDbDriverAs("SQL Server (MariaDB)");
    sandbox.AddMariaDbDsn("ADOPERDIDA", "SQL Server (MariaDB)");
    TADOConnectionEx ado;
    ado.SetConnectionString("Provider=MSDASQL.1;Data Source=ADOPERDIDA");
    ado.Open();
    EXPECT_EQ(ado.Driver(), "SQLSERVER");
    // Clearing the kind makes sure that the "SQLSERVER" expected later can only come from
    // detection during the reconnect.
    ado.SetDriver("");

    // The server ends the connection, as when it restarts.
    platform::odbc::Connection& connection = ado.Connection();
    const std::string id = testsupport::QueryColumn(connection, "select connection_id()").at(0);
    {
        // A second connection ends the first one's server session by its id.
        platform::odbc::Connection admin;
        admin.Open("ADOPERDIDA", "", "");
        admin.Execute("KILL CONNECTION " + id);
    }
    // The failed statement marks the connection lost and clears the kind.
    EXPECT_THROW(connection.Execute("select 1"), platform::odbc::OdbcError);
    EXPECT_TRUE(connection.Lost());
    EXPECT_EQ(ado.Driver(), "");

    // The next query reconnects on its own, so the session id changes, and the kind is detected
    // again.
    EXPECT_NE(testsupport::QueryColumn(connection, "select connection_id()").at(0), id);
    EXPECT_TRUE(ado.Connected());
    EXPECT_EQ(ado.Driver(), "SQLSERVER");
}

// The kind comes from the user's data sources first and, for a data source only the machine
// defines, from the machine hive.
TEST(ADOConnectionEx, DetectionFallsBackToTheMachinesDataSources) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDriverAs("Oracle ODBC Driver");
    sandbox.AddSqliteDriverAs("SQL Server");
    const std::string file = sandbox.AddSqliteDsn("VORDAL");
    // MAQUINA exists only for the machine. AMBOS exists in both scopes with different drivers.
    sandbox.AddDsn("MAQUINA", "Oracle ODBC Driver", {{"Database", file}, {"NoCreat", "1"}},
                   OdbcSandbox::Scope::System);
    sandbox.AddDsn("AMBOS", "SQL Server", {{"Database", file}, {"NoCreat", "1"}});
    sandbox.AddDsn("AMBOS", "Oracle ODBC Driver", {{"Database", file}, {"NoCreat", "1"}},
                   OdbcSandbox::Scope::System);

    TADOConnectionEx machine;
    machine.SetConnectionString("Provider=MSDASQL.1;Data Source=MAQUINA");
    machine.Open();
    EXPECT_TRUE(machine.Connected());
    EXPECT_EQ(machine.Driver(), "ORACLE");

    TADOConnectionEx both;
    both.SetConnectionString("Provider=MSDASQL.1;Data Source=AMBOS");
    both.Open();
    EXPECT_EQ(both.Driver(), "SQLSERVER");  // the user's own definition wins
}

// A new DBConn is of kind kBDE. Given an empty name, Connect names the database "_" plus the
// alias, so "_aduana". A SQLite driver gives kind "", while an unknown alias makes Connect return
// false with kind "DEFAULT" and no connection.
TEST(DBConn, ConnectsAnAliasOrReportsFalse) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("aduana");
    auto db = DBConn::Create();
    EXPECT_EQ(db->kind(), DBConn::kBDE);
    db->SetAlias("aduana");
    db->SetUsuario("SYSDBA");
    db->SetPassword("tidewords");
    EXPECT_TRUE(db->Connect(""));
    EXPECT_EQ(db->DatabaseName(), "_aduana");
    EXPECT_EQ(db->driverKind(), "");
    ASSERT_NE(db->Connection(), nullptr);

    auto missing = DBConn::Create();
    missing->SetAlias("NOSUCH");
    EXPECT_FALSE(missing->Connect("__data_vordal"));
    EXPECT_EQ(missing->driverKind(), "DEFAULT");
    EXPECT_EQ(missing->Connection(), nullptr);

    // The same database name twice is refused, as the engine's session does.
    auto twice = DBConn::Create();
    twice->SetAlias("aduana");
    // "_ADUANA" matches the open "_aduana" without regard to case, so it is refused.
    EXPECT_FALSE(twice->Connect("_ADUANA"));

    auto ado = DBConn::Create();
    // With kind kADO, the connection string is built from password, user and alias, and the
    // database takes the name passed to Connect.
    ado->SetKind(DBConn::kADO);
    ado->SetAlias("aduana");
    ado->SetUsuario("sysdba");
    ado->SetPassword("tidewords");
    EXPECT_TRUE(ado->Connect("conexion"));
    EXPECT_EQ(ado->DatabaseName(), "conexion");
    ASSERT_NE(ado->AdoConnection(), nullptr);
    EXPECT_EQ(ado->AdoConnection()->ConnectionString(),
              "Provider=MSDASQL.1;Password=tidewords;Persist Security Info=True;User ID=sysdba;Data Source=aduana");
}

// DatabaseDriverKind scans the slots, so the last slot whose name matches exactly wins
// ("SQLSERVER" from slot 5). A name differing only in case gives "DEFAULT", which shows that this
// match, unlike Connect's refusal, is case-sensitive.
TEST(DBConn, DatabaseDriverKindLastSlotWinsExactName) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDriverAs("Oracle ODBC Driver");
    const std::string file = sandbox.AddSqliteDsn("VORDAL");
    sandbox.AddDsn("ORA", "Oracle ODBC Driver", {{"Database", file}});
    sandbox.AddDsn("ORA2", "SQL Server", {{"Database", file}});

    auto& slots = foundation::GlobalConnections();
    slots[0] = DBConn::Create();
    slots[0]->SetAlias("ORA");
    slots[0]->Connect("__base");
    slots[5] = DBConn::Create();
    slots[5]->SetAlias("ORA2");
    slots[5]->Connect("__base");  // refused as a duplicate, but it carries the name and kind
    EXPECT_EQ(foundation::DatabaseDriverKind("__base"), "SQLSERVER");
    EXPECT_EQ(foundation::DatabaseDriverKind("__BASE"), "DEFAULT");
    EXPECT_EQ(foundation::DatabaseDriverKind("otra"), "DEFAULT");
    // DBCarga and DBAduana are slots 0 and 1 of the same array.
    EXPECT_EQ(&foundation::DBCarga(), &slots[0]);
    EXPECT_EQ(&foundation::DBAduana(), &slots[1]);
    // Emptying the slots keeps this global state out of later tests.
    for (auto& s : slots) s.reset();
}

TEST(DBobj, ShowErrorUsesTheErrorBox) {
    auto boxes = std::make_shared<platform::ScriptedMessageBoxes>();
    // Messages go to a scripted box that records them. The previous boxes are restored before any
    // assertion, so a failed ASSERT cannot leave the script installed.
    auto previous = platform::SetMessageBoxes(boxes);
    foundation::DBobj::ShowError("No se Pudo conectar a Base de datos de Vordal");
    platform::SetMessageBoxes(previous);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes->shown()[0].text, "No se Pudo conectar a Base de datos de Vordal");
}

// The program may end with its connections still in their slots: the process must still end
// cleanly, whichever of the unit's objects was made first.
TEST(DBobjDeathTest, ConnectionsLeftInTheirSlotsEndTheProcessCleanly) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    sandbox.AddSqliteDsn("aduana");
    // The child fills slot 1 before slot 0 and exits with both connections open. Exit code 3 marks
    // a failed connect, so only a clean exit with code 0 passes.
    EXPECT_EXIT(
        {
            auto& carga = foundation::DBCarga();
            auto& aduana = foundation::DBAduana();
            aduana = DBConn::Create();
            aduana->SetAlias("aduana");
            carga = DBConn::Create();
            carga->SetAlias("VORDAL");
            if (!aduana->Connect("__aduana_dua") || !carga->Connect("__data_vordal")) std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
