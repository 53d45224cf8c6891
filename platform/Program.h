#pragma once
// The running program's identity: P, the executable's file name without folder and extension,
// and the version of the build (the four numbers of the project's version).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The executable's full path (/proc/self/exe), also after the file was replaced on disk.
std::string ProgramPath();
// P: the file name of the executable without folder and extension ("navelos").
std::string ProgramName();
// Replaces P for the rest of the process (tests, and a program that runs under another name);
// an empty text returns to the executable's own name.
void SetProgramName(std::string name);

// The file version: major, minor, release, build; nullopt when the build carries none.
std::optional<std::array<std::uint16_t, 4>> ProgramVersion();

}  // namespace platform
