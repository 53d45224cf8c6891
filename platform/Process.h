#pragma once
// Running a program to its end: started with an argument vector (never through a shell),
// waited for up to a time-out, and killed by its pid when it runs past it.

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

struct ProcessOutcome {
    enum class State { NotStarted, Exited, Signalled, Killed };
    State state = State::NotStarted;
    int exitCode = -1;        // Exited: the exit status
    int signal = 0;           // Signalled: the signal that ended it
    pid_t pid = 0;            // the child's pid, once started
    std::string error;        // NotStarted: the reason
    bool Succeeded() const { return state == State::Exited && exitCode == 0; }
};

// Starts argv[0] (looked up on PATH when it holds no slash) with the rest of argv as its
// arguments, in the working directory when one is given, and does not wait: the child's pid, for
// the caller to reap; 0 when it could not be started (`error` then tells why).
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& workingDirectory, std::string& error);

// Starts the program as StartProgram does and waits for it to end. When it
// has not ended after the time-out it is sent SIGKILL (by its pid) and reaped: state Killed.
ProcessOutcome RunAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                          const std::string& workingDirectory = {});

}  // namespace platform
