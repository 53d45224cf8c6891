// A commit whose answer is lost with the connection (a relay between the driver and the server
// cuts the connection at the COMMIT) has an unknown outcome: the layer says so with an error of
// its own, told apart from a refusal, and the next operation connects again, so that the caller
// can look for what it wrote.
#include "platform/Odbc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/CommitRelay.h"
#include "support/OdbcSandbox.h"
#include "support/SqlQueries.h"

namespace {

using platform::odbc::CommitOutcomeUnknown;
using platform::odbc::Connection;
using platform::odbc::OdbcError;
using testsupport::CommitRelay;
using AtCommit = testsupport::CommitRelay::AtCommit;

class OdbcCommitLostMariaDB : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        const std::string serverPort = std::getenv("NAVELOS_MARIADB_PORT");
        relay_ = std::make_unique<CommitRelay>(std::atoi(serverPort.c_str()));
        sandbox_ = std::make_unique<testsupport::OdbcSandbox>();
        const std::string database = sandbox_->AddMariaDbDsn("DIRECTO");
        sandbox_->AddMariaDbDsnThrough("RELEVO", database, relay_->port());
        direct_.Open("DIRECTO", "", "");
        direct_.Execute("create table t(id integer primary key)");
        c_.Open("RELEVO", "", "");
    }
    void TearDown() override {
        c_.Close();
        direct_.Close();
        sandbox_.reset();
        if (relay_) relay_->Stop();
    }
    std::string Count() { return testsupport::QueryColumn(direct_, "select count(*) from t").at(0); }

    std::unique_ptr<CommitRelay> relay_;
    std::unique_ptr<testsupport::OdbcSandbox> sandbox_;
    Connection direct_;
    Connection c_;
};

TEST_F(OdbcCommitLostMariaDB, ACommitWhoseAnswerIsLostHasAnUnknownOutcome) {
    struct Case {
        AtCommit cut;
        const char* stored;
    };
    for (const Case& c : {Case{AtCommit::LoseAnswer, "1"}, Case{AtCommit::Drop, "0"}}) {
        SCOPED_TRACE(c.stored);
        direct_.Execute("delete from t");
        c_.Begin();
        c_.Execute("insert into t values (1)");
        relay_->NextCommit(c.cut);
        try {
            c_.Commit();
            ADD_FAILURE() << "the commit did not fail";
        } catch (const CommitOutcomeUnknown& error) {
            EXPECT_TRUE(platform::odbc::IsConnectionLost(error)) << error.what();
            EXPECT_EQ(std::string(error.what()),
                      "Se perdió la conexión con la base de datos; no se sabe si lo que se estaba grabando se "
                      "guardó.\n" + error.DriverText());
        }
        EXPECT_TRUE(relay_->CommitCut());
        EXPECT_TRUE(c_.Lost());
        EXPECT_EQ(c_.TransactionDepth(), 0);
        // The driver sends the commit as a statement of its own.
        EXPECT_EQ(relay_->Queries().back(), "COMMIT");
        // The server applied it or not; the next statement connects again and sees which.
        EXPECT_EQ(Count(), c.stored);
        EXPECT_EQ(testsupport::QueryColumn(c_, "select count(*) from t").at(0), c.stored);
        EXPECT_FALSE(c_.Lost());
    }
}

// A commit the server refuses is no unknown outcome.
TEST_F(OdbcCommitLostMariaDB, ACommitAfterAFailureIsARefusalNotAnUnknownOutcome) {
    c_.Begin();
    c_.Execute("insert into t values (1)");
    c_.Begin();
    c_.Rollback();
    try {
        c_.Commit();
        ADD_FAILURE() << "the commit did not fail";
    } catch (const CommitOutcomeUnknown& error) {
        ADD_FAILURE() << error.what();
    } catch (const OdbcError&) {
    }
    EXPECT_EQ(Count(), "0");
}

}  // namespace
