#pragma once
// A MariaDB server of one test's own (scripts/mariadb-test-server start) that the test stops
// and starts again by its pid, on the same data folder and port, to see what the program does
// when the server goes away and comes back. While it lives, the NAVELOS_MARIADB_* variables name
// it, so that OdbcSandbox::AddMariaDbDsn makes its databases there; they get their earlier values
// back when it ends, after the server is stopped and its folder removed.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class RestartableMariaDb {
public:
    RestartableMariaDb();
    ~RestartableMariaDb();
    RestartableMariaDb(const RestartableMariaDb&) = delete;
    RestartableMariaDb& operator=(const RestartableMariaDb&) = delete;

    // Whether the server started; otherwise what the start said.
    bool started() const { return pid_ > 0; }
    const std::string& failure() const { return failure_; }

    // Stops the server (SIGTERM to its pid) and waits until it has ended.
    void Stop();
    // Starts the server again with the arguments it had, and waits until it takes connections.
    // Throws when it does not.
    void Start();

    // The value the start exported under that name ("NAVELOS_MARIADB_PORT"), or empty.
    std::string Value(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
    std::vector<std::string> arguments_;  // the server's command line
    std::string failure_;
    std::string tmpdir_;  // TMPDIR of the server, its data folder inside
    pid_t pid_ = -1;
    bool child_ = false;  // started by this object (and reaped by it)
    int port_ = 0;
};

}  // namespace testsupport
