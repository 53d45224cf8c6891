#pragma once
// Small helpers the database tests share: running a schema or seed file, and reading results
// as text for comparisons.

#include <string>
#include <vector>

#include "platform/Odbc.h"

namespace testsupport {

// Runs a file of statements one by one: whole-line "--" comments are dropped and a statement
// ends with the line that ends in ";". Throws when the file cannot be read.
void RunSqlScript(platform::odbc::Connection& connection, const std::string& path);

// A value as text: "<NULL>", decimal integers, the shortest float text, "yyyy-mm-dd hh:nn:ss".
std::string ValueText(const platform::odbc::Value& value);

// The first column of every row, and every column of the first row (empty when none).
std::vector<std::string> QueryColumn(platform::odbc::Connection& connection, const std::string& sql);
std::vector<std::string> QueryRow(platform::odbc::Connection& connection, const std::string& sql);

}  // namespace testsupport
