/*
 * Serves a WSDL description and canned SOAP answers over a LoopbackHttp for tests of a
 * list-submission client, and reads back what was posted. ListaConvalidadaWsdl, ExecuteAnswer and
 * SoapFault build the texts. ListaConvalidadaPeer holds the current description and answer under a
 * mutex, so the test thread can change them while the server thread serves. GET gets the
 * description and POST gets the stored status and body, and LoopbackHttp records both.
 * ReadPostedLista then takes the request element and its first child out of a recorded POST body.
 */
#pragma once
// A loopback stand-in for the port authority's list service: it serves the service description
// under the service's path and answers Execute with what the test says. Header-only, for the
// interchange and application tests.

#include <httplib.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/XmlRead.h"
#include "support/LoopbackHttp.h"

namespace testsupport {

// A service description in the style such services publish: document/literal, a schema with
// elementFormDefault="qualified" in the namespace "ListasConvalidadas", the SOAP 1.1 port at
// `address` (and a SOAP 1.2 port elsewhere, which must not be taken).
inline std::string ListaConvalidadaWsdl(const std::string& address, bool qualified = true) {
    // `qualified` only switches elementFormDefault. `address` is spliced unescaped into the SOAP
    // 1.1 port's location, so it must be plain URL text without quotes or ampersands, while the
    // SOAP 1.2 port listed first always names a fixed loopback address.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<definitions name="ListaConvalidada" targetNamespace="ListasConvalidadas" xmlns:wsdlns="ListasConvalidadas" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="ListasConvalidadas" xmlns="http://schemas.xmlsoap.org/wsdl/">
  <types>
    <schema targetNamespace="ListasConvalidadas" xmlns="http://www.w3.org/2001/XMLSchema" xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" elementFormDefault=")" +
           std::string(qualified ? "qualified" : "unqualified") + R"(">
      <complexType name="Resultado"><all>
        <element name="Exito" type="xsd:boolean"/><element name="ExitoTipo" type="xsd:string"/>
        <element name="Mensajes" type="tns:ArrayOfMensaje"/><element name="Valores" type="tns:ArrayOfValor"/>
      </all></complexType>
      <element name="ListaConvalidada.Execute"><complexType><sequence>
        <element minOccurs="1" maxOccurs="1" name="Lista" type="xsd:string"/>
      </sequence></complexType></element>
      <element name="ListaConvalidada.ExecuteResponse"><complexType><sequence>
        <element minOccurs="1" maxOccurs="1" name="Resultado" type="tns:Resultado"/>
      </sequence></complexType></element>
    </schema>
  </types>
  <message name="ListaConvalidada.ExecuteSoapIn"><part name="parameters" element="tns:ListaConvalidada.Execute"/></message>
  <message name="ListaConvalidada.ExecuteSoapOut"><part name="parameters" element="tns:ListaConvalidada.ExecuteResponse"/></message>
  <portType name="ListaConvalidadaSoapPort">
    <operation name="Execute">
      <input message="wsdlns:ListaConvalidada.ExecuteSoapIn"/>
      <output message="wsdlns:ListaConvalidada.ExecuteSoapOut"/>
    </operation>
  </portType>
  <binding name="ListaConvalidadaSoapBinding" type="wsdlns:ListaConvalidadaSoapPort">
    <soap:binding style="document" transport="http://schemas.xmlsoap.org/soap/http"/>
    <operation name="Execute">
      <soap:operation soapAction="ListasConvalidadasaction/ALISTACONVALIDADA.Execute"/>
      <input><soap:body use="literal"/></input><output><soap:body use="literal"/></output>
    </operation>
  </binding>
  <service name="ListaConvalidada">
    <port name="ListaConvalidadaSoap12Port" binding="wsdlns:ListaConvalidadaSoapBinding">
      <soap12:address location="http://127.0.0.1:9/wrong-soap12"/>
    </port>
    <port name="ListaConvalidadaSoapPort" binding="wsdlns:ListaConvalidadaSoapBinding">
      <soap:address location=")" +
           address + R"("/>
    </port>
  </service>
</definitions>
)";
}

// The three fields are written as they stand into the Texto, Tipo and Codigo elements of one
// Mensaje.
struct MensajeAnp {
    std::string texto, tipo, codigo;
};

// The answer envelope of Execute.
inline std::string ExecuteAnswer(bool exito, const std::vector<MensajeAnp>& mensajes = {}) {
    // With exito false, Exito is false and ExitoTipo is ERR. Every Mensaje also carries one fixed
    // Valores entry, and nothing is escaped, so message fields must already be valid XML text.
    std::string text = R"(<?xml version="1.0" encoding="utf-8"?>)"
                       R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
                       R"(<SOAP-ENV:Body><ListaConvalidada.ExecuteResponse xmlns="ListasConvalidadas"><Resultado>)";
    text += std::string("<Exito>") + (exito ? "true" : "false") + "</Exito><ExitoTipo>" + (exito ? "OK" : "ERR") +
            "</ExitoTipo><Mensajes>";
    for (const auto& m : mensajes) {
        text += "<Mensaje><Texto>" + m.texto + "</Texto><Tipo>" + m.tipo + "</Tipo><Codigo>" + m.codigo +
                "</Codigo><Valores><Valor><Nombre>campo</Nombre><Valor>x</Valor></Valor></Valores></Mensaje>";
    }
    text += "</Mensajes><Valores/></Resultado></ListaConvalidada.ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return text;
}

