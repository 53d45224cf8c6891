#pragma once
// The row-class pattern. A row class holds one row of its table in memory and owns one query
// through which it runs hand-written statements, each set line by line with its values written
// into the text. This base holds the query and the operations every row class shares; a class
// states only its table, its columns, its statement lines and where it departs from the shapes
// below.
//
// Shapes the helpers build ({t} table, {k} key column, {n} a name column):
//   probe       select * from {t}                       (guarded; reads {k} of the first row)
//   load        select * from {t} where {k} = <key>
//   new key     select max({k}) as maxid from {t}  /  insert into {t}({k})  /  values(<new key>)
//   exists      select * from {t}  /  where {n} = <quoted value>
//   index       create unique index {t}PX on {t} ({k})
//
// Errors of the data layer are never caught here, except by the probes.
//
// A class over a table of its own, in short:
//   class Foo : public RowClass {
//   public:
//       int id = 0;
//       std::string nombre;
//       explicit Foo(foundation::TADOConnectionEx& c) : RowClass(c) {
//           if (!ProbeTable(kFoo)) CreateTableWithIndex(kFoo, {"create table foo(", ...});
//       }
//       void Grabar() {
//           SaveRow(kFoo, id, [this] {
//               return SqlLines{"update foo set nombre = " + Quote(nombre), "where id = " + SqlInt(id)};
//           }, [this] { return Field("nombre").AsString() == nombre; });
//       }
//   };
// A class that needs a second query declares it beside `query`, on the same connection.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ImpQuery.h"
#include "platform/Odbc.h"
#include "platform/DateTime.h"
#include "platform/Items.h"

namespace foundation {
class TADOConnectionEx;
}

namespace domain {

// The lines of one statement; it runs as the lines joined by line breaks.
using SqlLines = std::vector<std::string>;

// Values as they are written into statement text.
std::string SqlInt(long long value);   // decimal digits, "-" for negatives
std::string SqlFloat(double value);    // shortest text, at most 15 significant digits, "."
std::string SqlFlag(bool value);       // "1" or "0"

// Appends one value to the content text of a row (its length, ":", the value), so that two rows
// give equal texts only when every value is equal.
void AppendContent(std::string& content, std::string_view value);

// The table and key column of a row class, as its statements write them.
struct RowTable {
    std::string table;
    std::string key;
};

class RowClass {
public:
    RowClass(const RowClass&) = delete;
    RowClass& operator=(const RowClass&) = delete;

    // The class's own query; it borrows the connection given to the constructor.
    foundation::TImpQuery query;

    // Whether a new row's save lost the answer to its commit and is still to be looked for
    // (see SaveRow).
    bool UncertainSave() const { return uncertain_.has_value(); }

    // What a look for a row written by a commit whose answer was lost found: the row holding
    // what was written, no such row, or nothing (the look-up failed: the server is still away).
    enum class Lookup { Found, NotFound, Unknown };

protected:
    // On a BDE database name, or on an ADO connection (client cursor off: read-only,
    // forward-only).
    explicit RowClass(const std::string& bdeDatabaseName);
    explicit RowClass(foundation::TADOConnectionEx& connection);
    ~RowClass() = default;

    // --- statements ------------------------------------------------------------------------
    // Closes the query, sets the lines, opens it. True when the result set holds a row.
    bool OpenLines(const SqlLines& lines);
    // Closes the query, sets the lines, executes them.
    void ExecLines(const SqlLines& lines);
    void Close();

    foundation::TField Field(std::string_view column) const;
    std::string Quote(std::string_view text) const;                 // 'text', quotes doubled
    std::string DateLiteral(platform::TDateTime value) const;       // literal of the database kind

    // Runs a select and calls rowAction() on every row, first to last.
    template <class RowAction>
    void ForEachRow(const SqlLines& lines, RowAction&& rowAction) {
        OpenLines(lines);
        while (!query.Eof()) {
            rowAction();
            query.Next();
        }
    }

    // --- probes and creation ----------------------------------------------------------------
    // Opens the statement inside a guard and, when `column` is given and a row came back, reads
    // that column as an integer. True when nothing raised; every exception means "missing".
    // The database is asked for the first row only, so a probe of a table of millions of rows
    // costs what a probe of an empty one does.
    // A lost connection is no answer about the table: it reaches the caller as it came.
    bool ProbeLines(const SqlLines& lines, std::string_view column = {});
    // The table probe of the pattern: "select * from {t}", reading the key column.
    bool ProbeTable(const RowTable& table);
    // Runs the creation statement, then the unique index "create unique index {t}PX ...".
    void CreateTableWithIndex(const RowTable& table, const SqlLines& createLines);
    static std::string IndexStatement(const RowTable& table);
    // For a table that exists: makes its unique key index when it is missing (a start cut off
    // between the table and its index). When the table holds a key more than once, so that the
    // index cannot be made, changes nothing and throws std::runtime_error naming the table and
    // those keys.
    void EnsureKeyIndex(const RowTable& table);

    // --- loading and saving -----------------------------------------------------------------
    // "select * from {t} where {k} = <key>": true when the row came back (the query stays open
    // on it for the class to copy its columns).
    bool OpenByKey(const RowTable& table, int key);

