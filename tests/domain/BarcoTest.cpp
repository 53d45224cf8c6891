// Vessel calls: table navelos, its added column, the loads, the voyages and the manifest key.

#include "DomainDb.h"
#include "domain/b_Barco.h"
#include "domain/b_NombreBarco.h"
#include "platform/DateTime.h"

#include <functional>

namespace domaintest {
namespace {

// Uses the base fixture unchanged; each test builds its Barco on the test database.
class BarcoTest : public DomainTest {};

// The create statement, line by line, that a Barco constructor issues on a database with no
// navelos table; it already has the Recinto column.
const Lines kCreateNavelos{"create table navelos(",
                           "idBarco integer not null",
                           ",IDNombreBarco integer ",
                           ",idArmador integer ",
                           ",idServicio integer ",
                           ",Viaje varchar(6)",
                           ",FchLlegadaEstimada DateTime",
                           ",NumCiep varchar(8)",
                           ",IDManifiesto integer",
                           ",status integer",
                           ",Tipo integer",
                           ",Recinto integer",
                           ",ViajeANP varchar(3));"};

// A fresh start gives four statements: probe, create, key index, then the Recinto probe that finds
// the column just created.
TEST_P(BarcoTest, AFreshDatabaseGetsTheTableWithItsIndexAndNoAlter) {
    db().Record();
    domain::Barco barco(db().ado());
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select * from navelos"},
                                                  kCreateNavelos,
                                                  {"create unique index navelosPX on navelos (idBarco)"},
                                                  {"select recinto from navelos"}}));
    EXPECT_TRUE(db().HasIndex("navelos", "navelosPX"));

    // The second start probes the table, finds its index and the column there and changes
    // nothing.
    db().Record();
    domain::Barco again(db().ado());
    const auto statements = db().Recorded();
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements.front(), Lines{"select * from navelos"});
    EXPECT_EQ(statements.back(), Lines{"select recinto from navelos"});
    // Every recorded statement must start with "select", so a second start writes nothing.
    for (const auto& lines : statements) EXPECT_EQ(lines.front().rfind("select", 0), 0u) << lines.front();
}

// A table made without Recinto gets the column through an alter; the existing row keeps its values
// and can then store a Recinto.
TEST_P(BarcoTest, ATableWithoutTheBondedAreaColumnGetsIt) {
    db().Exec("create table navelos(idBarco integer not null, IDNombreBarco integer, "
              "idArmador integer, idServicio integer, Viaje varchar(6), "
              "FchLlegadaEstimada DateTime, NumCiep varchar(8), IDManifiesto integer, "
              "status integer, Tipo integer, ViajeANP varchar(3))");
    db().Exec("create unique index navelosPX on navelos (idBarco)");
    db().Exec("insert into navelos (idBarco, Viaje) values (4, 'OLD')");
    db().Record();
    domain::Barco barco(db().ado());
    auto statements = db().Recorded();
    ASSERT_GE(statements.size(), 3u);
    EXPECT_EQ(statements.front(), Lines{"select * from navelos"});
    // (between them, the look for the key index, which is there)
    statements.erase(statements.begin() + 1, statements.end() - 2);
    EXPECT_EQ(statements, (std::vector<Lines>{{"select * from navelos"},
                                              {"select recinto from navelos"},
                                              {"alter table navelos add recinto integer"}}));
    barco.Cargar(4);
    EXPECT_EQ(barco.Viaje, "OLD");
    barco.Recinto = 1234;
    barco.Grabar();
    barco.Cargar(4);
    EXPECT_EQ(barco.Recinto, 1234);
}

