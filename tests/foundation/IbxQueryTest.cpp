// Kind 5: an InterBase Express database served by the embedded Firebird engine, a database file
// in a private folder reached through the "database" value of an ODBC data source.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DBobj.h"
#include "foundation/ImpQuery.h"
#include "platform/DateTime.h"
#include "platform/Firebird.h"
#include "support/FirebirdSandbox.h"
#include "support/OdbcSandbox.h"

using foundation::DBConn;
using foundation::EDatabaseError;
using foundation::TImpQuery;
using platform::TDateTime;
using platform::firebird::FirebirdError;
using testsupport::FirebirdSandbox;
using testsupport::OdbcSandbox;

namespace {

constexpr const char* kFirebirdDriver = "Firebird/InterBase(r) driver";

TDateTime At(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) {
    return *platform::EncodeDateTime({y, m, d, hh, nn, ss, 0});
}

std::unique_ptr<DBConn> IbxConn(const std::string& alias) {
    auto db = DBConn::Create();
    db->SetKind(DBConn::kIBX);
    db->SetAlias(alias);
    db->SetUsuario("SYSDBA");
    db->SetPassword("tidewords");
    return db;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Exec(TImpQuery& q, const std::string& sql) {
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add(sql);
    q.ExecSQL();
}

void Open(TImpQuery& q, const std::string& sql) {
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add(sql);
    q.SetActive(true);
}

// A cargo database file and the data source "FBCARGA" naming it; DBConn kind 5 connected to it.
class IbxDb : public ::testing::Test {
protected:
    void SetUp() override {
        file = firebird.CreateDatabase("cargo");
        odbc.AddDsn("FBCARGA", kFirebirdDriver, {{"Database", file}});
        db = IbxConn("FBCARGA");
        ASSERT_TRUE(db->Connect(""));
    }
    OdbcSandbox odbc;
    FirebirdSandbox firebird;
    std::string file;
    std::unique_ptr<DBConn> db;
};

}  // namespace

TEST(IbxConnection, ConnectsAnExistingFileOnly) {
    OdbcSandbox odbc;
    FirebirdSandbox firebird;
    const std::string file = firebird.CreateDatabase("cargo");
    const std::string missing = firebird.dir() + "/missing.fdb";
    const std::string notFirebird = odbc.AddSqliteDsn("SQLITE");
    odbc.AddDsn("FBCARGA", kFirebirdDriver, {{"Database", file}});
    odbc.AddDsn("FBMISSING", kFirebirdDriver, {{"Database", missing}});
    odbc.AddDsn("FBEMPTY", kFirebirdDriver, {{"Database", ""}});
    odbc.AddDsn("FBNONE", kFirebirdDriver);
    odbc.AddDsn("FBFOLDER", kFirebirdDriver, {{"Database", firebird.dir()}});
    odbc.AddDsn("FBSQLITE", kFirebirdDriver, {{"Database", notFirebird}});
    const std::string sqliteBefore = Contents(notFirebird);

    struct Case {
        const char* alias;
        bool connects;
        const char* driverKind;
    };
    const Case cases[] = {
        {"FBCARGA", true, "INTERBASE"},  {"fbcarga", true, "INTERBASE"},  // names upper-cased
        {"FBMISSING", false, "INTERBASE"}, {"FBEMPTY", false, "INTERBASE"},
        {"FBNONE", false, "INTERBASE"},    {"FBFOLDER", false, "INTERBASE"},
        {"FBSQLITE", false, "INTERBASE"},  {"NOSUCH", false, "DEFAULT"},
    };
    for (const auto& c : cases) {
        auto db = IbxConn(c.alias);
        EXPECT_EQ(db->Connect(""), c.connects) << c.alias;
        EXPECT_EQ(db->driverKind(), c.driverKind) << c.alias;
        ASSERT_NE(db->IbxDatabase(), nullptr) << c.alias;
        EXPECT_EQ(db->IbxDatabase()->IsOpen(), c.connects) << c.alias;
        EXPECT_EQ(db->Connection(), nullptr) << c.alias;  // no ODBC connection behind kind 5
    }
    // A failed connect never creates a database.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(Contents(notFirebird), sqliteBefore);
}

// The process's locale is C (no desktop locale set): the file name is still read as UTF-8. Run
// alone (as ctest does), the connect below is the process's first use of the client library.
TEST(IbxConnection, FileNamesAreUtf8WhateverTheLocale) {
    OdbcSandbox odbc;
    FirebirdSandbox firebird;
    odbc.AddDsn("FBACENTO", kFirebirdDriver, {{"Database", firebird.dir() + "/buque Ñandú.fdb"}});
    auto db = IbxConn("FBACENTO");
    EXPECT_FALSE(db->Connect(""));  // not there yet
    firebird.CreateDatabase("buque Ñandú");
    EXPECT_TRUE(db->Connect(""));
}

TEST(IbxConnection, ComponentNameRule) {
    OdbcSandbox odbc;
    FirebirdSandbox firebird;
    odbc.AddDsn("FBCARGA", kFirebirdDriver, {{"Database", firebird.CreateDatabase("cargo")}});

    auto& slots = foundation::GlobalConnections();
    slots[3] = IbxConn("FBCARGA");
    EXPECT_EQ(slots[3]->DatabaseName(), "");  // before Connect
    ASSERT_TRUE(slots[3]->Connect(""));
    EXPECT_EQ(slots[3]->DatabaseName(), "_FBCARGA");
    EXPECT_EQ(foundation::DatabaseDriverKind("_FBCARGA"), "INTERBASE");

    slots[4] = IbxConn("FBCARGA");
    ASSERT_TRUE(slots[4]->Connect("__data_vordal"));
    EXPECT_EQ(slots[4]->DatabaseName(), "__data_vordal");

    // A failed connect still carries the name.
    slots[5] = IbxConn("NOSUCH");
    EXPECT_FALSE(slots[5]->Connect(""));
    EXPECT_EQ(slots[5]->DatabaseName(), "_NOSUCH");
    for (auto& s : slots) s.reset();
}

TEST_F(IbxDb, DatabaseIsTheDataSourcesFileUserTheConnectionsUser) {
    EXPECT_EQ(db->IbxDatabase()->DatabaseName(), file);
    TImpQuery q(*db);
    EXPECT_EQ(q.Kind(), TImpQuery::kIBX);
    EXPECT_EQ(q.DatabaseKind(), "INTERBASE");
    Open(q, "select mon$database_name as nombre, current_user as usuario from mon$database");
    EXPECT_EQ(q.FieldByName("nombre").AsString(), file);
    EXPECT_EQ(q.FieldByName("usuario").AsString(), "SYSDBA");
    EXPECT_THROW(q.Connection(), EDatabaseError);

    // The embedded engine takes the user it is given.
    auto other = IbxConn("FBCARGA");
    other->SetUsuario("operador");
    ASSERT_TRUE(other->Connect("otra"));
    TImpQuery mine(*other);
    Open(mine, "select current_user as usuario from rdb$database");
    EXPECT_EQ(mine.FieldByName("usuario").AsString(), "OPERADOR");
}

// The values the domain classes write and read, inlined into the SQL text with the literals of
// kind "INTERBASE", read back through FieldByName.
TEST_F(IbxDb, RoundTripOfTheDomainsTypes) {
    TImpQuery q(*db);
    Exec(q, "create table valores (id integer not null primary key, grande bigint, peso double precision,"
            " importe numeric(12,2), nombre varchar(40), codigo char(6), llegada timestamp, nota blob sub_type text)");
    const std::string text = "O'Higgins Ñandú canción";
    const TDateTime afternoon = At(2024, 3, 15, 14, 5, 9);
    const TDateTime midnight = At(2024, 3, 15);
    EXPECT_EQ(q.DateToSQL(afternoon), "'03/15/2024 14:05:09'");
    Exec(q, "insert into valores values (1, 9007199254740993, 12345.625, 1234.56, " + TImpQuery::QuoteSQL(text) +
                ", 'AB', " + q.DateToSQL(afternoon) + ", " + TImpQuery::QuoteSQL(text) + ")");
    EXPECT_EQ(q.RowsAffected(), 1);
    Exec(q, "insert into valores (id, llegada) values (2, " + q.DateToSQL(midnight) + ")");
    // Types the domain does not write, read the same way.
    Exec(q, "create table otros (dia date, hora time, corto smallint, activo boolean, real4 float)");
    Exec(q, "insert into otros values (" + q.DateToSQL(midnight) + ", '14:05:09', -7, true, 0.5)");
    Open(q, "select * from otros");
    EXPECT_EQ(q.FieldByName("dia").AsDateTime(), midnight);
    EXPECT_DOUBLE_EQ(q.FieldByName("hora").AsFloat(), (14 * 3600 + 5 * 60 + 9) / 86400.0);
    EXPECT_EQ(q.FieldByName("corto").AsInteger(), -7);
    EXPECT_TRUE(q.FieldByName("activo").AsBoolean());
    EXPECT_DOUBLE_EQ(q.FieldByName("real4").AsFloat(), 0.5);

    Open(q, "select v.*, char_length(nombre) as largo, char_length(" + TImpQuery::QuoteSQL(text) +
                ") as largo_literal from valores v order by id");
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("grande").AsLargeInt(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(q.FieldByName("peso").AsFloat(), 12345.625);
    EXPECT_EQ(q.FieldByName("peso").AsString(), "12345.625");
    EXPECT_DOUBLE_EQ(q.FieldByName("importe").AsFloat(), 1234.56);
    EXPECT_EQ(q.FieldByName("nombre").AsString(), text);
    // Characters, not bytes: the column and the statement's own text are UTF-8.
    EXPECT_EQ(q.FieldByName("largo").AsInteger(), 23);
    EXPECT_EQ(q.FieldByName("largo_literal").AsInteger(), 23);
    EXPECT_EQ(q.FieldByName("codigo").AsString(), "AB");  // CHAR's padding is not part of the value
    EXPECT_EQ(q.FieldByName("llegada").AsDateTime(), afternoon);
    EXPECT_EQ(q.FieldByName("llegada").AsString(), "15/03/2024 14:05:09");
    EXPECT_EQ(q.FieldByName("nota").AsString(), text);
    EXPECT_FALSE(q.FieldByName("grande").IsNull());
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("llegada").AsDateTime(), midnight);
    for (const char* field : {"grande", "peso", "importe", "nombre", "codigo", "nota"}) {
        EXPECT_TRUE(q.FieldByName(field).IsNull()) << field;
    }
    EXPECT_EQ(q.FieldByName("grande").AsLargeInt(), 0);
    EXPECT_EQ(q.FieldByName("nombre").AsString(), "");
    EXPECT_THROW(q.FieldByName("no_existe"), EDatabaseError);
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// A column of a type the layer cannot read (here an array; newer servers' time-zone, INT128 and
// DECFLOAT types alike) makes the open fail naming the column, instead of reading NULL; the
// query holds no transaction afterwards and reads the table's other columns.
TEST_F(IbxDb, AColumnOfATypeTheLayerCannotReadIsAnError) {
    TImpQuery q(*db), count(*db);
    Exec(q, "create table lecturas (id integer not null, medidas integer[3])");
    Exec(q, "insert into lecturas (id) values (7)");
    for (const char* sql : {"select id, medidas from lecturas", "select id, medidas from lecturas where id < 0"}) {
        try {
            Open(q, sql);
            FAIL() << "no error: " << sql;
        } catch (const FirebirdError& e) {
            EXPECT_EQ(e.statusText(), "La columna MEDIDAS es de un tipo que no se puede leer: ARRAY") << sql;
            EXPECT_EQ(e.sqlcode(), 0);
        }
        EXPECT_FALSE(q.Active());
        EXPECT_TRUE(q.Eof());
    }
    Open(count, "select count(*) as n from mon$transactions where mon$attachment_id = current_connection");
    EXPECT_EQ(count.FieldByName("n").AsInteger(), 1);  // its own only
    count.SetActive(false);

    Open(q, "select id, medidas[1] as primera from lecturas");
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 7);
    EXPECT_TRUE(q.FieldByName("primera").IsNull());
    // A statement whose output nobody reads still runs.
    Exec(q, "update lecturas set id = 8 returning medidas");
    Open(q, "select id from lecturas");
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 8);
}

