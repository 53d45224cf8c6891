/*
 * Tests the ODBC wrapper against SQLite data sources that an OdbcSandbox sets up, and against
 * MariaDB only when a test server is available. A shared round trip writes and reads back a
 * date-time, quoted text, a float, NULLs and a long text through Connection::Execute and
 * Statement::Execute/Fetch/row. The other tests check that errors carry a five-character SQLSTATE
 * at the head of their message, that column lookup ignores case, how nested Begin/Commit/Rollback
 * count depth, that Close rolls back, that the observer sees each statement, that a Statement
 * outlives a reconnect, and that a rollback the driver makes by itself leaves the depth at zero.
 */
#include "platform/Odbc.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DateTime.h"
#include "support/OdbcSandbox.h"

using platform::EncodeDateTime;
using platform::TDateTime;
using platform::odbc::Connection;
using platform::odbc::OdbcError;
using platform::odbc::Statement;
using platform::odbc::Transaction;
using platform::odbc::Value;
using testsupport::OdbcSandbox;

namespace {

// The same round trip on every database product: a date-time, a text holding ' and \, a float,
// NULLs, a long text, and lookup by name.
void RoundTrip(Connection& c) {
    c.Execute("create table rt(id integer not null, nombre varchar(40), peso float, fecha DateTime, "
              "nota mediumtext)");
    // SQL reads the doubled quote as one quote, and after C++ unescaping the backslash is a single
    // character, so the stored name is O'Neil, a space and one backslash; row[1] checks that no
    // product treats that backslash as an escape.
    c.Execute("insert into rt(id, nombre, peso, fecha, nota) values(1, 'O''Neil \\', 12345.5, "
              "'2024-03-15 14:05:09', 'ñandú')");
    c.Execute("insert into rt(id) values(2)");
    const std::string longText(100000, 'x');
    // The stored text is 100,000 x's and one y, 100,001 characters, so a fetch that truncates long
    // text fails the size and last-character checks below.
    c.Execute("update rt set nota = '" + longText + "y' where id = 2");

    Statement st(c);
    st.Execute("select id, nombre, peso, fecha, nota from rt order by id");
    ASSERT_TRUE(st.Fetch());
    // row is a reference to the statement's current row, so after the Fetch below the same
    // reference shows the second row's values.
    const auto& row = st.row();
    EXPECT_EQ(row[0].integer, 1);
    EXPECT_EQ(row[1].text, "O'Neil \\");
    EXPECT_DOUBLE_EQ(row[2].number, 12345.5);
    // The kind is asserted first so that the timestamp field is only compared when the driver
    // really returned a date-time.
    ASSERT_EQ(row[3].kind, Value::Kind::Timestamp);
    EXPECT_EQ(row[3].timestamp, *EncodeDateTime({2024, 3, 15, 14, 5, 9}));
    EXPECT_EQ(row[4].text, "ñandú");

    ASSERT_TRUE(st.Fetch());
    EXPECT_EQ(row[0].integer, 2);
    EXPECT_TRUE(row[1].IsNull());
    EXPECT_TRUE(row[2].IsNull());
    EXPECT_TRUE(row[3].IsNull());
    EXPECT_EQ(row[4].text.size(), longText.size() + 1);
    EXPECT_EQ(row[4].text.back(), 'y');
    EXPECT_FALSE(st.Fetch());
}

}  // namespace

TEST(Odbc, SqliteRoundTrip) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    c.Open("VORDAL", "sysdba", "tidewords");
    EXPECT_EQ(c.DbmsName(), "SQLite");
    RoundTrip(c);
}

TEST(Odbc, MariaDBRoundTrip) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    OdbcSandbox sandbox;
    sandbox.AddMariaDbDsn("CARGAMARIA");
    Connection c;
    // Empty user and password: the DSN's own are used.
    c.Open("CARGAMARIA", "", "");
    RoundTrip(c);
}

TEST(Odbc, MariaDBSessionNeverTreatsBackslashAsEscape) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    OdbcSandbox sandbox;
    sandbox.AddMariaDbDsn("CARGAMARIA");
    Connection c;
    c.Open("CARGAMARIA", "sysdba", "tidewords");
    Statement st(c);
    // With NO_BACKSLASH_ESCAPES the SQL literal 'a\' is a and a backslash closed by the quote; a
    // server that escaped with backslashes would read the quote as part of the text instead.
    st.Execute("select @@SESSION.sql_mode as m, 'a\\' as t");
    ASSERT_TRUE(st.Fetch());
    EXPECT_NE(st.row()[0].text.find("NO_BACKSLASH_ESCAPES"), std::string::npos);
    EXPECT_EQ(st.row()[1].text, "a\\");
}

