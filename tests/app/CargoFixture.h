#pragma once
// A cargo database for the application tests: a private SQLite data source with the tables
// other software keeps (from db/sqlite) and the global objects created on it in ADO mode.

#include "support/OdbcSandbox.h"

#include <memory>
#include <string>
#include <vector>

namespace foundation {
class TADOConnectionEx;
}

namespace apptest {

class CargoDatabase {
public:
    CargoDatabase();
    ~CargoDatabase();

    const std::string& path() const { return path_; }
    void Exec(const std::string& sql) const;
    std::vector<std::string> Column(const std::string& sql) const;
    std::string Value(const std::string& sql) const;  // first row's first column, "" when none

private:
    testsupport::OdbcSandbox sandbox_;
    std::string path_;
    std::unique_ptr<foundation::TADOConnectionEx> connection_;
};

}  // namespace apptest
