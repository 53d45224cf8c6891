#include "interchange/ListaConvalidadaSoap.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "foundation/HttpSettings.h"
#include "interchange/SoapRegistry.h"
#include "platform/Program.h"
#include "platform/Settings.h"
#include "platform/XmlRead.h"

namespace interchange {

ESoapError::ESoapError(std::string url, std::string reason, std::string faultCode, std::string faultString)
    : std::runtime_error("Error de comunicación con " + url + ": " + reason),
      url_(std::move(url)),
      reason_(std::move(reason)),
      faultCode_(std::move(faultCode)),
      faultString_(std::move(faultString)) {}

namespace {

constexpr const char* kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char* kWsdlSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr const char* kSoapEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kServiceName = "ListaConvalidada";
constexpr const char* kPortName = "ListaConvalidadaSoapPort";
constexpr const char* kOperation = "Execute";

using DocPtr = platform::XmlDocPtr;

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
std::string S(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : std::string(); }

// Parses a document from a peer: no network access, no DTD loaded, no entity substituted; a
// document that declares a DTD is refused, so no entity it could declare is ever expanded.
DocPtr Checked(DocPtr doc, const std::string& url, const char* what) {
    if (!doc || !xmlDocGetRootElement(doc.get())) throw ESoapError(url, std::string(what) + " no es XML");
    if (doc->intSubset || doc->extSubset) {
        throw ESoapError(url, std::string(what) + " declara un tipo de documento (DTD), que no se acepta");
    }
    return doc;
}

DocPtr Parse(const std::string& text, const std::string& url, const char* what) {
    return Checked(platform::ReadXmlMemory(text), url, what);
}

// The service's answer, its bytes read as platform::ReadXmlAnswer says (the charset of its
// Content-Type, else its declaration, else UTF-8 or Windows-1252).
DocPtr ParseAnswer(const std::string& bytes, const std::string& charset, const std::string& url) {
    return Checked(platform::ReadXmlAnswer(bytes, charset), url, "la respuesta del servicio");
}

bool IsElement(xmlNodePtr node, const char* local, const char* ns = nullptr) {
    if (!node || node->type != XML_ELEMENT_NODE || !xmlStrEqual(node->name, X(local))) return false;
    return ns == nullptr || (node->ns && xmlStrEqual(node->ns->href, X(ns)));
}

xmlNodePtr FirstElement(xmlNodePtr parent) {
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) return child;
    }
    return nullptr;
}

xmlNodePtr Child(xmlNodePtr parent, const char* local, const char* ns = nullptr) {
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (IsElement(child, local, ns)) return child;
    }
    return nullptr;
}

// The child of `parent` named `local` in ns whose attribute "name" is `name`.
xmlNodePtr Named(xmlNodePtr parent, const char* local, const char* ns, const std::string& name) {
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next) {
        if (!IsElement(child, local, ns)) continue;
        xmlChar* value = xmlGetNoNsProp(child, X("name"));
        const bool match = value && name == reinterpret_cast<const char*>(value);
        xmlFree(value);
        if (match) return child;
    }
    return nullptr;
}

std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetNoNsProp(node, X(name));
    std::string text = S(value);
    xmlFree(value);
    return text;
}

std::string Text(xmlNodePtr node) {
    if (!node) return {};
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = S(value);
    xmlFree(value);
    return text;
}

struct QName {
    std::string nameSpace;
    std::string local;
};

// A qualified name written in an attribute of node, its prefix resolved where it stands.
QName Resolve(xmlDocPtr doc, xmlNodePtr node, const std::string& written) {
    const auto colon = written.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : written.substr(0, colon);
    QName name{{}, colon == std::string::npos ? written : written.substr(colon + 1)};
    xmlNsPtr ns = xmlSearchNs(doc, node, prefix.empty() ? nullptr : X(prefix.c_str()));
    if (ns) name.nameSpace = S(ns->href);
    return name;
}

bool IsNCName(const std::string& name) {
    return !name.empty() && xmlValidateNCName(X(name.c_str()), 0) == 0;
}

