/*
 * Implements the query objects through which the program reads its databases. TImpQuery runs the
 * text of its SQL lines, after substituting its parameter lines, either on an ODBC statement (ADO
 * and BDE connections) or on an IbxDataSet (InterBase Express), and walks the rows one at a time.
 * TField reads one value of the current row and converts it, refusing text that is not a number or
 * date and numbers that do not fit. Any change to the SQL lines closes the query, and closing
 * clears the parameters, so parameters are set after the SQL and before opening. DateToSQL writes
 * date literals in the form each database kind reads.
 */
#include "foundation/ImpQuery.h"

#include <cmath>
#include <limits>

#include "foundation/ADOConnectionEx.h"
#include "foundation/DBobj.h"
#include "foundation/IbxQuery.h"
#include "platform/NumberText.h"

namespace foundation {

using platform::odbc::Value;

namespace {

// Only ASCII A-Z fold, so names compare without regard to case only for those letters.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Pads to at least two digits: 5 gives "05", while 123 stays "123".
std::string Two(int n) {
    std::string s = platform::FormatInt(n);
    return s.size() < 2 ? "0" + s : s;
}

// Left-pads with zeros to four digits: 987 gives "0987".
std::string Four(int n) {
    std::string s = platform::FormatInt(n);
    while (s.size() < 4) s = "0" + s;
    return s;
}

// yyyy-mm-dd[ hh:nn:ss[.fff]] or dd/mm/yyyy[ hh:nn:ss]: the texts a date-time column can hold.
std::optional<platform::TDateTime> ParseDateTimeText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Reads exactly len digits at pos, and gives none when the text is too short or a character is
    // not a digit.
    auto number = [&](std::size_t pos, std::size_t len) -> std::optional<int> {
        if (pos + len > text.size()) return std::nullopt;
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    platform::DateParts p;
    std::size_t timeAt = 0;
    // The layout is recognised by the separators' positions alone; month and day are not
    // range-checked here but go to EncodeDateTime as read.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
        if (!y || !m || !d) return std::nullopt;
        p.year = *y; p.month = *m; p.day = *d;
        timeAt = 10;
    } else if (text.size() >= 10 && text[2] == '/' && text[5] == '/') {
        auto d = number(0, 2), m = number(3, 2), y = number(6, 4);
        if (!y || !m || !d) return std::nullopt;
        p.year = *y; p.month = *m; p.day = *d;
        timeAt = 10;
    } else {
        return std::nullopt;
    }
    if (timeAt < text.size()) {
        // A 'T' is accepted between date and time, as well as a blank.
        if (text[timeAt] != ' ' && text[timeAt] != 'T') return std::nullopt;
        auto h = number(timeAt + 1, 2), n = number(timeAt + 4, 2);
        // Once a time starts, hh:nn are required; seconds are optional, but when present they must
        // follow a ':'.
        if (!h || !n || text.size() < timeAt + 6 || text[timeAt + 3] != ':') return std::nullopt;
        p.hour = *h; p.minute = *n;
        std::size_t pos = timeAt + 6;
        if (pos < text.size()) {
            auto s = number(pos + 1, 2);
            if (text[pos] != ':' || !s) return std::nullopt;
            p.second = *s;
            pos += 3;
            // Only the first three digits of the fraction count, and shorter fractions are scaled
            // up: ".5" gives 500 and ".12345" gives 123.
            if (pos < text.size() && text[pos] == '.') {
                int ms = 0, digits = 0;
                for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
                    if (digits < 3) ms = ms * 10 + (text[pos] - '0');
                }
                while (digits > 0 && digits < 3) { ms *= 10; ++digits; }
                p.millisecond = ms;
            }
            // Anything left after the seconds or the fraction makes the whole text unreadable.
            if (pos != text.size()) return std::nullopt;
        }
    }
    return platform::EncodeDateTime(p);
}

