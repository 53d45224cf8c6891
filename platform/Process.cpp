/*
 * Starts a program with posix_spawnp from an argument vector and this process's environment.
 * RunAndWait then polls the child with a non-blocking waitpid until it ends or the time-out
 * passes; after that it sends SIGKILL and reaps the child. Record turns a wait status into the
 * outcome, and leaves the state as it was for a status that is neither an exit nor a signal.
 */
#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

void Record(ProcessOutcome& outcome, int status) {
    if (WIFEXITED(status)) {
        outcome.state = ProcessOutcome::State::Exited;
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.state = ProcessOutcome::State::Signalled;
        outcome.signal = WTERMSIG(status);
    }
}

}  // namespace

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& workingDirectory, std::string& error) {
    if (argv.empty() || argv.front().empty()) {
        error = "no program";
        return 0;
    }
    // posix_spawnp takes non-const char pointers, so the pointers point into this copy, which
    // lives until the call returns.
    std::vector<std::string> texts = argv;
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, texts.front().c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        error = std::strerror(failed);
        return 0;
    }
    return pid;
}

ProcessOutcome RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                          const std::string& workingDirectory) {
    ProcessOutcome outcome;
    const pid_t pid = StartProgram(argv, workingDirectory, outcome.error);
    if (pid <= 0) return outcome;
    outcome.pid = pid;

    // Polled with a short, growing pause: a listing program runs for seconds, so a few
    // milliseconds of delay are of no concern and no signal handler is needed.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The pause doubles through 1, 2, 4 ... 32 ms, then stays at 50 ms.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            Record(outcome, status);
            return outcome;
        }
        // An error other than an interrupted call ends the wait, reported as Signalled with the
        // error's text.
        if (done < 0 && errno != EINTR) {
            outcome.state = ProcessOutcome::State::Signalled;
            outcome.error = std::strerror(errno);
            return outcome;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    // Reaping the killed child, retried when a signal interrupts the wait, leaves no zombie
    // behind.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.state = ProcessOutcome::State::Killed;
    return outcome;
}

}  // namespace platform
