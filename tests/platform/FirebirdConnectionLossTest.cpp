// Which Firebird failures mean the attachment is gone (and is attached again before the next
// transaction), and which are errors of the statement alone.
#include "platform/Firebird.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/FirebirdSandbox.h"

using platform::firebird::FirebirdError;
using platform::firebird::IsConnectionLost;

TEST(Firebird, NetworkAndShutdownErrorsMarkTheAttachmentLost) {
    struct Case {
        long code;
        bool lost;
    };
    const Case cases[] = {
        {335544721L, true},   // isc_network_error
        {335544726L, true},   // isc_net_read_err
        {335544727L, true},   // isc_net_write_err
        {335544741L, true},   // isc_lost_db_connection
        {335544648L, true},   // isc_conn_lost
        {335544528L, true},   // isc_shutdown
        {335544856L, true},   // isc_att_shutdown
        {335544665L, false},  // isc_unique_key_violation
        {335544336L, false},  // isc_deadlock
        {335544569L, false},  // isc_dsql_error
        {335544344L, false},  // isc_io_error: the file, not the connection
        {0L, false},          // the layer's own errors
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsConnectionLost(FirebirdError("x", -902, c.code)), c.lost) << c.code;
    }
}

namespace {

std::int64_t Integer(const platform::firebird::Value& v) {
    return v.kind == platform::firebird::Value::Kind::Integer ? v.integer : std::stoll(v.text);
}

}  // namespace

// Another attachment ends this one (as the server does when it shuts down): the failure that
// finds it reaches the caller; the transaction in progress is doomed (its statements and its
// commit say the connection was lost, and nothing of it is stored) until its caller ends it,
// while another transaction starts at once on a new attachment; the failed statement did not
// run.
TEST(Firebird, AnAttachmentTheEngineEndedIsAttachedAgainBeforeTheNextTransaction) {
    testsupport::FirebirdSandbox sandbox;
    const std::string path = sandbox.CreateDatabase("perdida", {"create table t (id integer)", "insert into t values (1)"});
    platform::firebird::Database db;
    db.Attach(path, "SYSDBA", "tidewords");
    platform::firebird::Transaction tr(db);
    platform::firebird::Statement st(db, tr);
    tr.Start();
    st.Execute("select current_connection from rdb$database");
    ASSERT_TRUE(st.Fetch());
    const std::int64_t id = Integer(st.row()[0]);
    st.Close();

    testsupport::FirebirdSandbox::Execute(path, {"delete from mon$attachments where mon$attachment_id = " +
                                                 std::to_string(id)});
    EXPECT_THROW(st.Execute("insert into t values (2)"), FirebirdError);
    EXPECT_TRUE(db.Lost());
    EXPECT_TRUE(tr.Active());
    EXPECT_TRUE(tr.Doomed());

    platform::firebird::Transaction other(db);
    other.Start();  // the doomed transaction in progress does not hold it up
    EXPECT_FALSE(db.Lost());
    platform::firebird::Statement count(db, other);
    count.Execute("select count(*), max(current_connection) from t");
    ASSERT_TRUE(count.Fetch());
    EXPECT_EQ(Integer(count.row()[0]), 1);
    EXPECT_NE(Integer(count.row()[1]), id);
    count.Close();
    other.Commit();

    // The transaction in progress stays doomed after the reattach: it runs nothing and cannot
    // commit, and the error says why.
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0) st.Execute("insert into t values (4)");
            else tr.Commit();
            ADD_FAILURE() << "a transaction of the lost attachment went on";
        } catch (const FirebirdError& error) {
            EXPECT_TRUE(IsConnectionLost(error)) << error.what();
        }
    }
    EXPECT_FALSE(tr.Active());  // the failed commit ended it
    EXPECT_FALSE(db.Lost());    // and did not take the new attachment for lost

    // The statement made before the loss runs on the new attachment.
    tr.Start();
    st.Execute("insert into t values (3)");
    tr.Commit();
    other.Start();
    count.Execute("select count(*) from t");
    ASSERT_TRUE(count.Fetch());
    EXPECT_EQ(Integer(count.row()[0]), 2);
    other.Commit();
}

// A result set open when the attachment is lost is cut off: its next fetch throws, also after
// another transaction attached again, and a rollback ends its transaction.
TEST(Firebird, AResultSetOfTheLostAttachmentIsCutOff) {
    testsupport::FirebirdSandbox sandbox;
    const std::string path =
        sandbox.CreateDatabase("cortada", {"create table t (id integer)", "insert into t values (1)",
                                           "insert into t values (2)"});
    platform::firebird::Database db;
    db.Attach(path, "", "");
    platform::firebird::Transaction reading(db), writing(db);
    platform::firebird::Statement rows(db, reading), write(db, writing);
    reading.Start();
    rows.Execute("select id, current_connection from t order by id");
    ASSERT_TRUE(rows.Fetch());
    const std::int64_t id = Integer(rows.row()[1]);

    testsupport::FirebirdSandbox::Execute(path, {"delete from mon$attachments where mon$attachment_id = " +
                                                 std::to_string(id)});
    writing.Start();  // finds the attachment ended, attaches again and starts
    write.Execute("insert into t values (3)");
    writing.Commit();
    EXPECT_THROW(rows.Fetch(), FirebirdError);
    EXPECT_THROW(rows.Fetch(), FirebirdError);
    reading.Rollback();
    reading.Start();
    rows.Execute("select count(*) from t");
    ASSERT_TRUE(rows.Fetch());
    EXPECT_EQ(Integer(rows.row()[0]), 3);
    reading.Commit();
}
