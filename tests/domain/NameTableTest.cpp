// The row-class pattern through the three name tables: vessel names, shipowners, services.

#include <functional>
#include <memory>

#include "DomainDb.h"
#include "domain/b_Armador.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"

namespace domaintest {
namespace {

using domain::NameTable;

// What differs between the three classes, as their statements write it.
struct NameClass {
    // label tags SCOPED_TRACE output; the other strings are the exact table, key column, name
    // column and whole statement lines each class writes, so one test body checks all three
    // classes.
    std::string label;
    std::string table, key, name, orderLine, nameSelectLine;
    // shared_ptr: it deletes through the derived class (the base destructor is protected).
    std::function<std::shared_ptr<NameTable>(foundation::TADOConnectionEx&)> make;
};

// A function-local static, built on first call and shared by every test.
const std::vector<NameClass>& NameClasses() {
    // Comparisons are exact, so the NombreBarco name-select line keeps its two spaces before the
    // table name.
    static const std::vector<NameClass> classes{
        {"NombreBarco", "NOMBRESNAVELOS", "idNombreBarco", "NombreBarco", "order by nombrebarco",
         "select nombrebarco from  NOMBRESNAVELOS",
         [](auto& c) { return std::make_shared<domain::NombreBarco>(c); }},
        {"Armador", "armadores", "idArmador", "NombreArmador", "order by NombreArmador",
         "select NombreArmador from armadores",
         [](auto& c) { return std::make_shared<domain::Armador>(c); }},
        {"Servicio", "servicios", "idServicio", "NombreServicio", "order by NombreServicio",
         "select NombreServicio from servicios",
         [](auto& c) { return std::make_shared<domain::Servicio>(c); }},
    };
    return classes;
}

class NameTableTest : public DomainTest {};

TEST_P(NameTableTest, FreshDatabaseCreatesEachTableWithItsIndexAndASecondStartCreatesNothing) {
    for (const auto& c : NameClasses()) {
        SCOPED_TRACE(c.label);
        // Constructing the object is what creates the table, so each one must be absent
        // beforehand.
        ASSERT_FALSE(db().HasTable(c.table));
        // Record starts capturing; Recorded returns each statement since then as its list of
        // lines.
        db().Record();
        auto first = c.make(db().ado());
        const auto created = db().Recorded();
        // Exactly three statements: the probe select, the create table, and a unique index named
        // table plus PX, e.g. NOMBRESNAVELOSPX on idNombreBarco.
        ASSERT_EQ(created.size(), 3u);
        EXPECT_EQ(created[0], Lines{"select * from " + c.table});
        EXPECT_EQ(created[1], (Lines{"create table " + c.table + "(", c.key + " integer not null",
                                     ", " + c.name + " varchar(30));"}));
        EXPECT_EQ(created[2], Lines{"create unique index " + c.table + "PX on " + c.table + " (" +
                                    c.key + ")"});
        EXPECT_TRUE(db().HasIndex(c.table, c.table + "PX"));

        // The second start probes the table, finds its index there and creates nothing.
        db().Record();
        auto second = c.make(db().ado());
        const auto again = db().Recorded();
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.front(), Lines{"select * from " + c.table});
        // rfind with position 0 is a prefix test: every statement of the second start must begin
        // with select.
        for (const auto& lines : again) EXPECT_EQ(lines.front().rfind("select", 0), 0u) << lines.front();
    }
}

// Same check with a stored row; key 1 is certain because the table starts empty, so Cargar(1)
// proves the row survived the second start.
TEST_P(NameTableTest, ASecondStartWithRowsCreatesNothing) {
    domain::NombreBarco first(db().ado());
    first.Limpiar();
    first.nombre = "MSC ARIANE";
    first.Grabar();
    db().Record();
    domain::NombreBarco second(db().ado());
    for (const auto& lines : db().Recorded()) EXPECT_EQ(lines.front().rfind("select", 0), 0u) << lines.front();
    second.Cargar(1);
    EXPECT_EQ(second.nombre, "MSC ARIANE");
}

TEST_P(NameTableTest, EveryStatementLineByLine) {
    for (const auto& c : NameClasses()) {
        SCOPED_TRACE(c.label);
        auto row = c.make(db().ado());
        row->Limpiar();
        row->nombre = "O'Neil";
        db().Record();
        // A first save takes three statements: read the largest key, insert the key alone, then
        // update the name; the quote in O'Neil is doubled inside the literal.
        row->Grabar();
        EXPECT_EQ(db().Recorded(),
                  (std::vector<Lines>{
                      {"select max(" + c.key + ") as maxid from " + c.table},
                      {"insert into " + c.table + "(" + c.key + ")", "values(1)"},
                      {"update " + c.table + " set " + c.name + " = 'O''Neil'",
                       "where " + c.key + " = 1"}}));

        row->nombre = "Renamed";
        db().Record();
        // The object now holds id 1, so a second save only updates.
        row->Grabar();
        EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"update " + c.table + " set " + c.name +
                                                            " = 'Renamed'",
                                                        "where " + c.key + " = 1"}}));

        db().Record();
        row->Cargar(1);
        EXPECT_TRUE(row->Existe("Renamed"));
        platform::ComboItems combo;
        row->LlenarCombo(combo);
        EXPECT_EQ(row->ObtenerNombre(1), "Renamed");
        // Cargar, Existe, LlenarCombo and ObtenerNombre each run one statement, recorded in call
        // order.
        EXPECT_EQ(db().Recorded(),
                  (std::vector<Lines>{
                      {"select * from " + c.table + " where " + c.key + " = 1"},
                      {"select * from " + c.table, "where " + c.name + " = 'Renamed'"},
                      {"select * from " + c.table, c.orderLine},
                      {c.nameSelectLine, "where " + c.key + " = 1"}}));
    }
    // The loop left Renamed under key 1 in each table, so ObtenerId finds 1 by selecting only the
    // key column.
    domain::Armador armador(db().ado());
    db().Record();
    EXPECT_EQ(armador.ObtenerId("Renamed"), 1);
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select idArmador from armadores",
                                                    "where NombreArmador = 'Renamed'"}}));
}

