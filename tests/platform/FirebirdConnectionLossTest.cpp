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
// finds it reaches the caller, no other transaction starts while the one in progress is still
// open, and once it has ended the next start attaches again; the failed statement did not run.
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
    platform::firebird::Transaction other(db);
    EXPECT_THROW(other.Start(), FirebirdError);  // the transaction in progress has not ended
    EXPECT_TRUE(db.Lost());
    tr.Rollback();

    other.Start();
    EXPECT_FALSE(db.Lost());
    platform::firebird::Statement count(db, other);
    count.Execute("select count(*), max(current_connection) from t");
    ASSERT_TRUE(count.Fetch());
    EXPECT_EQ(Integer(count.row()[0]), 1);
    EXPECT_NE(Integer(count.row()[1]), id);
    count.Close();
    other.Commit();
    // The statement made before the loss runs on the new attachment.
    tr.Start();
    st.Execute("insert into t values (3)");
    tr.Commit();
}
