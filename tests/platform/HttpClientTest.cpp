#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/LoopbackHttp.h"
#include "support/LoopbackSocket.h"

namespace {

using platform::HttpError;
using testsupport::LoopbackHttp;

platform::HttpOptions Quick() {
    platform::HttpOptions options;
    options.connectTimeoutSeconds = 2;
    options.idleTimeoutSeconds = 1;
    return options;
}

TEST(HttpClient, GetReturnsStatusTypeAndBody) {
    LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) {
        response.set_content("<a>é</a>", "text/xml; charset=utf-8");
    });
    const auto answer = platform::HttpGet(peer.base() + "/x/y?wsdl", Quick(), {{"X-Test", "1"}});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(answer.body, "<a>é</a>");
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/x/y");
    EXPECT_EQ(requests[0].Header("X-Test"), "1");
}

TEST(HttpClient, TheCharsetOfAContentType) {
    const struct {
        const char* contentType;
        const char* charset;
    } cases[] = {
        {"text/xml; charset=ISO-8859-1", "ISO-8859-1"},
        {"text/xml;charset=utf-8", "utf-8"},
        {"text/xml; Charset=\"windows-1252\"", "windows-1252"},
        {"text/xml; boundary=x; CHARSET = koi8-r ;q=1", "koi8-r"},
        {"multipart/mixed; boundary=a; charset=latin1 ", "latin1"},
        // A quoted value is one value, whatever it holds.
        {"application/soap+xml; action=\"urn:a;charset=utf-8\"; charset=iso-8859-1", "iso-8859-1"},
        {"text/xml; a=\"x\\\";charset=utf-8\"; charset=latin1", "latin1"},
        {"text/xml", ""},
        {"text/xml; charsets=utf-8", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HttpCharset(c.contentType), c.charset) << c.contentType;
}

TEST(HttpClient, PostSendsBodyContentTypeAndUserAgentWithoutExpect) {
    LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    auto options = Quick();
    options.userAgent = "agente/1.0";
    const std::string large(3'000'000, 'a');
    platform::HttpPost(peer.base() + "/soap/p.exe", large, "text/xml", options, {{"SOAPAction", "\"urn:x\""}});
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body.size(), large.size());
    EXPECT_EQ(requests[0].Header("Content-Type"), "text/xml");
    EXPECT_EQ(requests[0].Header("User-Agent"), "agente/1.0");
    EXPECT_EQ(requests[0].Header("SOAPAction"), "\"urn:x\"");
    EXPECT_EQ(requests[0].Header("Expect"), "");
}

TEST(HttpClient, MultipartCarriesOnePartWithItsNameFileAndType) {
    LoopbackHttp peer;
    const std::string data("PK\x03\x04\0zip", 8);
    platform::HttpPostMultipart(peer.base() + "/up", {{"archivo", "TELEDESP.zip", "application/octet-stream", data}}, Quick());
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].files.count("archivo"), 1u);
    const auto& part = requests[0].files.find("archivo")->second;
    EXPECT_EQ(part.filename, "TELEDESP.zip");
    EXPECT_EQ(part.content_type, "application/octet-stream");
    EXPECT_EQ(part.content, data);
}

TEST(HttpClient, ErrorStatusThrowsWithUrlStatusAndBody) {
    LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("<fault/>", "text/xml");
    });
    const std::string url = peer.base() + "/falla";
    try {
        platform::HttpGet(url, Quick());
        FAIL() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Status);
        EXPECT_EQ(error.status(), 500);
        EXPECT_EQ(error.body(), "<fault/>");
        EXPECT_EQ(error.url(), url);
        EXPECT_NE(std::string(error.what()).find(url), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("500"), std::string::npos);
    }
}

TEST(HttpClient, RefusedConnectionIsATransportErrorNamingTheUrl) {
    const std::string url = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/soap/x.exe";
    try {
        platform::HttpPost(url, "a", "text/plain", Quick());
        FAIL() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Transport);
        EXPECT_NE(std::string(error.what()).find(url), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("no se pudo conectar"), std::string::npos);
    }
}

TEST(HttpClient, AnAnswerThatNeverComesEndsAtTheIdleTimeout) {
    LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        response.set_content("tarde", "text/plain");
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        platform::HttpGet(peer.base() + "/lento", Quick());
        FAIL() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Timeout);
        EXPECT_NE(std::string(error.what()).find("tiempo de espera"), std::string::npos);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// The clock restarts at every byte moved: a post whose body went out at once is abandoned one
// idle period after the last byte, not after libcurl's averaging window.
TEST(HttpClient, APostWhoseAnswerNeverComesEndsAtTheIdleTimeout) {
    LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        response.set_content("tarde", "text/plain");
    });
    const std::string body(500'000, 'x');
    const auto start = std::chrono::steady_clock::now();
    try {
        platform::HttpPost(peer.base() + "/soap/lento.exe", body, "text/xml", Quick());
        FAIL() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Timeout) << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
}

TEST(HttpClient, TheEnvironmentsProxyIsNeverUsed) {
    LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) { response.set_content("directo", "text/plain"); });
    const std::string proxy = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort());
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("HTTP_PROXY", proxy.c_str(), 1);
    const auto answer = platform::HttpGet(peer.base() + "/", Quick());
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    EXPECT_EQ(answer.body, "directo");
}

TEST(HttpClient, AConfiguredProxyCarriesTheRequest) {
    // The peer stands in for the proxy: it receives the absolute URL of the far host.
    LoopbackHttp proxy([](const httplib::Request&, httplib::Response& response) { response.set_content("via proxy", "text/plain"); });
    auto options = Quick();
    options.proxy = platform::HttpProxy{"127.0.0.1", proxy.port(), "usuario", "clave"};
    const auto answer = platform::HttpGet("http://gateway.invalid/soap/x.exe", options);
    EXPECT_EQ(answer.body, "via proxy");
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Host"), "gateway.invalid");
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dXN1YXJpbzpjbGF2ZQ==");
}

TEST(HttpClient, OnlyHttpAndHttpsAreSpoken) {
    EXPECT_THROW(platform::HttpGet("file:///etc/passwd", Quick()), HttpError);
}

}  // namespace
