#pragma once
// Starting a program as a child process of a test: an argument vector (no shell), the test's own
// environment with some variables changed, and its standard files where the test wants them.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct ChildOptions {
    // "NAME=value" sets the variable (in place of the test's own), "NAME" leaves it out.
    std::vector<std::string> environment{};
    bool keepInput = false;     // standard input: the test's own rather than /dev/null
    std::string output{};       // standard output to this file (made 0600); empty: the test's own
    bool appendOutput = false;  // add to the file rather than empty it first
    bool joinErrors = false;    // standard error to the output file too
    std::string workingDir{};   // empty: the test's current folder
};

// Starts argv[0] (looked up in PATH when it holds no '/') with the arguments; its pid, or -1 when
// it cannot be started. The caller waits for it.
pid_t StartProgram(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace testsupport
