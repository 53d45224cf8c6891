// Start-up of the real program: the alias from the command line, the access kind, the two
// databases, the owned tables and the configuration, and how a failed start ends.
#include "ProgramRun.h"

#include "platform/Files.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFalloCarga = "Error\tNo se Pudo conectar a Base de datos de Vordal";
const std::string kFalloAduana = "Error\tNo se pudo conectar a base de datos Maestra de Aduanas";

// The message of a failed connection: the fixed text, then the data source, its database when
// the data source names one, and the driver's reason (the log writes line breaks as "\n").
::testing::AssertionResult OneConnectionFailure(const std::vector<std::string>& messages, const std::string& fixed,
                                                 const std::string& alias, const std::string& database = {}) {
    if (messages.size() != 1) return ::testing::AssertionFailure() << messages.size() << " messages";
    const std::string& m = messages.front();
    std::string expected = fixed + "\\n\\nOrigen de datos: " + alias;
    if (!database.empty()) expected += "\\nBase de datos: " + database;
    expected += "\\nMotivo: ";
    if (!m.starts_with(expected)) return ::testing::AssertionFailure() << m << "\nexpected to start with " << expected;
    if (m.size() == expected.size()) return ::testing::AssertionFailure() << m << ": no reason";
    return ::testing::AssertionSuccess();
}

void BdeMode() {
    platform::CreateKey(platform::Hive::LocalMachine, "Software\\Borland\\Database Engine");
}

class StartupTest : public ::testing::Test {
protected:
    testsupport::OdbcSandbox sandbox;
};

TEST_F(StartupTest, NoArgumentsOpensAliasVordal) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    const auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    const auto objects = e2e::SqliteObjects(cargo);  // the global objects made their tables
    EXPECT_NE(std::find(objects.begin(), objects.end(), "nombresnavelos"), objects.end());
}

TEST_F(StartupTest, CargoDatabaseWithoutTheOtherSoftwaresTablesShowsTheFailingDialogAndGoesOn) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    sandbox.AddSqliteDsn("VORDAL");
    const auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The container master dialog and the container line dialog fill the container types when
    // they are created.
    ASSERT_EQ(run.messages.size(), 2U);
    for (const auto& message : run.messages) {
        EXPECT_TRUE(message.starts_with("Error\t")) << message;
        EXPECT_NE(message.find("tipo_cont"), std::string::npos) << message;
    }
}

TEST_F(StartupTest, AliasParameterIsUpperCasedAndTheLastOneWins) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    e2e::LoadCargoSchemaSqlite(sandbox.AddSqliteDsn("PRUEBA"));
    struct Case {
        std::vector<std::string> arguments;
        bool opens;
        std::string alias;  // the data source that failed
    };
    const std::vector<Case> cases = {
        {{"/alias=prueba"}, true, ""},
        {{"/ALIAS=X", "/Alias=Prueba"}, true, ""},
        {{"/ALIAS=PRUEBA", "/ALIAS=X"}, false, "X"},
        {{}, false, "VORDAL"},                     // VORDAL does not exist here
        {{"", "/ALIAS=PRUEBA"}, false, "VORDAL"},  // the scan stops at an empty parameter
        {{"otro", "/ALIAS=PRUEBA"}, true, ""},
    };
    for (const auto& c : cases) {
        const auto run = e2e::RunNavelos(e2e::RunOptions().Args(c.arguments));
        std::string label;
        for (const auto& a : c.arguments) label += "[" + a + "]";
        ASSERT_TRUE(run.finished) << label;
        EXPECT_EQ(run.exitCode, 0) << label;
        if (c.opens) {
            EXPECT_TRUE(run.messages.empty()) << label;
        } else {
            EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloCarga, c.alias)) << label;
        }
    }
}

TEST_F(StartupTest, EmptyAliasFailsWithoutCallingTheDriver) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    sandbox.AddSqliteDsn("VORDAL");
    const fs::path work = fs::path(sandbox.dir()) / "work";
    fs::create_directories(work);
    for (const char* mode : {"BDE", "ADO"}) {
        if (std::string(mode) == "ADO") {
            platform::DeleteKey(platform::Hive::LocalMachine, "Software\\Borland\\Database Engine");
        }
        const auto run = e2e::RunNavelos(e2e::RunOptions().Args({"/ALIAS"}).In(work.string()));
        ASSERT_TRUE(run.finished) << mode;
        EXPECT_EQ(run.exitCode, 0) << mode;
        EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloCarga, "")) << mode;
        // A driver asked for an empty data source would have made a database file here.
        EXPECT_TRUE(fs::is_empty(work)) << mode;
    }
}

TEST_F(StartupTest, MissingCustomsMasterEndsWithCodeOneBeforeTheCargoDatabase) {
    BdeMode();
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    const auto before = fs::last_write_time(cargo);
    const auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloAduana, "aduana"));
    EXPECT_TRUE(e2e::SqliteObjects(cargo).empty());
    EXPECT_EQ(fs::last_write_time(cargo), before);
}

