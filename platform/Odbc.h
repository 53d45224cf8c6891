#pragma once
// A thin layer over the ODBC C API of the driver manager (unixODBC): connections by data-source
// name, forward-only read-only statements whose rows are read whole, transactions with a depth
// count, and errors that carry the SQLSTATE and the driver's own message.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace platform::odbc {

// Every failure of the layer. what() = "[SQLSTATE] driver message".
class OdbcError : public std::runtime_error {
public:
    OdbcError(std::string sqlstate, int nativeError, const std::string& message);
    // The error of `cause` (its SQLSTATE and native code) with `before` put in front of its text:
    // what() = before + "\n" + cause.what().
    OdbcError(const std::string& before, const OdbcError& cause);
    const std::string& sqlstate() const { return sqlstate_; }
    int nativeError() const { return nativeError_; }
    // The driver's text ("[SQLSTATE] message"), without what the layer put in front of it.
    std::string DriverText() const { return driverText_.empty() ? std::string(what()) : driverText_; }

private:
    std::string sqlstate_;
    int nativeError_ = 0;
    std::string driverText_;
};

// What became of the work when a failure lost the connection to the database.
enum class LostWork {
    NotSaved,  // the transaction went with the connection, or nothing had been sent yet
    Unknown,   // a change (or a commit) was sent and its answer never came
    Read,      // a read outside a transaction: nothing was being written
    Unchecked, // a commit's answer was lost and what it wrote could not be looked for yet
};

// The error the operator sees for a failure that lost the connection: in Spanish that the
// connection was lost and what became of the work, then the driver's text. It keeps the
// driver's SQLSTATE and native code, so IsConnectionLost still knows it.
OdbcError LostConnectionError(const OdbcError& driverError, LostWork work);

// A commit whose answer was lost with the connection: the database may or may not have applied
// it. Distinct from a commit the database refused, which is a plain OdbcError. The connection
// is made again by its next operation, so the caller can look for what it wrote.
class CommitOutcomeUnknown : public OdbcError {
public:
    explicit CommitOutcomeUnknown(const OdbcError& driverError);
};

// One value of a row as read from the driver.
struct Value {
    enum class Kind { Null, Integer, Float, Timestamp, Text };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double number = 0.0;
    TDateTime timestamp;
    std::string text;

    bool IsNull() const { return kind == Kind::Null; }
};

// A column of a result set: its name as the driver reports it, its SQL type, and the table it
// is read from (empty for a computed column, or when the driver does not say).
struct Column {
    std::string name;
    short sqlType = 0;
    std::string table;
};

class Statement;

// One ODBC connection (SQLHDBC), in autocommit unless a transaction is open.
//
// A connection that a failure shows lost (the server went away or restarted, the network broke)
// stays open for the program but is connected again, with the same connection text and the same
// session set-up as the first connect, by the next statement or Begin that starts outside a
// transaction. The failure that found the loss still reaches the caller, and no failed
// statement is ever run again (whether it took effect is unknown). Inside a transaction a loss
// dooms it: its later statements are refused and its Commit throws; the connection is made
// again once the transaction has ended. A reconnect that fails throws, and the next operation
// tries again. When any connection of the process finds its connection lost, every other one
// asks its driver (SQL_ATTR_CONNECTION_DEAD) before its next work outside a transaction, and
// connects again at once when its connection is gone too: the server they share went away.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to the data source. The user and the password are sent only when not empty, so
    // that empty ones never override the data source's own. An empty name is refused.
    // On MariaDB and MySQL the session's sql_mode gains NO_BACKSLASH_ESCAPES.
    void Open(const std::string& dsn, const std::string& user, const std::string& password);
    bool IsOpen() const;
    // The seconds a later Open waits for the data source to log in (0: the driver's own wait).
    void SetLoginTimeout(unsigned long seconds);
    // Rolls back an open transaction, then disconnects. Never throws.
    void Close() noexcept;
    const std::string& DataSourceName() const { return dsn_; }

    std::string DbmsName() const;    // SQL_DBMS_NAME
    std::string DriverName() const;  // SQL_DRIVER_NAME

    // Runs one statement that returns no rows; the number of rows it changed (-1 unknown).
    long long Execute(const std::string& sql);

    // Transactions. Begin at depth 0 leaves autocommit and makes sure the database really has a
    // transaction open; nested calls count depth. Commit at depth 1 commits, deeper only counts
    // down. Rollback at depth 1 rolls back; deeper it counts down and dooms the transaction,
    // whose outer Commit then rolls back and throws.
    //
    // A statement that fails inside a transaction may have ended the transaction in the database
    // (SQLite rolls back by itself when the disk or the database is full; a server rolls back a
    // deadlock victim). The layer then dooms the transaction: later statements run in a fresh
    // transaction that is rolled back at the end, and the outer Commit throws. A failed commit
    // or rollback leaves the connection back in autocommit at depth 0, nothing half done.
    // The commit of the outermost transaction throws CommitOutcomeUnknown when its answer is
    // lost with the connection.
    void Begin();
    void Commit();
    void Rollback();
    int TransactionDepth() const { return depth_; }
    // Whether the open transaction can no longer commit (an inner rollback, or a failure that
    // ended it in the database).
    bool TransactionDoomed() const { return doomed_; }

    // Called with the full text of every statement run on this connection (test hook). The
    // statements of the session set-up are not shown.
    void SetStatementObserver(std::function<void(const std::string&)> observer);

    // Whether a failure showed the connection lost; the next operation outside a transaction
    // connects again.
    bool Lost() const { return lost_; }
    // Called after each reconnect, once the session is set up (the owner's own set-up, such as
    // learning the database kind again).
    void SetReconnectHook(std::function<void()> hook) { reconnectHook_ = std::move(hook); }

    void* handle() const { return dbc_; }

