#pragma once
// Firebird databases for one test, served by the embedded engine inside the test process: no
// server, no shared folder. The engine's lock files go to a private folder ($FIREBIRD_LOCK) made
// before the process's first attachment and removed when the process ends; the database files
// go to the sandbox's own temporary folder, removed with the sandbox.

#include <string>
#include <vector>

#include "support/OdbcSandbox.h"

namespace testsupport {

class FirebirdSandbox {
public:
    FirebirdSandbox();

    // A new database file <name>.fdb (character set UTF8) in the folder, with the statements
    // run in it and committed; returns its path. Throws platform::firebird::FirebirdError.
    std::string CreateDatabase(const std::string& name, const std::vector<std::string>& statements = {});
    // Runs statements in an existing database, each committed, through an attachment of its own.
    static void Execute(const std::string& path, const std::vector<std::string>& statements);

    const std::string& dir() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace testsupport