// Used when a text cannot be read as the wanted kind; the message names the value and the field
// through Where.
[[noreturn]] void NotA(const std::string& what, const std::string& text, const TField& field) {
    throw EDatabaseError("'" + text + "' no es un valor " + what + " válido " + field.Where());
}

// A number that the program would have to cut to read: refused, naming the value and where it
// stands, as text that is not a number is.
[[noreturn]] void DoesNotFit(const std::string& text, const TField& field, long long lowest, long long highest) {
    throw EDatabaseError("'" + text + "' no es un valor entero válido " + field.Where() +
                         ": el programa admite en ese campo enteros de " + platform::FormatInt(lowest) + " a " +
                         platform::FormatInt(highest) + ".");
}

}  // namespace

// ----- TField ---------------------------------------------------------------------------------

std::string TField::AsString() const {
    switch (value_->kind) {
        case Value::Kind::Null: return {};
        case Value::Kind::Integer: return platform::FormatInt(value_->integer);
        case Value::Kind::Float: return platform::FormatFloat(value_->number);
        case Value::Kind::Timestamp: {
            const double v = value_->timestamp.value;
            // A whole-day value prints as dd/mm/yyyy, and any fraction of a day adds hh:nn:ss.
            return platform::FormatDateTime(v == std::trunc(v) ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss",
                                            value_->timestamp);
        }
        case Value::Kind::Text: return value_->text;
    }
    return {};
}

std::string TField::Where() const {
    // Gives "(tabla T, campo F)", or "(campo F)" when the column has no table name; it is used in
    // the conversion errors.
    return TableName().empty() ? "(campo " + FieldName() + ")" : "(tabla " + TableName() + ", campo " + FieldName() + ")";
}

std::int64_t TField::AsLargeInt() const {
    switch (value_->kind) {
        case Value::Kind::Null: return 0;
        case Value::Kind::Integer: return value_->integer;
        case Value::Kind::Float: {
            // Only doubles that round into the 64-bit range (2^63 itself does not) have an integer.
            constexpr double kLimit = 9223372036854775808.0;
            // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
            const double rounded = std::round(value_->number);
            // The negated test also refuses NaN, because NaN fails every comparison.
            if (!(rounded >= -kLimit && rounded < kLimit)) {
                DoesNotFit(platform::FormatFloat(value_->number), *this, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max());
            }
            return static_cast<std::int64_t>(rounded);
        }
        // A timestamp gives its whole days, with the time of day cut toward zero.
        case Value::Kind::Timestamp: return static_cast<std::int64_t>(std::trunc(value_->timestamp.value));
        case Value::Kind::Text: {
            // An empty text or a text of only blanks reads as 0, like Null.
            if (value_->text.find_first_not_of(' ') == std::string::npos) return 0;
            if (auto n = platform::ParseInt(value_->text)) return *n;
            NotA("entero", value_->text, *this);
        }
    }
    return 0;
}