private:
    friend class Statement;
    void Notify(const std::string& sql) const;
    void EndTransaction(bool commit);
    // The session set-up after every connect: the database kind, the server checks and the
    // session options.
    void SetUpSession();
    // Before a statement or a transaction: connects again when the connection was lost and no
    // transaction is open; inside a transaction a lost connection refuses the work.
    void ReconnectIfLost();
    void Reconnect();
    // After any failed call: marks the connection lost when the failure says so (or the driver
    // finds it dead), and inside a transaction learns whether the database still has it.
    void AfterFailedStatement(const OdbcError& error);
    // AfterFailedStatement, then throws the error; one that lost the connection says so, and
    // what became of the work: inside a transaction nothing of it is saved, outside `work`.
    [[noreturn]] void ThrowFailure(const OdbcError& error, LostWork work);
    // Throws the diagnostics of the handle through ThrowFailure.
    [[noreturn]] void Fail(short handleType, void* handle, std::string_view context,
                           LostWork work = LostWork::NotSaved);
    // Whether the driver reports the connection dead (SQL_ATTR_CONNECTION_DEAD).
    bool ConnectionDead() const;
    // SQLite: opens a real transaction when the driver believes one is open but the database
    // ended it; true when the earlier one was gone.
    bool RestartLostTransaction();
    // Runs a statement of the layer's own (not shown to the observer); true when it succeeded.
    bool RunQuietly(const char* sql);
    std::string InfoText(unsigned short infoType) const;

    void* dbc_ = nullptr;
    bool open_ = false;
    bool lost_ = false;
    std::string lostReason_;
    unsigned lossesSeen_ = 0;         // the process's count of lost connections last looked at
    bool settingUp_ = false;          // the session set-up runs: not shown to the observer
    std::string connectText_;         // what the first connect sent, for a reconnect
    unsigned long loginTimeout_ = 0;
    bool loginTimeoutSet_ = false;
    std::function<void()> reconnectHook_;
    int depth_ = 0;
    bool doomed_ = false;
    std::string doomReason_;
    bool sqlite_ = false;
    bool driverSteps_ = false;        // SQLite: the data source sets StepAPI (see Statement)
    std::vector<Statement*> statements_;  // live statements; their handles go with a disconnect
    std::string dsn_;
    std::function<void(const std::string&)> observer_;
};

// RAII transaction: Begin() now; rolls back in the destructor unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& connection_;
    bool done_ = false;
};

