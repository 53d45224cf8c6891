#pragma once
// A TCP relay on 127.0.0.1 between a MariaDB client (the driver, the mariadb client) and a
// MariaDB server on 127.0.0.1: it passes every byte on, and on demand cuts the connection at a
// COMMIT (a COM_QUERY packet whose text is COMMIT, as the driver sends for SQLEndTran), or at a
// chosen statement, the way a server that dies or a network that breaks right then leaves the
// client: either the statement reaches the server and its answer is lost, or it never reaches
// it. It can also refuse new connections for a while (the server seems away). The test stops it
// (Stop or the destructor), which joins its threads.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class CommitRelay {
public:
    // Listens on 127.0.0.1, on a free port, and passes each connection on to 127.0.0.1:targetPort.
    explicit CommitRelay(int targetPort);
    ~CommitRelay();
    CommitRelay(const CommitRelay&) = delete;
    CommitRelay& operator=(const CommitRelay&) = delete;

    int port() const { return port_; }

    enum class AtCommit {
        Pass,        // passed on as any statement
        LoseAnswer,  // passed on; the server's answer is dropped, then both sides are closed
        Drop,        // never passed on; both sides are closed
    };
    // What happens to the next COMMIT any connection sends (that one only; later ones pass).
    // With refuseAfter, connections are refused from then on (RefuseConnections(true)). With
    // passFirst, that many COMMITs pass first and the one after them is cut.
    void NextCommit(AtCommit what, bool refuseAfter = false, int passFirst = 0);
    // The same for the next statement whose text starts with `text` (letter case as given,
    // blanks before the statement aside), in place of a COMMIT.
    void NextStatement(const std::string& text, AtCommit what, bool refuseAfter = false);
    // Whether the COMMIT (or statement) of the last NextCommit or NextStatement was met (and cut
    // as asked).
    bool CommitCut() const { return cut_; }
    // While true, new connections are closed at once, as by a server that is away.
    void RefuseConnections(bool refuse) { refuse_ = refuse; }
    // The texts of the COM_QUERY packets seen so far (for a test to see what the driver sends).
    std::vector<std::string> Queries() const;

    // Closes the listening socket and every connection, and joins the threads.
    void Stop();

private:
    struct Link;
    void AcceptLoop();
    void Pump(const std::shared_ptr<Link>& link);
    // Looks at the complete packets from the client; false when the connection is to be closed.
    bool FromClient(Link& link);

    int listen_ = -1;
    int targetPort_ = 0;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<bool> cut_{false};
    mutable std::mutex mutex_;
    AtCommit next_ = AtCommit::Pass;
    std::string statement_;  // the start of the statement to cut; empty: a COMMIT
    bool refuseAfter_ = false;
    int passFirst_ = 0;
    std::vector<std::string> queries_;
    std::thread acceptor_;
    std::vector<std::thread> pumps_;
};

}  // namespace testsupport
