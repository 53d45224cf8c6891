/*
 * Tests the container master record MaestroCNT over cntmaestro on both database engines. A new
 * record is saved in three steps inside one transaction: read the largest id, insert a row holding
 * only the next key, then update every column of it. An existing id is saved by the update alone.
 * The tests pin the exact SQL text through the recorder of the cargo connection, check the values
 * read back, and cover what happens when the update or the key insert is refused.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineasDb.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_imo.h"
#include "platform/Odbc.h"
#include "support/SqlQueries.h"

namespace {

using domain::MaestroCNT;
using lineastest::LineasDb;
using lineastest::Motor;

class MaestroCntTest : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override {
        if (GetParam() == Motor::MariaDB && !testsupport::MariaDbAvailable())
            GTEST_SKIP() << "MariaDB test server not running";
        db = std::make_unique<LineasDb>(GetParam());
        imos = std::make_unique<domain::Imo>(db->Nombre());
        // The container lines create cntmaestro; the master class neither probes nor creates it.
        lineas = std::make_unique<domain::ContenedorDescarga>(db->Nombre(), *imos);
        maestro = std::make_unique<MaestroCNT>(db->Nombre());
    }

    // Limpiar clears the record, id included, so Grabar takes a new key; the helper returns the id
    // it assigned, which is 1 on an empty table.
    int Nuevo(const std::string& numero, int armador, int cliente = 0, int tipo = 0) {
        maestro->Limpiar();
        maestro->Descr = numero;
        maestro->armador = armador;
        maestro->cliente = cliente;
        maestro->tipo = tipo;
        maestro->Grabar();
        return maestro->id;
    }

    std::unique_ptr<LineasDb> db;
    std::unique_ptr<domain::Imo> imos;
    std::unique_ptr<domain::ContenedorDescarga> lineas;
    std::unique_ptr<MaestroCNT> maestro;
};

TEST_P(MaestroCntTest, ARowWithOnlyNumberAndShipownerStoresZerosAndAFullRowSurvives) {
    auto& grabadas = db->Grabadora();
    // On the empty table the largest id is null, so the first key is 1; the update writes zero or
    // an empty string for every field the helper left unset.
    EXPECT_EQ(Nuevo("ABCU-123456-7", 5), 1);
    db->DetenerGrabadora();
    ASSERT_EQ(grabadas.size(), 3u);
    EXPECT_EQ(grabadas[0], "select max(id) as maxid from cntmaestro");
    EXPECT_EQ(grabadas[1], lineastest::Lineas({"insert into cntmaestro(ID)", "values(1)"}));
    EXPECT_EQ(grabadas[2],
              lineastest::Lineas({"update cntmaestro set", "Descr = 'ABCU-123456-7'",
                                  ", armador = 5", ", cliente = 0", ", tipo = 0", ", tara = 0",
                                  ", wMax = 0", ", obs = ''", ", fecha_Manufactura = 0",
                                  "where id = 1"}));

    MaestroCNT otro(db->Nombre());
    otro.CargarPorDescr("ABCU-123456-7");
    EXPECT_EQ(otro.id, 1);
    EXPECT_EQ(otro.armador, 5);
    EXPECT_EQ(otro.cliente, 0);
    EXPECT_EQ(otro.obs, "");

    // Saving again with id 1 takes no new key: the row is updated in place, and the apostrophe in
    // obs comes back unchanged.
    otro.cliente = 2;
    otro.tipo = 3;
    otro.tara = 2150.5;
    otro.wMax = 30480;
    otro.obs = "Reparado en 'Montecon'";
    otro.fecha_Manufactura = 45356.75;  // 5 March 2024, 18:00
    otro.Grabar();
    EXPECT_EQ(otro.id, 1);
    maestro->Cargar(1);
    EXPECT_EQ(maestro->Descr, "ABCU-123456-7");
    EXPECT_EQ(maestro->cliente, 2);
    EXPECT_EQ(maestro->tipo, 3);
    EXPECT_DOUBLE_EQ(maestro->tara, 2150.5);
    EXPECT_DOUBLE_EQ(maestro->wMax, 30480);
    EXPECT_EQ(maestro->obs, "Reparado en 'Montecon'");
    EXPECT_DOUBLE_EQ(maestro->fecha_Manufactura, 45356.75);
    EXPECT_EQ(db->Entero("select count(*) from cntmaestro"), 1);
}

// The key insert and the update are one transaction: an update that fails leaves no row holding
// only its key, and the record keeps no key.
TEST_P(MaestroCntTest, AFailingUpdateLeavesNoRowHoldingOnlyItsKey) {
    // A trigger refuses any update that sets obs to FAIL. SQLite raises an abort and MariaDB
    // signals a user error, each failing the update after the key insert has succeeded.
    if (GetParam() == Motor::SQLite) {
        db->Ejecutar("create trigger refuse before update on cntmaestro when new.obs = 'FAIL' "
                     "begin select raise(abort, 'refused'); end");
    } else {
        db->Ejecutar("create trigger refuse before update on cntmaestro for each row begin "
                     "if new.obs = 'FAIL' then signal sqlstate '45000' set message_text = 'refused'; "
                     "end if; end");
    }
    maestro->Limpiar();
    maestro->Descr = "ABCU-123456-7";
    maestro->obs = "FAIL";
    EXPECT_THROW(maestro->Grabar(), std::exception);
    // The refused save leaves the record's id at 0 and the table empty, so the key insert was
    // rolled back along with the update.
    EXPECT_EQ(maestro->id, 0);
    EXPECT_EQ(db->Entero("select count(*) from cntmaestro"), 0);

    // The connection goes on: the same record without the refused value is stored under key 1.
    maestro->obs = "bien";
    maestro->Grabar();
    // Key 1 is free again because the rolled-back insert left nothing behind.
    EXPECT_EQ(maestro->id, 1);
    EXPECT_EQ(db->Entero("select count(*) from cntmaestro where descr = 'ABCU-123456-7'"), 1);
}

// A new key is taken again only when another workstation took it first (the largest key moved);
// a refusal about anything else is reported at once and leaves no row.
TEST_P(MaestroCntTest, ARefusalThatIsNotAboutTheKeyIsReportedAtOnce) {
    if (GetParam() != Motor::SQLite) GTEST_SKIP() << "an index on an expression: SQLite";
    // Every row that holds only its key counts as the same empty number: the key insert of the
    // second new record is refused, though its key is free.
    db->Conexion().Execute("create unique index cntmaestroVacio on cntmaestro (coalesce(descr, ''))");
    // The first record stores an empty number under key 1, so the index already holds the empty
    // value.
    EXPECT_EQ(Nuevo("", 5), 1);
    auto& grabadas = db->Grabadora();
    // The second save inserts key 2 with no number, which the index refuses as a second empty
    // value. The largest id is still 1, so Grabar reports the refusal instead of retrying with a
    // new key.
    EXPECT_THROW(Nuevo("ABCU-123456-7", 6), platform::odbc::OdbcError);
    db->DetenerGrabadora();
    EXPECT_EQ(maestro->id, 0);
    // Read once for the key, once more to see that nobody took it.
    const auto maxReads = std::count(grabadas.begin(), grabadas.end(), "select max(id) as maxid from cntmaestro");
    EXPECT_EQ(maxReads, 2);
    // No transaction stays open after the refusal, and the count goes through the cargo connection
    // itself to show that it still works.
    EXPECT_EQ(db->Conexion().TransactionDepth(), 0);
    EXPECT_EQ(std::stoi(testsupport::QueryColumn(db->Conexion(), "select count(*) from cntmaestro").at(0)), 1);
}

TEST_P(MaestroCntTest, LookupsCompareTheNumberExactly) {
    const int id = Nuevo("ABCU-123456-7", 5);
    EXPECT_TRUE(maestro->Existe("ABCU-123456-7"));
    // Existe and ObtenerId match the number exactly: without its dashes the same container is not
    // found, and ObtenerId gives 0.
    EXPECT_FALSE(maestro->Existe("ABCU1234567"));
    EXPECT_EQ(maestro->ObtenerId("ABCU-123456-7"), id);
    EXPECT_EQ(maestro->ObtenerId("ABCU1234567"), 0);
    // A number with an apostrophe is sent with the apostrophe doubled and finds nothing. The
    // failed load leaves the record cleared, with id 0 and an empty Descr, so the next Grabar
    // inserts under key id + 1.
    maestro->CargarPorDescr("O'NEIL");
    EXPECT_EQ(maestro->id, 0);
    EXPECT_EQ(maestro->Descr, "");
    maestro->Descr = "MSCU-000001-0";
    maestro->Grabar();
    EXPECT_EQ(maestro->id, id + 1);
}

TEST_P(MaestroCntTest, LlenarComboFiltersInTheGivenOrder) {
    const int a = Nuevo("ZZZU-000009-1", 5, 2, 1);
    const int b = Nuevo("AAAU-000001-1", 5, 0, 1);
    const int c = Nuevo("MMMU-000005-5", 7, 2, 1);

    platform::ComboItems combo;
    // The arguments filter by cliente, tipo and armador in that order, with zero meaning no
    // filter; rows come sorted by number, and no item is selected.
    maestro->LlenarCombo(combo, 0, 0, 0);
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{
                               {"AAAU-000001-1", b}, {"MMMU-000005-5", c}, {"ZZZU-000009-1", a}}));
    EXPECT_EQ(combo.itemIndex, -1);
    maestro->LlenarCombo(combo, 0, 0, 5);
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{{"AAAU-000001-1", b},
                                                            {"ZZZU-000009-1", a}}));

    auto& grabadas = db->Grabadora();
    maestro->LlenarCombo(combo, 2, 0, 5);
    db->DetenerGrabadora();
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{{"ZZZU-000009-1", a}}));
    ASSERT_EQ(grabadas.size(), 1u);
    // The where clause starts from id = id, which is true for every row, so each non-zero filter
    // appends an and; tipo 0 adds nothing.
    EXPECT_EQ(grabadas[0], lineastest::Lineas({"select id, descr from cntmaestro", "where id = id",
                                               "and Armador = 5", "And Cliente = 2",
                                               "Order By Descr;"}));
    // All three filters at once: cliente 2, tipo 1 and armador 7 leave only c.
    maestro->LlenarCombo(combo, 2, 1, 7);
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{{"MMMU-000005-5", c}}));
}

TEST_P(MaestroCntTest, LlenarTiposListsTheExternalTypeCodes) {
    platform::ComboItems combo;
    maestro->LlenarTipos(combo);
    // With tipo_cont empty the combo stays empty; once filled, it lists cod_ext sorted, each with
    // key 0.
    EXPECT_TRUE(combo.items.empty());
    db->Ejecutar("insert into tipo_cont (cod_ext, cod_anp, codigo) values ('45R1', '4532', 'RE40')");
    db->Ejecutar("insert into tipo_cont (cod_ext, cod_anp, codigo) values ('22G1', '2210', 'DC20')");
    maestro->LlenarTipos(combo);
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{{"22G1", 0}, {"45R1", 0}}));
}

TEST_P(MaestroCntTest, LookupsAndLoadsLineByLine) {
    Nuevo("ABCU-123456-7", 5, 2, 3);
    auto& grabadas = db->Grabadora();
    // Loading id 1 and saving it issues only the update, with the apostrophe in obs doubled;
    // CargarPorDescr issues an id lookup and then the same full load as Cargar.
    maestro->Cargar(1);
    maestro->tara = 2150.5;
    maestro->wMax = 30480;
    maestro->obs = "O'K";
    maestro->fecha_Manufactura = 45356.75;
    maestro->Grabar();
    maestro->Existe("ABCU-123456-7");
    maestro->ObtenerId("O'X");
    maestro->CargarPorDescr("ABCU-123456-7");
    platform::ComboItems combo;
    maestro->LlenarTipos(combo);
    db->DetenerGrabadora();
    EXPECT_EQ(grabadas,
              (std::vector<std::string>{
                  lineastest::Lineas({"select * from cntmaestro", "where id = 1"}),
                  lineastest::Lineas({"update cntmaestro set", "Descr = 'ABCU-123456-7'",
                                      ", armador = 5", ", cliente = 2", ", tipo = 3",
                                      ", tara = 2150.5", ", wMax = 30480", ", obs = 'O''K'",
                                      ", fecha_Manufactura = 45356.75", "where id = 1"}),
                  lineastest::Lineas({"Select id From cntmaestro", "Where Descr = 'ABCU-123456-7'"}),
                  lineastest::Lineas({"select id from cntmaestro", "where descr = 'O''X'"}),
                  lineastest::Lineas({"select id from cntmaestro", "where descr = 'ABCU-123456-7'"}),
                  lineastest::Lineas({"select * from cntmaestro", "where id = 1"}),
                  lineastest::Lineas({"select cod_ext from tipo_cont", "order by cod_ext"}),
              }));
}

INSTANTIATE_TEST_SUITE_P(SQLite, MaestroCntTest, ::testing::Values(Motor::SQLite));
INSTANTIATE_TEST_SUITE_P(MariaDB, MaestroCntTest, ::testing::Values(Motor::MariaDB));

}  // namespace
