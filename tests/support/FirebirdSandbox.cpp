/*
 * Creates and fills Firebird database files for a test through the embedded engine inside the
 * process. A function-local static LockFolder makes the private lock folder and sets FIREBIRD_LOCK
 * the first time either the constructor or Execute runs, so the setting is in place before any
 * attachment; its destructor removes the folder when the process ends. CreateDatabase makes the
 * file with one DSQL call, detaches, and hands the statements to Execute, which attaches anew and
 * commits each statement separately.
 */
#include "support/FirebirdSandbox.h"

#include <ibase.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/Firebird.h"
#include "support/TempDir.h"

namespace testsupport {

namespace {

// The process's lock folder: set once, before anything attaches (the engine reads the setting
// when it starts), and removed when the process ends.
class LockFolder {
public:
    LockFolder() {
        path_ = MakeTempDir("navelos-fblock-");
        setenv("FIREBIRD_LOCK", path_.c_str(), 1);
    }
    ~LockFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

// The static is built on the first call only, however many sandboxes call this, and destroyed at
// process exit.
void UsePrivateLockFolder() { static LockFolder folder; }

}  // namespace

FirebirdSandbox::FirebirdSandbox() { UsePrivateLockFolder(); }

std::string FirebirdSandbox::CreateDatabase(const std::string& name, const std::vector<std::string>& statements) {
    const std::string path = dir() + "/" + name + ".fdb";
    const std::string sql = "CREATE DATABASE '" + path + "' DEFAULT CHARACTER SET UTF8";
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const platform::firebird::Utf8FileNames utf8;
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    // A status vector whose first word is 1 and second nonzero holds an error; fb_interpret walks
    // it one message at a time.
    if (status[0] == 1 && status[1] != 0) {
        char line[512];
        const ISC_STATUS* cursor = status;
        std::string text;
        while (fb_interpret(line, sizeof line, &cursor) > 0) text += std::string(line) + "\n";
        throw platform::firebird::FirebirdError(text, static_cast<int>(isc_sqlcode(status)), static_cast<long>(status[1]));
    }
    isc_detach_database(status, &db);
    Execute(path, statements);
    return path;
}

void FirebirdSandbox::Execute(const std::string& path, const std::vector<std::string>& statements) {
    UsePrivateLockFolder();
    platform::firebird::Database database;
    database.Attach(path, "", "");
    platform::firebird::Transaction transaction(database);
    platform::firebird::Statement statement(database, transaction);
    for (const auto& sql : statements) {
        // Each statement gets its own start and commit, so if a later statement throws, the
        // earlier ones stay committed.
        transaction.Start();
        statement.Execute(sql);
        statement.Close();
        transaction.Commit();
    }
}

}  // namespace testsupport
