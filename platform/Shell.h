#pragma once
// Starting other programs and the desktop's "open" action behind a small interface: the system
// implementation spawns real processes, the scripted one records what would have been started.

#include <memory>
#include <string>
#include <vector>

namespace platform {

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts the program (looked up on PATH when it holds no slash) with the arguments and does
    // not wait for it. False when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Starts the program the same way and waits until it ends: its exit status (128 + the
    // signal's number when a signal ended it), or -1 when it could not be started.
    virtual int Run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// Spawns the process; a detached thread reaps it when it ends, so no zombie is left behind.
class SystemProcessRunner : public ProcessRunner {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    int Run(const std::string& program, const std::vector<std::string>& arguments) override;
};

// Records every start and answers with a fixed result (Run: exit status 0, or -1 when the
// result is false).
class ScriptedProcessRunner : public ProcessRunner {
public:
    struct Started {
        std::string program;
        std::vector<std::string> arguments;
        friend bool operator==(const Started&, const Started&) = default;
    };

    explicit ScriptedProcessRunner(bool result = true) : result_(result) {}
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    int Run(const std::string& program, const std::vector<std::string>& arguments) override;
    const std::vector<Started>& started() const { return started_; }

private:
    bool result_;
    std::vector<Started> started_;
};

// The runner the program uses; a scripted one until the application installs the system runner.
ProcessRunner& CurrentProcessRunner();
// Installs a runner for the rest of the process (or a test); returns the previous one.
std::shared_ptr<ProcessRunner> SetProcessRunner(std::shared_ptr<ProcessRunner> runner);

// The desktop's default action on a file or an address ("xdg-open <target>"). False when the
// opener could not be started.
bool ShellOpen(const std::string& target);

}  // namespace platform
