/*
 * Replaces a file's whole content by writing a temporary file beside it and renaming that over the
 * target. Any failed step throws a runtime_error, after the temporary file has been removed.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& path, const char* step, int cause) {
    throw std::runtime_error("No se pudo escribir " + path + ": " + step + " (" + std::strerror(cause) + ")");
}

}  // namespace

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".XXXXXX";
    // mkstemp fills the six X with a new name in the target's folder, so the later rename stays
    // within one file system.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) Fail(path, "mkstemp", errno);
    auto abandon = [&](const char* step) {
        // errno is saved first, because close and unlink may change it.
        const int cause = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail(path, step, cause);
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            abandon("write");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Flushing before the rename keeps a crash from leaving the new name pointing at unwritten
    // data.
    if (::fsync(fd) != 0) abandon("fsync");
    if (::close(fd) != 0) {
        const int cause = errno;
        ::unlink(temporary.c_str());
        Fail(path, "close", cause);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int cause = errno;
        ::unlink(temporary.c_str());
        Fail(path, "rename", cause);
    }
}

}  // namespace platform
