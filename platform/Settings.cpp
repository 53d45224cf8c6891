#include "platform/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/NumberText.h"
#include "platform/OdbcConfig.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::vector<std::string> SplitKey(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= key.size()) {
        std::size_t end = key.find('\\', pos);
        if (end == std::string_view::npos) end = key.size();
        if (end > pos) parts.emplace_back(key.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::string JoinKey(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

void SortNoCase(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LowerText(a) < LowerText(b); });
}

// ----- the files ------------------------------------------------------------------------------

struct Value {
    std::string name;
    SettingType type = SettingType::String;
    std::string text;
    std::int64_t integer = 0;
};

struct Key {
    std::string path;  // as first written
    std::vector<Value> values;
};

struct HiveData {
    std::vector<Key> keys;

    Key* Find(std::string_view path) {
        for (auto& k : keys) {
            if (Same(k.path, path)) return &k;
        }
        return nullptr;
    }
    bool Exists(std::string_view path) {
        if (path.empty()) return true;
        const std::string prefix = LowerText(path) + "\\";
        for (auto& k : keys) {
            if (Same(k.path, path)) return true;
            const std::string lower = LowerText(k.path);
            if (lower.compare(0, prefix.size(), prefix) == 0) return true;
        }
        return false;
    }
    // The index of the key, created with every key above it when missing; existing keys keep
    // the case they were first written with.
    std::size_t Create(const std::vector<std::string>& parts) {
        std::string path;
        std::size_t index = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string candidate = path.empty() ? parts[i] : path + "\\" + parts[i];
            Key* key = Find(candidate);
            if (key) {
                index = static_cast<std::size_t>(key - keys.data());
            } else {
                keys.push_back({candidate, {}});
                index = keys.size() - 1;
            }
            path = keys[index].path;
        }
        return index;
    }
};

std::string Escape(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted text at pos; false when malformed.
bool Unescape(const std::string& line, std::size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') return true;
        if (c == '\\' && pos < line.size()) {
            const char e = line[pos++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: out += e;
            }
        } else {
            out += c;
        }
    }
    return false;
}

std::string EnvOr(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : "";
}

HiveData Load(const std::string& path) {
    HiveData data;
    std::ifstream in(path);
    if (!in) return data;
    std::string line;
    std::optional<std::size_t> current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[' && line.back() == ']') {
            const auto parts = SplitKey(std::string_view(line).substr(1, line.size() - 2));
            current = parts.empty() ? std::nullopt : std::optional<std::size_t>(data.Create(parts));
            continue;
        }
        if (!current) continue;
        std::size_t pos = 0;
        Value v;
        if (!Unescape(line, pos, v.name) || pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        if (line.compare(pos, 4, "int:") == 0) {
            const auto n = ParseInt(std::string_view(line).substr(pos + 4));
            if (!n) continue;
            v.type = SettingType::Integer;
            v.integer = *n;
        } else if (!Unescape(line, pos, v.text)) {
            continue;
        }
        auto& values = data.keys[*current].values;
        auto existing = std::find_if(values.begin(), values.end(),
                                     [&](const Value& o) { return Same(o.name, v.name); });
        if (existing != values.end()) {
            *existing = std::move(v);
        } else {
            values.push_back(std::move(v));
        }
    }
    return data;
}

std::string Render(const HiveData& data) {
    std::ostringstream out;
    out << "; navelos settings; edit with care: one [key] per section, \"name\"=\"text\" or "
           "\"name\"=int:number\n";
    std::vector<const Key*> keys;
    for (const auto& k : data.keys) keys.push_back(&k);
    std::stable_sort(keys.begin(), keys.end(), [](const Key* a, const Key* b) {
        return LowerText(a->path) < LowerText(b->path);
    });
    for (const Key* k : keys) {
        out << "\n[" << k->path << "]\n";
        for (const auto& v : k->values) {
            out << Escape(v.name) << "=";
            if (v.type == SettingType::Integer) {
                out << "int:" << FormatInt(v.integer) << "\n";
            } else {
                out << Escape(v.text) << "\n";
            }
        }
    }
    return out.str();
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
    throw SettingsError("No se pudo guardar la configuración en " + path + ": " + what +
                        (err ? std::string(" (") + std::strerror(err) + ")" : std::string()));
}