TEST_F(IbxDb, ParametersApplyOnOpen) {
    TImpQuery q(*db);
    q.SQL().Add("select 40 + :N as total from rdb$database");
    q.Params().Add("n=2");
    q.SetActive(true);
    EXPECT_EQ(q.FieldByName("total").AsInteger(), 42);
    q.SetActive(false);
    EXPECT_EQ(q.Params().Count(), 0u);
}

TEST_F(IbxDb, ErrorsCarryFirebirdsTextAndSqlcode) {
    TImpQuery q(*db);
    try {
        Open(q, "select * from no_such_table");
        FAIL() << "no error";
    } catch (const FirebirdError& e) {
        EXPECT_EQ(e.sqlcode(), -204);
        EXPECT_NE(e.statusText().find("Table unknown"), std::string::npos) << e.what();
        EXPECT_NE(e.statusText().find("NO_SUCH_TABLE"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("SQLCODE: -204"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(q.Active());

    Exec(q, "create table t (id integer not null primary key)");
    Exec(q, "insert into t values (1)");
    try {
        Exec(q, "insert into t values (1)");
        FAIL() << "no error";
    } catch (const FirebirdError& e) {
        EXPECT_EQ(e.sqlcode(), -803);
        EXPECT_NE(e.statusText().find("violation of PRIMARY or UNIQUE KEY"), std::string::npos) << e.what();
    }
    // The failed statement's transaction is over; the query goes on.
    Exec(q, "insert into t values (2)");
    Open(q, "select count(*) as n from t");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);

    // A statement without rows cannot be opened, and it has run.
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add("insert into t values (3)");
    EXPECT_THROW(q.SetActive(true), EDatabaseError);
    Open(q, "select count(*) as n from t");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 3);
}

TEST_F(IbxDb, EachQueryHasItsOwnTransaction) {
    TImpQuery reader(*db), writer(*db);
    Exec(writer, "create table t (id integer not null)");
    Exec(writer, "insert into t values (1)");

    Open(reader, "select current_transaction as tx from rdb$database");
    const auto readerTx = reader.FieldByName("tx").AsLargeInt();
    Open(writer, "select current_transaction as tx from rdb$database");
    EXPECT_NE(writer.FieldByName("tx").AsLargeInt(), readerTx);
    writer.SetActive(false);

    // A write commits at once, while the other query's read stays open; the reader's next open
    // sees it.
    Open(reader, "select count(*) as n from t");
    EXPECT_EQ(reader.FieldByName("n").AsInteger(), 1);
    Exec(writer, "insert into t values (2)");
    EXPECT_EQ(reader.FieldByName("n").AsInteger(), 1);
    Open(reader, "select count(*) as n from t");
    EXPECT_EQ(reader.FieldByName("n").AsInteger(), 2);

    // Committed: another attachment sees both rows.
    platform::firebird::Database other;
    other.Attach(file, "", "");
    platform::firebird::Transaction tx(other);
    platform::firebird::Statement st(other, tx);
    tx.Start();
    st.Execute("select count(*) from t");
    ASSERT_TRUE(st.Fetch());
    EXPECT_EQ(st.row()[0].integer, 2);
}

// A query that read and was closed holds nothing: its transaction is over and the table it read
// can be dropped.
TEST_F(IbxDb, ClosingAReadEndsItsTransaction) {
    TImpQuery reader(*db), writer(*db), count(*db);
    Exec(writer, "create table t (id integer not null)");
    const std::string transactions =
        "select count(*) as n from mon$transactions where mon$attachment_id = current_connection";
    Open(count, transactions);
    EXPECT_EQ(count.FieldByName("n").AsInteger(), 1);  // its own
    Open(reader, "select count(*) as n from t");
    Open(count, transactions);
    EXPECT_EQ(count.FieldByName("n").AsInteger(), 2);
    reader.SetActive(false);
    Open(count, transactions);
    EXPECT_EQ(count.FieldByName("n").AsInteger(), 1);
    count.SetActive(false);

    Exec(writer, "drop table t");
    EXPECT_THROW(Open(reader, "select count(*) as n from t"), FirebirdError);
}

// The domain's table probe: a missing table is an exception, after which the table is created
// and the probe reads its first row only.
TEST_F(IbxDb, TableProbeThenCreate) {
    TImpQuery probe(*db), writer(*db);
    probe.SQL().Add("select * from probe order by id");
    EXPECT_THROW(probe.OpenFirstRowOnly(), FirebirdError);
    Exec(writer, "create table probe (id integer not null)");
    Exec(writer, "insert into probe values (2)");
    Exec(writer, "insert into probe values (1)");
    probe.OpenFirstRowOnly();
    ASSERT_FALSE(probe.Eof());
    EXPECT_EQ(probe.FieldByName("id").AsInteger(), 1);
    // The open probe does not keep others from writing.
    Exec(writer, "insert into probe values (3)");
    probe.SetActive(false);
    probe.SetActive(true);
    int rows = 0;
    for (; !probe.Eof(); probe.Next()) ++rows;
    EXPECT_EQ(rows, 3);
}

// The attachment is ended (as a server restart ends it) while reads stand open on their first
// row, as row classes leave them: the next inserts of another query work at once, without
// waiting for those reads to close; a read left open is cut off (its next row says the
// connection was lost), and once closed it opens again on the new attachment.
TEST_F(IbxDb, ReadsLeftOpenDoNotHoldUpRecoveryAfterTheAttachmentIsLost) {
    TImpQuery writer(*db), idle(*db);
    Exec(writer, "create table t (id integer not null)");
    for (int i = 1; i <= 3; ++i) Exec(writer, "insert into t values (" + std::to_string(i) + ")");
    Exec(writer, "create table u (id integer not null)");
    Exec(writer, "insert into u values (1)");

    std::vector<std::unique_ptr<TImpQuery>> leftOpen;
    for (const char* table : {"t", "u"}) {
        leftOpen.push_back(std::make_unique<TImpQuery>(*db));
        Open(*leftOpen.back(), std::string("select id from ") + table + " order by id");
        ASSERT_FALSE(leftOpen.back()->Eof());
    }
    Open(idle, "select current_connection as c from rdb$database");
    const auto attachment = idle.FieldByName("c").AsLargeInt();
    idle.SetActive(false);
    FirebirdSandbox::Execute(file, {"delete from mon$attachments where mon$attachment_id = " +
                                    std::to_string(attachment)});

    for (int i = 100; i < 110; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NO_THROW(Exec(writer, "insert into t values (" + std::to_string(i) + ")"));
    }
    Open(idle, "select current_connection as c, (select count(*) from t) as n from rdb$database");
    EXPECT_NE(idle.FieldByName("c").AsLargeInt(), attachment);
    EXPECT_EQ(idle.FieldByName("n").AsInteger(), 13);

    TImpQuery& cut = *leftOpen[0];
    try {
        cut.Next();
        FAIL() << "a read of the lost attachment went on";
    } catch (const FirebirdError& error) {
        EXPECT_TRUE(platform::firebird::IsConnectionLost(error)) << error.what();
        EXPECT_NE(std::string(error.what()).find("Se perdió la conexión"), std::string::npos) << error.what();
    }
    Open(cut, "select count(*) as n from t");
    EXPECT_EQ(cut.FieldByName("n").AsInteger(), 13);
    // The other one is closed by its next statement, as a row class does.
    Exec(*leftOpen[1], "insert into u values (2)");
    Open(*leftOpen[1], "select count(*) as n from u");
    EXPECT_EQ(leftOpen[1]->FieldByName("n").AsInteger(), 2);
}

TEST(IbxQuery, NeedsAConnectedDatabase) {
    auto db = IbxConn("FBCARGA");
    EXPECT_THROW(TImpQuery q(*db), EDatabaseError);  // Connect was never called

    OdbcSandbox odbc;
    FirebirdSandbox firebird;
    auto missing = IbxConn("NOSUCH");
    EXPECT_FALSE(missing->Connect(""));
    TImpQuery q(*missing);
    q.SQL().Add("select 1 as uno from rdb$database");
    EXPECT_THROW(q.SetActive(true), FirebirdError);
    EXPECT_FALSE(q.Active());
}

// The program may end with a kind-5 connection in its slot and queries on it still open.
TEST(IbxQueryDeathTest, ConnectionLeftInItsSlotEndsTheProcessCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // All of it in the child and static: the child's own ending removes the folders.
            static OdbcSandbox odbc;
            static FirebirdSandbox firebird;
            odbc.AddDsn("FBCARGA", kFirebirdDriver, {{"Database", firebird.CreateDatabase("cargo")}});
            // One query ends after the connection's slot, one before it.
            static std::unique_ptr<TImpQuery> early;
            auto& carga = foundation::DBCarga();
            carga = IbxConn("FBCARGA");
            if (!carga->Connect("")) std::exit(3);
            early = std::make_unique<TImpQuery>(*carga);
            static TImpQuery late(*carga);
            for (TImpQuery* q : {early.get(), &late}) {
                q->SQL().Add("select * from rdb$relations");
                q->SetActive(true);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
