// The query wrapper on a SQLite file, in the same run, against two floors:
//  - the raw ODBC floor: the same SQLite ODBC driver and data source driven with plain calls
//    (SQLExecDirect, SQLFetch, SQLGetData of every column), which is what the wrapper adds its
//    own work to; the goals are set against it;
//  - the sqlite3 C API on the same file, for information only: the driver, not the wrapper,
//    decides most of that distance.
// (a) reading 200,000 rows of a 20-column table field by field;
// (b) saving 5,000 rows with the row classes' statements (select max, insert of the key,
//     update of every column), literal statements as the program sends them: through the
//     wrapper in autocommit and inside one transaction, through raw ODBC with SQLExecDirect of
//     the same texts in one transaction, and through the C API (the same texts prepared anew,
//     and prepared statements).
// Prints each figure and each ratio, each the median of several runs with its spread
// (BenchFigures.h). Arguments: [rows-to-read] [rows-to-save].

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "foundation/ADOConnectionEx.h"
#include "foundation/ImpQuery.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"

using foundation::TADOConnectionEx;
using foundation::TImpQuery;

namespace {

// The number of columns of every table here; the loops run over indices 0 to kColumns-1, the
// update binds columns 1 to kColumns-1, and the prepared update takes the key as parameter number
// kColumns.
constexpr int kColumns = 20;
// Column layout: id, then 7 texts, 6 integers, 4 floats, 2 date-times.
enum class Type { Int, Text, Float, Date };
// Maps an index to its type by ranges: 0 is Int, 1 to 7 Text, 8 to 13 Int, 14 to 17 Float, and
// everything from 18 up is Date. For example, 13 gives Int, 14 gives Float and 19 gives Date.
Type TypeOf(int column) {
    if (column == 0) return Type::Int;
    if (column <= 7) return Type::Text;
    if (column <= 13) return Type::Int;
    if (column <= 17) return Type::Float;
    return Type::Date;
}
// Index 0 is named "id" and every other index is "c" plus the number, so 7 gives "c7". The create
// text, the by-name reads and the update texts all use these names, so they stay in step.
std::string NameOf(int column) { return column == 0 ? "id" : "c" + std::to_string(column); }

// Wall time since `start` in seconds, taken on the steady clock so that a change of the system
// clock cannot skew a figure.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// OK, DONE and ROW all count as success because sqlite3_step reports progress with ROW and DONE.
// Any other code prints the label and SQLite's message, then ends the whole process with status 1.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Builds, for example, "create table t(id integer not null, c1 varchar(30), ..., c8 integer, ...,
// c14 float, ..., c19 DateTime)", with each type taken from TypeOf.
std::string CreateTable(const std::string& table) {
    std::string sql = "create table " + table + "(id integer not null";
    for (int c = 1; c < kColumns; ++c) {
        const char* type = TypeOf(c) == Type::Text ? "varchar(30)" : TypeOf(c) == Type::Int ? "integer"
                           : TypeOf(c) == Type::Float ? "float" : "DateTime";
        sql += ", " + NameOf(c) + " " + type;
    }
    return sql + ")";
}

// Texts of a date-time column as SQLite holds them, read back the way the wrapper's driver does.
platform::TDateTime ParseIso(const unsigned char* t) {
    // A NULL column gives a default-constructed date-time.
    if (!t) return {};
    // Reads `len` decimal digits starting at `pos`, assuming the "yyyy-mm-dd hh:nn:ss" layout that
    // Fill writes. For "1999-12-31 23:59:58", n(0,4) gives 1999, n(5,2) gives 12 and n(17,2) gives
    // 58.
    auto n = [&](int pos, int len) {
        int v = 0;
        for (int i = pos; i < pos + len; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    // Fields that EncodeDateTime rejects give a default date-time rather than an error, so the
    // checksum still adds a value.
    return platform::EncodeDateTime({n(0, 4), n(5, 2), n(8, 2), n(11, 2), n(14, 2), n(17, 2), 0})
        .value_or(platform::TDateTime{});
}

// Numeric and date values are summed and text lengths counted. main compares these totals across
// the three read paths to show that each one read the same data.
struct Checksum {
    double sum = 0;
    std::size_t chars = 0;
};

// Closes any open result, swaps in the select, opens it and walks to Eof, reading every field by
// name in its column's type. The names are built once, so the per-field cost is the wrapper's
// lookup and conversion.
Checksum ReadWithWrapper(TImpQuery& q) {
    Checksum c;
    std::vector<std::string> names;
    for (int i = 0; i < kColumns; ++i) names.push_back(NameOf(i));
    // The same query object serves every run and the saves, so it must be closed before its text
    // is replaced.
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add("select * from lectura");
    q.SetActive(true);
    while (!q.Eof()) {
        for (int i = 0; i < kColumns; ++i) {
            switch (TypeOf(i)) {
                case Type::Int: c.sum += q.FieldByName(names[i]).AsInteger(); break;
                case Type::Text: c.chars += q.FieldByName(names[i]).AsString().size(); break;
                case Type::Float: c.sum += q.FieldByName(names[i]).AsFloat(); break;
                case Type::Date: c.sum += q.FieldByName(names[i]).AsDateTime().value; break;
            }
        }
        q.Next();
    }
    // Leaves the query closed, so the next read or save can set new text.
    q.SetActive(false);
    return c;
}

// Runs the same select on the same file. It reads integers with sqlite3_column_int, takes text
// lengths, and parses date texts with ParseIso so its sum matches the driver's conversion.
Checksum ReadWithCApi(sqlite3* db) {
    Checksum c;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, "select * from lectura", -1, &st, nullptr), db, "prepare");
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < kColumns; ++i) {
            switch (TypeOf(i)) {
                case Type::Int: c.sum += sqlite3_column_int(st, i); break;
                case Type::Text: {
                    const unsigned char* t = sqlite3_column_text(st, i);
                    // A NULL text adds no characters.
                    c.chars += t ? std::string(reinterpret_cast<const char*>(t)).size() : 0;
                    break;
                }
                case Type::Float: c.sum += sqlite3_column_double(st, i); break;
                case Type::Date: c.sum += ParseIso(sqlite3_column_text(st, i)).value; break;
            }
        }
    }
    sqlite3_finalize(st);
    return c;
}

