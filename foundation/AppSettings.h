#pragma once
// The program's settings under "Software\Quelvar\" + P in the settings store, the access kind,
// the ODBC data sources' database kinds and the program's version.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Settings.h"

namespace foundation {

// The settings key of a program: "Software\Quelvar\" + the name (P when empty).
std::string SettingsKey(const std::string& programName = {});

// The machine-wide setting of the program (string; empty when missing, of another type, or when
// the key cannot be made). Creates the key when missing, as the original did; a failure to
// create it is not an error here.
std::string ReadMachineSetting(const std::string& name);

// "ADO" unless the machine hive has "Software\Borland\Database Engine"; then the machine
// setting "DBACCESS" as stored, or "BDE" when it is empty or missing.
std::string DBAccessMode();

// Always false: there is no 32-bit view of the ODBC keys here.
bool IsWow64();

// The database kind of a data source: "DEFAULT" when neither the user nor the system data
// sources list it; otherwise the kind its driver description names, or empty when it names none.
std::string DSNDriverKind(const std::string& dsn);

// The "database" entry of a data source (user side first, then system side); empty when missing.
std::string DSNDatabasePath(const std::string& dsn, bool on64);

// The driver recognition: tests "ACCESS", "INTERBASE", "ADAPTIVE", "IB7", "SQL SERVER", "ORACLE"
// and, with `mysqlAndDbase`, "MYSQL" and "DBASE", in that order on the upper-cased description,
// the last match winning; nullopt when none matches.
std::optional<std::string> MatchDriverDescription(std::string_view description, bool mysqlAndDbase);

// The kind that DSNDriverKind reads from a driver description: all eight tests; empty when none
// matches.
std::string DriverKindOfDescription(std::string_view description);

// The program's version: its first `parts` numbers joined by "." ("2.1.0.15" for 4); empty when
// parts <= 0 or the build has no version.
std::string FileVersionText(int parts);
// The same for any four version numbers.
std::string VersionText(const std::array<std::uint16_t, 4>& version, int parts);

// The per-user string setting "name" of the program. A failure to write throws
// platform::SettingsError.
void WriteSetting(const std::string& name, const std::string& value, const std::string& programName = {});
// Empty when the key or the value is missing or the value is not a string.
std::string ReadSetting(const std::string& name, const std::string& programName = {});
// 0 when the key or the value is missing or the value is not a 32-bit integer.
int ReadSettingInt(const std::string& name, const std::string& programName = {});
// ReadSettingInt("DESA") == 1.
bool IsDevelopmentMode();

// A string value of a registry key; empty when missing or of another type. Never throws.
std::string ReadRegistryString(platform::Hive hive, const std::string& key, std::string_view name);
bool MachineKeyExists(const std::string& key);

}  // namespace foundation
