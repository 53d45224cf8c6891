// A table of the program's own left without its unique key index (a first start cut off between
// the table and its index): the next start makes the index; when the table already holds a key
// twice, start-up names the table and those keys and changes nothing.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DomainDb.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"

namespace domaintest {
namespace {

// A class over a table of its own, as start-up makes it.
struct OwnTable {
    std::string table, key;
    // The columns of a row but the key, for the test's own inserts.
    std::string otherColumn, otherValue;
    std::function<std::shared_ptr<void>(foundation::TADOConnectionEx&)> make;
};

const std::vector<OwnTable>& OwnTables() {
    static const std::vector<OwnTable> tables{
        {"NOMBRESNAVELOS", "idNombreBarco", "NombreBarco", "'MSC ARIANE'",
         [](auto& c) { return std::make_shared<domain::NombreBarco>(c); }},
        {"armadores", "idArmador", "NombreArmador", "'MAERSK'",
         [](auto& c) { return std::make_shared<domain::Armador>(c); }},
        {"servicios", "idServicio", "NombreServicio", "'AMEX'",
         [](auto& c) { return std::make_shared<domain::Servicio>(c); }},
        {"navelos", "idBarco", "Viaje", "'124E'",
         [](auto& c) { return std::make_shared<domain::Barco>(c); }},
    };
    return tables;
}

class KeyIndexTest : public DomainTest {
protected:
    void DropIndex(const OwnTable& t) {
        db().Exec("drop index " + t.table + "PX" + (db().product() == Product::MariaDB ? " on " + t.table : ""));
        ASSERT_FALSE(db().HasIndex(t.table, t.table + "PX"));
    }
    void Insert(const OwnTable& t, int key) {
        db().Exec("insert into " + t.table + " (" + t.key + ", " + t.otherColumn + ") values (" +
                  std::to_string(key) + ", " + t.otherValue + ")");
    }
};

TEST_P(KeyIndexTest, ATableWithoutItsKeyIndexGetsItAtTheNextStart) {
    for (const auto& t : OwnTables()) {
        SCOPED_TRACE(t.table);
        t.make(db().ado());
        DropIndex(t);
        for (int key : {1, 2, 7}) Insert(t, key);

        db().Record();
        t.make(db().ado());
        const auto statements = db().Recorded();
        EXPECT_TRUE(db().HasIndex(t.table, t.table + "PX"));
        EXPECT_EQ(db().Count(t.table), 3);
        bool madeIt = false;
        for (const auto& lines : statements) {
            EXPECT_NE(lines.front().rfind("create table", 0), 0u) << lines.front();
            if (lines == Lines{"create unique index " + t.table + "PX on " + t.table + " (" + t.key + ")"})
                madeIt = true;
        }
        EXPECT_TRUE(madeIt);
        // The index holds: a key taken twice is refused.
        EXPECT_ANY_THROW(Insert(t, 2));

        // The start after that finds it and makes nothing.
        db().Record();
        t.make(db().ado());
        for (const auto& lines : db().Recorded()) EXPECT_NE(lines.front().rfind("create", 0), 0u) << lines.front();
    }
}

TEST_P(KeyIndexTest, KeysHeldTwiceStopStartUpNamingTableAndKeysAndNothingChanges) {
    const OwnTable& t = OwnTables()[0];
    t.make(db().ado());
    DropIndex(t);
    for (int key : {1, 5, 2, 5, 9, 2, 5}) Insert(t, key);
    const auto before = db().Column("select " + t.key + " from " + t.table + " order by " + t.key);

    db().Record();
    try {
        t.make(db().ado());
        ADD_FAILURE() << "start-up went on with keys held twice";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("La tabla NOMBRESNAVELOS no tiene su índice único NOMBRESNAVELOSPX"),
                  std::string::npos) << text;
        EXPECT_NE(text.find("las claves idNombreBarco 2, 5 están en más de una fila"), std::string::npos) << text;
        EXPECT_NE(text.find("No se cambió nada"), std::string::npos) << text;
    }
    for (const auto& lines : db().Recorded()) {
        EXPECT_TRUE(lines.front().rfind("select", 0) == 0) << lines.front();
    }
    EXPECT_FALSE(db().HasIndex(t.table, t.table + "PX"));
    EXPECT_EQ(db().Column("select " + t.key + " from " + t.table + " order by " + t.key), before);

    // Once the rows are set right, the next start makes the index.
    db().Exec("delete from " + t.table + " where " + t.key + " in (2, 5)");
    Insert(t, 2);
    Insert(t, 5);
    t.make(db().ado());
    EXPECT_TRUE(db().HasIndex(t.table, t.table + "PX"));
}

TEST_P(KeyIndexTest, ManyKeysHeldTwiceAreCountedAfterTheFirstOnes) {
    const OwnTable& t = OwnTables()[1];
    t.make(db().ado());
    DropIndex(t);
    for (int key = 1; key <= 25; ++key) {
        Insert(t, key);
        Insert(t, key);
    }
    try {
        t.make(db().ado());
        ADD_FAILURE() << "start-up went on with keys held twice";
    } catch (const std::runtime_error& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("las claves idArmador 1, 2, 3, "), std::string::npos) << text;
        EXPECT_NE(text.find(", 20 y 5 más están en más de una fila"), std::string::npos) << text;
    }
    EXPECT_EQ(db().Count(t.table), 50);
}

DOMAIN_TEST_SUITE(KeyIndexTest);

}  // namespace
}  // namespace domaintest
