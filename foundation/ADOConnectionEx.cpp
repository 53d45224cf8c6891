/*
 * Opens an ODBC connection from the data source, user and password named in an ADO-style
 * connection string, then sets driver_ from the driver description that the registry lists for
 * that data source. The reconnect hook runs the same detection after every reconnect.
 */
#include "foundation/ADOConnectionEx.h"

#include "foundation/AppSettings.h"
#include "platform/AsciiText.h"

namespace foundation {

namespace {


// Strips only spaces and tabs, and only at the two ends.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> AdoDriverKindOfDescription(std::string_view description) {
    return MatchDriverDescription(description, false);
}

std::string DataSourceOfConnectionString(std::string_view connectionString) {
    // The search is case-sensitive, unlike ConnectionStringProperty, and the value is not trimmed.
    const std::size_t at = connectionString.find("Data Source");
    if (at == std::string_view::npos) return {};
    // The + 1 skips the character after the name, expected to be '='; the value runs to the next
    // ';' or to the end of the string.
    std::size_t start = at + std::string_view("Data Source").size() + 1;
    if (start > connectionString.size()) return {};
    std::string_view rest = connectionString.substr(start);
    return std::string(rest.substr(0, rest.find(';')));
}

std::string ConnectionStringProperty(std::string_view connectionString, std::string_view name) {
    std::string result;
    const std::string wanted = platform::AsciiUpper(Trim(name));
    std::size_t pos = 0;
    // The test uses <= so that the last part is examined even when no ';' ends it.
    while (pos <= connectionString.size()) {
        std::size_t end = connectionString.find(';', pos);
        if (end == std::string_view::npos) end = connectionString.size();
        const std::string_view part = connectionString.substr(pos, end - pos);
        const std::size_t eq = part.find('=');
        // Names are compared trimmed and in ASCII upper case, and a later match replaces an
        // earlier one; the value keeps its spaces, so " uid = bob" yields " bob" for "UID".
        if (eq != std::string_view::npos && platform::AsciiUpper(Trim(part.substr(0, eq))) == wanted) {
            result = std::string(part.substr(eq + 1));
        }
        pos = end + 1;
    }
    return result;
}

TADOConnectionEx::TADOConnectionEx() {
    connection_.SetReconnectHook([this] { DetectDriver(); });
}
TADOConnectionEx::~TADOConnectionEx() = default;

void TADOConnectionEx::Open() {
    // Opening an open connection does nothing and leaves driver_ as it is.
    if (connection_.IsOpen()) return;
    OpenAndDetectDriver();
}

void TADOConnectionEx::Close() { connection_.Close(); }

void TADOConnectionEx::OpenAndDetectDriver() {
    // The connect step.
    std::string dsn = ConnectionStringProperty(connectionString_, "Data Source");
    if (dsn.empty()) dsn = ConnectionStringProperty(connectionString_, "DSN");
    std::string user = ConnectionStringProperty(connectionString_, "User ID");
    if (user.empty()) user = ConnectionStringProperty(connectionString_, "UID");
    std::string password = ConnectionStringProperty(connectionString_, "Password");
    if (password.empty()) password = ConnectionStringProperty(connectionString_, "PWD");
    connection_.Open(dsn, user, password);
    // Detection runs only after a successful open.
    if (!connection_.IsOpen()) return;
    DetectDriver();
}

void TADOConnectionEx::DetectDriver() {
    // The database kind, from the data source's driver description.
    const std::string source = DataSourceOfConnectionString(connectionString_);
    // The Wow6432Node infix is added whenever that machine key exists.
    const std::string infix = MachineKeyExists("SOFTWARE\\Wow6432Node") ? "\\Wow6432Node" : "";
    const std::string key = "Software" + infix + "\\ODBC\\ODBC.INI\\ODBC Data Sources";
    std::string description = ReadRegistryString(platform::Hive::CurrentUser, key, source);
    // A per-user data source is looked up first and the machine-wide list second.
    if (description.empty()) {
        description = ReadRegistryString(platform::Hive::LocalMachine, key, source);
    }
    // driver_ is left unchanged when no description is found or the description matches no known
    // kind.
    if (description.empty()) return;
    if (auto kind = AdoDriverKindOfDescription(description)) driver_ = *kind;
}

}  // namespace foundation
