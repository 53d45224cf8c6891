/*
 * Implements DBConn and the process-wide connection state. Connect replaces the component of the
 * chosen kind and records the alias's driver kind, then opens the component: a Firebird attach to
 * the data source's database file, an ODBC connection registered by name in the default session,
 * or a TADOConnectionEx built from an MSDASQL connection string. The session map stores raw
 * pointers to connections owned by BdeDatabase objects, and each BdeDatabase removes its own entry
 * when destroyed. The global slots, DatabaseDriverKind and FindBdeDatabase read this state.
 */
#include "foundation/DBobj.h"

#include <map>
#include <mutex>

#include "foundation/AppSettings.h"
#include "platform/Firebird.h"
#include "platform/MessageBox.h"

namespace foundation {

namespace {

// ASCII only. Session keys are stored lowered, so names match without regard to case.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The engine's session "Default": the open BDE databases by name.
struct Session {
    // Guards `databases`; every lookup, insert and erase takes it.
    std::mutex mutex;
    std::map<std::string, platform::odbc::Connection*> databases;
};

// Never destroyed: connections left in the global slots are closed by the slots' own static
// destructors, which may run after this object's would have.
Session& DefaultSession() {
    static Session* session = new Session;
    return *session;
}

}  // namespace

// `registered` becomes true only after the map entry is written. A database whose open failed, or
// whose name was refused, therefore never erases an entry.
struct DBConn::BdeDatabase {
    std::string name;
    bool registered = false;
    platform::odbc::Connection connection;

    ~BdeDatabase() {
        if (!registered) return;
        Session& s = DefaultSession();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.databases.find(Lower(name));
        // Erases only when the entry still points at this object's own connection.
        if (it != s.databases.end() && it->second == &connection) s.databases.erase(it);
    }
};

DBConn::DBConn() = default;
DBConn::~DBConn() = default;

std::unique_ptr<DBConn> DBConn::Create() { return std::make_unique<DBConn>(); }

bool DBConn::Connect(const std::string& name) {
    lastError_.clear();
    bool result = true;
    // The component of the kind (an earlier one is replaced).
    try {
        switch (kind_) {
            case kBDE:
                // Resetting before creating drops the old component first; for BDE this also frees
                // its name in the session before the new one can claim it.
                bde_.reset();
                bde_ = std::make_unique<BdeDatabase>();
                break;
            case kADO:
                ado_.reset();
                ado_ = std::make_unique<TADOConnectionEx>();
                break;
            case kIBX:
                ibx_.reset();
                ibx_ = std::make_unique<platform::firebird::Database>();
                break;
            default:
                lastError_ = "Tipo de conexión desconocido";
                result = false;
                break;
        }
    } catch (const std::exception& error) {
        lastError_ = error.what();
        result = false;
    } catch (...) {
        result = false;
    }
    // Set whether or not the component was created, so driverKind reflects the current alias even
    // after a failed Connect.
    driverKind_ = DSNDriverKind(alias_);
    if (!result) return false;

    // Example: alias "CARGA" with an empty name gives the component name "_CARGA".
    const std::string componentName = name.empty() ? "_" + alias_ : name;
    try {
        if (kind_ == kIBX) {
            ibxName_ = componentName;
            const std::string file = DSNDatabasePath(alias_, IsWow64());
            if (file.empty()) {  // nothing to attach to: no database is ever created
                lastError_ = "El origen de datos " + alias_ + " no indica la base de datos";
                return false;
            }
            ibx_->Attach(file, usuario_, password_);
            return ibx_->IsOpen();
        }
        if (kind_ == kBDE) {
            bde_->name = componentName;
            Session& s = DefaultSession();
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                // This first check avoids opening a connection only to close it again. The lock is
                // released during Open, so the name is checked again below.
                if (s.databases.count(Lower(componentName))) {  // duplicate name
                    lastError_ = "Ya hay una base de datos abierta con el nombre " + componentName;
                    return false;
                }
            }
            bde_->connection.Open(alias_, usuario_, password_);
            std::lock_guard<std::mutex> lock(s.mutex);
            // Another thread may have registered the same name while Open ran; if so, the new
            // connection is closed and the name refused.
            if (s.databases.count(Lower(componentName))) {
                bde_->connection.Close();
                lastError_ = "Ya hay una base de datos abierta con el nombre " + componentName;
                return false;
            }
            s.databases[Lower(componentName)] = &bde_->connection;
            bde_->registered = true;
            return true;
        }
        ado_->SetName(componentName);
        ado_->SetConnectionString("Provider=MSDASQL.1;Password=" + password_ +
                                  ";Persist Security Info=True;User ID=" + usuario_ +
                                  ";Data Source=" + alias_);
        ado_->LoginPrompt = false;
        ado_->KeepConnection = true;
        ado_->Open();
        // Reports the connection's real state rather than assuming Open succeeded.
        return ado_->Connected();
    } catch (const std::exception& error) {
        lastError_ = error.what();
        return false;
    } catch (...) {
        return false;
    }
}

std::string DBConn::DatabaseName() const {
    switch (kind_) {
        case kBDE: return bde_ ? bde_->name : std::string();
        case kADO: return ado_ ? ado_->Name() : std::string();
        // Kind 5 and any unknown kind both answer with ibxName_, which stays empty until a kind-5
        // Connect.
        default: return ibxName_;
    }
}

platform::odbc::Connection* DBConn::Connection() {
    // Kind 5 has no ODBC connection, so it always gives nullptr.
    if (kind_ == kBDE && bde_ && bde_->connection.IsOpen()) return &bde_->connection;
    if (kind_ == kADO && ado_ && ado_->Connected()) return &ado_->Connection();
    return nullptr;
}

std::array<std::unique_ptr<DBConn>, kGlobalConnectionCount>& GlobalConnections() {
    // Created on first use and destroyed at exit, which closes any connection still held in a
    // slot.
    static std::array<std::unique_ptr<DBConn>, kGlobalConnectionCount> slots;
    return slots;
}

std::unique_ptr<DBConn>& DBCarga() { return GlobalConnections()[0]; }
std::unique_ptr<DBConn>& DBAduana() { return GlobalConnections()[1]; }

// The loop does not stop at a match, so the last slot with that exact name wins. Unlike
// FindBdeDatabase, the comparison here is case-sensitive.
std::string DatabaseDriverKind(const std::string& databaseName) {
    std::string result = "DEFAULT";
    for (const auto& slot : GlobalConnections()) {
        if (slot && slot->DatabaseName() == databaseName) result = slot->driverKind();
    }
    return result;
}

// The pointer is returned after the lock is released. It stays valid only while the owning DBConn
// keeps its BDE database.
platform::odbc::Connection* FindBdeDatabase(const std::string& databaseName) {
    Session& s = DefaultSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.databases.find(Lower(databaseName));
    return it == s.databases.end() ? nullptr : it->second;
}

namespace DBobj {
void ShowError(const std::string& message) {
    platform::CurrentMessageBoxes().Show(platform::MessageKind::Error, message);
}
}  // namespace DBobj

}  // namespace foundation