// ----- the raw ODBC floor: the same driver and data source, plain calls ----------------------

[[noreturn]] void OdbcFailed(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    // SQLSTATE is five characters plus a terminator. Only the first diagnostic record of the
    // handle is printed before the process exits with status 1.
    SQLCHAR state[6] = {0};
    SQLCHAR message[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    std::fprintf(stderr, "%s: %s %s\n", what, state, message);
    std::exit(1);
}

void OdbcCheck(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    // SQL_SUCCEEDED covers success and success with info. SQL_NO_DATA is let through as well,
    // because SQLFetch reports the end of a result set with it. Any other return code is fatal.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) OdbcFailed(type, handle, what);
}

// One connection to the data source, one statement handle reused by every statement.
class RawOdbc {
public:
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it. The connection uses the DSN with no prompt, and one statement handle is then kept for
    // the life of the object.
    explicit RawOdbc(const std::string& dsn) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string in = "DSN=" + dsn;
        OdbcCheck(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, nullptr, 0, nullptr,
                                   SQL_DRIVER_NOPROMPT),
                  SQL_HANDLE_DBC, dbc_, "SQLDriverConnect");
        OdbcCheck(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_HANDLE_DBC, dbc_, "SQLAllocHandle");
    }
    // Frees in the reverse order of allocation: the statement, the disconnect, the connection,
    // then the environment.
    ~RawOdbc() {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    // The object owns its handles, so a copy would free them twice.
    RawOdbc(const RawOdbc&) = delete;
    RawOdbc& operator=(const RawOdbc&) = delete;

    void Exec(const std::string& sql) {
        // Passes the explicit length instead of SQL_NTS. Because stmt_ is shared, a previous
        // select's cursor must be closed first; both readers call CloseCursor for that.
        OdbcCheck(SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                                static_cast<SQLINTEGER>(sql.size())),
                  SQL_HANDLE_STMT, stmt_, "SQLExecDirect");
    }
    bool Fetch() {
        const SQLRETURN rc = SQLFetch(stmt_);
        OdbcCheck(rc, SQL_HANDLE_STMT, stmt_, "SQLFetch");
        // True while rows remain, false once SQL_NO_DATA marks the end.
        return rc != SQL_NO_DATA;
    }
    // Drops any pending results so that stmt_ can run the next statement.
    void CloseCursor() { SQLFreeStmt(stmt_, SQL_CLOSE); }
    // SQLGetData of one column into a buffer; false for NULL.
    bool Get(int column, SQLSMALLINT cType, void* buffer, SQLLEN size, SQLLEN* length = nullptr) {
        // ODBC numbers columns from 1 while callers pass 0-based indices. `ind` receives either
        // the value's length or SQL_NULL_DATA.
        SQLLEN ind = 0;
        OdbcCheck(SQLGetData(stmt_, static_cast<SQLUSMALLINT>(column + 1), cType, buffer, size, &ind), SQL_HANDLE_STMT,
                  stmt_, "SQLGetData");
        // For text this is the byte length of the whole value as the driver reports it. It is what
        // ReadWithRawOdbc counts.
        if (length) *length = ind;
        return ind != SQL_NULL_DATA;
    }
    void AutoCommit(bool on) {
        // Off puts the connection in manual-commit mode until Commit. SaveWithRawOdbc switches it
        // off for its batch and back on afterwards.
        OdbcCheck(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                    reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
                  SQL_HANDLE_DBC, dbc_, "SQLSetConnectAttr");
    }
    // Ends the connection's open transaction with a commit.
    void Commit() { OdbcCheck(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_HANDLE_DBC, dbc_, "SQLEndTran"); }

