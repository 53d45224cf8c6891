#pragma once
// A stand-in for the desktop's `xdg-email` first on PATH, started by the system process runner:
// it records its arguments (the last call's) and the number of calls, and ends with the exit
// status the test sets. Everything is restored when the object goes. Header-only.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "support/OdbcSandbox.h"

namespace testsupport {

class StandInXdgEmail {
public:
    StandInXdgEmail() {
        const std::string tool = dir_.path() + "/xdg-email";
        std::ofstream(tool) << "#!/bin/sh\n"
                               "printf '%s\\0' \"$@\" > \"" << Log() << "\"\n"
                               "echo call >> \"" << Log() << ".calls\"\n"
                               "exit $(cat \"" << dir_.path() << "/exit\" 2>/dev/null || echo 0)\n";
        ::chmod(tool.c_str(), 0700);
        const char* path = std::getenv("PATH");
        if (path) savedPath_ = path;
        ::setenv("PATH", (dir_.path() + ":" + savedPath_.value_or("/usr/bin:/bin")).c_str(), 1);
        previous_ = platform::SetProcessRunner(std::make_shared<platform::SystemProcessRunner>());
    }
    ~StandInXdgEmail() {
        platform::SetProcessRunner(previous_);
        if (savedPath_) {
            ::setenv("PATH", savedPath_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    StandInXdgEmail(const StandInXdgEmail&) = delete;
    StandInXdgEmail& operator=(const StandInXdgEmail&) = delete;

    // The exit status of the following calls.
    void ExitWith(int status) { std::ofstream(dir_.path() + "/exit") << status; }
    // Makes the tool missing: the stand-in goes, and PATH holds only its folder.
    void Remove() {
        std::remove((dir_.path() + "/xdg-email").c_str());
        ::setenv("PATH", dir_.path().c_str(), 1);
    }

    int Calls() const {
        std::ifstream in(Log() + ".calls");
        int calls = 0;
        for (std::string line; std::getline(in, line);) ++calls;
        return calls;
    }
    std::vector<std::string> Arguments() const {
        std::ifstream in(Log(), std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
        return arguments;
    }
    // The values that follow each occurrence of the option.
    std::vector<std::string> Values(const std::string& option) const {
        const auto arguments = Arguments();
        std::vector<std::string> values;
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == option) values.push_back(arguments[++i]);
        }
        return values;
    }

private:
    std::string Log() const { return dir_.path() + "/arguments"; }

    TempDir dir_;
    std::optional<std::string> savedPath_;
    std::shared_ptr<platform::ProcessRunner> previous_;
};

}  // namespace testsupport