// Runs a change on the hive's file: load, change, write a temporary file, rename it over.
template <typename Change>
void Modify(Hive hive, Change change) {
    const std::string path = HiveFilePath(hive);
    const fs::path dir = fs::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) Fail(path, "no se pudo crear la carpeta", ec.value());

    const std::string lockPath = path + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) Fail(path, "no se pudo bloquear", errno);
    ::flock(lock, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock() {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } unlock{lock};

    HiveData data = Load(path);
    change(data);
    const std::string text = Render(data);

    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) Fail(path, "no se pudo crear el archivo temporal", errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            Fail(path, "error de escritura", err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail(path, "error de escritura", err);
    }
    struct stat st {};
    ::chmod(temp.c_str(), ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail(path, "no se pudo reemplazar el archivo", err);
    }
}

// ----- the ODBC view --------------------------------------------------------------------------

struct OdbcPath {
    bool inView = false;
    std::size_t depth = 0;   // parts after "Software\ODBC": 0 "ODBC", 1 "ODBC.INI", 2 its subkey
    std::string subkey;      // "ODBC Data Sources" or a data source name
};

OdbcPath ClassifyOdbc(const std::vector<std::string>& parts) {
    OdbcPath p;
    if (parts.size() < 2 || !Same(parts[0], "Software") || !Same(parts[1], "ODBC")) return p;
    if (parts.size() >= 3 && !Same(parts[2], "ODBC.INI")) return p;
    if (parts.size() > 4) {
        p.inView = true;
        p.depth = 99;
        return p;
    }
    p.inView = true;
    p.depth = parts.size() - 2;
    if (parts.size() == 4) p.subkey = parts[3];
    return p;
}

odbc::DsnScope ScopeOf(Hive hive) {
    return hive == Hive::CurrentUser ? odbc::DsnScope::User : odbc::DsnScope::System;
}

bool IsDataSourceList(std::string_view name) { return Same(name, "ODBC Data Sources"); }

void RefuseOdbcWrite(const std::vector<std::string>& parts) {
    if (ClassifyOdbc(parts).inView) {
        throw SettingsError("Las claves ODBC se configuran con odbcinst, no desde el programa");
    }
}

// A key to write: not empty, and no control characters (a line break would split the file's
// section line).
std::vector<std::string> CheckedKey(std::string_view key) {
    auto parts = SplitKey(key);
    if (parts.empty()) throw SettingsError("Clave de configuración vacía");
    for (char c : key) {
        if (static_cast<unsigned char>(c) < 0x20) {
            throw SettingsError("Clave de configuración no válida: " + std::string(key));
        }
    }
    return parts;
}

}  // namespace

std::string HiveFilePath(Hive hive) {
    if (hive == Hive::CurrentUser) {
        std::string p = EnvOr("NAVELOS_USER_SETTINGS");
        if (!p.empty()) return p;
        std::string base = EnvOr("XDG_CONFIG_HOME");
        if (base.empty()) base = EnvOr("HOME") + "/.config";
        return base + "/Quelvar/user.reg";
    }
    std::string p = EnvOr("NAVELOS_MACHINE_SETTINGS");
    if (!p.empty()) return p;
    return "/etc/Quelvar/machine.reg";
}

bool KeyExists(Hive hive, std::string_view key) {
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth < 2) return true;
            if (odbcPath.depth > 2) return false;
            if (IsDataSourceList(odbcPath.subkey)) return true;
            return odbc::DataSourceDriver(ScopeOf(hive), odbcPath.subkey).has_value();
        }
        if (parts.size() == 1 && Same(parts[0], "Software")) return true;
        return Load(HiveFilePath(hive)).Exists(JoinKey(parts, parts.size()));
    } catch (...) {
        return false;
    }
}

