/*
 * Runs SQL files and turns query results into text for test comparisons. RunSqlScript splits a
 * file into statements at line ends, and QueryColumn and QueryRow fetch through a Statement and
 * format each value with ValueText.
 */
#include "support/SqlQueries.h"

#include <fstream>
#include <stdexcept>

#include "platform/NumberText.h"

namespace testsupport {

void RunSqlScript(platform::odbc::Connection& connection, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string line, statement;
    while (std::getline(in, line)) {
        // Only lines that start with "--" in their first column are dropped. Indented or trailing
        // comments stay in the statement.
        if (line.rfind("--", 0) == 0) continue;
        statement += line + "\n";
        const auto end = line.find_last_not_of(" \t\r");
        // "INSERT ...;  " ends a statement, but a ';' inside a line does not split it. The ';'
        // stays in the text that is executed.
        if (end != std::string::npos && line[end] == ';') {
            connection.Execute(statement);
            statement.clear();
        }
    }
    // Text left after the last ';' runs as one final statement, unless it is all white space.
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos) connection.Execute(statement);
}

std::string ValueText(const platform::odbc::Value& v) {
    using Kind = platform::odbc::Value::Kind;
    switch (v.kind) {
    case Kind::Null: return "<NULL>";
    case Kind::Integer: return platform::FormatInt(v.integer);
    case Kind::Float: return platform::FormatFloat(v.number);
    case Kind::Timestamp: return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", v.timestamp);
    case Kind::Text: return v.text;
    }
    return {};
}

std::vector<std::string> QueryColumn(platform::odbc::Connection& connection, const std::string& sql) {
    platform::odbc::Statement st(connection);
    st.Execute(sql);
    std::vector<std::string> values;
    while (st.Fetch()) values.push_back(ValueText(st.row().at(0)));
    return values;
}

std::vector<std::string> QueryRow(platform::odbc::Connection& connection, const std::string& sql) {
    platform::odbc::Statement st(connection);
    st.Execute(sql);
    std::vector<std::string> values;
    // Only the first row is fetched. An empty result gives an empty vector.
    if (st.Fetch())
        for (const auto& v : st.row()) values.push_back(ValueText(v));
    return values;
}

}  // namespace testsupport
