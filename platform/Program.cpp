#include "platform/Program.h"

#include <filesystem>
#include <mutex>
#include <string_view>

namespace platform {

namespace {
std::mutex& NameMutex() {
    static std::mutex m;
    return m;
}
std::string& NameOverride() {
    static std::string name;
    return name;
}
}  // namespace

std::string ProgramPath() {
    std::error_code ec;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return {};
    // The kernel marks an executable replaced on disk while it runs (an update, a rebuild): the
    // program keeps its name, and with it its settings key.
    constexpr std::string_view kReplaced = " (deleted)";
    if (path.ends_with(kReplaced)) path.erase(path.size() - kReplaced.size());
    return path;
}

std::string ProgramName() {
    {
        std::lock_guard<std::mutex> lock(NameMutex());
        if (!NameOverride().empty()) return NameOverride();
    }
    return std::filesystem::path(ProgramPath()).stem().string();
}

void SetProgramName(std::string name) {
    std::lock_guard<std::mutex> lock(NameMutex());
    NameOverride() = std::move(name);
}

std::optional<std::array<std::uint16_t, 4>> ProgramVersion() {
#if defined(NAVELOS_VERSION_MAJOR)
    auto part = [](long long v) { return static_cast<std::uint16_t>(v < 0 ? 0 : v); };
    // A version part that CMake leaves empty compiles as "+0".
    return std::array<std::uint16_t, 4>{part(NAVELOS_VERSION_MAJOR + 0), part(NAVELOS_VERSION_MINOR + 0),
                                        part(NAVELOS_VERSION_PATCH + 0), part(NAVELOS_VERSION_TWEAK + 0)};
#else
    return std::nullopt;
#endif
}

}  // namespace platform