int TField::AsInteger() const {
    const std::int64_t value = AsLargeInt();
    // Values beyond int are refused rather than cut: 3000000000 fails here, though AsLargeInt
    // reads it.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        // A text value is quoted as stored, so the message shows what the user's data held, not a
        // reformatted number.
        DoesNotFit(value_->kind == Value::Kind::Text ? value_->text : AsString(), *this,
                   std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

double TField::AsFloat() const {
    switch (value_->kind) {
        case Value::Kind::Null: return 0.0;
        case Value::Kind::Integer: return static_cast<double>(value_->integer);
        case Value::Kind::Float: return value_->number;
        case Value::Kind::Timestamp: return value_->timestamp.value;
        case Value::Kind::Text: {
            // An empty text or a text of only blanks reads as 0.0.
            if (value_->text.find_first_not_of(' ') == std::string::npos) return 0.0;
            if (auto d = platform::ParseDecimal(value_->text)) return *d;
            NotA("numérico", value_->text, *this);
        }
    }
    return 0.0;
}

platform::TDateTime TField::AsDateTime() const {
    switch (value_->kind) {
        case Value::Kind::Null: return {};
        // A number becomes the date-time value as it is.
        case Value::Kind::Integer: return platform::TDateTime(static_cast<double>(value_->integer));
        case Value::Kind::Float: return platform::TDateTime(value_->number);
        case Value::Kind::Timestamp: return value_->timestamp;
        case Value::Kind::Text: {
            if (value_->text.find_first_not_of(' ') == std::string::npos) return {};
            // Text tries the two date layouts first and then a plain number read as the date-time
            // value.
            if (auto d = ParseDateTimeText(value_->text)) return *d;
            if (auto n = platform::ParseDecimal(value_->text)) return platform::TDateTime(*n);
            NotA("de fecha", value_->text, *this);
        }
    }
    return {};
}

// ----- TStrings -------------------------------------------------------------------------------

void TStrings::Clear() {
    // The change hook runs before the lines change, so an owning query closes and drops its
    // parameters while the old text is still there.
    if (onChange_) onChange_();
    lines_.clear();
}

void TStrings::Add(const std::string& line) {
    if (onChange_) onChange_();
    lines_.push_back(line);
}

void TStrings::Set(std::size_t index, std::string line) {
    if (onChange_) onChange_();
    // at() throws std::out_of_range for an index past the end, and the hook has already run by
    // then.
    lines_.at(index) = std::move(line);
}

// Lines are joined with LF between them and none after the last; no lines give an empty text.
std::string TStrings::Text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += '\n';
        out += lines_[i];
    }
    return out;
}

// ----- TImpQuery ------------------------------------------------------------------------------

TImpQuery::TImpQuery(TADOConnectionEx& connection, bool /*clientCursor*/)
    : kind_(kADO), databaseKind_(connection.Driver()), ado_(&connection) {
    // Every change to the SQL lines through Clear, Add or Set closes the query.
    sql_.SetOnChange([this] { Close(); });
}

// Only the database name is kept; Connection looks up the ODBC connection by that name at each
// use.
TImpQuery::TImpQuery(const std::string& bdeDatabaseName)
    : kind_(kBDE), databaseKind_(DatabaseDriverKind(bdeDatabaseName)), bdeDatabaseName_(bdeDatabaseName) {
    sql_.SetOnChange([this] { Close(); });
}

// The kind comes from the connection, and each kind keeps what it needs: a name for BDE, the ADO
// connection, or an IbxDataSet of its own over the InterBase database. A connection lacking the
// object for its kind throws EDatabaseError.
TImpQuery::TImpQuery(DBConn& connection) : kind_(connection.kind()) {
    switch (kind_) {
        case kBDE:
            bdeDatabaseName_ = connection.DatabaseName();
            databaseKind_ = connection.driverKind();
            break;
        case kADO:
            if (!connection.AdoConnection()) {
                throw EDatabaseError("La conexión " + connection.alias() + " no tiene conexión ADO");
            }
            ado_ = connection.AdoConnection();
            databaseKind_ = connection.driverKind();
            break;
        case kIBX:
            if (!connection.IbxDatabase()) {
                throw EDatabaseError("La conexión " + connection.alias() + " no tiene base de datos InterBase Express");
            }
            ibx_ = std::make_unique<IbxDataSet>(*connection.IbxDatabase());
            // The kind is always INTERBASE here, which selects the month-first date literal in
            // DateToSQL.
            databaseKind_ = "INTERBASE";
            break;
        default:
            throw EDatabaseError("Tipo de conexión desconocido en " + connection.alias());
    }
    sql_.SetOnChange([this] { Close(); });
}

TImpQuery::~TImpQuery() = default;

platform::odbc::Connection& TImpQuery::Connection() {
    // ADO goes straight to its connection, while BDE finds the open database by name each time, so
    // a database closed since construction gives an error here.
    if (kind_ == kADO) return ado_->Connection();
    if (ibx_) throw EDatabaseError("Una consulta sobre una base de datos InterBase Express no tiene conexión ODBC");
    platform::odbc::Connection* c = FindBdeDatabase(bdeDatabaseName_);
    if (!c) throw EDatabaseError("No hay ninguna base de datos abierta con el nombre '" + bdeDatabaseName_ + "'");
    return *c;
}