TEST_F(StartupTest, MissingCargoDatabaseShowsTheMessageAndEndsWithoutTheMainWindow) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    // No NAVELOS_QUIT_WHEN_IDLE: the program ends by itself only when no message loop runs.
    const auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished) << "the program ran its message loop";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloCarga, "VORDAL"));
}

TEST_F(StartupTest, AdoModeOpensTheCargoDatabaseAloneAndFailsLikeBde) {
    // No engine key: ADO mode, no customs master database.
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(e2e::SqliteColumn(cargo, "select rut from configterminal"),
              std::vector<std::string>{"219999990012"});

    run = e2e::RunNavelos(e2e::RunOptions().Args({"/ALIAS=NADA"}).WithoutQuit());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloCarga, "NADA"));
}

TEST_F(StartupTest, UnknownAccessKindEndsLikeAFailedConnection) {
    BdeMode();
    platform::WriteString(platform::Hive::LocalMachine, "Software\\Quelvar\\navelos", "DBACCESS", "bde");
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    const auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished) << "the program ran its message loop";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.messages, std::vector<std::string>{kFalloCarga});
    EXPECT_TRUE(e2e::SqliteObjects(cargo).empty());
}

TEST_F(StartupTest, FreshDatabaseGetsEveryOwnedTableAndTheDefaultConfigurationOnce) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty());
    const auto objects = e2e::SqliteObjects(cargo);
    for (const char* name : {"nombresnavelos", "nombresnavelospx", "armadores", "armadorespx",
                             "servicios", "serviciospx", "navelos", "navelospx", "cntdescarga",
                             "cntdescargapx", "cntmaestro", "cntmaestropx", "configterminal"}) {
        EXPECT_NE(std::find(objects.begin(), objects.end(), name), objects.end()) << name;
    }
    EXPECT_EQ(e2e::SqliteColumn(cargo, "select rut from configterminal"),
              std::vector<std::string>{"219999990012"});

    // A second start finds everything and creates nothing.
    e2e::SqliteExec(cargo, "update configterminal set rut = '210000000018'");
    const std::string schema = e2e::SqliteSchema(cargo);
    run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(e2e::SqliteSchema(cargo), schema);
    EXPECT_EQ(e2e::SqliteColumn(cargo, "select rut from configterminal"),
              std::vector<std::string>{"210000000018"});
}

TEST_F(StartupTest, FailingCreationOfTheGlobalObjectsIsShownAndEndsStartUp) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    // A view in the way of the vessel-call table: its probe fails and so does its creation.
    e2e::SqliteExec(cargo, "create view navelos as select 1 as otro");
    const auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished) << "the program ran its message loop";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.messages.size(), 1U);
    EXPECT_TRUE(run.messages[0].starts_with("Error\t")) << run.messages[0];
    EXPECT_FALSE(run.messages[0].starts_with(kFalloCarga)) << run.messages[0];
    // The configuration was never loaded: the creation stopped at the vessel calls.
    const auto objects = e2e::SqliteObjects(cargo);
    EXPECT_EQ(std::find(objects.begin(), objects.end(), "configterminal"), objects.end());
}

// A first start cut off between the vessel-name table and its unique index: the next start makes
// the index. When another workstation stored a key twice in the meantime, start-up instead names
// the table and the key, changes nothing and ends.
TEST_F(StartupTest, AMissingUniqueKeyIndexIsMadeAndKeysHeldTwiceStopStartUp) {
    BdeMode();
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    // The other software's tables have no index of the program's kind: they stay as they are.
    e2e::SqliteExec(cargo, "drop index tarifasPX");
    const auto others = e2e::SqliteObjects(cargo);
    e2e::SqliteExec(cargo, "create table NOMBRESNAVELOS(idNombreBarco integer not null, NombreBarco varchar(30))");
    e2e::SqliteExec(cargo, "insert into NOMBRESNAVELOS values (1, 'MSC ARIANE'), (2, 'MSC ALBA'), (2, 'OTRO')");
    const std::string schema = e2e::SqliteSchema(cargo);

    auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.messages.size(), 1U);
    EXPECT_EQ(run.messages[0],
              "Error\tLa tabla NOMBRESNAVELOS no tiene su índice único NOMBRESNAVELOSPX y no se puede crear: "
              "la clave idNombreBarco 2 está en más de una fila.\\nNo se cambió nada. Deje cada clave en una "
              "sola fila y vuelva a abrir el programa.");
    EXPECT_EQ(e2e::SqliteSchema(cargo), schema);
    EXPECT_EQ(e2e::SqliteColumn(cargo, "select count(*) from NOMBRESNAVELOS"), std::vector<std::string>{"3"});

    e2e::SqliteExec(cargo, "delete from NOMBRESNAVELOS where NombreBarco = 'OTRO'");
    run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    // What the start made: the owned tables and their indexes, nothing else.
    std::vector<std::string> made;
    for (const auto& object : e2e::SqliteObjects(cargo)) {
        if (std::find(others.begin(), others.end(), object) == others.end()) made.push_back(object);
    }
    EXPECT_EQ(made, (std::vector<std::string>{"armadores", "armadorespx", "cntdescarga", "cntdescargamanifiesto",
                                              "cntdescargapx", "cntmaestro", "cntmaestrodescr", "cntmaestropx",
                                              "configterminal", "navelos", "navelospx", "nombresnavelos",
                                              "nombresnavelospx", "servicios", "serviciospx"}));
    EXPECT_EQ(e2e::SqliteColumn(cargo, "select NombreBarco from NOMBRESNAVELOS order by idNombreBarco"),
              (std::vector<std::string>{"MSC ARIANE", "MSC ALBA"}));
}

