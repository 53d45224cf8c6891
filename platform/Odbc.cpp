#include "platform/Odbc.h"

#include "platform/AsciiText.h"
#include "platform/OdbcConfig.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace platform::odbc {

namespace {

bool Succeeded(SQLRETURN ret) { return ret == SQL_SUCCESS || ret == SQL_SUCCESS_WITH_INFO; }

bool ContainsNoCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (SameTextAscii(text.substr(i, word.size()), word)) return true;
    }
    return false;
}

// A connection-string value in braces, so that ";", "=" and blanks in it stay part of it.
std::string Braced(const std::string& value) {
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

SQLHDBC Dbc(void* handle) { return static_cast<SQLHDBC>(handle); }
SQLHSTMT Stmt(void* handle) { return static_cast<SQLHSTMT>(handle); }

// Whether a statement only reads (a select): one that fails outside a transaction wrote nothing.
bool IsRead(std::string_view sql) {
    const std::size_t start = sql.find_first_not_of(" \t\r\n(");
    return start != std::string_view::npos && sql.size() - start >= 6 && SameTextAscii(sql.substr(start, 6), "select");
}

// How many times a connection of the process was found lost. The program's connections mostly
// share one server: when one finds it gone, each other one asks its driver whether it is still
// connected before its next work outside a transaction, instead of failing on it first.
std::atomic<unsigned> connectionsLost{0};

// Whether the data source has the SQLite driver step through a result set as its rows are
// fetched (StepAPI, read as the driver reads a flag) instead of reading it whole when it runs.
// A user data source hides a system one of the same name.
bool StepsThroughRows(const std::string& dsn) {
    std::optional<std::string> value;
    try {
        value = DataSourceDriver(DsnScope::User, dsn) ? DataSourceAttribute(DsnScope::User, dsn, "StepAPI")
                                                      : DataSourceAttribute(DsnScope::System, dsn, "StepAPI");
    } catch (...) {
        return true;  // not known: read every result set whole
    }
    return value && !value->empty() && std::string_view("Yy123456789Tt").find(value->front()) != std::string_view::npos;
}

// Connects the handle with the connection text, without prompting.
void DriverConnect(void* dbc, const std::string& text) {
    std::vector<SQLCHAR> in(text.begin(), text.end());
    in.push_back(0);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN ret = SQLDriverConnect(Dbc(dbc), nullptr, in.data(), SQL_NTS, out, sizeof out, &outLen,
                                           SQL_DRIVER_NOPROMPT);
    if (!Succeeded(ret)) ThrowDiagnostics(SQL_HANDLE_DBC, dbc, "SQLDriverConnect");
}

// How a column of an SQL type is read: integers, floats and date-times converted by the driver,
// everything else as text (decimals included, so that no digit is lost).
SQLSMALLINT CTypeFor(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_BIT:
            return SQL_C_SBIGINT;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return SQL_C_DOUBLE;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP:
        case SQL_DATE:
            return SQL_C_TYPE_TIMESTAMP;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return SQL_C_BINARY;
        default:
            return SQL_C_CHAR;
    }
}

// The table a result-set column is read from, as the driver reports it: empty for a computed
// column, or when the driver does not say. Errors that name a value name its table with it.
std::string ColumnTable(void* stmt, SQLUSMALLINT column) {
    SQLCHAR table[256] = {0};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLColAttribute(Stmt(stmt), column, SQL_DESC_BASE_TABLE_NAME, table, sizeof table, &length,
                                   nullptr))) {
        return {};
    }
    return reinterpret_cast<const char*>(table);
}

}  // namespace

OdbcError::OdbcError(std::string sqlstate, int nativeError, const std::string& message)
    : std::runtime_error("[" + sqlstate + "] " + message),
      sqlstate_(std::move(sqlstate)),
      nativeError_(nativeError) {}

OdbcError::OdbcError(const std::string& before, const OdbcError& cause)
    : std::runtime_error(before + "\n" + cause.DriverText()),
      sqlstate_(cause.sqlstate()),
      nativeError_(cause.nativeError()),
      driverText_(cause.DriverText()) {}

