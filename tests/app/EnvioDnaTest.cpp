// "Enviar DNA": the DAE request, its signature, the post to a loopback gateway and the lines
// customs accepted, recorded in the cargo database.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "ListaDescargaDb.h"
#include "app/CertificadoEnvio.h"
#include "app/Unit1.h"
#include "app/formEnvDna.h"
#include "app/FirmaEnvio.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_config.h"
#include "foundation/AppSettings.h"
#include "foundation/DBobj.h"
#include "foundation/x509cert.h"
#include "interchange/UtilSoapDNA.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/Settings.h"
#include "support/LoopbackHttp.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <openssl/evp.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using platform::Hive;

// Looks up a child widget by object name and type and throws a runtime_error naming the control
// when none matches. A renamed or retyped control then fails the test with that name instead of
// leading to a null dereference.
template <class T>
T* C(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(name);
    if (widget == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return widget;
}

// Builds a TDateTime from calendar fields with zero milliseconds. The result of EncodeDateTime is
// dereferenced without a check, so callers pass only valid dates.
platform::TDateTime Momento(int y, int mo, int d, int h, int mi, int s) {
    return *platform::EncodeDateTime({y, mo, d, h, mi, s, 0});
}

// Ends every line with CRLF, the last one included: {"a", "b"} gives "a\r\nb\r\n". Callers that
// need the text without a final break cut two characters, as the golden comparison does.
std::string Lineas(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// ---- The request's lines --------------------------------------------------------------------

const std::string kNil = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>";

// Returns the 15 request lines that come before the containers: index 11 holds the closing line
// and index 12 the loading line. The fixed values match the header built from CIEP "20241234" and
// port-authority voyage "7". Manifiesto "12347" is the CIEP's last four characters "1234" followed
// by "7". FechaDeArribo "20240101" is the CIEP's first four characters "2024" followed by "0101".
// The document time is the fixture's fixed clock.
std::vector<std::string> Encabezado(const std::string& cierre, const std::string& carga) {
    return {"<DAE xmlns=\"http://www.aduanas.gub.uy/LUCIA/DAE\">",
            "<TipoDocumento>4</TipoDocumento>",
            "<IdDocumento>210000000017</IdDocumento>",
            "<FechaHoraDocumentoElectronico>2024-03-06T09:07:03</FechaHoraDocumentoElectronico>",
            "<CodigoIntercambio>WSConvalidada</CodigoIntercambio>",
            "<Objeto>",
            "<Encabezado>",
            "<TipoDeTransporte>1</TipoDeTransporte>",
            "<Manifiesto>12347</Manifiesto>",
            "<Deposito>0</Deposito>",
            "<FechaDeArribo>20240101</FechaDeArribo>",
            cierre,
            carga,
            "</Encabezado>",
            "<ContenedoresConvalidada>"};
}
// The three closing tags that follow the container fragments in every request.
const std::vector<std::string> kPie = {"</ContenedoresConvalidada>", "</Objeto>", "</DAE>"};

// Checks which closing element gets the date, and checks XML escaping of the header values taken
// from the call.
TEST(SolicitudDAE, HeaderClosingLinesAndEscapedValues) {
    // Going by the expectations below, the first value fills IdDocumento, the second is the CIEP
    // and the third the port-authority voyage. The fourth shows up as Deposito, and the sixth and
    // fifth (cierre, tipo) are changed per case.
    app::EncabezadoDAE e{"210000000017", "20241234", "7", 0, 0, std::nullopt, Momento(2024, 3, 6, 9, 7, 3)};
    struct Case {
        const char* what;
        int tipo;
        std::optional<platform::TDateTime> cierre;
        std::string cierreLinea, cargaLinea;
    };
    // With tipo 0 (discharge) the closing time fills FechaHoraCierreDeBuque; with tipo 1 (load) it
    // fills FechaHoraCargaDeBuque. The element that gets no date is written as nil, and both are
    // nil when there is no closing.
    const Case cases[] = {
        {"no closing", 0, std::nullopt, "<FechaHoraCierreDeBuque" + kNil, "<FechaHoraCargaDeBuque" + kNil},
        {"discharge", 0, Momento(2024, 3, 5, 14, 30, 0),
         "<FechaHoraCierreDeBuque>2024-03-05T14:30:00</FechaHoraCierreDeBuque>", "<FechaHoraCargaDeBuque" + kNil},
        {"load", 1, Momento(2024, 3, 5, 21, 7, 9), "<FechaHoraCierreDeBuque" + kNil,
         "<FechaHoraCargaDeBuque>2024-03-05T21:07:09</FechaHoraCargaDeBuque>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.tipo = c.tipo;
        e.cierre = c.cierre;
        std::vector<std::string> expected = Encabezado(c.cierreLinea, c.cargaLinea);
        expected.push_back("");  // no container to send: an empty line
        expected.insert(expected.end(), kPie.begin(), kPie.end());
        // The second argument is the container fragments' text; passing "" means no containers.
        EXPECT_EQ(app::LineasSolicitudDAE(e, ""), expected);
    }

    // Values with &, < or > are escaped; the request stays well-formed.
    app::EncabezadoDAE raro{"21<00>&7", "2<2&1234", "9>", 1683, 0, std::nullopt, Momento(2024, 3, 6, 9, 7, 3)};
    const auto lines = app::LineasSolicitudDAE(raro, "");
    // The same derivation with characters that need escaping. The CIEP "2<2&1234" gives Manifiesto
    // from its last four, "1234", plus voyage "9>", which is "12349>". It gives FechaDeArribo from
    // its first four, "2<2&", plus "0101". Each is escaped on output.
    EXPECT_EQ(lines[2], "<IdDocumento>21&lt;00&gt;&amp;7</IdDocumento>");
    EXPECT_EQ(lines[8], "<Manifiesto>12349&gt;</Manifiesto>");
    EXPECT_EQ(lines[9], "<Deposito>1683</Deposito>");
    EXPECT_EQ(lines[10], "<FechaDeArribo>2&lt;2&amp;0101</FechaDeArribo>");
}

// ---- Answers ----------------------------------------------------------------------------------

TEST(RespuestaDna, OnlyACodigoCN00UnderRespuestasAccepts) {
    // A file holding the accepting code. If the parser fetched the external entity that points at
    // it, &c; would become CN00 and that case would wrongly be accepted.
    const std::string xxeFile = testing::TempDir() + "/codigo.txt";
    std::ofstream(xxeFile) << "CN00";
    struct Case {
        const char* what;
        std::string answer;
        bool accepted;
    };
    // Acceptance needs a Respuestas element spelled with exactly that case and in the root
    // element's namespace. The code text is trimmed, so " CN00 " counts, and in the "several" case
    // it is held by an element of another prefix. Broken, empty or truncated input is refused
    // rather than raising, and neither external nor internal entities are expanded.
    const Case cases[] = {
        {"accepted", "<R><Respuestas><Respuesta><Codigo>CN00</Codigo></Respuesta></Respuestas></R>", true},
        {"refused", "<R><Respuestas><Respuesta><Codigo>ER12</Codigo></Respuesta></Respuestas></R>", false},
        {"several, one accepted",
         "<R>\n <Respuestas>\n  <Respuesta><Codigo>ER12</Codigo></Respuesta>\n"
         "  <Respuesta><x:codigo xmlns:x='urn:x'> CN00 </x:codigo></Respuesta>\n </Respuestas>\n</R>",
         true},
        {"namespaced, same namespace",
         "<a:R xmlns:a='urn:dna'><a:Respuestas><a:E><a:Codigo>CN00</a:Codigo></a:E></a:Respuestas></a:R>", true},
        {"Respuestas of another namespace",
         "<a:R xmlns:a='urn:dna'><Respuestas><E><Codigo>CN00</Codigo></E></Respuestas></a:R>", false},
        {"letter case counts", "<R><respuestas><E><Codigo>CN00</Codigo></E></respuestas></R>", false},
        {"no Respuestas", "<R><Codigo>CN00</Codigo></R>", false},
        {"empty", "", false},
        {"not XML", "Internal Server Error", false},
        {"cut short", "<R><Respuestas><E><Codigo>CN00</Codigo></E>", false},
        {"external entity not read",
         "<!DOCTYPE R [<!ENTITY c SYSTEM 'file://" + xxeFile +
             "'>]><R><Respuestas><E><Codigo>&c;</Codigo></E></Respuestas></R>",
         false},
        {"internal entity not expanded",
         "<!DOCTYPE R [<!ENTITY c 'CN00'>]><R><Respuestas><E><Codigo>&c;</Codigo></E></Respuestas></R>", false},
    };
    // Each case reports its name on failure, so one wrong answer does not hide the others.
    for (const Case& c : cases) EXPECT_EQ(app::RespuestaAceptada(c.answer), c.accepted) << c.what;
}

// ---- The flow against a loopback gateway -----------------------------------------------------

std::string UrlDecode(const std::string& text) {
    // Undoes form-urlencoding: "%" followed by two hex digits becomes that byte and "+" becomes a
    // space. A "%" with fewer than two characters after it is kept as it is. For example "a%3Db+c"
    // gives "a=b c".
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// EVP_DecodeBlock counts padding as output, so it always returns a multiple of three, with zero
// bytes standing in for "=". The loop removes one byte per trailing "=": "QQ==" decodes to 3 bytes
// and is cut to 1. The buffer of text.size() bytes is large enough because decoding only shrinks.
// Invalid base64 gives an empty string.
std::string Base64Decode(const std::string& text) {
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    std::size_t size = static_cast<std::size_t>(n);
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    out.resize(size);
    return out;
}

// The fixture sets up a fixed clock, a certificate store and its setting, a cargo database with
// one seeded call of four lines, and a loopback gateway that accepts by default. The destructor
// puts back the clock that was in use before.
class EnvioDnaTest : public ::testing::Test {
protected:
    EnvioDnaTest() {
        // The fixed time reappears in the request as FechaHoraDocumentoElectronico and as each
        // container's FechaDeDescarga, which is what lets the golden lines be exact.
        clock = std::make_shared<platform::FixedClock>(Momento(2024, 3, 6, 9, 7, 3));
        previousClock = platform::SetClock(clock);
        // The certificate is kept so that posted signatures can be checked against it with xmlsec.
        cert = store.Add("firma.p12", testcerts::Named("Firma DNA"));
        app::oConfig->rut = "210000000017";
        // The setting "CERT" plus the RUT names the certificate's common name. The
        // CertificadoEnvio tests show that lookup is by exact case.
        foundation::WriteSetting("CERT210000000017", "Firma DNA");
        // Points the sender at this fixture's loopback port. The HTTP failure test rewrites or
        // deletes this value to reach the error paths.
        platform::WriteString(Hive::LocalMachine, foundation::SettingsKey(), interchange::kGatewayHostSetting,
                              "127.0.0.1:" + std::to_string(gateway.port()));
        // An accepting answer by default; tests that need another answer call Responder again.
        Responder("<Respuesta><Respuestas><Respuesta><Codigo>CN00</Codigo></Respuesta></Respuestas></Respuesta>");
        Sembrar();
    }
    ~EnvioDnaTest() override { platform::SetClock(previousClock); }

    // Replaces the gateway's handler. The lambda captures its arguments by value, so it can answer
    // after this call has returned.
    void Responder(const std::string& answer, int status = 200, const std::string& contentType = "text/xml") {
        gateway.SetHandler([answer, status, contentType](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(answer, contentType);
        });
    }

    // "ATLANTIC STAR", voyage 12, discharge: CIEP 20241234, port-authority voyage 7, bonded area 0.
    // Lines: an alta (never registered), a modificacion, a baja, and a registered line with
    // nothing pending.
    void Sembrar() {
        // Limpiar comes before the fields are set so that nothing from a previous record is saved
        // with the new one.
        app::oNombreBarco->Limpiar();
        app::oNombreBarco->nombre = "ATLANTIC STAR";
        app::oNombreBarco->Grabar();
        db.Exec("insert into manifiestos (nombre, nroviaje, tipo) values ('ATLANTIC STAR', '12', 0)");
        // The id is read back by name, which is unambiguous only because ATLANTIC STAR has a
        // single manifest at this point. Escala adds more and reads max(id) instead.
        manifiesto = std::stoi(db.Value("select id from manifiestos where nombre = 'ATLANTIC STAR'"));
        domain::Barco& b = *app::oBarco;
        b.Limpiar();
        b.IDNombreBarco = app::oNombreBarco->id;
        b.Viaje = "12";
        b.IDManifiesto = manifiesto;
        b.Tipo = 0;
        b.NumCiep = "20241234";
        b.ViajeANP = "7";
        b.Recinto = 0;
        b.Grabar();
        Linea(1, "MSCU-123456-5", 1, 0, "", "S1");
        Linea(2, "MSCU-200000-1", 1, 1, "M", "");
        Linea(3, "MSCU-300000-2", 0, 1, "B", "");
        Linea(4, "MSCU-400000-3", 1, 1, "", "");
    }

    void Linea(int id, const std::string& numero, int indicador, int numerado, const std::string& operacion,
               const std::string& precinto, int enManifiesto = 0) {
        // The values are spliced into the SQL text inside single quotes, so the number, operacion
        // and seal must not contain a quote. An enManifiesto of 0 means the fixture's own
        // manifest. The size 22G1 and gross weight 12000 come back as DV20 and "  12000.00" in the
        // container fragment.
        db.Exec("insert into cntdescarga (id, manifiesto, numero, tamano, pesobruto, tara, indicador, numerado, "
                "operacion, pol, pod, fdest, precinto01, precinto02, transito) values (" +
                std::to_string(id) + ", " + std::to_string(enManifiesto > 0 ? enManifiesto : manifiesto) + ", '" +
                numero + "', '22G1', 12000, 2300, " +
                std::to_string(indicador) + ", " + std::to_string(numerado) + ", '" + operacion +
                "', 'CN SHA', 'UY MVD', '', '" + precinto + "', '', 0)");
    }

    // Another vessel call with its manifest (the vessel name is added when new); its manifest id.
    int Escala(const std::string& nombre, const std::string& viaje, int tipo, const std::string& ciep,
               const std::string& viajeAnp) {
        // Adds the vessel name only when NOMBRESNAVELOS lacks it, so two calls of one vessel share
        // one name row. The new manifest's id is taken as max(id), which depends on ids rising
        // with each insert.
        domain::NombreBarco& n = *app::oNombreBarco;
        if (db.Value("select count(*) from NOMBRESNAVELOS where NombreBarco = '" + nombre + "'") == "0") {
            n.Limpiar();
            n.nombre = nombre;
            n.Grabar();
        }
        const int idNombre =
            std::stoi(db.Value("select idNombreBarco from NOMBRESNAVELOS where NombreBarco = '" + nombre + "'"));
        db.Exec("insert into manifiestos (nombre, nroviaje, tipo) values ('" + nombre + "', '" + viaje + "', " +
                std::to_string(tipo) + ")");
        const int id = std::stoi(db.Value("select max(id) from manifiestos"));
        domain::Barco& b = *app::oBarco;
        b.Limpiar();
        b.IDNombreBarco = idNombre;
        b.Viaje = viaje;
        b.IDManifiesto = id;
        b.Tipo = tipo;
        b.NumCiep = ciep;
        b.ViajeANP = viajeAnp;
        b.Recinto = 0;
        b.Grabar();
        return id;
    }

    // Each line: numerado and operacion.
    std::vector<std::string> Estado() const {
        // Returns one "numerado/operacion" string per line in id order, with a null operacion
        // shown as empty: the seed gives {"0/", "1/M", "1/B", "1/"}.
        return db.Column("select numerado || '/' || coalesce(operacion, '') from cntdescarga order by id");
    }

    // Reproduces "Buscar" on ATLANTIC STAR voyage 12 with type index 0 (DESCARGA).
    // cboNombreBarcoChange is called directly after the index is set so the voyage combo is filled
    // before voyage 12 is looked up. SpeedButton1Click then loads the list.
    std::unique_ptr<app::TfrmEnvioDna> Dialogo() {
        auto d = std::make_unique<app::TfrmEnvioDna>();
        C<QComboBox>(*d, "cboNombreBarco")->setCurrentIndex(C<QComboBox>(*d, "cboNombreBarco")->findText("ATLANTIC STAR"));
        d->cboNombreBarcoChange();
        C<QComboBox>(*d, "cboViaje")->setCurrentIndex(C<QComboBox>(*d, "cboViaje")->findText("12"));
        C<QComboBox>(*d, "tipo")->setCurrentIndex(0);
        d->SpeedButton1Click();
        return d;
    }

    // The posted request, decoded: the bytes customs gets.
    std::string Recibido() const {
        // Uses the last request, or returns an empty string when nothing was posted.
        const auto requests = gateway.Requests();
        if (requests.empty()) return {};
        // The body is the signed document in base64 and then form-urlencoded, so the two layers
        // are removed in reverse order.
        return Base64Decode(UrlDecode(requests.back().body));
    }

    testcerts::TempStore store;
    apptest::CargoDatabase db;
    // Records the text of every message box shown and gives queued answers to questions.
    // Unanswered questions get No, as the certificate renewal test relies on.
    apptest::ScriptedBoxes boxes;
    testsupport::LoopbackHttp gateway;
    std::shared_ptr<platform::FixedClock> clock;
    std::shared_ptr<platform::Clock> previousClock;
    X509* cert = nullptr;
    // The manifest id of ATLANTIC STAR voyage 12, used by Linea when no other manifest is given.
    int manifiesto = 0;
};

const std::vector<std::string> kFragmento = {
    "<ContenedorConvalidada NUM = '1'>",
    "<Identificador>MSCU-123456-5</Identificador>",
    "<Operacion>A</Operacion>",
    "<Situacion>C</Situacion>",
    "<TipoEnvio>81</TipoEnvio>",
    "<Tamanio>DV20</Tamanio>",
    "<Peso>  12000.00</Peso>",
    "<Observacion></Observacion>",
    "<Origen>CN SHA</Origen>",
    "<Destino>UY MVD</Destino>",
    "<Status>H/H</Status>",
    "<FechaDeDescarga>2024-03-06T09:07:03</FechaDeDescarga>",
    "<Deposito>1683</Deposito>",
    "<Calificador>CN</Calificador>",
    "<Precintos>",
    "<Precinto NUM = \"1\">",
    "<Identificador>S1</Identificador>",
    "</Precinto>",
    "</Precintos>",
    "</ContenedorConvalidada>",
};

TEST_F(EnvioDnaTest, TheSignedRequestIsTheGoldenAndVerifiesWithXmlsec) {
    auto d = Dialogo();
    // Four rows, one per seeded line; a loaded list also enables "Enviar a DNA".
    ASSERT_EQ(C<QTreeWidget>(*d, "lista")->topLevelItemCount(), 4);
    EXPECT_TRUE(C<QPushButton>(*d, "enviar")->isEnabled());
    // Only the alta goes: the other rows are unticked.
    for (int r = 1; r < 4; ++r) C<QTreeWidget>(*d, "lista")->topLevelItem(r)->setCheckState(0, Qt::Unchecked);
    // A discharge closing at 05/03/2024 14:30, which should appear as FechaHoraCierreDeBuque
    // 2024-03-05T14:30:00.
    C<QCheckBox>(*d, "cierre")->setChecked(true);
    C<QLineEdit>(*d, "fechacierre")->setText("05/03/2024");
    C<QLineEdit>(*d, "horacierre")->setText("14:30");

    d->enviarClick();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ingreso a DNA Ok"});
    ASSERT_EQ(gateway.Requests().size(), 1u);
    const auto r = gateway.Requests().back();
    // The request goes to this path on the configured host, as a form post.
    EXPECT_EQ(r.path, "/soap/asconvalida.exe");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("User-Agent"), "");  // no credentials are sent

    // The bytes customs decodes: the signed document and the line break after it.
    std::string firmado = Recibido();
    ASSERT_GE(firmado.size(), 2u);
    // The decoded bytes end with CRLF after the document; it lies outside the signed XML, so it is
    // cut before verifying.
    EXPECT_EQ(firmado.substr(firmado.size() - 2), "\r\n");
    firmado.resize(firmado.size() - 2);
    std::string log;
    // Verification uses the fixture's certificate, so a signature made with any other key fails
    // here.
    EXPECT_TRUE(testcerts::XmlsecVerifies(firmado, cert, &log)) << log;

    // Without its signature the document is the request, line by line, as the signer writes
    // XML: attribute values in double quotes without blanks around "=", empty elements with an
    // end tag.
    const std::size_t from = firmado.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">");
    // The Signature element is located by its exact opening tag with the xmldsig namespace; any
    // other form makes the asserts below stop the test.
    const std::size_t to = firmado.find("</Signature>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // Removing the whole Signature element leaves the text the signer was given, after its
    // rewriting of empty elements and attributes.
    const std::string sinFirma = firmado.substr(0, from) + firmado.substr(to + std::string("</Signature>").size());
    std::vector<std::string> esperado =
        Encabezado("<FechaHoraCierreDeBuque>2024-03-05T14:30:00</FechaHoraCierreDeBuque>",
                   "<FechaHoraCargaDeBuque" + kNil);
    // Index 12 is the loading line. It is nil here, and the signer writes it with an end tag
    // instead of "/>".
    esperado[12] = "<FechaHoraCargaDeBuque xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xsi:nil=\"true\"></FechaHoraCargaDeBuque>";
    esperado.insert(esperado.end(), kFragmento.begin(), kFragmento.end());
    // Index 15 is the first fragment line, right after the 15 header lines. Index 30 is the
    // fragment's Precinto line, whose attribute the signer also rewrites to double quotes without
    // blanks.
    esperado[15] = "<ContenedorConvalidada NUM=\"1\">";
    esperado[15 + 15] = "<Precinto NUM=\"1\">";
    // The empty string adds one CRLF after the fragment's own last CRLF, matching the break the
    // fragments text ends with.
    esperado.push_back("");  // the fragments end with a line break of their own
    esperado.insert(esperado.end(), kPie.begin(), kPie.end());
    std::string texto = Lineas(esperado);
    texto.resize(texto.size() - 2);  // the signer trims the text
    EXPECT_EQ(sinFirma, texto);

    // Only the ticked alta changed, from "0/" to "1/". The modificacion and baja kept their
    // pending marks because their rows were unticked.
    EXPECT_EQ(Estado(), (std::vector<std::string>{"1/", "1/M", "1/B", "1/"}));
}

TEST_F(EnvioDnaTest, AnswersAndTheLinesTheyMark) {
    struct Case {
        const char* what;
        std::string answer;
        int status;
        std::string message;
        std::vector<std::string> state;
        std::string contentType = "text/xml";
    };
    // The seeded state, restored before each case, which every refused or unreadable answer must
    // leave as it is.
    const std::vector<std::string> antes = {"0/", "1/M", "1/B", "1/"};
    // An accepting answer with text beyond ASCII ("Operación", the euro sign, curly quotes).
    const auto conTexto = [](const std::string& declaracion, const std::string& texto) {
        return declaracion + "<R><Respuestas><E><Codigo>CN00</Codigo><Descripcion>" + texto +
               "</Descripcion></E></Respuestas></R>";
    };
    const std::vector<std::string> aceptado = {"1/", "1/", "0/A", "1/"};
    const std::vector<Case> cases = {
        {"accepted", "<R><Respuestas><E><Codigo>CN00</Codigo></E></Respuestas></R>", 200, "Ingreso a DNA Ok",
         aceptado},
        {"refused", "<R><Respuestas><E><Codigo>ER01</Codigo><Mensaje>no</Mensaje></E></Respuestas></R>", 200,
         "Con errores a Dna", antes},
        {"several answers", "<R><Respuestas><E><Codigo>ER01</Codigo></E><E><Codigo>CN00</Codigo></E>"
                            "<E><Codigo>CN00</Codigo></E></Respuestas></R>",
         200, "Ingreso a DNA Ok", aceptado},
        {"not XML", "<html>Error", 200, "Con errores a Dna", antes},
        {"empty", "", 200, "Con errores a Dna", antes},
        // The answer's bytes are read as its Content-Type says, else as it declares, else as
        // UTF-8 or (when they are not UTF-8) Windows-1252.
        {"ISO-8859-1 by its charset", conTexto("", "Operaci\xF3n aceptada"), 200, "Ingreso a DNA Ok", aceptado,
         "text/xml; charset=ISO-8859-1"},
        {"Windows-1252 saying nothing", conTexto("", "Operaci\xF3n \x93" "aceptada\x94 \x80"), 200, "Ingreso a DNA Ok",
         aceptado},
        {"UTF-8 by its charset", conTexto("", "Operaci\xC3\xB3n \xE2\x82\xAC"), 200, "Ingreso a DNA Ok", aceptado,
         "text/xml; charset=utf-8"},
        {"UTF-8 saying nothing", conTexto("", "Operaci\xC3\xB3n"), 200, "Ingreso a DNA Ok", aceptado},
        {"ISO-8859-1 by its declaration", conTexto("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Operaci\xF3n"),
         200, "Ingreso a DNA Ok", aceptado},
        {"the charset over the declaration",
         conTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "Operaci\xF3n"), 200, "Ingreso a DNA Ok", aceptado,
         "text/xml; Charset=\"iso-8859-1\""},
        {"UTF-8 with its byte-order mark under another charset", "\xEF\xBB\xBF" + conTexto("", "Operaci\xC3\xB3n"),
         200, "Ingreso a DNA Ok", aceptado, "text/xml; charset=ISO-8859-1"},
        {"refused in ISO-8859-1", "<R><Respuestas><E><Codigo>ER01</Codigo><D>Operaci\xF3n</D></E></Respuestas></R>",
         200, "Con errores a Dna", antes, "text/xml; charset=ISO-8859-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.Exec("update cntdescarga set numerado = 0, operacion = '' where id = 1");
        db.Exec("update cntdescarga set numerado = 1, operacion = 'M' where id = 2");
        db.Exec("update cntdescarga set numerado = 1, operacion = 'B' where id = 3");
        boxes.boxes().Clear();
        Responder(c.answer, c.status, c.contentType);
        auto d = Dialogo();
        C<QTreeWidget>(*d, "lista")->topLevelItem(3)->setCheckState(0, Qt::Checked);  // ticked, nothing pending
        d->SetModalResult(app::mrOk);  // as the button sets it before its handler
        d->enviarClick();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Estado(), c.state);
        // In every case here, whether accepted, refused or unreadable, the answer arrived, and the
        // dialog's result stays mrOk.
        EXPECT_EQ(d->ModalResult(), app::mrOk);  // the dialog closes
    }
}

TEST_F(EnvioDnaTest, HttpFailuresAreShownWithTheUrlAndNothingIsMarked) {
    const std::vector<std::string> antes = {"0/", "1/M", "1/B", "1/"};
    // A 500 status with a body: the message must name the URL and the status, and nothing is
    // marked.
    Responder("fallo", 500);
    auto d = Dialogo();
    d->SetModalResult(app::mrOk);
    d->enviarClick();
    const std::string url = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/soap/asconvalida.exe";
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(url), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find("500"), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Estado(), antes);
    // After an HTTP failure the result is reset to mrNone, so the same dialog can be sent again
    // below.
    EXPECT_EQ(d->ModalResult(), app::mrNone);  // stays open to try again

    // Nobody listening.
    int closed = 0;
    { closed = testsupport::LoopbackHttp().port(); }
    // The port belongs to a server that was made and destroyed inside the braces above.
    platform::WriteString(Hive::LocalMachine, foundation::SettingsKey(), interchange::kGatewayHostSetting,
                          "127.0.0.1:" + std::to_string(closed));
    boxes.boxes().Clear();
    // The dialog left open by the first failure is reused, with the list still loaded.
    d->enviarClick();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("127.0.0.1:" + std::to_string(closed)), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Estado(), antes);

    // No gateway configured: the error names the setting.
    platform::DeleteValue(Hive::LocalMachine, foundation::SettingsKey(), interchange::kGatewayHostSetting);
    boxes.boxes().Clear();
    d->enviarClick();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // With the host setting deleted, the message must contain the setting's name so the operator
    // knows what to configure.
    EXPECT_NE(boxes.Texts()[0].find("GatewayHost"), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Estado(), antes);
}

