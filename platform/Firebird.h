#pragma once
// A thin layer over the C API of the Firebird client library (libfbclient): attachments to an
// existing database, transactions, and DSQL statements whose rows are read whole into the same
// value type as the ODBC layer's, so that the query wrapper reads both alike. Errors carry
// Firebird's status text and SQLCODE.
//
// A database given as a plain file path is served by the embedded engine, in this process
// (its lock files go to $FIREBIRD_LOCK, else the engine's shared folder); "host:path" goes to a
// server. Text travels as UTF-8 (connection character set UTF8).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Odbc.h"

namespace platform::firebird {

using Value = platform::odbc::Value;
// A result column: its name (the alias the statement gives it) and Firebird's SQL type.
using Column = platform::odbc::Column;

// Every failure of the layer. what() is Firebird's status text, one message a line, followed by
// a line "SQLCODE: n".
class FirebirdError : public std::runtime_error {
public:
    FirebirdError(std::string statusText, int sqlcode, long errorCode);
    const std::string& statusText() const { return statusText_; }
    int sqlcode() const { return sqlcode_; }
    // The first error code of the status vector (isc_...), 0 when none.
    long errorCode() const { return errorCode_; }

private:
    std::string statusText_;
    int sqlcode_ = 0;
    long errorCode_ = 0;
};

// The attachment is gone: the network failed or the server shut down or ended the attachment
// (isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
// isc_shutdown, isc_att_shutdown and the like).
bool IsConnectionLost(const FirebirdError& error);
// The same test on an error code of a status vector.
bool IsConnectionLostCode(long errorCode);

// While it lives, the calling thread's character type is UTF-8. The client library reads a file
// name in the character set of the locale in force at its first use (the C locale cannot name
// "Ñandú.fdb"), whereas the program's file names are UTF-8 whatever the user's locale. Attach
// opens one; so must anything else that hands the library a file name first.
class Utf8FileNames {
public:
    Utf8FileNames();
    ~Utf8FileNames();
    Utf8FileNames(const Utf8FileNames&) = delete;
    Utf8FileNames& operator=(const Utf8FileNames&) = delete;

private:
    void* previous_ = nullptr;  // the thread's locale before (locale_t)
};

class Transaction;
class Statement;

// One attachment. Attach never creates a database: a file that does not exist is an error.
//
// An attachment that a failure shows lost stays open for the program and is attached again,
// to the same database with the same user, password and character set, when a transaction
// next starts. The transactions of the lost attachment are gone with it: one that its caller
// has not ended stays doomed (its statements and its Commit throw; Rollback ends it), and a
// result set still open on the old attachment is cut off (its next Fetch throws); neither
// holds up the transactions that start after the loss. The failure that found the loss still
// reaches the caller, and nothing failed is run again; only a transaction start that finds the
// attachment lost attaches again at once and starts once more, as nothing has run yet. A
// reattach that fails throws, and the next start tries again.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Attaches to the database (a file path, or "host:path"). The user and the password are
    // sent only when not empty; the embedded engine then takes the user of the process.
    void Attach(const std::string& database, const std::string& user, const std::string& password);
    bool IsOpen() const { return handle_ != 0; }
    // Drops the statements, rolls back the transactions still active, then detaches.
    // Never throws.
    void Detach() noexcept;
    // The database last given to Attach.
    const std::string& DatabaseName() const { return name_; }
    // Whether a failure showed the attachment lost.
    bool Lost() const { return lost_; }

private:
    friend class Transaction;
    friend class Statement;
    void Release() noexcept;
    // After any failed call on the attachment: marks it lost when the failure says so.
    void AfterFailure(const FirebirdError& error) noexcept;
    // Before a transaction starts: attaches again when the attachment was lost. The
    // transactions of the old attachment stay doomed until their callers end them, and its
    // open result sets are cut off.
    void ReattachIfLost();
    // The error that statements of a lost attachment's transactions (and cut-off result sets)
    // report: the loss, in a way IsConnectionLost recognises.
    [[noreturn]] void ThrowLost() const;

    std::uint32_t handle_ = 0;
    std::string name_;
    std::string user_;
    std::string password_;
    bool lost_ = false;
    // The last loss (kept after the reattach, for what was cut off by it).
    std::string lostReason_;
    long lostCode_ = 0;
    int lostSqlcode_ = 0;
    std::vector<Transaction*> transactions_;  // live objects on this database
    std::vector<Statement*> statements_;
};

// One transaction on one database: read committed (each statement sees what others have
// committed when it runs), read-write, waiting at most kLockTimeoutSeconds for a record that
// another transaction holds.
class Transaction {
public:
    static constexpr int kLockTimeoutSeconds = 10;

    explicit Transaction(Database& database);
    ~Transaction();  // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Start();
    // Started and not yet ended by its caller (a doomed transaction is still active).
    bool Active() const { return handle_ != 0 || doomed_; }
    // Its attachment was lost: the database no longer has it. Statements in it throw, Commit
    // throws, Rollback ends it.
    bool Doomed() const { return doomed_; }
    void Commit();
    // Never throws: a transaction whose rollback fails is given up (the server ends it).
    void Rollback() noexcept;
    bool On(const Database& database) const { return database_ == &database; }

private:
    friend class Database;
    friend class Statement;
    // The cursors of the transaction end with it.
    void CloseCursors() noexcept;
    // Lets go of the handle of a lost attachment's transaction (the database ended it).
    void DropHandle() noexcept;

    Database* database_;
    std::uint32_t handle_ = 0;
    bool doomed_ = false;
};

// One DSQL statement on a database, run in a transaction the caller starts. Cursors are
// forward-only; each fetched row is read whole.
class Statement {
public:
    Statement(Database& database, Transaction& transaction);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares and runs the text in the transaction (which must be active). When it returns a
    // result set, the cursor is open before its first row.
    void Execute(const std::string& sql);
    // Moves to the next row and reads it; false at the end of the result set. A result set
    // whose attachment was lost is gone: Fetch throws (the loss), also after the reattach.
    bool Fetch();
    // Discards the result set, if any, and the prepared statement. Never throws.
    void Close() noexcept;

    bool HasResultSet() const { return cursorOpen_; }
    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<Value>& row() const { return row_; }
    // The first column of that name, compared without regard to ASCII case; -1 when none.
    int FindColumn(std::string_view name) const;
    // Rows inserted, updated or deleted by the last statement (-1 unknown).
    long long RowCount() const { return rowCount_; }

private:
    friend class Database;
    friend class Transaction;
    void Run(const std::string& sql);
    // Frees the handle. cutOff: the attachment is being made again, and an open result set can
    // no longer be read.
    void Release(bool cutOff = false) noexcept;
    void ReadRow();

    Database* database_;
    Transaction* transaction_;
    std::uint32_t handle_ = 0;
    bool cursorOpen_ = false;
    bool cutOff_ = false;
    long long rowCount_ = -1;
    std::vector<Column> columns_;
    std::vector<Value> row_;
    std::vector<char> sqlda_;    // the output descriptor (XSQLDA)
    std::vector<char> buffer_;   // the output data of every column
    std::vector<short> nulls_;   // their null indicators
};

}  // namespace platform::firebird
