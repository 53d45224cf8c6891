// The dangerous-goods codes and the bonded areas, read from the tables of other software.

#include <algorithm>

#include "DomainDb.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"

namespace domaintest {
namespace {

// Collects item texts in order and checks every item carries key 0, since these combos hold no
// keys.
std::vector<std::string> Texts(const platform::ComboItems& combo) {
    std::vector<std::string> texts;
    for (const auto& item : combo.items) {
        EXPECT_EQ(item.key, 0) << item.text;
        texts.push_back(item.text);
    }
    return texts;
}

class ImoTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        // The cargo schema is loaded only for tests that are not skipped.
        if (!IsSkipped()) db().LoadCargoSchema(false);
    }
};

TEST_P(ImoTest, AnEmptyTableGivesOnlyTheEmptyFirstItem) {
    domain::Imo imo(db().ado());
    platform::ComboItems combo;
    combo.Add("stale", 3);
    db().Record();
    imo.LlenarCombo(combo);
    EXPECT_FALSE(imo.Existe("1203"));
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select codigo from merc_peli", "order by codigo"},
                                                  {"select * from merc_peli", "where codigo = '1203'"}}));
    // Even an empty table yields one item, the empty text, and the stale item is gone.
    EXPECT_EQ(Texts(combo), std::vector<std::string>{""});
    EXPECT_EQ(combo.itemIndex, -1);
}

TEST_P(ImoTest, CodesAreListedInOrderAndComparedUnchanged) {
    db().Exec("insert into merc_peli (codigo) values ('3480')");
    db().Exec("insert into merc_peli (codigo) values ('1203')");
    db().Exec("insert into merc_peli (codigo) values ('1005')");
    db().Exec("insert into merc_peli (codigo) values ('O''X')");
    domain::Imo imo(db().ado());
    platform::ComboItems combo;
    imo.LlenarCombo(combo);
    // Codes come back ordered as text, after the empty first item; O'X was inserted with its quote
    // doubled.
    EXPECT_EQ(Texts(combo), (std::vector<std::string>{"", "1005", "1203", "3480", "O'X"}));
    EXPECT_TRUE(imo.Existe("1203"));
    EXPECT_TRUE(imo.Existe("O'X"));
    // Existe compares exactly: a leading space, a prefix such as 120, or the empty text find
    // nothing.
    EXPECT_FALSE(imo.Existe(" 1203"));
    EXPECT_FALSE(imo.Existe("120"));
    EXPECT_FALSE(imo.Existe(""));
}

TEST_P(ImoTest, TheSeedHoldsRealCodes) {
    db().RunScript("cargo-seed.sql");
    domain::Imo imo(db().ado());
    EXPECT_TRUE(imo.Existe("1203"));
    EXPECT_TRUE(imo.Existe("3480"));
    platform::ComboItems combo;
    imo.LlenarCombo(combo);
    EXPECT_GT(combo.items.size(), 10u);
}

DOMAIN_TEST_SUITE(ImoTest);

// Office 3 has two areas, 4 and 5 one each, and office 99 one area that every office filter also
// lists.
class RecintosTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        db().LoadCargoSchema(false);
        db().Exec("insert into recintos values (1001, 'TERMINAL A', 3, 'T')");
        db().Exec("insert into recintos values (1002, 'DEPOSITO B', 3, 'D')");
        db().Exec("insert into recintos values (2001, 'DEPOSITO C', 4, 'D')");
        db().Exec("insert into recintos values (9901, 'AEROPUERTO', 99, 'T')");
        db().Exec("insert into recintos values (5001, 'PALMIRA', 5, 'T')");
    }
};

TEST_P(RecintosTest, ComboCases) {
    struct Case {
        int aduana;
        bool soloD;
        Lines statement;
        std::vector<std::string> names;
        int selected;
    };
    // Aduana 0 means no office filter, otherwise aduana=N or 99; soloD adds htoh='D'. Only the
    // case ending with a single area (office 3, deposits only, DEPOSITO B) selects item 0.
    const std::vector<Case> cases{
        {0, false, {"select nombre from recintos"},
         {"AEROPUERTO", "DEPOSITO B", "DEPOSITO C", "PALMIRA", "TERMINAL A"}, -1},
        {3, false, {"select nombre from recintos", "where (aduana=3", "or aduana=99)"},
         {"AEROPUERTO", "DEPOSITO B", "TERMINAL A"}, -1},
        {0, true, {"select nombre from recintos", " where htoh='D'"}, {"DEPOSITO B", "DEPOSITO C"}, -1},
        {3, true, {"select nombre from recintos", "where (aduana=3", "or aduana=99)", " and htoh='D'"},
         {"DEPOSITO B"}, 0},
        {5, false, {"select nombre from recintos", "where (aduana=5", "or aduana=99)"},
         {"AEROPUERTO", "PALMIRA"}, -1},
        {7, true, {"select nombre from recintos", "where (aduana=7", "or aduana=99)", " and htoh='D'"},
         {}, -1},
    };
    domain::recintos areas(db().ado());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "aduana " << c.aduana << " soloD " << c.soloD);
        platform::ComboItems combo;
        combo.Add("stale", 0);
        // A stale item and index 0 show that each call clears and reselects.
        combo.itemIndex = 0;
        db().Record();
        areas.LlenarCombo(combo, c.aduana, c.soloD);
        EXPECT_EQ(db().Recorded(), std::vector<Lines>{c.statement});
        auto names = Texts(combo);
        std::sort(names.begin(), names.end());  // the statement has no order
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(combo.itemIndex, c.selected);
    }
}

TEST_P(RecintosTest, NameAndCodeLookups) {
    domain::recintos areas(db().ado());
    std::string name = "previous";
    db().Record();
    // ObtenerNombre writes through its out parameter; the code goes unquoted into its statement
    // and the name quoted into ObtenerCodigo's.
    areas.ObtenerNombre(2001, name);
    EXPECT_EQ(name, "DEPOSITO C");
    EXPECT_EQ(areas.ObtenerCodigo("PALMIRA"), 5001);
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select nombre from recintos where codigo=2001"},
                                                  {"select codigo from recintos where nombre='PALMIRA'"}}));
    // Unknown codes give an empty name and unknown names code 0, a quoted name included, without
    // an error.
    areas.ObtenerNombre(4242, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(areas.ObtenerCodigo("NOWHERE"), 0);
    EXPECT_EQ(areas.ObtenerCodigo("O'HARE"), 0);
}

// The seed lists more areas with no office filter than for office 1, and area 1003 round-trips
// through both lookups.
TEST_P(RecintosTest, TheSeedHoldsAreasOfEveryOfficeAndOfAll) {
    db().Exec("delete from recintos");
    db().RunScript("cargo-seed.sql");
    domain::recintos areas(db().ado());
    platform::ComboItems all, montevideo;
    areas.LlenarCombo(all, 0, false);
    areas.LlenarCombo(montevideo, 1, false);
    EXPECT_GT(all.items.size(), montevideo.items.size());
    EXPECT_GT(montevideo.items.size(), 1u);
    std::string name;
    areas.ObtenerNombre(1003, name);
    EXPECT_EQ(name, "PUERTO DE MONTEVIDEO - DEPÓSITO");
    EXPECT_EQ(areas.ObtenerCodigo(name), 1003);
}

DOMAIN_TEST_SUITE(RecintosTest);

}  // namespace
}  // namespace domaintest
