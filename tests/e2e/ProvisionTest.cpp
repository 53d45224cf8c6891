// The embedded default of the run command: provisioned once under the data folder, never touching
// what exists, and navelos starts on it.
#include "ProgramRun.h"

#include "platform/Settings.h"
#include "support/OdbcSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> EnvLines(const std::string& output) {
    std::map<std::string, std::string> values;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ProvisionTest, EmbeddedDefaultIsMadeOnceAndNavelosStartsOnIt) {
    testsupport::OdbcSandbox sandbox;  // private settings, drive root and ODBC world to replace
    const std::string data = sandbox.dir() + "/data";
    const std::string script = NAVELOS_SOURCE_DIR "/scripts/provision-default";
    auto first = e2e::RunCommand({script}, {"NAVELOS_DATA_DIR=" + data});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto env = EnvLines(first.output);
    ASSERT_EQ(env.size(), 4U) << first.output;
    EXPECT_EQ(env.at("ODBCSYSINI"), data + "/odbc");
    EXPECT_EQ(env.at("ODBCINI"), data + "/odbc/odbc-user.ini");
    EXPECT_EQ(env.at("NAVELOS_MACHINE_SETTINGS"), data + "/machine.reg");
    // The folder the program starts in holds the shipped templates.
    EXPECT_EQ(env.at("NAVELOS_WORK_DIR"), data + "/work");
    for (const char* name : {"ListadoBase.ods", "descarga.html"}) {
        EXPECT_EQ(fs::file_size(data + "/work/" + name), fs::file_size(NAVELOS_SOURCE_DIR "/templates/" + std::string(name)))
            << name;
    }

    const std::string cargo = data + "/db/VORDAL.sqlite";
    const std::string aduana = data + "/db/aduana.sqlite";
    const auto cargoTables = e2e::SqliteObjects(cargo);
    for (const char* table : {"manifiestos", "recintos", "merc_peli", "tipo_cont", "tarifas"}) {
        EXPECT_TRUE(Has(cargoTables, table)) << table;
    }
    EXPECT_NE(e2e::SqliteColumn(cargo, "select count(*) from recintos"), std::vector<std::string>{"0"});
    // The default tariffs: by days and TEU, percentage of CIF, flat, for both manifest types.
    EXPECT_EQ(e2e::SqliteColumn(cargo, "select distinct tipo_manif || '/' || calc_teus from tarifas "
                                       "where calc_teus in (1, 2, 3) order by 1"),
              (std::vector<std::string>{"0/1", "0/2", "0/3", "1/1", "1/2", "1/3"}));
    EXPECT_FALSE(Has(cargoTables, "navelos"));  // the program makes its own tables
    EXPECT_TRUE(Has(e2e::SqliteObjects(aduana), "dua00132"));

    // Point the program at the provisioned world, the way the run command does.
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    // One mail client, for mail through the desktop's compose window.
    EXPECT_EQ(platform::SubKeys(platform::Hive::LocalMachine, "SOFTWARE\\Clients\\Mail"),
              std::vector<std::string>{"Correo del escritorio"});
    auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty()) << run.messages.front();
    EXPECT_TRUE(Has(e2e::SqliteObjects(cargo), "navelos"));  // BDE mode on VORDAL and aduana

    // A second provisioning keeps everything that exists.
    e2e::SqliteExec(cargo, "insert into NOMBRESNAVELOS values (1, 'MSC ALFA')");
    const std::string schema = e2e::SqliteSchema(cargo);
    const auto dsnFile = fs::last_write_time(data + "/odbc/odbc-user.ini");
    const auto hive = fs::last_write_time(data + "/machine.reg");
    auto second = e2e::RunCommand({script}, {"NAVELOS_DATA_DIR=" + data});
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(EnvLines(second.output), env);
    EXPECT_EQ(e2e::SqliteSchema(cargo), schema);
    EXPECT_EQ(e2e::SqliteColumn(cargo, "select NombreBarco from NOMBRESNAVELOS"),
              std::vector<std::string>{"MSC ALFA"});
    EXPECT_EQ(fs::last_write_time(data + "/odbc/odbc-user.ini"), dsnFile);
    EXPECT_EQ(fs::last_write_time(data + "/machine.reg"), hive);
}

TEST(ProvisionTest, RunCommandWithoutADisplaySaysSoInOneLine) {
    const auto result = e2e::RunCommand(
        {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "bash", "-c",
         std::string(NAVELOS_SOURCE_DIR "/scripts/run") + " 2>&1"},
        {});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_NE(result.output.find("display"), std::string::npos) << result.output;
}

}  // namespace
