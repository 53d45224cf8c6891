/*
 * Tests how TSoapDNA's Send posts data to loopback HTTP peers. Send finds a service's endpoint
 * from the gateway host setting and the development flag, encodes the data lines as Windows-1252
 * and Base64, and posts them either as a form or, for teledesp, as a zipped multipart file. Each
 * test first names the program and builds an ODBC sandbox, so that settings and the WS data source
 * resolve inside the test. It then writes the settings the client reads and calls Send. Other
 * tests cover GatewayEndpoint, the proxy taken from PROXY.INI, the errors raised for transport,
 * status and timeout failures, and the Base64 and ZipOneEntry helpers.
 */
#include "interchange/UtilSoapDNA.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/HttpClient.h"
#include "platform/Program.h"
#include "platform/Settings.h"
#include "support/LoopbackHttp.h"
#include "support/OdbcSandbox.h"
#include "support/ProgramNamed.h"

using interchange::TSoapDNA;
using platform::Hive;
using testsupport::LoopbackHttp;
using testsupport::OdbcSandbox;

namespace {

// Registry key that holds the settings these tests write: GatewayHost and HttpIdleTimeout under
// LocalMachine, and DESA under CurrentUser.
constexpr const char* kKey = "Software\\Quelvar\\navelos";

using testsupport::ProgramNamed;

// A sandbox whose "WS" data source names a database that is gone: the client starts without it.
// (The driver manager of a process remembers for a while which driver serves a name, and that it
// found none: every sandbox here names the same driver, so that the test that opens "WS" works
// in any order.)
struct Sandbox : OdbcSandbox {
    // NoCreat=1 stops the driver from creating the missing file, so opening WS fails.
    Sandbox() { AddDsn("WS", "SQLite3", {{"Database", dir() + "/falta/ws.db"}, {"NoCreat", "1"}}); }
};

// A gateway on 127.0.0.1 and the settings that point the client at it.
class Gateway : public ::testing::Test {
protected:
    // Each test gets a fresh peer that answers every request with the same XML body, and the host
    // setting names that peer's port so posts reach it.
    void SetUp() override {
        peer.SetHandler([](const httplib::Request&, httplib::Response& response) {
            response.set_content("<Respuesta/>", "text/xml");
        });
        platform::WriteString(Hive::LocalMachine, kKey, interchange::kGatewayHostSetting,
                              "127.0.0.1:" + std::to_string(peer.port()));
    }
    // DESA switches endpoints to development mode: with it on, CONVALIDADA has no endpoint and
    // teledesp gains a /desa suffix.
    void Desarrollo(bool on) { platform::WriteInteger(Hive::CurrentUser, kKey, "DESA", on ? 1 : 0); }

