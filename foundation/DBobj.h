#pragma once
// Named database connections: a DBConn opens its alias as a BDE database (kind 4, the default),
// an ADO connection (kind 0) or an InterBase Express database (kind 5: the Firebird database file
// named by the data source's "database" value). The unit keeps a fixed, ordered set of global
// connection slots; the program fills DBCarga and DBAduana.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ADOConnectionEx.h"
#include "platform/Odbc.h"

namespace platform::firebird {
class Database;
}

namespace foundation {

class DBConn {
public:
    static constexpr std::uint8_t kADO = 0;
    static constexpr std::uint8_t kBDE = 4;
    static constexpr std::uint8_t kIBX = 5;

    DBConn();
    ~DBConn();
    DBConn(const DBConn&) = delete;
    DBConn& operator=(const DBConn&) = delete;

    // DBConn.Create: a new connection of kind 4 without owner.
    static std::unique_ptr<DBConn> Create();

    // Creates and opens the connection component of the kind under the component name (when
    // empty, "_" + alias). The driver kind becomes DSNDriverKind of the alias. Every failure
    // gives false, without a message and without an exception. Kind 5 attaches to the existing
    // database that DSNDatabasePath of the alias names; it never creates one.
    bool Connect(const std::string& name);

    // Why the last Connect gave false (the driver's message, or what was refused); empty after
    // a Connect that succeeded.
    const std::string& LastError() const { return lastError_; }

    // The component name of the connection component of its kind (empty before Connect).
    std::string DatabaseName() const;

    const std::string& _usuario() const { return usuario_; }
    void SetUsuario(std::string user) { usuario_ = std::move(user); }
    const std::string& password() const { return password_; }
    void SetPassword(std::string password) { password_ = std::move(password); }
    const std::string& alias() const { return alias_; }
    void SetAlias(std::string alias) { alias_ = std::move(alias); }
    const std::string& driverKind() const { return driverKind_; }
    std::uint8_t kind() const { return kind_; }
    void SetKind(std::uint8_t kind) { kind_ = kind; }

    // The open ODBC connection behind the component (BDE database or ADO connection); nullptr
    // when none is open.
    platform::odbc::Connection* Connection();
    // The ADO connection of kind 0 (nullptr for the other kinds or before Connect).
    TADOConnectionEx* AdoConnection() { return ado_.get(); }
    // The InterBase Express database of kind 5 (nullptr for the other kinds or before Connect);
    // attached when Connect succeeded.
    platform::firebird::Database* IbxDatabase() { return ibx_.get(); }

private:
    struct BdeDatabase;
    std::unique_ptr<BdeDatabase> bde_;
    std::unique_ptr<TADOConnectionEx> ado_;
    std::unique_ptr<platform::firebird::Database> ibx_;
    std::string ibxName_;
    std::string usuario_;
    std::string password_;
    std::string alias_;
    std::string driverKind_;
    std::string lastError_;
    std::uint8_t kind_ = kBDE;
};

// The global connection slots, in their fixed order.
constexpr std::size_t kGlobalConnectionCount = 47;
std::array<std::unique_ptr<DBConn>, kGlobalConnectionCount>& GlobalConnections();
std::unique_ptr<DBConn>& DBCarga();   // the cargo database (slot 0)
std::unique_ptr<DBConn>& DBAduana();  // the customs master database (slot 1)

// The driver kind of the last global connection whose DatabaseName equals the name exactly;
// "DEFAULT" when none does.
std::string DatabaseDriverKind(const std::string& databaseName);

// The open BDE database of that name (names compared without regard to case, as the engine's
// session does); nullptr when none.
platform::odbc::Connection* FindBdeDatabase(const std::string& databaseName);

namespace DBobj {
// The unit's own error box: error icon, button OK.
void ShowError(const std::string& message);
}  // namespace DBobj

}  // namespace foundation