OdbcError LostConnectionError(const OdbcError& driverError, LostWork work) {
    const char* what = "";
    switch (work) {
        case LostWork::NotSaved:
            what = "Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó.";
            break;
        case LostWork::Unknown:
            what = "Se perdió la conexión con la base de datos; no se sabe si lo que se estaba grabando se guardó.";
            break;
        case LostWork::Read:
            what = "Se perdió la conexión con la base de datos durante una consulta; no se grabó nada.";
            break;
        case LostWork::Unchecked:
            what = "Se perdió la conexión con la base de datos; no se sabe si lo que se estaba grabando se "
                   "guardó y todavía no se puede comprobar. Se comprobará antes de volver a grabar.";
            break;
    }
    return OdbcError(what, driverError);
}

CommitOutcomeUnknown::CommitOutcomeUnknown(const OdbcError& driverError)
    : OdbcError(LostConnectionError(driverError, LostWork::Unknown)) {}

bool IsDuplicateKey(const OdbcError& error) {
    // MariaDB and MySQL: ER_DUP_ENTRY, ER_DUP_ENTRY_WITH_KEY_NAME.
    if (error.nativeError() == 1062 || error.nativeError() == 1586) return true;
    const std::string_view text = error.what();
    return ContainsNoCase(text, "UNIQUE constraint failed") || ContainsNoCase(text, "is not unique");
}

bool IsConnectionLost(const OdbcError& error) {
    if (error.sqlstate().compare(0, 2, "08") == 0) return true;
    switch (error.nativeError()) {
        case 2006:  // CR_SERVER_GONE_ERROR: "MySQL server has gone away"
        case 2013:  // CR_SERVER_LOST: "Lost connection to server during query"
        case 2055:  // CR_SERVER_LOST_EXTENDED
        case 5013:  // CR_ERR_NET_READ: "Read error"
        case 5014:  // CR_ERR_NET_WRITE: "Write error"
            return true;
        default:
            return false;
    }
}

bool IsDatabaseBusy(const OdbcError& error) {
    // SQLITE_BUSY, as the SQLite driver reports it: "[SQLite]database is locked (5)". (SQLite's
    // "database table is locked", SQLITE_LOCKED, is a conflict inside one connection.)
    return ContainsNoCase(error.what(), "database is locked");
}

bool IsLockConflict(const OdbcError& error) {
    // ER_LOCK_DEADLOCK; SQLSTATE 40001 is a serialization failure.
    return error.nativeError() == 1213 || error.sqlstate() == "40001";
}

void* EnvironmentHandle() {
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h))) {
            throw OdbcError("HY001", 0, "No se pudo crear el entorno ODBC");
        }
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

void ThrowDiagnostics(short handleType, void* handle, std::string_view context) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    std::string message;
    std::string firstState;
    int firstNative = 0;
    for (SQLSMALLINT rec = 1; rec <= 4; ++rec) {
        SQLCHAR text[1024] = {0};
        SQLSMALLINT len = 0;
        const SQLRETURN ret = SQLGetDiagRec(handleType, handle, rec, state, &native, text,
                                            sizeof text, &len);
        if (!Succeeded(ret)) break;
        if (rec == 1) {
            firstState = reinterpret_cast<const char*>(state);
            firstNative = static_cast<int>(native);
        }
        if (!message.empty()) message += "; ";
        message += reinterpret_cast<const char*>(text);
    }
    if (firstState.empty()) firstState = "HY000";
    if (message.empty()) message = std::string(context);
    throw OdbcError(firstState, firstNative, message);
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() {
    SQLHDBC h = SQL_NULL_HDBC;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, static_cast<SQLHENV>(EnvironmentHandle()), &h))) {
        ThrowDiagnostics(SQL_HANDLE_ENV, EnvironmentHandle(), "SQLAllocHandle(DBC)");
    }
    dbc_ = h;
}

Connection::~Connection() {
    Close();
    for (Statement* st : statements_) st->connection_ = nullptr;
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc(dbc_));
}

