// Which Firebird failures mean the attachment is gone (and is attached again before the next
// transaction), and which are errors of the statement alone.
#include "platform/Firebird.h"

#include <gtest/gtest.h>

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