TEST(Odbc, MariaDBWrongPasswordCarriesSqlState) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    OdbcSandbox sandbox;
    sandbox.AddMariaDbDsn("CARGAMARIA");
    Connection c;
    try {
        c.Open("CARGAMARIA", "sysdba", "wrong");
        FAIL() << "connected with a wrong password";
    } catch (const OdbcError& e) {
        EXPECT_EQ(e.sqlstate().size(), 5u);
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the SQLSTATE in brackets followed by a space.
        EXPECT_EQ(std::string(e.what()).rfind("[" + e.sqlstate() + "] ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(c.IsOpen());
}

TEST(Odbc, RefusesAnEmptyDataSourceName) {
    OdbcSandbox sandbox;
    Connection c;
    // Both the empty name and one of blanks only must be refused with IM002 before reaching any
    // driver.
    for (const char* dsn : {"", "   "}) {
        try {
            c.Open(dsn, "", "");
            FAIL() << "opened '" << dsn << "'";
        } catch (const OdbcError& e) {
            EXPECT_EQ(e.sqlstate(), "IM002");
        }
    }
    EXPECT_FALSE(c.IsOpen());
    // The driver manager's default driver never got the chance to create a file.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path())) {
        EXPECT_EQ(entry.path().filename().string().find("DSN="), std::string::npos) << entry.path();
    }
}

TEST(Odbc, ErrorsCarrySqlStateAndDriverMessage) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    try {
        c.Open("NOSUCHDSN", "", "");
        FAIL();
    } catch (const OdbcError& e) {
        EXPECT_EQ(e.sqlstate(), "IM002");
        EXPECT_NE(std::string(e.what()).find("[IM002]"), std::string::npos);
    }
    c.Open("VORDAL", "", "");
    try {
        c.Execute("select * from no_such_table");
        FAIL();
    } catch (const OdbcError& e) {
        EXPECT_EQ(e.sqlstate().size(), 5u);
        EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
    }
}

TEST(Odbc, ColumnsFoundByNameWithoutCaseFirstMatchWins) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    c.Open("VORDAL", "", "");
    Statement st(c);
    st.Execute("select 1 as NombreBarco, 2 as nombrebarco, 3 as Otro");
    ASSERT_TRUE(st.Fetch());
    // The first two columns differ only in case; the lookup returns the first, index 0, and -1
    // when no column matches.
    EXPECT_EQ(st.FindColumn("NOMBREBARCO"), 0);
    EXPECT_EQ(st.FindColumn("otro"), 2);
    EXPECT_EQ(st.FindColumn("falta"), -1);
}

TEST(Odbc, TransactionsCountDepth) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    c.Open("VORDAL", "", "");
    c.Execute("create table t(id integer)");
    auto count = [&] {
        Statement st(c);
        st.Execute("select count(*) as n from t");
        st.Fetch();
        // The count may come back as an integer or as text depending on the driver, so both shapes
        // are accepted.
        return st.row()[0].kind == Value::Kind::Integer ? st.row()[0].integer : std::stoll(st.row()[0].text);
    };

    c.Begin();
    c.Begin();
    EXPECT_EQ(c.TransactionDepth(), 2);
    c.Execute("insert into t values(1)");
    c.Commit();  // inner: only counts down
    EXPECT_EQ(c.TransactionDepth(), 1);
    // At depth 1 this Rollback ends the real transaction, so the insert of 1 is undone and the
    // count is 0.
    c.Rollback();
    EXPECT_EQ(c.TransactionDepth(), 0);
    EXPECT_EQ(count(), 0);

    {
        Transaction tx(c);
        c.Execute("insert into t values(2)");
        tx.Commit();
    }
    EXPECT_EQ(count(), 1);
    {
        Transaction tx(c);
        c.Execute("insert into t values(3)");
    }  // not committed: rolled back
    EXPECT_EQ(count(), 1);

    // An inner rollback dooms the whole transaction: the outer commit rolls back and says so.
    c.Begin();
    c.Execute("insert into t values(4)");
    c.Begin();
    c.Rollback();
    EXPECT_THROW(c.Commit(), OdbcError);
    EXPECT_EQ(c.TransactionDepth(), 0);
    EXPECT_EQ(count(), 1);
    EXPECT_THROW(c.Commit(), OdbcError);  // nothing open

    // Back in autocommit: a second connection sees each statement at once.
    c.Execute("insert into t values(5)");
    Connection other;
    other.Open("VORDAL", "", "");
    Statement st(other);
    st.Execute("select count(*) from t");
    ASSERT_TRUE(st.Fetch());
    // Only 2 (committed by the Transaction) and 5 (run in autocommit) remain; 1, 3 and 4 were
    // rolled back.
    EXPECT_EQ(st.row()[0].kind == Value::Kind::Integer ? st.row()[0].integer : std::stoll(st.row()[0].text), 2);
}