void Connection::Open(const std::string& dsn, const std::string& user,
                      const std::string& password) {
    Close();
    const bool blank = std::all_of(dsn.begin(), dsn.end(), [](char c) { return c == ' '; });
    if (blank) throw OdbcError("IM002", 0, "Falta el nombre del origen de datos");
    if (dsn.find_first_of(";{}") != std::string::npos) {
        throw OdbcError("IM002", 0, "Nombre de origen de datos no válido: " + dsn);
    }
    std::string text = "DSN=" + dsn;
    if (!user.empty()) text += ";UID=" + Braced(user);
    if (!password.empty()) text += ";PWD=" + Braced(password);

    driverSteps_ = StepsThroughRows(dsn);
    DriverConnect(dbc_, text);
    open_ = true;
    lost_ = false;
    lostReason_.clear();
    lossesSeen_ = connectionsLost.load();
    connectText_ = text;
    dsn_ = dsn;
    depth_ = 0;
    doomed_ = false;
    doomReason_.clear();
    try {
        SetUpSession();
    } catch (...) {
        Close();
        throw;
    }
}

void Connection::SetUpSession() {
    settingUp_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{settingUp_};
    const std::string dbms = DbmsName();
    sqlite_ = ContainsNoCase(dbms, "sqlite");
    if (sqlite_) {
        // SQLite opens any file and says it is no database only at the first read: read now.
        Statement st(*this);
        st.Execute("select count(*) from sqlite_master");
        st.Fetch();
    }
    if (ContainsNoCase(dbms, "mariadb") || ContainsNoCase(dbms, "mysql")) {
        Statement st(*this);
        // With lower_case_table_names = 0 the server tells table names and aliases apart by
        // letter case, and the program's statements fail later with unknown columns.
        st.Execute("select @@lower_case_table_names");
        if (st.Fetch() && !st.row().empty()) {
            const Value& v = st.row()[0];
            const bool caseSensitive = v.kind == Value::Kind::Integer ? v.integer == 0 : v.text == "0";
            if (caseSensitive) {
                throw OdbcError("HY000", 0,
                                "El servidor distingue mayúsculas en los nombres de tabla "
                                "(lower_case_table_names = 0); el programa necesita un servidor "
                                "con lower_case_table_names = 1");
            }
        }
        st.Close();
        st.Execute("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                   "'NO_BACKSLASH_ESCAPES')");
        // Each statement reads what is committed when it runs, not a snapshot taken at the
        // first read of the transaction: a key read again after another workstation took
        // it sees that workstation's row.
        st.Execute("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    }
}

namespace {

// The driver's message without the "[SQLSTATE] " that OdbcError puts before it.
std::string MessageOf(const OdbcError& error) {
    std::string text = error.what();
    const std::string prefix = "[" + error.sqlstate() + "] ";
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    return text;
}

}  // namespace

void Connection::ReconnectIfLost() {
    if (!lost_ && depth_ == 0) {
        const unsigned losses = connectionsLost.load();
        if (losses != lossesSeen_) {
            lossesSeen_ = losses;
            if (ConnectionDead()) {
                lost_ = true;
                lostReason_ = "la conexión se cortó";
            }
        }
    }
    if (!lost_) return;
    if (depth_ > 0) throw LostConnectionError(OdbcError("08S01", 0, lostReason_), LostWork::NotSaved);
    Reconnect();
}

void Connection::Reconnect() {
    // Nothing of the operation that found the connection lost has run on it.
    const auto failed = [this](const OdbcError& error) {
        return OdbcError("Se perdió la conexión con la base de datos y no se pudo volver a conectar; no se grabó nada.",
                         OdbcError(error.sqlstate(), error.nativeError(),
                                   "No se pudo volver a conectar con la base de datos " + dsn_ + ": " + MessageOf(error)));
    };
    // A new handle: nothing the old one held (autocommit, a transaction the driver believes
    // open) reaches the new connection.
    SQLHDBC fresh = SQL_NULL_HDBC;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, static_cast<SQLHENV>(EnvironmentHandle()), &fresh))) {
        try {
            ThrowDiagnostics(SQL_HANDLE_ENV, EnvironmentHandle(), "SQLAllocHandle(DBC)");
        } catch (const OdbcError& error) {
            throw failed(error);
        }
    }
    if (loginTimeoutSet_) {
        SQLSetConnectAttr(fresh, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout_)), SQL_IS_UINTEGER);
    }
    // The statements of the lost connection let go of their handles; each takes a new one on
    // its next Execute.
    for (Statement* st : statements_) st->Release(true);
    SQLDisconnect(Dbc(dbc_));
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc(dbc_));
    dbc_ = fresh;
    depth_ = 0;
    doomed_ = false;
    doomReason_.clear();

    try {
        DriverConnect(dbc_, connectText_);
    } catch (const OdbcError& error) {
        throw failed(error);
    }
    lost_ = false;
    lossesSeen_ = connectionsLost.load();
    try {
        SetUpSession();
    } catch (...) {
        for (Statement* st : statements_) st->Release();
        SQLDisconnect(Dbc(dbc_));
        lost_ = true;
        try {
            throw;
        } catch (const OdbcError& error) {
            throw failed(error);
        }
    }
    lostReason_.clear();
    if (reconnectHook_) reconnectHook_();
}

