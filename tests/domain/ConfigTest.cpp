// The terminal configuration: one row of table configterminal holding the tax number.

#include <stdexcept>

#include "DomainDb.h"
#include "domain/b_config.h"

namespace domaintest {
namespace {

class ConfigTest : public DomainTest {};

// The recording shows how Cargar works on a fresh database: the probe select fails, the table is
// created and the select runs again; finding no row, it stores the default by a delete followed by
// an insert.
TEST_P(ConfigTest, FirstStartCreatesTheTableAndStoresTheDefault) {
    db().Record();
    domain::Config config(db().ado());
    config.Cargar();
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{
                                   {"select * from configterminal"},
                                   {"create table configterminal(rut varchar(20))"},
                                   {"select * from configterminal"},
                                   {"delete from configterminal"},
                                   {std::string("insert into configterminal values ('") +
                                    domain::Config::kRutPorOmision + "')"}}));
    EXPECT_EQ(config.rut, domain::Config::kRutPorOmision);
    EXPECT_EQ(db().Column("select rut from configterminal"),
              std::vector<std::string>{domain::Config::kRutPorOmision});

    // A second start finds the table and the stored value.
    db().Record();
    // On a second start only two selects are recorded, the probe and the read, with no create and
    // no insert.
    domain::Config again(db().ado());
    again.Cargar();
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select * from configterminal"},
                                                  {"select * from configterminal"}}));
    EXPECT_EQ(again.rut, domain::Config::kRutPorOmision);
}

// With two rows, Cargar takes whichever row the select returns first, so either value passes;
// Grabar's delete-then-insert then leaves one row.
TEST_P(ConfigTest, SeveralRowsLoadTheFirstAndTheNextSaveLeavesOne) {
    domain::Config config(db().ado());
    db().Exec("insert into configterminal values ('111')");
    db().Exec("insert into configterminal values ('222')");
    config.Cargar();
    EXPECT_TRUE(config.rut == "111" || config.rut == "222");
    config.rut = "333";
    config.Grabar();
    EXPECT_EQ(db().Column("select rut from configterminal"), std::vector<std::string>{"333"});
}

// A quote and a backslash must reach the column unchanged through the statement text.
TEST_P(ConfigTest, QuotesAndEmptyTextsAreStoredAsTheyAre) {
    domain::Config config(db().ado());
    config.rut = "21'0\\9";
    config.Grabar();
    domain::Config reread(db().ado());
    reread.Cargar();
    EXPECT_EQ(reread.rut, "21'0\\9");

    // An empty tax number stays empty at the next start: the table is not empty.
    reread.rut = "";
    // The default is written only when the table has no row, not when the stored rut is empty.
    reread.Grabar();
    domain::Config third(db().ado());
    third.Cargar();
    EXPECT_EQ(third.rut, "");
}

// The length check runs before any statement is sent: nothing is recorded and the stored rut
// remains.
TEST_P(ConfigTest, ATaxNumberLongerThanTheColumnIsRefusedBeforeAnythingChanges) {
    domain::Config config(db().ado());
    config.rut = "210000000016";
    config.Grabar();

    config.rut = std::string(21, '9');
    db().Record();
    EXPECT_THROW(config.Grabar(), std::length_error);
    EXPECT_TRUE(db().Recorded().empty());
    EXPECT_EQ(db().Column("select rut from configterminal"),
              std::vector<std::string>{"210000000016"});

    // Twenty characters fit, accented ones counted as one.
    config.rut = "ÑÑÑÑÑ" + std::string(15, '1');
    // Five Ñ plus fifteen digits make 20 characters, though 25 bytes in UTF-8, so the length is
    // counted in characters.
    config.Grabar();
    EXPECT_EQ(db().Column("select rut from configterminal"), std::vector<std::string>{config.rut});
}

TEST_P(ConfigTest, AFailingInsertKeepsTheStoredConfiguration) {
    domain::Config config(db().ado());
    config.rut = "210000000016";
    config.Grabar();
    // Each engine gets a trigger in its own syntax that refuses the insert of REFUSED.
    if (db().product() == Product::SQLite)
        db().Exec("create trigger refuse_rut before insert on configterminal "
                  "when new.rut = 'REFUSED' begin select raise(abort, 'refused'); end");
    else
        db().Exec("create trigger refuse_rut before insert on configterminal for each row "
                  "if new.rut = 'REFUSED' then signal sqlstate '45000' set message_text = "
                  "'refused'; end if");
    config.rut = "REFUSED";
    // The delete that runs before the failing insert does not stay: the stored rut survives, so
    // the two are undone together.
    EXPECT_ANY_THROW(config.Grabar());
    EXPECT_EQ(db().Column("select rut from configterminal"),
              std::vector<std::string>{"210000000016"});
    domain::Config next(db().ado());
    next.Cargar();
    EXPECT_EQ(next.rut, "210000000016");
}

DOMAIN_TEST_SUITE(ConfigTest);

}  // namespace
}  // namespace domaintest
