// The port authority's list service: the registrations, and the SOAP client against a loopback
// peer (plain HTTP and HTTPS with a certificate of its own).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/AppSettings.h"
#include "interchange/ListaConvalidadaSoap.h"
#include "interchange/SoapFirmaCorreo.h"
#include "interchange/SoapFirmaQuelvar.h"
#include "interchange/SoapRegistry.h"
#include "interchange/awsconvalidada.h"
#include "platform/Settings.h"
#include "support/ListaConvalidadaPeer.h"
#include "support/OdbcSandbox.h"
#include "support/TestCertificates.h"

namespace {

using interchange::ESoapError;
using interchange::TListaConvalidadaSoap;
using testsupport::ExecuteAnswer;
using testsupport::ListaConvalidadaPeer;

// Short timeouts keep a test that meets a dead or silent peer from hanging.
platform::HttpOptions Fast() {
    platform::HttpOptions options;
    options.connectTimeoutSeconds = 5;
    options.idleTimeoutSeconds = 5;
    return options;
}

// The description URL on the loopback peer; the client fetches it before posting.
std::string WsdlUrl(const ListaConvalidadaPeer& peer) { return peer.base() + interchange::kListaConvalidadaWsdlPath; }

TEST(SoapRegistryTest, ListaConvalidadaAndTheSigningInterfacesAreRegisteredAsDeclared) {
    interchange::RegistrarServiciosSoap();
    interchange::RegistrarServiciosSoap();  // a second call registers nothing twice
    // Exactly three interfaces: the list service and the two signing services.
    const auto interfaces = interchange::InvRegistry().Interfaces();
    ASSERT_EQ(interfaces.size(), 3u);

    // The list service is document style, with one operation, Execute, whose single parameter is
    // Lista.
    const auto lista = interchange::InvRegistry().Find("ListaConvalidadaSoapPort");
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->unit, "awsconvalidada");
    EXPECT_EQ(lista->nameSpace, "ListasConvalidadas");
    EXPECT_EQ(lista->encoding, "utf-8");
    EXPECT_EQ(lista->soapAction, "ListasConvalidadasaction/ALISTACONVALIDADA.Execute");
    EXPECT_EQ(lista->style, interchange::SoapInvokeStyle::Document);
    ASSERT_EQ(lista->operations.size(), 1u);
    EXPECT_EQ(lista->operations[0].name, "Execute");
    EXPECT_EQ(lista->operations[0].parameters, std::vector<std::string>{"Lista"});

    // The signing service writes its encoding in upper case, and its action is urn: followed by
    // the operation name.
    const auto firma = interchange::InvRegistry().Find("FirmaPortType");
    ASSERT_TRUE(firma);
    EXPECT_EQ(firma->unit, "SoapFirmaCorreo");
    EXPECT_EQ(firma->encoding, "UTF-8");
    EXPECT_EQ(firma->style, interchange::SoapInvokeStyle::Document);
    EXPECT_EQ(interchange::InvRegistry().SoapAction("FirmaPortType", "firmarArchivo"), "urn:firmarArchivo");
    ASSERT_EQ(firma->operations.size(), 2u);
    EXPECT_EQ(firma->operations[0].name, "decirHola");

    // This one has no encoding and the default style, and its action is its namespace, a #, and
    // the operation name.
    const auto quelvar = interchange::InvRegistry().Find("IGetFirmaPortType");
    ASSERT_TRUE(quelvar);
    EXPECT_EQ(quelvar->unit, "SoapFirmaQuelvar");
    EXPECT_EQ(quelvar->nameSpace, "urn:GetFirmaPortTypeIntf-IGetFirmaPortType");
    EXPECT_EQ(quelvar->encoding, "");
    EXPECT_EQ(quelvar->style, interchange::SoapInvokeStyle::Default);
    EXPECT_EQ(interchange::InvRegistry().SoapAction("IGetFirmaPortType", "Crear_Parametros"),
              "urn:GetFirmaPortTypeIntf-IGetFirmaPortType#Crear_Parametros");
    ASSERT_EQ(quelvar->operations.size(), 2u);
    EXPECT_EQ(quelvar->operations[1].parameters, (std::vector<std::string>{"inputFile", "password"}));

