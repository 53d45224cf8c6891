/*
 * Serves one connection at a time on a single thread: Run waits on the listening socket and the
 * wake pipe, and Relay copies bytes both ways until a side closes, the pipe is written or a cut
 * happens. Client bytes pass unread, while server bytes are buffered and passed on packet by
 * packet, each packet's error code read so the connection closes right after the packet whose code
 * matches cutCode_. The destructor's byte in the pipe ends both loops, so join returns.
 */
#include "support/CuttingRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        // EINTR is not retried here; any failed send ends the connection.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

CuttingRelay::CuttingRelay(const std::string& host, int serverPort) : host_(host), serverPort_(serverPort) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address has port 0, so the kernel picks a free port, read back below.
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        // When only the pipe fails, listen_ is the one descriptor to close.
        if (listen_ >= 0) ::close(listen_);
        throw std::runtime_error("the relay cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

CuttingRelay::~CuttingRelay() {
    const char byte = 0;
    (void)::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// One connection at a time: the tests that use it hold one connection through it.
void CuttingRelay::Run() {
    for (;;) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe wins over a pending connection.
        if (fds[1].revents) return;
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Relay(client);
    }
}

void CuttingRelay::Relay(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
    ::inet_pton(AF_INET, host_.c_str(), &address.sin_addr);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        return;
    }
    // The server's bytes not yet passed on: whole packets (3-byte length, sequence number,
    // payload) go on one by one, so that an error packet is seen whole.
    std::vector<char> fromServer;
    char buffer[65536];
    bool open = true;
    while (open) {
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) continue;
        // The destructor's byte ends the relay and closes both sides.
        if (fds[2].revents) break;
        if (fds[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(server, buffer, static_cast<std::size_t>(n))) break;
        }
        if (fds[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            fromServer.insert(fromServer.end(), buffer, buffer + n);
            std::size_t at = 0;
            while (fromServer.size() - at >= 4) {
                const auto* p = reinterpret_cast<const unsigned char*>(fromServer.data() + at);
                const std::size_t length = p[0] | (p[1] << 8) | (p[2] << 16);
                if (fromServer.size() - at < 4 + length) break;
                // A first payload byte of 0xFF marks an error packet, and the next two bytes are
                // its little-endian code: FF 26 04 gives 0x0426, which is 1062. Other packets get
                // 0, and 0 never cuts.
                const int code = length >= 3 && p[4] == 0xFF ? (p[5] | (p[6] << 8)) : 0;
                if (!SendAll(client, fromServer.data() + at, 4 + length)) {
                    open = false;
                    break;
                }
                at += 4 + length;
                // The cut is tested after the packet is sent, so the client receives the error
                // before the close.
                const int cut = cutCode_.load();
                if (cut != 0 && code == cut) {
                    // Resetting to 0 makes only the first matching error cut.
                    cutCode_ = 0;
                    ++cuts_;
                    open = false;
                    break;
                }
            }
            // A partial packet stays at the front until the rest arrives.
            fromServer.erase(fromServer.begin(), fromServer.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    ::close(client);
    ::close(server);
}

}  // namespace testsupport
