#include "domain/RowClass.h"

#include "foundation/ADOConnectionEx.h"
#include "platform/NumberText.h"

namespace domain {

std::string SqlInt(long long value) { return platform::FormatInt(value); }
std::string SqlFloat(double value) { return platform::FormatFloat(value); }
std::string SqlFlag(bool value) { return value ? "1" : "0"; }

RowClass::RowClass(const std::string& bdeDatabaseName) : query(bdeDatabaseName) {}

RowClass::RowClass(foundation::TADOConnectionEx& connection) : query(connection, false) {}

void RowClass::Close() { query.SetActive(false); }

namespace {
void SetLines(foundation::TImpQuery& query, const SqlLines& lines) {
    query.SetActive(false);
    auto& sql = query.SQL();
    sql.Clear();
    for (const auto& line : lines) sql.Add(line);
}
}  // namespace

bool RowClass::OpenLines(const SqlLines& lines) {
    SetLines(query, lines);
    query.SetActive(true);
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

bool RowClass::ProbeLines(const SqlLines& lines, std::string_view column) {
    try {
        SetLines(query, lines);
        query.OpenFirstRowOnly();
        if (!column.empty() && !query.Eof()) (void)query.FieldByName(column).AsInteger();
        return true;
    } catch (...) {
        return false;
    }
}

bool RowClass::ProbeTable(const RowTable& table) {
    return ProbeLines({"select * from " + table.table}, table.key);
}

std::string RowClass::IndexStatement(const RowTable& table) {
    return "create unique index " + table.table + "PX on " + table.table + " (" + table.key + ")";
}

void RowClass::CreateTableWithIndex(const RowTable& table, const SqlLines& createLines) {
    ExecLines(createLines);
    ExecLines({IndexStatement(table)});
}

bool RowClass::OpenByKey(const RowTable& table, int key) {
    return OpenLines({"select * from " + table.table + " where " + table.key + " = " + SqlInt(key)});
}

int RowClass::NextKey(const RowTable& table) {
    OpenLines({"select max(" + table.key + ") as maxid from " + table.table});
    const int next = query.Eof() ? 1 : query.FieldByName("maxid").AsInteger() + 1;
    Close();
    return next;
}

int RowClass::InsertNextKey(const RowTable& maxTable, const RowTable& insertTable) {
    constexpr int kKeyAttempts = 50;
    int key = NextKey(maxTable);
    for (int attempt = 1;; ++attempt) {
        try {
            InsertKey(insertTable, key);
            return key;
        } catch (const platform::odbc::OdbcError& error) {
            if (attempt >= kKeyAttempts || !platform::odbc::IsDuplicateKey(error) ||
                query.Connection().TransactionDoomed()) {
                throw;
            }
            const int next = NextKey(maxTable);
            if (next <= key) throw;  // nobody took it: the refusal is about something else
            key = next;
        }
    }
}

RowClass::Lookup RowClass::LookForRow(const RowTable& table, int key, const std::function<bool()>& storedAsWritten,
                                      std::optional<platform::odbc::OdbcError>& failure) {
    try {
        const bool found = OpenByKey(table, key) && storedAsWritten();
        Close();
        return found ? Lookup::Found : Lookup::NotFound;
    } catch (const platform::odbc::OdbcError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = platform::odbc::OdbcError("HY000", 0, error.what());
    }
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
            uncertain_.reset();
            return;
        case Lookup::NotFound:
            uncertain_.reset();
            throw platform::odbc::LostConnectionError(lost, LostWork::NotSaved);
        case Lookup::Unknown:
            break;
    }
    uncertain_ = UncertainRow{table, key};
    throw platform::odbc::LostConnectionError(lost, LostWork::Unchecked);
}

bool RowClass::FoundUncertainRow(const std::function<bool()>& storedAsWritten, int& key) {
    if (!uncertain_) return false;
    std::optional<platform::odbc::OdbcError> failure;
    switch (LookForRow(uncertain_->table, uncertain_->key, storedAsWritten, failure)) {
        case Lookup::Found:
            key = uncertain_->key;
            uncertain_.reset();
            return true;
        case Lookup::NotFound:
            uncertain_.reset();
            return false;
        case Lookup::Unknown:
            break;
    }
    throw platform::odbc::LostConnectionError(*failure, platform::odbc::LostWork::Unchecked);
}

void RowClass::InsertKey(const RowTable& table, int key) {
    ExecLines({"insert into " + table.table + "(" + table.key + ")", "values(" + SqlInt(key) + ")"});
}

bool RowClass::RowExists(const RowTable& table, std::string_view column, std::string_view value) {
    return OpenLines({"select * from " + table.table,
                      "where " + std::string(column) + " = " + Quote(value)});
}

std::string RowClass::LookupText(const SqlLines& lines, std::string_view column) {
    std::string result;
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
    combo.Clear();
    ForEachRow(lines, [&] {
        const std::int64_t key = keyColumn.empty() ? 0 : query.FieldByName(keyColumn).AsInteger();
        combo.Add(query.FieldByName(textColumn).AsString(), key);
    });
}

}  // namespace domain