// The request element named by the message part: a qualified name whose prefix (when it has one)
// and local name are XML names without a colon, the prefix declared where it stands. Anything
// else would be written into the request as it stands and make it no XML at all.
QName RequestElement(xmlDocPtr doc, xmlNodePtr part, const std::string& written, const std::string& url) {
    const std::string name = foundation::TrimBlanks(written);
    const auto colon = name.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
    const std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
    const std::string refused = std::string("la operación ") + kOperation + " nombra el elemento \"" + written + "\"";
    if ((colon != std::string::npos && !IsNCName(prefix)) || !IsNCName(local)) {
        throw ESoapError(url, refused + ", que no es un nombre XML válido");
    }
    if (!prefix.empty() && !xmlSearchNs(doc, part, X(prefix.c_str()))) {
        throw ESoapError(url, refused + ", cuyo prefijo no está declarado");
    }
    QName resolved = Resolve(doc, part, name);
    // libxml2 writes a namespace name as it stands: markup or a control character in it would
    // break the request just the same. The namespace of the prefix "xml" (always declared) may
    // be bound to no other prefix nor be the default one, as the request would bind it.
    const auto unwritable = [](char c) {
        return c == '<' || c == '&' || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r');
    };
    if (resolved.nameSpace == reinterpret_cast<const char*>(XML_XML_NAMESPACE) ||
        std::any_of(resolved.nameSpace.begin(), resolved.nameSpace.end(), unwritable)) {
        throw ESoapError(url, refused + ", cuyo espacio de nombres no puede escribirse en XML");
    }
    return resolved;
}

// The element named by `attribute` of node (a QName) among the definitions' children `kind`.
xmlNodePtr Follow(xmlDocPtr doc, xmlNodePtr definitions, xmlNodePtr node, const char* attribute,
                  const char* kind, const std::string& url) {
    const std::string written = Attribute(node, attribute);
    const QName target = Resolve(doc, node, written);
    xmlNodePtr found = Named(definitions, kind, kWsdlNs, target.local);
    if (!found) {
        throw ESoapError(url, "la descripción del servicio no define " + std::string(kind) + " \"" + written + "\"");
    }
    return found;
}

Valor* ReadValor(xmlNodePtr node, ArrayOfValor& into) {
    auto valor = std::make_unique<Valor>();
    valor->Nombre = Text(Child(node, "Nombre"));
    valor->Valor = Text(Child(node, "Valor"));
    into.push_back(std::move(valor));
    return into.back().get();
}

void ReadValores(xmlNodePtr list, ArrayOfValor& into) {
    for (xmlNodePtr item = FirstElement(list); item; item = item->next) {
        if (item->type == XML_ELEMENT_NODE) ReadValor(item, into);
    }
}

std::unique_ptr<Resultado> ReadResultado(xmlNodePtr node) {
    auto resultado = std::make_unique<Resultado>();
    const std::string exito = foundation::TrimBlanks(Text(Child(node, "Exito")));
    resultado->Exito = exito == "true" || exito == "1";
    resultado->ExitoTipo = Text(Child(node, "ExitoTipo"));
    for (xmlNodePtr item = FirstElement(Child(node, "Mensajes")); item; item = item->next) {
        if (item->type != XML_ELEMENT_NODE) continue;
        auto mensaje = std::make_unique<Mensaje>();
        mensaje->Texto = Text(Child(item, "Texto"));
        mensaje->Tipo = Text(Child(item, "Tipo"));
        mensaje->Codigo = Text(Child(item, "Codigo"));
        ReadValores(Child(item, "Valores"), mensaje->Valores);
        resultado->Mensajes.push_back(std::move(mensaje));
    }
    ReadValores(Child(node, "Valores"), resultado->Valores);
    return resultado;
}

// The SOAP body of a parsed answer; nullptr when the document is no SOAP 1.1 envelope.
xmlNodePtr SoapBody(xmlDocPtr doc) {
    xmlNodePtr envelope = xmlDocGetRootElement(doc);
    if (!IsElement(envelope, "Envelope", kSoapEnvNs)) return nullptr;
    return Child(envelope, "Body", kSoapEnvNs);
}

