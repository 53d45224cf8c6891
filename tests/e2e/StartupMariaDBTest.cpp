// The program on a shared MariaDB server: the cargo data source points at it, the customs master
// stays on its SQLite file.
#include "ProgramRun.h"

#include "platform/Odbc.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Column(const std::string& dsn, const std::string& sql) {
    const char* user = std::getenv("NAVELOS_MARIADB_USER");
    const char* password = std::getenv("NAVELOS_MARIADB_PASSWORD");
    platform::odbc::Connection connection;
    connection.Open(dsn, user != nullptr ? user : "", password != nullptr ? password : "");
    platform::odbc::Statement statement(connection);
    statement.Execute(sql);
    std::vector<std::string> rows;
    while (statement.Fetch()) {
        const auto& value = statement.row().at(0);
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

    auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    const auto tables = Column("VORDAL", "select lower(table_name) from information_schema.tables "
                                         "where table_schema = database() order by 1");
    EXPECT_EQ(tables, (std::vector<std::string>{"armadores", "cntdescarga", "cntmaestro",
                                                "configterminal", "navelos", "nombresnavelos",
                                                "servicios"}));
    EXPECT_EQ(Column("VORDAL", "select rut from configterminal"),
              std::vector<std::string>{"219999990012"});

    run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_EQ(Column("VORDAL", "select count(*) from configterminal"), std::vector<std::string>{"1"});
}

}  // namespace