TEST_P(BarcoTest, SaveAndLoadEveryColumn) {
    domain::Barco barco(db().ado());
    barco.Limpiar();
    // Limpiar sets the estimated arrival to the current time, a date serial above 40000.
    EXPECT_GT(barco.FchLlegadaEstimada.value, 40000.0);  // now
    barco.IDNombreBarco = 3;
    barco.idArmador = 4;
    barco.idServicio = 5;
    barco.Viaje = "0'2\\É";
    barco.FchLlegadaEstimada = *platform::EncodeDateTime({2024, 3, 15, 14, 5, 9});
    barco.NumCiep = "20240123";
    barco.IDManifiesto = 77;
    barco.Tipo = 1;
    barco.Recinto = 1001;
    barco.ViajeANP = "45";
    db().Record();
    // Saving a new call takes max(idBarco), inserts just the key (1 on an empty table), then
    // updates every column. The quote is doubled, the backslash and É are kept, and status is
    // written as 0.
    barco.Grabar();
    const auto statements = db().Recorded();
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0], Lines{"select max(idBarco) as maxid from navelos"});
    EXPECT_EQ(statements[1], (Lines{"insert into navelos(idBarco)", "values(1)"}));
    EXPECT_EQ(statements[2], (Lines{"update navelos",
                                    "set IDArmador = 4",
                                    ", IDNombreBarco = 3",
                                    ", IDServicio = 5",
                                    ", Viaje = '0''2\\É'",
                                    ", FchLlegadaEstimada = '2024-03-15 14:05:09'",
                                    ", NumCiep = '20240123'",
                                    ", IDManifiesto = 77",
                                    ", status = 0",
                                    ", Tipo = 1",
                                    ", Recinto = 1001",
                                    ", ViajeANP = '45'",
                                    "where idBarco = 1"}));
    EXPECT_EQ(barco.idBarco, 1);

    domain::Barco other(db().ado());
    db().Record();
    other.Cargar(1);
    EXPECT_EQ(db().Recorded(), std::vector<Lines>{{"select * from navelos where idBarco = 1"}});
    EXPECT_EQ(other.idBarco, 1);
    EXPECT_EQ(other.IDNombreBarco, 3);
    EXPECT_EQ(other.idArmador, 4);
    EXPECT_EQ(other.idServicio, 5);
    EXPECT_EQ(other.Viaje, "0'2\\É");
    EXPECT_EQ(platform::DecodeDateTime(other.FchLlegadaEstimada),
              (platform::DateParts{2024, 3, 15, 14, 5, 9}));
    EXPECT_EQ(other.NumCiep, "20240123");
    EXPECT_EQ(other.IDManifiesto, 77);
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.Tipo, 1);
    EXPECT_EQ(other.Recinto, 1001);
    EXPECT_EQ(other.ViajeANP, "45");

    // Loading a missing key clears the record: key 0, empty text, zero numbers.
    other.Cargar(2);
    EXPECT_EQ(other.idBarco, 0);
    EXPECT_EQ(other.Viaje, "");
    EXPECT_EQ(other.Recinto, 0);
}

// CargarPorManifiesto looks up by manifest alone. CargarPorViaje joins NOMBRESNAVELOS, so a call
// whose vessel name is missing is found by manifest but not by voyage.
TEST_P(BarcoTest, LoadsByManifestAndByVoyage) {
    domain::NombreBarco nombres(db().ado());
    nombres.Limpiar();
    nombres.nombre = "MSC ARIANE";
    nombres.Grabar();
    domain::Barco barco(db().ado());
    const auto save = [&](int nombre, int manifiesto, const std::string& viaje) {
        barco.Limpiar();
        barco.IDNombreBarco = nombre;
        barco.IDManifiesto = manifiesto;
        barco.Viaje = viaje;
        barco.Grabar();
        return barco.idBarco;
    };
    const int first = save(1, 10, "V1");
    save(1, 11, "V'2");
    const int orphan = save(9, 12, "V3");  // its vessel name does not exist

    db().Record();
    barco.CargarPorManifiesto(10);
    EXPECT_EQ(barco.idBarco, first);
    barco.CargarPorViaje(11, "V'2");
    EXPECT_EQ(barco.Viaje, "V'2");
    const auto statements = db().Recorded();
    // Each of the two lookups is followed by one more statement, which the checks skip.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], Lines{"select idbarco from navelos where idManifiesto = 10"});
    EXPECT_EQ(statements[2], (Lines{"select b.idBarco", "from navelos B, NOMBRESNAVELOS N",
                                    "where b.idnombrebarco = n.idnombrebarco",
                                    "and b.idmanifiesto = 11", "and b.viaje = 'V''2'"}));

    barco.CargarPorManifiesto(12);
    EXPECT_EQ(barco.idBarco, orphan);
    // The orphan call's name 9 has no NOMBRESNAVELOS row, so the join finds nothing and the key
    // becomes 0.
    barco.CargarPorViaje(12, "V3");
    EXPECT_EQ(barco.idBarco, 0);
    barco.CargarPorViaje(10, "V9");
    EXPECT_EQ(barco.idBarco, 0);
    barco.CargarPorManifiesto(99);
    EXPECT_EQ(barco.idBarco, 0);
}