bool Connection::ConnectionDead() const {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN ret = SQLGetConnectAttr(Dbc(dbc_), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return Succeeded(ret) && dead == SQL_CD_TRUE;
}

void Connection::Fail(short handleType, void* handle, std::string_view context, LostWork work) {
    try {
        ThrowDiagnostics(handleType, handle, context);
    } catch (const OdbcError& error) {
        ThrowFailure(error, work);
    }
}

void Connection::ThrowFailure(const OdbcError& error, LostWork work) {
    const bool wasLost = lost_;
    AfterFailedStatement(error);
    if (!lost_ || wasLost) throw error;
    throw LostConnectionError(error, depth_ > 0 ? LostWork::NotSaved : work);
}

bool Connection::IsOpen() const { return open_; }

void Connection::SetLoginTimeout(unsigned long seconds) {
    loginTimeout_ = seconds;
    loginTimeoutSet_ = true;
    const SQLRETURN ret = SQLSetConnectAttr(Dbc(dbc_), SQL_ATTR_LOGIN_TIMEOUT,
                                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)),
                                            SQL_IS_UINTEGER);
    if (!Succeeded(ret)) ThrowDiagnostics(SQL_HANDLE_DBC, dbc_, "SQLSetConnectAttr(LOGIN_TIMEOUT)");
}

void Connection::Close() noexcept {
    if (!open_) return;
    for (Statement* st : statements_) st->Release();
    if (depth_ > 0) {
        SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), SQL_ROLLBACK);
        SQLSetConnectAttr(Dbc(dbc_), SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        depth_ = 0;
        doomed_ = false;
    }
    if (!Succeeded(SQLDisconnect(Dbc(dbc_)))) {
        // A driver that still sees work in progress lets go after a rollback.
        SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), SQL_ROLLBACK);
        SQLDisconnect(Dbc(dbc_));
    }
    open_ = false;
    lost_ = false;
    lostReason_.clear();
}

std::string Connection::InfoText(unsigned short infoType) const {
    if (!open_) return {};
    SQLCHAR buf[256] = {0};
    SQLSMALLINT len = 0;
    if (!Succeeded(SQLGetInfo(Dbc(dbc_), infoType, buf, sizeof buf, &len))) return {};
    return reinterpret_cast<const char*>(buf);
}

std::string Connection::DbmsName() const { return InfoText(SQL_DBMS_NAME); }
std::string Connection::DriverName() const { return InfoText(SQL_DRIVER_NAME); }

long long Connection::Execute(const std::string& sql) {
    Statement st(*this);
    st.Execute(sql);
    return st.RowCount();
}

