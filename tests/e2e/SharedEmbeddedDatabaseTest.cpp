// The embedded default database of an office that holds rows, written by another program while
// the program runs: the program's own start-up in this process (every global object made, its
// tables probed, the configuration loaded), `sqlite3` as the other program.
#include "ProgramRun.h"
#include "StartupInProcess.h"
#include "app/objetos.h"
#include "app/tablas.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_booking.h"
#include "foundation/DBobj.h"
#include "platform/Items.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(NAVELOS_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `sqlite3` on the file, as another program: its exit code and what it printed.
e2e::CommandResult Sqlite3(const std::string& path, const std::string& sql) {
    return e2e::RunCommand({"sqlite3", path, sql}, {});
}

TEST(SharedEmbeddedDatabaseTest, AfterAnotherProgramWroteTheRunningProgramSeesItAndSaves) {
    testsupport::OdbcSandbox sandbox;
    platform::CreateKey(platform::Hive::LocalMachine, "Software\\Borland\\Database Engine");
    sandbox.AddSqliteDsn("aduana");
    const std::string cargo = sandbox.AddSqliteDsn("VORDAL");
    e2e::LoadCargoSchemaSqlite(cargo);
    e2e::SqliteExec(cargo, SourceFile("db/sqlite/booking-schema.sql"));
    e2e::SqliteExec(cargo, SourceFile("db/sqlite/booking-seed.sql"));

    // A first start makes the program's tables; then the office's rows: names, a vessel call,
    // a container line (the configuration holds the one the first start wrote).
    const auto first = e2e::RunNavelos();
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.exitCode, 0);
    e2e::SqliteExec(cargo,
                    "insert into NOMBRESNAVELOS values (1, 'MSC ARIANE');"
                    "insert into armadores values (1, 'MSC');"
                    "insert into servicios values (1, 'SUDAMERICA');"
                    "insert into navelos (idBarco, IDNombreBarco, idArmador, idServicio, Viaje, Tipo) "
                    "values (1, 1, 1, 1, '024W', 1);"
                    "insert into cntdescarga (Id, Manifiesto, Numero) values (1, 1, 'MSCU1234565');");

    // The program starts and sits idle.
    const e2e::StartupInProcess started;
    ASSERT_TRUE(started.boxes().shown().empty()) << started.boxes().shown().front().text;
    ASSERT_TRUE(app::ObjetosCreados());

    // Another program changes the booking's shipper and adds a vessel name.
    const auto write = Sqlite3(cargo,
                               "update booking set Shipper = 'Nuevo Embarcador S.A.' where ID = 1;"
                               "insert into NOMBRESNAVELOS values (2, 'DEL OTRO PROGRAMA');");
    ASSERT_EQ(write.exitCode, 0) << write.output;
    // Seen from outside, the idle program holds no snapshot: a checkpoint empties the log.
    const auto checkpoint = Sqlite3(cargo, "PRAGMA wal_checkpoint(TRUNCATE);");
    ASSERT_EQ(checkpoint.exitCode, 0) << checkpoint.output;
    EXPECT_TRUE(checkpoint.output.starts_with("0|")) << checkpoint.output;  // busy flag 0

    // "Booking" > "Cargar" shows the new shipper.
    app::oBooking->Cargar(1);
    EXPECT_EQ(app::oBooking->Shipper, "Nuevo Embarcador S.A.");
    // "Nombres" > "Nuevo" stores the name under the key after the other program's.
    domain::NombreBarco& names = *app::oNombreBarco;
    names.Limpiar();
    names.nombre = "MIO";
    try {
        names.Grabar();
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    EXPECT_EQ(names.id, 3);
    platform::ComboItems items;
    names.LlenarCombo(items);
    std::vector<std::string> shown;
    for (const auto& item : items.items) shown.push_back(item.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"DEL OTRO PROGRAMA", "MIO", "MSC ARIANE"}));

    // And the other program sees what this one stored.
    const auto read = Sqlite3(cargo, "select NombreBarco from NOMBRESNAVELOS where idNombreBarco = 3;");
    EXPECT_EQ(read.output, "MIO\n");
}

}  // namespace
