#pragma once
// A TCP relay on 127.0.0.1 in front of a MariaDB server, for tests that need the connection to
// die at one exact moment of the protocol: it passes everything on both ways until the server
// answers with an error packet of a chosen code, passes that packet on and then closes both
// sides of that connection, as a server that died right after answering. Connections made
// afterwards are relayed as usual. The relay runs on a thread of its own until the object goes.

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class CuttingRelay {
public:
    // Relays to 127.0.0.1:serverPort (or `host`).
    CuttingRelay(const std::string& host, int serverPort);
    ~CuttingRelay();
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    int port() const { return port_; }
    // The next error packet of that server error code (1062: a duplicate key) cuts its
    // connection once it has been passed on. Only the first one after the call.
    void CutAfterError(int errorCode) { cutCode_ = errorCode; }
    // How many connections were cut so far.
    int cuts() const { return cuts_; }

private:
    void Run();
    void Relay(int client);

    std::string host_;
    int serverPort_ = 0;
    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};  // written when the object goes
    std::atomic<int> cutCode_{0};
    std::atomic<int> cuts_{0};
    std::thread thread_;
};

}  // namespace testsupport