void Connection::Notify(const std::string& sql) const {
    if (observer_ && !settingUp_) observer_(sql);
}

void Connection::SetStatementObserver(std::function<void(const std::string&)> observer) {
    observer_ = std::move(observer);
}

bool Connection::RunQuietly(const char* sql) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, Dbc(dbc_), &h))) return false;
    std::vector<SQLCHAR> text(sql, sql + std::strlen(sql) + 1);
    const SQLRETURN ret = SQLExecDirect(h, text.data(), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return Succeeded(ret) || ret == SQL_NO_DATA;
}

bool Connection::RestartLostTransaction() {
    // With autocommit off the SQLite driver opens a transaction before a statement only while it
    // believes none is open; it goes on believing so after SQLite rolled one back by itself
    // (a full disk or database). A BEGIN that succeeds therefore means the database had none:
    // now it has one again, which the driver's next commit or rollback ends.
    return sqlite_ && RunQuietly("BEGIN");
}

void Connection::AfterFailedStatement(const OdbcError& error) {
    if (!open_) return;
    if (!lost_ && (IsConnectionLost(error) || ConnectionDead())) {
        lost_ = true;
        lostReason_ = error.what();
        lossesSeen_ = ++connectionsLost;
    }
    if (depth_ == 0) return;
    // SQLSTATE class 40: the server rolled the transaction back (a deadlock victim). A lost
    // connection took its transaction with it.
    bool lost = lost_ || error.sqlstate().compare(0, 2, "40") == 0 || error.nativeError() == 1213;
    if (!lost_ && RestartLostTransaction()) lost = true;
    if (lost && !doomed_) {
        doomed_ = true;
        doomReason_ = error.what();
    }
}

void Connection::Begin() {
    if (!open_) throw OdbcError("08003", 0, "La conexión no está abierta");
    if (depth_ == 0) {
        ReconnectIfLost();
        const SQLRETURN ret = SQLSetConnectAttr(Dbc(dbc_), SQL_ATTR_AUTOCOMMIT,
                                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        if (!Succeeded(ret)) Fail(SQL_HANDLE_DBC, dbc_, "SQLSetConnectAttr");
        doomed_ = false;
        doomReason_.clear();
        // The transaction is open in the database from here on, whatever an earlier failure
        // left in the driver.
        RestartLostTransaction();
    }
    ++depth_;
}

void Connection::EndTransaction(bool commit) {
    depth_ = 0;
    doomed_ = false;
    doomReason_.clear();
    if (lost_) {
        // The server ended the transaction with the connection; the reconnect starts afresh.
        if (commit) throw LostConnectionError(OdbcError("08S01", 0, lostReason_), LostWork::NotSaved);
        return;
    }
    SQLRETURN ret = SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!Succeeded(ret)) {
        try {
            ThrowDiagnostics(SQL_HANDLE_DBC, dbc_, "SQLEndTran");
        } catch (const OdbcError& error) {
            AfterFailedStatement(error);
            if (lost_) {
                // The commit went out and its answer did not come back: the server may have
                // applied it. A rollback's transaction went with the connection.
                if (commit) throw CommitOutcomeUnknown(error);
                throw LostConnectionError(error, LostWork::NotSaved);
            }
            // Nothing of the transaction stays half done, and the driver is told it has ended
            // (SQLite's driver otherwise keeps believing in a transaction the database ended).
            if (!Succeeded(SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), SQL_ROLLBACK)) && RestartLostTransaction()) {
                SQLEndTran(SQL_HANDLE_DBC, Dbc(dbc_), SQL_ROLLBACK);
            }
            SQLSetConnectAttr(Dbc(dbc_), SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
            throw;
        }
    }
    ret = SQLSetConnectAttr(Dbc(dbc_), SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!Succeeded(ret)) {
        try {
            ThrowDiagnostics(SQL_HANDLE_DBC, dbc_, "SQLSetConnectAttr");
        } catch (const OdbcError& error) {
            AfterFailedStatement(error);
            // The transaction has ended as asked; a connection lost just after it is made again
            // by the next operation.
            if (lost_) return;
            throw;
        }
    }
}

