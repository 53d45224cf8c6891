#pragma once
// Starting other programs and the desktop's "open" action behind a small interface: the system
// implementation spawns real processes, the scripted one records what would have been started.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Told once a started program has ended: its exit status, or -1 when it did not exit by itself
// (a signal). It may be called on another thread than the one that started the program.
using ProcessEnded = std::function<void(int exitStatus)>;

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts the program (looked up on PATH when it holds no slash) with the arguments and does
    // not wait for it. False when it could not be started (`ended` is then never called).
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                       ProcessEnded ended = {}) = 0;
    // Starts the program the same way and waits until it ends: its exit status (128 + the
    // signal's number when a signal ended it), or -1 when it could not be started.
    virtual int Run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// Spawns the process; a detached thread reaps it when it ends, so no zombie is left behind, and
// tells `ended` on that thread.
class SystemProcessRunner : public ProcessRunner {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               ProcessEnded ended = {}) override;
    int Run(const std::string& program, const std::vector<std::string>& arguments) override;
};

// Records every start and answers with a fixed result; a started program "ends" at once with
// the given exit status (Run answers that status, or -1 when the result is false).
class ScriptedProcessRunner : public ProcessRunner {
public:
    struct Started {
        std::string program;
        std::vector<std::string> arguments;
        friend bool operator==(const Started&, const Started&) = default;
    };

    explicit ScriptedProcessRunner(bool result = true, int exitStatus = 0)
        : result_(result), exitStatus_(exitStatus) {}
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               ProcessEnded ended = {}) override;
    int Run(const std::string& program, const std::vector<std::string>& arguments) override;
    const std::vector<Started>& started() const { return started_; }

private:
    bool result_;
    int exitStatus_;
    std::vector<Started> started_;
};

// The runner the program uses; a scripted one until the application installs the system runner.
ProcessRunner& CurrentProcessRunner();
// Installs a runner for the rest of the process (or a test); returns the previous one.
std::shared_ptr<ProcessRunner> SetProcessRunner(std::shared_ptr<ProcessRunner> runner);

// The desktop's default action on a file or an address ("xdg-open <target>"). False when the
// opener could not be started. `ended` is told the opener's exit status: 0 when the desktop
// opened the target, another value when it could not (no program for it, a missing file).
bool ShellOpen(const std::string& target, ProcessEnded ended = {});

}  // namespace platform
