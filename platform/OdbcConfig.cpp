/*
 * Reads unixODBC data source settings from odbc.ini through the installer library's profile calls.
 * Every read runs inside a ConfigMode, which holds one process-wide mutex and points the installer
 * at the user or the system side for as long as it lives. ProfileString fetches an entry, or a
 * NUL-separated list of names that SplitNul breaks up. Lookups by name go through ListDataSources
 * with a case-blind comparison, so later reads use the section's own spelling.
 */
#include "platform/OdbcConfig.h"

#include "platform/AsciiText.h"

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <mutex>


namespace platform::odbc {

namespace {

// The installer's configuration mode is process-wide state: one reader at a time.
std::mutex& ConfigMutex() {
    static std::mutex m;
    return m;
}

class ConfigMode {
public:
    // The lock is taken in the member initializer, before the mode is set, so no other reader
    // changes the mode under this one.
    explicit ConfigMode(DsnScope scope) : lock_(ConfigMutex()) {
        SQLSetConfigMode(scope == DsnScope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN);
    }
    // This runs before lock_ is released, so the mode goes back to both sides while the mutex is
    // still held.
    ~ConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }

private:
    std::lock_guard<std::mutex> lock_;
};

// A profile string read with the mode already set; the list of names comes back NUL-separated.
std::string ProfileString(const char* section, const char* entry) {
    std::vector<char> buf(4096);
    for (;;) {
        const int n = SQLGetPrivateProfileString(section, entry, "", buf.data(),
                                                 static_cast<int>(buf.size()), "odbc.ini");
        if (n < 0) return {};
        // A result ending within two bytes of the buffer's end may have been cut off; with 4096
        // bytes, n up to 4093 is taken whole.
        if (static_cast<std::size_t>(n) + 2 < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
        buf.resize(buf.size() * 4);
        // The buffer grows fourfold from 4096. The last read is at 16 MiB, and when that is still
        // too small its possibly cut result is returned.
        if (buf.size() > (1u << 24)) return std::string(buf.data(), static_cast<std::size_t>(n));
    }
}

std::vector<std::string> SplitNul(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        // Empty pieces are dropped, so "a\0\0b\0" gives a and b.
        if (stop > start) out.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return out;
}

std::optional<std::string> SectionName(DsnScope scope, std::string_view dsn) {
    for (const auto& ds : ListDataSources(scope)) {
        if (SameTextAscii(ds.name, dsn)) return ds.name;
    }
    return std::nullopt;
}

}  // namespace

std::vector<DataSource> ListDataSources(DsnScope scope) {
    // Read through the installer library (not SQLDataSources), whose cache of the configuration
    // files a write through the same library empties.
    std::vector<DataSource> out;
    ConfigMode mode(scope);
    for (auto& name : SplitNul(ProfileString(nullptr, nullptr))) {
        // That section lists the data sources rather than being one.
        if (SameTextAscii(name, "ODBC Data Sources")) continue;
        std::string driver = ProfileString(name.c_str(), "Driver");
        out.push_back({std::move(name), std::move(driver)});
    }
    return out;
}

std::optional<std::string> DataSourceDriver(DsnScope scope, std::string_view dsn) {
    for (auto& ds : ListDataSources(scope)) {
        if (SameTextAscii(ds.name, dsn)) return std::move(ds.driver);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> DataSourceEntries(DsnScope scope, std::string_view dsn) {
    // This is looked up before this function's ConfigMode exists, because SectionName takes the
    // same non-recursive mutex through ListDataSources.
    const auto section = SectionName(scope, dsn);
    if (!section) return std::nullopt;
    ConfigMode mode(scope);
    return SplitNul(ProfileString(section->c_str(), nullptr));
}

std::optional<std::string> DataSourceAttribute(DsnScope scope, std::string_view dsn,
                                               std::string_view entry) {
    const auto section = SectionName(scope, dsn);
    if (!section) return std::nullopt;
    ConfigMode mode(scope);
    for (const auto& name : SplitNul(ProfileString(section->c_str(), nullptr))) {
        if (SameTextAscii(name, entry)) return ProfileString(section->c_str(), name.c_str());
    }
    return std::nullopt;
}

}  // namespace platform::odbc