private:
    // Null until the constructor allocates them.
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// SQLExecDirect + SQLFetch + SQLGetData of every column, each in the C type of its column.
Checksum ReadWithRawOdbc(RawOdbc& odbc) {
    // Fetches each column with SQLGetData in its own C type: integers as 64-bit, text into a
    // buffer, floats as double, and dates as a timestamp struct encoded the same way as the
    // wrapper's. NULL columns add nothing.
    Checksum c;
    odbc.Exec("select * from lectura");
    // One buffer serves every text column. The generated texts, such as "Texto 199999-7 O'Neil",
    // are far shorter than 256 bytes.
    char text[256];
    while (odbc.Fetch()) {
        for (int i = 0; i < kColumns; ++i) {
            switch (TypeOf(i)) {
                case Type::Int: {
                    SQLBIGINT n = 0;
                    if (odbc.Get(i, SQL_C_SBIGINT, &n, sizeof n)) c.sum += static_cast<double>(n);
                    break;
                }
                case Type::Text: {
                    SQLLEN length = 0;
                    if (odbc.Get(i, SQL_C_CHAR, text, sizeof text, &length)) c.chars += static_cast<std::size_t>(length);
                    break;
                }
                case Type::Float: {
                    double d = 0;
                    if (odbc.Get(i, SQL_C_DOUBLE, &d, sizeof d)) c.sum += d;
                    break;
                }
                case Type::Date: {
                    SQL_TIMESTAMP_STRUCT ts{};
                    if (odbc.Get(i, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) {
                        // The struct's fraction is dropped and 0 is passed in its place, as
                        // ParseIso also does.
                        c.sum += platform::EncodeDateTime({ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, 0})
                                     .value_or(platform::TDateTime{})
                                     .value;
                    }
                    break;
                }
            }
        }
    }
    // Closes the cursor so the shared handle can run the next statement.
    odbc.CloseCursor();
    return c;
}

std::string TextValue(int row, int column) {
    // Row 3, column 2 gives "Texto 3-2 O'Neil". The apostrophe means QuoteSQL must escape a quote
    // in every literal update text.
    return "Texto " + std::to_string(row) + "-" + std::to_string(column) + " O'Neil";
}
// Row 4, column 15 gives 4 * 1.25 + 15 = 20.
double FloatValue(int row, int column) { return row * 1.25 + column; }
// Adds row % 1000 and 0.5 to a fixed base, so rows 3 and 1003 get the same value.
platform::TDateTime DateValue(int row) { return platform::TDateTime(45366.0 + row % 1000 + 0.5); }

// The row-class save: select max, insert the key, update every column. The lines of each
// statement as the row classes add them to the query; the wrapper joins them with line feeds.
std::vector<std::string> MaxLines(const std::string& table) { return {"select max(id) as maxid from " + table}; }
std::vector<std::string> InsertLines(const std::string& table, int key) {
    // Two lines, for example "insert into t(id)" and "values(7)", which join to one statement.
    return {"insert into " + table + "(id)", "values(" + platform::FormatInt(key) + ")"};
}
std::vector<std::string> UpdateLines(const std::string& table, int row, int key, const std::string& databaseKind) {
    // Builds one line per column from 1 to 19: "update t set c1 = ...", then ", cN = ..." for the
    // rest, then "where id = key". Integers are row * 7 + c, so a row with r = 2 gets c8 = 22.
    std::vector<std::string> lines;
    for (int c = 1; c < kColumns; ++c) {
        std::string value;
        switch (TypeOf(c)) {
            case Type::Int: value = platform::FormatInt(row * 7 + c); break;
            case Type::Text: value = TImpQuery::QuoteSQL(TextValue(row, c)); break;
            case Type::Float: value = platform::FormatFloat(FloatValue(row, c)); break;
            // The literal comes from DateToSQL for the connection's kind, so every path that uses
            // these lines sends the same date text.
            case Type::Date: value = foundation::DateToSQL(databaseKind, DateValue(row)); break;
        }
        lines.push_back((c == 1 ? "update " + table + " set " : ", ") + NameOf(c) + " = " + value);
    }
    lines.push_back("where id = " + platform::FormatInt(key));
    return lines;
}
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    // Joins with line feeds and puts none before the first line: {"a","b"} gives "a\nb", and an
    // empty list gives "".
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// For each row: open the select max, take max + 1 as the key, close, then ExecSQL the insert and
// then the update. Any transaction comes from the caller; without one, each statement stands
// alone, as in the autocommit runs.
void SaveWithWrapper(TImpQuery& q, int rows) {
    const auto set = [&](const std::vector<std::string>& lines) {
        q.SQL().Clear();
        for (const auto& line : lines) q.SQL().Add(line);
    };
    for (int r = 0; r < rows; ++r) {
        // The query must be closed before its text changes.
        q.SetActive(false);
        set(MaxLines("grabacion"));
        q.SetActive(true);
        const int key = q.FieldByName("maxid").AsInteger() + 1;
        // Closes the max result before the insert replaces the text.
        q.SetActive(false);
        set(InsertLines("grabacion", key));
        q.ExecSQL();
        set(UpdateLines("grabacion", r, key, q.DatabaseKind()));
        q.ExecSQL();
    }
}

// The same statement texts through raw ODBC (SQLExecDirect) in one transaction.
void SaveWithRawOdbc(RawOdbc& odbc, int rows, const std::string& databaseKind) {
    // With autocommit off, all 3 × rows statements form one transaction that ends at Commit.
    odbc.AutoCommit(false);
    for (int r = 0; r < rows; ++r) {
        odbc.Exec(Joined(MaxLines("grabacion_o")));
        SQLBIGINT max = 0;
        // A select max that yields no row ends the process.
        if (!odbc.Fetch()) OdbcFailed(SQL_HANDLE_STMT, SQL_NULL_HANDLE, "select max");
        // The return value is ignored here; `max` starts at 0.
        odbc.Get(0, SQL_C_SBIGINT, &max, sizeof max);
        odbc.CloseCursor();
        const int key = static_cast<int>(max) + 1;
        odbc.Exec(Joined(InsertLines("grabacion_o", key)));
        odbc.Exec(Joined(UpdateLines("grabacion_o", r, key, databaseKind)));
    }
    odbc.Commit();
    odbc.AutoCommit(true);
}

// Prepares three statements once, then for each row binds, steps and resets them, all inside one
// explicit transaction. Dates are bound as "yyyy-mm-dd hh:nn:ss" text rather than as DateToSQL
// literals; main later checks that the stored rows equal the wrapper's.
void SaveWithCApi(sqlite3* db, int rows) {
    sqlite3_stmt* maxSt = nullptr;
    sqlite3_stmt* insertSt = nullptr;
    sqlite3_stmt* updateSt = nullptr;
    Check(sqlite3_prepare_v2(db, "select max(id) as maxid from grabacion_c", -1, &maxSt, nullptr), db, "prepare");
    Check(sqlite3_prepare_v2(db, "insert into grabacion_c(id) values(?)", -1, &insertSt, nullptr), db, "prepare");
    std::string update = "update grabacion_c set ";
    // Columns c1 to c19 are parameters 1 to 19, and the key is parameter 20, bound from kColumns.
    for (int c = 1; c < kColumns; ++c) update += (c == 1 ? "" : ", ") + NameOf(c) + " = ?";
    update += " where id = ?";
    Check(sqlite3_prepare_v2(db, update.c_str(), -1, &updateSt, nullptr), db, "prepare");
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (int r = 0; r < rows; ++r) {
        Check(sqlite3_step(maxSt), db, "max");
        // On an empty table max(id) is NULL and sqlite3_column_int returns 0 for it, so the first
        // key is 1.
        const int key = sqlite3_column_int(maxSt, 0) + 1;
        // Resetting lets the same statement run again for the next row.
        sqlite3_reset(maxSt);
        sqlite3_bind_int(insertSt, 1, key);
        Check(sqlite3_step(insertSt), db, "insert");
        sqlite3_reset(insertSt);
        for (int c = 1; c < kColumns; ++c) {
            switch (TypeOf(c)) {
                case Type::Int: sqlite3_bind_int(updateSt, c, r * 7 + c); break;
                case Type::Text: {
                    const std::string t = TextValue(r, c);
                    // SQLITE_TRANSIENT makes SQLite copy `t`, which dies at the end of this case.
                    sqlite3_bind_text(updateSt, c, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                case Type::Float: sqlite3_bind_double(updateSt, c, FloatValue(r, c)); break;
                case Type::Date: {
                    const std::string t = platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", DateValue(r));
                    sqlite3_bind_text(updateSt, c, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        sqlite3_bind_int(updateSt, kColumns, key);
        Check(sqlite3_step(updateSt), db, "update");
        sqlite3_reset(updateSt);
    }
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(maxSt);
    sqlite3_finalize(insertSt);
    sqlite3_finalize(updateSt);
}

// The C API running the wrapper's own statement texts, each prepared anew.
void SaveTextsWithCApi(sqlite3* db, int rows, const std::string& databaseKind) {
    // Compiles, steps once and finalizes each text, so every statement pays a fresh prepare, like
    // the literal texts sent through ODBC. It reads the first column only when `out` is given.
    auto run = [&](const std::string& sql, int* out) {
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
        Check(sqlite3_step(st), db, "step");
        if (out) *out = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    };
    // One transaction around all rows, like the wrapper's timed save.
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (int r = 0; r < rows; ++r) {
        int max = 0;
        run(Joined(MaxLines("grabacion_x")), &max);
        const int key = max + 1;
        run(Joined(InsertLines("grabacion_x", key)), nullptr);
        run(Joined(UpdateLines("grabacion_x", r, key, databaseKind)), nullptr);
    }
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
}

// Creates "lectura" and inserts rows with one 20-parameter prepared insert inside a single
// transaction. Ids run from 1, and integers are r * 3 + c.
void Fill(sqlite3* db, int rows) {
    Check(sqlite3_exec(db, CreateTable("lectura").c_str(), nullptr, nullptr, nullptr), db, "create");
    std::string insert = "insert into lectura values(?";
    for (int c = 1; c < kColumns; ++c) insert += ", ?";
    insert += ")";
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), db, "prepare");
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (int r = 0; r < rows; ++r) {
        // Parameters count from 1 and the id takes the first, so column c binds at c + 1.
        sqlite3_bind_int(st, 1, r + 1);
        for (int c = 1; c < kColumns; ++c) {
            switch (TypeOf(c)) {
                case Type::Int: sqlite3_bind_int(st, c + 1, r * 3 + c); break;
                case Type::Text: {
                    const std::string t = TextValue(r, c);
                    sqlite3_bind_text(st, c + 1, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                case Type::Float: sqlite3_bind_double(st, c + 1, FloatValue(r, c)); break;
                case Type::Date: {
                    const std::string t = platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", DateValue(r));
                    sqlite3_bind_text(st, c + 1, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        Check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(st);
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives 0 rows from atoi.
    const int readRows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int saveRows = argc > 2 ? std::atoi(argv[2]) : 5000;

    // A private ODBC configuration with one SQLite DSN.
    char pattern[] = "/tmp/navelos-bench-XXXXXX";
    // mkdtemp replaces the X's in `pattern` with a unique directory name.
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    const std::string file = dir + "/bench.db";
    // Registers the driver under the name "SQLite3". The user file defines DSN "BENCH" on the
    // benchmark file with NoCreat, so the file must exist before any ODBC connection opens;
    // sqlite3_open below creates it first.
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(dir + "/odbc.ini") << "";
    std::ofstream(dir + "/odbc-user.ini") << "[BENCH]\nDriver=SQLite3\nDatabase=" << file
                                          << "\nTimeout=5000\nJournalMode=WAL\nNoCreat=1\n";
    // These variables point the ODBC manager at the private files, and they are set before any
    // ODBC handle is allocated.
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc-user.ini").c_str(), 1);
    unsetenv("ODBCINSTINI");

    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 1;
    // Puts the file in WAL mode, matching the DSN's JournalMode setting.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Fills the read table before either ODBC connection opens.
    Fill(db, readRows);
    // The saved tables have the unique index on the key that every owned table has.
    for (const std::string table : {"grabacion", "grabacion_o", "grabacion_c", "grabacion_x"}) {
        // Each save table gets the same layout plus a unique index named after it with "PX" on id.
        Check(sqlite3_exec(db, CreateTable(table).c_str(), nullptr, nullptr, nullptr), db, "create");
        const std::string index = "create unique index " + table + "PX on " + table + " (id)";
        Check(sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr), db, "index");
    }

    TADOConnectionEx ado;
    ado.SetConnectionString("Provider=MSDASQL.1;Password=tidewords;Persist Security Info=True;User ID=sysdba;Data Source=BENCH");
    ado.Open();
    TImpQuery q(ado, false);

    // A second connection through the same DSN, separate from the wrapper's.
    RawOdbc raw("BENCH");
    // Taken from the wrapper, so the raw ODBC texts and the C API texts format dates exactly as
    // the wrapper does.
    const std::string databaseKind = q.DatabaseKind();

    std::printf("SQLite through the query wrapper (ODBC), against raw ODBC calls through the same driver and\n"
                "data source, and (for information) the sqlite3 C API on the same file; same run\n");

    // Each figure is the median and spread of this many runs, as computed by FigureOf.
    constexpr int kRuns = 7;
    // Empties a table through the C API, so each save starts with no rows and its keys begin at 1.
    const auto clear = [&](const char* table) {
        Check(sqlite3_exec(db, (std::string("delete from ") + table).c_str(), nullptr, nullptr, nullptr), db,
              "delete");
    };
    const auto seconds = [](const std::function<void()>& run) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        return Seconds(t0);
    };
    // Compares the ratio's median with the limit; for example, 1.15 against 1.2 prints "met".
    const auto goal = [](const bench::Figure& ratio, double most) {
        char text[64];
        std::snprintf(text, sizeof text, "(goal <= %.1fx) %s", most, ratio.median <= most ? "met" : "NOT MET");
        return std::string(text);
    };

    // (a) reading, the three ways taking turns so that a slow moment of the machine hits all
    bool agree = true;
    std::vector<double> wrapperRuns, rawRuns, cRuns;
    // Each run times the three reads one after the other, so a slow moment of the machine falls on
    // all three.
    for (int run = 0; run < kRuns; ++run) {
        Checksum viaWrapper, viaRaw, viaC;
        wrapperRuns.push_back(seconds([&] { viaWrapper = ReadWithWrapper(q); }));
        rawRuns.push_back(seconds([&] { viaRaw = ReadWithRawOdbc(raw); }));
        cRuns.push_back(seconds([&] { viaC = ReadWithCApi(db); }));
        for (const Checksum& other : {viaRaw, viaC}) {
            // Character counts must match exactly. Sums may differ by a relative 1e-6 because the
            // paths convert and add differently; a sum of 1e12 allows a difference of 1e6.
            agree = agree && viaWrapper.chars == other.chars &&
                    std::abs(viaWrapper.sum - other.sum) <= 1e-6 * std::abs(other.sum);
        }
    }
    // Any disagreement ends the program before a figure is printed.
    if (!agree) {
        std::fprintf(stderr, "the reads disagree\n");
        return 1;
    }
    const bench::Figure readWrapper = bench::FigureOf(wrapperRuns);
    const bench::Figure readRaw = bench::FigureOf(rawRuns);
    const bench::Figure readC = bench::FigureOf(cRuns);
    const bench::Figure readRatio = bench::Ratio(readWrapper, readRaw);
    std::printf("(a) read %d rows x %d columns:\n", readRows, kColumns);
    std::printf("    wrapper                           %s\n", bench::Text(readWrapper).c_str());
    std::printf("    raw ODBC (SQLExecDirect, SQLFetch, SQLGetData of every column)\n");
    std::printf("                                      %s\n", bench::Text(readRaw).c_str());
    std::printf("    wrapper / raw ODBC                %s %s\n", bench::RatioText(readRatio).c_str(),
                goal(readRatio, 1.2).c_str());
    std::printf("    C API (information)               %s; wrapper / C API %s, raw ODBC / C API %s\n",
                bench::Text(readC).c_str(), bench::RatioText(bench::Ratio(readWrapper, readC)).c_str(),
                bench::RatioText(bench::Ratio(readRaw, readC)).c_str());

    // (b) saving, each way into an emptied table, the ways taking turns
    std::vector<double> txRuns, rawSaveRuns, textsRuns, preparedRuns, autoRuns;
    // Each way saves into its own emptied table. The wrapper's autocommit save runs only in the
    // first three runs, so its figure rests on three samples.
    for (int run = 0; run < kRuns; ++run) {
        clear("grabacion");
        txRuns.push_back(seconds([&] {
            // The transaction is taken on the wrapper's own connection and committed after the
            // whole save.
            platform::odbc::Transaction tx(q.Connection());
            SaveWithWrapper(q, saveRows);
            tx.Commit();
        }));
        clear("grabacion_o");
        rawSaveRuns.push_back(seconds([&] { SaveWithRawOdbc(raw, saveRows, databaseKind); }));
        clear("grabacion_x");
        textsRuns.push_back(seconds([&] { SaveTextsWithCApi(db, saveRows, databaseKind); }));
        clear("grabacion_c");
        preparedRuns.push_back(seconds([&] { SaveWithCApi(db, saveRows); }));
        // After the last of these runs, the transactional save refills "grabacion", and that is
        // the table the check below compares against.
        if (run < 3) {
            clear("grabacion");
            autoRuns.push_back(seconds([&] { SaveWithWrapper(q, saveRows); }));
        }
    }
    // Every way stored the same rows.
    for (const char* table : {"grabacion_o", "grabacion_x", "grabacion_c"}) {
        // The first row counts rows of "grabacion" that are missing from the other table, and the
        // second counts the other table's rows. Identical saves of 5,000 rows give 0 and 5,000.
        const std::string sql = std::string("select count(*) from (select * from grabacion except select * from ") +
                                table + ") union all select count(*) from " + table;
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
        Check(sqlite3_step(st), db, "step");
        const int differing = sqlite3_column_int(st, 0);
        // The second step moves to the count row.
        Check(sqlite3_step(st), db, "step");
        const int stored = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (differing != 0 || stored != saveRows) {
            std::fprintf(stderr, "%s differs from the wrapper's rows\n", table);
            return 1;
        }
    }
    const bench::Figure saveTx = bench::FigureOf(txRuns);
    const bench::Figure saveRaw = bench::FigureOf(rawSaveRuns);
    const bench::Figure saveTexts = bench::FigureOf(textsRuns);
    const bench::Figure saveC = bench::FigureOf(preparedRuns);
    const bench::Figure saveAuto = bench::FigureOf(autoRuns);
    // The goal set for saving is the transactional wrapper save against the raw ODBC save.
    const bench::Figure saveRatio = bench::Ratio(saveTx, saveRaw);
    std::printf("(b) save %d rows (select max, insert key, update %d columns), literal statements:\n", saveRows,
                kColumns - 1);
    std::printf("    wrapper, one transaction          %s\n", bench::Text(saveTx).c_str());
    std::printf("    raw ODBC, SQLExecDirect of the same texts, one transaction\n");
    std::printf("                                      %s\n", bench::Text(saveRaw).c_str());
    std::printf("    wrapper / raw ODBC                %s %s\n", bench::RatioText(saveRatio).c_str(),
                goal(saveRatio, 1.2).c_str());
    std::printf("    wrapper, autocommit               %s, / raw ODBC %s (information)\n", bench::Text(saveAuto).c_str(),
                bench::RatioText(bench::Ratio(saveAuto, saveRaw)).c_str());
    std::printf("    C API, same texts prepared anew   %s; wrapper / it %s (information)\n",
                bench::Text(saveTexts).c_str(), bench::RatioText(bench::Ratio(saveTx, saveTexts)).c_str());
    std::printf("    C API, prepared statements        %s; wrapper / it %s (information)\n", bench::Text(saveC).c_str(),
                bench::RatioText(bench::Ratio(saveTx, saveC)).c_str());

    // Closes the wrapper's connection and the SQLite handle, then removes the private directory
    // with its files and database.
    ado.Close();
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
    return 0;
}
