// Two connections on one SQLite file that holds rows, as two programs share the embedded
// database: a result set that one of them leaves open holds nothing in the database, so the
// other's commits are seen and both can write.
#include "platform/Odbc.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/OdbcSandbox.h"

using platform::odbc::Connection;
using platform::odbc::IsDatabaseBusy;
using platform::odbc::OdbcError;
using platform::odbc::Statement;
using testsupport::OdbcSandbox;

namespace {

// How the first connection leaves its read.
struct LeftOpen {
    const char* name;
    unsigned long maxRows;  // 1: a probe that asks for the first row only
    bool stepApi;           // a data source whose driver steps through the rows as they are fetched
    bool closed;            // the caller closed the result set (SQL_CLOSE)
};

void PrintTo(const LeftOpen& c, std::ostream* out) { *out << c.name; }

const LeftOpen kLeftOpen[] = {
    {"probe_left_on_its_first_row", 1, false, false},
    {"probe_closed", 1, false, true},
    {"whole_read_left_on_its_first_row", 0, false, false},
    {"whole_read_left_on_its_first_row_by_a_stepping_driver", 0, true, false},
    {"whole_read_closed_by_a_stepping_driver", 0, true, true},
    {"probe_left_open_by_a_stepping_driver", 1, true, false},
};

// Two data sources on one file of 50 rows; `Timeout` short, so that a connection that can no
// longer write says so quickly.
class OdbcSqliteSharedFile : public ::testing::TestWithParam<LeftOpen> {
protected:
    void SetUp() override {
        path_ = sandbox_.AddSqliteDsn("UNO");
        std::vector<std::pair<std::string, std::string>> entries{
            {"Database", path_}, {"Timeout", "1000"}, {"JournalMode", "WAL"}, {"NoCreat", "1"}};
        if (GetParam().stepApi) entries.emplace_back("StepAPI", "1");
        sandbox_.AddDsn("PRIMERO", "SQLite3", entries);
        sandbox_.AddDsn("SEGUNDO", "SQLite3",
                        {{"Database", path_}, {"Timeout", "1000"}, {"JournalMode", "WAL"}, {"NoCreat", "1"}});
        first_.Open("PRIMERO", "", "");
        second_.Open("SEGUNDO", "", "");
        first_.Execute("create table t(id integer not null, nombre varchar(30))");
        for (int i = 1; i <= 50; ++i) {
            first_.Execute("insert into t values(" + std::to_string(i) + ", 'n" + std::to_string(i) + "')");
        }
    }

    static std::string NameOf(Connection& c, int id) {
        Statement st(c);
        st.Execute("select nombre from t where id = " + std::to_string(id));
        return st.Fetch() ? st.row()[0].text : std::string("<none>");
    }

    OdbcSandbox sandbox_;
    std::string path_;
    Connection first_;
    Connection second_;
};

TEST_P(OdbcSqliteSharedFile, AReadLeftOpenKeepsNeitherTheOldSnapshotNorTheOtherFromWriting) {
    const LeftOpen& c = GetParam();
    Statement reader(first_);
    reader.SetMaxRows(c.maxRows);
    reader.Execute("select id, nombre from t order by id");
    ASSERT_TRUE(reader.Fetch());
    EXPECT_EQ(reader.row()[0].integer, 1);
    if (c.closed) reader.Close();

    // The other program writes, then the first one saves and reads what the other wrote.
    second_.Execute("insert into t values(100, 'del otro')");
    EXPECT_EQ(NameOf(first_, 100), "del otro");
    try {
        first_.Execute("insert into t values(101, 'mio')");
        first_.Execute("update t set nombre = 'renombrado' where id = 100");
    } catch (const OdbcError& error) {
        FAIL() << error.what();
    }
    EXPECT_EQ(NameOf(second_, 101), "mio");
    EXPECT_EQ(NameOf(second_, 100), "renombrado");

    // Seen from outside, nothing holds a snapshot: a third program's checkpoint copies every
    // page back into the file and empties the log.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    int logged = -1, copied = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &copied), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    // The open result set still reads the rows it had, to their end (or to its limit).
    if (!c.closed) {
        int rows = 1;
        while (reader.Fetch()) ++rows;
        EXPECT_EQ(rows, c.maxRows == 0 ? 50 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, OdbcSqliteSharedFile, ::testing::ValuesIn(kLeftOpen),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// While another program holds the write lock longer than the data source waits, a write fails
// as busy, writes nothing, and the next write after the other let go works.
TEST(OdbcSqliteBusy, AWriteThatMeetsAnotherWritersLockWaitsThenFailsAsBusyWritingNothing) {
    OdbcSandbox sandbox;
    const std::string path = sandbox.AddSqliteDsn("UNO");
    sandbox.AddDsn("ESPERA", "SQLite3",
                   {{"Database", path}, {"Timeout", "700"}, {"JournalMode", "WAL"}, {"NoCreat", "1"}});
    Connection c;
    c.Open("ESPERA", "", "");
    c.Execute("create table t(id integer not null, nombre varchar(30))");
    c.Execute("insert into t values(1, 'uno')");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin immediate; insert into t values(2, 'del otro')", nullptr, nullptr, nullptr),
              SQLITE_OK);

    const auto start = std::chrono::steady_clock::now();
    try {
        platform::odbc::Transaction transaction(c);
        c.Execute("insert into t values(3, 'mio')");
        c.Execute("update t set nombre = 'mio' where id = 1");
        transaction.Commit();
        ADD_FAILURE() << "the write went through another writer's lock";
    } catch (const OdbcError& error) {
        EXPECT_TRUE(IsDatabaseBusy(error)) << error.what();
        EXPECT_FALSE(platform::odbc::IsConnectionLost(error));
    }
    // It waited for the other program, as the data source says.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    EXPECT_EQ(c.TransactionDepth(), 0);

    ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    Statement st(c);
    st.Execute("select id || '=' || nombre from t order by id");
    std::vector<std::string> rows;
    while (st.Fetch()) rows.push_back(st.row()[0].text);
    EXPECT_EQ(rows, (std::vector<std::string>{"1=uno", "2=del otro"}));

    c.Execute("insert into t values(3, 'mio')");
    EXPECT_EQ(c.Execute("update t set nombre = 'mio' where id = 1"), 1);
}

TEST(OdbcSqliteBusy, OnlyALockHeldByAnotherWriterCountsAsBusy) {
    struct Case {
        const char* sqlstate;
        int native;
        const char* message;
        bool busy;
    };
    const Case cases[] = {
        {"HY000", 5, "[SQLite]database is locked (5)", true},
        {"HY000", 6, "[SQLite]database table is locked (6)", false},
        {"23000", 19, "[SQLite]UNIQUE constraint failed: t.id (19)", false},
        {"HY000", 1205, "[ma-3.1.15]Lock wait timeout exceeded; try restarting transaction", false},
        {"08S01", 2013, "[ma-3.1.15]Lost connection to server during query", false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(IsDatabaseBusy(OdbcError(k.sqlstate, k.native, k.message)), k.busy) << k.message;
    }
}

}  // namespace