TEST_F(EnvioDnaTest, AFailedSignatureSendsNothing) {
    // The set-up must succeed first, so that the failure below comes from signing and not from the
    // certificate lookup.
    ASSERT_TRUE(app::PrepararCertificadoFirma("210000000017"));
    foundation::TX509Certificate ninguno;  // nothing selected: the signer cannot sign
    app::oX509Signer->SetCertificate(ninguno, true, false);
    auto d = Dialogo();
    d->enviarClick();
    EXPECT_TRUE(gateway.Requests().empty());
    const auto texts = boxes.Texts();
    // Three boxes: the exception class, a second text that is not checked, and the closing
    // sentence. The gateway got nothing and no line changed.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Exception class name = ESignatureError");
    EXPECT_EQ(texts[2], "No se pudo firmar la lista: no se envio a la DNA");
    EXPECT_EQ(Estado(), (std::vector<std::string>{"0/", "1/M", "1/B", "1/"}));
}

TEST_F(EnvioDnaTest, ALocalRecordThatFailsMarksNothingAndSaysCustomsAccepted) {
    db.Exec("create trigger bloqueo before update on cntdescarga when new.id = 3 "
            "begin select raise(abort, 'fila bloqueada'); end");
    auto d = Dialogo();
    d->enviarClick();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // rfind with position 0 checks that the message starts with this sentence; the details after
    // it are free.
    EXPECT_EQ(boxes.Texts()[0].rfind("La DNA acepto la lista, pero no se pudo registrar", 0), 0u) << boxes.Texts()[0];
    EXPECT_EQ(Estado(), (std::vector<std::string>{"0/", "1/M", "1/B", "1/"}));
}

