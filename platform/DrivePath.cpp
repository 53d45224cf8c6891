/*
 * Maps the program's Windows-style paths onto one directory tree. DriveRoot picks the root from
 * environment variables and makes sure it exists. MapDrivePath turns a drive-letter or rooted path
 * into a normalized path below that root, and returns any other path with only its separators
 * changed.
 */
#include "platform/DrivePath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string DriveRoot() {
    std::string root = Env("NAVELOS_DRIVE_ROOT");
    if (root.empty()) {
        std::string data = Env("XDG_DATA_HOME");
        if (data.empty()) {
            const std::string home = Env("HOME");
            data = (home.empty() ? std::string(".") : home) + "/.local/share";
        }
        root = data + "/navelos/c";
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);  // a failure shows at the first file access
    return root;
}

std::string MapDrivePath(std::string_view windowsPath) {
    std::string path(windowsPath);
    for (char& c : path)
        if (c == '\\') c = '/';

    std::string_view rest;
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
        rest = std::string_view(path).substr(2);
    } else if (windowsPath.size() >= 1 && windowsPath[0] == '\\' &&
               !(windowsPath.size() >= 2 && windowsPath[1] == '\\')) {
        rest = path;
    } else {
        return path;
    }

    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        // A ".." at the top is dropped, so "c:\..\x" stays inside the root as "<root>/x".
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string mapped = DriveRoot();
    for (const auto part : parts) {
        mapped += '/';
        mapped += part;
    }
    // Example: "c:\temp\" gives "<root>/temp/", but "c:\" gives the root itself with no slash
    // added.
    const bool trailing = !path.empty() && path.back() == '/' && !parts.empty();
    if (trailing) mapped += '/';
    return mapped;
}

}  // namespace platform
