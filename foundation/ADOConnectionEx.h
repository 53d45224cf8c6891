#pragma once
// The ADO connection of the program: an ODBC connection described by an ADO connection string,
// which learns at every connect which database product stands behind its data source.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Odbc.h"

namespace foundation {

class TADOConnectionEx {
public:
    TADOConnectionEx();
    virtual ~TADOConnectionEx();
    TADOConnectionEx(const TADOConnectionEx&) = delete;
    TADOConnectionEx& operator=(const TADOConnectionEx&) = delete;

    // The connection string as the program builds it ("Provider=MSDASQL.1;Password=...;
    // Persist Security Info=True;User ID=...;Data Source=..."). Its "Data Source" names the ODBC
    // data source; "User ID" and "Password" are sent only when not empty.
    const std::string& ConnectionString() const { return connectionString_; }
    void SetConnectionString(std::string text) { connectionString_ = std::move(text); }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool LoginPrompt = false;
    bool KeepConnection = true;

    // Connects (the connect step, then the database-kind detection); a failure throws
    // platform::odbc::OdbcError and leaves the connection closed. A connection that the ODBC
    // layer makes again after it was lost learns the database kind again as well.
    void Open();
    void Close();
    bool Connected() const { return connection_.IsOpen(); }
    void SetConnected(bool on) { on ? Open() : Close(); }

    // The database kind ("ACCESS", "INTERBASE", "SYBASE", "SQLSERVER", "ORACLE"); empty until a
    // connect recognised one, and kept when a later detection finds nothing.
    const std::string& Driver() const { return driver_; }
    void SetDriver(std::string kind) { driver_ = std::move(kind); }

    platform::odbc::Connection& Connection() { return connection_; }

protected:
    // The connect step followed by the detection of the database kind.
    virtual void OpenAndDetectDriver();

private:
    // The detection of the database kind from the data source's driver description.
    void DetectDriver();

    std::string connectionString_;
    std::string name_;
    std::string driver_;
    platform::odbc::Connection connection_;
};

// The kind that this class reads from a driver description: tests "ACCESS", "INTERBASE",
// "ADAPTIVE", "IB7", "SQL SERVER", "ORACLE" on the upper-cased text, the last match winning;
// nullopt when none matches.
std::optional<std::string> AdoDriverKindOfDescription(std::string_view description);

// The data source named in a connection string: the text after "Data Source" and one more
// character, up to the next ";" or the end; empty when the string names none.
std::string DataSourceOfConnectionString(std::string_view connectionString);

// The value of a property of a connection string ("User ID", "Password"...), the name compared
// without regard to case; empty when missing.
std::string ConnectionStringProperty(std::string_view connectionString, std::string_view name);

}  // namespace foundation
