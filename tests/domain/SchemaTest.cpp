// The schema files of the tables other software keeps.

#include "DomainDb.h"

namespace domaintest {
namespace {

// A server whose default character set is an 8-bit one still stores every text of these
// tables in full: each table states its own character set.
TEST(MariaDBSchemas, TextTablesKeepTheirCharacterSetOnAnEightBitServer) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
    DomainDb db(Product::MariaDB);
    db.Exec("alter database character set latin1 collate latin1_swedish_ci");
    for (const char* file : {"cargo-schema.sql", "booking-schema.sql", "aduana-schema.sql"})
        db.RunScript(file);
    EXPECT_EQ(db.Column("select table_name from information_schema.tables "
                        "where table_schema = database() "
                        "and table_collation not like 'utf8mb4%' order by table_name"),
              std::vector<std::string>{});

    db.Exec("insert into booking (ID, Buque, booking, Shipper) values "
            "(1, 1, 'GDN1', 'Przedsiębiorstwo Łódź Sp. z o.o.')");
    EXPECT_EQ(db.Text("select Shipper from booking where ID = 1"),
              "Przedsiębiorstwo Łódź Sp. z o.o.");
    db.Exec("insert into dua00132 (pais, lugar, nombre) values ('PL', 'GDN', 'Gdańsk')");
    EXPECT_EQ(db.Text("select nombre from dua00132 where pais = 'PL'"), "Gdańsk");
}

}  // namespace
}  // namespace domaintest
