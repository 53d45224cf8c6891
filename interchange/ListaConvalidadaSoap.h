#pragma once
// The SOAP 1.1 client of the port authority's list service, on libcurl and libxml2. Execute
// fetches the service description, takes from it the address of service "ListaConvalidada",
// port "ListaConvalidadaSoapPort", and the request element of operation Execute, and posts a
// document/literal envelope (UTF-8 declared in the envelope, content type "text/xml" without a
// charset, the registered SOAP action). Both documents are parsed without network access and
// without a DTD, so no entity is ever expanded; the answer is read in the charset its
// Content-Type names, as ReadExecuteAnswer says. Every failure throws: platform::HttpError for
// the transport and for an error status without a SOAP fault, ESoapError (naming the URL) for a
// SOAP fault or a document that is not what it should be.

#include <memory>
#include <stdexcept>
#include <string>

#include "interchange/awsconvalidada.h"
#include "platform/HttpClient.h"

namespace interchange {

class ESoapError : public std::runtime_error {
public:
    // faultString empty: the document itself is at fault (reason says how).
    ESoapError(std::string url, std::string reason, std::string faultCode = {}, std::string faultString = {});
    const std::string& url() const { return url_; }
    const std::string& reason() const { return reason_; }
    const std::string& faultCode() const { return faultCode_; }
    const std::string& faultString() const { return faultString_; }

private:
    std::string url_;
    std::string reason_;
    std::string faultCode_;
    std::string faultString_;
};

// The path of the service description on the port authority's web host.
inline constexpr const char* kListaConvalidadaWsdlPath = "/ListaConvalidada/aListaConvalidada.aspx?wsdl";

// What the client takes from the service description.
struct ListaConvalidadaEndpoint {
    std::string address;           // where Execute is posted
    std::string requestElement;    // the request's element: local name ...
    std::string requestNamespace;  // ... and namespace
    bool qualifiedParameters = true;  // the parameters in that namespace (elementFormDefault)
};

// Reads the service description fetched from url. Throws ESoapError naming url when it is not
// XML, not a service description, or lacks the service, the port, its address or the operation,
// or when the request element it names (prefix, local name or namespace) cannot be written as XML.
ListaConvalidadaEndpoint ReadListaConvalidadaWsdl(const std::string& wsdl, const std::string& url);

// The request envelope of Execute for the endpoint (the declaration names UTF-8).
std::string ExecuteEnvelope(const ListaConvalidadaEndpoint& endpoint, const std::string& lista);

// Reads the answer posted back from url: its Resultado, or ESoapError for a SOAP fault (its fault
// string) or an answer that is not a SOAP message. The bytes are read in `charset` (that of the
// answer's Content-Type, platform::HttpCharset; empty for none), else as the answer declares,
// else as UTF-8 or, when they are not UTF-8, Windows-1252 (platform::ReadXmlAnswer).
std::unique_ptr<Resultado> ReadExecuteAnswer(const std::string& answer, const std::string& url,
                                             const std::string& charset);

class TListaConvalidadaSoap : public ListaConvalidadaSoapPort {
public:
    // wsdlUrl: the full address of the service description.
    TListaConvalidadaSoap(std::string wsdlUrl, platform::HttpOptions options);
    std::unique_ptr<Resultado> Execute(const std::string& Lista) override;

private:
    std::string wsdlUrl_;
    platform::HttpOptions options_;
};

// Machine settings of the port authority (under the program's key).
inline constexpr const char* kAnpWebHostSetting = "AnpWebHost";        // "https://host[:port]"
inline constexpr const char* kAnpCaFileSetting = "AnpCaFile";          // extra CA certificates (PEM)
inline constexpr const char* kAnpAcceptInvalidCertificatesSetting = "AnpAcceptInvalidCertificates";  // 1: on

// The address of the service description on the configured web host. Throws
// std::runtime_error naming the setting when the host is not configured.
std::string ListaConvalidadaWsdlUrl();
// The HTTP options of the service: those of every request plus the CA file and the switch
// that accepts invalid certificates (off unless it is 1).
platform::HttpOptions ListaConvalidadaHttpOptions();

}  // namespace interchange
