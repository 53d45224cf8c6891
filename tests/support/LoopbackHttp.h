#pragma once
// A real HTTP peer inside the test binary: cpp-httplib on 127.0.0.1 and an ephemeral port, in
// a thread of its own. Every request is recorded; the answer is what the test's handler says.
// Stopped and joined when the object goes.

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
    httplib::MultipartFormDataMap files;  // the parts of a multipart body

    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class LoopbackHttp {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Answers 200 with an empty body until a handler is set.
    explicit LoopbackHttp(Handler handler = {});
    // An HTTPS peer with the given PEM certificate and key files.
    LoopbackHttp(const std::string& certFile, const std::string& keyFile, Handler handler = {});
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https for the TLS peer), without a trailing slash.
    std::string base() const;
    void SetHandler(Handler handler);
    std::vector<RecordedRequest> Requests() const;

private:
    void Start();

    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace testsupport
