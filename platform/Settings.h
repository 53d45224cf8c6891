#pragma once
// The settings store that stands in for the registry: one human-readable text file per hive
// (current user, local machine). Keys are paths of names separated by "\"; key and value names
// are compared without regard to case and kept as first written. String and integer values are
// kept apart. Every write goes to a temporary file that is then renamed over the old one.
//
// Files: $NAVELOS_USER_SETTINGS, else $XDG_CONFIG_HOME/Quelvar/user.reg (~/.config/...);
//        $NAVELOS_MACHINE_SETTINGS, else /etc/Quelvar/machine.reg.
//
// The keys "Software\ODBC\ODBC.INI" and below are answered from unixODBC's configuration, not
// from the files: "ODBC Data Sources" holds one string per data source (its Driver entry), and
// the key of a data source holds its entries; the user hive shows the user DSNs, the machine
// hive the system DSNs. That part is read-only.
//
// Reads never throw: a missing or unreadable file (one too large for the memory there is among
// them) reads as empty, and a damaged one gives what can be understood of it. A file is read
// again only when it changed (its size, times or inode), and its keys are looked up in an index.
//
// Writes keep every line of the file they do not change byte for byte (comments, blank lines,
// values written by hand, a UTF-8 byte-order mark at the start). A file that cannot be read, or
// holds a line that cannot be understood, is never overwritten: the write throws SettingsError
// naming it.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Hive { CurrentUser, LocalMachine };
enum class SettingType { String, Integer };

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file that holds a hive.
std::string HiveFilePath(Hive hive);

// Why the hive's file cannot be used, naming the file ("cannot be read: ...", or the first line
// that cannot be understood); nullopt when it is sound or missing.
std::optional<std::string> HiveFileProblem(Hive hive);

bool KeyExists(Hive hive, std::string_view key);
// nullopt when the key or the value is missing, or the value is of the other type.
std::optional<std::string> ReadString(Hive hive, std::string_view key, std::string_view name);
std::optional<std::int64_t> ReadInteger(Hive hive, std::string_view key, std::string_view name);
std::optional<SettingType> ValueType(Hive hive, std::string_view key, std::string_view name);
// The names of the direct subkeys and of the values, as written, sorted without regard to case.
std::vector<std::string> SubKeys(Hive hive, std::string_view key);
std::vector<std::string> ValueNames(Hive hive, std::string_view key);

// Writes create the key and every key above it when missing. A value written with the other
// type replaces the old one. Writes and deletes take keys up to 512 levels deep, as the
// registry does; a deeper key throws SettingsError and the file is left as it was. A file that
// holds a deeper key is damaged: that key reads as missing, and writes refuse the file.
void CreateKey(Hive hive, std::string_view key);
void WriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value);
void WriteInteger(Hive hive, std::string_view key, std::string_view name, std::int64_t value);
// Deletes answer whether they removed anything: false when the value or the key was not
// there, and then the file is left as it was. A file that cannot be written throws, as writes do.
bool DeleteValue(Hive hive, std::string_view key, std::string_view name);
// Removes the key with its values and subkeys.
bool DeleteKey(Hive hive, std::string_view key);

}  // namespace platform
