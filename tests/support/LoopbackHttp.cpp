#include "support/LoopbackHttp.h"

#include <chrono>
#include <stdexcept>

namespace testsupport {

LoopbackHttp::LoopbackHttp(Handler handler) : server_(std::make_unique<httplib::Server>()), handler_(std::move(handler)) {
    Start();
}

LoopbackHttp::LoopbackHttp(const std::string& certFile, const std::string& keyFile, Handler handler)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())),
      tls_(true),
      handler_(std::move(handler)) {
    // is_valid is false when the certificate or key file could not be loaded.
    if (!server_->is_valid()) throw std::runtime_error("the TLS test peer could not load its certificate");
    Start();
}

void LoopbackHttp::Start() {
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({request.method, request.path, request.headers, request.body, request.files});
            handler = handler_;
        }
        // With no handler set, the response stays at the library's default: 200 and an empty body.
        if (handler) handler(request, response);
    };
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test peer could not bind 127.0.0.1");
    // The wait loop that follows makes the constructor return only once the server is running.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttp::~LoopbackHttp() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttp::base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttp::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttp::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace testsupport