// Gives only the SOAP 1.1 fault body; the HTTP status it goes out with is whatever Answer sets.
inline std::string SoapFault(const std::string& code, const std::string& text) {
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>)"
           R"(<SOAP-ENV:Fault><faultcode>)" +
           code + "</faultcode><faultstring>" + text + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// This path serves the description and builds address(), but POSTs are answered whatever their
// path.
inline constexpr const char* kWsdlPath = "/ListaConvalidada/aListaConvalidada.aspx";

// The peer: GET of the service path with "?wsdl" gives the description (pointing back at the
// peer unless told otherwise); POST answers with `status` and `answer`.
class ListaConvalidadaPeer {
public:
    // Both constructors send every request LoopbackHttp receives to Serve; the second serves HTTPS
    // with the given PEM certificate and key.
    ListaConvalidadaPeer() : http_([this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); }) {}
    ListaConvalidadaPeer(const std::string& cert, const std::string& key)
        : http_(cert, key, [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); }) {}

    // Replaces status, body and content type for every later POST, under the same mutex Serve
    // holds.
    void Answer(int status, std::string body, std::string contentType = "text/xml; charset=utf-8") {
        std::lock_guard lock(mutex_);
        status_ = status;
        answer_ = std::move(body);
        answerType_ = std::move(contentType);
    }
    // An empty text makes Serve fall back to the generated description pointing at this peer.
    void Description(std::string wsdl) {
        std::lock_guard lock(mutex_);
        wsdl_ = std::move(wsdl);
    }
    std::string base() const { return http_.base(); }
    std::string address() const { return http_.base() + kWsdlPath; }
    std::vector<RecordedRequest> Requests() const { return http_.Requests(); }
    // Keeps only POSTs from the recorded requests, in arrival order, so GETs of the description do
    // not count.
    std::vector<RecordedRequest> Posts() const {
        std::vector<RecordedRequest> posts;
        for (auto& r : http_.Requests()) {
            if (r.method == "POST") posts.push_back(r);
        }
        return posts;
    }

private:
    // Only GET and POST reach here, because LoopbackHttp registers no other methods, so anything
    // that is not GET is treated as the Execute call. The SOAPAction and body are not checked.
    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        if (req.method == "GET") {
            // A GET of another path, or of this path without a wsdl parameter, gets 404 and no
            // body.
            if (req.path != kWsdlPath || !req.has_param("wsdl")) {
                res.status = 404;
                return;
            }
            res.set_content(wsdl_.empty() ? ListaConvalidadaWsdl(address()) : wsdl_, "text/xml; charset=utf-8");
            return;
        }
        res.status = status_;
        res.set_content(answer_, answerType_.c_str());
    }

    LoopbackHttp http_;
    mutable std::mutex mutex_;
    std::string wsdl_;
    int status_ = 200;
    // Until Answer is called, POSTs get 200 and a successful result with no messages.
    std::string answer_ = ExecuteAnswer(true);
    std::string answerType_ = "text/xml; charset=utf-8";
};

// The text of the element "Lista" of a posted envelope (UTF-8), and the request element's
// namespace and local name.
struct PostedLista {
    // True only when the whole chain root, body, request and Lista element was found; otherwise
    // every other field stays empty.
    bool parsed = false;
    std::string requestElement;
    std::string requestNamespace;
    std::string listaNamespace;
    std::string lista;
};

// Takes the first element child at each level: the envelope, its first child as the body, that
// child's first child as the request, and then its first child as Lista. An envelope with a Header
// before the Body therefore reads the Header as the body.
inline PostedLista ReadPostedLista(const std::string& envelope) {
    PostedLista posted;
    const platform::XmlDocPtr doc = platform::ReadXmlMemory(envelope);
    if (!doc) return posted;
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr body = root ? xmlFirstElementChild(root) : nullptr;
    xmlNodePtr request = body ? xmlFirstElementChild(body) : nullptr;
    xmlNodePtr lista = request ? xmlFirstElementChild(request) : nullptr;
    if (!lista) return posted;
    posted.parsed = true;
    posted.requestElement = reinterpret_cast<const char*>(request->name);
    if (request->ns) posted.requestNamespace = reinterpret_cast<const char*>(request->ns->href);
    if (lista->ns) posted.listaNamespace = reinterpret_cast<const char*>(lista->ns->href);
    // xmlNodeGetContent joins the text of all descendants into a buffer owned by the caller; it is
    // copied into `lista` before xmlFree.
    xmlChar* text = xmlNodeGetContent(lista);
    posted.lista = reinterpret_cast<const char*>(text);
    xmlFree(text);
    return posted;
}

}  // namespace testsupport
