/*
 * Reads and writes the program's settings in the platform settings store, and names the database
 * kind of an ODBC data source from its driver description. Per-user settings live under
 * SettingsKey of the program name; when the caller gives no name, the running program's name is
 * used. If that is empty too, reads give empty or 0 and writes do nothing. Every string read goes
 * through ReadRegistryString, which turns any exception into an empty value. So callers cannot
 * tell a missing value from a failed read.
 */
#include "foundation/AppSettings.h"

#include <iterator>
#include <limits>

#include "platform/AsciiText.h"
#include "platform/NumberText.h"
#include "platform/Program.h"

namespace foundation {

namespace {


// Only an empty argument falls back to platform::ProgramName, and that may itself be empty; every
// caller checks for this before building a key.
std::string ProgramOr(const std::string& programName) {
    return programName.empty() ? platform::ProgramName() : programName;
}

}  // namespace

std::string SettingsKey(const std::string& programName) {
    return "Software\\Quelvar\\" + ProgramOr(programName);
}

// value_or turns a missing or wrongly typed value into empty, and catch (...) does the same for
// any failure, so this never throws.
std::string ReadRegistryString(platform::Hive hive, const std::string& key, std::string_view name) {
    try {
        return platform::ReadString(hive, key, name).value_or(std::string());
    } catch (...) {
        return {};
    }
}

bool MachineKeyExists(const std::string& key) {
    return platform::KeyExists(platform::Hive::LocalMachine, key);
}

// Leaves early with no program name, because SettingsKey would then name only the parent key. If
// creating the key fails, the read below still runs and simply finds nothing.
std::string ReadMachineSetting(const std::string& name) {
    if (platform::ProgramName().empty()) return {};
    const std::string key = SettingsKey();
    if (!platform::KeyExists(platform::Hive::LocalMachine, key)) {
        try {
            platform::CreateKey(platform::Hive::LocalMachine, key);
        } catch (const platform::SettingsError&) {
            // An ordinary user cannot write the machine hive; the read goes on.
        }
    }
    return ReadRegistryString(platform::Hive::LocalMachine, key, name);
}

// Example: no engine key gives "ADO"; the key present with DBACCESS missing or empty gives "BDE";
// the key present with DBACCESS "ADO" gives "ADO".
std::string DBAccessMode() {
    if (MachineKeyExists("Software\\Borland\\Database Engine")) {
        std::string mode = ReadMachineSetting("DBACCESS");
        return mode.empty() ? "BDE" : mode;
    }
    return "ADO";
}

bool IsWow64() { return false; }

std::optional<std::string> MatchDriverDescription(std::string_view description, bool mysqlAndDbase) {
    struct Test {
        const char* word;
        const char* kind;
    };
    // The order matters: later matches overwrite earlier ones. A description holding both
    // "INTERBASE" and "ORACLE" gives "ORACLE".
    static constexpr Test kTests[] = {
        {"ACCESS", "ACCESS"},         {"INTERBASE", "INTERBASE"}, {"ADAPTIVE", "SYBASE"},
        {"IB7", "INTERBASE"},         {"SQL SERVER", "SQLSERVER"}, {"ORACLE", "ORACLE"},
        {"MYSQL", "MYSQL"},           {"DBASE", "DBF"},
    };
    const std::string d = platform::AsciiUpper(description);
    // The literal 6 counts the entries before "MYSQL". New entries must keep MYSQL and DBASE at
    // the end, or this count must change.
    const std::size_t count = mysqlAndDbase ? std::size(kTests) : 6;
    std::optional<std::string> kind;
    for (std::size_t i = 0; i < count; ++i) {
        if (d.find(kTests[i].word) != std::string::npos) kind = kTests[i].kind;
    }
    return kind;
}

std::string DriverKindOfDescription(std::string_view description) {
    return MatchDriverDescription(description, true).value_or("");
}

std::string DSNDriverKind(const std::string& dsn) {
    // IsWow64 is always false, so the machine lookup below always uses the plain ODBC key.
    const bool on64 = IsWow64();
    const std::string name = platform::AsciiUpper(dsn);
    std::string description = ReadRegistryString(platform::Hive::CurrentUser,
                                                 "Software\\ODBC\\ODBC.INI\\ODBC Data Sources", name);
    if (description.empty()) {
        description = ReadRegistryString(
            platform::Hive::LocalMachine,
            on64 ? "Software\\Wow6432Node\\ODBC\\ODBC.INI\\ODBC Data Sources"
                 : "Software\\ODBC\\ODBC.INI\\ODBC Data Sources",
            name);
    }
    // "DEFAULT" means the data source was not found in either list. A found description that
    // matches no test gives empty instead, for example "Text Driver (*.txt)".
    if (description.empty()) return "DEFAULT";
    return DriverKindOfDescription(description);
}

// The source's own key is "ODBC.INI\" plus the upper-cased name. Its "database" value is read from
// the user side first, then from the machine side.
std::string DSNDatabasePath(const std::string& dsn, bool on64) {
    const std::string name = platform::AsciiUpper(dsn);
    std::string path = ReadRegistryString(platform::Hive::CurrentUser, "Software\\ODBC\\ODBC.INI\\" + name, "database");
    if (path.empty()) {
        path = ReadRegistryString(platform::Hive::LocalMachine,
                                  (on64 ? "Software\\Wow6432Node\\ODBC\\ODBC.INI\\" : "Software\\ODBC\\ODBC.INI\\") + name,
                                  "database");
    }
    return path;
}

// Stops at four numbers whatever `parts` is. Example: {2,1,0,15} with parts 2 gives "2.1"; parts 0
// or less gives "".
std::string VersionText(const std::array<std::uint16_t, 4>& version, int parts) {
    std::string out;
    for (int i = 0; i < 4 && i < parts; ++i) {
        if (i) out += '.';
        out += platform::FormatInt(version[static_cast<std::size_t>(i)]);
    }
    return out;
}

std::string FileVersionText(int parts) {
    const auto version = platform::ProgramVersion();
    if (!version) return {};
    return VersionText(*version, parts);
}

void WriteSetting(const std::string& name, const std::string& value, const std::string& programName) {
    const std::string program = ProgramOr(programName);
    if (program.empty()) return;
    // Errors from the write are not caught here; they reach the caller.
    platform::WriteString(platform::Hive::CurrentUser, SettingsKey(program), name, value);
}

std::string ReadSetting(const std::string& name, const std::string& programName) {
    const std::string program = ProgramOr(programName);
    if (program.empty()) return {};
    return ReadRegistryString(platform::Hive::CurrentUser, SettingsKey(program), name);
}

int ReadSettingInt(const std::string& name, const std::string& programName) {
    const std::string program = ProgramOr(programName);
    if (program.empty()) return 0;
    try {
        // A missing value, one outside the int range, or any exception all give 0. The range check
        // comes before the cast, so the result never wraps.
        const auto v = platform::ReadInteger(platform::Hive::CurrentUser, SettingsKey(program), name);
        // A registry integer has 32 bits: a wider number is a value of another type.
        if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return 0;
        return static_cast<int>(*v);
    } catch (...) {
        return 0;
    }
}

// Any stored value other than exactly 1, including a missing one (read as 0), means not in
// development mode.
bool IsDevelopmentMode() { return ReadSettingInt("DESA") == 1; }

}  // namespace foundation