// One statement handle, reused from statement to statement. Cursors are forward-only and
// read-only; each fetched row is read whole, column by column in ascending order.
//
// On SQLite no result set holds anything open in the database once the statement has run, so
// that one a caller leaves open (a row class's query, standing on its first row) keeps neither a
// snapshot nor the connection from writing. SQLite keeps a read transaction open for as long as
// one of its statements stands inside a result set. Its ODBC driver reads a result set whole
// when the statement runs (a client-side cursor) and ends the statement, except in two cases:
// when the rows it read stopped at the statement's row limit, and when the data source sets
// StepAPI (the driver then steps through the rows as they are fetched); there it leaves the
// statement standing until the last row is fetched or the handle is freed (SQL_CLOSE does not
// end it). In WAL mode such a connection keeps the snapshot it read, sees nothing that other
// programs commit afterwards, and can never write again ("database is locked"). In those two
// cases the statement reads the rows whole itself and frees the handle at once; Fetch then walks
// the rows in memory. Other databases read row by row as the caller fetches.
class Statement {
public:
    explicit Statement(Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the text; when it returns a result set, the cursor is open before its first row.
    void Execute(const std::string& sql);
    // At most that many rows in the result sets of later statements (0: all of them). The
    // driver then stops reading where the caller would, instead of reading a whole table (on
    // SQLite too: only those rows are read into memory).
    void SetMaxRows(unsigned long maxRows) { maxRows_ = maxRows; }
    // (A statement whose connection ended throws on Execute.)
    // Moves to the next row and reads it; false at the end of the result set. A result set whose
    // connection was lost and made again is gone: Fetch throws.
    bool Fetch();
    // Discards the result set, if any.
    void Close() noexcept;

    bool HasResultSet() const { return !columns_.empty(); }
    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<Value>& row() const { return row_; }
    // The first column of that name, compared without regard to ASCII case; -1 when none.
    int FindColumn(std::string_view name) const;
    long long RowCount() const { return rowCount_; }
    // Whether the statement runs on that connection object (false once its connection ended).
    bool RunsOn(const Connection& connection) const { return connection_ == &connection; }

private:
    friend class Connection;
    void ReadColumn(std::size_t index);
    // Reads every row of the result set (up to the row limit) into memory, then frees the
    // handle, so that the driver's statement ends now.
    void ReadWhole();
    // Frees the handle, ending whatever the driver's statement holds in the database.
    void FreeHandle() noexcept;
    // After a statement failed: on SQLite the handle goes (so nothing stays open in the
    // database), elsewhere the cursor closes.
    void EndAfterFailure() noexcept;
    // Frees the handle (the connection is about to disconnect or end). cutOff: the connection
    // is being made again, and an open result set can no longer be read.
    void Release(bool cutOff = false) noexcept;

    Connection* connection_;
    void* stmt_ = nullptr;
    bool cursorOpen_ = false;
    bool cutOff_ = false;
    long long rowCount_ = -1;
    unsigned long maxRows_ = 0;
    std::vector<Column> columns_;
    std::vector<short> cTypes_;
    std::vector<Value> row_;
    std::vector<char> buffer_;

    // The rows read whole (SQLite): one cell per value, row after row; texts in one block.
    struct Cell {
        Value::Kind kind = Value::Kind::Null;
        std::uint32_t size = 0;  // Text: its length in `texts_`
        union {
            std::int64_t integer;
            double number;        // Float, and the serial of a Timestamp
            std::size_t offset;   // Text: where it starts in `texts_`
        };
    };
    bool buffered_ = false;  // the result set is in `cells_`
    std::vector<Cell> cells_;
    std::string texts_;
    std::size_t nextCell_ = 0;
};

// A unique key or index refused the row (the server's duplicate-entry error, or SQLite's unique
// constraint).
bool IsDuplicateKey(const OdbcError& error);
// The database rolled the transaction back because it stood in a deadlock with another
// connection's (or could not serialize them). A lock wait that timed out is not one: running
// again would wait as long again.
bool IsLockConflict(const OdbcError& error);

// Another connection (another program, or another instance of this one) holds the database's
// write lock and did not let go of it within the data source's wait: SQLite's "database is
// locked". Nothing of the failed statement was written.
bool IsDatabaseBusy(const OdbcError& error);

// The connection to the database is gone: a communication-link SQLSTATE (class 08), or the
// server's "has gone away" / "lost connection" and the client library's network read and write
// errors, whatever SQLSTATE the driver gives them.
bool IsConnectionLost(const OdbcError& error);

// How often work that lost a lock conflict runs again before the error is reported.
constexpr int kConflictAttempts = 10;

// Runs work(), which opens and commits its own transaction. When that is the outermost
// transaction of the connection and it fails for a lock conflict, it is rolled back and run
// again, up to kConflictAttempts times. Inside an outer transaction the error goes to the outer
// level (whose work is gone with the rollback) at once.
template <class Work>
void RunRetryingConflicts(Connection& connection, Work&& work) {
    const bool outermost = connection.TransactionDepth() == 0;
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const OdbcError& error) {
            if (!outermost || attempt >= kConflictAttempts || !IsLockConflict(error)) throw;
        }
    }
}

// The handle of the process's ODBC environment (ODBC 3), created on first use.
void* EnvironmentHandle();

// Throws OdbcError with the diagnostics of the handle (type: SQL_HANDLE_*).
[[noreturn]] void ThrowDiagnostics(short handleType, void* handle, std::string_view context);

}  // namespace platform::odbc