// A machine settings file that cannot be read or understood is named at start-up, which ends
// with exit code 1 instead of falling back to another access kind.
TEST_F(StartupTest, DamagedMachineSettingsAreReportedAndEndStartUp) {
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    const std::string schema = e2e::SqliteSchema(cargo);
    const std::string machine = sandbox.machineSettingsPath();
    std::string randomBytes;
    for (int i = 0; i < 2048; ++i) randomBytes += static_cast<char>((i * 40503 + 7) % 256);
    for (const char* kind : {"random bytes", "a folder"}) {
        SCOPED_TRACE(kind);
        fs::remove_all(machine);
        if (std::string(kind) == "a folder") {
            fs::create_directory(machine);
        } else {
            std::ofstream(machine, std::ios::binary) << randomBytes;
        }
        const auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
        ASSERT_TRUE(run.finished) << "the program ran its message loop";
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.messages.size(), 1U);
        EXPECT_TRUE(run.messages[0].starts_with("Error\t")) << run.messages[0];
        EXPECT_NE(run.messages[0].find(machine), std::string::npos) << run.messages[0];
        EXPECT_EQ(e2e::SqliteSchema(cargo), schema);  // no database was opened
    }
    // A missing file is no setting at all, as before: ADO mode opens the cargo database.
    fs::remove_all(machine);
    const auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
}

// A machine settings file holding a key far deeper than the store takes is a damaged one: start-up
// names the file and the line, and ends with exit code 1, without taking memory as the key's
// depth times its length.
TEST_F(StartupTest, MachineSettingsWithAKeyTooDeepAreReportedAndEndStartUp) {
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    const std::string schema = e2e::SqliteSchema(cargo);
    const std::string machine = sandbox.machineSettingsPath();
    std::string deep = "[k0";
    for (int i = 1; i < 10000; ++i) deep += "\\k" + std::to_string(i);
    std::ofstream(machine, std::ios::binary) << "[Software\\Quelvar\\navelos]\n\"DBACCESS\"=\"ADO\"\n\n"
                                             << deep << "]\n\"v\"=\"1\"\n";
    const auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished) << "the program ran its message loop";
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.messages.size(), 1U);
    EXPECT_EQ(run.messages[0], "Error\tEl archivo de configuración " + machine +
                                   " está dañado (línea 4: clave de más de 512 niveles)");
    EXPECT_EQ(e2e::SqliteSchema(cargo), schema);  // no database was opened
}

// A machine settings file saved by a Windows editor, with a byte-order mark before its first
// line, is read like any other: here it chooses BDE mode, which needs the customs master database
// that ADO mode never opens.
TEST_F(StartupTest, MachineSettingsWithAByteOrderMarkAreRead) {
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    const std::string machine = sandbox.machineSettingsPath();
    const std::string text =
        "\xEF\xBB\xBF[Software\\Borland\\Database Engine]\r\n\r\n"
        "[Software\\Quelvar\\navelos]\r\n\"DBACCESS\"=\"BDE\"\r\n";
    std::ofstream(machine, std::ios::binary) << text;
    auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloAduana, "aduana"));

    sandbox.AddSqliteDsn("aduana");
    run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(machine, after));
    EXPECT_EQ(after, text);
}

// A customs master file that is no database is reported at start-up; a cargo file of zero bytes
// is refused before the program puts a table into it.
TEST_F(StartupTest, FilesThatAreNoDatabaseAreReportedAtStartUp) {
    BdeMode();
    const std::string customs = sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    fs::copy_file(customs, customs + ".sano");
    std::ofstream(customs, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloAduana, "aduana", customs));

    fs::rename(customs + ".sano", customs);
    std::ofstream(cargo, std::ios::binary | std::ios::trunc).close();
    fs::remove(cargo + "-wal");
    fs::remove(cargo + "-shm");
    run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(OneConnectionFailure(run.messages, kFalloCarga, "VORDAL", cargo));
    EXPECT_EQ(fs::file_size(cargo), 0U);
}

}  // namespace
