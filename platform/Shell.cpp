/*
 * Starts external programs through one process-wide, swappable runner. Spawn builds the argument
 * vector, and Wait turns a wait status into a single number. The system runner either blocks in
 * Run or reaps in a detached thread in Start. The scripted runner only records each request and
 * answers at once. Slot holds the current runner, which is the scripted one until SetProcessRunner
 * swaps it. ShellOpen goes through whichever runner is installed.
 */
#include "platform/Shell.h"

#include "platform/Process.h"

#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Spawns the program with the argument vector; 0 when it could not be started.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    // The program becomes element 0 with the arguments after it, e.g. ("xdg-open", {"a.txt"})
    // gives {"xdg-open", "a.txt"}.
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string error;
    return StartProgram(argv, {}, error);
}

int Wait(pid_t pid) {
    int status = 0;
    // A wait that a signal interrupts fails with EINTR and is retried; any other failure answers
    // -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // For example, SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

bool SystemProcessRunner::Start(const std::string& program,
                                const std::vector<std::string>& arguments, ProcessEnded ended) {
    const pid_t pid = Spawn(program, arguments);
    if (pid <= 0) return false;
    // The pid and callback are captured by value and the thread is detached, so Start returns at
    // once and `ended` runs on that thread.
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        pid_t waited = 0;
        while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // A program that a signal ended tells -1, as one that could not be waited for.
        if (ended) ended(waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
    return true;
}

int SystemProcessRunner::Run(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t pid = Spawn(program, arguments);
    if (pid <= 0) return -1;
    return Wait(pid);
}

bool ScriptedProcessRunner::Start(const std::string& program,
                                  const std::vector<std::string>& arguments, ProcessEnded ended) {
    started_.push_back({program, arguments});
    // `ended` runs synchronously before Start returns, and only when the result is true.
    if (result_ && ended) ended(exitStatus_);
    return result_;
}

int ScriptedProcessRunner::Run(const std::string& program, const std::vector<std::string>& arguments) {
    started_.push_back({program, arguments});
    return result_ ? exitStatus_ : -1;
}

namespace {
std::shared_ptr<ProcessRunner>& Slot() {
    // A function-local static is created on the first call, so the scripted runner is current
    // until another is installed.
    static std::shared_ptr<ProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    return runner;
}
}  // namespace

ProcessRunner& CurrentProcessRunner() { return *Slot(); }

std::shared_ptr<ProcessRunner> SetProcessRunner(std::shared_ptr<ProcessRunner> runner) {
    // The previous runner is handed back so that a test can put it back.
    return std::exchange(Slot(), std::move(runner));
}

bool ShellOpen(const std::string& target, ProcessEnded ended) {
    return CurrentProcessRunner().Start("xdg-open", {target}, std::move(ended));
}

}  // namespace platform