// Throws the fault of a SOAP body when it holds one.
void ThrowFault(xmlNodePtr body, const std::string& url) {
    xmlNodePtr fault = FirstElement(body);
    if (!IsElement(fault, "Fault", kSoapEnvNs)) return;
    const std::string code = foundation::TrimBlanks(Text(Child(fault, "faultcode")));
    const std::string text = foundation::TrimBlanks(Text(Child(fault, "faultstring")));
    throw ESoapError(url, "el servicio respondió con un error SOAP" + (code.empty() ? "" : " (" + code + ")") +
                              ": " + text,
                     code, text);
}

}  // namespace

ListaConvalidadaEndpoint ReadListaConvalidadaWsdl(const std::string& wsdl, const std::string& url) {
    DocPtr doc = Parse(wsdl, url, "la descripción del servicio");
    xmlNodePtr definitions = xmlDocGetRootElement(doc.get());
    if (!IsElement(definitions, "definitions", kWsdlNs)) {
        throw ESoapError(url, "el documento no es una descripción de servicio (WSDL)");
    }
    xmlNodePtr service = Named(definitions, "service", kWsdlNs, kServiceName);
    if (!service) throw ESoapError(url, std::string("la descripción no tiene el servicio \"") + kServiceName + "\"");
    xmlNodePtr port = Named(service, "port", kWsdlNs, kPortName);
    if (!port) throw ESoapError(url, std::string("el servicio no tiene el puerto \"") + kPortName + "\"");
    ListaConvalidadaEndpoint endpoint;
    endpoint.address = foundation::TrimBlanks(Attribute(Child(port, "address", kWsdlSoapNs), "location"));
    if (endpoint.address.empty()) {
        throw ESoapError(url, std::string("el puerto \"") + kPortName + "\" no tiene dirección SOAP 1.1");
    }

    xmlNodePtr binding = Follow(doc.get(), definitions, port, "binding", "binding", url);
    xmlNodePtr portType = Follow(doc.get(), definitions, binding, "type", "portType", url);
    xmlNodePtr operation = Named(portType, "operation", kWsdlNs, kOperation);
    if (!operation) throw ESoapError(url, std::string("la descripción no tiene la operación ") + kOperation);
    xmlNodePtr message = Follow(doc.get(), definitions, Child(operation, "input", kWsdlNs), "message", "message", url);
    xmlNodePtr part = Child(message, "part", kWsdlNs);
    const std::string element = Attribute(part, "element");
    if (element.empty()) {
        throw ESoapError(url, std::string("la operación ") + kOperation + " no es de estilo document/literal");
    }
    const QName request = RequestElement(doc.get(), part, element, url);
    endpoint.requestElement = request.local;
    endpoint.requestNamespace = request.nameSpace;

    // Parameters are qualified when the request's schema says so (as such services write it);
    // a schema the description does not hold is taken as qualified too.
    for (xmlNodePtr schema = FirstElement(Child(definitions, "types", kWsdlNs)); schema; schema = schema->next) {
        if (IsElement(schema, "schema", kXsdNs) && Attribute(schema, "targetNamespace") == request.nameSpace) {
            endpoint.qualifiedParameters = Attribute(schema, "elementFormDefault") == "qualified";
            break;
        }
    }
    return endpoint;
}

std::string ExecuteEnvelope(const ListaConvalidadaEndpoint& endpoint, const std::string& lista) {
    DocPtr doc(xmlNewDoc(X("1.0")));
    xmlNodePtr envelope = xmlNewDocNode(doc.get(), nullptr, X("Envelope"), nullptr);
    xmlDocSetRootElement(doc.get(), envelope);
    xmlNsPtr soap = xmlNewNs(envelope, X(kSoapEnvNs), X("SOAP-ENV"));
    xmlSetNs(envelope, soap);
    xmlNodePtr body = xmlNewChild(envelope, soap, X("Body"), nullptr);
    xmlNodePtr request = xmlNewChild(body, nullptr, X(endpoint.requestElement.c_str()), nullptr);
    xmlNsPtr ns = nullptr;
    if (!endpoint.requestNamespace.empty()) {
        // Qualified parameters share the default namespace; unqualified ones need the request
        // element's namespace under a prefix so they themselves stay in none.
        ns = xmlNewNs(request, X(endpoint.requestNamespace.c_str()),
                      endpoint.qualifiedParameters ? nullptr : X("ns1"));
        xmlSetNs(request, ns);
    }
    // The text is escaped, carriage returns included, so the document arrives as it was signed.
    xmlNodePtr parameter = xmlNewTextChild(request, ns, X("Lista"), X(lista.c_str()));
    if (!endpoint.qualifiedParameters) xmlSetNs(parameter, nullptr);  // a child would inherit it

    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &bytes, &size, "UTF-8");
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return text;
}