    // Every registered remotable type is in the list service's namespace, and its XML name equals
    // its type name; they are listed in registration order.
    std::vector<std::string> types;
    for (const auto& type : interchange::RemClassRegistry().Types()) {
        EXPECT_EQ(type.nameSpace, "ListasConvalidadas");
        EXPECT_EQ(type.xmlName, type.typeName);
        types.push_back(type.typeName);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"Valor", "ArrayOfValor", "Mensaje", "ArrayOfMensaje", "Resultado"}));
}

// Answer objects that write their name into a shared log when they are destroyed: a leak leaves
// a name out, a double release writes one twice.
using Bajas = std::vector<std::string>;

// Logs its name when destroyed; releasing the rest is left to the base type.
struct ValorContado : interchange::Valor {
    ValorContado(Bajas& bajas, std::string nombre) : bajas_(bajas), nombre_(std::move(nombre)) {}
    ~ValorContado() override { bajas_.push_back(nombre_); }
    Bajas& bajas_;
    std::string nombre_;
};

struct MensajeContado : interchange::Mensaje {
    MensajeContado(Bajas& bajas, std::string nombre) : bajas_(bajas), nombre_(std::move(nombre)) {}
    ~MensajeContado() override { bajas_.push_back(nombre_); }  // runs before Mensaje releases its values
    Bajas& bajas_;
    std::string nombre_;
};

// Null slots sit among real objects at both levels, and releasing must pass over them without
// logging anything.
TEST(ListaConvalidadaTypesTest, AResultadoOwnsItsMessagesAndValuesEmptySlotsIncluded) {
    Bajas bajas;
    auto resultado = std::make_unique<interchange::Resultado>();
    auto primero = std::make_unique<MensajeContado>(bajas, "mensaje 1");
    // Valores holds owning pointers, so an empty slot is a null pointer.
    primero->Valores.push_back(nullptr);
    primero->Valores.push_back(std::make_unique<ValorContado>(bajas, "valor 1.1"));
    primero->Valores.push_back(nullptr);
    primero->Valores.push_back(std::make_unique<ValorContado>(bajas, "valor 1.2"));
    resultado->Mensajes.push_back(std::move(primero));
    resultado->Mensajes.push_back(nullptr);
    resultado->Mensajes.push_back(std::make_unique<MensajeContado>(bajas, "mensaje 2"));
    resultado->Valores.push_back(nullptr);
    resultado->Valores.push_back(std::make_unique<ValorContado>(bajas, "valor r"));
    // Building only moves each object into the tree, so nothing has been destroyed yet.
    EXPECT_TRUE(bajas.empty());

    // Releasing the result must release the whole tree beneath it.
    resultado.reset();
    // Each owned object exactly once, messages (each before its values) before the result's values.
    EXPECT_EQ(bajas, (Bajas{"mensaje 1", "valor 1.1", "valor 1.2", "mensaje 2", "valor r"}));
}

