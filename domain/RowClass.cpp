/*
 * Implements the machinery that every row class shares. Every statement passes through SetLines,
 * which closes the one query and replaces its text, so the query always stands on the result of
 * the last statement run. A new row's save chains NextKey, InsertKey and InsertNextKey inside
 * SaveRow. AfterLostCommit and FoundUncertainRow share `uncertain_`, which records a key whose row
 * could not yet be checked after a lost commit, so that a later save looks for it first. Probes
 * and the key-index check turn database errors into answers about the table, except when the
 * connection is lost.
 */
#include "domain/RowClass.h"

#include "domain/ClaveNueva.h"

#include "foundation/ADOConnectionEx.h"
#include "platform/AsciiText.h"
#include "platform/NumberText.h"

#include <stdexcept>

namespace domain {

std::string SqlInt(long long value) { return platform::FormatInt(value); }
std::string SqlFloat(double value) { return platform::FormatFloat(value); }
std::string SqlFlag(bool value) { return value ? "1" : "0"; }

// The length prefix keeps values from running into each other: "ab" then "c" gives "2:ab1:c",
// while "a" then "bc" gives "1:a2:bc".
void AppendContent(std::string& content, std::string_view value) {
    content += std::to_string(value.size());
    content += ':';
    content += value;
}

RowClass::RowClass(const std::string& bdeDatabaseName) : query(bdeDatabaseName) {}

RowClass::RowClass(foundation::TADOConnectionEx& connection) : query(connection, false) {}

void RowClass::Close() { query.SetActive(false); }

namespace {
void SetLines(foundation::TImpQuery& query, const SqlLines& lines) {
    // Closing first means the text is never replaced under an open result set.
    query.SetActive(false);
    auto& sql = query.SQL();
    sql.Clear();
    for (const auto& line : lines) sql.Add(line);
}
}  // namespace

bool RowClass::OpenLines(const SqlLines& lines) {
    SetLines(query, lines);
    query.SetActive(true);
    // Eof right after opening means the result set is empty.
    return !query.Eof();
}

void RowClass::ExecLines(const SqlLines& lines) {
    SetLines(query, lines);
    query.ExecSQL();
}

foundation::TField RowClass::Field(std::string_view column) const {
    return query.FieldByName(column);
}

std::string RowClass::Quote(std::string_view text) const {
    return foundation::TImpQuery::QuoteSQL(text, true, true);
}

std::string RowClass::DateLiteral(platform::TDateTime value) const {
    return query.DateToSQL(value);
}

bool RowClass::ConnectionLostBy(const platform::odbc::OdbcError& error) {
    // The error's own state is checked first. Otherwise the connection itself is asked, and if
    // that question throws, the connection counts as not lost.
    if (platform::odbc::IsConnectionLost(error)) return true;
    try {
        return query.Connection().Lost();
    } catch (...) {
        return false;
    }
}

bool RowClass::ProbeLines(const SqlLines& lines, std::string_view column) {
    try {
        SetLines(query, lines);
        query.OpenFirstRowOnly();
        // Reading the key as an integer makes a table that lacks the key column, or whose first
        // key is not numeric, count as missing.
        if (!column.empty() && !query.Eof()) (void)query.FieldByName(column).AsLargeInt();
        return true;
    } catch (const platform::odbc::OdbcError& error) {
        // A lost connection says nothing about the table: the caller would create a table that
        // may well be there. It is reported as what it is.
        if (ConnectionLostBy(error)) throw;
        return false;
    } catch (...) {
        // Any other failure, SQL or not, counts as the table missing.
        return false;
    }
}

bool RowClass::ProbeTable(const RowTable& table) {
    return ProbeLines({"select * from " + table.table}, table.key);
}

std::string RowClass::IndexStatement(const RowTable& table) {
    // For table "foo" with key "id" this gives "create unique index fooPX on foo (id)".
    return "create unique index " + table.table + "PX on " + table.table + " (" + table.key + ")";
}

void RowClass::CreateTableWithIndex(const RowTable& table, const SqlLines& createLines) {
    ExecLines(createLines);
    ExecLines({IndexStatement(table)});
}

namespace {
bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

std::optional<bool> RowClass::HasKeyIndex(const RowTable& table) {
    const std::string dbms = query.Connection().DbmsName();
    const std::string index = Quote(table.table + "PX");
    SqlLines lines;
    // Each catalog is matched on a fragment of the DBMS name the connection reports. Both catalogs
    // compare the index name without regard to case.
    if (Holds(dbms, "SQLite")) {
        lines = {"select count(*) as n from sqlite_master",
                 "where type = 'index' and lower(tbl_name) = lower(" + Quote(table.table) +
                     ") and lower(name) = lower(" + index + ")"};
    } else if (Holds(dbms, "MariaDB") || Holds(dbms, "MySQL")) {
        lines = {"select count(*) as n from information_schema.statistics",
                 // The server keeps table names in lower case (lower_case_table_names 1): the
                 // plain comparison lets it look at that one table only.
                 "where table_schema = database() and table_name = " + Quote(platform::AsciiLower(table.table)) +
                     " and lower(index_name) = lower(" + index + ")"};
    } else {
        return std::nullopt;  // no catalog this check knows
    }
    OpenLines(lines);
    // count(*) without grouping returns one row, so the Eof test only guards the read.
    const bool found = !query.Eof() && query.FieldByName("n").AsLargeInt() > 0;
    Close();
    return found;
}

std::vector<std::string> RowClass::DuplicateKeys(const RowTable& table) {
    std::vector<std::string> keys;
    // Null keys are left out; grouped together, they would show up as one duplicated key.
    ForEachRow({"select " + table.key + " as clave from " + table.table,
                "where " + table.key + " is not null group by " + table.key +
                    " having count(*) > 1 order by " + table.key},
               [&] { keys.push_back(query.FieldByName("clave").AsString()); });
    Close();
    return keys;
}

namespace {
[[noreturn]] void ThrowDuplicateKeys(const RowTable& table, const std::vector<std::string>& keys) {
    constexpr std::size_t kShown = 20;
    std::string list;
    // At most 20 keys are listed; with 25 duplicated keys the list ends with " y 5 más".
    for (std::size_t i = 0; i < keys.size() && i < kShown; ++i) list += (i ? ", " : "") + keys[i];
    if (keys.size() > kShown) list += " y " + SqlInt(static_cast<long long>(keys.size() - kShown)) + " más";
    throw std::runtime_error("La tabla " + table.table + " no tiene su índice único " + table.table +
                             "PX y no se puede crear: " + (keys.size() == 1 ? "la clave " : "las claves ") +
                             table.key + " " + list + (keys.size() == 1 ? " está" : " están") +
                             " en más de una fila.\nNo se cambió nada. Deje cada clave en una sola fila "
                             "y vuelva a abrir el programa.");
}
}  // namespace

void RowClass::EnsureKeyIndex(const RowTable& table) {
    const std::optional<bool> present = HasKeyIndex(table);
    // An unknown catalog (nullopt) or an index that is already there ends the check without
    // touching the table.
    if (!present || *present) return;
    // Duplicates are looked for before the index is created, so the operator gets the offending
    // keys instead of a raw database error.
    if (const auto keys = DuplicateKeys(table); !keys.empty()) ThrowDuplicateKeys(table, keys);
    try {
        ExecLines({IndexStatement(table)});
    } catch (const platform::odbc::OdbcError& error) {
        if (ConnectionLostBy(error)) throw;
        // Another workstation starting at the same moment made it, or took a key twice since.
        if (HasKeyIndex(table).value_or(false)) return;
        if (const auto keys = DuplicateKeys(table); !keys.empty()) ThrowDuplicateKeys(table, keys);
        // Neither explanation fits, so the database's own error goes on.
        throw;
    }
}

bool RowClass::OpenByKey(const RowTable& table, int key) {
    return OpenLines({"select * from " + table.table + " where " + table.key + " = " + SqlInt(key)});
}

int RowClass::NextKey(const RowTable& table) {
    OpenLines({"select max(" + table.key + ") as maxid from " + table.table});
    // Read at full width: a largest key beyond the int range must be refused, not truncated.
    const long long largest = query.Eof() ? 0 : query.FieldByName("maxid").AsLargeInt();
    Close();
    return ClaveSiguiente(table.table, largest);
}

int RowClass::InsertNextKey(const RowTable& maxTable, const RowTable& insertTable) {
    constexpr int kKeyAttempts = 50;
    // The largest key is read once before the loop and read again only after a duplicate-key
    // refusal.
    int key = NextKey(maxTable);
    for (int attempt = 1;; ++attempt) {
        try {
            InsertKey(insertTable, key);
            return key;
        } catch (const platform::odbc::OdbcError& error) {
            // The key was refused and then the connection found gone (the server died right
            // after answering): the work is lost with the connection, which is what the
            // operator must hear, not that a key was taken.
            if (platform::odbc::IsDuplicateKey(error) && ConnectionLostBy(error)) {
                throw platform::odbc::OdbcError(
                    "08S01", 0,
                    "Se perdió la conexión con la base de datos al tomar una clave nueva en " +
                        insertTable.table + ": no se guardó nada");
            }
            // Retrying with another key stops after 50 attempts, on any refusal that is not a
            // duplicate key, and when the connection reports the transaction as doomed.
            if (attempt >= kKeyAttempts || !platform::odbc::IsDuplicateKey(error) ||
                query.Connection().TransactionDoomed()) {
                throw;
            }
            const int next = NextKey(maxTable);
            if (next <= key) throw;  // nobody took it: the refusal is about something else
            // For example, key 8 is refused and the largest stored key is now 9, so 10 is tried
            // next.
            key = next;
        }
    }
}

RowClass::Lookup RowClass::LookForRow(const RowTable& table, int key, const std::function<bool()>& storedAsWritten,
                                      std::optional<platform::odbc::OdbcError>& failure) {
    try {
        // storedAsWritten runs only when the row came back, while the query stands on it.
        const bool found = OpenByKey(table, key) && storedAsWritten();
        Close();
        return found ? Lookup::Found : Lookup::NotFound;
    } catch (const platform::odbc::OdbcError& error) {
        failure = error;
    } catch (const std::exception& error) {
        // A failure that is not an ODBC error is kept as one with the generic state HY000, so
        // callers deal with a single type.
        failure = platform::odbc::OdbcError("HY000", 0, error.what());
    }
    // The query is closed after a failure too, and any error from closing is ignored, since the
    // look-up has already failed.
    try {
        Close();
    } catch (...) {
    }
    return Lookup::Unknown;
}

void RowClass::AfterLostCommit(const RowTable& table, int key, const platform::odbc::CommitOutcomeUnknown& lost,
                               const std::function<bool()>& storedAsWritten) {
    using platform::odbc::LostWork;
    std::optional<platform::odbc::OdbcError> failure;
    switch (LookForRow(table, key, storedAsWritten, failure)) {
        case Lookup::Found:
            // Found: the commit went through, so the save ends normally and nothing is left
            // uncertain.
            uncertain_.reset();
            return;
        case Lookup::NotFound:
            // NotFound: the key's row is missing or holds other values, so nothing of this save
            // was stored.
            uncertain_.reset();
            throw platform::odbc::LostConnectionError(lost, LostWork::NotSaved);
        case Lookup::Unknown:
            break;
    }
    // Unknown: the key is kept, so the next new-row save of this object looks for that row first.
    uncertain_ = UncertainRow{table, key};
    throw platform::odbc::LostConnectionError(lost, LostWork::Unchecked);
}

bool RowClass::FoundUncertainRow(const std::function<bool()>& storedAsWritten, int& key) {
    if (!uncertain_) return false;
    std::optional<platform::odbc::OdbcError> failure;
    switch (LookForRow(uncertain_->table, uncertain_->key, storedAsWritten, failure)) {
        case Lookup::Found:
            // `key` is set only on Found; on NotFound the caller goes on and writes the row anew.
            key = uncertain_->key;
            uncertain_.reset();
            return true;
        case Lookup::NotFound:
            uncertain_.reset();
            return false;
        case Lookup::Unknown:
            break;
    }
    // LookForRow fills `failure` on every path that returns Unknown. uncertain_ is kept, so the
    // next call looks again.
    throw platform::odbc::LostConnectionError(*failure, platform::odbc::LostWork::Unchecked);
}

void RowClass::InsertKey(const RowTable& table, int key) {
    ExecLines({"insert into " + table.table + "(" + table.key + ")", "values(" + SqlInt(key) + ")"});
}

bool RowClass::RowExists(const RowTable& table, std::string_view column, std::string_view value) {
    // The column name is written as given; only the value is quoted.
    return OpenLines({"select * from " + table.table,
                      "where " + std::string(column) + " = " + Quote(value)});
}

std::string RowClass::LookupText(const SqlLines& lines, std::string_view column) {
    std::string result;
    // Only the first row is read, and any further rows are ignored.
    if (OpenLines(lines)) result = query.FieldByName(column).AsString();
    return result;
}

int RowClass::LookupInt(const SqlLines& lines, std::string_view column) {
    int result = 0;
    if (OpenLines(lines)) result = query.FieldByName(column).AsInteger();
    return result;
}

void RowClass::FillCombo(platform::ComboItems& combo, const SqlLines& lines,
                         std::string_view textColumn, std::string_view keyColumn) {
    // The combo is cleared first, so a select that returns no rows leaves it empty.
    combo.Clear();
    ForEachRow(lines, [&] {
        // The key is read as an int and widened to the item's 64-bit value.
        const std::int64_t key = keyColumn.empty() ? 0 : query.FieldByName(keyColumn).AsInteger();
        combo.Add(query.FieldByName(textColumn).AsString(), key);
    });
}

}  // namespace domain
