/*
 * Test support for domain tests: it opens a throwaway SQLite or MariaDB database through a
 * sandboxed ODBC data source and an ADO-style connection, then runs SQL scripts, queries values,
 * checks schema and can capture executed statements. DomainDb owns that connection for its whole
 * lifetime, and the parameterized DomainTest fixture creates one per test for the product given as
 * the test parameter. Record starts capturing statements and Recorded ends it, so the two must be
 * called as a pair.
 */
#include "DomainDb.h"

#include <ostream>
#include <stdexcept>

#include "platform/NumberText.h"
#include "platform/Odbc.h"
#include "support/SqlQueries.h"

namespace platform {

// GoogleTest finds these PrintTo overloads by argument-dependent lookup and uses them to print
// values in assertion failures.
void PrintTo(const ComboItem& item, std::ostream* out) {
    *out << "{\"" << item.text << "\", " << item.key << "}";
}

void PrintTo(const ListItem& item, std::ostream* out) {
    *out << "{\"" << item.caption << "\" [";
    for (const auto& sub : item.subItems) *out << " \"" << sub << "\"";
    *out << " ] image " << item.imageIndex << " state " << item.stateIndex << " key " << item.key
         << "}";
}

}  // namespace platform

namespace domaintest {
namespace {

// Splits on newline and drops one trailing carriage return per line, so "a\r\nb\n" yields
// {"a","b"}. Blank lines in the middle are kept, and a trailing newline adds no empty entry.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

DomainDb::DomainDb(Product product) : product_(product) {
    // A new name each time: within one process the ODBC layer keeps answering a data source's
    // settings from the first configuration that named it, even after ODBCINI changes.
    static int counter = 0;
    // The first instance in a process uses CARGO1, the next CARGO2, and so on.
    dsn_ = "CARGO" + std::to_string(++counter);
    if (product == Product::SQLite)
        sandbox_.AddSqliteDsn(dsn_);
    else
        sandbox_.AddMariaDbDsn(dsn_);
    ado_.SetConnectionString("Provider=MSDASQL.1;Password=;Persist Security Info=True;User ID=;"
                             "Data Source=" + dsn_);
    ado_.Open();
}

DomainDb::~DomainDb() {
    // Detaches any observer still left by a Record call that had no matching Recorded.
    ado_.Connection().SetStatementObserver(nullptr);
    ado_.Close();
}

void DomainDb::Exec(const std::string& sql) { connection().Execute(sql); }

// For SQLite, "cargo-schema.sql" resolves to <source dir>/db/sqlite/cargo-schema.sql; any other
// product uses the mariadb folder.
void DomainDb::RunScript(const std::string& file) {
    const std::string path = std::string(NAVELOS_SOURCE_DIR) + "/db/" +
                             (product_ == Product::SQLite ? "sqlite/" : "mariadb/") + file;
    testsupport::RunSqlScript(connection(), path);
}

void DomainDb::LoadCargoSchema(bool withSeed) {
    RunScript("cargo-schema.sql");
    // The seed script runs only after the schema script.
    if (withSeed) RunScript("cargo-seed.sql");
}

std::vector<std::string> DomainDb::Column(const std::string& sql) {
    return testsupport::QueryColumn(connection(), sql);
}

std::vector<std::string> DomainDb::Row(const std::string& sql) {
    return testsupport::QueryRow(connection(), sql);
}

std::string DomainDb::Text(const std::string& sql) {
    const auto values = Column(sql);
    // Gives the first column of the first row, or an empty string when there are no rows, which
    // looks the same as an empty value.
    return values.empty() ? std::string() : values.front();
}

long long DomainDb::Count(const std::string& table) {
    // Returns -1 when the count text does not parse as an integer.
    return platform::ParseInt(Text("select count(*) from " + table)).value_or(-1);
}

bool DomainDb::HasTable(const std::string& table) {
    if (product_ == Product::SQLite)
        return !Column("select name from sqlite_master where type = 'table' and lower(name) = lower('" +
                       table + "')")
                    .empty();
    // Table names match case-insensitively on both products.
    return !Column("select table_name from information_schema.tables where table_schema = "
                   "database() and lower(table_name) = lower('" + table + "')")
                .empty();
}

bool DomainDb::HasIndex(const std::string& table, const std::string& index) {
    if (product_ == Product::SQLite)
        return !Column("select name from sqlite_master where type = 'index' and lower(tbl_name) = "
                       "lower('" + table + "') and name = '" + index + "'")
                    .empty();
    // On MariaDB the index name matches case-insensitively and only unique indexes count, while on
    // SQLite the name must match exactly.
    return !Column("select index_name from information_schema.statistics where table_schema = "
                   "database() and lower(table_name) = lower('" + table +
                   "') and lower(index_name) = lower('" + index + "') and non_unique = 0")
                .empty();
}

void DomainDb::Record() {
    recorded_ = std::make_shared<std::vector<Lines>>();
    // The lambda holds its own shared pointer, so the vector stays alive even after Recorded
    // resets recorded_. Each statement becomes one entry, split into lines.
    auto sink = recorded_;
    connection().SetStatementObserver(
        [sink](const std::string& sql) { sink->push_back(SplitLines(sql)); });
}

std::vector<Lines> DomainDb::Recorded() {
    connection().SetStatementObserver(nullptr);
    // Without an earlier Record call, this returns an empty list.
    auto result = recorded_ ? *recorded_ : std::vector<Lines>{};
    recorded_.reset();
    return result;
}

void DomainTest::SetUp() {
    // Skips before any connection is made, so db_ stays null for skipped runs.
    if (GetParam() == Product::MariaDB && !testsupport::MariaDbAvailable())
        GTEST_SKIP() << "the MariaDB test server is not running";
    db_ = std::make_unique<DomainDb>(GetParam());
}

}  // namespace domaintest
