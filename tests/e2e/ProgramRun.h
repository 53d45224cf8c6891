#pragma once
// Runs the real navelos binary as a child process, with the test's environment plus a message log,
// in a working folder of the test's own, and waits for it with a time limit.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
    bool finished = false;       // ended by itself within the time limit
    int exitCode = -1;           // its exit code when it ended normally
    std::vector<std::string> messages;  // the lines of the message log ("kind<TAB>text")
};

struct RunOptions {
    std::vector<std::string> arguments;
    bool quitWhenIdle = true;    // NAVELOS_QUIT_WHEN_IDLE=1
    int timeoutMs = 30000;
    std::string workingDir;      // empty: the current folder

    RunOptions& Args(std::vector<std::string> values) { arguments = std::move(values); return *this; }
    // Without NAVELOS_QUIT_WHEN_IDLE: the program ends by itself only when no message loop runs.
    RunOptions& WithoutQuit() { quitWhenIdle = false; timeoutMs = 20000; return *this; }
    RunOptions& In(std::string dir) { workingDir = std::move(dir); return *this; }
};

RunResult RunNavelos(const RunOptions& options = RunOptions());

// Runs a command with the test's environment plus `extraEnv` ("NAME=value") and waits for it;
// its exit code (-1 when it did not end normally) and what it wrote on standard output.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv);

// A throwaway MariaDB server of the test's own (scripts/mariadb-test-server start, with
// `extraEnv`), stopped by its pid when this ends.
class OwnMariaDbServer {
public:
    explicit OwnMariaDbServer(const std::vector<std::string>& extraEnv = {});
    ~OwnMariaDbServer();
    OwnMariaDbServer(const OwnMariaDbServer&) = delete;
    OwnMariaDbServer& operator=(const OwnMariaDbServer&) = delete;

    bool started() const { return !Value("NAVELOS_MARIADB_PID").empty(); }
    // What the start printed (its "export NAME=value" lines).
    const std::string& output() const { return output_; }
    // The value the start exported under that name ("NAVELOS_MARIADB_PORT"), or empty.
    std::string Value(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
    std::string output_;
};

// The names of the tables and indexes of a SQLite file, and its whole schema text.
std::vector<std::string> SqliteObjects(const std::string& path);
std::string SqliteSchema(const std::string& path);
// The rows of a one-column query, as texts.
std::vector<std::string> SqliteColumn(const std::string& path, const std::string& sql);
void SqliteExec(const std::string& path, const std::string& sql);

// The tables that other software keeps in every real cargo database (db/<product>/
// cargo-schema.sql, as the provisioning loads them): into a SQLite file, or through an ODBC
// data source on the MariaDB server, one statement at a time.
void LoadCargoSchemaSqlite(const std::string& path);
void LoadCargoSchemaMariaDb(const std::string& dsn, const std::string& user, const std::string& password);

}  // namespace e2e
