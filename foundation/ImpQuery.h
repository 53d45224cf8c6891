#pragma once
// The one query object through which all SQL of the program runs. It hides which access layer
// serves the database (an ADO connection, a BDE database name, or a DBConn) and always reads
// forward-only and read-only. It also owns the two rules for inlining values into SQL text:
// DateToSQL (the date literal of the database kind) and QuoteSQL (the string literal).

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Odbc.h"

namespace foundation {

class TADOConnectionEx;
class DBConn;
class IbxDataSet;

// Errors of the query layer itself (a missing field, a value that is not a number, a database
// name that no connection carries). Errors of the database arrive as platform::odbc::OdbcError,
// or platform::firebird::FirebirdError on an InterBase Express database (kind 5).
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value of the current row. NULL reads as 0, "", 0.0 and the date-time 0. The object shows
// the row that is current when it is read.
//
// A value is never read as another one: text that is not a number, or a number that does not
// fit what it is read into (AsInteger of a 64-bit value past the int range), throws
// EDatabaseError naming the value, the table (when the driver reports it) and the column.
class TField {
public:
    TField(const platform::odbc::Value* value, const platform::odbc::Column* column)
        : value_(value), column_(column) {}

    const std::string& FieldName() const { return column_->name; }
    // The table the value is read from; empty for a computed column, or when the driver does
    // not say.
    const std::string& TableName() const { return column_->table; }
    bool IsNull() const { return value_->IsNull(); }
    // Numbers as digits with "." ; date-times as dd/mm/yyyy, with hh:nn:ss when the time is set.
    std::string AsString() const;
    // -2147483648 to 2147483647; any other value is refused, never cut to 32 bits.
    int AsInteger() const;
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    platform::TDateTime AsDateTime() const;
    bool AsBoolean() const { return AsLargeInt() != 0; }

    // "(tabla T, campo C)", or "(campo C)" when the table is not known: where a refused value
    // stands, as the refusals say it.
    std::string Where() const;

private:
    const platform::odbc::Value* value_;
    const platform::odbc::Column* column_;
};

// Lines of text (the statement, or the name=value parameter list).
class TStrings {
public:
    void Clear();
    void Add(const std::string& line);
    std::size_t Count() const { return lines_.size(); }
    const std::string& operator[](std::size_t index) const { return lines_.at(index); }
    void Set(std::size_t index, std::string line);
    // The lines joined by "\n" (no line break after the last one).
    std::string Text() const;
    const std::vector<std::string>& lines() const { return lines_; }

    // Called before every change (the query closes itself when its text changes).
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    friend class TImpQuery;
    std::vector<std::string> lines_;
    std::function<void()> onChange_;
};

class TImpQuery {
public:
    static constexpr std::uint8_t kADO = 0;
    static constexpr std::uint8_t kBDE = 4;
    static constexpr std::uint8_t kIBX = 5;

    // An ADO query on the connection; the database kind is the connection's Driver now.
    TImpQuery(TADOConnectionEx& connection, bool clientCursor);
    // A BDE query on the database of that name; the database kind is DatabaseDriverKind(name).
    // The database is looked up when the query first runs.
    explicit TImpQuery(const std::string& bdeDatabaseName);
    // A query on a DBConn of kind 4 or 0, with the connection's driver kind, or of kind 5 on its
    // InterBase Express database, with a transaction of the query's own and the kind
    // "INTERBASE" (see foundation/IbxQuery.h for when that transaction commits).
    explicit TImpQuery(DBConn& connection);
    ~TImpQuery();
    TImpQuery(const TImpQuery&) = delete;
    TImpQuery& operator=(const TImpQuery&) = delete;

    // The statement lines. Changing them closes an open query.
    TStrings& SQL() { return sql_; }
    // name=value lines; ":name" in the statement (any case) is replaced by the value on open.
    // Closing clears the list.
    TStrings& Params() { return params_; }

    // Open: apply the parameters, run the statement, stand on the first row.
    // Close: clear the parameter list, discard the result set.
    void SetActive(bool open);
    // Opens like SetActive(true), but lets the database return the first row only: for probes
    // that read one row of what may be a very large table.
    void OpenFirstRowOnly();
    bool Active() const { return active_; }
    void Next();
    bool Eof() const;
    // The field of the current row whose name matches without regard to case (the first such
    // column); throws EDatabaseError when the result set has none.
    TField FieldByName(std::string_view name) const;
    // Runs the statement (no result set expected).
    void ExecSQL();
    // Rows changed by the last ExecSQL (-1 when the driver does not say).
    long long RowsAffected() const { return rowsAffected_; }

    std::string DateToSQL(platform::TDateTime value) const;
    static std::string QuoteSQL(std::string_view text, bool = true, bool = true);

    // The ODBC connection the query runs on (for transactions); a query of kind 5 has none and
    // throws EDatabaseError.
    platform::odbc::Connection& Connection();
    const std::string& DatabaseKind() const { return databaseKind_; }
    std::uint8_t Kind() const { return kind_; }

private:
    platform::odbc::Statement& Stmt();
    void ApplyParams();
    void Close();

    std::uint8_t kind_ = kBDE;
    std::string databaseKind_;
    std::string bdeDatabaseName_;
    TADOConnectionEx* ado_ = nullptr;
    TStrings sql_;
    TStrings params_;
    bool active_ = false;
    bool eof_ = true;
    long long rowsAffected_ = -1;
    std::unique_ptr<platform::odbc::Statement> statement_;
    std::unique_ptr<IbxDataSet> ibx_;  // kind 5 only
    std::vector<bool> firstOfName_;  // columns that are the first of their name
    mutable std::size_t hint_ = 0;   // where the next FieldByName looks first
};

// The date literal of a database kind (TImpQuery.DateToSQL).
std::string DateToSQL(std::string_view databaseKind, platform::TDateTime value);

}  // namespace foundation
