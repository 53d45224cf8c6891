#pragma once
// The client of the maker's customs gateway: an HTTP service that relays requests to customs.
// Each service of the gateway is served by a program of its own; Send picks the service's
// endpoint (another one in development mode), posts the request and hands back the answer.
//
// Form services get the request as one line: the Base64 of its Windows-1252 bytes, form-encoded
// (URLEncode), posted as "application/x-www-form-urlencoded" with no field name. "TELEDESP" gets
// it zipped (one entry "TELEDESP.xml") in a one-part multipart post.
//
// Addresses: the gateway host is the machine setting "GatewayHost", the development test host
// "GatewayTestHost" (a host, host:port or a base URL). Neither has a default: a post to a host
// that is not configured stops with an error naming the setting.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base64.h"

namespace foundation {
class TADOConnectionEx;
}
namespace platform::odbc {
class Statement;
}

namespace interchange {

inline constexpr const char* kGatewayHostSetting = "GatewayHost";
inline constexpr const char* kGatewayTestHostSetting = "GatewayTestHost";

// The seconds the "WS" data source may take to log in at construction; start-up waits at most
// one second more, whatever the driver does.
inline constexpr unsigned long kWsLoginTimeoutSeconds = 4;

// Where a service goes in development mode.
enum class DesaKind {
    Gateway,     // the production URL followed by "/desa"
    TestHost,    // http://<test host>/ws/<program>.exe/desa
    Production,  // the production URL unchanged
    None,        // no development endpoint: nothing is posted
};

struct GatewayService {
    std::string service;  // upper case
    std::string program;  // the gateway program that serves it
    DesaKind desa = DesaKind::None;
};

// The services this system knows: "CONVALIDADA" (asconvalida, no development endpoint) and
// "TELEDESP" (asteledesp, development on the gateway).
const std::vector<GatewayService>& GatewayServices();

// Standard Base64 with "=" padding and no line breaks (the platform's encoder).
using platform::Base64;

// A zip archive in memory holding one entry of that name and content, with the DOS archive
// attribute.
std::string ZipOneEntry(const std::string& entryName, std::string_view content);

class TSoapDNA {
public:
    // Opens its own connection "__base_ado" to the ODBC data source "WS" (login time-out
    // kWsLoginTimeoutSeconds, waited for at most a second longer) and a query "Cons" on it; any
    // failure is dropped. Nothing uses either afterwards.
    TSoapDNA();
    ~TSoapDNA();
    TSoapDNA(const TSoapDNA&) = delete;
    TSoapDNA& operator=(const TSoapDNA&) = delete;

    // Posts data (UTF-8 lines, each sent followed by CR LF, in Windows-1252) to the service and
    // puts the answer's body into response, its bytes as they came (empty when nothing was
    // posted; LastContentType says how to read them). Afterwards data holds
    // one line: the encoded form body (empty for "TELEDESP"). With user and password both
    // non-empty after trimming, the User-Agent is "BASIC " + Base64(user ":" password).
    // A service not in the table, or without an endpoint in development mode (per-user setting
    // "DESA" = 1), is not posted. Failures of the exchange (refused, time-out, a status of 400
    // or more) throw platform::HttpError naming the URL; a missing host setting throws
    // std::runtime_error naming it; a character Windows-1252 lacks throws before anything is
    // posted.
    void Send(const std::string& service, std::vector<std::string>& data, const std::string& user,
              const std::string& password, std::string& response);

    // The Content-Type of the last answer Send received, as the peer sent it (its charset says
    // how to read the answer's bytes: platform::HttpCharset); empty when the last Send posted
    // nothing or failed.
    const std::string& LastContentType() const { return lastContentType_; }

    // Whether the "WS" data source was opened at construction.
    bool WsConectado() const;

private:
    std::unique_ptr<foundation::TADOConnectionEx> baseAdo_;  // "__base_ado"
    std::unique_ptr<platform::odbc::Statement> cons_;        // "Cons"
    std::string lastContentType_;
};

// The endpoint of the service in the given mode; empty when the service is unknown or has no
// endpoint in that mode. Reads the host settings only when an endpoint needs them.
std::string GatewayEndpoint(const std::string& service, bool development);

}  // namespace interchange
