// Start-up of the real program: the alias from the command line, the access kind, the two
// databases, the owned tables and the configuration, and how a failed start ends.
#include "ProgramRun.h"

#include "platform/Settings.h"
#include "support/OdbcSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFalloCarga = "Error\tNo se Pudo conectar a Base de datos de Vordal";
const std::string kFalloAduana = "Error\tNo se pudo conectar a base de datos Maestra de Aduanas";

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
    };
    const std::vector<Case> cases = {
        {{"/alias=prueba"}, true},
        {{"/ALIAS=X", "/Alias=Prueba"}, true},
        {{"/ALIAS=PRUEBA", "/ALIAS=X"}, false},
        {{}, false},                               // VORDAL does not exist here
        {{"", "/ALIAS=PRUEBA"}, false},             // the scan stops at an empty parameter
        {{"otro", "/ALIAS=PRUEBA"}, true},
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
            EXPECT_EQ(run.messages, std::vector<std::string>{kFalloCarga}) << label;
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
        EXPECT_EQ(run.messages, std::vector<std::string>{kFalloCarga}) << mode;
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
    EXPECT_EQ(run.messages, std::vector<std::string>{kFalloAduana});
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
    EXPECT_EQ(run.messages, std::vector<std::string>{kFalloCarga});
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
    EXPECT_EQ(run.messages, std::vector<std::string>{kFalloCarga});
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
    EXPECT_NE(run.messages[0], kFalloCarga);
    // The configuration was never loaded: the creation stopped at the vessel calls.
    const auto objects = e2e::SqliteObjects(cargo);
    EXPECT_EQ(std::find(objects.begin(), objects.end(), "configterminal"), objects.end());
}

}  // namespace
