/*
 * Creates and writes files for the program. Unique names come from mkstemps or, for temporaries
 * beside an existing path, from random six-character suffixes opened exclusively. Whole-file
 * replacement goes through such a temporary file, which is flushed and then renamed, and
 * ReadWholeFile reads a file back as raw bytes. Every write failure throws a runtime_error that
 * names the step and the system's reason.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace platform {

namespace {

[[noreturn]] void Fail(const char* step, const std::string& path, int cause) {
    throw std::runtime_error("No se pudo escribir " + path + " (" + step + ": " + std::strerror(cause) + ")");
}

std::string Folder(const std::string& folder) {
    // An empty folder means the current directory, and a trailing slash is added only when it is
    // missing.
    if (folder.empty()) return "./";
    return folder.back() == '/' ? folder : folder + '/';
}

// Writes every byte to the descriptor; false (errno set) when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A new file "<path>.XXXXXX" (letters and digits no other file there has), created with the
// permission bits `createMode` less the umask.
int OpenTemporaryBeside(const std::string& path, mode_t createMode, std::string& temporary) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // sizeof counts the terminating NUL, so the range 0 to 61 covers exactly the 62 letters and
    // digits.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0;; ++attempt) {
        temporary = path + ".";
        for (int i = 0; i < 6; ++i) temporary += kLetters[pick(random)];
        // O_EXCL makes the open fail when the name already exists, so two writers never share a
        // temporary. Each clash draws a new name, up to 101 tries in all.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd >= 0) return fd;
        if (errno != EEXIST || attempt >= 100) Fail("open", path, errno);
    }
}

}  // namespace

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, std::string_view suffix) {
    std::string pattern = Folder(folder);
    pattern.append(prefix);
    pattern += "XXXXXX";
    pattern.append(suffix);
    // mkstemps replaces the six X that sit just before the suffix, whose length tells it where
    // they are, and creates the file with owner-only access.
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) Fail("mkstemps", pattern, errno);
    ::close(fd);
    return pattern;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    const bool fixedMode = mode != kModeFromUmask;
    std::string temporary;
    // With fixed bits the file starts as 0600, so others cannot open it before fchmod runs.
    // Otherwise 0666 lets the umask decide.
    const int fd = OpenTemporaryBeside(path, fixedMode ? 0600 : 0666, temporary);
    const auto abandon = [&](const char* step, int cause) {
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail(step, path, cause);
    };
    // fchmod ignores the umask. Masking with 07777 keeps the permission bits plus setuid, setgid
    // and sticky.
    if (fixedMode && ::fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0) abandon("fchmod", errno);
    if (!WriteAll(fd, bytes)) abandon("write", errno);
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
    // mkstemps gave the file 0600, so it is made readable by others here. Unlike
    // WriteFileAtomically, this path does no fsync.
    if (::fchmod(fd, 0644) != 0) abandon("fchmod", errno);
    if (!WriteAll(fd, bytes)) abandon("write", errno);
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
    // Only the input's bad bit is checked. An empty file inserts nothing, which fails the output
    // stream rather than in, so it still yields true with empty bytes.
    if (in.bad()) return false;
    bytes = std::move(all).str();
    return true;
}

}  // namespace platform
