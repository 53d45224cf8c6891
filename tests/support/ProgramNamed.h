#pragma once
// The program's name (which names its settings key and INI file) set for as long as the object
// lives, and the previous name put back after.

#include <string>

#include "platform/Program.h"

namespace testsupport {

struct ProgramNamed {
    explicit ProgramNamed(const std::string& name) : previous(platform::ProgramName()) {
        platform::SetProgramName(name);
    }
    ~ProgramNamed() { platform::SetProgramName(previous); }
    ProgramNamed(const ProgramNamed&) = delete;
    ProgramNamed& operator=(const ProgramNamed&) = delete;
    std::string previous;
};

}  // namespace testsupport
