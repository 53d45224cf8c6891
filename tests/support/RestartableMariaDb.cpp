/*
 * Runs a MariaDB test server owned by one test. The constructor runs the mariadb-test-server
 * script in a private TMPDIR, keeps the `export NAME=value` lines it prints, and reads the
 * server's pid, port and /proc command line from them before pointing the NAVELOS_MARIADB_*
 * variables at it. Stop and Start end and relaunch that command line. child_ records whether the
 * running process was spawned here, which decides whether its end is seen by waitpid or by
 * kill(pid, 0). The destructor stops a relaunched server, passes the exported pid and data folder
 * to the script's stop, removes the folder and restores the environment.
 */
#include "support/RestartableMariaDb.h"

#include "support/ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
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

namespace fs = std::filesystem;

namespace testsupport {

namespace {

using namespace std::chrono_literals;

const std::string& Script() {
    // NAVELOS_SOURCE_DIR is fixed at compile time, and the path is built once.
    static const std::string path = std::string(NAVELOS_SOURCE_DIR) + "/scripts/mariadb-test-server";
    return path;
}

// Starts the program with standard output (and standard error too when `bothOutputs`) added to
// the file, and TMPDIR set to `tmpdir`; the pid, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outputFile, bool bothOutputs,
            const std::string& tmpdir) {
    // Output is appended, so each relaunch adds to the same log file.
    return StartProgram(arguments, {.environment = {"TMPDIR=" + tmpdir},
                                    .output = outputFile,
                                    .appendOutput = true,
                                    .joinErrors = bothOutputs});
}

// Runs the program to its end; its exit code (-1 when it did not end normally) and its output.
std::pair<int, std::string> Run(const std::vector<std::string>& arguments, const std::string& tmpdir) {
    // Output goes through a fixed file in `tmpdir`, which is read after the program ends and then
    // removed, so two Run calls must not overlap on one tmpdir.
    const fs::path out = fs::path(tmpdir) / "script.out";
    const pid_t pid = Spawn(arguments, out.string(), false, tmpdir);
    if (pid < 0) return {-1, ""};
    int status = 0;
    // Retrying on EINTR keeps a signal from leaving the child unreaped and `status` unread.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::error_code ec;
    fs::remove(out, ec);
    // Exit code 3 gives {3, output}, and an end by signal gives {-1, output}.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

RestartableMariaDb::RestartableMariaDb() {
    // A temporary folder of its own: the server and its installation keep their temporary
    // files there (TMPDIR), apart from those of servers that other tests start at the same time.
    std::string pattern = (fs::temp_directory_path() / "navelos-restartable-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the buffer is writable. On failure pid_
    // stays -1, so started() is false.
    if (::mkdtemp(pattern.data()) == nullptr) {
        failure_ = "no temporary folder for the server";
        return;
    }
    tmpdir_ = pattern;
    const auto [code, output] = Run({Script(), "start"}, tmpdir_);
    if (code != 0) {
        failure_ = "scripts/mariadb-test-server start failed: " + output;
        return;
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        constexpr std::string_view kExport = "export ";
        const auto equals = line.find('=');
        // Only lines shaped as `export NAME=value` are kept. "export NAVELOS_MARIADB_PORT=3307"
        // yields ("NAVELOS_MARIADB_PORT", "3307"), with the value kept verbatim.
        if (!line.starts_with(kExport) || equals == std::string::npos) continue;
        values_.emplace_back(line.substr(kExport.size(), equals - kExport.size()), line.substr(equals + 1));
    }
    // A missing value gives 0 here, which the check below turns into a failure.
    pid_ = static_cast<pid_t>(std::atol(Value("NAVELOS_MARIADB_PID").c_str()));
    port_ = std::atoi(Value("NAVELOS_MARIADB_PORT").c_str());
    // The server's own command line, to start it again exactly so.
    std::ifstream cmdline("/proc/" + std::to_string(pid_) + "/cmdline", std::ios::binary);
    // cmdline holds the arguments separated by NUL bytes. It is read while the server runs so that
    // Start can repeat it exactly.
    for (std::string argument; std::getline(cmdline, argument, '\0');) arguments_.push_back(argument);
    if (pid_ <= 0 || port_ <= 0 || arguments_.empty()) {
        failure_ = "the server's pid, port or command line is unknown: " + output;
        // pid_ is reset so that started() is false and Stop does nothing. values_ are kept, so the
        // destructor still asks the script to stop the server.
        pid_ = -1;
        return;
    }
    // Each old value, or its absence, is saved in order, and the destructor restores them in
    // reverse. A name the script did not export is set to an empty value.
    for (const char* name : {"NAVELOS_MARIADB_HOST", "NAVELOS_MARIADB_PORT", "NAVELOS_MARIADB_USER",
                             "NAVELOS_MARIADB_PASSWORD", "NAVELOS_MARIADB_SOCKET"}) {
        const char* old = std::getenv(name);
        savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, Value(name).c_str(), 1);
    }
}

RestartableMariaDb::~RestartableMariaDb() {
    if (child_) Stop();
    // values_ is non-empty only when the start script succeeded and printed its exports.
    if (!values_.empty()) Run({Script(), "stop", Value("NAVELOS_MARIADB_PID"), Value("NAVELOS_MARIADB_DIR")}, tmpdir_);
    if (!tmpdir_.empty()) {
        std::error_code ec;
        fs::remove_all(tmpdir_, ec);
    }
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

void RestartableMariaDb::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Polls every 20 ms. After 60 s the process is sent SIGKILL, and a child is also reaped.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (;;) {
        bool ended = false;
        if (child_) {
            int status = 0;
            // A process spawned by Start must be reaped with waitpid, or it would linger as a
            // zombie that kill(pid, 0) still finds. The script's server is no child of this
            // process, so its end shows as ESRCH.
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
        } else {
            ended = ::kill(pid_, 0) != 0 && errno == ESRCH;
        }
        if (ended) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            if (child_) ::waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    // pid_ keeps the old value and child_ is now false, so Start may relaunch.
    child_ = false;
}

void RestartableMariaDb::Start() {
    // A server relaunched here that has not been stopped is still running, so there is nothing to
    // do.
    if (child_) return;
    const pid_t pid = Spawn(arguments_, Value("NAVELOS_MARIADB_DIR") + "/stdout.log", true, tmpdir_);
    if (pid < 0) throw std::runtime_error("the MariaDB server could not be started again");
    pid_ = pid;
    child_ = true;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Between connection attempts, waitpid with WNOHANG catches a server that exits early. On
    // timeout child_ stays true, so the destructor's Stop ends it.
    while (!Accepts(port_)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            child_ = false;
            throw std::runtime_error("the MariaDB server ended while starting again; see " +
                                     Value("NAVELOS_MARIADB_DIR") + "/error.log");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the MariaDB server did not take connections after starting again");
        }
        std::this_thread::sleep_for(20ms);
    }
}

// A linear search where the first match wins; an empty string when there is none.
std::string RestartableMariaDb::Value(const std::string& name) const {
    for (const auto& [key, value] : values_) {
        if (key == name) return value;
    }
    return "";
}

}  // namespace testsupport
