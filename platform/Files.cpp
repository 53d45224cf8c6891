#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace platform {

namespace {

[[noreturn]] void Fail(const char* step, const std::string& path, int cause) {
    throw std::runtime_error("No se pudo escribir " + path + " (" + step + ": " + std::strerror(cause) + ")");
}

std::string Folder(const std::string& folder) {
    if (folder.empty()) return "./";
    return folder.back() == '/' ? folder : folder + '/';
}

}  // namespace

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, std::string_view suffix) {
    std::string pattern = Folder(folder);
    pattern.append(prefix);
    pattern += "XXXXXX";
    pattern.append(suffix);
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) Fail("mkstemps", pattern, errno);
    ::close(fd);
    return pattern;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) Fail("mkstemp", path, errno);
    const auto abandon = [&](const char* step, int cause) {
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail(step, path, cause);
    };
    // mkstemp makes the file 0600; a template or a listing is an ordinary readable file.
    if (::fchmod(fd, 0644) != 0) abandon("fchmod", errno);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            abandon("write", errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) abandon("fsync", errno);
    if (::close(fd) != 0) {
        const int cause = errno;
        ::unlink(temporary.c_str());
        Fail("close", path, cause);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int cause = errno;
        ::unlink(temporary.c_str());
        Fail("rename", path, cause);
    }
}

std::string WriteUniqueFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                            std::string_view bytes) {
    std::string path = Folder(folder);
    path.append(prefix);
    path += "XXXXXX";
    path.append(suffix);
    // The name is new and nobody reads it before it is returned: written in place, and removed
    // again when the writing fails.
    const int fd = ::mkstemps(path.data(), static_cast<int>(suffix.size()));
    if (fd < 0) Fail("mkstemps", path, errno);
    const auto abandon = [&](const char* step, int cause) {
        ::close(fd);
        ::unlink(path.c_str());
        Fail(step, path, cause);
    };
    if (::fchmod(fd, 0644) != 0) abandon("fchmod", errno);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            abandon("write", errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) {
        const int cause = errno;
        ::unlink(path.c_str());
        Fail("close", path, cause);
    }
    return path;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(all).str();
    return true;
}

}  // namespace platform
