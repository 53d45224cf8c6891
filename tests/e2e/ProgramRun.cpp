/*
 * Runs the program and helper commands as child processes for end-to-end tests and reads back what
 * they leave. RunNavelos starts the binary with a message-log path in its environment, polls until
 * it exits or a deadline passes, kills it on timeout and returns the exit code and log lines.
 * RunCommand waits without limit and captures output to a file. OwnMariaDbServer starts a test
 * server through a script, keeps the export lines it prints, and passes two of them back to stop
 * it on destruction. The SQLite helpers open the file anew on each call.
 */
#include "ProgramRun.h"

#include "platform/Odbc.h"
#include "support/ChildProcess.h"
#include "support/SqlQueries.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

RunResult RunNavelos(const RunOptions& options) {
    // Process id plus a per-process counter gives each run its own log, e.g.
    // navelos-e2e-1234-1.log then -2.log; remove clears any leftover.
    static int serial = 0;
    const fs::path log = fs::temp_directory_path() /
                         ("navelos-e2e-" + std::to_string(::getpid()) + "-" +
                          std::to_string(++serial) + ".log");
    fs::remove(log);

    std::vector<std::string> env = {"NAVELOS_MESSAGE_LOG=" + log.string(),
                                    options.quitWhenIdle ? "NAVELOS_QUIT_WHEN_IDLE=1" : "NAVELOS_QUIT_WHEN_IDLE"};
    // Offscreen is the default only when the caller has not chosen a platform.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<std::string> args = {NAVELOS_BINARY};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    const pid_t pid = testsupport::StartProgram(
        args, {.environment = env, .keepInput = true, .workingDir = options.workingDir});
    if (pid < 0) throw std::runtime_error("cannot start " NAVELOS_BINARY);

    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    int status = 0;
    // Polling with WNOHANG every 10 ms lets the deadline be checked; on timeout the child is
    // killed and then reaped with a blocking wait, and finished stays false.
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The exit code is set only for a normal exit; death by a signal leaves the default.
    if (result.finished && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    // The log is read even after a kill, so messages written before it are returned.
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) result.messages.push_back(line);
    fs::remove(log);
    return result;
}

CommandResult RunCommand(const std::vector<std::string>& argvText,
                         const std::vector<std::string>& extraEnv) {
    static int serial = 0;
    const fs::path out = fs::temp_directory_path() /
                         ("navelos-cmd-" + std::to_string(::getpid()) + "-" +
                          std::to_string(++serial) + ".out");
    const pid_t pid =
        testsupport::StartProgram(argvText, {.environment = extraEnv, .keepInput = true, .output = out});
    CommandResult result;
    // A failed start returns the default result without waiting.
    if (pid < 0) return result;
    int status = 0;
    // The wait is retried only when a signal interrupted it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    fs::remove(out);
    return result;
}

OwnMariaDbServer::OwnMariaDbServer(const std::vector<std::string>& extraEnv) {
    const auto started = RunCommand({std::string(NAVELOS_SOURCE_DIR) + "/scripts/mariadb-test-server", "start"}, extraEnv);
    output_ = started.output;
    // On failure the script output is kept but no values are read.
    if (started.exitCode != 0) return;
    std::istringstream lines(started.output);
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view kExport = "export ";
        const auto equals = line.find('=');
        // In export NAVELOS_MARIADB_PID=4321 the name is the text between export and the first
        // equals sign, and the value all after it.
        if (!line.starts_with(kExport) || equals == std::string::npos) continue;
        values_.emplace_back(line.substr(kExport.size(), equals - kExport.size()), line.substr(equals + 1));
    }
}

OwnMariaDbServer::~OwnMariaDbServer() {
    if (!started()) return;
    RunCommand({std::string(NAVELOS_SOURCE_DIR) + "/scripts/mariadb-test-server", "stop",
                Value("NAVELOS_MARIADB_PID"), Value("NAVELOS_MARIADB_DIR")},
               {});
}

// The first matching name wins; a missing name gives empty.
std::string OwnMariaDbServer::Value(const std::string& name) const {
    for (const auto& [key, value] : values_) {
        if (key == name) return value;
    }
    return "";
}

namespace {
struct Db {
    explicit Db(const std::string& path) {
        // Read-write without create, so a missing file fails instead of being made; the handle is
        // closed even on failure because open can allocate it on error.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + path);
        }
        // Waits up to 5 seconds for locks held by another connection instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
    }
    ~Db() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};
}  // namespace

std::vector<std::string> SqliteColumn(const std::string& path, const std::string& sql) {
    Db db(path);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db.db));
    }
    std::vector<std::string> rows;
    // The loop stops on any result other than a row, an error included, returning the rows so far;
    // NULL reads as empty.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return rows;
}

void SqliteExec(const std::string& path, const std::string& sql) {
    Db db(path);
    char* error = nullptr;
    // sqlite3_exec runs every statement in the text, so a whole schema file can be passed at once.
    if (sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error != nullptr ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

namespace {
std::string ReadSourceFile(const std::string& relative) {
    const std::string path = std::string(NAVELOS_SOURCE_DIR) + "/" + relative;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

void LoadCargoSchemaSqlite(const std::string& path) {
    SqliteExec(path, ReadSourceFile("db/sqlite/cargo-schema.sql"));
}

void LoadCargoSchemaMariaDb(const std::string& dsn, const std::string& user, const std::string& password) {
    platform::odbc::Connection connection;
    connection.Open(dsn, user, password);
    testsupport::RunSqlScript(connection, std::string(NAVELOS_SOURCE_DIR) + "/db/mariadb/cargo-schema.sql");
}

std::vector<std::string> SqliteObjects(const std::string& path) {
    return SqliteColumn(path, "select lower(name) from sqlite_master order by lower(name)");
}

// Entries whose sql is NULL still give a line, with empty text.
std::string SqliteSchema(const std::string& path) {
    std::string text;
    for (const auto& row : SqliteColumn(path, "select type || ' ' || name || ' ' || ifnull(sql, '') "
                                              "from sqlite_master order by name")) {
        text += row + "\n";
    }
    return text;
}

}  // namespace e2e