// Each case breaks one thing in an otherwise valid call. The single message shows which check
// comes first, and the failed check keeps the dialog open and posts nothing.
TEST_F(EnvioDnaTest, ValidationsInTheirOrder) {
    struct Case {
        const char* what;
        std::function<void(app::TfrmEnvioDna&)> prepare;
        std::string message;
        const char* focus;
    };
    const std::vector<Case> cases = {
        {"no CIEP", [this](app::TfrmEnvioDna&) { db.Exec("update navelos set NumCiep = ''"); }, "Nro de Ciep Invalido",
         nullptr},
        {"no voyage", [this](app::TfrmEnvioDna&) { db.Exec("update navelos set ViajeANP = ''"); },
         "Nro de Viaje ANP Invalido", nullptr},
        {"bad date",
         [](app::TfrmEnvioDna& d) {
             // 31 February is not a date, so the closing date is refused and focus goes to its
             // field.
             C<QCheckBox>(d, "cierre")->setChecked(true);
             C<QLineEdit>(d, "fechacierre")->setText("31/02/2024");
             C<QLineEdit>(d, "horacierre")->setText("10:00");
         },
         "Fecha de Cierre Invalida", "fechacierre"},
        {"midnight",
         [](app::TfrmEnvioDna& d) {
             // A closing at 00:00 is refused as a time even though the date is valid.
             C<QCheckBox>(d, "cierre")->setChecked(true);
             C<QLineEdit>(d, "fechacierre")->setText("05/03/2024");
             C<QLineEdit>(d, "horacierre")->setText("00:00");
         },
         "Hora de Cierre Invalida", "horacierre"},
        // Last: the manifest deleted by another workstation after "Buscar".
        {"manifest gone after Buscar", [this](app::TfrmEnvioDna&) { db.Exec("delete from manifiestos"); },
         "No se encontro Manifiesto", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores both values the first two cases blank. The deleted manifests are not restored,
        // which is why that case must stay last.
        db.Exec("update navelos set NumCiep = '20241234', ViajeANP = '7'");
        boxes.boxes().Clear();
        auto d = Dialogo();
        c.prepare(*d);
        d->SetModalResult(app::mrOk);
        d->enviarClick();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        // SetModalResult(mrOk) mimics the button; a failed check must put it back to mrNone.
        EXPECT_EQ(d->ModalResult(), app::mrNone);
        if (c.focus) {
            EXPECT_EQ(d->focusWidget(), d->findChild<QWidget*>(c.focus));
        }
        EXPECT_TRUE(gateway.Requests().empty());
    }
}

// The vessel name, voyage or type changed after "Buscar", by mouse or by keys: "Enviar a DNA"
// says the list is not loaded, stays open, and neither signs, posts nor marks anything. "Buscar"
// again loads the call now shown; the request then carries that call's header and containers, and
// only that call's lines are marked.
TEST_F(EnvioDnaTest, AfterTheSelectionChangedNothingIsSentUntilBuscar) {
    // Three more calls, one line each. For ATLANTIC STAR voyage 13 discharge, "20241313" and "3"
    // give Manifiesto 13133. For ATLANTIC STAR voyage 12 load, "20241212" and "2" give 12122. For
    // PACIFIC DAWN voyage 5, "20245678" and "9" give 56789.
    Linea(5, "TCLU-130001-0", 1, 0, "", "", Escala("ATLANTIC STAR", "13", 0, "20241313", "3"));
    Linea(6, "TCLU-120001-0", 1, 0, "", "", Escala("ATLANTIC STAR", "12", 1, "20241212", "2"));
    Linea(7, "TCLU-500001-0", 1, 0, "", "", Escala("PACIFIC DAWN", "5", 0, "20245678", "9"));
    // Changes a combo the way an operator at the keyboard does, through focus and a key press
    // instead of Pick.
    const auto key = [](app::TfrmEnvioDna& d, const char* combo, Qt::Key k) {
        auto* c = C<QComboBox>(d, combo);
        c->setFocus();
        QTest::keyClick(c, k);
    };
    struct Case {
        const char* what;
        std::function<void(app::TfrmEnvioDna&)> change;
        std::string manifiesto;  // the request's Manifiesto after "Buscar"
        int line;                // the one line it sends and marks
    };
    const std::vector<Case> cases = {
        {"voyage picked", [](app::TfrmEnvioDna& d) { apptest::Pick(&d, "cboViaje", "13"); }, "13133", 5},
        {"voyage by the Down key", [&](app::TfrmEnvioDna& d) { key(d, "cboViaje", Qt::Key_Down); }, "13133", 5},
        {"type picked", [](app::TfrmEnvioDna& d) { apptest::Pick(&d, "tipo", "CARGA"); }, "12122", 6},
        {"type by typing its first letter",
         [](app::TfrmEnvioDna& d) {
             auto* tipo = C<QComboBox>(d, "tipo");
             tipo->setFocus();
             QTest::keyClicks(tipo, "C");
         },
         "12122", 6},
        {"vessel name and voyage picked",
         [](app::TfrmEnvioDna& d) {
             apptest::Pick(&d, "cboNombreBarco", "PACIFIC DAWN");
             apptest::Pick(&d, "cboViaje", "5");
         },
         "56789", 7},
        {"vessel name and voyage by the Down key",
         [&](app::TfrmEnvioDna& d) {
             key(d, "cboNombreBarco", Qt::Key_Down);
             key(d, "cboViaje", Qt::Key_Down);
         },
         "56789", 7},
    };
    const std::vector<std::string> antes = {"0/", "1/M", "1/B", "1/", "0/", "0/", "0/"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.Exec("update cntdescarga set numerado = 0, operacion = '' where id = 1 or id >= 5");
        db.Exec("update cntdescarga set numerado = 1, operacion = 'M' where id = 2");
        db.Exec("update cntdescarga set numerado = 1, operacion = 'B' where id = 3");
        boxes.boxes().Clear();
        const std::size_t posted = gateway.Requests().size();
        // A shown dialog on the stack, so that clicks, key presses, focus and visibility behave as
        // on screen.
        app::TfrmEnvioDna d;
        d.show();
        apptest::Pick(&d, "cboNombreBarco", "ATLANTIC STAR");
        apptest::Pick(&d, "cboViaje", "12");
        apptest::Pick(&d, "tipo", "DESCARGA");
        apptest::Click(&d, "SpeedButton1");
        ASSERT_EQ(C<QTreeWidget>(d, "lista")->topLevelItemCount(), 4);
        c.change(d);
        // Any change to vessel, voyage or type after "Buscar" clears the loaded state right away,
        // before any send.
        EXPECT_FALSE(d.ListaCargada());
        apptest::Click(&d, "enviar");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No se ha cargado barco"});
        EXPECT_EQ(d.ModalResult(), app::mrNone);
        EXPECT_TRUE(d.isVisible());
        // After the refusal, focus is on "Buscar" so that Enter loads the call shown.
        EXPECT_EQ(apptest::Focused(&d), "SpeedButton1");  // "Buscar" is the way on
        EXPECT_EQ(gateway.Requests().size(), posted);
        EXPECT_EQ(Estado(), antes);
        EXPECT_EQ(C<QTreeWidget>(d, "lista")->topLevelItemCount(), 4);  // the list stays as it was

        boxes.boxes().Clear();
        apptest::Click(&d, "SpeedButton1");
        EXPECT_TRUE(d.ListaCargada());
        // The second "Buscar" shows only the new call's single line.
        ASSERT_EQ(C<QTreeWidget>(d, "lista")->topLevelItemCount(), 1);
        apptest::Click(&d, "enviar");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ingreso a DNA Ok"});
        // An accepted send closes the dialog.
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(gateway.Requests().size(), posted + 1);
        const std::string firmado = Recibido();
        EXPECT_NE(firmado.find("<Manifiesto>" + c.manifiesto + "</Manifiesto>"), std::string::npos) << firmado;
        const std::string numero = db.Value("select numero from cntdescarga where id = " + std::to_string(c.line));
        EXPECT_NE(firmado.find("<Identificador>" + numero + "</Identificador>"), std::string::npos) << firmado;
        // Every line of ATLANTIC STAR voyage 12 has an MSCU number and the others TCLU, so any
        // MSCU in the request would be a line of the old list.
        EXPECT_EQ(firmado.find("MSCU-"), std::string::npos) << firmado;  // none of ATLANTIC STAR 12's lines
        std::vector<std::string> marcadas = antes;
        // Only the sent line is registered, as an alta: "0/" becomes "1/".
        marcadas[static_cast<std::size_t>(c.line - 1)] = "1/";
        EXPECT_EQ(Estado(), marcadas);
    }
}

// The list on screen is another call's while the selection names none that "Buscar" loaded:
// another vessel name chosen (its voyages listed, none chosen), or "Buscar" on a voyage without
// manifest (the list stays as it was). "Enviar a DNA" sends and marks nothing either way.
TEST_F(EnvioDnaTest, ASelectionThatBuscarDidNotLoadSendsNothing) {
    // PACIFIC DAWN gives the vessel combo a second name to switch to.
    Escala("PACIFIC DAWN", "5", 0, "20245678", "9");
    domain::Barco& b = *app::oBarco;  // a call of ATLANTIC STAR without manifest
    b.Limpiar();
    // Voyage 14 gets CIEP and port-authority voyage values but no IDManifiesto, so "Buscar" on it
    // finds no manifest.
    b.IDNombreBarco = std::stoi(db.Value("select idNombreBarco from NOMBRESNAVELOS where NombreBarco = 'ATLANTIC STAR'"));
    b.Viaje = "14";
    b.NumCiep = "20241414";
    b.ViajeANP = "4";
    b.Grabar();
    struct Case {
        const char* what;
        std::function<void(app::TfrmEnvioDna&)> change;
    };
    const std::vector<Case> cases = {
        {"another vessel name alone", [](app::TfrmEnvioDna& d) { apptest::Pick(&d, "cboNombreBarco", "PACIFIC DAWN"); }},
        {"Buscar on a voyage without manifest",
         [](app::TfrmEnvioDna& d) {
             apptest::Pick(&d, "cboViaje", "14");
             apptest::Click(&d, "SpeedButton1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes().Clear();
        auto d = Dialogo();
        c.change(*d);
        // In both cases the screen still shows voyage 12's four lines, which must not be what gets
        // sent.
        EXPECT_EQ(C<QTreeWidget>(*d, "lista")->topLevelItemCount(), 4);  // voyage 12's lines still shown
        apptest::Click(d.get(), "enviar");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No se ha cargado barco"});
        EXPECT_EQ(d->ModalResult(), app::mrNone);
    }
    // Checked once after both cases: neither posted anything or changed any line.
    EXPECT_TRUE(gateway.Requests().empty());
    EXPECT_EQ(Estado(), (std::vector<std::string>{"0/", "1/M", "1/B", "1/"}));
}

// The operator's way without a mouse: after a change, the space bar on "Enviar a DNA" gives the
// box and leaves the focus on "Buscar"; Enter there loads the call shown, and the space bar on
// "Enviar a DNA" sends it.
TEST_F(EnvioDnaTest, ByKeysAlone) {
    // Adds ATLANTIC STAR voyage 13 with one line, the voyage that Down reaches from 12.
    Linea(5, "TCLU-130001-0", 1, 0, "", "", Escala("ATLANTIC STAR", "13", 0, "20241313", "3"));
    auto d = Dialogo();
    d->show();
    d->activateWindow();
    auto* viaje = C<QComboBox>(*d, "cboViaje");
    viaje->setFocus();
    // Down changes the selection after the fixture's "Buscar", which makes the loaded list stale.
    QTest::keyClick(viaje, Qt::Key_Down);  // 13
    auto* enviar = C<QPushButton>(*d, "enviar");
    enviar->setFocus();
    // Space activates a focused push button, the keyboard way of pressing "Enviar a DNA".
    QTest::keyClick(enviar, Qt::Key_Space);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No se ha cargado barco"});
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(gateway.Requests().empty());
    // The failed send moved focus to "Buscar", so the Return below goes there.
    ASSERT_EQ(d->focusWidget(), C<QWidget>(*d, "SpeedButton1"));
    // The screenshot is taken only when the variable names a directory.
    if (const char* dir = std::getenv("NAVELOS_SCREENSHOT_DIR")) {  // to be looked at
        d->grab().save(QString::fromUtf8(dir) + "/frmEnvioDna-NoCargado.png");
    }
    // Return on the focused "Buscar" loads voyage 13.
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(d->ListaCargada());
    EXPECT_EQ(C<QTreeWidget>(*d, "lista")->topLevelItemCount(), 1);
    enviar->setFocus();
    QTest::keyClick(enviar, Qt::Key_Space);
    // The boxes are not cleared in between, so the refusal and the acceptance both appear in
    // order.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"No se ha cargado barco", "Ingreso a DNA Ok"}));
    EXPECT_NE(Recibido().find("<Manifiesto>13133</Manifiesto>"), std::string::npos);
    EXPECT_EQ(Estado(), (std::vector<std::string>{"0/", "1/M", "1/B", "1/", "1/"}));
    EXPECT_FALSE(d->isVisible());
}

// Enter in the closing fields, in a selector or on a row of the list sends nothing and closes
// nothing: only "Enviar a DNA" itself sends.
TEST_F(EnvioDnaTest, EnterInAnEditOrOnTheListSendsNothing) {
    auto d = Dialogo();
    d->show();
    d->activateWindow();
    C<QCheckBox>(*d, "cierre")->setChecked(true);
    C<QLineEdit>(*d, "fechacierre")->setText("05/03/2024");
    C<QLineEdit>(*d, "horacierre")->setText("14:30");
    auto* lista = C<QTreeWidget>(*d, "lista");
    // A current row, so that Enter on the list acts on a row rather than on an empty view.
    lista->setCurrentItem(lista->topLevelItem(0));
    const std::vector<std::string> antes = Estado();
    // The two closing fields, the list and two selectors each get Enter while the closing date is
    // valid. Even a complete request must not be sent from them.
    for (const char* name : {"fechacierre", "horacierre", "lista", "cboNombreBarco", "tipo"}) {
        SCOPED_TRACE(name);
        QWidget* control = C<QWidget>(*d, name);
        control->setFocus();
        // The main Return and the keypad Enter arrive as different key codes, so each is sent.
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                             std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
            QKeyEvent enter(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(control, &enter);
            // Events queued by the key press are processed before the checks, so a delayed click
            // or close would be seen.
            QApplication::processEvents();
        }
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->ModalResult(), app::mrNone);
        EXPECT_TRUE(gateway.Requests().empty());
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(Estado(), antes);
    }
    // The same dialog sends when its button is pressed.
    C<QPushButton>(*d, "enviar")->click();
    // The button sends once and closes after the accepting answer, so the failures above were not
    // caused by an unusable dialog.
    EXPECT_EQ(gateway.Requests().size(), 1u);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ingreso a DNA Ok"});
    EXPECT_FALSE(d->isVisible());
}

TEST_F(EnvioDnaTest, TheMarkerFileTurnsOnTheDumps) {
    // The marker path is mapped onto the test's drive. Its presence is what makes the sender write
    // the request and answer files.
    const std::string marker = platform::MapDrivePath("c:\\temp\\ws.dat");
    std::filesystem::create_directories(std::filesystem::path(marker).parent_path());
    // An empty file is enough; only its presence matters.
    std::ofstream(marker) << "";
    db.Exec("update cntdescarga set precinto01 = 'SEÑAL Nº1' where id = 1");  // beyond ASCII
    auto d = Dialogo();
    d->enviarClick();
    const std::string enviado = testcerts::ReadFile(platform::MapDrivePath("c:\\temp\\convalidadaDNA.xml"));
    // The dump holds exactly the decoded body that was posted, with its final CRLF.
    EXPECT_EQ(enviado, Recibido());  // the very bytes posted
    // The seal is expected as the single-byte sequence shown and not as the SQL literal's own
    // encoding.
    EXPECT_NE(enviado.find("<Identificador>SE\xD1" "AL N\xBA" "1</Identificador>"), std::string::npos);
    std::string log;
    // The final CRLF is cut before verifying, as in the golden test.
    EXPECT_TRUE(testcerts::XmlsecVerifies(enviado.substr(0, enviado.size() - 2), cert, &log)) << log;
    // The answer dump is the answer's body with a CRLF added.
    EXPECT_EQ(testcerts::ReadFile(platform::MapDrivePath("c:\\temp\\convalidadaDNAResp.xml")),
              "<Respuesta><Respuestas><Respuesta><Codigo>CN00</Codigo></Respuesta></Respuestas></Respuesta>\r\n");
}

TEST_F(EnvioDnaTest, DialogControlsPopupAndClosingRow) {
    auto d = Dialogo();
    EXPECT_EQ(d->windowTitle().toStdString(), "Envio de Convalidada a Aduanas");
    EXPECT_EQ(C<QTreeWidget>(*d, "lista")->headerItem()->text(11).toStdString(), "Operacion");
    EXPECT_EQ(C<QTreeWidget>(*d, "lista")->topLevelItem(0)->text(11).toStdString(), "Alta");
    EXPECT_EQ(C<QTreeWidget>(*d, "lista")->topLevelItem(3)->checkState(0), Qt::Unchecked);
    d->MarcarTodos1Click();
    for (int r = 0; r < 4; ++r) EXPECT_EQ(C<QTreeWidget>(*d, "lista")->topLevelItem(r)->checkState(0), Qt::Checked);
    // Unticking all goes through the context menu's action, the same way as a menu click.
    d->findChild<QAction*>("DesmarcarTodos1")->trigger();
    for (int r = 0; r < 4; ++r) EXPECT_EQ(C<QTreeWidget>(*d, "lista")->topLevelItem(r)->checkState(0), Qt::Unchecked);

    // Ticking "cierre" fills the fields from the clock as dd/mm/yyyy and hh:mm, so a moved clock
    // gives 01/12/2024 and 07:05.
    clock->Set(Momento(2024, 12, 1, 7, 5, 0));
    C<QCheckBox>(*d, "cierre")->click();
    EXPECT_EQ(C<QLineEdit>(*d, "fechacierre")->text().toStdString(), "01/12/2024");
    EXPECT_EQ(C<QLineEdit>(*d, "horacierre")->text().toStdString(), "07:05");
    C<QCheckBox>(*d, "cierre")->click();  // unticking keeps the fields
    EXPECT_EQ(C<QLineEdit>(*d, "fechacierre")->text().toStdString(), "01/12/2024");

    app::TfrmEnvioDna fresh;
    // Before any "Buscar" there is no list, so "Enviar a DNA" is disabled.
    EXPECT_FALSE(C<QPushButton>(fresh, "enviar")->isEnabled());
    // "Buscar" with no type chosen is refused with this message and loads nothing.
    fresh.SpeedButton1Click();  // no type chosen
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Debe seleccionar tipo de Manifiesto"});
}

// The embedded default's way: BDE mode, every global object on the cargo database's name.
TEST(EnvioDnaBde, AnAcceptedSendMarksTheLinesInBdeMode) {
    // The store must exist before the objects are created so the signer can find "Firma DNA".
    testcerts::TempStore store;
    store.Add("firma.p12", testcerts::Named("Firma DNA"));
    apptest::Application();
    listatest::ListaDb db;
    // Every global object is created on the two database names the helper opened, as the
    // application does in BDE mode.
    app::CrearObjetos(foundation::DBCarga()->DatabaseName(), foundation::DBAduana()->DatabaseName());
    struct Liberar {
        // Declared after db, so the objects are freed on every way out of the test and before the
        // database helper is destroyed.
        ~Liberar() { app::LiberarObjetos(); }
    } liberar;
    apptest::ScriptedBoxes boxes;
    testsupport::LoopbackHttp gateway([](const httplib::Request&, httplib::Response& response) {
        response.set_content("<R><Respuestas><E><Codigo>CN00</Codigo></E></Respuestas></R>", "text/xml");
    });
    platform::WriteString(Hive::LocalMachine, foundation::SettingsKey(), interchange::kGatewayHostSetting,
                          "127.0.0.1:" + std::to_string(gateway.port()));
    // The setting uses whatever RUT the created configuration holds, since this test does not set
    // one.
    foundation::WriteSetting("CERT" + app::oConfig->rut, "Firma DNA");
    const int manifiesto = db.AddManifest("BDE STAR", "3", 0, 0);
    db.Exec("update navelos set NumCiep = '20241234', ViajeANP = '7'");
    // A single line with a baja pending, on the manifest just added.
    db.Exec("insert into cntdescarga (id, manifiesto, numero, tamano, indicador, numerado, operacion) values (7, " +
            std::to_string(manifiesto) + ", 'MSCU-123456-5', '22G1', 1, 1, 'B')");
    app::TfrmEnvioDna d;
    C<QComboBox>(d, "cboNombreBarco")->setCurrentIndex(C<QComboBox>(d, "cboNombreBarco")->findText("BDE STAR"));
    d.cboNombreBarcoChange();
    // Index 0, the only voyage BDE STAR has.
    C<QComboBox>(d, "cboViaje")->setCurrentIndex(0);
    C<QComboBox>(d, "tipo")->setCurrentIndex(0);
    d.SpeedButton1Click();
    d.enviarClick();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ingreso a DNA Ok"});
    // As in the fixture's runs, an accepted baja leaves numerado 0 and operacion "A".
    EXPECT_EQ(db.Row("select numerado, operacion from cntdescarga where id = 7"),
              (std::vector<std::string>{"0", "A"}));
    EXPECT_EQ(gateway.Requests().size(), 1u);
}

// The last second of a certificate's validity, 31 January 2027 at noon (UTC).
std::time_t FinDeValidez() {
    std::tm tm{};
    tm.tm_year = 2027 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 31;
    tm.tm_hour = 12;
    return timegm(&tm);
}

// The certificate of the setting is found in a readable file while another file, perhaps its
// renewal, could not be read: the operator is asked before anything is signed. No sends and
// marks nothing; OK signs with the certificate found, and the question is not asked again in
// this run.
TEST_F(EnvioDnaTest, ARenewedCertificateInAnUnreadableFileIsNamedBeforeSigning) {
    // Two files hold certificates with one common name. The readable one ends on the date above,
    // and its name and end date appear in the question.
    testcerts::CertFields vieja = testcerts::Named("Firma");
    vieja.notAfter = FinDeValidez();
    X509* viejo = store.Add("0.p12", vieja);
    // The password-protected file cannot be read, so its certificate cannot be compared with the
    // one found.
    store.AddProtected("1.pfx", testcerts::Named("Firma"));  // the renewal, with a password
    foundation::WriteSetting("CERT210000000017", "Firma");
    // The question first names the unreadable file and why, then the certificate found with its
    // file and its end date as dd/mm/yyyy.
    const std::string pregunta =
        "No se pudo leer este archivo de certificado:\n"
        "1.pfx: tiene contraseña o está dañado.\n\n"
        "Se firmará con el certificado Firma del archivo 0.p12, válido hasta 31/01/2027.\n"
        "¿Desea firmar con él?";
    const std::vector<std::string> antes = Estado();
    {
        auto d = Dialogo();
        d->SetModalResult(app::mrOk);
        d->enviarClick();  // nothing queued: the box is answered No
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{pregunta});
        ASSERT_EQ(boxes.boxes().shown().size(), 1u);
        EXPECT_EQ(boxes.boxes().shown()[0].kind, platform::MessageKind::Confirmation);
        EXPECT_TRUE(gateway.Requests().empty());
        EXPECT_EQ(Estado(), antes);
        // After No the set-up is not marked done, so the next send asks again.
        EXPECT_FALSE(app::oFirmaPreparada);
        EXPECT_EQ(d->ModalResult(), app::mrOk);  // the dialog closes, as after a certificate message
    }

    boxes.boxes().Clear();
    // Yes to the next question lets the second dialog sign with the old certificate.
    boxes.boxes().QueueAnswer(true);
    {
        auto d = Dialogo();
        d->enviarClick();
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{pregunta, "Ingreso a DNA Ok"}));
        ASSERT_EQ(gateway.Requests().size(), 1u);
        std::string log;
        // The signature is checked against the old certificate, so the request was signed with the
        // certificate that was found.
        EXPECT_TRUE(testcerts::XmlsecVerifies(Recibido(), viejo, &log)) << log;
        EXPECT_EQ(Estado(), (std::vector<std::string>{"1/", "1/", "0/A", "1/"}));
    }

    boxes.boxes().Clear();
    // A third dialog with no answer queued. It sends without asking, because the set-up succeeded
    // once in this run.
    auto d = Dialogo();
    d->enviarClick();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ingreso a DNA Ok"});
    EXPECT_EQ(gateway.Requests().size(), 2u);
}