void Connection::Commit() {
    if (depth_ == 0) throw OdbcError("25000", 0, "No hay ninguna transacción abierta");
    if (depth_ > 1) {
        --depth_;
        return;
    }
    if (doomed_) {
        const std::string reason = doomReason_;
        EndTransaction(false);
        if (!reason.empty()) {
            throw OdbcError("40000", 0, "La transacción se deshizo por un error anterior: " + reason);
        }
        throw OdbcError("40000", 0,
                        "La transacción se deshizo porque una parte interior se anuló");
    }
    EndTransaction(true);
}

void Connection::Rollback() {
    if (depth_ == 0) throw OdbcError("25000", 0, "No hay ninguna transacción abierta");
    if (depth_ > 1) {
        --depth_;
        doomed_ = true;
        return;
    }
    EndTransaction(false);
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.Begin(); }

Transaction::~Transaction() {
    if (done_) return;
    try {
        connection_.Rollback();
    } catch (...) {
    }
}

void Transaction::Commit() {
    done_ = true;
    connection_.Commit();
}

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(Connection& connection) : connection_(&connection), buffer_(1024) {
    connection.statements_.push_back(this);
}

Statement::~Statement() {
    Release();
    if (connection_) std::erase(connection_->statements_, this);
}

void Statement::FreeHandle() noexcept {
    if (!stmt_) return;
    SQLFreeStmt(Stmt(stmt_), SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, Stmt(stmt_));
    stmt_ = nullptr;
}

void Statement::EndAfterFailure() noexcept {
    if (connection_->sqlite_) {
        FreeHandle();
    } else {
        SQLFreeStmt(Stmt(stmt_), SQL_CLOSE);
    }
}

void Statement::Release(bool cutOff) noexcept {
    if (cutOff && cursorOpen_) cutOff_ = true;
    FreeHandle();
    cursorOpen_ = false;
    buffered_ = false;
}

void Statement::Close() noexcept {
    if (cursorOpen_ && stmt_) SQLFreeStmt(Stmt(stmt_), SQL_CLOSE);
    cursorOpen_ = false;
    cutOff_ = false;
    if (buffered_) {
        buffered_ = false;
        // A large result set gives its memory back; a small one keeps it for the next.
        constexpr std::size_t kKeptCells = 1 << 16;
        if (cells_.capacity() > kKeptCells) {
            std::vector<Cell>().swap(cells_);
            std::string().swap(texts_);
        } else {
            cells_.clear();
            texts_.clear();
        }
        nextCell_ = 0;
    }
}

