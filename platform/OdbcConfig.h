#pragma once
// The data sources that unixODBC knows (user DSNs from $ODBCINI or ~/.odbc.ini, system DSNs
// from $ODBCSYSINI/odbc.ini), read through the driver manager's own API, so that a data source
// set up with the ordinary odbcinst tool is what the program sees.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::odbc {

enum class DsnScope { User, System };

struct DataSource {
    std::string name;
    std::string driver;  // the data source's Driver entry: its "driver description"
};

// The data sources of one side, in the driver manager's order.
std::vector<DataSource> ListDataSources(DsnScope scope);

// The Driver entry of a data source, its name compared without regard to case; nullopt when
// that side does not list it.
std::optional<std::string> DataSourceDriver(DsnScope scope, std::string_view dsn);

// One entry of a data source's section ("Database", "Server"...), the entry name compared without
// regard to case; nullopt when the data source or the entry is missing.
std::optional<std::string> DataSourceAttribute(DsnScope scope, std::string_view dsn,
                                               std::string_view entry);

// The entry names of a data source's section (nullopt when that side does not list it).
std::optional<std::vector<std::string>> DataSourceEntries(DsnScope scope, std::string_view dsn);

}  // namespace platform::odbc
