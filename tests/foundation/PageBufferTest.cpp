/*
 * Tests TPageBuffer, which loads an HTML template, fills its `<#name>` placeholders, and renders
 * or saves the page. Each test builds a PageWorld: sandboxed settings, a private temporary folder,
 * and a fixed program name that appears both in the settings key and in the path of a fetched
 * template. Templates are stored in Windows-1252 and their lines come back as UTF-8, and rendered
 * or saved pages end each line with CRLF. A template missing on disk is fetched over HTTP from the
 * configured host and kept for later loads. When that fetch fails, LoadPage answers false and
 * loads an error page that names the path.
 */
#include "foundation/PageBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/CodePage.h"
#include "platform/Program.h"
#include "platform/Settings.h"
#include "support/ListadosSupport.h"
#include "support/LoopbackHttp.h"
#include "support/OdbcSandbox.h"
#include "support/ProgramNamed.h"

using foundation::TPageBuffer;
using testsupport::ReadBytes;

namespace fs = std::filesystem;

namespace {

struct PageWorld {
    testsupport::OdbcSandbox sandbox;
    testsupport::TempDirAsTmp tmp;
    testsupport::ProgramNamed programName{"navelos"};
    void Host(const std::string& base) {
        platform::WriteString(platform::Hive::LocalMachine, "Software\\Quelvar\\navelos", "TemplatesHost", base);
    }
    std::string Template(const std::string& name, const std::string& utf8) {
        const std::string path = tmp.path() + "/" + name;
        // The template is written as Windows-1252 bytes, as a stored template would be.
        std::ofstream(path, std::ios::binary) << platform::FromUtf8(utf8, platform::CodePage::Windows1252);
        return path;
    }
};

TEST(PageBuffer, PlaceholdersByCaseTrimmedAndOneNameAfterTheOther) {
    PageWorld world;
    TPageBuffer page;
    // Placeholder names match whatever their letter case, and blanks inside the brackets are
    // trimmed.
    ASSERT_TRUE(page.LoadPage(world.Template("p.html", "<h1><#BUQUE></h1>\n<p><#Viaje> <#nada> <#buque></p>\r\n<#otro>")));
    // Values are trimmed when set, so "  MSC Ágata \t" would render as "MSC Ágata"; it is then
    // replaced by " Río ", which renders as "Río".
    page.SetValue("buque", "  MSC Ágata \t");
    // The rendered `<#otro>` inside this value is itself replaced, by "x". A name never set, such
    // as nada, is left as written.
    page.SetValue("viaje", "<#otro>");   // holds a placeholder of a name set later
    page.SetValue("OTRO", "x");
    page.SetValue("Buque", " Río ");      // the same name again replaces the value
    // Three entries, not four, because "buque" and "Buque" are one name.
    EXPECT_EQ(page.PageValues.size(), 3u);
    const std::string once = page.Render();
    EXPECT_EQ(once, "<h1>Río</h1>\r\n<p>x <#nada> Río</p>\r\nx\r\n");
    // Rendering leaves the loaded lines as they were, so a second call gives the same text.
    EXPECT_EQ(page.Render(), once);
    page.SetValue("nada", "");  // one blank: the placeholder goes
    EXPECT_EQ(page.Render(), "<h1>Río</h1>\r\n<p>x  Río</p>\r\nx\r\n");
}

TEST(PageBuffer, SavedPagesAreNewFilesInTheTemporaryFolderInTheCodePage) {
    PageWorld world;
    TPageBuffer page;
    ASSERT_TRUE(page.LoadPage(world.Template("p.html", "<p><#buque></p>")));
    page.SetValue("buque", "Ñandú");
    // An empty name asks for a new file each time, whose name starts with "GES" and ends in ".tmp"
    // plus the given extension.
    const std::string first = page.SaveRendered("", ".HTML");
    const std::string second = page.SaveRendered("", ".HTML");
    EXPECT_NE(first, second);
    const std::string name = fs::path(first).filename().string();
    EXPECT_EQ(name.rfind("GES", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 9), ".tmp.HTML") << name;
    // "Ñandú" is written as single Windows-1252 bytes, D1 for Ñ and FA for ú.
    EXPECT_EQ(ReadBytes(first), "<p>\xD1" "and\xFA</p>\r\n");
    // The system-made empty file stays beside each page.
    EXPECT_TRUE(fs::exists(first.substr(0, first.size() - 5)));
    EXPECT_EQ(fs::file_size(first.substr(0, first.size() - 5)), 0u);
    // A given name is used as is, in the temporary folder, with the extension appended.
    EXPECT_EQ(page.SaveRendered("listado", ".html"), world.tmp.path() + "/listado.html");
}

TEST(PageBuffer, AMissingTemplateIsFetchedOnceAndKept) {
    PageWorld world;
    testsupport::LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) {
        // The served byte E9 is Windows-1252; it reaches PageLines as "é", and the file on disk
        // holds the served bytes plus CRLF.
        response.set_content("<p><#buque>\xE9</p>", "text/html");
    });
    world.Host(peer.base() + "/");
    const std::string path = world.tmp.path() + "/descarga.html";
    TPageBuffer page;
    EXPECT_TRUE(page.LoadPage(path));
    EXPECT_EQ(page.PageLines, std::vector<std::string>{"<p><#buque>é</p>"});
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0].method, "GET");
    // The request path is /html/, then the program name, then the file name.
    EXPECT_EQ(peer.Requests()[0].path, "/html/navelos/descarga.html");
    EXPECT_EQ(ReadBytes(path), "<p><#buque>\xE9</p>\r\n");

    TPageBuffer again;
    EXPECT_TRUE(again.LoadPage(path));
    EXPECT_EQ(again.PageLines, page.PageLines);
    EXPECT_EQ(peer.Requests().size(), 1u) << "a template on disk is never fetched again";
}

