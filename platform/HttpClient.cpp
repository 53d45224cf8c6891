/*
 * Runs one HTTP request through libcurl's easy interface and returns its status, content type and
 * body, or throws HttpError. Each public call builds a Request, which applies the options and
 * headers to a fresh handle; the call then sets the method and body, and Perform installs the
 * header list, runs the transfer and sorts failures into HttpError kinds: Timeout for a stall or a
 * libcurl timeout, Certificate for failed TLS verification, Status for responses of 400 and up,
 * Transport otherwise. A progress callback aborts a transfer on which no byte has moved for the
 * idle time. HttpCharset pulls the charset parameter out of a Content-Type value.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/AsciiText.h"

namespace platform {

// what() reads "Error de comunicación con <url>: <reason>"; the parts are also kept apart for
// callers that sort errors.
HttpError::HttpError(Kind kind, std::string url, std::string reason, long status, std::string body)
    : std::runtime_error("Error de comunicación con " + url + ": " + reason),
      kind_(kind),
      url_(std::move(url)),
      reason_(std::move(reason)),
      status_(status),
      body_(std::move(body)) {}

namespace {

// Where the parameter that starts at `from` ends: at the next ";" outside a quoted value (a
// quoted value may hold ";" and, after a backslash, a quote).
std::size_t ParameterEnd(std::string_view contentType, std::size_t from) {
    bool quoted = false;
    for (std::size_t i = from; i < contentType.size(); ++i) {
        const char c = contentType[i];
        // Inside quotes a backslash skips the next character, so an escaped quote does not end the
        // quoted value.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            return i;
        }
    }
    // npos means the parameter runs to the end of the text.
    return std::string_view::npos;
}

}  // namespace

std::string HttpCharset(std::string_view contentType) {
    // Each pass takes the text between one ";" and the next unquoted one; the name is compared
    // without ASCII case, so 'text/html; Charset="utf-8"' gives utf-8. The first charset parameter
    // wins, and none gives an empty string.
    for (std::size_t start = contentType.find(';'); start != std::string_view::npos;) {
        const std::size_t end = ParameterEnd(contentType, start + 1);
        const std::string_view parameter =
            contentType.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
        start = end;
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos || !SameTextAscii(TrimSpacesAndTabs(parameter.substr(0, equals)), "charset")) continue;
        std::string_view value = TrimSpacesAndTabs(parameter.substr(equals + 1));
        // Only a value quoted at both ends loses its quotes; backslash escapes inside it are
        // returned as sent.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return {};
}

namespace {

void GlobalInit() {
    static std::once_flag once;
    // call_once runs the global setup only once, however many threads start requests.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr free the libcurl objects on every path, including throws.
struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// The no-progress watch: libcurl's own low-speed limit averages over several seconds, so a
// request whose body went out fast would wait that much longer; here the clock restarts at
// every byte that moves either way.
struct Progress {
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    // Starting at -1 makes the first callback count as movement, which starts the clock.
    curl_off_t moved = -1;
    std::chrono::seconds idle{60};
    bool stalled = false;
};

// libcurl passes running totals; any change in their sum restarts the clock. Returning 1 aborts
// the transfer with CURLE_ABORTED_BY_CALLBACK, and stalled tells Perform this watch caused it;
// with idle 60 the abort comes 60 s after the last byte.
int OnProgress(void* data, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* progress = static_cast<Progress*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != progress->moved) {
        progress->moved = downloaded + uploaded;
        progress->lastMove = now;
        return 0;
    }
    if (now - progress->lastMove < progress->idle) return 0;
    progress->stalled = true;
    return 1;
}

size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    // Returning size * count tells libcurl every byte was taken; any other count would fail the
    // transfer.
    return size * count;
}

// The reason of a failed transfer, in the operator's language, with libcurl's detail.
HttpError TransportError(CURLcode code, const std::string& url, const char* detail) {
    // The text libcurl wrote into the error buffer is preferred; when it is empty, the generic
    // text for the code is used.
    std::string text = detail[0] != '\0' ? detail : curl_easy_strerror(code);
    HttpError::Kind kind = HttpError::Kind::Transport;
    std::string reason;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            kind = HttpError::Kind::Timeout;
            reason = "se agotó el tiempo de espera";
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            reason = "no se encontró el servidor";
            break;
        case CURLE_COULDNT_CONNECT:
            reason = "no se pudo conectar";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            kind = HttpError::Kind::Certificate;
            reason = "no se pudo verificar la conexión segura";
            break;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            reason = "dirección no válida";
            break;
        default:
            reason = "falló la comunicación";
            break;
    }
    return HttpError(kind, url, reason + " (" + text + ")");
}

class Request {
public:
    Request(const std::string& url, const HttpOptions& options, const std::vector<HttpHeader>& headers)
        : url_(url) {
        GlobalInit();
        curl_.reset(curl_easy_init());
        if (!curl_) throw HttpError(HttpError::Kind::Transport, url, "no se pudo iniciar el cliente HTTP");
        CURL* c = curl_.get();
        // Cleared so that TransportError can tell an untouched buffer from one libcurl filled.
        error_[0] = '\0';
        curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
        // Only http and https are allowed, and redirects are not followed, so a 3xx answer is
        // returned as it is.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals, which timeouts would otherwise raise in whatever
        // thread runs the process's handlers.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        // Sets the no-progress limit that OnProgress checks.
        progress_.idle = std::chrono::seconds(options.idleTimeoutSeconds);
        // The progress callback is only called while NOPROGRESS is off.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress_);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body_);
        // Only a configured proxy applies: "" switches off the environment's http_proxy.
        if (options.proxy) {
            // The strings given to libcurl are kept in members that live as long as the handle.
            proxy_ = options.proxy->host;
            curl_easy_setopt(c, CURLOPT_PROXY, proxy_.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(options.proxy->port));
            if (!options.proxy->user.empty()) {
                proxyUser_ = options.proxy->user;
                proxyPassword_ = options.proxy->password;
                curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser_.c_str());
                curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
            }
        } else {
            curl_easy_setopt(c, CURLOPT_PROXY, "");
        }
        if (!options.caFile.empty()) {
            caFile_ = options.caFile;
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
        }
        if (options.acceptInvalidCertificates) {
            // Switches off both the peer certificate check and the host name check.
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        }
        if (!options.userAgent.empty()) {
            userAgent_ = options.userAgent;
            curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent_.c_str());
        }
        // A large body would otherwise wait for "100 Continue" first.
        AddHeader("Expect:");
        for (const HttpHeader& header : headers) AddHeader(header.name + ": " + header.value);
    }

    CURL* handle() const { return curl_.get(); }
    void AddHeader(const std::string& line) {
        // curl_slist_append returns the new head, or null on failure, in which case the old list
        // stays owned by headers_.
        curl_slist* list = curl_slist_append(headers_.get(), line.c_str());
        if (list == nullptr) throw HttpError(HttpError::Kind::Transport, url_, "sin memoria");
        (void)headers_.release();
        headers_.reset(list);
    }

    HttpResponse Perform() {
        CURL* c = curl_.get();
        // Set at Perform time so that headers added after construction, such as HttpPost's
        // Content-Type, are sent.
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers_.get());
        const CURLcode code = curl_easy_perform(c);
        // An abort with stalled set is the idle watch, reported as a Timeout that names its
        // seconds.
        if (code == CURLE_ABORTED_BY_CALLBACK && progress_.stalled) {
            throw HttpError(HttpError::Kind::Timeout, url_,
                            "se agotó el tiempo de espera (ningún dato en " +
                                std::to_string(progress_.idle.count()) + " s)");
        }
        if (code != CURLE_OK) throw TransportError(code, url_, error_);
        HttpResponse response;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
        char* type = nullptr;
        curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
        if (type != nullptr) response.contentType = type;
        response.body = std::move(body_);
        // Responses of 400 and up throw Status with the body kept for the caller; lower statuses,
        // redirects included, are returned.
        if (response.status >= 400) {
            throw HttpError(HttpError::Kind::Status, url_,
                            "el servidor respondió " + std::to_string(response.status), response.status,
                            std::move(response.body));
        }
        return response;
    }

private:
    std::string url_;
    std::unique_ptr<CURL, EasyDeleter> curl_;
    std::unique_ptr<curl_slist, ListDeleter> headers_;
    std::string proxy_, proxyUser_, proxyPassword_, caFile_, userAgent_;
    std::string body_;
    Progress progress_;
    char error_[CURL_ERROR_SIZE];
};

}  // namespace

HttpResponse HttpGet(const std::string& url, const HttpOptions& options, const std::vector<HttpHeader>& headers) {
    Request request(url, options, headers);
    curl_easy_setopt(request.handle(), CURLOPT_HTTPGET, 1L);
    return request.Perform();
}

HttpResponse HttpPost(const std::string& url, std::string_view body, const std::string& contentType,
                      const HttpOptions& options, const std::vector<HttpHeader>& headers) {
    Request request(url, options, headers);
    // Without a content type of our own libcurl would name the form encoding.
    request.AddHeader(contentType.empty() ? std::string("Content-Type:") : "Content-Type: " + contentType);
    CURL* c = request.handle();
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // The body is passed by pointer with an explicit size, so it may hold zero bytes; it stays
    // valid because Perform runs within this call.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    return request.Perform();
}

HttpResponse HttpPostMultipart(const std::string& url, const std::vector<HttpPart>& parts,
                               const HttpOptions& options, const std::vector<HttpHeader>& headers) {
    Request request(url, options, headers);
    CURL* c = request.handle();
    // Declared after request, so the form is freed before the handle that uses it.
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    for (const HttpPart& part : parts) {
        curl_mimepart* field = curl_mime_addpart(mime.get());
        curl_mime_name(field, part.name.c_str());
        curl_mime_data(field, part.data.data(), part.data.size());
        // A file name makes the part a file field; without one it is a plain form value.
        if (!part.fileName.empty()) curl_mime_filename(field, part.fileName.c_str());
        if (!part.contentType.empty()) curl_mime_type(field, part.contentType.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    return request.Perform();
}

}  // namespace platform