platform::odbc::Statement& TImpQuery::Stmt() {
    platform::odbc::Connection& c = Connection();
    // A new statement also when the database was connected again: the old connection object
    // is gone even if the new one took its address.
    if (!statement_ || !statement_->RunsOn(c)) {
        statement_.reset();
        statement_ = std::make_unique<platform::odbc::Statement>(c);
    }
    return *statement_;
}

// Each parameter line "name=value" replaces every ":name" in the SQL lines, in any ASCII case,
// with value: "ID=7" turns "where id = :id" into "where id = 7". A line without "=" gives an empty
// value, and an empty name is skipped. The edit writes straight into lines_, so the change hook
// does not run and does not close the query.
void TImpQuery::ApplyParams() {
    for (const auto& line : params_.lines_) {
        const std::size_t eq = line.find('=');
        const std::string name = ":" + (eq == std::string::npos ? line : line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (name.size() == 1) continue;
        for (auto& sqlLine : sql_.lines_) {
            std::size_t pos = 0;
            while (pos + name.size() <= sqlLine.size()) {
                if (SameNoCase(std::string_view(sqlLine).substr(pos, name.size()), name)) {
                    sqlLine.replace(pos, name.size(), value);
                    // The scan continues past the inserted value, so a value containing ":name" is
                    // not replaced again by the same parameter.
                    pos += value.size();
                } else {
                    ++pos;
                }
            }
        }
    }
}

void TImpQuery::Close() {
    // Parameters are cleared at each close, so they must be set again before the next open.
    params_.lines_.clear();
    if (statement_) statement_->Close();
    if (ibx_) ibx_->Close();
    active_ = false;
    eof_ = true;
}

void TImpQuery::SetActive(bool open) {
    if (!open) {
        Close();
        return;
    }
    // Opening an open query does nothing, and parameters are substituted only on a real open.
    if (active_) return;
    ApplyParams();
    bool hasResultSet = false;
    if (ibx_) {
        hasResultSet = ibx_->Open(sql_.Text());
    } else {
        Stmt().Execute(sql_.Text());
        hasResultSet = statement_->HasResultSet();
    }
    // A statement without rows has still run; it is closed and reported as an error, since opening
    // needs rows and ExecSQL serves such statements.
    if (!hasResultSet) {
        if (ibx_) ibx_->Close();
        else statement_->Close();
        throw EDatabaseError("La sentencia no devolvió ningún conjunto de resultados");
    }
    const auto& columns = ibx_ ? ibx_->columns() : statement_->columns();
    // firstOfName_ marks the first column of each name, ignoring ASCII case, so FieldByName's fast
    // path never answers with a later duplicate; for columns ID, NAME, id the third is marked
    // false.
    firstOfName_.assign(columns.size(), true);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (SameNoCase(columns[i].name, columns[j].name)) {
                firstOfName_[i] = false;
                break;
            }
        }
    }
    // The search hint starts at the first column for each new result.
    hint_ = 0;
    active_ = true;
    // The query stands on the first row, and an empty result opens with Eof true.
    eof_ = !(ibx_ ? ibx_->Fetch() : statement_->Fetch());
}

void TImpQuery::OpenFirstRowOnly() {
    if (ibx_) return SetActive(true);  // Firebird's cursor reads rows as they are fetched
    platform::odbc::Statement& st = Stmt();
    // The statement is capped at one row for this open, and 0 (no cap) is restored afterwards,
    // also when the open throws, so later uses read every row.
    st.SetMaxRows(1);
    try {
        SetActive(true);
    } catch (...) {
        st.SetMaxRows(0);
        throw;
    }
    st.SetMaxRows(0);
}

void TImpQuery::Next() {
    // Next on a closed query or past the end does nothing.
    if (!active_ || eof_) return;
    eof_ = !(ibx_ ? ibx_->Fetch() : statement_->Fetch());
}