// New key is max plus one, not a count: after direct inserts of 41 and 7 the largest key is 41, so
// the next save gets 42.
TEST_P(NameTableTest, NewKeysAreTheLargestKeyPlusOne) {
    domain::Servicio servicio(db().ado());
    servicio.Limpiar();
    servicio.nombre = "FIRST";
    servicio.Grabar();
    EXPECT_EQ(servicio.id, 1);

    db().Exec("insert into servicios values (41, 'FORTY-ONE')");
    db().Exec("insert into servicios values (7, 'SEVEN')");
    servicio.Limpiar();
    servicio.nombre = "NEXT";
    servicio.Grabar();
    EXPECT_EQ(servicio.id, 42);
    EXPECT_EQ(db().Text("select NombreServicio from servicios where idServicio = 42"), "NEXT");

    // A rename keeps its key.
    servicio.nombre = "RENAMED";
    servicio.Grabar();
    EXPECT_EQ(servicio.id, 42);
    // Four rows: FIRST, 41, 7 and 42, renamed in place.
    EXPECT_EQ(db().Count("servicios"), 4);
}

TEST_P(NameTableTest, ALoadThatFindsNothingLeavesKeyZeroAndTheNextSaveInsertsANewRow) {
    domain::NombreBarco barcos(db().ado());
    barcos.Limpiar();
    barcos.nombre = "CAP SAN LORENZO";
    barcos.Grabar();
    barcos.Cargar(1);
    EXPECT_EQ(barcos.id, 1);

    // A load that finds no row resets id to 0 and nombre to empty; with id 0 the next save
    // inserts, taking max 1 plus 1 = 2.
    barcos.Cargar(99);
    EXPECT_EQ(barcos.id, 0);
    EXPECT_EQ(barcos.nombre, "");
    barcos.nombre = "MAERSK LIMA";
    barcos.Grabar();
    EXPECT_EQ(barcos.id, 2);
    EXPECT_EQ(db().Count("NOMBRESNAVELOS"), 2);
}

TEST_P(NameTableTest, ComboItemsAreSortedByNameWithTheirKeysAndNothingSelected) {
    domain::Armador armadores(db().ado());
    platform::ComboItems combo;
    combo.Add("stale", 5);
    combo.itemIndex = 0;
    // On an empty table the stale item is removed and itemIndex becomes -1, so LlenarCombo clears
    // and deselects before filling.
    armadores.LlenarCombo(combo);
    EXPECT_TRUE(combo.items.empty());
    EXPECT_EQ(combo.itemIndex, -1);

    for (const char* name : {"MSC", "HAMBURG SUD", "CMA CGM", "EVERGREEN"}) {
        armadores.Limpiar();
        armadores.nombre = name;
        armadores.Grabar();
    }
    combo.itemIndex = 2;
    armadores.LlenarCombo(combo);
    // Keys follow save order (MSC 1, HAMBURG SUD 2, CMA CGM 3, EVERGREEN 4) while items come
    // sorted by name.
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{
                               {"CMA CGM", 3}, {"EVERGREEN", 4}, {"HAMBURG SUD", 2}, {"MSC", 1}}));
    EXPECT_EQ(combo.itemIndex, -1);
}