    // Members are built in this order, so the program name and the sandbox exist before soap is
    // constructed. SetUp writes the host only after soap exists, so Send must read the host at
    // each call.
    ProgramNamed program{"navelos"};
    Sandbox sandbox;
    LoopbackHttp peer;
    TSoapDNA soap;
};

TEST_F(Gateway, FormPostsFollowTheEndpointTableCredentialsAndMode) {
    struct Case {
        const char* what;
        std::string service;
        std::vector<std::string> data;
        std::string user, password;
        bool development;
        std::optional<std::string> path;  // nullopt: nothing may be posted
        std::string body;                 // the encoded line (also what data holds afterwards)
        std::string userAgent;            // "" : no User-Agent header
    };
    // Each expected body is the Base64 of the Windows-1252 lines, each ending in CR LF, then
    // form-encoded. For example, "ab" gives "YWINCg==" (see the helper test) and each "=" becomes
    // %3D. The User-Agent carries BASIC plus the Base64 of user:password only when both trimmed
    // fields are non-empty.
    const std::vector<Case> cases = {
        {"lower-case service", "convalidada", {"ab"}, "", "", false, "/soap/asconvalida.exe", "YWINCg%3D%3D", ""},
        {"credentials", "CONVALIDADA", {"ab"}, "usr", "clave", false, "/soap/asconvalida.exe", "YWINCg%3D%3D",
         "BASIC dXNyOmNsYXZl"},
        {"credentials trimmed", "CONVALIDADA", {"ab"}, " usr\t", " clave ", false, "/soap/asconvalida.exe",
         "YWINCg%3D%3D", "BASIC dXNyOmNsYXZl"},
        {"user without password", "CONVALIDADA", {"ab"}, "usr", "", false, "/soap/asconvalida.exe",
         "YWINCg%3D%3D", ""},
        {"blank user", "CONVALIDADA", {"ab"}, "   ", "clave", false, "/soap/asconvalida.exe", "YWINCg%3D%3D", ""},
        {"unknown service", "NOEXISTE", {"ab"}, "", "", false, std::nullopt, "YWINCg%3D%3D", ""},
        {"development: no endpoint", "CONVALIDADA", {"ab"}, "", "", true, std::nullopt, "YWINCg%3D%3D", ""},
        // The bytes encoded are Windows-1252: e-acute is E9, the euro sign 80.
        {"windows-1252 bytes", "CONVALIDADA", {"\xC3\xA9", "\xE2\x82\xAC"}, "", "", false, "/soap/asconvalida.exe",
         "6Q0KgA0K", ""},
        // Several lines, each followed by CR LF; "+" and "/" of Base64 are form-encoded.
        {"plus and slash", "CONVALIDADA", {"\xC3\xBB\xC3\xAF\xC2\xBE\xC3\xBF\xC3\xBF\xC3\xBF"}, "", "", false,
         "/soap/asconvalida.exe", "%2B%2B%2B%2B%2F%2F%2F%2FDQo%3D", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desarrollo(c.development);
        // Counting requests before the call lets each case check that it added exactly one post,
        // or none.
        const std::size_t before = peer.Requests().size();
        std::vector<std::string> data = c.data;
        // Seeded with a stale value, so a case that posts nothing proves that Send clears the
        // response.
        std::string response = "stale";
        soap.Send(c.service, data, c.user, c.password, response);
        // Send replaces data in place with the single encoded line, even when nothing is posted.
        EXPECT_EQ(data, std::vector<std::string>{c.body});
        const auto requests = peer.Requests();
        if (!c.path) {
            EXPECT_EQ(requests.size(), before);
            EXPECT_EQ(response, "");
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1);
        const auto& r = requests.back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, *c.path);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.Header("User-Agent"), c.userAgent);
        EXPECT_EQ(response, "<Respuesta/>");
    }
}

// The zip's single entry: name, bytes and DOS archive attribute.
struct Entry {
    std::string name;
    std::string bytes;
    // opsys and attributes come from the entry's external attributes; count is the number of
    // entries in the whole archive.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_int64_t count = 0;
};

// Reads the first entry of an in-memory zip with libzip. If the zip will not open, it records a
// test failure and returns an empty Entry. ZIP_CHECKCONS makes libzip check the archive's
// consistency as it opens.
Entry Unzip(const std::string& zipBytes) {
    Entry entry;
    zip_error_t error;
    zip_error_init(&error);
    // Flag 0 means the source does not free the buffer, so zipBytes must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        // When opening fails, the source still belongs to this code and must be freed here; once
        // the archive is open, zip_close frees it.
        zip_source_free(source);
        ADD_FAILURE() << "not a zip: " << zip_error_strerror(&error);
        return entry;
    }
    entry.count = zip_get_num_entries(archive, 0);
    entry.name = zip_get_name(archive, 0, 0);
    zip_file_get_external_attributes(archive, 0, 0, &entry.opsys, &entry.attributes);
    zip_file_t* file = zip_fopen_index(archive, 0, 0);
    char buffer[4096];
    // zip_fread returns the bytes read, 0 at the end and -1 on error; either of the last two ends
    // the loop.
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) entry.bytes.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
    zip_close(archive);
    return entry;
}