// What the client posts: the SOAP action, the content type, the declaration, the request element
// and its one parameter, with the list exactly as given (line breaks and accents included).
TEST(ListaConvalidadaSoapTest, PostsADocumentLiteralEnvelopeWithTheRegisteredActionAndReadsAnAcceptedList) {
    // The list carries a DOCTYPE, CRLF line breaks, an accent, an ampersand and angle brackets,
    // and all of them must arrive unchanged.
    ListaConvalidadaPeer peer;
    const std::string lista = "<!DOCTYPE LISTAS SYSTEM \"listas.dtd\">\r\n<LISTAS>\r\n<CONOBS>Año & <más></CONOBS>\r\n</LISTAS>";
    TListaConvalidadaSoap client(WsdlUrl(peer), Fast());
    const auto resultado = client.Execute(lista);
    ASSERT_TRUE(resultado);
    EXPECT_TRUE(resultado->Exito);
    EXPECT_EQ(resultado->ExitoTipo, "OK");

    const auto requests = peer.Requests();
    // First the GET of the description, then the single POST.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    const auto& post = requests[1];
    EXPECT_EQ(post.method, "POST");
    // The POST goes to the address the description names, which on this peer is the description's
    // own path.
    EXPECT_EQ(post.path, testsupport::kWsdlPath);
    // The SOAP action comes from the registration and is sent in double quotes.
    EXPECT_EQ(post.Header("SOAPAction"), "\"ListasConvalidadasaction/ALISTACONVALIDADA.Execute\"");
    EXPECT_EQ(post.Header("Content-Type"), "text/xml");
    EXPECT_EQ(post.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << post.body;
    const auto posted = testsupport::ReadPostedLista(post.body);
    ASSERT_TRUE(posted.parsed) << post.body;
    EXPECT_EQ(posted.requestElement, "ListaConvalidada.Execute");
    EXPECT_EQ(posted.requestNamespace, "ListasConvalidadas");
    EXPECT_EQ(posted.listaNamespace, "ListasConvalidadas");
    // Read back out of the posted envelope, the list equals what was given.
    EXPECT_EQ(posted.lista, lista);
}

// What a peer serving the description got when "<LISTAS/>" was sent; empty unless it got one post.
testsupport::PostedLista PostedWith(ListaConvalidadaPeer& peer, std::string wsdl) {
    // Sets what the peer serves as the description, so this call uses the given WSDL.
    peer.Description(std::move(wsdl));
    TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
    const auto posts = peer.Posts();
    EXPECT_EQ(posts.size(), 1u);
    // An empty record comes back when the count is wrong, so the caller's comparisons fail instead
    // of indexing past the end.
    return posts.size() == 1 ? testsupport::ReadPostedLista(posts[0].body) : testsupport::PostedLista{};
}

TEST(ListaConvalidadaSoapTest, UnqualifiedParametersStayOutsideTheRequestNamespace) {
    ListaConvalidadaPeer peer;
    // With qualified set to false, the parameter is written outside any namespace, while the
    // request element keeps its own.
    const auto posted = PostedWith(peer, testsupport::ListaConvalidadaWsdl(peer.address(), /*qualified=*/false));
    EXPECT_EQ(posted.requestNamespace, "ListasConvalidadas");
    EXPECT_EQ(posted.listaNamespace, "");
    EXPECT_EQ(posted.lista, "<LISTAS/>");
}

TEST(ListaConvalidadaSoapTest, ARefusedListBringsItsMessagesInOrder) {
    ListaConvalidadaPeer peer;
    // Two messages in a refused answer; the checks below show that the helper gives the first one
    // a value named campo holding x.
    peer.Answer(200, ExecuteAnswer(false, {{"Contenedor sin precinto", "E", "101"}, {"Peso fuera de rango", "A", "7"}}));
    const auto resultado = TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
    EXPECT_FALSE(resultado->Exito);
    ASSERT_EQ(resultado->Mensajes.size(), 2u);
    EXPECT_EQ(resultado->Mensajes[0]->Texto, "Contenedor sin precinto");
    EXPECT_EQ(resultado->Mensajes[0]->Tipo, "E");
    EXPECT_EQ(resultado->Mensajes[0]->Codigo, "101");
    ASSERT_EQ(resultado->Mensajes[0]->Valores.size(), 1u);
    EXPECT_EQ(resultado->Mensajes[0]->Valores[0]->Nombre, "campo");
    EXPECT_EQ(resultado->Mensajes[0]->Valores[0]->Valor, "x");
    EXPECT_EQ(resultado->Mensajes[1]->Texto, "Peso fuera de rango");

    // A refused answer without messages gives an empty list, not a list with an empty slot.
    peer.Answer(200, ExecuteAnswer(false));
    const auto sinMensajes = TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
    EXPECT_FALSE(sinMensajes->Exito);
    EXPECT_TRUE(sinMensajes->Mensajes.empty());
}

// A refused list's answer whose message goes beyond ASCII, written as the peer writes it: the
// charset of its Content-Type counts first, then its declaration, then UTF-8 or Windows-1252.
TEST(ListaConvalidadaSoapTest, TheAnswerIsReadInTheCharsetItsContentTypeNames) {
    // Builds a refused answer whose one message text is the given bytes, after an optional XML
    // declaration.
    const auto answer = [](const std::string& declaration, const std::string& texto) {
        return declaration +
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
               "<ListaConvalidada.ExecuteResponse xmlns=\"ListasConvalidadas\"><Resultado><Exito>false</Exito>"
               "<ExitoTipo>ERR</ExitoTipo><Mensajes><Mensaje><Texto>" +
               texto +
               "</Texto><Tipo>E</Tipo><Codigo>12</Codigo></Mensaje></Mensajes></Resultado>"
               "</ListaConvalidada.ExecuteResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    };
    const std::string utf8Declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string latin1Declared = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    struct Case {
        const char* what;
        std::string contentType;
        std::string body;
        std::string texto;  // UTF-8
    };
    // Each case gives the Content-Type, the raw bytes sent and the UTF-8 text the message must
    // decode to; the last two show the charset winning over a contrary declaration.
    const std::vector<Case> cases = {
        {"ISO-8859-1 by its charset, no declaration", "text/xml; charset=ISO-8859-1",
         answer("", "Escala inv\xE1lida: se\xF1" "al \xBA"), "Escala inválida: señal º"},
        {"the charset quoted, in other letter case", "text/xml; Charset=\"iso-8859-1\"",
         answer("", "Escala inv\xE1lida"), "Escala inválida"},
        {"Windows-1252 saying neither", "text/xml",
         answer("", "\x93" "Escala inv\xE1lida\x94 \x80"), "“Escala inválida” €"},
        {"UTF-8 by its charset", "text/xml; charset=utf-8", answer("", "Escala inv\xC3\xA1lida \xE2\x82\xAC"),
         "Escala inválida €"},
        {"UTF-8 saying neither", "text/xml", answer("", "Escala inv\xC3\xA1lida"), "Escala inválida"},
        {"ISO-8859-1 by its declaration", "text/xml", answer(latin1Declared, "Escala inv\xE1lida"),
         "Escala inválida"},
        {"the charset over a declaration of UTF-8", "text/xml; charset=ISO-8859-1",
         answer(utf8Declared, "Escala inv\xE1lida"), "Escala inválida"},
        {"the charset over a declaration of ISO-8859-1", "text/xml; charset=utf-8",
         answer(latin1Declared, "Escala inv\xC3\xA1lida"), "Escala inválida"},
    };
    // One peer is reused, with its answer set afresh for each case.
    ListaConvalidadaPeer peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.Answer(200, c.body, c.contentType);
        std::unique_ptr<interchange::Resultado> resultado;
        // An exception counts as this case's failure and the loop goes on, so one bad case does
        // not hide the rest.
        try {
            resultado = TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        EXPECT_FALSE(resultado->Exito);
        ASSERT_EQ(resultado->Mensajes.size(), 1u);
        EXPECT_EQ(resultado->Mensajes[0]->Texto, c.texto);
        EXPECT_EQ(resultado->Mensajes[0]->Codigo, "12");
    }

    // A fault in an answer of status 500 (whose Content-Type the client does not keep) in
    // ISO-8859-1 without a declaration still gives its fault string.
    peer.Answer(500,
                "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Escala inv\xE1lida</faultstring>"
                "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                "text/xml; charset=ISO-8859-1");
    try {
        TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
        ADD_FAILURE() << "no error";
    } catch (const ESoapError& error) {
        // The fault string comes back decoded, with the accented letter as UTF-8.
        EXPECT_EQ(error.faultString(), "Escala inválida");
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
}

TEST(ListaConvalidadaSoapTest, ASoapFaultIsAnErrorWithItsFaultStringInA500OrA200Answer) {
    ListaConvalidadaPeer peer;
    // The same fault is an error whether it comes with status 500 or 200.
    for (int status : {500, 200}) {
        peer.Answer(status, testsupport::SoapFault("SOAP-ENV:Server", "Lista mal formada en linea 3"));
        try {
            TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
            ADD_FAILURE() << "no error for status " << status;
        } catch (const ESoapError& error) {
            EXPECT_EQ(error.faultString(), "Lista mal formada en linea 3");
            EXPECT_EQ(error.faultCode(), "SOAP-ENV:Server");
            // The error names the address the list was posted to, not the description URL.
            EXPECT_EQ(error.url(), peer.address());
            EXPECT_NE(std::string(error.what()).find("Lista mal formada en linea 3"), std::string::npos);
            EXPECT_NE(std::string(error.what()).find(peer.address()), std::string::npos);
        }
    }
}

// Answers and descriptions that are not what they should be: each an error naming the URL.
TEST(ListaConvalidadaSoapTest, EveryBadAnswerIsAnErrorNamingTheUrl) {
    // inDescription decides whether the bad body replaces the description or the answer to the
    // post.
    struct Case {
        const char* name;
        bool inDescription;
        int status;
        std::string body;
        std::string reason;  // part of the message
    };
    // A DTD is refused both in an answer and in a description.
    const std::vector<Case> cases = {
        {"answer not XML", false, 200, "<html><body>Mantenimiento", "no es XML"},
        {"answer not SOAP", false, 200, "<Resultado><Exito>true</Exito></Resultado>", "no es un mensaje SOAP"},
        {"answer without result", false, 200,
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><R/></s:Body></s:Envelope>",
         "no trae el resultado"},
        {"answer with a DTD", false, 200,
         "<!DOCTYPE s:Envelope [<!ENTITY x \"true\">]><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<s:Body><R><Resultado><Exito>&x;</Exito></Resultado></R></s:Body></s:Envelope>",
         "DTD"},
        {"500 without fault", false, 500, "Internal error", "500"},
        {"description not XML", true, 200, "<html>", "no es XML"},
        {"description not WSDL", true, 200, "<html><body/></html>", "no es una descripción de servicio"},
        {"description with entities", true, 200,
         "<!DOCTYPE d [<!ENTITY a \"http://127.0.0.1:9/\">]><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"/>",
         "DTD"},
        {"description without the port", true, 200,
         "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"><service name=\"ListaConvalidada\"/></definitions>",
         "ListaConvalidadaSoapPort"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh peer, so its posts count alone.
        ListaConvalidadaPeer peer;
        if (c.inDescription) {
            peer.Description(c.body);
        } else {
            peer.Answer(c.status, c.body);
        }
        try {
            TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& error) {
            const std::string what = error.what();
            // A bad description names the description URL, while a bad answer names the address
            // the list was posted to.
            const std::string url = c.inDescription ? WsdlUrl(peer) : peer.address();
            EXPECT_NE(what.find(url), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << c.name << ": " << what;
        }
        if (c.inDescription) {
            // A bad description stops the client before it posts anything.
            EXPECT_TRUE(peer.Posts().empty()) << c.name;
        }
    }
}

// A description whose request element, or its prefix, is no XML name would give a request that
// is no XML: it is refused before anything is posted.
TEST(ListaConvalidadaSoapTest, ARequestElementThatIsNoXmlNameIsRefusedAndNothingIsPosted) {
    // The message part's element attribute as the good description writes it; each case swaps in
    // another.
    const std::string goodPart = "element=\"tns:ListaConvalidada.Execute\"";
    struct Case {
        const char* what;
        std::string part;                // the message part's element attribute
        std::string declaration = "";    // an extra namespace declaration on the definitions
        std::string reason = "no es un nombre XML válido";
    };
    // Most cases break the name or its prefix; the last four keep a well-formed name but use a
    // prefix that is undeclared or bound to an unusable namespace.
    const std::vector<Case> cases = {
        {"blank inside", "element=\"tns:Lista Convalidada\""},
        {"starts with a digit", "element=\"tns:1Execute\""},
        {"markup", "element=\"tns:Execute&gt;&lt;x\""},
        {"two colons", "element=\"tns:a:Execute\""},
        {"empty local name", "element=\"tns:\""},
        {"empty prefix", "element=\":Execute\""},
        {"prefix with a blank", "element=\"t ns:Execute\""},
        {"prefix with markup", "element=\"t&lt;ns:Execute\"", "xmlns:t=\"ListasConvalidadas\""},
        {"prefix not declared", "element=\"otro:Execute\"", "", "prefijo no está declarado"},
        {"namespace with markup", "element=\"otro:Execute\"", "xmlns:otro=\"urn:a&lt;b\"", "espacio de nombres"},
        {"namespace with an ampersand", "element=\"otro:Execute\"", "xmlns:otro=\"urn:a?b=1&amp;c=2\"",
         "espacio de nombres"},
        // The prefix "xml" is declared everywhere, but its namespace may be bound to no other prefix.
        {"the xml prefix", "element=\"xml:Execute\"", "", "espacio de nombres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListaConvalidadaPeer peer;
        std::string wsdl = testsupport::ListaConvalidadaWsdl(peer.address());
        const auto at = wsdl.find(goodPart);
        ASSERT_NE(at, std::string::npos);
        wsdl.replace(at, goodPart.size(), c.part);
        // 13 is the length of "<definitions ", so the extra declaration goes right after the
        // element name and its space.
        if (!c.declaration.empty()) wsdl.replace(wsdl.find("<definitions ") + 13, 0, c.declaration + " ");
        peer.Description(wsdl);
        try {
            TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
            ADD_FAILURE() << "no error";
        } catch (const ESoapError& error) {
            // A refused description is a SOAP error naming the description URL, with the reason
            // also available apart from the full message.
            EXPECT_EQ(error.url(), WsdlUrl(peer));
            EXPECT_NE(std::string(error.what()).find(WsdlUrl(peer)), std::string::npos) << error.what();
            EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.reason();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not a SOAP error: " << error.what();
        }
        // None of these cases may post anything.
        EXPECT_TRUE(peer.Posts().empty());
    }

    // Blanks around a good name are no part of it.
    ListaConvalidadaPeer peer;
    std::string wsdl = testsupport::ListaConvalidadaWsdl(peer.address());
    // Blanks inside the quotes, around the qualified name, are dropped before the name is checked.
    wsdl.replace(wsdl.find(goodPart), goodPart.size(), "element=\" tns:ListaConvalidada.Execute \"");
    const auto posted = PostedWith(peer, wsdl);
    EXPECT_EQ(posted.requestElement, "ListaConvalidada.Execute");
    EXPECT_EQ(posted.requestNamespace, "ListasConvalidadas");
}

TEST(ListaConvalidadaSoapTest, TheListGoesToTheAddressTheDescriptionNames) {
    // Two peers: one serves only a description that names an address on the other.
    ListaConvalidadaPeer description;
    ListaConvalidadaPeer service;
    description.Description(testsupport::ListaConvalidadaWsdl(service.base() + "/otro/servicio.aspx"));
    TListaConvalidadaSoap(WsdlUrl(description), Fast()).Execute("<LISTAS/>");
    // Nothing is posted to the description's host; the single post reaches the other peer at the
    // path the description gives.
    EXPECT_TRUE(description.Posts().empty());
    const auto posts = service.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/otro/servicio.aspx");
}

TEST(ListaConvalidadaSoapTest, AnUnreachableDescriptionIsAnHttpErrorNamingTheUrl) {
    std::string url;
    {
        // The peer is destroyed when this scope closes, so nothing serves the URL it had any more.
        ListaConvalidadaPeer gone;
        url = WsdlUrl(gone);
    }
    try {
        TListaConvalidadaSoap(url, Fast()).Execute("<LISTAS/>");
        ADD_FAILURE() << "no error";
    } catch (const platform::HttpError& error) {
        // The error names the description URL, the first thing the client fetches.
        EXPECT_EQ(error.url(), url);
    }
}

// A service that takes the list and then says nothing is abandoned: no byte moving for the
// no-progress time (libcurl averages the speed over a few seconds, so the bytes just posted keep
// the transfer alive some seconds longer than that).
TEST(ListaConvalidadaSoapTest, AServiceThatStallsIsATimeOutNamingTheAddress) {
    // Lets the test release the handler at the end instead of leaving it in its full 30-second
    // wait.
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    testsupport::LoopbackHttp peer;
    const std::string address = peer.base() + testsupport::kWsdlPath;
    // The GET gets a description naming this peer; each POST is held, sending nothing, until
    // released or for 30 seconds.
    peer.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET") {
            res.set_content(testsupport::ListaConvalidadaWsdl(address), "text/xml");
            return;
        }
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
        res.set_content(ExecuteAnswer(true), "text/xml");
    });
    platform::HttpOptions options = Fast();
    // One second without progress is the limit under test.
    options.idleTimeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    try {
        TListaConvalidadaSoap(peer.base() + interchange::kListaConvalidadaWsdlPath, options).Execute("<LISTAS/>");
        ADD_FAILURE() << "no error";
    } catch (const platform::HttpError& error) {
        EXPECT_EQ(error.kind(), platform::HttpError::Kind::Timeout) << error.what();
        // The timeout names the service address, not the description URL.
        EXPECT_EQ(error.url(), address);
    }
    // The call must end well before the handler's own 30-second wait would.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    {
        // Releases the held handler, so the peer can shut down without waiting out the rest of the
        // 30 seconds.
        std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_all();
}

// A host with a certificate of its own: refused by default, accepted with its CA configured or
// with the switch that accepts invalid certificates.
TEST(ListaConvalidadaSoapTest, TlsIsVerifiedUnlessTheHostsCaIsGivenOrInvalidCertificatesAreAccepted) {
    testcerts::TempDir dir;
    const std::string cert = dir / "cert.pem";
    const std::string key = dir / "key.pem";
    ASSERT_EQ(testcerts::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                              cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"}),
              0);
    ListaConvalidadaPeer peer(cert, key);
    ASSERT_EQ(peer.base().rfind("https://", 0), 0u);

    try {
        // With default options the certificate is refused, as a certificate error.
        TListaConvalidadaSoap(WsdlUrl(peer), Fast()).Execute("<LISTAS/>");
        ADD_FAILURE() << "a certificate of its own was accepted";
    } catch (const platform::HttpError& error) {
        EXPECT_EQ(error.kind(), platform::HttpError::Kind::Certificate) << error.what();
    }
    // The peer logged no request, so the refusal came before the description was fetched.
    EXPECT_TRUE(peer.Requests().empty());

    platform::HttpOptions withCa = Fast();
    // Naming the certificate itself as the CA file makes it trusted.
    withCa.caFile = cert;
    EXPECT_TRUE(TListaConvalidadaSoap(WsdlUrl(peer), withCa).Execute("<LISTAS/>")->Exito);

    platform::HttpOptions accepting = Fast();
    accepting.acceptInvalidCertificates = true;
    EXPECT_TRUE(TListaConvalidadaSoap(WsdlUrl(peer), accepting).Execute("<LISTAS/>")->Exito);
    // Only the two accepted calls posted a list.
    EXPECT_EQ(peer.Posts().size(), 2u);
}

TEST(ListaConvalidadaSettingsTest, TheHostCaFileAndSwitchComeFromTheMachineSettings) {
    testsupport::OdbcSandbox sandbox;
    // All three settings are written under this key in the local machine hive.
    const std::string key = foundation::SettingsKey();
    try {
        // With no AnpWebHost set, the URL cannot be built, and the error names that setting.
        interchange::ListaConvalidadaWsdlUrl();
        ADD_FAILURE() << "no error without a host";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("AnpWebHost"), std::string::npos) << error.what();
    }
    platform::WriteString(platform::Hive::LocalMachine, key, "AnpWebHost", "https://anp.example:8443/");
    // A host given with scheme, port and trailing slash is used as is, without a second slash.
    EXPECT_EQ(interchange::ListaConvalidadaWsdlUrl(),
              "https://anp.example:8443/ListaConvalidada/aListaConvalidada.aspx?wsdl");
    platform::WriteString(platform::Hive::LocalMachine, key, "AnpWebHost", "anp.example");
    EXPECT_EQ(interchange::ListaConvalidadaWsdlUrl(), "https://anp.example/ListaConvalidada/aListaConvalidada.aspx?wsdl");

    // Without these settings, certificates are verified and no CA file is set.
    EXPECT_FALSE(interchange::ListaConvalidadaHttpOptions().acceptInvalidCertificates);
    EXPECT_EQ(interchange::ListaConvalidadaHttpOptions().caFile, "");
    platform::WriteString(platform::Hive::LocalMachine, key, "AnpCaFile", "/etc/anp/ca.pem");
    EXPECT_EQ(interchange::ListaConvalidadaHttpOptions().caFile, "/etc/anp/ca.pem");
    struct Switch {
        bool integer;
        std::string value;
        bool accepted;
    };
    // Only 1 turns the switch on, whether stored as an integer or as a string; 2, "si" and 0 leave
    // it off, and each round overwrites the same value.
    for (const Switch& s : std::vector<Switch>{{true, "1", true}, {false, "1", true}, {true, "2", false},
                                               {false, "si", false}, {true, "0", false}}) {
        if (s.integer) {
            platform::WriteInteger(platform::Hive::LocalMachine, key, "AnpAcceptInvalidCertificates", std::stoi(s.value));
        } else {
            platform::WriteString(platform::Hive::LocalMachine, key, "AnpAcceptInvalidCertificates", s.value);
        }
        EXPECT_EQ(interchange::ListaConvalidadaHttpOptions().acceptInvalidCertificates, s.accepted) << s.value;
    }
}

}  // namespace
