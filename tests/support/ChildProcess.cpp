/*
 * Builds the child's argument and environment arrays from the test's strings and starts the
 * program with posix_spawnp, sending its standard files and working folder where the options say
 * through one set of file actions. The environment is the test's own, minus each entry named by
 * any change, plus the changes that carry a value. The char* arrays point into local string
 * copies, so they stay valid only until the spawn returns.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace testsupport {

namespace {

// The text of "NAME=value" (or of "NAME") up to and with its '='.
std::string NamePart(const std::string& entry) {
    const auto equals = entry.find('=');
    // Appending '=' to a bare name keeps the prefix test exact: "HOME" becomes "HOME=", which
    // removes "HOME=/x" but not "HOMEDIR=/y".
    return equals == std::string::npos ? entry + "=" : entry.substr(0, equals + 1);
}

}  // namespace

pid_t StartProgram(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty()) return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool changed = false;
        // An entry is left out when any change names it, whether that change sets the variable or
        // only removes it.
        for (const auto& change : options.environment) changed = changed || entry.starts_with(NamePart(change));
        if (!changed) env.push_back(entry);
    }
    for (const auto& change : options.environment) {
        // Only changes with '=' are added; a bare "NAME" has already removed the entry and adds
        // nothing.
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    // The copy gives data() non-const char*, which the argument array for posix_spawnp needs.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.keepInput) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!options.output.empty()) {
        const int mode = options.appendOutput ? O_APPEND : O_TRUNC;
        posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | mode, 0600);
        // The dup2 is queued after the open of fd 1, so standard error gets the file; without an
        // output file standard error is left alone.
        if (options.joinErrors) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (!options.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number rather than setting errno; any nonzero result becomes
    // -1.
    return spawned == 0 ? pid : -1;
}

}  // namespace testsupport