TEST(PageBuffer, WithoutFileAndDownloadTheErrorPageNamesThePath) {
    PageWorld world;
    const std::string path = world.tmp.path() + "/descarga.html";
    const std::vector<std::string> expected = {
        "<html>", "<head>", "<title>Documento no se encuentra</title>", "</head>", "<body>",
        "<p style=\"font-size:12px; padding:0 0 0 5px; font-weight:bold\">No se pudo obtener archivo " + path +
            "<br />",
        "</body>", "</html>"};

    // No host configured: no request, the error page.
    TPageBuffer page;
    // With no TemplatesHost setting, LoadPage makes no request.
    EXPECT_FALSE(page.LoadPage(path));
    EXPECT_EQ(page.PageLines, expected);

    // The host answers with an error status: the error page, and nothing is written.
    testsupport::LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    world.Host(peer.base());
    TPageBuffer fetched;
    EXPECT_FALSE(fetched.LoadPage(path));
    EXPECT_EQ(fetched.PageLines, expected);
    EXPECT_EQ(peer.Requests().size(), 1u);
    // A 404 answer leaves neither the template nor any other file in the temporary folder.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(world.tmp.Files(), std::vector<std::string>{}) << "no half template left behind";
}

TEST(PageBuffer, AFetchThatStallsIsAbandonedAfterTheIdleTimeOut) {
    PageWorld world;
    // The idle time-out is set to one second, against a peer that stalls for four; LoadPage must
    // give up before the four seconds pass.
    platform::WriteString(platform::Hive::LocalMachine, "Software\\Quelvar\\navelos", "HttpIdleTimeout", "1");
    testsupport::LoopbackHttp peer([](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        response.set_content("<p>tarde</p>", "text/html");
    });
    const auto start = std::chrono::steady_clock::now();
    world.Host(peer.base());
    const std::string path = world.tmp.path() + "/descarga.html";
    TPageBuffer page;
    EXPECT_FALSE(page.LoadPage(path));
    EXPECT_FALSE(fs::exists(path)) << "half a template must never be kept";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

}  // namespace