    // Stores a row. With key 0, allocates the largest stored key plus one, inserts it alone and
    // sets `key`, then runs the update; the three statements run in one transaction, so a
    // failing update leaves no key-only row behind and `key` stays 0. With a stored key, runs
    // the update alone. `updateLines()` builds the update once `key` holds its final value.
    // A transaction of its own that loses a lock conflict to another workstation runs again.
    //
    // `storedAsWritten()` is called with the query standing on a stored row of the table and
    // tells whether that row holds what the update writes (the class's fields). When the answer
    // to the commit of a new row is lost with the connection, the row of the key it took is
    // looked for once the connection is back: holding what was written, the row is stored and
    // the save ends as any other; otherwise (another workstation may have taken that key since)
    // nothing was stored, `key` is 0 and the error says so. While it cannot be looked for (the
    // server is still away) the error says that it is not known whether the row was saved, and
    // the next save of a new row of this object looks first: when that row holds the new row's
    // fields it is the same row, its key is taken and nothing is written again.
    template <class UpdateLines, class StoredAsWritten>
    void SaveRow(const RowTable& table, int& key, UpdateLines&& updateLines, StoredAsWritten&& storedAsWritten) {
        SaveRow(table, table, key, std::forward<UpdateLines>(updateLines),
                std::forward<StoredAsWritten>(storedAsWritten));
    }
    // The same, for a class whose key insert spells the key column otherwise than its other
    // statements (`insertTable`; see InsertNextKey).
    template <class UpdateLines, class StoredAsWritten>
    void SaveRow(const RowTable& table, const RowTable& insertTable, int& key, UpdateLines&& updateLines,
                 StoredAsWritten&& storedAsWritten) {
        if (key != 0) {
            ExecLines(updateLines());
            return;
        }
        const std::function<bool()> matches = storedAsWritten;
        if (FoundUncertainRow(matches, key)) return;
        int taken = 0;
        try {
            platform::odbc::RunRetryingConflicts(query.Connection(), [&] {
                platform::odbc::Transaction transaction(query.Connection());
                try {
                    key = InsertNextKey(table, insertTable);
                    taken = key;
                    ExecLines(updateLines());
                    transaction.Commit();
                } catch (...) {
                    key = 0;
                    throw;
                }
            });
        } catch (const platform::odbc::CommitOutcomeUnknown& lost) {
            AfterLostCommit(table, taken, lost, matches);
            key = taken;
        }
    }
    // When a new row's save lost the answer to its commit and it could not be looked for: looks
    // for it now. True when it is stored holding what storedAsWritten() expects; `key` is then
    // its key. False when there is nothing to look for or the row is not that one (it is no
    // longer looked for). Throws while it still cannot be looked for.
    bool FoundUncertainRow(const std::function<bool()>& storedAsWritten, int& key);
    // The new-key statement of the pattern, "select max({k}) as maxid from {t}": maxid + 1, so 1
    // on an empty table (ClaveSiguiente: a key past the int range throws ClaveFueraDeRango).
    // The query is closed afterwards.
    int NextKey(const RowTable& table);
    // NextKey on `maxTable`, then InsertKey on `insertTable` (the same table, its key column as
    // the statements spell it); returns the key inserted. When another workstation inserted
    // that key first, the largest key is read afresh and the next one taken, a bounded number
    // of times; a refusal that is not about the key (the largest key did not move) is reported
    // at once.
    int InsertNextKey(const RowTable& maxTable, const RowTable& insertTable);
    // "insert into {t}({k})" / "values(<key>)".
    void InsertKey(const RowTable& table, int key);

    // Whether the database has the index {t}PX; nothing when it is of a kind whose catalog the
    // check does not know (SQLite, MariaDB and MySQL it knows).
    std::optional<bool> HasKeyIndex(const RowTable& table);
    // The keys that more than one row holds, in order.
    std::vector<std::string> DuplicateKeys(const RowTable& table);
    // Whether the failure, or the connection after it, says the connection was lost.
    bool ConnectionLostBy(const platform::odbc::OdbcError& error);
    // "select * from {t} where {k} = <key>", then storedAsWritten(); Unknown (with the failure
    // in `failure`) when the look-up fails.
    Lookup LookForRow(const RowTable& table, int key, const std::function<bool()>& storedAsWritten,
                      std::optional<platform::odbc::OdbcError>& failure);
    // After a lost commit of a new row under `key`: returns when the row is found as written,
    // throws otherwise (see SaveRow).
    void AfterLostCommit(const RowTable& table, int key, const platform::odbc::CommitOutcomeUnknown& lost,
                         const std::function<bool()>& storedAsWritten);

    // --- lookups and fillers ------------------------------------------------------------------
    // "select * from {t}" / "where {column} = <quoted value>": true when a row comes back.
    bool RowExists(const RowTable& table, std::string_view column, std::string_view value);
    // Text of `column` in the first row, or "" when no row comes back.
    std::string LookupText(const SqlLines& lines, std::string_view column);
    // Integer of `column` in the first row, or 0 when no row comes back.
    int LookupInt(const SqlLines& lines, std::string_view column);
    // Clears the items (nothing selected) and adds one item per row: the text of `textColumn`
    // carrying the integer of `keyColumn` (no key column: the items carry 0).
    void FillCombo(platform::ComboItems& combo, const SqlLines& lines, std::string_view textColumn,
                   std::string_view keyColumn = {});
    // Clears the list and adds makeItem() for every row, first to last.
    template <class MakeItem>
    void FillList(platform::ListItems& list, const SqlLines& lines, MakeItem&& makeItem) {
        list.clear();
        ForEachRow(lines, [&] { list.push_back(makeItem()); });
    }

private:
    // The key of a new row whose commit lost its answer and that could not be looked for yet.
    struct UncertainRow {
        RowTable table;
        int key = 0;
    };
    std::optional<UncertainRow> uncertain_;
};

}  // namespace domain