TEST_F(Gateway, TeledespGoesZippedInOneMultipartPart) {
    for (bool development : {false, true}) {
        SCOPED_TRACE(development ? "development" : "production");
        Desarrollo(development);
        std::vector<std::string> data = {"<a>\xC3\xA9</a>", "<b/>"};
        std::string response;
        soap.Send("teledesp", data, "", "", response);
        // For teledesp, data is left as one empty line rather than the encoded body.
        EXPECT_EQ(data, std::vector<std::string>{""});
        EXPECT_EQ(response, "<Respuesta/>");
        const auto r = peer.Requests().back();
        EXPECT_EQ(r.path, development ? "/soap/asteledesp.exe/desa" : "/soap/asteledesp.exe");
        // rfind from position 0 checks that the header starts with the multipart prefix.
        EXPECT_EQ(r.Header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
        ASSERT_EQ(r.files.size(), 1u);
        const auto& part = r.files.begin()->second;
        EXPECT_EQ(part.name, "TELEDESP.XML");
        EXPECT_EQ(part.filename, "TELEDESP.XML");
        EXPECT_EQ(part.content_type, "application/octet-stream");
        // The single part holds a zip whose one entry is named TELEDESP.xml, unlike the part's
        // upper-case name. The entry holds the lines in Windows-1252, each ending in CR LF.
        const Entry entry = Unzip(part.content);
        EXPECT_EQ(entry.count, 1);
        EXPECT_EQ(entry.name, "TELEDESP.xml");
        EXPECT_EQ(entry.bytes, "<a>\xE9</a>\r\n<b/>\r\n");
        EXPECT_EQ(entry.opsys, ZIP_OPSYS_DOS);
        EXPECT_EQ(entry.attributes, 0x20u);
    }
}

// A character outside Windows-1252 makes Send throw before any request is made.
TEST_F(Gateway, ATextWindows1252CannotHoldIsNotSent) {
    std::vector<std::string> data = {"\xCE\xA9"};  // Greek capital omega
    std::string response;
    EXPECT_THROW(soap.Send("CONVALIDADA", data, "", "", response), std::runtime_error);
    EXPECT_TRUE(peer.Requests().empty());
}

// The answer's bytes come back as they were sent; the Content-Type that says how to read them
// is kept beside them until the next Send.
TEST_F(Gateway, TheAnswerKeepsItsBytesAndItsContentTypeIsKept) {
    // The byte F3 is a single non-ASCII byte that is not valid UTF-8 on its own, so the response
    // must still match it byte for byte.
    const std::string latin1 = "<R><Respuestas><E><Codigo>CN00</Codigo><D>Operaci\xF3n</D></E></Respuestas></R>";
    const auto answerWith = [&](const std::string& contentType) {
        // The handler captures copies, because it can run after answerWith returns.
        peer.SetHandler([latin1, contentType](const httplib::Request&, httplib::Response& answer) {
            answer.set_content(latin1, contentType);
        });
    };
    answerWith("text/xml; charset=ISO-8859-1");
    Desarrollo(false);
    std::vector<std::string> data = {"ab"};
    std::string response;
    soap.Send("CONVALIDADA", data, "", "", response);
    EXPECT_EQ(response, latin1);
    EXPECT_EQ(soap.LastContentType(), "text/xml; charset=ISO-8859-1");
    // HttpCharset takes the charset parameter from the kept header, which tells a caller how to
    // read the bytes.
    EXPECT_EQ(platform::HttpCharset(soap.LastContentType()), "ISO-8859-1");

    answerWith("text/xml");
    soap.Send("CONVALIDADA", data, "", "", response);
    EXPECT_EQ(soap.LastContentType(), "text/xml");

    // Nothing posted, or a failed post: no answer, no content type.
    Desarrollo(true);
    // In development mode CONVALIDADA posts nothing, and that clears the kept content type.
    soap.Send("CONVALIDADA", data, "", "", response);
    EXPECT_EQ(soap.LastContentType(), "");
    Desarrollo(false);
    soap.Send("CONVALIDADA", data, "", "", response);
    // ASSERT makes sure the value is non-empty first, so that the clearing after a failed post can
    // be seen.
    ASSERT_EQ(soap.LastContentType(), "text/xml");
    peer.SetHandler([](const httplib::Request&, httplib::Response& answer) { answer.status = 500; });
    EXPECT_THROW(soap.Send("CONVALIDADA", data, "", "", response), platform::HttpError);
    EXPECT_EQ(soap.LastContentType(), "");
}

// No fixture writes GatewayHost here, so Send must fail with an error that quotes the setting's
// name.
TEST(GatewayHost, AHostNotConfiguredIsAnErrorNamingTheSettingAndNothingIsPosted) {
    ProgramNamed program("navelos");
    Sandbox sandbox;
    TSoapDNA soap;
    std::vector<std::string> data = {"ab"};
    std::string response;
    try {
        soap.Send("CONVALIDADA", data, "", "", response);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"GatewayHost\""), std::string::npos) << error.what();
    }
    // A service without a post needs no host.
    platform::WriteInteger(Hive::CurrentUser, kKey, "DESA", 1);
    // With DESA on, CONVALIDADA has no endpoint, so the missing host is never needed.
    EXPECT_NO_THROW(soap.Send("CONVALIDADA", data, "", "", response));
}