TEST_P(NameTableTest, LookupsThatFindNothingAreNoError) {
    domain::Armador armadores(db().ado());
    domain::Servicio servicios(db().ado());
    EXPECT_EQ(armadores.ObtenerId("NADIE"), 0);
    EXPECT_FALSE(armadores.Existe("NADIE"));
    // Starting from "previous" shows the empty result really overwrites the variable.
    std::string received = "previous";
    received = servicios.ObtenerNombre(3);
    EXPECT_EQ(received, "");

    // Only the key index is unique, so two rows may share a name; ObtenerId returns one of them,
    // and the test does not fix which.
    db().Exec("insert into armadores values (5, 'TWICE')");
    db().Exec("insert into armadores values (6, 'TWICE')");
    const int found = armadores.ObtenerId("TWICE");
    EXPECT_TRUE(found == 5 || found == 6);
    EXPECT_EQ(armadores.ObtenerNombre(7), "");
    EXPECT_EQ(armadores.ObtenerNombre(6), "TWICE");
}

// Names holding quotes, backslashes, statement separators, comment marks and accented letters
// are stored, found and listed exactly.
TEST_P(NameTableTest, AwkwardNamesAreStoredFoundAndListedExactly) {
    // Saved in list order into an empty table, each name gets its index plus one as key, which the
    // combo check uses to map items back.
    const std::vector<std::string> names{
        "O'NEIL", "BACK\\SLASH", "ENDS WITH\\", "SEMI;COLON", "DASH--DASH", "SAY \"HI\"",
        "ÑANDÚ CAMIÓN", "''", "x'; drop table armadores; --"};
    domain::Armador armadores(db().ado());
    for (const auto& name : names) {
        armadores.Limpiar();
        armadores.nombre = name;
        armadores.Grabar();
    }
    ASSERT_TRUE(db().HasTable("armadores"));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const int key = static_cast<int>(i) + 1;
        EXPECT_TRUE(armadores.Existe(names[i]));
        EXPECT_EQ(armadores.ObtenerId(names[i]), key);
        EXPECT_EQ(armadores.ObtenerNombre(key), names[i]);
        armadores.Cargar(key);
        EXPECT_EQ(armadores.nombre, names[i]);
    }
    platform::ComboItems combo;
    armadores.LlenarCombo(combo);
    ASSERT_EQ(combo.items.size(), names.size());
    for (const auto& item : combo.items)
        EXPECT_EQ(item.text, names.at(static_cast<std::size_t>(item.key - 1)));
}

// A save whose update fails leaves no row holding only its key, and the record stays new.
TEST_P(NameTableTest, AFailingUpdateOfANewRowLeavesNothingBehind) {
    domain::NombreBarco barcos(db().ado());
    std::string failing;
    // SQLite gets a trigger that aborts the update; other products get 31 characters, over the
    // varchar(30) width.
    if (db().product() == Product::SQLite) {
        // SQLite does not enforce column widths: a trigger refuses the value instead.
        db().Exec("create trigger refuse_name before update on NOMBRESNAVELOS "
                  "when new.NombreBarco = 'REFUSED' begin select raise(abort, 'refused'); end");
        failing = "REFUSED";
    } else {
        failing = std::string(31, 'X');  // one character more than the column holds
    }
    barcos.Limpiar();
    barcos.nombre = failing;
    // The save throws during its update, after the key insert.
    EXPECT_ANY_THROW(barcos.Grabar());
    EXPECT_EQ(barcos.id, 0);
    // A count of 0 shows the key insert was undone too, and depth 0 shows no transaction stays
    // open.
    EXPECT_EQ(db().Count("NOMBRESNAVELOS"), 0);
    EXPECT_EQ(db().connection().TransactionDepth(), 0);

    // Thirty characters, accented ones included, fit.
    barcos.nombre = "ÁÉÍÓÚ" + std::string(25, 'N');
    barcos.Grabar();
    // Key 1 because the failed save left the table empty.
    EXPECT_EQ(barcos.id, 1);
    EXPECT_EQ(barcos.ObtenerNombre(1), barcos.nombre);
}

DOMAIN_TEST_SUITE(NameTableTest);

}  // namespace
}  // namespace domaintest
