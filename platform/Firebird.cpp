/*
 * Runs SQL against a Firebird database through its C client library and recovers from a lost
 * connection. A Database owns the attachment and keeps raw pointers to every Transaction and
 * Statement built on it. These register themselves on construction and leave on destruction, and
 * the Database clears their back-pointers if it is destroyed first. Statement::Execute prepares
 * and runs SQL in its transaction, laying out one buffer for the output columns, and Fetch reads
 * rows through ReadColumn. When an error shows the connection is lost, the Database dooms its
 * active transactions, and the next Transaction::Start attaches again before running anything.
 */
#include "platform/Firebird.h"

#include "platform/AsciiText.h"
#include "platform/FirebirdColumns.h"

#include <ibase.h>
#include <locale.h>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace platform::firebird {

// Handles of every kind are kept as plain 32-bit values in the classes, so this stops the build if
// the library's handle type differs.
static_assert(std::is_same_v<FB_API_HANDLE, std::uint32_t>, "handles are kept as 32-bit values");

namespace {

constexpr unsigned short kDialect = SQL_DIALECT_V6;

// A status vector reports an error as the cluster marker 1 followed by a nonzero error code. A
// zero code means success.
bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// Firebird's messages of a status vector, one a line.
std::string StatusText(const ISC_STATUS* status) {
    std::string text;
    const ISC_STATUS* cursor = status;
    char line[1024];
    // fb_interpret writes one message and advances the cursor, returning 0 once the vector is
    // exhausted.
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

[[noreturn]] void ThrowStatus(const ISC_STATUS* status) {
    // status[1], the first error code, becomes errorCode, which is what IsConnectionLostCode
    // tests.
    throw FirebirdError(StatusText(status), static_cast<int>(isc_sqlcode(status)), static_cast<long>(status[1]));
}

void Check(const ISC_STATUS* status) {
    if (Failed(status)) ThrowStatus(status);
}

// Errors of this layer that the library never saw (SQLCODE 0).
[[noreturn]] void ThrowOwn(const std::string& message) { throw FirebirdError(message, 0, 0); }

// Each parameter is a tag, then one length byte, then the value, which is why values are limited
// to 255 bytes.
void AddParameter(std::string& block, char tag, const std::string& value) {
    if (value.size() > 255) ThrowOwn("Parámetro de conexión demasiado largo");
    block += tag;
    block += static_cast<char>(value.size());
    block += value;
}

// A new attachment to the database, with the character set UTF8; its handle.
isc_db_handle AttachHandle(const std::string& database, const std::string& user, const std::string& password) {
    // The block begins with its version byte. An empty user or password is left out, and the UTF8
    // character set makes text arrive as UTF-8.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (!user.empty()) AddParameter(dpb, isc_dpb_user_name, user);
    if (!password.empty()) AddParameter(dpb, isc_dpb_password, password);
    AddParameter(dpb, isc_dpb_lc_ctype, "UTF8");
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    // Holds the thread's LC_CTYPE at C.UTF-8 for the rest of this function, around the call that
    // takes the database name.
    const Utf8FileNames utf8;
    isc_attach_database(status, 0, database.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data());
    Check(status);
    return handle;
}

// Reassigning the storage moves the descriptor, so this pointer must be taken again after each
// NewDescriptor.
XSQLDA* Descriptor(std::vector<char>& storage) { return reinterpret_cast<XSQLDA*>(storage.data()); }

void NewDescriptor(std::vector<char>& storage, short columns) {
    // sqln is the number of column slots, and at least one is made even for zero columns. Prepare
    // fills sqld with the real count.
    const short n = std::max<short>(columns, 1);
    storage.assign(XSQLDA_LENGTH(n), 0);
    XSQLDA* da = Descriptor(storage);
    da->version = SQLDA_VERSION1;
    da->sqln = n;
}

// Info replies hold integers in little-endian order, which isc_vax_integer converts.
long long ReadInfoInteger(const char* at, int length) {
    return static_cast<long long>(isc_vax_integer(at, static_cast<short>(length)));
}

// The whole content of a BLOB, by its id, in the transaction that read the id.
std::string ReadBlob(isc_db_handle db, isc_tr_handle tr, const ISC_QUAD& id) {
    ISC_QUAD blobId = id;
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    isc_open_blob2(status, &db, &tr, &blob, &blobId, 0, nullptr);
    Check(status);
    std::string text;
    char segment[8192];
    for (;;) {
        unsigned short got = 0;
        // A result of 0 is a whole segment, and isc_segment is a partial one when the piece
        // exceeds the buffer; both are appended. Any other result stops the loop, and the BLOB's
        // normal end shows as isc_segstr_eof.
        const ISC_STATUS r = isc_get_segment(status, &blob, &got, sizeof segment, segment);
        if (r != 0 && r != isc_segment) break;
        text.append(segment, got);
    }
    const bool ended = status[1] == isc_segstr_eof;
    ISC_STATUS_ARRAY closeStatus;
    if (!ended) {
        // The read error is what gets reported; a failure of the close is ignored.
        const std::string error = StatusText(status);
        const int sqlcode = static_cast<int>(isc_sqlcode(status));
        const long code = static_cast<long>(status[1]);
        isc_close_blob(closeStatus, &blob);
        throw FirebirdError(error, sqlcode, code);
    }
    isc_close_blob(closeStatus, &blob);
    return text;
}

}  // namespace

// Error codes after which the attachment can no longer be used. AfterFailure relies on them to
// decide whether to mark the database lost.
bool IsConnectionLostCode(long errorCode) {
    switch (errorCode) {
        case isc_network_error:       // 335544721: unable to complete network request to host
        case isc_net_read_err:        // 335544726: error reading data from the connection
        case isc_net_write_err:       // 335544727: error writing data to the connection
        case isc_lost_db_connection:  // 335544741: connection lost to database
        case isc_conn_lost:           // connection lost to pipe server
        case isc_shutdown:            // 335544528: database shutdown
        case isc_att_shutdown:        // 335544856: connection shutdown
            return true;
        default:
            return false;
    }
}

bool IsConnectionLost(const FirebirdError& error) { return IsConnectionLostCode(error.errorCode()); }

// what() adds an SQLCODE line, while statusText keeps the bare text that ThrowLost and
// ReattachIfLost wrap in their own messages.
FirebirdError::FirebirdError(std::string statusText, int sqlcode, long errorCode)
    : std::runtime_error(statusText + "\nSQLCODE: " + std::to_string(sqlcode)),
      statusText_(std::move(statusText)),
      sqlcode_(sqlcode),
      errorCode_(errorCode) {}

// ----- Utf8FileNames --------------------------------------------------------------------------

Utf8FileNames::Utf8FileNames() {
    // The locale is made once and shared. It is installed only when it exists, and the locale in
    // force before is kept for the destructor to restore.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8) previous_ = uselocale(utf8);
}

Utf8FileNames::~Utf8FileNames() {
    if (previous_) uselocale(static_cast<locale_t>(previous_));
}

// ----- Database -------------------------------------------------------------------------------

Database::Database() = default;

Database::~Database() {
    Detach();
    // Detach has already rolled back and freed what it could. Clearing the back-pointers stops
    // later destructors from touching this object.
    for (Statement* s : statements_) s->database_ = nullptr;
    for (Transaction* t : transactions_) t->database_ = nullptr;
}

void Database::Attach(const std::string& database, const std::string& user, const std::string& password) {
    Detach();
    // The name and credentials are stored before the empty-name check, so ReattachIfLost can reuse
    // them.
    name_ = database;
    user_ = user;
    password_ = password;
    if (database.empty()) ThrowOwn("No se indicó la base de datos");
    handle_ = AttachHandle(database, user, password);
}

void Database::AfterFailure(const FirebirdError& error) noexcept {
    // Only the first loss is recorded, so ThrowLost reports the first cause. The method is
    // noexcept because it runs inside catch blocks.
    if (handle_ && !lost_ && IsConnectionLost(error)) {
        lost_ = true;
        lostReason_ = error.statusText();
        lostCode_ = error.errorCode();
        lostSqlcode_ = error.sqlcode();
        // Every transaction of the attachment went with it.
        for (Transaction* t : transactions_) {
            if (t->Active()) t->doomed_ = true;
        }
    }
}

void Database::ThrowLost() const {
    throw FirebirdError("Se perdió la conexión con la base de datos: " + lostReason_, lostSqlcode_, lostCode_);
}

void Database::ReattachIfLost() {
    if (!lost_) return;
    isc_db_handle fresh = 0;
    try {
        // The new attachment is made first. If it fails, lost_ stays set and nothing is released,
        // so a later call tries again.
        fresh = AttachHandle(name_, user_, password_);
    } catch (const FirebirdError& error) {
        throw FirebirdError("No se pudo volver a conectar con la base de datos " + name_ + ":\n" + error.statusText(),
                            error.sqlcode(), error.errorCode());
    }
    // The statements of the lost attachment let go of their handles (each takes a new one on
    // its next Execute) and their result sets; its transactions stay doomed, without a handle,
    // until their callers end them.
    for (Statement* s : statements_) s->Release(true);
    for (Transaction* t : transactions_) t->DropHandle();
    ISC_STATUS_ARRAY status;
    isc_db_handle old = handle_;
    // The old handle is detached only after its statements and transactions have let go of theirs,
    // and the result is ignored.
    isc_detach_database(status, &old);
    handle_ = fresh;
    lost_ = false;
    lostReason_.clear();
}

void Database::Release() noexcept {
    // Statements are freed before their transactions roll back.
    for (Statement* s : statements_) s->Release();
    for (Transaction* t : transactions_) t->Rollback();
}

void Database::Detach() noexcept {
    if (!handle_) return;
    Release();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = handle_;
    isc_detach_database(status, &handle);
    handle_ = 0;
    // The loss flag belongs to the attachment and is cleared along with it.
    lost_ = false;
    lostReason_.clear();
}

// ----- Transaction ----------------------------------------------------------------------------

Transaction::Transaction(Database& database) : database_(&database) {
    // Registering lets the Database doom this transaction on a lost connection and clear its
    // back-pointer if the Database is destroyed first.
    database.transactions_.push_back(this);
}

Transaction::~Transaction() {
    Rollback();
    if (database_) std::erase(database_->transactions_, this);
}

void Transaction::Start() {
    if (Active()) return;
    if (!database_ || !database_->IsOpen()) ThrowOwn("La base de datos no está abierta");
    // The transaction is read committed with record versions and waits on locks for up to
    // kLockTimeoutSeconds. The timeout item is a four-byte little-endian number whose first byte
    // is that constant, so the constant must fit in one byte.
    static const char tpb[] = {
        isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait,
        isc_tpb_lock_timeout, 4, kLockTimeoutSeconds, 0, 0, 0,
    };
    // A start that finds the attachment lost has run nothing: it attaches again and starts once
    // more.
    for (int attempt = 1;; ++attempt) {
        database_->ReattachIfLost();
        ISC_STATUS_ARRAY status;
        isc_db_handle db = database_->handle_;
        isc_tr_handle handle = 0;
        isc_start_transaction(status, &handle, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb);
        try {
            Check(status);
        } catch (const FirebirdError& error) {
            database_->AfterFailure(error);
            // There are at most two tries. The second happens only when the first failed and
            // marked the attachment lost, so ReattachIfLost reconnects before it.
            if (attempt == 1 && database_->Lost()) continue;
            throw;
        }
        handle_ = handle;
        return;
    }
}

void Transaction::CloseCursors() noexcept {
    if (!database_) return;
    for (Statement* s : database_->statements_) {
        // Statements of other transactions are left open.
        if (s->transaction_ == this) s->Close();
    }
}

void Transaction::Commit() {
    if (!Active()) return;
    CloseCursors();
    // A doomed transaction is rolled back, which clears its handle and its flag, and the
    // lost-connection error is thrown instead of committing.
    if (doomed_) {
        // The database ended it with the lost attachment: nothing of it was committed.
        Rollback();
        database_->ThrowLost();
    }
    ISC_STATUS_ARRAY status;
    isc_tr_handle handle = handle_;
    isc_commit_transaction(status, &handle);
    try {
        Check(status);
    } catch (const FirebirdError& error) {
        // Only a loss ends the transaction here. Any other failure keeps handle_ for the caller's
        // Rollback.
        database_->AfterFailure(error);
        // The transaction went with the attachment: nothing is left to commit or roll back.
        if (database_->Lost()) Rollback();
        throw;
    }
    handle_ = 0;
}

void Transaction::Rollback() noexcept {
    if (!Active()) return;
    CloseCursors();
    DropHandle();
    doomed_ = false;
}

void Transaction::DropHandle() noexcept {
    if (!handle_) return;
    ISC_STATUS_ARRAY status;
    isc_tr_handle handle = handle_;
    // The rollback's status is ignored and the handle is cleared either way, so a dead handle left
    // after a loss is let go too.
    isc_rollback_transaction(status, &handle);
    handle_ = 0;
}

// ----- Statement ------------------------------------------------------------------------------

Statement::Statement(Database& database, Transaction& transaction)
    : database_(&database), transaction_(&transaction) {
    database.statements_.push_back(this);
}

Statement::~Statement() {
    Release();
    if (database_) std::erase(database_->statements_, this);
}

void Statement::Release(bool cutOff) noexcept {
    // cutOff marks a result set that was lost mid-read, so the next Fetch throws instead of
    // reporting a normal end. DSQL_drop frees the handle, and the next Run allocates another.
    if (cutOff && cursorOpen_) cutOff_ = true;
    cursorOpen_ = false;
    if (!handle_) return;
    ISC_STATUS_ARRAY status;
    isc_stmt_handle handle = handle_;
    isc_dsql_free_statement(status, &handle, DSQL_drop);
    handle_ = 0;
}

void Statement::Close() noexcept {
    cutOff_ = false;
    if (!handle_) return;
    ISC_STATUS_ARRAY status;
    isc_stmt_handle handle = handle_;
    // Only an open cursor is closed, but the statement is unprepared every time.
    if (cursorOpen_) isc_dsql_free_statement(status, &handle, DSQL_close);
    cursorOpen_ = false;
    // A prepared statement keeps the tables it names in use (no other statement could drop or
    // alter them); every Execute prepares anew.
    isc_dsql_free_statement(status, &handle, DSQL_unprepare);
}

void Statement::Execute(const std::string& sql) {
    // A transaction of a lost attachment runs nothing (outside the guard below: the attachment
    // in use now is not the one that was lost).
    if (database_ && transaction_->Doomed()) {
        // Its statement is closed and the stored loss reason is thrown.
        Close();
        database_->ThrowLost();
    }
    try {
        Run(sql);
    } catch (const FirebirdError& error) {
        // Every failure is passed to the Database so that a lost connection is noticed wherever it
        // happens.
        if (database_) database_->AfterFailure(error);
        throw;
    }
}

void Statement::Run(const std::string& sql) {
    // State from the previous run is cleared first, so a failing run leaves no columns, no row and
    // a rowCount of -1.
    Close();
    columns_.clear();
    row_.clear();
    rowCount_ = -1;
    if (!database_ || !database_->IsOpen()) ThrowOwn("La base de datos no está abierta");
    if (!transaction_->Active()) ThrowOwn("La transacción no está activa");
    ISC_STATUS_ARRAY status;
    isc_db_handle db = database_->handle_;
    isc_tr_handle tr = transaction_->handle_;
    isc_stmt_handle handle = handle_;
    if (!handle) {
        isc_dsql_allocate_statement(status, &db, &handle);
        Check(status);
        handle_ = handle;
    }

    // The descriptor starts with sixteen slots. When prepare reports more columns, it is rebuilt
    // to that size and described again. Example: 20 columns gives sqld 20 > sqln 16, so 20 slots
    // are made.
    NewDescriptor(sqlda_, 16);
    isc_dsql_prepare(status, &tr, &handle, 0, sql.c_str(), kDialect, Descriptor(sqlda_));
    Check(status);
    if (Descriptor(sqlda_)->sqld > Descriptor(sqlda_)->sqln) {
        NewDescriptor(sqlda_, Descriptor(sqlda_)->sqld);
        isc_dsql_describe(status, &handle, kDialect, Descriptor(sqlda_));
        Check(status);
    }

    const char typeItem[] = {isc_info_sql_stmt_type};
    char info[32] = {};
    isc_dsql_sql_info(status, &handle, sizeof typeItem, typeItem, sizeof info, info);
    Check(status);
    long long type = 0;
    // The reply is the item byte, a two-byte length, then the value. A different first byte leaves
    // the type at 0.
    if (info[0] == isc_info_sql_stmt_type) {
        const int length = static_cast<int>(ReadInfoInteger(info + 1, 2));
        type = ReadInfoInteger(info + 3, length);
    }

    // The output columns: each one's data at an 8-byte boundary of one buffer.
    XSQLDA* da = Descriptor(sqlda_);
    const std::size_t count = static_cast<std::size_t>(da->sqld);
    const bool select = (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) && count > 0;
    // A result set with a column the layer cannot read is refused before it runs.
    if (select) {
        for (std::size_t i = 0; i < count; ++i) RequireReadable(da->sqlvar[i], i);
    }
    std::size_t size = 0;
    std::vector<std::size_t> offsets(count);
    for (std::size_t i = 0; i < count; ++i) {
        XSQLVAR& var = da->sqlvar[i];
        std::size_t length = static_cast<std::size_t>(static_cast<unsigned short>(var.sqllen));
        // Example: an INTEGER (4 bytes) and a VARYING column of sqllen 8 (8 + 2 length bytes) take
        // offsets 0 and 8, for a total size of 8 + 16 = 24.
        if ((var.sqltype & ~1) == SQL_VARYING) length += 2;
        offsets[i] = size;
        size += (length + 7) / 8 * 8;
    }
    // At least one byte is allocated so data() is usable even with zero columns.
    buffer_.assign(std::max<std::size_t>(size, 1), 0);
    nulls_.assign(count, 0);
    columns_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        XSQLVAR& var = da->sqlvar[i];
        var.sqldata = buffer_.data() + offsets[i];
        var.sqlind = &nulls_[i];
        columns_[i].name.assign(var.aliasname, static_cast<std::size_t>(std::max<short>(var.aliasname_length, 0)));
        columns_[i].sqlType = static_cast<short>(var.sqltype & ~1);
        // relname is a 32-byte array, so its length is held to the range 0 to 31.
        columns_[i].table.assign(var.relname, static_cast<std::size_t>(std::clamp<short>(var.relname_length, 0, 31)));
    }

