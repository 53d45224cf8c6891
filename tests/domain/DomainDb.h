#pragma once
// A cargo database for one domain test: a fresh SQLite file or a fresh MariaDB database on the
// test server, an ADO connection on it, the schema files of db/, and a recorder of the
// statements the connection runs. Suites run once per product through TEST_P; the MariaDB
// instantiation carries "MariaDB" in its name and skips when the test server is not running.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/ADOConnectionEx.h"
#include "platform/Items.h"
#include "support/OdbcSandbox.h"

namespace platform {
// Readable failure messages for the plain items.
void PrintTo(const ComboItem& item, std::ostream* out);
void PrintTo(const ListItem& item, std::ostream* out);
}  // namespace platform

namespace domaintest {

enum class Product { SQLite, MariaDB };

using Lines = std::vector<std::string>;

class DomainDb {
public:
    explicit DomainDb(Product product);
    ~DomainDb();

    Product product() const { return product_; }
    foundation::TADOConnectionEx& ado() { return ado_; }
    platform::odbc::Connection& connection() { return ado_.Connection(); }
    // The name of the data source, for the constructors on a BDE database name.
    const std::string& dsn() const { return dsn_; }

    void Exec(const std::string& sql);
    // Runs every statement of db/<product>/<file> (statements end with ";" at a line end).
    void RunScript(const std::string& file);
    // The tables of other software with their seed data.
    void LoadCargoSchema(bool withSeed);

    // The first column of every row as text (NULL as "<NULL>", numbers in "." form, date-times
    // as yyyy-mm-dd hh:nn:ss).
    std::vector<std::string> Column(const std::string& sql);
    // Every column of the first row as text; empty when there is no row.
    std::vector<std::string> Row(const std::string& sql);
    std::string Text(const std::string& sql);
    long long Count(const std::string& table);
    bool HasTable(const std::string& table);
    bool HasIndex(const std::string& table, const std::string& index);

    // Statement recording: every statement run from Record() until Recorded(), split into its
    // lines.
    void Record();
    std::vector<Lines> Recorded();

private:
    Product product_;
    testsupport::OdbcSandbox sandbox_;
    std::string dsn_;
    foundation::TADOConnectionEx ado_;
    std::shared_ptr<std::vector<Lines>> recorded_;
};

class DomainTest : public ::testing::TestWithParam<Product> {
protected:
    void SetUp() override;
    DomainDb& db() { return *db_; }

private:
    std::unique_ptr<DomainDb> db_;
};

// One instantiation per product: "SQLite/<Suite>..." and "MariaDB/<Suite>...".
#define DOMAIN_TEST_SUITE(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(SQLite, Suite, ::testing::Values(::domaintest::Product::SQLite), \
                             [](const auto&) { return std::string("db"); });                  \
    INSTANTIATE_TEST_SUITE_P(MariaDB, Suite, ::testing::Values(::domaintest::Product::MariaDB), \
                             [](const auto&) { return std::string("db"); })

}  // namespace domaintest