void Statement::Execute(const std::string& sql) {
    if (!connection_ || !connection_->open_) throw OdbcError("08003", 0, "La conexión no está abierta");
    Close();
    connection_->ReconnectIfLost();
    if (!stmt_) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, Dbc(connection_->dbc_), &h))) {
            connection_->Fail(SQL_HANDLE_DBC, connection_->dbc_, "SQLAllocHandle(STMT)");
        }
        stmt_ = h;
        SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
        SQLSetStmtAttr(h, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
    }
    columns_.clear();
    cTypes_.clear();
    row_.clear();
    rowCount_ = -1;
    connection_->Notify(sql);

    SQLSetStmtAttr(Stmt(stmt_), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(maxRows_), 0);
    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back(0);
    const SQLRETURN ret = SQLExecDirect(Stmt(stmt_), text.data(), static_cast<SQLINTEGER>(sql.size()));
    if (ret != SQL_NO_DATA && !Succeeded(ret)) {
        try {
            ThrowDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLExecDirect");
        } catch (const OdbcError& error) {
            EndAfterFailure();
            connection_->ThrowFailure(error, IsRead(sql) ? LostWork::Read : LostWork::Unknown);
        }
    }
    SQLSMALLINT count = 0;
    if (ret != SQL_NO_DATA && Succeeded(SQLNumResultCols(Stmt(stmt_), &count)) && count > 0) {
        columns_.resize(static_cast<std::size_t>(count));
        cTypes_.resize(columns_.size());
        row_.resize(columns_.size());
        for (SQLUSMALLINT i = 0; i < static_cast<SQLUSMALLINT>(count); ++i) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT nameLen = 0, type = 0, decimals = 0, nullable = 0;
            SQLULEN size = 0;
            if (!Succeeded(SQLDescribeCol(Stmt(stmt_), i + 1, name, sizeof name, &nameLen, &type,
                                          &size, &decimals, &nullable))) {
                // The result set goes with the error, so that the handle can run the next one.
                columns_.clear();
                cTypes_.clear();
                row_.clear();
                try {
                    connection_->Fail(SQL_HANDLE_STMT, stmt_, "SQLDescribeCol", LostWork::Read);
                } catch (...) {
                    EndAfterFailure();
                    throw;
                }
            }
            columns_[i].name = reinterpret_cast<const char*>(name);
            columns_[i].sqlType = type;
            columns_[i].table = ColumnTable(stmt_, i + 1);
            cTypes_[i] = CTypeFor(type);
        }
        cursorOpen_ = true;
        // SQLite: the driver reads a result set whole when it runs, except up to a row limit or
        // when the data source has it step through the rows as they are fetched; then the rows
        // are read here and the driver's statement ended (see Statement in Odbc.h).
        if (connection_->sqlite_ && (maxRows_ > 0 || connection_->driverSteps_)) ReadWhole();
    } else {
        SQLLEN rows = -1;
        if (ret != SQL_NO_DATA && Succeeded(SQLRowCount(Stmt(stmt_), &rows))) rowCount_ = rows;
        if (ret == SQL_NO_DATA) rowCount_ = 0;
        SQLFreeStmt(Stmt(stmt_), SQL_CLOSE);
    }
}

void Statement::ReadWhole() {
    cells_.clear();
    texts_.clear();
    nextCell_ = 0;
    unsigned long rows = 0;
    try {
        while (maxRows_ == 0 || rows < maxRows_) {
            const SQLRETURN ret = SQLFetch(Stmt(stmt_));
            if (ret == SQL_NO_DATA) break;
            if (!Succeeded(ret)) ThrowDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLFetch");
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                ReadColumn(i);
                const Value& v = row_[i];
                Cell cell;
                cell.kind = v.kind;
                switch (v.kind) {
                    case Value::Kind::Null: cell.integer = 0; break;
                    case Value::Kind::Integer: cell.integer = v.integer; break;
                    case Value::Kind::Float: cell.number = v.number; break;
                    case Value::Kind::Timestamp: cell.number = v.timestamp.value; break;
                    case Value::Kind::Text:
                        cell.offset = texts_.size();
                        cell.size = static_cast<std::uint32_t>(v.text.size());
                        texts_ += v.text;
                        break;
                }
                cells_.push_back(cell);
            }
            ++rows;
        }
    } catch (const OdbcError& error) {
        FreeHandle();
        cursorOpen_ = false;
        cells_.clear();
        texts_.clear();
        connection_->ThrowFailure(error, LostWork::Read);
    }
    // The driver's statement ends here, whatever it still held: the rows are ours now.
    FreeHandle();
    buffered_ = true;
}

bool Statement::Fetch() {
    if (cutOff_) {
        throw OdbcError("08S01", 0,
                        "Se perdió la conexión con la base de datos y se volvió a abrir: el resultado "
                        "de la consulta ya no se puede leer");
    }
    if (!cursorOpen_) return false;
    if (buffered_) {
        if (nextCell_ + columns_.size() > cells_.size()) {
            Close();
            return false;
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Cell& cell = cells_[nextCell_ + i];
            Value& v = row_[i];
            v.kind = cell.kind;
            switch (cell.kind) {
                case Value::Kind::Null: break;
                case Value::Kind::Integer: v.integer = cell.integer; break;
                case Value::Kind::Float: v.number = cell.number; break;
                case Value::Kind::Timestamp: v.timestamp = TDateTime(cell.number); break;
                case Value::Kind::Text: v.text.assign(texts_, cell.offset, cell.size); break;
            }
        }
        nextCell_ += columns_.size();
        return true;
    }
    const SQLRETURN ret = SQLFetch(Stmt(stmt_));
    if (ret == SQL_NO_DATA) {
        Close();
        return false;
    }
    if (!Succeeded(ret)) {
        try {
            ThrowDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLFetch");
        } catch (const OdbcError& error) {
            Close();
            connection_->ThrowFailure(error, LostWork::Read);
        }
    }
    try {
        for (std::size_t i = 0; i < columns_.size(); ++i) ReadColumn(i);
    } catch (const OdbcError& error) {
        connection_->ThrowFailure(error, LostWork::Read);
    }
    return true;
}