std::optional<std::string> ReadString(Hive hive, std::string_view key, std::string_view name) {
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth != 2) return std::nullopt;
            if (IsDataSourceList(odbcPath.subkey)) return odbc::DataSourceDriver(ScopeOf(hive), name);
            return odbc::DataSourceAttribute(ScopeOf(hive), odbcPath.subkey, name);
        }
        HiveData data = Load(HiveFilePath(hive));
        const Key* k = data.Find(JoinKey(parts, parts.size()));
        if (!k) return std::nullopt;
        for (const auto& v : k->values) {
            if (Same(v.name, name)) {
                if (v.type != SettingType::String) return std::nullopt;
                return v.text;
            }
        }
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::int64_t> ReadInteger(Hive hive, std::string_view key, std::string_view name) {
    try {
        const auto parts = SplitKey(key);
        if (ClassifyOdbc(parts).inView) return std::nullopt;
        HiveData data = Load(HiveFilePath(hive));
        const Key* k = data.Find(JoinKey(parts, parts.size()));
        if (!k) return std::nullopt;
        for (const auto& v : k->values) {
            if (Same(v.name, name)) {
                if (v.type != SettingType::Integer) return std::nullopt;
                return v.integer;
            }
        }
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<SettingType> ValueType(Hive hive, std::string_view key, std::string_view name) {
    if (ReadString(hive, key, name)) return SettingType::String;
    if (ReadInteger(hive, key, name)) return SettingType::Integer;
    return std::nullopt;
}

std::vector<std::string> SubKeys(Hive hive, std::string_view key) {
    std::vector<std::string> out;
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth == 0) out.push_back("ODBC.INI");
            if (odbcPath.depth == 1) {
                out.push_back("ODBC Data Sources");
                for (auto& ds : odbc::ListDataSources(ScopeOf(hive))) out.push_back(std::move(ds.name));
            }
            SortNoCase(out);
            return out;
        }
        HiveData data = Load(HiveFilePath(hive));
        const std::string base = JoinKey(parts, parts.size());
        const std::string prefix = base.empty() ? "" : LowerText(base) + "\\";
        for (const auto& k : data.keys) {
            const std::string lower = LowerText(k.path);
            if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string rest = k.path.substr(prefix.size());
            const std::string child = rest.substr(0, rest.find('\\'));
            const bool known = std::any_of(out.begin(), out.end(), [&](const std::string& o) { return Same(o, child); });
            if (!known) out.push_back(child);
        }
        if (parts.size() == 1 && Same(parts[0], "Software") &&
            !std::any_of(out.begin(), out.end(), [](const std::string& o) { return Same(o, "ODBC"); })) {
            out.push_back("ODBC");
        }
        SortNoCase(out);
    } catch (...) {
    }
    return out;
}

std::vector<std::string> ValueNames(Hive hive, std::string_view key) {
    std::vector<std::string> out;
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth != 2) return out;
            if (IsDataSourceList(odbcPath.subkey)) {
                for (auto& ds : odbc::ListDataSources(ScopeOf(hive))) out.push_back(std::move(ds.name));
            } else if (auto entries = odbc::DataSourceEntries(ScopeOf(hive), odbcPath.subkey)) {
                out = std::move(*entries);
            }
            SortNoCase(out);
            return out;
        }
        HiveData data = Load(HiveFilePath(hive));
        if (const Key* k = data.Find(JoinKey(parts, parts.size()))) {
            for (const auto& v : k->values) out.push_back(v.name);
        }
        SortNoCase(out);
    } catch (...) {
    }
    return out;
}

void CreateKey(Hive hive, std::string_view key) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    Modify(hive, [&](HiveData& data) { data.Create(parts); });
}

namespace {
void Put(Hive hive, std::string_view key, Value value) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    Modify(hive, [&](HiveData& data) {
        Key& k = data.keys[data.Create(parts)];
        for (auto& v : k.values) {
            if (Same(v.name, value.name)) {
                value.name = v.name;  // the name keeps its first spelling
                v = std::move(value);
                return;
            }
        }
        k.values.push_back(std::move(value));
    });
}
}  // namespace

void WriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    Put(hive, key, Value{std::string(name), SettingType::String, std::string(value), 0});
}

void WriteInteger(Hive hive, std::string_view key, std::string_view name, std::int64_t value) {
    Put(hive, key, Value{std::string(name), SettingType::Integer, {}, value});
}

void DeleteValue(Hive hive, std::string_view key, std::string_view name) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    Modify(hive, [&](HiveData& data) {
        if (Key* k = data.Find(JoinKey(parts, parts.size()))) {
            std::erase_if(k->values, [&](const Value& v) { return Same(v.name, name); });
        }
    });
}

void DeleteKey(Hive hive, std::string_view key) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    const std::string path = JoinKey(parts, parts.size());
    Modify(hive, [&](HiveData& data) {
        const std::string prefix = LowerText(path) + "\\";
        std::erase_if(data.keys, [&](const Key& k) {
            const std::string lower = LowerText(k.path);
            return Same(k.path, path) || lower.compare(0, prefix.size(), prefix) == 0;
        });
    });
}

}  // namespace platform