TEST(GatewayHost, EndpointsOfBothModes) {
    ProgramNamed program("navelos");
    Sandbox sandbox;
    platform::WriteString(Hive::LocalMachine, kKey, "GatewayHost", "gw.terminal.lan:8080");
    EXPECT_EQ(interchange::GatewayEndpoint("CONVALIDADA", false), "http://gw.terminal.lan:8080/soap/asconvalida.exe");
    EXPECT_EQ(interchange::GatewayEndpoint("CONVALIDADA", true), "");
    EXPECT_EQ(interchange::GatewayEndpoint("Teledesp", true), "http://gw.terminal.lan:8080/soap/asteledesp.exe/desa");
    EXPECT_EQ(interchange::GatewayEndpoint("OTRO", false), "");
    platform::WriteString(Hive::LocalMachine, kKey, "GatewayHost", "https://gw.terminal.lan/");
    EXPECT_EQ(interchange::GatewayEndpoint("CONVALIDADA", false), "https://gw.terminal.lan/soap/asconvalida.exe");
}

TEST(GatewayProxy, TheProxyOfTheIniFilesCarriesThePost) {
    ProgramNamed program("navelos");
    Sandbox sandbox;
    LoopbackHttp proxy([](const httplib::Request&, httplib::Response& response) {
        response.set_content("<por-proxy/>", "text/xml");
    });
    // PROXY.INI in the sandbox's windows directory names the proxy, which then receives the post
    // with the gateway's name in the Host header. gateway.invalid never has to resolve.
    std::filesystem::create_directories(sandbox.driveRoot() + "/windows");
    std::ofstream(sandbox.driveRoot() + "/windows/PROXY.INI")
        << "[PROXY]\r\nHOST=127.0.0.1\r\nPORT=" << proxy.port() << "\r\n";
    platform::WriteString(Hive::LocalMachine, kKey, "GatewayHost", "gateway.invalid");
    TSoapDNA soap;
    std::vector<std::string> data = {"ab"};
    std::string response;
    soap.Send("CONVALIDADA", data, "", "", response);
    EXPECT_EQ(response, "<por-proxy/>");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    const auto r = proxy.Requests().front();
    EXPECT_EQ(r.Header("Host"), "gateway.invalid");
    // Through a proxy the request path may be an absolute URL, so the test only searches for the
    // endpoint path.
    EXPECT_NE(r.path.find("/soap/asconvalida.exe"), std::string::npos) << r.path;
    EXPECT_EQ(r.body, "YWINCg%3D%3D");
}