TEST(Odbc, CloseRollsBackAnOpenTransaction) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    c.Open("VORDAL", "", "");
    c.Execute("create table t(id integer)");
    c.Begin();
    c.Execute("insert into t values(1)");
    // Close runs with depth 1, so the insert is discarded; the create ran before Begin in
    // autocommit, so the table is still there to query after reopening.
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    c.Open("VORDAL", "", "");
    Statement st(c);
    st.Execute("select * from t");
    EXPECT_FALSE(st.Fetch());
}

TEST(Odbc, ObserverSeesEveryStatement) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    c.Open("VORDAL", "", "");
    std::vector<std::string> seen;
    // The observer receives each SQL text exactly as passed, newline included, both from
    // Connection::Execute and from Statement::Execute, in the order they run.
    c.SetStatementObserver([&](const std::string& sql) { seen.push_back(sql); });
    c.Execute("create table t(id integer)");
    Statement st(c);
    st.Execute("select *\nfrom t");
    EXPECT_EQ(seen, (std::vector<std::string>{"create table t(id integer)", "select *\nfrom t"}));
}

TEST(Odbc, StatementSurvivesReconnect) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    c.Open("VORDAL", "", "");
    Statement st(c);
    st.Execute("select 1");
    ASSERT_TRUE(st.Fetch());
    c.Close();
    c.Open("VORDAL", "", "");
    // st was made on c before Close; after Open it runs on the new connection without being
    // rebuilt.
    st.Execute("select 2");
    ASSERT_TRUE(st.Fetch());
    // The value may arrive as text or as an integer, so text is tried first and the integer used
    // when text is empty.
    EXPECT_EQ(st.row()[0].text.empty() ? st.row()[0].integer : std::stoll(st.row()[0].text), 2);
}

namespace {

long long CountRows(Connection& c, const std::string& table) {
    Statement st(c);
    st.Execute("select count(*) from " + table);
    st.Fetch();
    const Value& v = st.row()[0];
    // As in the transaction test, count(*) may be returned as an integer or as text.
    return v.kind == Value::Kind::Integer ? v.integer : std::stoll(v.text);
}

// Makes the SQLite file of the connection full: no page may be added beyond the ones it holds.
void FillDatabase(Connection& c) {
    Statement st(c);
    st.Execute("pragma page_count");
    st.Fetch();
    const Value& v = st.row()[0];
    const long long pages = v.kind == Value::Kind::Integer ? v.integer : std::stoll(v.text);
    st.Close();
    // With the limit equal to the current page count, any statement that needs one more page
    // fails.
    c.Execute("pragma max_page_count = " + std::to_string(pages));
}

}  // namespace

// A failure that ends the transaction inside the driver (SQLite rolls back by itself when the
// database is full) must not leave the wrapper believing a transaction is open, nor make the
// next transaction run in autocommit.
TEST(Odbc, SqliteTransactionsStayAtomicAfterADatabaseFullFailure) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    Connection c;
    c.Open("VORDAL", "", "");
    c.Execute("create table t(id integer, pad text)");
    c.Execute("insert into t values(0, 'x')");
    const std::string pad(4000, 'p');

    // Each padded row is 4,000 characters and up to 999 are inserted, so some insert must need a
    // page beyond the limit and throw.
    FillDatabase(c);
    {
        Transaction tx(c);
        EXPECT_THROW(
            for (int i = 1; i < 1000; ++i) c.Execute("insert into t values(" + std::to_string(i) + ", '" + pad + "')"),
            OdbcError);
    }
    // The Transaction left its scope without Commit after the driver had already rolled back; the
    // wrapper must still end at depth 0.
    EXPECT_EQ(c.TransactionDepth(), 0);
    // The limit is lifted so that the later inserts can grow the file again.
    c.Execute("pragma max_page_count = 1000000");
    // Only row 0 remains: the padded rows inserted before the failure were rolled back with it.
    EXPECT_EQ(CountRows(c, "t"), 1);

    // A later transaction whose last statement fails leaves nothing behind.
    for (int round = 0; round < 3; ++round) {
        {
            Transaction tx(c);
            c.Execute("insert into t values(100, 'a')");
            c.Execute("insert into t values(101, 'b')");
            // The table falta does not exist, so the last statement fails and the Transaction,
            // never committed, must undo 100 and 101; three rounds show it holds each time.
            EXPECT_THROW(c.Execute("insert into falta values(1)"), OdbcError);
        }
        EXPECT_EQ(c.TransactionDepth(), 0);
        EXPECT_EQ(CountRows(c, "t"), 1) << "round " << round;
    }

    // And one that succeeds commits without a complaint.
    {
        Transaction tx(c);
        c.Execute("insert into t values(200, 'c')");
        EXPECT_NO_THROW(tx.Commit());
    }
    EXPECT_EQ(CountRows(c, "t"), 2);
}
