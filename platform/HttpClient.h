#pragma once
// The one HTTP client of the program, on libcurl: GET, form and plain POST, and a multipart POST.
// Every request has a connect time-out and a no-progress time-out, uses only the proxy it is
// given (never one from the environment), verifies TLS servers against the system's store (plus
// an extra CA file when one is named) and follows no redirect. Every failure, a transport error
// or an answer with a status of 400 or more, is an HttpError that names the URL and the reason.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HttpProxy {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

struct HttpOptions {
    std::optional<HttpProxy> proxy;   // none: a direct connection
    long connectTimeoutSeconds = 10;  // for the TCP and TLS handshake
    long idleTimeoutSeconds = 60;     // a transfer with no byte moving for this long is abandoned
    std::string caFile;               // an extra CA certificate file (PEM), beside the system's store
    bool acceptInvalidCertificates = false;
    std::string userAgent;            // empty: libcurl sends none
};

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpResponse {
    long status = 0;
    std::string contentType;
    std::string body;
};

// One part of a multipart/form-data body.
struct HttpPart {
    std::string name;         // the form field's name
    std::string fileName;     // empty: no file name is sent
    std::string contentType;  // empty: libcurl's default
    std::string data;
};

class HttpError : public std::runtime_error {
public:
    enum class Kind { Transport, Timeout, Certificate, Status };
    HttpError(Kind kind, std::string url, std::string reason, long status = 0, std::string body = {});
    Kind kind() const { return kind_; }
    const std::string& url() const { return url_; }
    const std::string& reason() const { return reason_; }
    long status() const { return status_; }      // the HTTP status for Kind::Status, else 0
    const std::string& body() const { return body_; }  // the error answer's body, for Kind::Status

private:
    Kind kind_;
    std::string url_;
    std::string reason_;
    long status_;
    std::string body_;
};

// The charset parameter of a Content-Type value ("text/xml; charset=ISO-8859-1" gives
// "ISO-8859-1"), quotes removed; empty when there is none.
std::string HttpCharset(std::string_view contentType);

HttpResponse HttpGet(const std::string& url, const HttpOptions& options,
                     const std::vector<HttpHeader>& headers = {});

// A POST of `body` as it is, with the given content type ("" sends none of our own).
HttpResponse HttpPost(const std::string& url, std::string_view body, const std::string& contentType,
                      const HttpOptions& options, const std::vector<HttpHeader>& headers = {});

HttpResponse HttpPostMultipart(const std::string& url, const std::vector<HttpPart>& parts,
                               const HttpOptions& options, const std::vector<HttpHeader>& headers = {});

}  // namespace platform