    if (select) {
        isc_dsql_execute(status, &tr, &handle, kDialect, nullptr);
        Check(status);
        row_.assign(count, Value{});
        // The cursor is now open, and rows come one at a time through Fetch.
        cursorOpen_ = true;
        return;
    }
    // Statements that return one row (EXECUTE PROCEDURE, ... RETURNING) give it to the output
    // descriptor; nobody reads it.
    isc_dsql_execute2(status, &tr, &handle, kDialect, nullptr, count > 0 ? da : nullptr);
    Check(status);
    // No result set follows, so the column list is emptied.
    columns_.clear();

    const char recordsItem[] = {isc_info_sql_records};
    char records[64] = {};
    isc_dsql_sql_info(status, &handle, sizeof recordsItem, recordsItem, sizeof records, records);
    if (!Failed(status) && records[0] == isc_info_sql_records) {
        long long changed = 0;
        // After the item byte and a two-byte length for the whole reply, each sub-item is a code,
        // a two-byte length and a value. Insert, update and delete counts are summed, and select
        // counts are not. If the info call fails, rowCount_ stays -1.
        const char* p = records + 3;
        const char* end = records + sizeof records;
        while (p + 3 <= end && *p != isc_info_end) {
            const char item = *p;
            const int length = static_cast<int>(ReadInfoInteger(p + 1, 2));
            if (p + 3 + length > end) break;
            const long long n = ReadInfoInteger(p + 3, length);
            if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
                item == isc_info_req_delete_count) {
                changed += n;
            }
            p += 3 + length;
        }
        rowCount_ = changed;
    }
}

