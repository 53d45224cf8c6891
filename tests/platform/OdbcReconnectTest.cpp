// A connection whose server went away and came back: connected again by the next operation
// outside a transaction, with the session set up as at the first connect; never inside a
// transaction, and never by running the failed statement again.
#include "platform/Odbc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/OdbcSandbox.h"
#include "support/RestartableMariaDb.h"

using platform::odbc::Connection;
using platform::odbc::IsConnectionLost;
using platform::odbc::OdbcError;
using platform::odbc::Statement;
using platform::odbc::Value;

namespace {

TEST(Odbc, ConnectionLossIsToldApartFromOtherFailures) {
    struct Case {
        const char* sqlstate;
        int native;
        bool lost;
    };
    const Case cases[] = {
        {"08S01", 2013, true},   // lost connection during the query
        {"08S01", 2006, true},   // server has gone away
        {"08003", 0, true},      // connection not open
        {"08007", 0, true},      // connection failure during the transaction
        {"HY000", 2006, true},   // the same, under the driver's general SQLSTATE
        {"HY001", 2006, true},
        {"HY000", 5014, true},   // write error: broken pipe
        {"HY000", 5013, true},   // read error
        {"23000", 1062, false},  // duplicate key
        {"40001", 1213, false},  // deadlock: the transaction is gone, the connection is not
        {"42S02", 1146, false},  // no such table
        {"HY000", 0, false},
        {"HYT00", 0, false},     // timeout
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsConnectionLost(OdbcError(c.sqlstate, c.native, "x")), c.lost) << c.sqlstate << " " << c.native;
    }
}

std::string Text(const Value& v) {
    return v.kind == Value::Kind::Integer ? std::to_string(v.integer) : v.text;
}

std::string One(Connection& c, const std::string& sql) {
    Statement st(c);
    st.Execute(sql);
    if (!st.Fetch()) return "(no row)";
    return Text(st.row()[0]);
}

// Runs the statement, which must fail; its error.
OdbcError Failure(Connection& c, const std::string& sql) {
    try {
        c.Execute(sql);
    } catch (const OdbcError& error) {
        return error;
    }
    ADD_FAILURE() << "ran: " << sql;
    return OdbcError("", 0, "");
}

// A server of the test's own, restarted by the tests; the sandbox's database lives on it.
class OdbcReconnectMariaDB : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
        server_ = std::make_unique<testsupport::RestartableMariaDb>();
        ASSERT_TRUE(server_->started()) << server_->failure();
        sandbox_ = std::make_unique<testsupport::OdbcSandbox>();
        static int serial = 0;
        dsn_ = "RECONECTA" + std::to_string(++serial);
        sandbox_->AddMariaDbDsn(dsn_);
        c_.Open(dsn_, "", "");
        c_.Execute("create table t(id integer primary key)");
        c_.Execute("insert into t values (1)");
    }
    void TearDown() override {
        c_.Close();
        sandbox_.reset();
        server_.reset();
    }
    void Restart() {
        server_->Stop();
        server_->Start();
    }

    std::unique_ptr<testsupport::RestartableMariaDb> server_;
    std::unique_ptr<testsupport::OdbcSandbox> sandbox_;
    std::string dsn_;
    Connection c_;
};

TEST_F(OdbcReconnectMariaDB, TheNextStatementConnectsAgainWithTheSameSessionSetUp) {
    Statement kept(c_);  // made before the restart, runs on the new connection after it
    kept.Execute("select 1");
    Statement reading(c_);  // a result set left open across the reconnect
    reading.Execute("select id from t");
    Restart();

    const OdbcError error = Failure(c_, "insert into t values (2)");
    EXPECT_TRUE(c_.Lost()) << error.what();
    EXPECT_TRUE(c_.IsOpen());

    // The failed insert is not run again: only the first row is stored.
    EXPECT_EQ(One(c_, "select count(*) from t"), "1");
    EXPECT_FALSE(c_.Lost());
    // The session as the first connect set it up (the data source's own start leaves
    // NO_BACKSLASH_ESCAPES out).
    EXPECT_NE(One(c_, "select @@SESSION.sql_mode").find("NO_BACKSLASH_ESCAPES"), std::string::npos);
    EXPECT_EQ(One(c_, "select @@SESSION.tx_isolation"), "READ-COMMITTED");
    EXPECT_EQ(One(c_, "select 'a\\'"), "a\\");

    kept.Execute("select 2");
    ASSERT_TRUE(kept.Fetch());
    EXPECT_EQ(Text(kept.row()[0]), "2");
    // The result set of the lost connection is gone, and says so instead of reading as empty.
    EXPECT_THROW(reading.Fetch(), OdbcError);
    reading.Execute("select id from t");
    ASSERT_TRUE(reading.Fetch());
    EXPECT_EQ(Text(reading.row()[0]), "1");
}