// Every failure of the exchange reaches the caller as an error naming the URL.
TEST(GatewayFailures, RefusedHangingAndErrorAnswersNameTheUrl) {
    ProgramNamed program("navelos");
    Sandbox sandbox;
    // A 1 s idle timeout keeps the hanging case short.
    platform::WriteString(Hive::LocalMachine, kKey, "HttpIdleTimeout", "1");
    TSoapDNA soap;
    auto send = [&soap](int port) {
        platform::WriteString(Hive::LocalMachine, kKey, "GatewayHost", "127.0.0.1:" + std::to_string(port));
        std::vector<std::string> data = {"ab"};
        std::string response;
        soap.Send("CONVALIDADA", data, "", "", response);
    };
    auto expectError = [&send](int port, platform::HttpError::Kind kind) {
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/soap/asconvalida.exe";
        try {
            send(port);
            ADD_FAILURE() << "no error for " << url;
        } catch (const platform::HttpError& error) {
            EXPECT_EQ(error.kind(), kind) << error.what();
            EXPECT_EQ(error.url(), url);
            EXPECT_NE(std::string(error.what()).find(url), std::string::npos) << error.what();
        }
    };

    // A server that is built and destroyed in the inner block leaves a port with no listener, so
    // the connection is refused.
    int closedPort = 0;
    { closedPort = LoopbackHttp().port(); }  // nobody listens there any more
    expectError(closedPort, platform::HttpError::Kind::Transport);

    LoopbackHttp failing([](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("fallo interno", "text/plain");
    });
    expectError(failing.port(), platform::HttpError::Kind::Status);

    std::atomic<bool> release{false};  // the peer holds the answer back up to 10 s
    LoopbackHttp hanging([&release](const httplib::Request&, httplib::Response& response) {
        // Polling in 10 ms steps, at most 1000 times, lets release end the handler early so the
        // peer can shut down.
        for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response.set_content("<tarde/>", "text/xml");
    });
    const auto start = std::chrono::steady_clock::now();
    expectError(hanging.port(), platform::HttpError::Kind::Timeout);
    // libcurl watches a POST's progress more coarsely than a GET's: a 1 s setting ends it in
    // about 4 to 8 s, still far from the 10 s the peer would hold it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Frees the hanging handler so that its server can stop when the test ends.
    release = true;
}

// A working SQLite WS source makes WsConectado true. The Sandbox whose file is missing makes it
// false, and building TSoapDNA does not throw.
TEST(GatewayWs, TheWsDataSourceIsOpenedWhenThereIsOneAndItsAbsenceIsDropped) {
    ProgramNamed program("navelos");
    {
        OdbcSandbox sandbox;
        sandbox.AddSqliteDsn("WS");
        TSoapDNA soap;
        EXPECT_TRUE(soap.WsConectado());
    }
    {
        Sandbox sandbox;
        TSoapDNA soap;
        EXPECT_FALSE(soap.WsConectado());
    }
}

// A 100000-byte entry checks that ZipOneEntry and Unzip handle content larger than one 4096-byte
// read buffer.
TEST(GatewayText, Base64AndTheZipOfOneEntry) {
    EXPECT_EQ(interchange::Base64(""), "");
    EXPECT_EQ(interchange::Base64("ab\r\n"), "YWINCg==");
    EXPECT_EQ(interchange::Base64("usr:clave"), "dXNyOmNsYXZl");
    const std::string big(100000, 'x');
    const Entry entry = Unzip(interchange::ZipOneEntry("TELEDESP.xml", big));
    EXPECT_EQ(entry.bytes, big);
}

}  // namespace