bool Statement::Fetch() {
    // A cursor cut off by a reattach reports the loss, even though cursorOpen_ was already
    // cleared.
    if (cutOff_ && database_) database_->ThrowLost();
    if (!cursorOpen_) return false;
    // Rows the client library still holds belong to a transaction the database ended.
    if (transaction_->Doomed() && database_) database_->ThrowLost();
    ISC_STATUS_ARRAY status;
    isc_stmt_handle handle = handle_;
    const ISC_STATUS result = isc_dsql_fetch(status, &handle, kDialect, Descriptor(sqlda_));
    // A result of 100 is the end of the result set.
    if (result == 100) {
        Close();  // the last row stays readable, as in the ODBC layer
        return false;
    }
    try {
        Check(status);
        ReadRow();
    } catch (const FirebirdError& error) {
        if (database_) database_->AfterFailure(error);
        throw;
    }
    return true;
}

void Statement::ReadRow() {
    const XSQLDA* da = Descriptor(sqlda_);
    // BLOB columns are read in this statement's transaction on the current attachment.
    const std::function<std::string(const ISC_QUAD&)> readBlob = [this](const ISC_QUAD& id) {
        return ReadBlob(database_->handle_, transaction_->handle_, id);
    };
    for (std::size_t i = 0; i < columns_.size(); ++i) row_[i] = ReadColumn(da->sqlvar[i], i, readBlob);
}

int Statement::FindColumn(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Names match case-insensitively in ASCII. The first match wins, and -1 means none
        // matched.
        if (SameTextAscii(columns_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace platform::firebird