// ---- The certificate set-up both senders share ----------------------------------------------

TEST(CertificadoEnvio, SetUpOnceItSucceedsForTheRestOfTheRun) {
    testcerts::TempStore store;
    store.Add("1.p12", testcerts::Named("Firma Buena"));
    // A certificate stored without its private key, so it is found but cannot sign.
    store.Add("2.p12", testcerts::Named("Sin Clave"), 0, /*withKey=*/false);
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    struct Case {
        const char* what;
        std::optional<std::string> setting;
        bool ok;
        std::string message;
    };
    // The cases run in order and share state. Once "good" succeeds, the set-up is done for the
    // run, and the later "Firma Perdida" succeeds without any lookup or message.
    const Case cases[] = {
        {"no setting", std::nullopt, false,
         "No se encontro certificado Digital de \nElija el certificado de firma en Configuracion."},
        {"not in the store", "Firma Perdida", false, "No se encontro certificado Digital de Firma Perdida"},
        {"letter case counts", "firma buena", false, "No se encontro certificado Digital de firma buena"},
        {"no private key", "Sin Clave", false, "Certificado no tiene clave privada"},
        {"good", "Firma Buena", true, ""},
        {"once per run", "Firma Perdida", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes().Clear();
        // The first case writes no setting, so the name in its message is empty. Every later case
        // overwrites the same key.
        if (c.setting) foundation::WriteSetting("CERTRUT1", *c.setting);
        EXPECT_EQ(app::PrepararCertificadoFirma("RUT1"), c.ok);
        EXPECT_EQ(app::oFirmaPreparada, c.ok);
        EXPECT_EQ(boxes.Texts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    // The certificate chosen by "good" is still in place after the "once per run" case.
    EXPECT_EQ(app::oX509Certificate->Subject.CommonName, "Firma Buena");
    std::string firmado;
    // The prepared signer can sign, and TieneFirma finds the signature in its output.
    app::oX509Signer->SignXML("<a>x</a>", false, firmado);
    EXPECT_TRUE(app::TieneFirma(firmado));
}

// Files of the store that cannot be read are named after "No se encontro ..." and after
// "Certificado no tiene clave privada"; when the chosen certificate is found in another file the
// operator is asked whether to sign with it, and only OK sets the signer up.
TEST(CertificadoEnvio, UnreadableFilesAreNamedAndTheOperatorDecidesWhetherToSign) {
    testcerts::TempStore store;
    store.AddProtected("0.pfx", testcerts::Named("Firma Exportada"));
    {
        // A file with the store's extension but bytes that are not PKCS#12, named with its own
        // reason in the list.
        std::ofstream damaged(store.file("5.p12"), std::ios::binary);
        damaged << "no es un certificado";
    }
    testcerts::CertFields buena = testcerts::Named("Firma Buena");
    buena.notAfter = FinDeValidez();
    // The usable certificate, with the end date the question prints.
    store.Add("9.p12", buena);
    store.Add("7.p12", testcerts::Named("Sin Clave"), 0, /*withKey=*/false);
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    struct Case {
        const char* what;
        std::string setting;
        bool ok;
        std::string message;
        bool answer = false;  // to the question, when one is asked
    };
    // The unreadable files are listed in name order, each with its reason, after the message about
    // the certificate.
    const std::string ilegibles =
        "No se pudieron leer estos archivos de certificado:\n"
        "0.pfx: tiene contraseña o está dañado.\n"
        "5.p12: no es un archivo PKCS#12.";
    const std::string pregunta = ilegibles +
                                 "\n\nSe firmará con el certificado Firma Buena del archivo 9.p12, "
                                 "válido hasta 31/01/2027.\n¿Desea firmar con él?";
    // When the set-up fails, the list of unreadable files follows the usual message. When the
    // chosen certificate is found elsewhere, the question replaces that message, and only Yes sets
    // the signer up.
    const Case cases[] = {
        {"in a protected file", "Firma Exportada", false,
         "No se encontro certificado Digital de Firma Exportada\n"
         "No se pudieron leer estos archivos de certificado:\n"
         "0.pfx: tiene contraseña o está dañado.\n"
         "5.p12: no es un archivo PKCS#12."},
        {"none chosen", "", false,
         "No se encontro certificado Digital de \nElija el certificado de firma en Configuracion.\n"
         "No se pudieron leer estos archivos de certificado:\n"
         "0.pfx: tiene contraseña o está dañado.\n"
         "5.p12: no es un archivo PKCS#12."},
        {"found without a key", "Sin Clave", false, "Certificado no tiene clave privada\n" + ilegibles},
        {"found after them, not to sign", "Firma Buena", false, pregunta, false},
        {"found after them, to sign", "Firma Buena", true, pregunta, true},
        {"once per run", "Firma Buena", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes().Clear();
        // An answer is queued for every case; only the cases that ask a question use it.
        boxes.boxes().QueueAnswer(c.answer);
        // An empty setting stands for no certificate chosen, which gives the message with the
        // configuration hint.
        foundation::WriteSetting("CERTRUT1", c.setting);
        EXPECT_EQ(app::PrepararCertificadoFirma("RUT1"), c.ok);
        EXPECT_EQ(boxes.Texts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    // The last successful case left Firma Buena as the certificate in use.
    EXPECT_EQ(app::oX509Certificate->Subject.CommonName, "Firma Buena");
}

}  // namespace