bool TImpQuery::Eof() const { return !active_ || eof_; }

TField TImpQuery::FieldByName(std::string_view name) const {
    if (active_ && (statement_ || ibx_)) {
        const auto& columns = ibx_ ? ibx_->columns() : statement_->columns();
        const auto& row = ibx_ ? ibx_->row() : statement_->row();
        // Rows are usually read field by field in the same order: try where the last one ended.
        if (hint_ < columns.size() && firstOfName_[hint_] && SameNoCase(columns[hint_].name, name)) {
            // When fields A, B, C are read in column order, every lookup after the first hits the
            // hint.
            const std::size_t i = hint_;
            hint_ = i + 1;
            return TField(&row[i], &columns[i]);
        }
        // A read out of order falls to FindColumn, whose answer decides for duplicate names; the
        // hint then moves past the found column, and a negative result means no such column.
        const int i = ibx_ ? ibx_->FindColumn(name) : statement_->FindColumn(name);
        if (i >= 0) {
            hint_ = static_cast<std::size_t>(i) + 1;
            return TField(&row[static_cast<std::size_t>(i)], &columns[static_cast<std::size_t>(i)]);
        }
    }
    // The same error is thrown when the query is not open.
    throw EDatabaseError("Campo '" + std::string(name) + "' no encontrado");
}

// Runs the SQL text as it stands, without parameter substitution, and keeps the affected row
// count; the query is marked closed before running, so a failure leaves it closed.
void TImpQuery::ExecSQL() {
    if (ibx_) {
        active_ = false;
        eof_ = true;
        // IbxDataSet::Execute commits before the row count is read from the same statement.
        ibx_->Execute(sql_.Text());
        rowsAffected_ = ibx_->RowCount();
        return;
    }
    platform::odbc::Statement& st = Stmt();
    active_ = false;
    eof_ = true;
    st.Execute(sql_.Text());
    rowsAffected_ = st.RowCount();
    // The ODBC statement is closed only after the count is taken.
    st.Close();
}

std::string TImpQuery::DateToSQL(platform::TDateTime value) const {
    return foundation::DateToSQL(databaseKind_, value);
}

// Wraps the text in apostrophes and doubles each apostrophe inside it: it's gives 'it''s'. The two
// flags have no effect here.
std::string TImpQuery::QuoteSQL(std::string_view text, bool, bool) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// The literal is chosen by database kind; the first two forms add the time only when the value has
// a fraction of a day.
std::string DateToSQL(std::string_view kind, platform::TDateTime value) {
    const platform::DateParts p = platform::DecodeDateTime(value);
    // Any fraction counts as time, even one that prints as 00:00:00.
    const bool hasTime = value.value - std::trunc(value.value) != 0.0;
    const std::string time = " " + Two(p.hour) + ":" + Two(p.minute) + ":" + Two(p.second);
    // Milliseconds are dropped, not rounded into the seconds.
    if (kind == "DEFAULT" || kind == "INTERBASE" || kind == "SQLSERVER") {
        // Month first: 'mm/dd/yyyy', with the time after a blank when present.
        return "'" + Two(p.month) + "/" + Two(p.day) + "/" + Four(p.year) + (hasTime ? time : "") + "'";
    }
    if (kind == "ORACLE") {
        // Day first with the year taken modulo 100 as two digits: 'dd/mm/yy'.
        return "'" + Two(p.day) + "/" + Two(p.month) + "/" + Two(p.year % 100) + (hasTime ? time : "") + "'";
    }
    if (kind == "ACCESS") {
        // Access gets the raw date-time number with ten decimals and no quotes.
        return platform::FormatFixed(value.value, 10);
    }
    // "SYBASE", "MYSQL", and every kind without a literal format of its own (the empty kind,
    // "DBF", ...): the ISO form that every database here reads, time always present.
    return "'" + Four(p.year) + "-" + Two(p.month) + "-" + Two(p.day) + time + "'";
}

}  // namespace foundation
