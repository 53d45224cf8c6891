/*
 * Relays each accepted loopback connection to the target port on a thread of its own, reading the
 * client's bytes as MariaDB packets so that one chosen COM_QUERY can be dropped or have its answer
 * lost. The acceptor thread polls the listening socket and starts one Pump per connection; Pump
 * moves bytes both ways and hands client bytes to FromClient, which splits them into packets and
 * checks each query against the settings under mutex_. The settings from NextCommit and
 * NextStatement are shared by all connections, and the first match consumes them. Stop joins the
 * acceptor before the pumps, so no pump is added once the list is taken.
 */
#include "support/CommitRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; EINTR retries, while
        // any other failure or a zero send returns false so the caller closes the link.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool IsCommit(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && (std::isspace(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == ';')) --end;
    // Blanks on both ends and trailing semicolons are cut first, so " commit ;" counts while
    // "COMMIT WORK" (11 characters) does not.
    if (end - begin != 6) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        // The text is compared upper-cased, so any letter case matches.
        if (std::toupper(static_cast<unsigned char>(text[begin + i])) != "COMMIT"[i]) return false;
    }
    return true;
}

bool StartsWith(const std::string& text, const std::string& start) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    // Only leading blanks are skipped and the match is case-sensitive; an all-blank text never
    // matches.
    return begin != std::string::npos && text.compare(begin, start.size(), start) == 0;
}

}  // namespace

struct CommitRelay::Link {
    int client = -1;
    int server = -1;
    std::string pending;        // bytes from the client not yet passed on (an incomplete packet)
    bool raw = false;           // the client asked for TLS: bytes pass unread
    int packets = 0;            // complete packets seen from the client
    // Set once a cut statement has been passed on for LoseAnswer; the pump then closes at the
    // server's next bytes or at the deadline.
    bool awaitingAnswer = false;
    Clock::time_point deadline;

    void CloseBoth() {
        for (int* fd : {&client, &server}) {
            if (*fd >= 0) {
                ::shutdown(*fd, SHUT_RDWR);
                ::close(*fd);
                *fd = -1;
            }
        }
    }
};

CommitRelay::CommitRelay(int targetPort) : targetPort_(targetPort) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) throw std::runtime_error("relay: no socket");
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    sockaddr_in address = Loopback(0);
    if (::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 16) != 0) {
        ::close(listen_);
        throw std::runtime_error("relay: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

CommitRelay::~CommitRelay() { Stop(); }

void CommitRelay::Stop() {
    // The exchange makes a second call, such as the destructor after an explicit Stop, return at
    // once.
    if (stop_.exchange(true)) return;
    // The acceptor is joined first so that it can add no thread to pumps_ after the swap below.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> pumps;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pumps.swap(pumps_);
    }
    for (std::thread& pump : pumps) pump.join();
    ::close(listen_);
    listen_ = -1;
}

// Clears statement_, so the match is a COMMIT, and cut_, so CommitCut reports only this setting.
void CommitRelay::NextCommit(AtCommit what, bool refuseAfter, int passFirst) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = what;
    statement_.clear();
    refuseAfter_ = refuseAfter;
    passFirst_ = passFirst;
    cut_ = false;
}

void CommitRelay::NextStatement(const std::string& text, AtCommit what, bool refuseAfter) {
    // NextCommit also resets passFirst_ to 0, so a statement is cut at its first match.
    NextCommit(what, refuseAfter);
    std::lock_guard<std::mutex> lock(mutex_);
    statement_ = text;
}

std::vector<std::string> CommitRelay::Queries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queries_;
}

void CommitRelay::AcceptLoop() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        // The 50 ms timeout lets the loop see stop_ regularly.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept(listen_, nullptr, nullptr);
        if (client < 0) continue;
        // Refusal happens after accept, so the client sees a connection that closes rather than
        // one refused.
        if (refuse_) {
            ::close(client);
            continue;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = Loopback(targetPort_);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            if (server >= 0) ::close(server);
            ::close(client);
            continue;
        }
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = server;
        std::lock_guard<std::mutex> lock(mutex_);
        // The lambda holds its own shared_ptr, keeping the Link alive for the pump's whole life.
        pumps_.emplace_back([this, link] { Pump(link); });
    }
}

bool CommitRelay::FromClient(Link& link) {
    while (!link.raw && link.pending.size() >= 4) {
        const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(link.pending[i])); };
        // The header is a 3-byte little-endian payload length and a sequence byte: bytes 05 00 00
        // 00 give a 9-byte packet.
        const std::size_t length = byte(0) | (byte(1) << 8) | (byte(2) << 16);
        // An incomplete packet stays in pending until more bytes arrive.
        if (link.pending.size() < 4 + length) return true;
        const std::string packet = link.pending.substr(0, 4 + length);
        link.pending.erase(0, 4 + length);
        // A first packet of 32 bytes is the request to switch to TLS: nothing after it is readable.
        if (link.packets++ == 0 && length == 32) link.raw = true;
        // 0x03 is COM_QUERY; the statement text is the payload after that command byte.
        if (!link.raw && length >= 1 && packet[4] == 0x03) {
            const std::string text = packet.substr(5);
            std::lock_guard<std::mutex> lock(mutex_);
            queries_.push_back(text);
            const bool chosen = statement_.empty() ? IsCommit(text) : StartsWith(text, statement_);
            // passFirst_ is decremented only on matches while a cut is armed: with 2, the first
            // two matches turn it into 1 and 0 and pass, and the third sees 0 and is cut.
            if (chosen && next_ != AtCommit::Pass && passFirst_-- <= 0) {
                const AtCommit what = next_;
                next_ = AtCommit::Pass;
                if (refuseAfter_) refuse_ = true;
                cut_ = true;
                // Returning false closes both sides without the packet ever reaching the server.
                if (what == AtCommit::Drop) return false;
                if (!SendAll(link.server, packet.data(), packet.size())) return false;
                link.awaitingAnswer = true;
                link.deadline = Clock::now() + std::chrono::seconds(10);
                // Later packets are still passed on while the answer is awaited.
                continue;
            }
        }
        if (!SendAll(link.server, packet.data(), packet.size())) return false;
    }
    // After the TLS request, which was itself passed on as a packet, every byte goes on unparsed.
    if (link.raw && !link.pending.empty()) {
        if (!SendAll(link.server, link.pending.data(), link.pending.size())) return false;
        link.pending.clear();
    }
    return true;
}

void CommitRelay::Pump(const std::shared_ptr<Link>& link) {
    char buffer[16384];
    while (!stop_) {
        // If the server stays silent for 10 seconds after the cut statement, the link closes
        // anyway.
        if (link->awaitingAnswer && Clock::now() > link->deadline) break;
        pollfd p[2] = {{link->client, POLLIN, 0}, {link->server, POLLIN, 0}};
        const int ready = ::poll(p, 2, 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        // On POLLHUP or POLLERR, recv returns 0 or fails, and that ends the loop.
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(link->client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            link->pending.append(buffer, static_cast<std::size_t>(n));
            if (!FromClient(*link)) break;
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(link->server, buffer, sizeof buffer, 0);
            // The answer to the COMMIT (or statement) never reaches the client: the server has
            // applied it.
            if (n <= 0 || link->awaitingAnswer) break;
            if (!SendAll(link->client, buffer, static_cast<std::size_t>(n))) break;
        }
    }
    link->CloseBoth();
}

}  // namespace testsupport