std::unique_ptr<Resultado> ReadExecuteAnswer(const std::string& answer, const std::string& url,
                                             const std::string& charset) {
    DocPtr doc = ParseAnswer(answer, charset, url);
    xmlNodePtr body = SoapBody(doc.get());
    if (!body) throw ESoapError(url, "la respuesta del servicio no es un mensaje SOAP");
    ThrowFault(body, url);
    xmlNodePtr response = FirstElement(body);
    if (!response) throw ESoapError(url, "la respuesta del servicio está vacía");
    // The response element wraps the result; a result written directly in it is read too.
    xmlNodePtr result = Child(response, "Exito") ? response : FirstElement(response);
    if (!result || !Child(result, "Exito")) throw ESoapError(url, "la respuesta del servicio no trae el resultado");
    return ReadResultado(result);
}

TListaConvalidadaSoap::TListaConvalidadaSoap(std::string wsdlUrl, platform::HttpOptions options)
    : wsdlUrl_(std::move(wsdlUrl)), options_(std::move(options)) {}

std::unique_ptr<Resultado> TListaConvalidadaSoap::Execute(const std::string& Lista) {
    RegistrarListaConvalidada();
    const platform::HttpResponse description = platform::HttpGet(wsdlUrl_, options_);
    const ListaConvalidadaEndpoint endpoint = ReadListaConvalidadaWsdl(description.body, wsdlUrl_);
    const std::string action = InvRegistry().SoapAction("ListaConvalidadaSoapPort", kOperation);
    const std::string envelope = ExecuteEnvelope(endpoint, Lista);
    platform::HttpResponse answer;
    try {
        answer = platform::HttpPost(endpoint.address, envelope, "text/xml", options_,
                                    {{"SOAPAction", "\"" + action + "\""}});
    } catch (const platform::HttpError& error) {
        // A fault travels in an answer of status 500: its fault string says more than the status.
        if (error.kind() == platform::HttpError::Kind::Status && !error.body().empty()) {
            try {
                // The error carries no Content-Type: the body says how it is written, if at all.
                DocPtr doc = ParseAnswer(error.body(), "", endpoint.address);
                if (xmlNodePtr body = SoapBody(doc.get())) ThrowFault(body, endpoint.address);
            } catch (const ESoapError& fault) {
                if (!fault.faultString().empty() || !fault.faultCode().empty()) throw;
            }
        }
        throw;
    }
    return ReadExecuteAnswer(answer.body, endpoint.address, platform::HttpCharset(answer.contentType));
}

std::string ListaConvalidadaWsdlUrl() {
    return foundation::MachineSettingBaseUrl(kAnpWebHostSetting, "https") + kListaConvalidadaWsdlPath;
}

platform::HttpOptions ListaConvalidadaHttpOptions() {
    platform::HttpOptions options = foundation::HttpOptionsFromSettings();
    if (platform::ProgramName().empty()) return options;
    const std::string key = foundation::SettingsKey();
    options.caFile = foundation::TrimBlanks(foundation::ReadRegistryString(platform::Hive::LocalMachine, key, kAnpCaFileSetting));
    // Stored as the integer 1 or the text "1"; anything else leaves certificates checked.
    options.acceptInvalidCertificates = foundation::MachineSettingNumber(kAnpAcceptInvalidCertificatesSetting) == 1;
    return options;
}

}  // namespace interchange