TEST_F(OdbcReconnectMariaDB, ALossInsideATransactionIsNotReconnectedUntilItEnds) {
    c_.Begin();
    c_.Execute("insert into t values (2)");
    Restart();

    Failure(c_, "insert into t values (3)");
    EXPECT_TRUE(c_.Lost());
    EXPECT_TRUE(c_.TransactionDoomed());
    // Later work of the transaction is refused; the connection is not made again meanwhile.
    const OdbcError refused = Failure(c_, "insert into t values (4)");
    EXPECT_EQ(refused.sqlstate(), "08S01");
    EXPECT_TRUE(c_.Lost());
    c_.Begin();
    c_.Commit();
    EXPECT_TRUE(c_.Lost());
    EXPECT_THROW(c_.Commit(), OdbcError);
    EXPECT_EQ(c_.TransactionDepth(), 0);

    // Outside the transaction the connection comes back; nothing of the transaction is stored
    // and no failed statement ran again.
    EXPECT_EQ(One(c_, "select count(*) from t"), "1");
    EXPECT_FALSE(c_.Lost());
    // A new transaction works as usual.
    c_.Begin();
    c_.Execute("insert into t values (5)");
    c_.Commit();
    EXPECT_EQ(One(c_, "select count(*) from t"), "2");
}

// When one connection finds the server gone, another of the process looks before its next
// statement and connects again instead of failing on it.
TEST_F(OdbcReconnectMariaDB, AnotherConnectionLooksFirstOnceOneFoundTheServerGone) {
    Connection other;
    other.Open(dsn_, "", "");
    EXPECT_EQ(One(other, "select count(*) from t"), "1");
    Restart();
    Failure(c_, "insert into t values (2)");
    EXPECT_TRUE(c_.Lost());
    EXPECT_FALSE(other.Lost());
    EXPECT_EQ(One(other, "select count(*) from t"), "1");
    EXPECT_EQ(One(other, "select @@SESSION.tx_isolation"), "READ-COMMITTED");
    // Inside a transaction it does not look: the transaction fails and is not carried over to
    // a new connection.
    EXPECT_EQ(One(c_, "select count(*) from t"), "1");
    other.Begin();
    other.Execute("insert into t values (3)");
    Restart();
    Failure(c_, "insert into t values (4)");
    EXPECT_THROW(other.Execute("insert into t values (5)"), OdbcError);
    EXPECT_THROW(other.Commit(), OdbcError);
    EXPECT_EQ(One(other, "select count(*) from t"), "1");
}

TEST_F(OdbcReconnectMariaDB, AReconnectThatFailsSaysSoAndTheNextOperationTriesAgain) {
    server_->Stop();
    Failure(c_, "insert into t values (2)");
    EXPECT_TRUE(c_.Lost());
    const OdbcError again = Failure(c_, "insert into t values (3)");
    EXPECT_TRUE(std::string(again.what())
                    .starts_with("Se perdió la conexión con la base de datos y no se pudo volver a conectar; no se "
                                 "grabó nada.\n[" + again.sqlstate() + "] No se pudo volver a conectar con la base de "
                                 "datos " + dsn_ + ": "))
        << again.what();
    EXPECT_THROW(c_.Begin(), OdbcError);
    EXPECT_EQ(c_.TransactionDepth(), 0);
    EXPECT_TRUE(c_.Lost());

    server_->Start();
    EXPECT_EQ(One(c_, "select count(*) from t"), "1");
    c_.Begin();
    c_.Execute("insert into t values (6)");
    c_.Commit();
    EXPECT_EQ(One(c_, "select count(*) from t"), "2");
}

// After the server restarted under an idle connection, the first operation fails: the message
// says in Spanish that the connection was lost and what became of the work, then the driver's
// text, and the error is still known as a lost connection.
TEST_F(OdbcReconnectMariaDB, AFailureThatLostTheConnectionSaysSoAndWhatBecameOfTheWork) {
    struct Case {
        const char* work;
        std::function<void()> run;
        const char* says;
    };
    const Case cases[] = {
        {"a read", [&] { One(c_, "select count(*) from t"); },
         "Se perdió la conexión con la base de datos durante una consulta; no se grabó nada."},
        {"a change outside a transaction", [&] { c_.Execute("insert into t values (7)"); },
         "Se perdió la conexión con la base de datos; no se sabe si lo que se estaba grabando se guardó."},
        {"a change inside a transaction", [&] { c_.Execute("insert into t values (8)"); },
         "Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        const bool inTransaction = std::string(c.work).find("inside") != std::string::npos;
        if (inTransaction) c_.Begin();
        Restart();
        try {
            c.run();
            ADD_FAILURE() << "no failure";
        } catch (const OdbcError& error) {
            const std::string text = error.what();
            EXPECT_EQ(text, std::string(c.says) + "\n" + error.DriverText());
            EXPECT_TRUE(error.DriverText().starts_with("[")) << text;
            EXPECT_TRUE(IsConnectionLost(error)) << text;
        }
        if (inTransaction) {
            const OdbcError refused = Failure(c_, "insert into t values (9)");
            EXPECT_TRUE(std::string(refused.what()).starts_with(c.says)) << refused.what();
            EXPECT_THROW(c_.Commit(), OdbcError);
        }
        EXPECT_EQ(One(c_, "select count(*) from t"), "1");
    }
}

}  // namespace