TEST_P(BarcoTest, VoyagesOfAVesselNameAreListedOnceInOrder) {
    domain::Barco barco(db().ado());
    for (const auto& [nombre, viaje] : std::vector<std::pair<int, std::string>>{
             {1, "V20"}, {1, "V10"}, {2, "V15"}, {1, "V20"}, {1, "Z'Ñ1"}}) {
        barco.Limpiar();
        barco.IDNombreBarco = nombre;
        barco.Viaje = viaje;
        barco.Grabar();
    }
    // The stale item must be gone after the fill, so LlenarViajes clears the combo first.
    platform::ComboItems combo;
    combo.Add("stale", 4);
    db().Record();
    barco.LlenarViajes(combo, 1);
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select distinct(viaje) from navelos",
                                                    "where idNombreBarco = 1", "order by viaje"}}));
    // Each voyage appears once, in order, with data 0; nothing is selected. Vessel name 3 has no
    // calls and gives an empty list.
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{{"V10", 0}, {"V20", 0}, {"Z'Ñ1", 0}}));
    EXPECT_EQ(combo.itemIndex, -1);
    barco.LlenarViajes(combo, 3);
    EXPECT_TRUE(combo.items.empty());
}

TEST_P(BarcoTest, ManifestKey) {
    struct Case {
        std::string numCiep, viajeANP;
        int tipo, recinto;
        std::string key;
    };
    // The cases pin down the key layout. It is "1  ", then a 9-character block of Tipo, the
    // NumCiep characters from the fifth on and ViajeANP, padded with spaces but never cut. Then
    // comes Recinto unpadded, and the first four NumCiep characters followed by "0101". An empty
    // NumCiep gives an empty key, and Ñ counts as one character in the padding.
    const std::vector<Case> cases{
        {"20100123", "45", 0, 1234, "1  0012345  123420100101"},
        {"", "45", 0, 1234, ""},
        {"20100123", "7", 1, 1234, "1  101237   123420100101"},
        {"20100123", "", 0, 1234, "1  00123    123420100101"},
        {"20100123", "4567", 0, 1234, "1  001234567123420100101"},
        {"20100123", "45678", 0, 1234, "1  0012345678123420100101"},
        {"2010", "45", 0, 1234, "1  045      123420100101"},
        {"20100123", "45", 0, 56, "1  0012345  5620100101"},
        {"2010012Ñ", "45", 0, 1234, "1  0012Ñ45  123420100101"},
    };
    domain::Barco barco(db().ado());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numCiep + "/" + c.viajeANP);
        barco.NumCiep = c.numCiep;
        barco.ViajeANP = c.viajeANP;
        barco.Tipo = c.tipo;
        barco.Recinto = c.recinto;
        EXPECT_EQ(barco.ClaveManifiesto(), c.key);
    }
}

// Other software's vessel calls on SQLite may hold any 64-bit value in an integer column. The
// table probe reads the key of the first row only to see the table there: such a key is no
// missing table. A call read into the record refuses what does not fit its int fields, with the
// table, column and value, instead of cutting 4294967337 to manifest 41.
TEST_P(BarcoTest, ValuesPastTheIntRangeAreNoMissingTableAndAreRefusedOnLoad) {
    // Only SQLite keeps 64-bit values in these columns, so the other products skip.
    if (db().product() != Product::SQLite) GTEST_SKIP() << "an integer column of MariaDB holds 32 bits";
    { domain::Barco creates(db().ado()); }
    db().Exec("insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (4294967297, 1, 'G0', 7, 0)");
    db().Exec("insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (5, 1, 'G1', 4294967337, 0)");
    // Snapshot of the stored keys and manifests, used to show that refused loads change nothing.
    const auto stored = db().Column("select idBarco || '|' || IDManifiesto from navelos order by idBarco");
    domain::Barco barco(db().ado());  // the probe finds the table: nothing is created or altered
    // The load must throw EDatabaseError naming the value, table navelos, the column and the int
    // range. The column is idBarco for '4294967297' and IDManifiesto otherwise.
    const auto refused = [&](const std::function<void()>& load, const std::string& what) {
        try {
            load();
            ADD_FAILURE() << what << " was loaded: call " << barco.idBarco << ", manifest " << barco.IDManifiesto;
        } catch (const foundation::EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), what + " no es un valor entero válido (tabla navelos, campo " +
                                                 (what == "'4294967297'" ? "idBarco" : "IDManifiesto") +
                                                 "): el programa admite en ese campo enteros de -2147483648 a "
                                                 "2147483647.");
        }
    };
    // Call 5 itself fits, but its manifest 4294967337 does not.
    refused([&] { barco.Cargar(5); }, "'4294967337'");
    // Manifest 7 is found, but the key it yields, 4294967297, does not fit an int.
    refused([&] { barco.CargarPorManifiesto(7); }, "'4294967297'");
    EXPECT_EQ(db().Column("select idBarco || '|' || IDManifiesto from navelos order by idBarco"), stored);
}

DOMAIN_TEST_SUITE(BarcoTest);

}  // namespace
}  // namespace domaintest
