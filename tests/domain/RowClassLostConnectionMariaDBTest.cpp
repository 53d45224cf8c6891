// Row classes on the shared server when the connection is lost at the worst moment: a table
// probe at start-up, and a key refused (another workstation took it) right before the server
// went away.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "domain/b_Barco.h"
#include "domain/b_NombreBarco.h"
#include "foundation/ADOConnectionEx.h"
#include "platform/Odbc.h"
#include "support/CuttingRelay.h"
#include "support/OdbcSandbox.h"
#include "support/RestartableMariaDb.h"

namespace {

using platform::odbc::OdbcError;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::unique_ptr<foundation::TADOConnectionEx> Open(const std::string& dsn) {
    auto ado = std::make_unique<foundation::TADOConnectionEx>();
    ado->SetConnectionString("Provider=MSDASQL.1;Password=;Persist Security Info=True;User ID=;Data Source=" + dsn);
    ado->Open();
    return ado;
}

long long Count(platform::odbc::Connection& connection, const std::string& sql) {
    platform::odbc::Statement st(connection);
    st.Execute(sql);
    if (!st.Fetch()) return -1;
    return st.row().at(0).integer;
}

// The server restarts while the program is connected; its next start-up probe meets the lost
// connection. It reports that connection, runs nothing else (above all no "create table" of a
// table that is there), and the start after it finds the table as it was.
TEST(RowClassLostConnectionMariaDB, AProbeThatMeetsALostConnectionReportsItAndCreatesNothing) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
    testsupport::RestartableMariaDb server;
    ASSERT_TRUE(server.started()) << server.failure();
    testsupport::OdbcSandbox sandbox;
    sandbox.AddMariaDbDsn("CARGA");
    auto ado = Open("CARGA");
    { domain::Barco first(*ado); }
    platform::odbc::Connection& connection = ado->Connection();
    connection.Execute("insert into navelos (idBarco, Viaje) values (1, '124E')");

    server.Stop();
    server.Start();
    std::vector<std::string> run;
    connection.SetStatementObserver([&run](const std::string& sql) { run.push_back(sql); });
    try {
        domain::Barco second(*ado);
        ADD_FAILURE() << "the probe took the lost connection for a missing table";
    } catch (const OdbcError& error) {
        EXPECT_TRUE(platform::odbc::IsConnectionLost(error)) << error.what();
        EXPECT_EQ(std::string(error.what()).find("already exists"), std::string::npos) << error.what();
    }
    EXPECT_EQ(run, std::vector<std::string>{"select * from navelos"});

    run.clear();
    domain::Barco third(*ado);
    for (const auto& sql : run) EXPECT_EQ(sql.rfind("select", 0), 0u) << sql;
    third.Cargar(1);
    EXPECT_EQ(third.Viaje, "124E");
}

// Another workstation takes the key this one read as free; the server refuses this one's insert
// and goes away right after answering (a relay passes the refusal on and closes the connection).
// What reaches the operator is the lost connection, not the refusal; nothing of the save is
// stored, and the next "Aceptar" stores the name once under the next key.
TEST(RowClassLostConnectionMariaDB, AKeyRefusedRightBeforeTheServerWentAwayIsReportedAsTheLostConnection) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
    testsupport::OdbcSandbox sandbox;
    const std::string database = sandbox.AddMariaDbDsn("CARGA");
    testsupport::CuttingRelay relay(Env("NAVELOS_MARIADB_HOST"), std::stoi(Env("NAVELOS_MARIADB_PORT")));
    sandbox.AddMariaDbDsnThrough("CARGA_RELE", database, relay.port());
    auto otro = Open("CARGA");
    domain::NombreBarco otroPuesto(*otro);
    auto este = Open("CARGA_RELE");
    domain::NombreBarco estePuesto(*este);

    // Right before this workstation's key insert runs, the other one takes that key, and the
    // refusal it gets is the server's last word.
    este->Connection().SetStatementObserver([&](const std::string& sql) {
        const std::string insert = "insert into NOMBRESNAVELOS(idNombreBarco)\nvalues(";
        if (sql.rfind(insert, 0) != 0 || relay.cuts() > 0) return;
        const std::string key = sql.substr(insert.size(), sql.find(')', insert.size()) - insert.size());
        otro->Connection().Execute("insert into NOMBRESNAVELOS values (" + key + ", 'OTRO PUESTO')");
        relay.CutAfterError(1062);  // ER_DUP_ENTRY
    });
    estePuesto.Limpiar();
    estePuesto.nombre = "MSC ARIANE";
    try {
        estePuesto.Grabar();
        ADD_FAILURE() << "the save went through";
    } catch (const OdbcError& error) {
        EXPECT_TRUE(platform::odbc::IsConnectionLost(error)) << error.what();
        EXPECT_EQ(std::string(error.what()).find("Duplicate"), std::string::npos) << error.what();
    }
    ASSERT_EQ(relay.cuts(), 1) << "the refusal never came";
    EXPECT_EQ(estePuesto.id, 0);
    EXPECT_EQ(Count(otro->Connection(), "select count(*) from NOMBRESNAVELOS"), 1);

    estePuesto.Grabar();
    EXPECT_EQ(estePuesto.id, 2);
    EXPECT_EQ(Count(otro->Connection(), "select count(*) from NOMBRESNAVELOS where NombreBarco = 'MSC ARIANE'"), 1);
}

}  // namespace
