// Sending a 2,000-line manifest to customs on the embedded default (SQLite through its ODBC
// driver), every line pending: the DAE request is built, signed, posted to a loopback gateway
// that accepts at once, and the 2,000 accepted lines are recorded. Printed per stage and whole
// (median of several runs, with the fastest and slowest), beside `xmlsec1 --sign` of the same
// request document in the same run. Goal: the whole in-process send at most 2x the command.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/CertificadoEnvio.h"
#include "app/FirmaEnvio.h"
#include "app/formEnvDna.h"
#include "app/objetos.h"
#include "app/tablas.h"
#include "domain/b_config.h"
#include "domain/b_listaCnt.h"
#include "foundation/ADOConnectionEx.h"
#include "foundation/AppSettings.h"
#include "foundation/HttpSettings.h"
#include "interchange/UtilSoapDNA.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/support/OdbcSandbox.h"
#include "tests/support/SqlQueries.h"
#include "tests/support/TestCertificates.h"
#include "XmlsecSign.h"

namespace {

// Lines of the manifest; line i gets the number "BENU-" with i in six digits and "-0".
constexpr int kLines = 2000;
// Measured runs. Each timing loop runs kRuns + 1 times and run 0 is a warm-up that is not
// recorded, so every Figures ends up with 9 values.
constexpr int kRuns = 9;
using Clock = std::chrono::steady_clock;

// Milliseconds, one per measured run. Median, Min and Max need a non-empty list; every Figures
// here gets kRuns values before it is printed.
struct Figures {
    std::vector<double> ms;
    void Add(Clock::duration d) { ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }
    double Median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        // Index size/2 of the sorted copy. With 9 values that is index 4, the fifth smallest. With
        // an even count it would be the upper middle value, not the mean of the two middle ones.
        return v[v.size() / 2];
    }
    double Min() const { return *std::min_element(ms.begin(), ms.end()); }
    double Max() const { return *std::max_element(ms.begin(), ms.end()); }
};

// The name is padded to 34 columns, followed by the median and then the fastest and slowest run,
// all in milliseconds.
void Print(const char* name, const Figures& f) {
    std::printf("  %-34s %9.2f ms   (%.2f - %.2f)\n", name, f.Median(), f.Min(), f.Max());
}

// A gateway on 127.0.0.1 that reads each request whole and answers at once. (The test peer's
// HTTP library refuses form bodies over 8 KB; a 2,000-line request is megabytes.)
class Gateway {
public:
    // listener_ is declared before thread_, so the listening socket already exists when Serve
    // starts on the new thread.
    explicit Gateway(std::string answer) : answer_(std::move(answer)) {
        thread_ = std::thread([this] { Serve(); });
    }
    // stop_ is set first. Shutting the listener down ends the accept that Serve is blocked in, so
    // Serve returns and join does not hang.
    ~Gateway() {
        stop_ = true;
        ::shutdown(listener_.fd(), SHUT_RDWR);
        thread_.join();
    }
    int port() const { return listener_.port(); }
    std::size_t lastBodySize() const { return lastBody_; }

private:
    // Serves one connection at a time. It reads until the blank line plus Content-Length body
    // bytes have arrived, or the peer closes. It then sends the fixed answer and closes the
    // connection.
    void Serve() {
        while (!stop_) {
            const int c = ::accept(listener_.fd(), nullptr, nullptr);
            if (c < 0) return;
            std::string data;
            char buffer[65536];
            std::size_t headerEnd = std::string::npos;
            std::size_t length = 0;
            while (true) {
                const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                data.append(buffer, static_cast<std::size_t>(n));
                // The header is parsed only once, when "\r\n\r\n" first appears. It is lower-cased
                // so any letter case of Content-Length matches, and the number is read after the
                // 15 characters of "content-length:". For example, "Content-Length: 120" makes the
                // loop stop once data holds headerEnd + 4 + 120 bytes.
                if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                    std::string head = data.substr(0, headerEnd);
                    for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    const std::size_t at = head.find("content-length:");
                    if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
                }
                // Without a Content-Length header, length stays 0 and the request ends at the
                // blank line.
                if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
            }
            // Records the declared body length, not the bytes actually received.
            lastBody_ = length;
            // The exact Content-Length and "Connection: close" tell the client where the answer
            // ends. MSG_NOSIGNAL keeps a client that already closed from raising SIGPIPE.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                      std::to_string(answer_.size()) + "\r\nConnection: close\r\n\r\n" + answer_;
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    std::string answer_;
    testsupport::LoopbackListener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> lastBody_{0};
    std::thread thread_;
};

}  // namespace

