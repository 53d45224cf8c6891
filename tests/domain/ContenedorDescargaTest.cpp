/*
 * Tests of ContenedorDescarga, which keeps manifest lines in cntdescarga and container masters in
 * cntmaestro; each test runs once on SQLite and once on MariaDB. SetUp builds a new LineasDb for
 * every test, then the Imo, then the ContenedorDescarga, whose constructor creates any tables and
 * indexes that are missing. Tests check outcomes by reading rows back through the LineasDb
 * helpers. They also start a statement recording with Grabadora and end it with DetenerGrabadora,
 * comparing the recorded SQL text with the expected statements. Place checks run only after
 * AbrirAduana opens the customs master connection, and a statement observer on that connection
 * counts what they send.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineasDb.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_booking.h"
#include "domain/b_imo.h"
#include "domain/b_listaCnt.h"
#include "foundation/ADOConnectionEx.h"
#include "foundation/DBobj.h"

namespace {

using domain::ContenedorDescarga;
using domain::EstadoLugar;
using lineastest::LineasDb;
using lineastest::Motor;

// The parameter picks the engine; for MariaDB, SetUp skips the test when the test server is not
// running, before any database is made.
class ContenedorDescargaTest : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override {
        if (GetParam() == Motor::MariaDB && !testsupport::MariaDbAvailable())
            GTEST_SKIP() << "MariaDB test server not running";
        // Creation order matters: ContenedorDescarga takes the Imo by reference, so imos must
        // exist first, and building lineas is what creates the tables every test starts from.
        db = std::make_unique<LineasDb>(GetParam());
        imos = std::make_unique<domain::Imo>(db->Nombre());
        lineas = std::make_unique<ContenedorDescarga>(db->Nombre(), *imos);
    }

    // A line of a manifest with the values that matter to the list fillers.
    int Linea(int manifiesto, const std::string& numero, bool lleno, const std::string& tamano,
              const std::string& imo = "", const std::string& codigoImo = "",
              int sobredimension = 0) {
        // Limpiar first, so no field of the previous line reaches this one; Grabar on the cleared
        // row stores it under a new key, which is returned.
        lineas->Limpiar();
        lineas->manifiesto = manifiesto;
        lineas->numero = numero;
        lineas->indicador = lleno;
        lineas->tamano = tamano;
        lineas->imo = imo;
        lineas->CodigoImo = codigoImo;
        lineas->sobredimension = sobredimension;
        lineas->Grabar();
        return lineas->id;
    }

    std::unique_ptr<LineasDb> db;
    // Declared before lineas, so it is destroyed after it, and the reference lineas holds stays
    // valid for the whole test.
    std::unique_ptr<domain::Imo> imos;
    std::unique_ptr<ContenedorDescarga> lineas;
};

TEST_P(ContenedorDescargaTest, CreatesBothTablesWithTheirIndexesOnceAndAddsMissingIndexes) {
    EXPECT_TRUE(db->TieneIndice("cntdescarga", "cntdescargaPX"));
    EXPECT_TRUE(db->TieneIndice("cntdescarga", "cntdescargaManifiesto"));
    EXPECT_TRUE(db->TieneIndice("cntmaestro", "cntmaestroPX"));
    EXPECT_TRUE(db->TieneIndice("cntmaestro", "cntmaestroDescr"));
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga"), 0);

    // A second start finds the tables and creates nothing.
    auto& grabadas = db->Grabadora();
    // The recording covers only this second construction; it finds the tables and its statements
    // are checked for any create table.
    ContenedorDescarga segunda(db->Nombre(), *imos);
    db->DetenerGrabadora();
    for (const auto& sql : grabadas) EXPECT_EQ(sql.find("create table"), std::string::npos) << sql;

    // A database made before the look-up indexes existed gets them at the next start.
    db->Ejecutar("drop index cntdescargaManifiesto" +
                 std::string(GetParam() == Motor::MariaDB ? " on cntdescarga" : ""));
    // MariaDB's drop index needs "on <table>", SQLite's form takes only the index name; both
    // look-up indexes are dropped so the next start must make them again.
    db->Ejecutar("drop index cntmaestroDescr" +
                 std::string(GetParam() == Motor::MariaDB ? " on cntmaestro" : ""));
    ASSERT_FALSE(db->TieneIndice("cntdescarga", "cntdescargaManifiesto"));
    ContenedorDescarga tercera(db->Nombre(), *imos);
    EXPECT_TRUE(db->TieneIndice("cntdescarga", "cntdescargaManifiesto"));
    EXPECT_TRUE(db->TieneIndice("cntmaestro", "cntmaestroDescr"));
}

// A first start cut off half-way: the lines' table without its unique index, or without the
// master table at all. The next start makes what is missing and keeps the rows; keys held twice
// stop it, naming the table and the keys, with nothing changed.
TEST_P(ContenedorDescargaTest, ANextStartMakesTheUniqueIndexesAndTheMasterTableACutOffStartLeftOut) {
    // The unique index of cntdescarga is dropped and the whole master table removed, which leaves
    // the state a start cut off half-way would leave.
    const bool servidor = GetParam() == Motor::MariaDB;
    db->Ejecutar("drop index cntdescargaPX" + std::string(servidor ? " on cntdescarga" : ""));
    db->Ejecutar("drop table cntmaestro");
    // This row must survive the next start, which rebuilds only what is missing.
    db->Ejecutar("insert into cntdescarga (id, numero) values (3, 'ABCU1234567')");
    ASSERT_FALSE(db->TieneIndice("cntdescarga", "cntdescargaPX"));
    ContenedorDescarga segunda(db->Nombre(), *imos);
    EXPECT_TRUE(db->TieneIndice("cntdescarga", "cntdescargaPX"));
    EXPECT_TRUE(db->TieneIndice("cntmaestro", "cntmaestroPX"));
    EXPECT_TRUE(db->TieneIndice("cntmaestro", "cntmaestroDescr"));
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga"), 1);
    EXPECT_EQ(db->Entero("select count(*) from cntmaestro"), 0);

    // Without cntmaestroPX, key 4 can be stored twice; two more rows carry no key at all, so the
    // table holds five rows before the start.
    db->Ejecutar("drop index cntmaestroPX" + std::string(servidor ? " on cntmaestro" : ""));
    for (int id : {4, 4, 6}) db->Ejecutar("insert into cntmaestro (id, descr) values (" + std::to_string(id) + ", 'X')");
    db->Ejecutar("insert into cntmaestro (descr) values ('SIN CLAVE')");
    db->Ejecutar("insert into cntmaestro (descr) values ('SIN CLAVE')");
    // The start must throw; the message names the table, its unique index and the key found in
    // more than one row.
    try {
        ContenedorDescarga tercera(db->Nombre(), *imos);
        ADD_FAILURE() << "start-up went on with a key held twice";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cntmaestro no tiene su índice único cntmaestroPX"),
                  std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("la clave id 4 está en más de una fila"), std::string::npos)
            << error.what();
    }
    // Nothing was changed by the refused start: the index is still absent and all five rows are
    // still there.
    EXPECT_FALSE(db->TieneIndice("cntmaestro", "cntmaestroPX"));
    EXPECT_EQ(db->Entero("select count(*) from cntmaestro"), 5);
}

// With both tables dropped, the recording shows the full creation sequence: the probe select, each
// table followed by its unique index, and the two look-up indexes last.
TEST_P(ContenedorDescargaTest, CreationStatementsAreTheTablesDefinitions) {
    db->Ejecutar("drop table cntdescarga");
    db->Ejecutar("drop table cntmaestro");
    auto& grabadas = db->Grabadora();
    ContenedorDescarga nueva(db->Nombre(), *imos);
    db->DetenerGrabadora();
    ASSERT_EQ(grabadas.size(), 7u);  // the probe, two tables, two unique and two look-up indexes
    EXPECT_EQ(grabadas[0], "select * from cntdescarga");
    // The server's float is single precision: the real columns are double there.
    const std::string real = GetParam() == Motor::MariaDB ? "double" : "float";
    std::vector<std::string> tabla{"create table cntdescarga(", "Id integer NOT NULL",
                                   ", Manifiesto integer", ", Numero varchar(17)",
                                   ", Calificador varchar(3)", ", Tamano varchar(10)",
                                   ", PesoBruto " + real};
    // Two seal sets exist: Precinto1 to Precinto9 as varchar(10) here, and precinto01 to
    // precinto09 as varchar(20) further on.
    for (int i = 1; i <= 9; ++i) tabla.push_back(", Precinto" + std::to_string(i) + " varchar(10)");
    tabla.insert(tabla.end(), {", Estado integer", ", operacion varchar(1)", ", minima integer",
                               ", maxima integer", ", condicion varchar(2)", ", transito integer",
                               ", mensaje integer", ", opera integer"});
    for (int i = 1; i <= 9; ++i)
        tabla.push_back(", precinto0" + std::to_string(i) + " varchar(20)");
    tabla.insert(tabla.end(),
                 {", numerado integer", ", indicador integer", ", tara " + real,
                  ", consignatario varchar(100)", ", linea varchar(10)", ", pol varchar(10)",
                  ", pod varchar(10)", ", fdest varchar(10)", ", observaciones varchar(200)",
                  ", Booking integer", ", LineaBooking integer", ", imo varchar(15)",
                  ", sobredimension integer", ", CodigoImo varchar(20)", ");"});
    EXPECT_EQ(grabadas[1], lineastest::Lineas(tabla));
    EXPECT_EQ(grabadas[2], "create unique index cntdescargaPX on cntdescarga (id)");
    EXPECT_EQ(grabadas[3],
              lineastest::Lineas({"create table cntmaestro(", "id integer", ", descr  varchar(13)",
                                  ", armador integer", ", cliente integer", ", tipo integer",
                                  ", tara " + real, ", wmax " + real, ", obs varchar(100)",
                                  ", Fecha_manufactura " + real, ");"}));
    EXPECT_EQ(grabadas[4], "create unique index cntmaestroPX on cntmaestro (id)");
    // The look-up indexes come only after both tables and their unique indexes exist.
    EXPECT_EQ(grabadas[5], "create index cntdescargaManifiesto on cntdescarga (manifiesto, numero)");
    EXPECT_EQ(grabadas[6], "create index cntmaestroDescr on cntmaestro (descr)");
}

// The same classes on a TADOConnectionEx opened through the test database's DSN, instead of the
// fixture's named connection.
TEST_P(ContenedorDescargaTest, TheClassesWorkOnAnAdoConnectionToo) {
    foundation::TADOConnectionEx ado;
    ado.SetConnectionString(
        "Provider=MSDASQL.1;Password=;Persist Security Info=True;User ID=;Data Source=" + db->Dsn());
    ado.Open();
    {
        domain::Imo imosAdo(ado);
        ContenedorDescarga lineasAdo(ado, imosAdo);
        lineasAdo.Limpiar();
        lineasAdo.manifiesto = 8;
        lineasAdo.numero = "ABCU-123456-7";
        lineasAdo.indicador = true;
        lineasAdo.pesobruto = 2300.5;
        lineasAdo.Grabar();
        domain::ListaCnt lista(ado, lineasAdo);
        lista.Cargar(8);
        ASSERT_EQ(lista.Count(), 1);
        EXPECT_EQ(lista.Contenedor(0).numero, "ABCU-123456-7");
        EXPECT_DOUBLE_EQ(lista.Contenedor(0).pesobruto, 2300.5);
        // The customs master was never opened in this test, so the place cannot be checked at all,
        // not merely reported as missing.
        EXPECT_EQ(lineasAdo.ComprobarLugar("UY MVD"), EstadoLugar::NoComprobable);
        domain::Booking booking(ado);
        booking.Cargar(1);
        // Booking 1 does not exist, so Cargar leaves ID at 0.
        EXPECT_EQ(booking.ID, 0);
    }
    ado.Close();
    // After the ADO connection is closed, the line it saved is read through the fixture's
    // connection, so the save was already committed.
    lineas->CargarPorNumero("ABCU-123456-7", 8);
    EXPECT_TRUE(lineas->indicador);
}

// Every column is set, including quotes, a backslash, accented letters, a semicolon and "--", then
// read back by a separate instance to prove Grabar and Cargar map each column the same way.
TEST_P(ContenedorDescargaTest, EveryColumnSurvivesGrabarAndCargar) {
    lineas->Limpiar();
    lineas->manifiesto = 7;
    lineas->numero = "ABCU-123456-7";
    lineas->calificador = "CN";
    lineas->tamano = "45R1";
    lineas->indicador = true;
    lineas->precinto01 = "O'Neil\\";
    lineas->precinto02 = "Ñandú -- ;";
    lineas->precinto03 = "P3";
    lineas->precinto04 = "P4";
    lineas->precinto05 = "P5";
    lineas->precinto06 = "P6";
    lineas->precinto07 = "P7";
    lineas->precinto08 = "P8";
    lineas->precinto09 = "P9";
    lineas->numerado = true;
    lineas->pesobruto = 12345.67;
    lineas->estado = 3;
    lineas->operacion = "M";
    lineas->minima = -18;
    lineas->maxima = 25;
    lineas->condicion = "OK";
    lineas->transito = 1;
    lineas->opera = 4;
    lineas->consignatario = "Frigorífico \"del Este\" S.A.";
    lineas->linea = "MSC";
    lineas->pol = "CN SHA";
    lineas->pod = "UY MVD";
    lineas->fdest = "AR BUE";
    lineas->observaciones = "Carga refrigerada; 'frágil'";
    lineas->tara = 4800.5;
    lineas->imo = "2.1";
    lineas->Booking = 12;
    lineas->LineaBooking = 34;
    lineas->sobredimension = 1;
    lineas->CodigoImo = "1075";
    lineas->Grabar();
    // The table was empty, so the first new key is 1.
    ASSERT_EQ(lineas->id, 1);

    ContenedorDescarga otra(db->Nombre(), *imos);
    otra.Cargar(1);
    EXPECT_EQ(otra.id, 1);
    EXPECT_EQ(otra.manifiesto, 7);
    EXPECT_EQ(otra.numero, "ABCU-123456-7");
    EXPECT_EQ(otra.calificador, "CN");
    EXPECT_EQ(otra.tamano, "45R1");
    EXPECT_TRUE(otra.indicador);
    EXPECT_EQ(otra.precinto01, "O'Neil\\");
    EXPECT_EQ(otra.precinto02, "Ñandú -- ;");
    EXPECT_EQ(otra.precinto03, "P3");
    EXPECT_EQ(otra.precinto04, "P4");
    EXPECT_EQ(otra.precinto05, "P5");
    EXPECT_EQ(otra.precinto06, "P6");
    EXPECT_EQ(otra.precinto07, "P7");
    EXPECT_EQ(otra.precinto08, "P8");
    EXPECT_EQ(otra.precinto09, "P9");
    EXPECT_TRUE(otra.numerado);
    EXPECT_DOUBLE_EQ(otra.pesobruto, 12345.67);
    EXPECT_EQ(otra.estado, 3);
    EXPECT_EQ(otra.operacion, "M");
    EXPECT_DOUBLE_EQ(otra.minima, -18);
    EXPECT_DOUBLE_EQ(otra.maxima, 25);
    EXPECT_EQ(otra.condicion, "OK");
    EXPECT_EQ(otra.transito, 1);
    EXPECT_EQ(otra.opera, 4);
    EXPECT_EQ(otra.consignatario, "Frigorífico \"del Este\" S.A.");
    EXPECT_EQ(otra.linea, "MSC");
    EXPECT_EQ(otra.pol, "CN SHA");
    EXPECT_EQ(otra.pod, "UY MVD");
    EXPECT_EQ(otra.fdest, "AR BUE");
    EXPECT_EQ(otra.observaciones, "Carga refrigerada; 'frágil'");
    EXPECT_DOUBLE_EQ(otra.tara, 4800.5);
    EXPECT_EQ(otra.imo, "2.1");
    EXPECT_EQ(otra.Booking, 12);
    EXPECT_EQ(otra.LineaBooking, 34);
    EXPECT_EQ(otra.sobredimension, 1);
    EXPECT_EQ(otra.CodigoImo, "1075");

    // Limpiar and a new line: nothing of the loaded line is carried over.
    otra.Limpiar();
    // Only numero is set after Limpiar; the checks below show that zeros and empty strings, not
    // the loaded values, are stored for the rest.
    otra.numero = "MSCU-000001-0";
    otra.Grabar();
    EXPECT_EQ(otra.id, 2);
    ContenedorDescarga tercera(db->Nombre(), *imos);
    tercera.Cargar(2);
    EXPECT_EQ(tercera.Booking, 0);
    EXPECT_EQ(tercera.LineaBooking, 0);
    EXPECT_EQ(tercera.tara, 0.0);
    EXPECT_EQ(tercera.imo, "");
    // Limpiar stores empty strings, not NULL: of the two lines only key 2 has imo '' (key 1 has
    // "2.1"), so the count is 1.
    EXPECT_EQ(db->Valor("select count(*) from cntdescarga where imo = '' and precinto09 = ''"),
              "1");
}

// Keys 41 and 3 are stored, in that order; the new key is the largest plus one, 42, not the row
// count plus one (3).
TEST_P(ContenedorDescargaTest, NewKeysFollowTheLargestAndUpdatesStoreFloatsWithAPoint) {
    db->Ejecutar("insert into cntdescarga(id) values(41)");
    db->Ejecutar("insert into cntdescarga(id) values(3)");
    lineas->Limpiar();
    lineas->pesobruto = 12345.5;
    lineas->tara = 12500;
    auto& grabadas = db->Grabadora();
    lineas->Grabar();
    db->DetenerGrabadora();
    EXPECT_EQ(lineas->id, 42);
    // A new line takes three statements: the max select, an insert of the key alone, then an
    // update writing every column.
    ASSERT_EQ(grabadas.size(), 3u);
    EXPECT_EQ(grabadas[0], "select max(id) as maxid from cntdescarga");
    EXPECT_EQ(grabadas[1], lineastest::Lineas({"insert into cntdescarga(id)", "values(42)"}));
    // Floats are written with a point and without trailing zeros: 12345.5 and 12500.
    EXPECT_NE(grabadas[2].find("\n, pesobruto = 12345.5\n"), std::string::npos) << grabadas[2];
    EXPECT_NE(grabadas[2].find("\n, tara = 12500\n"), std::string::npos);
    EXPECT_NE(grabadas[2].find("\n, indicador = 0\n"), std::string::npos);
    EXPECT_EQ(grabadas[2].rfind("update cntdescarga set\nmanifiesto = 0\n, numero = ''\n", 0), 0u);
    // The update ends by naming the new key: "where id = 42" is 13 characters.
    EXPECT_EQ(grabadas[2].substr(grabadas[2].size() - 13), "where id = 42");
}

// A new line is inserted as a bare key and then updated, so a failing update must take the
// key-only row with it; afterwards the count is 0 and id is back to 0.
TEST_P(ContenedorDescargaTest, AFailingUpdateLeavesNoKeyOnlyLine) {
    // A value longer than its column fails on the server; SQLite takes any length, so a
    // trigger refuses it there.
    if (GetParam() == Motor::SQLite)
        db->Ejecutar(
            "create trigger rechazo before update on cntdescarga when length(new.numero) > 17 "
            "begin select raise(abort, 'numero demasiado largo'); end");
    // The number is 25 characters against the column's 17, so the update fails on either engine.
    lineas->Limpiar();
    lineas->numero = "ABCU-123456-7-EXTRA-LARGO";
    EXPECT_ANY_THROW(lineas->Grabar());
    EXPECT_EQ(lineas->id, 0);
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga"), 0);
}

// Two ways of not finding a line: Cargar with a missing key leaves the fields as they were, while
// CargarPorNumero without a match clears them.
TEST_P(ContenedorDescargaTest, CargarKeepsFieldsForAMissingKeyAndCargarPorNumeroClears) {
    const int id = Linea(5, "ABCU-123456-7", true, "22G1");
    // The same number in manifest 6 must not be taken when manifest 5 or 7 is asked for.
    Linea(6, "ABCU-123456-7", false, "45R1");

    lineas->Limpiar();
    lineas->numero = "SIN-GUARDAR";
    lineas->Cargar(999);
    EXPECT_EQ(lineas->numero, "SIN-GUARDAR");

    lineas->CargarPorNumero("ABCU-123456-7", 5);
    EXPECT_EQ(lineas->id, id);
    EXPECT_EQ(lineas->tamano, "22G1");
    // Manifest 7 has no line of that number, so the row comes back cleared: id 0 and an empty
    // number.
    lineas->CargarPorNumero("ABCU-123456-7", 7);
    EXPECT_EQ(lineas->id, 0);
    EXPECT_EQ(lineas->numero, "");
}

// The line the validated-list entry works on: of the manifest's lines whose number the list
// editor takes for the one given (blanks and control characters around it and letter case
// aside), a line of the lists before a line neither list shows, each the one of the lowest key.
// Lines of other numbers, of other manifests or without a number are never taken.
TEST_P(ContenedorDescargaTest, CargarPorNumeroPrefiriendoListasTakesTheListsLineOfTheNumberInAnyForm) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // (id, manifiesto, numero, indicador) values
        int found;                       // 0: none
    };
    // indicador 0 and 1 are the two lists' lines; 2 and NULL are lines neither list shows. In "the
    // first of two hidden lines stored otherwise", key 1 is inserted second yet wins, being the
    // lowest key among the matches.
    const std::vector<Case> cases = {
        {"as given", {"(1, 3, 'MSCU-000101-1', 1)"}, 1},
        {"the list's line after a hidden line as given", {"(1, 3, 'MSCU-000101-1', 2)", "(2, 3, 'MSCU-000101-1', 0)"}, 2},
        {"the list's line in other letter case after a hidden line as given",
         {"(1, 3, 'MSCU-000101-1', NULL)", "(2, 3, 'mScU-000101-1', 1)"}, 2},
        {"the first of two hidden lines stored otherwise", {"(2, 3, ' mscu-000101-1', 2)", "(1, 3, 'MSCU-000101-1\t', 2)"},
         1},
        {"a tab and blanks before", {"(1, 3, '\t MSCU-000101-1', 1)"}, 1},
        {"lower case, blanks after", {"(1, 3, 'mscu-000101-1  ', 0)"}, 1},
        {"other numbers, manifests and lines without a number",
         {"(1, 3, 'MSCU-000101-2', 1)", "(2, 3, 'MSCU-000101-1X', 1)", "(3, 4, 'MSCU-000101-1', 1)",
          "(4, 3, NULL, 1)", "(5, 3, '', 1)", "(6, 3, 'XMSCU-000101-1', 1)"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->Ejecutar("delete from cntdescarga");
        for (const std::string& values : c.lines)
            db->Ejecutar("insert into cntdescarga (id, manifiesto, numero, indicador) values " + values);
        // The number is set beforehand so that a failed search is seen to clear it.
        lineas->numero = "LEFT OVER";
        lineas->CargarPorNumeroPrefiriendoListas("MSCU-000101-1", 3);
        EXPECT_EQ(lineas->id, c.found);
        if (c.found == 0) {
            EXPECT_EQ(lineas->numero, "");
        }
        // GrabarPrecintos picks the line the same way: it returns true and writes N1 only to the
        // line that was found, and writes nothing when no line matches.
        EXPECT_EQ(lineas->GrabarPrecintos("MSCU-000101-1", 3, "N1", "N2", true), c.found != 0);
        EXPECT_EQ(db->Entero("select count(*) from cntdescarga where precinto01 = 'N1'"), c.found != 0 ? 1 : 0);
        if (c.found != 0) {
            EXPECT_EQ(db->Entero("select count(*) from cntdescarga where precinto01 = 'N1' and id = " +
                                 std::to_string(c.found)), 1);
        }
    }
    // A number blank or empty names no container, and a line of the lists stored as given is
    // found by its number alone.
    db->Ejecutar("insert into cntdescarga (id, manifiesto, numero, indicador) values (9, 3, ' ', 1)");
    lineas->CargarPorNumeroPrefiriendoListas(" ", 3);
    EXPECT_EQ(lineas->id, 0);
    db->Ejecutar("insert into cntdescarga (id, manifiesto, numero, indicador) values (10, 3, 'MSCU-000101-1', 1)");
    auto& grabadas = db->Grabadora();
    // An exact match among the list lines ends the search: two statements are recorded, the number
    // look-up restricted to indicador 0 or 1 and the load by key.
    lineas->CargarPorNumeroPrefiriendoListas("MSCU-000101-1", 3);
    db->DetenerGrabadora();
    EXPECT_EQ(lineas->id, 10);
    EXPECT_EQ(grabadas, (std::vector<std::string>{
                            lineastest::Lineas({"select id from cntdescarga where numero='MSCU-000101-1'",
                                                "and manifiesto=3", "and indicador in (0, 1)"}),
                            "select * from cntdescarga where id=10"}));
}

// Before the customs master is open, ComprobarLugar reports NoComprobable and ExisteLugar answers
// false.
TEST_P(ContenedorDescargaTest, ExisteLugarSlicesTheCodeAndSaysWhenItCannotCheck) {
    EXPECT_FALSE(ContenedorDescarga::LugarComprobable());
    EXPECT_EQ(lineas->ComprobarLugar("UY MVD"), EstadoLugar::NoComprobable);
    EXPECT_FALSE(lineas->ExisteLugar("UY MVD"));

    db->AbrirAduana();
    ASSERT_TRUE(ContenedorDescarga::LugarComprobable());
    // As the cases show, the first two characters are the country and the third may be any
    // character (blank, X or hyphen); a quote in the code matches nothing and does not break the
    // statement.
    const struct {
        const char* codigo;
        EstadoLugar estado;
    } casos[] = {
        {"UY MVD", EstadoLugar::Existe},    {"UYXMVD", EstadoLugar::Existe},
        {"UY-MVD", EstadoLugar::Existe},    {"AR BUE", EstadoLugar::Existe},
        {"UYMVD", EstadoLugar::NoExiste},   // country UY, place MV
        {"UY MV", EstadoLugar::NoExiste},   {"UY ", EstadoLugar::NoExiste},
        {"", EstadoLugar::NoExiste},        {"uy mvd", EstadoLugar::Existe},  // collation
        {"XX YYY", EstadoLugar::NoExiste},  {"ÑÑ MVD", EstadoLugar::NoExiste},
        {"UY MVDX", EstadoLugar::Existe},   // characters after the sixth are not looked at
        {"UY O'N", EstadoLugar::NoExiste},
    };
    for (const auto& c : casos) {
        // SQLite compares case-sensitively, the server's collation does not.
        if (std::string(c.codigo) == "uy mvd" && GetParam() == Motor::SQLite) {
            EXPECT_EQ(lineas->ComprobarLugar(c.codigo), EstadoLugar::NoExiste);
            continue;
        }
        EXPECT_EQ(lineas->ComprobarLugar(c.codigo), c.estado) << c.codigo;
        EXPECT_EQ(lineas->ExisteLugar(c.codigo), c.estado == EstadoLugar::Existe) << c.codigo;
    }
}

// While a LugaresRecordados lives, each place (country and place code as read from the code) is
// asked of the customs master once and answered as before; once it ends the places are asked again.
TEST_P(ContenedorDescargaTest, RememberedPlacesAreAskedOnceWithTheSameAnswers) {
    // Every statement sent on the customs connection is collected, so the number of questions
    // asked can be counted.
    db->AbrirAduana();
    std::vector<std::string> aduana;
    foundation::DBAduana()->Connection()->SetStatementObserver(
        [&aduana](const std::string& sql) { aduana.push_back(sql); });
    const struct {
        const char* codigo;
        EstadoLugar estado;
    } casos[] = {
        {"UY MVD", EstadoLugar::Existe}, {"XX YYY", EstadoLugar::NoExiste}, {"UY-MVD", EstadoLugar::Existe},
        {"AR BUE", EstadoLugar::Existe}, {"", EstadoLugar::NoExiste},       {"UYMVD", EstadoLugar::NoExiste},
    };
    {
        // Three rounds of six codes, each through both methods: with UY-MVD folded onto UY MVD,
        // five places remain, each asked once in all.
        ContenedorDescarga::LugaresRecordados recordados(*lineas);
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            for (const auto& c : casos) {
                EXPECT_EQ(lineas->ComprobarLugar(c.codigo), c.estado) << c.codigo;
                EXPECT_EQ(lineas->ExisteLugar(c.codigo), c.estado == EstadoLugar::Existe) << c.codigo;
            }
        }
        // UY MVD and UY-MVD are one place.
        EXPECT_EQ(aduana.size(), 5u);
        {
            // A nested LugaresRecordados asks again once for UY MVD; its second call is answered
            // from memory, so the count goes from 5 to 6.
            ContenedorDescarga::LugaresRecordados anidados(*lineas);
            EXPECT_TRUE(lineas->ExisteLugar("UY MVD"));
            EXPECT_TRUE(lineas->ExisteLugar("UY MVD"));
            EXPECT_EQ(aduana.size(), 6u);
        }
        // The end of the inner one leaves the outer memory in place, so there is still no new
        // statement.
        EXPECT_TRUE(lineas->ExisteLugar("UY MVD"));
        EXPECT_EQ(aduana.size(), 6u);
    }
    // Once both have ended, each call asks again: two calls take the count from 6 to 8.
    EXPECT_TRUE(lineas->ExisteLugar("UY MVD"));
    EXPECT_TRUE(lineas->ExisteLugar("UY MVD"));
    foundation::DBAduana()->Connection()->SetStatementObserver({});
    EXPECT_EQ(aduana.size(), 8u);
    for (const std::string& sql : aduana) EXPECT_NE(sql.find("dua00132"), std::string::npos) << sql;
}

// Lines of manifest 1 with fullness 1, ordered by number; the lines of other fullness and of other
// manifests stay out.
TEST_P(ContenedorDescargaTest, LlenarListaShowsOneManifestsLinesOfOneFullnessWithMarks) {
    // Code 1075 is known to merc_peli; the code 9999 used below is not.
    db->Ejecutar("insert into merc_peli (codigo) values ('1075')");
    Linea(1, "ZZZU-000009-1", true, "22G1");  // plain
    Linea(1, "CCCU-000003-3", true, "45R1", "2.1", "1075", 1);  // known code, oversize
    Linea(1, "BBBU-000002-2", true, "22G1", "", "9999", 2);      // unknown code
    Linea(1, "AAAU-000001-1", true, "22G1", " 3 ", "");          // class without a code
    Linea(1, "DDDU-000004-4", false, "22G1");                    // empty: other list
    Linea(2, "EEEU-000005-5", true, "22G1");                     // other manifest
    lineas->Limpiar();
    lineas->manifiesto = 1;
    lineas->numero = "FFFU-000006-6";
    lineas->indicador = true;
    lineas->tamano = "40HC";
    lineas->pesobruto = 12345.5;
    lineas->tara = 12500;
    lineas->precinto01 = "S1";
    lineas->precinto02 = "S2";
    lineas->consignatario = "Cons";
    lineas->linea = "MSC";
    lineas->pol = "CN SHA";
    lineas->pod = "UY MVD";
    lineas->fdest = "AR BUE";
    lineas->observaciones = "Obs";
    lineas->Grabar();
    // A NULL oversize flag must show as NO, the same as 2.
    db->Ejecutar("update cntdescarga set sobredimension = null where numero = 'FFFU-000006-6'");

    // The list already holds an item, so it must be seen to be cleared rather than added to.
    platform::ListItems lista{{"viejo", {}, 0, 0, false, 0}};
    lineas->LlenarLista(lista, 1, 1);
    std::vector<std::string> numeros;
    for (const auto& item : lista) numeros.push_back(item.caption);
    EXPECT_EQ(numeros, (std::vector<std::string>{"AAAU-000001-1", "BBBU-000002-2", "CCCU-000003-3",
                                                 "FFFU-000006-6", "ZZZU-000009-1"}));
    EXPECT_EQ(lista[0].imageIndex, 3);  // class without a code
    // The class " 3 " is shown without its blanks.
    EXPECT_EQ(lista[0].subItems[11], "3");
    EXPECT_EQ(lista[1].imageIndex, 3);  // unknown code
    EXPECT_EQ(lista[2].imageIndex, 0);  // known code
    EXPECT_EQ(lista[3].imageIndex, 0);
    EXPECT_EQ(lista[4].imageIndex, 0);
    EXPECT_EQ(lista[2].subItems[14], "SI");
    EXPECT_EQ(lista[1].subItems[14], "NO");  // 2
    EXPECT_EQ(lista[3].subItems[14], "NO");  // NULL
    EXPECT_EQ(lista[3].subItems,
              (std::vector<std::string>{"40HC", "12345.5", "12500", "S1", "S2", "Cons", "MSC", "",
                                        "CN SHA", "UY MVD", "AR BUE", "", "", "Obs", "NO"}));
    // Every item's stateIndex is the fullness that was asked for: 1 here, 0 for the second list.
    for (const auto& item : lista) EXPECT_EQ(item.stateIndex, 1);

    lineas->LlenarLista(lista, 1, 0);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].caption, "DDDU-000004-4");
    EXPECT_EQ(lista[0].stateIndex, 0);
}

// Both fullnesses appear in one list ordered by number, each item carrying its line's key in
// stateIndex and CAR or VAC at subItems[4].
TEST_P(ContenedorDescargaTest, LlenarListaConvalidadaCarriesTheKeys) {
    const int a = Linea(3, "BBBU-000002-2", false, "22G1", "3");
    const int b = Linea(3, "AAAU-000001-1", true, "45R1");
    platform::ListItems lista;
    lineas->LlenarListaConvalidada(lista, 3);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].caption, "AAAU-000001-1");
    EXPECT_EQ(lista[0].stateIndex, b);
    EXPECT_EQ(lista[0].subItems[4], "CAR");
    EXPECT_EQ(lista[1].stateIndex, a);
    EXPECT_EQ(lista[1].subItems,
              (std::vector<std::string>{"22G1", "", "", "", "VAC", "", "", "3"}));
}

// Line a is given a NULL Booking and a 17-digit weight; both surviving the seal save shows it
// writes only the seals and the flag.
TEST_P(ContenedorDescargaTest, GrabarPrecintosChangesOnlyTheSealsAndTheFlagOfTheManifestsLine) {
    const int a = Linea(3, "AAAU-000001-1", true, "22G1");
    const int other = Linea(4, "AAAU-000001-1", true, "22G1");
    db->Ejecutar("update cntdescarga set Booking = null, pesobruto = 12345.678901234567 where id = " + std::to_string(a));
    // The last argument is stored as the flag: false leaves indicador 0 on line a.
    EXPECT_TRUE(lineas->GrabarPrecintos("AAAU-000001-1", 3, "S'1", "S2", false));
    // Another manifest or another number finds no line: false is returned and nothing is written.
    EXPECT_FALSE(lineas->GrabarPrecintos("AAAU-000001-1", 5, "X", "Y", true));
    EXPECT_FALSE(lineas->GrabarPrecintos("AAAU-000001-2", 3, "X", "Y", true));
    lineas->Cargar(a);
    EXPECT_EQ(lineas->precinto01, "S'1");
    EXPECT_EQ(lineas->precinto02, "S2");
    EXPECT_FALSE(lineas->indicador);
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga where Booking is null and id = " + std::to_string(a)), 1);
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga where pesobruto = 12345.678901234567"), 1);
    lineas->Cargar(other);
    EXPECT_EQ(lineas->precinto01, "");
    EXPECT_TRUE(lineas->indicador);
}

// Candidates are empty lines of 40-foot sizes (tamano starting with 4) with booking 0 or NULL,
// from any manifest: a (booking 0) and b (NULL) qualify; BBBU is full, DDDU is 20 feet and EEEU is
// booked.
TEST_P(ContenedorDescargaTest, LlenarComboLibresOffersUnbookedContainersOfEveryManifest) {
    const int a = Linea(1, "CCCU-000003-3", false, "45R1");
    const int b = Linea(2, "AAAU-000001-1", false, "40HC");
    Linea(2, "BBBU-000002-2", true, "45R1");   // full
    Linea(3, "DDDU-000004-4", false, "22G1");  // 20 feet
    const int e = Linea(3, "EEEU-000005-5", false, "45G1");
    db->Ejecutar("update cntdescarga set booking = null where id = " + std::to_string(b));
    db->Ejecutar("update cntdescarga set booking = 4, lineabooking = 1 where id = " +
                 std::to_string(e));

    platform::ComboItems combo;
    combo.Add("viejo", 9);
    combo.itemIndex = 0;
    // The old item is removed, the two free lines carry their keys, and no item is left selected
    // (itemIndex -1).
    lineas->LlenarComboLibres(combo, "4", 0);
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{{"AAAU-000001-1", b},
                                                            {"CCCU-000003-3", a}}));
    EXPECT_EQ(combo.itemIndex, -1);
}

// With no transit line both outputs are cleared; a transit line is one whose final destination is
// given and differs from the discharge port.
TEST_P(ContenedorDescargaTest, PuertosTransbordoTakesATransitLineOrNothing) {
    std::string pol = "x", pod = "y";
    lineas->PuertosTransbordo(pol, pod, 1);
    EXPECT_EQ(pol, "");
    EXPECT_EQ(pod, "");

    lineas->Limpiar();
    lineas->manifiesto = 1;
    lineas->pol = "CN SHA";
    lineas->pod = "UY MVD";
    lineas->Grabar();  // no final destination
    lineas->Limpiar();
    lineas->manifiesto = 1;
    lineas->pol = "CN NGB";
    lineas->pod = "UY MVD";
    // This line is not a transit line either, since its final destination is the discharge port
    // itself.
    lineas->fdest = "UY MVD";  // final destination = discharge
    lineas->Grabar();
    lineas->PuertosTransbordo(pol, pod, 1);
    EXPECT_EQ(pol, "");
    EXPECT_EQ(pod, "");

    lineas->Limpiar();
    lineas->manifiesto = 1;
    lineas->pol = "BR SSZ";
    lineas->pod = "UY MVD";
    lineas->fdest = "PY ASU";
    lineas->Grabar();
    lineas->PuertosTransbordo(pol, pod, 1);
    EXPECT_EQ(pol, "BR SSZ");
    EXPECT_EQ(pod, "UY MVD");
    // Manifest 2 has no transit line, so the outputs are cleared again.
    lineas->PuertosTransbordo(pol, pod, 2);
    EXPECT_EQ(pol, "");
}

// Both codes are looked up in tipo_cont by the external code; an unknown code, even one containing
// a quote, gives "".
TEST_P(ContenedorDescargaTest, TypeCodesAndDeletingAManifest) {
    db->Ejecutar("insert into tipo_cont (cod_ext, cod_anp, codigo) values ('22G1', '2210', 'DC20')");
    EXPECT_EQ(lineas->CodigoAnp("22G1"), "2210");
    EXPECT_EQ(lineas->CodigoTipo("22G1"), "DC20");
    EXPECT_EQ(lineas->CodigoAnp("99X9"), "");
    EXPECT_EQ(lineas->CodigoTipo("O'X"), "");

    Linea(1, "AAAU-000001-1", true, "22G1");
    Linea(1, "BBBU-000002-2", true, "22G1");
    Linea(2, "CCCU-000003-3", true, "22G1");
    // Only manifest 1's two lines go; the line of manifest 2 remains.
    lineas->BorrarManifiesto(1);
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga"), 1);
    EXPECT_EQ(db->Valor("select numero from cntdescarga"), "CCCU-000003-3");
}

// The line is first saved outside the recording, so the recorded Grabar of an existing key is a
// single update, with no max select and no insert.
TEST_P(ContenedorDescargaTest, EveryStatementLineByLine) {
    db->Ejecutar("insert into merc_peli (codigo) values ('1203')");
    lineas->Limpiar();
    lineas->manifiesto = 7;
    lineas->numero = "ABCU-123456-7";
    lineas->calificador = "CAL";
    lineas->tamano = "22G1";
    lineas->indicador = true;
    lineas->precinto01 = "P1";
    lineas->precinto02 = "P'2";
    lineas->precinto03 = "P3";
    lineas->precinto04 = "P4";
    lineas->precinto05 = "P5";
    lineas->precinto06 = "P6";
    lineas->precinto07 = "P7";
    lineas->precinto08 = "P8";
    lineas->precinto09 = "P9";
    lineas->numerado = true;
    lineas->pesobruto = 12345.5;
    lineas->estado = 3;
    lineas->operacion = "M";
    lineas->minima = -5;
    lineas->maxima = 25;
    lineas->condicion = "OK";
    lineas->transito = 1;
    lineas->opera = 2;
    lineas->consignatario = "Cons";
    lineas->linea = "MSC";
    lineas->pol = "CN SHA";
    lineas->pod = "UY MVD";
    lineas->fdest = "AR BUE";
    lineas->observaciones = "Obs";
    lineas->tara = 2300;
    lineas->imo = "3";
    lineas->Booking = 4;
    lineas->LineaBooking = 5;
    lineas->sobredimension = 1;
    lineas->CodigoImo = "1203";
    lineas->Grabar();
    const std::string id = std::to_string(lineas->id);

    auto& grabadas = db->Grabadora();
    lineas->Grabar();
    lineas->Cargar(lineas->id);
    lineas->CargarPorNumero("ABCU-123456-7", 7);
    platform::ListItems lista;
    // The line carries CodigoImo 1203, so filling the list also queries merc_peli for that code.
    lineas->LlenarLista(lista, 7, 1);
    std::string pol, pod;
    lineas->PuertosTransbordo(pol, pod, 7);
    lineas->LlenarListaConvalidada(lista, 7);
    platform::ComboItems combo;
    lineas->LlenarComboLibres(combo, "4", 0);
    lineas->CodigoAnp("22G1");
    lineas->CodigoTipo("22G1");
    lineas->BorrarManifiesto(7);
    db->DetenerGrabadora();

    const std::vector<std::string> esperadas{
        lineastest::Lineas({"update cntdescarga set", "manifiesto = 7", ", numero = 'ABCU-123456-7'",
                            ", calificador = 'CAL'", ", tamano = '22G1'", ", indicador = 1",
                            ", precinto01 = 'P1'", ", precinto02 = 'P''2'", ", precinto03 = 'P3'",
                            ", precinto04 = 'P4'", ", precinto05 = 'P5'", ", precinto06 = 'P6'",
                            ", precinto07 = 'P7'", ", precinto08 = 'P8'", ", precinto09 = 'P9'",
                            ", numerado = 1", ", pesobruto = 12345.5", ", estado = 3",
                            ", operacion = 'M'", ", minima = -5", ", maxima = 25",
                            ", condicion = 'OK'", ", transito = 1", ", opera = 2",
                            ", consignatario = 'Cons'", ", linea = 'MSC'", ", pol = 'CN SHA'",
                            ", pod = 'UY MVD'", ", fdest = 'AR BUE'", ", observaciones = 'Obs'",
                            ", tara = 2300", ", imo = '3'", ", Booking = 4", ", LineaBooking = 5",
                            ", sobredimension = 1", ", CodigoImo = '1203'", "where id = " + id}),
        "select * from cntdescarga where id=" + id,
        lineastest::Lineas(
            {"select * from cntdescarga where numero='ABCU-123456-7'", "and manifiesto=7"}),
        "select * from cntdescarga where id=" + id,
        lineastest::Lineas({"select * from cntdescarga", "where manifiesto = 7", "and indicador = 1",
                            "order by numero"}),
        lineastest::Lineas({"select * from merc_peli", "where codigo = '1203'"}),
        lineastest::Lineas({"select pol, pod from cntdescarga", "where manifiesto = 7",
                            "and pod <> fdest and fdest <> ''"}),
        lineastest::Lineas({"select * from cntdescarga", "where manifiesto = 7", "order by numero"}),
        lineastest::Lineas({"select id, numero from cntdescarga", "where tamano like '4%'",
                            "and (booking=0 or booking is null)", "and indicador=0",
                            "order by numero"}),
        lineastest::Lineas({"select cod_anp from tipo_cont", "where cod_ext='22G1'"}),
        lineastest::Lineas({"select codigo from tipo_cont", "where cod_ext='22G1'"}),
        lineastest::Lineas({"delete from cntdescarga", "where manifiesto=7"}),
    };
    // Each method sends exactly the statements listed, in call order: one update, the loads by key
    // and by number, the list selects, the transit ports, the free-container combo, the two type
    // codes and the delete.
    EXPECT_EQ(grabadas, esperadas);

    // The customs place check runs on the customs master connection.
    db->AbrirAduana();
    // The place check goes to the customs master as a single select on country and place.
    std::vector<std::string> aduana;
    foundation::DBAduana()->Connection()->SetStatementObserver(
        [&aduana](const std::string& sql) { aduana.push_back(sql); });
    EXPECT_TRUE(lineas->ExisteLugar("UY MVD"));
    foundation::DBAduana()->Connection()->SetStatementObserver({});
    EXPECT_EQ(aduana, (std::vector<std::string>{lineastest::Lineas(
                          {"select nombre from dua00132", "where pais = 'UY'", "and lugar = 'MVD'"})}));
}

// The same tests are instantiated for each engine; the MariaDB ones skip themselves in SetUp when
// the test server is not running.
INSTANTIATE_TEST_SUITE_P(SQLite, ContenedorDescargaTest, ::testing::Values(Motor::SQLite));
INSTANTIATE_TEST_SUITE_P(MariaDB, ContenedorDescargaTest, ::testing::Values(Motor::MariaDB));

}  // namespace
