/*
 * Tests ReadIniValue, ReadProxySettings and URLEncode. The IniTest fixture gives each test a
 * temporary folder with a current directory and a drive root holding a windows folder. It points
 * NAVELOS_DRIVE_ROOT at that root and changes into the current directory, so the lookup order can
 * be watched: the current folder first, then the windows folder. TearDown restores the working
 * directory and removes the variable. The program's own INI name is taken from the test binary's
 * name through /proc/self/exe.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include "foundation/Funciones.h"
#include "platform/Program.h"

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// A private current folder and drive root; the program's INI file is "<binary>.ini".
class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.path();
        fs::create_directories(dir_ + "/cwd");
        fs::create_directories(dir_ + "/c/windows");
        // The last argument, 1, replaces any value inherited from the environment the tests were
        // started in.
        setenv("NAVELOS_DRIVE_ROOT", (dir_ + "/c").c_str(), 1);
        previousCwd_ = fs::current_path();
        fs::current_path(dir_ + "/cwd");
        // stem drops the folder and the extension of the running executable, so tests can write
        // the file that ReadIniValue reads when given no file name.
        programIni_ = fs::read_symlink("/proc/self/exe").stem().string() + ".ini";
    }
    void TearDown() override {
        fs::current_path(previousCwd_);
        unsetenv("NAVELOS_DRIVE_ROOT");
    }
    std::string Cwd(const std::string& name) const { return dir_ + "/cwd/" + name; }
    std::string Windows(const std::string& name) const { return dir_ + "/c/windows/" + name; }
    static void Write(const std::string& path, const std::string& text) {
        // Binary mode writes the text byte for byte, including any \r, which the CR LF cases
        // depend on.
        std::ofstream(path, std::ios::binary) << text;
    }

    testsupport::TempDir tmp_;
    std::string dir_;
    fs::path previousCwd_;
    std::string programIni_;
};

}  // namespace

// One file holds every awkward line: a key before any section, a commented key, a line without
// '=', a space before '=', a value containing '=', and a last line with no newline.
TEST_F(IniTest, ReadsTheValueOfAKeyInItsSection) {
    Write(Cwd("test.ini"),
          "HOST=before-the-section\n"
          "[Other]\n"
          "Host=other\n"
          "[proxy]\n"
          ";HOST=comment\n"
          "NoEquals\n"
          "HOST =blank-before-equals\n"
          "host=Proxy.Local \n"
          "User= Ana María \n"
          "PATH=a=b\n"
          "Empty=\n"
          "[Later]\n"
          "PASS=from-a-later-section\n"
          "[Last]\n"
          "LASTKEY=no line end");
    struct Case { const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"PROXY", "HOST", "Proxy.Local "},    // first matching line, value untrimmed
        {"Proxy", "user", " Ana María "},     // any letter case; the value keeps its own
        {"PROXY", "PATH", "a=b"},
        {"PROXY", "EMPTY", ""},
        {"PROXY", "NOEQUALS", ""},            // found, with nothing after it
        {"PROXY", "PASS", ""},                // the search ends at the next section
        {"OTHER", "HOST", "other"},
        {"LAST", "LASTKEY", "no line end"},
        {"MISSING", "HOST", ""},
        {"PROXY", "MISSING", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniValue("test.ini", c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST_F(IniTest, CrLfFilesReadLikeLfFiles) {
    const std::string lf = "[PROXY]\nHOST=proxy\nPORT=8080\n[NEXT]\nUSER=x\n";
    std::string crlf;
    // Builds the same text with a CR before every LF.
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Write(Cwd("lf.ini"), lf);
    Write(Cwd("crlf.ini"), crlf);
    for (const char* key : {"HOST", "PORT", "USER"})
        EXPECT_EQ(ReadIniValue("crlf.ini", "PROXY", key), ReadIniValue("lf.ini", "PROXY", key))
            << key;
    EXPECT_EQ(ReadIniValue("crlf.ini", "PROXY", "PORT"), "8080");
    EXPECT_EQ(ReadIniValue("crlf.ini", "NEXT", "USER"), "x");
}

// File names resolve regardless of letter case. A folder part that does not exist is dropped in
// favour of the windows folder, while an existing absolute path is read where it is.
TEST_F(IniTest, FindsTheFileInTheCurrentFolderElseInTheWindowsFolder) {
    Write(Cwd("both.ini"), "[S]\nK=current\n");
    Write(Windows("both.ini"), "[S]\nK=windows\n");
    Write(Windows("only.ini"), "[S]\nK=windows only\n");
    Write(Windows("upper.ini"), "[S]\nK=any case\n");
    fs::create_directories(dir_ + "/elsewhere");
    Write(dir_ + "/elsewhere/abs.ini", "[S]\nK=absolute\n");
    struct Case { std::string file; const char* value; };
    const Case cases[] = {
        {"both.ini", "current"},
        {"only.ini", "windows only"},
        {"c:\\some\\folder\\only.ini", "windows only"},   // folder dropped when missing
        {"missing/only.ini", "windows only"},
        {"UPPER.INI", "any case"},                         // file names as Windows finds them
        {"BOTH.INI", "current"},                           // in the current folder too
        {dir_ + "/elsewhere/ABS.INI", "absolute"},
        {dir_ + "/elsewhere/abs.ini", "absolute"},
        {"nothing.ini", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadIniValue(c.file, "S", "K"), c.value) << c.file;
}

TEST_F(IniTest, WithoutAFileNameReadsTheProgramsOwnIniFile) {
    // No program INI exists yet, so the value is empty. Then the windows copy is used, until a
    // copy in the current folder takes precedence.
    EXPECT_EQ(ReadIniValue("", "S", "K"), "");
    Write(Windows(programIni_), "[S]\nK=windows\n");
    EXPECT_EQ(ReadIniValue("", "S", "K"), "windows");
    Write(Cwd(programIni_), "[S]\nK=current\n");
    EXPECT_EQ(ReadIniValue("", "S", "K"), "current");
}

TEST_F(IniTest, TheProgramsOwnIniFileFollowsItsName) {
    Write(Cwd("otro.ini"), "[S]\nK=otro\n");
    Write(Cwd(programIni_), "[S]\nK=own\n");
    // SetProgramName overrides the executable's name for the INI lookup, and setting it back to
    // empty returns to the executable's own name.
    platform::SetProgramName("otro");
    // The value is read into a variable first so that the name is restored before any check runs.
    const std::string renamed = ReadIniValue("", "S", "K");
    platform::SetProgramName("");
    EXPECT_EQ(renamed, "otro");
    EXPECT_EQ(ReadIniValue("", "S", "K"), "own");
}

// A program INI that has a HOST supplies the whole proxy and nothing is taken from PROXY.INI, so
// without its own port there is no proxy at all. A program INI without a HOST falls through to
// PROXY.INI entirely.
TEST_F(IniTest, ProxyFromTheProgramsFileElseFromProxyIni) {
    using P = ProxySettings;
    struct Case {
        const char* how; const char* program; const char* proxyIni; std::optional<P> proxy;
    };
    const char* fullProxyIni = "[PROXY]\nHOST=proxy.ini.host\nPORT=3128\nUSER=pu\nPASS=pp\n";
    const Case cases[] = {
        {"nothing anywhere", nullptr, nullptr, std::nullopt},
        {"only PROXY.INI", nullptr, fullProxyIni, P{"proxy.ini.host", 3128, "pu", "pp"}},
        {"program has no HOST", "[PROXY]\nPORT=1\nUSER=x\n", fullProxyIni,
         P{"proxy.ini.host", 3128, "pu", "pp"}},
        {"program wins, its own keys only", "[PROXY]\nHOST=own\nPORT=8080\n", fullProxyIni,
         P{"own", 8080, "", ""}},
        {"program wins without a port", "[PROXY]\nHOST=own\n", fullProxyIni, std::nullopt},
        {"values as read", "[proxy]\nhost= h \nport= 81\nuser=U S\npass= p \n", nullptr,
         P{" h ", 81, "U S", " p "}},
        {"another section's keys", "[PROXY]\nHOST=own\n[AUTH]\nPORT=8080\n", nullptr,
         std::nullopt},
        {"CR LF", "[PROXY]\r\nHOST=own\r\nPORT=8080\r\nUSER=u\r\nPASS=p\r\n", nullptr,
         P{"own", 8080, "u", "p"}},
    };
    for (const auto& c : cases) {
        // Both files are removed each round so that no case sees the previous case's files.
        fs::remove(Cwd(programIni_));
        fs::remove(Windows("PROXY.INI"));
        if (c.program) Write(Cwd(programIni_), c.program);
        if (c.proxyIni) Write(Windows("PROXY.INI"), c.proxyIni);
        EXPECT_EQ(ReadProxySettings(), c.proxy) << c.how;
    }
}

// Only digits with optional leading spaces, from 1 to 65535, give a proxy. Trailing spaces, signs,
// decimals, empty text or overflowing digits give none.
TEST_F(IniTest, ProxyPortMustBeAnIntegerFrom1To65535) {
    struct Case { const char* port; std::optional<int> value; };
    const Case cases[] = {
        {"8080", 8080}, {"  8080", 8080}, {"1", 1}, {"65535", 65535},
        {"8080 ", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"65536", std::nullopt},
        {"80.5", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        // PROXY.INI is written in the current folder here, and each write replaces the previous
        // case's file.
        Write(Cwd("PROXY.INI"), std::string("[PROXY]\nHOST=h\nPORT=") + c.port + "\n");
        const auto proxy = ReadProxySettings();
        EXPECT_EQ(proxy.has_value(), c.value.has_value()) << '"' << c.port << '"';
        if (proxy && c.value) {
            EXPECT_EQ(proxy->port, *c.value);
        }
    }
}

// Letters, digits and !$'()*-.@_ pass unchanged and a space becomes '+'. Every other byte becomes
// %XX in upper-case hex, so UTF-8 text gives one escape per byte, and an embedded NUL ends the
// input.
TEST(URLEncode, EncodesLikeAnHtmlForm) {
    struct Case { std::string text; const char* encoded; };
    const Case cases[] = {
        {"", ""},
        {"AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_"},
        {"a b", "a+b"},
        {"+", "%2B"},
        {"ab/c=", "ab%2Fc%3D"},
        {"\r\n", "%0D%0A"},
        {"\xE9", "%E9"},              // é in Windows-1252
        {"é", "%C3%A9"},              // é in UTF-8
        {"~", "%7E"},
        {"\"#%&,:;<>?[\\]^`{|}", "%22%23%25%26%2C%3A%3B%3C%3E%3F%5B%5C%5D%5E%60%7B%7C%7D"},
        {"\x7F\x01", "%7F%01"},
        {std::string("ab\0cd", 5), "ab"},  // a NUL ends the text
    };
    for (const auto& c : cases) EXPECT_EQ(URLEncode(c.text), c.encoded) << c.text;
}