int main() {
    // The database is opened with the program's own connection string and filled with the shipped
    // schema and seed. Only then are the global objects created; oConfig, oListaCnt and oSoapDNA
    // are read below.
    testsupport::OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    foundation::TADOConnectionEx connection;
    connection.SetConnectionString(app::Tt::CadenaConexionADO("VORDAL"));
    connection.Open();
    platform::odbc::Connection& db = connection.Connection();
    testsupport::RunSqlScript(db, NAVELOS_SOURCE_DIR "/db/sqlite/cargo-schema.sql");
    testsupport::RunSqlScript(db, NAVELOS_SOURCE_DIR "/db/sqlite/cargo-seed.sql");
    app::CrearObjetosADO(connection);

    // The manifest and its lines, none registered yet.
    db.Execute("insert into manifiestos (id, nombre, nroviaje, tipo) values (1, 'BENCH', 'B01', 0)");
    // All 2,000 inserts run in one transaction. Every fifth line has indicador 0, every seventh
    // has imo '3', and line i has seal "S" plus i.
    db.Begin();
    for (int i = 1; i <= kLines; ++i) {
        char numero[16];
        std::snprintf(numero, sizeof numero, "BENU-%06d-0", i);
        db.Execute("insert into cntdescarga (id, manifiesto, numero, tamano, pesobruto, tara, indicador, numerado, "
                   "operacion, pol, pod, fdest, precinto01, precinto02, transito, imo, CodigoImo) values (" +
                   std::to_string(i) + ", 1, '" + numero + "', '22G1', 12000, 2300, " + std::to_string(i % 5 != 0) +
                   ", 0, '', 'CN SHA', 'UY MVD', '', 'S" + std::to_string(i) + "', '', 0, '" +
                   (i % 7 == 0 ? "3" : "") + "', '1.4')");
    }
    db.Commit();

    // The certificate is stored under the name that the "CERT" plus rut setting then points to.
    // PrepararCertificadoFirma must succeed before FirmarDocumento can sign.
    testcerts::TempStore store;
    X509* cert = store.Add("bench.p12", testcerts::Named("Firma Benchmark"));
    const std::string rut = app::oConfig->rut;
    foundation::WriteSetting("CERT" + rut, "Firma Benchmark");
    if (!app::PrepararCertificadoFirma(rut)) return 1;

    const std::string accepted =
        "<Respuesta><Respuestas><Respuesta><Codigo>CN00</Codigo></Respuesta></Respuestas></Respuesta>";
    Gateway gateway(accepted);
    // Points the customs sender at the loopback gateway's port through the machine settings.
    platform::WriteString(platform::Hive::LocalMachine, foundation::SettingsKey(), interchange::kGatewayHostSetting,
                          "127.0.0.1:" + std::to_string(gateway.port()));

    const app::EncabezadoDAE encabezado{rut, "20241234", "7", 0, 0, std::nullopt, platform::Now()};
    domain::ListaCnt& lista = *app::oListaCnt;
    Figures load, build, sign, post, record, whole, command;
    std::string firmada;
    // Each run first marks every line as pending again, undoing what the previous run's
    // ActualizarAceptadas recorded.
    for (int run = 0; run <= kRuns; ++run) {
        db.Execute("update cntdescarga set numerado = 0, operacion = ''");
        auto t = Clock::now();
        lista.Cargar(1);
        platform::ListItems rows;
        lista.LlenarListaDna(rows);
        // Loading and listing are timed apart; the whole-send figure starts after them.
        const auto loaded = Clock::now() - t;

        const auto start = Clock::now();
        t = start;
        const platform::TDateTime now = platform::Now();
        for (int i = 0; i < lista.Count(); ++i) {
            // Copies each listed row's check to the container at the same index, so the request
            // includes exactly the checked lines.
            lista.Contenedor(i).seleccionado = rows[static_cast<std::size_t>(i)].checked;
            lista.Contenedor(i).fechaDescarga = now;
        }
        const std::string solicitud = app::TextoLineas(app::LineasSolicitudDAE(encabezado, lista.XMLConvalidada()));
        const auto built = Clock::now() - t;
        t = Clock::now();
        if (!app::FirmarDocumento(solicitud, firmada)) return 1;
        const auto signedTime = Clock::now() - t;
        t = Clock::now();
        // The signed document is converted from Latin-1 to UTF-8 before it is posted.
        std::vector<std::string> datos{platform::ToUtf8(firmada, platform::CodePage::Latin1)};
        std::string respuesta;
        app::oSoapDNA->Send("CONVALIDADA", datos, "", "", respuesta);
        const auto posted = Clock::now() - t;
        t = Clock::now();
        // The gateway's fixed accepted answer must be recognised; if it is not, the benchmark
        // exits with code 1 instead of timing a failed send.
        if (!app::RespuestaAceptada(respuesta)) return 1;
        app::ActualizarAceptadas(lista);
        const auto recorded = Clock::now() - t;
        const auto total = Clock::now() - start;
        if (run == 0) continue;  // warm-up
        load.Add(loaded);
        build.Add(built);
        sign.Add(signedTime);
        post.Add(posted);
        record.Add(recorded);
        whole.Add(total);
    }
    // Only the last signed document is checked, against the certificate, so the timings count a
    // signature that verifies.
    if (!testcerts::XmlsecVerifies(firmada, cert)) {
        std::fprintf(stderr, "the in-process signature does not verify\n");
        return 1;
    }

    const auto& dir = store.dir();
    // Builds the command that signs the same request with the same certificate; run 0 is again a
    // warm-up.
    const std::vector<std::string> sign1 = bench::XmlsecSignCommand(dir, firmada, cert);
    for (int run = 0; run <= kRuns; ++run) {
        const auto t = Clock::now();
        if (testcerts::Run(sign1) != 0) {
            std::fprintf(stderr, "xmlsec1 --sign failed\n");
            return 1;
        }
        if (run > 0) command.Add(Clock::now() - t);
    }
    // Checks the command's own output, read from signed.xml in the store's folder.
    if (testcerts::Run({"xmlsec1", "--verify", "--trusted-pem", dir / "cert.pem", dir / "signed.xml"}) != 0) {
        std::fprintf(stderr, "the command's signature does not verify\n");
        return 1;
    }

    std::printf("Customs send of %d pending lines (signed request %zu bytes, form body %zu bytes), median of %d "
                "runs (fastest - slowest)\n",
                kLines, firmada.size(), gateway.lastBodySize(), kRuns);
    Print("load and list (\"Buscar\", apart)", load);
    Print("build the DAE request", build);
    Print("sign it", sign);
    Print("post it to the loopback gateway", post);
    Print("read the answer, record the lines", record);
    Print("whole send", whole);
    Print("xmlsec1 --sign of the same request", command);
    // The ratio of the two medians, compared with the 2x goal.
    const double ratio = whole.Median() / command.Median();
    std::printf("  ratio whole / xmlsec1: %.2fx (goal <= 2x) %s\n", ratio, ratio <= 2.0 ? "met" : "NOT MET");
    // Frees the global objects created by CrearObjetosADO.
    app::LiberarObjetos();
    return 0;
}