void Statement::ReadColumn(std::size_t index) {
    Value& v = row_[index];
    const SQLUSMALLINT col = static_cast<SQLUSMALLINT>(index + 1);
    SQLLEN ind = 0;
    switch (cTypes_[index]) {
        case SQL_C_SBIGINT: {
            SQLBIGINT n = 0;
            const SQLRETURN ret = SQLGetData(Stmt(stmt_), col, SQL_C_SBIGINT, &n, sizeof n, &ind);
            if (!Succeeded(ret)) ThrowDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLGetData");
            if (ind == SQL_NULL_DATA) {
                v.kind = Value::Kind::Null;
            } else {
                v.kind = Value::Kind::Integer;
                v.integer = n;
            }
            return;
        }
        case SQL_C_DOUBLE: {
            double d = 0.0;
            const SQLRETURN ret = SQLGetData(Stmt(stmt_), col, SQL_C_DOUBLE, &d, sizeof d, &ind);
            if (!Succeeded(ret)) ThrowDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLGetData");
            if (ind == SQL_NULL_DATA) {
                v.kind = Value::Kind::Null;
            } else {
                v.kind = Value::Kind::Float;
                v.number = d;
            }
            return;
        }
        case SQL_C_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT ts{};
            const SQLRETURN ret = SQLGetData(Stmt(stmt_), col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
            if (!Succeeded(ret)) ThrowDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLGetData");
            v.kind = Value::Kind::Null;
            if (ind != SQL_NULL_DATA) {
                DateParts parts{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                                static_cast<int>(ts.fraction / 1000000)};
                // A zero date (0000-00-00) or any day that does not exist reads as date 0.
                const auto value = EncodeDateTime(parts);
                v.kind = Value::Kind::Timestamp;
                v.timestamp = value ? *value : TDateTime{};
            }
            return;
        }
        default:
            break;
    }
    // Text and binary data, read in pieces until the driver has given all of it.
    const SQLSMALLINT cType = cTypes_[index];
    const SQLLEN room = static_cast<SQLLEN>(buffer_.size());
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
    v.text.clear();
    v.kind = Value::Kind::Text;
    for (;;) {
        const SQLRETURN ret = SQLGetData(Stmt(stmt_), col, cType, buffer_.data(), room, &ind);
        if (ret == SQL_NO_DATA) break;
        if (!Succeeded(ret)) ThrowDiagnostics(SQL_HANDLE_STMT, stmt_, "SQLGetData");
        if (ind == SQL_NULL_DATA) {
            v.kind = Value::Kind::Null;
            break;
        }
        const bool partial = ret == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind > room - terminator);
        if (partial) {
            v.text.append(buffer_.data(), static_cast<std::size_t>(room - terminator));
            continue;
        }
        // Never more than the buffer holds, whatever length the driver reports.
        SQLLEN length = ind;
        if (length < 0) {
            length = cType == SQL_C_CHAR
                         ? static_cast<SQLLEN>(::strnlen(buffer_.data(), static_cast<std::size_t>(room - 1)))
                         : room;
        }
        v.text.append(buffer_.data(), static_cast<std::size_t>(std::min(length, room - terminator)));
        break;
    }
}

int Statement::FindColumn(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (SameTextAscii(columns_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace platform::odbc
