// The program on a shared MariaDB server: the cargo data source points at it, the customs master
// stays on its SQLite file.
#include "ProgramRun.h"

#include "platform/Odbc.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Gives an empty string for an unset variable, so the ODBC logins get empty user and password text
// instead of a null pointer.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Opens a fresh ODBC connection on each call and returns the first column of every fetched row as
// text, so callers can compare results with string vectors.
std::vector<std::string> Column(const std::string& dsn, const std::string& sql) {
    platform::odbc::Connection connection;
    connection.Open(dsn, Env("NAVELOS_MARIADB_USER"), Env("NAVELOS_MARIADB_PASSWORD"));
    platform::odbc::Statement statement(connection);
    statement.Execute(sql);
    std::vector<std::string> rows;
    while (statement.Fetch()) {
        const auto& value = statement.row().at(0);
        // Integer cells are turned into decimal text, so that count(*) compares as "1".
        rows.push_back(value.kind == platform::odbc::Value::Kind::Integer ? std::to_string(value.integer)
                                                                          : value.text);
    }
    return rows;
}

TEST(StartupMariaDBTest, CargoDatabaseOnAServerGetsItsTablesOnce) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    testsupport::OdbcSandbox sandbox;
    platform::CreateKey(platform::Hive::LocalMachine, "Software\\Borland\\Database Engine");
    sandbox.AddSqliteDsn("aduana");
    sandbox.AddMariaDbDsn("VORDAL");
    e2e::LoadCargoSchemaMariaDb("VORDAL", Env("NAVELOS_MARIADB_USER"), Env("NAVELOS_MARIADB_PASSWORD"));
    // Lower-cased and sorted names, so the check does not depend on how the server stores letter
    // case and matches the alphabetical list below.
    const auto Tables = [] {
        return Column("VORDAL", "select lower(table_name) from information_schema.tables "
                                "where table_schema = database() order by 1");
    };
    // The tables already in the database before the program runs, that is, those the schema loader
    // made.
    const auto others = Tables();

    auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // front() is read only when the expectation fails, which means the list is not empty.
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    // The tables the program made: those that are there now and were not before.
    std::vector<std::string> made;
    // The kept names stay in the sorted order of Tables().
    for (const auto& table : Tables()) {
        if (std::find(others.begin(), others.end(), table) == others.end()) made.push_back(table);
    }
    EXPECT_EQ(made, (std::vector<std::string>{"armadores", "cntdescarga", "cntmaestro",
                                              "configterminal", "navelos", "nombresnavelos",
                                              "servicios"}));
    // The first start writes one default configuration row with this rut.
    EXPECT_EQ(Column("VORDAL", "select rut from configterminal"),
              std::vector<std::string>{"219999990012"});

    // A second start must find the tables and create nothing, leaving exactly one configuration
    // row.
    run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_EQ(Column("VORDAL", "select count(*) from configterminal"), std::vector<std::string>{"1"});
}

// A server that tells table names apart by letter case (lower_case_table_names = 0) is refused
// when the program connects, with a message naming the setting, instead of statements failing
// later with unknown columns.
TEST(StartupMariaDBTest, ServerThatTellsTableNamesByCaseIsRefused) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    // A separate server started with the case-sensitive table-name setting, so the shared test
    // server is left as it is.
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_LOWER_CASE_TABLE_NAMES=0"});
    ASSERT_TRUE(server.started()) << server.output();

    testsupport::OdbcSandbox sandbox;
    platform::CreateKey(platform::Hive::LocalMachine, "Software\\Borland\\Database Engine");
    sandbox.AddSqliteDsn("aduana");
    sandbox.AddDsn("VORDAL", "MariaDB Unicode",
                   {{"Server", "127.0.0.1"},
                    {"Port", server.Value("NAVELOS_MARIADB_PORT")},
                    {"Database", "navelos"},
                    {"User", Env("NAVELOS_MARIADB_USER")},
                    {"Password", Env("NAVELOS_MARIADB_PASSWORD")},
                    {"CHARSET", "utf8mb4"}});
    // Without the quit option, the program has to end on its own: the refused connection stops
    // start-up before the main window.
    const auto run = e2e::RunNavelos(e2e::RunOptions().WithoutQuit());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // Only the connection failure is shown, with no later errors from statements.
    ASSERT_EQ(run.messages.size(), 1U);
    EXPECT_TRUE(run.messages[0].starts_with("Error\tNo se Pudo conectar a Base de datos de Vordal")) << run.messages[0];
    EXPECT_NE(run.messages[0].find("lower_case_table_names"), std::string::npos) << run.messages[0];
}

}  // namespace
