/*
 * Checks foundation's text helpers (splitting, token picking, character removal, number and SQL
 * literal formatting), its folder lookups and its message boxes. The folder tests change TMPDIR
 * and NAVELOS_DRIVE_ROOT, and FoldersTest's TearDown puts the environment back. The message-box
 * test installs scripted boxes through platform::SetMessageBoxes, so ShowError, ShowInfo and
 * AskConfirm record what they show instead of asking anyone, and it puts back the boxes it
 * replaced.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include "foundation/Funciones.h"
#include "platform/MessageBox.h"
#include "support/DecimalCommaLocale.h"

using namespace foundation;
using Pieces = std::vector<std::string>;

TEST(SplitText, PiecesQuotesAndBlanks) {
    struct Case { const char* text; char separator; Pieces pieces; };
    // A blank or empty rest after the last separator is dropped, but empty pieces before it and
    // the blanks inside pieces stay. Double quotes protect separators and are removed, and a
    // doubled quote yields nothing: "a""b" gives ab. An unclosed quote runs to the end.
    const Case cases[] = {
        {"", ';', {}},
        {"a;b;c", ';', {"a", "b", "c"}},
        {"a;b; ", ';', {"a", "b"}},                    // blank rest dropped
        {"a;b;\t", ';', {"a", "b"}},
        {";a", ';', {"", "a"}},                        // empty pieces kept
        {"a;;b", ';', {"a", "", "b"}},
        {"a;b;", ';', {"a", "b"}},
        {" a ; b ", ';', {" a ", " b "}},              // blanks kept
        {"\"x;y\";z", ';', {"x;y", "z"}},              // quotes protect and go
        {"\"a\"\"b\";c", ';', {"ab", "c"}},
        {"\"open;never;closed", ';', {"open;never;closed"}},
        {"a\tb\tc", '\t', {"a", "b", "c"}},
        {" ", ';', {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.pieces) << c.text;
}

TEST(SplitText, ABarInsideDataSplitsOnlyWhenItIsTheSeparator) {
    struct Case { const char* text; char separator; Pieces pieces; };
    const Case cases[] = {
        {"a|b", ';', {"a|b"}},
        {"MSCU1234566\tACME | HIJOS\t20", '\t', {"MSCU1234566", "ACME | HIJOS", "20"}},
        {"a;b|c;d", ';', {"a", "b|c", "d"}},
        {"a|b|c", '|', {"a", "b", "c"}},
        {"\"a|b\"|c", '|', {"a|b", "c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.pieces) << c.text;
}

TEST(SplitText, AppendsToAGivenListWithoutClearingIt) {
    Pieces list{"kept"};
    // The overload taking a list appends to it and returns that same list, so calls can be chained
    // over one vector.
    Pieces& same = SplitText(list, "a;b", ';');
    EXPECT_EQ(&same, &list);
    EXPECT_EQ(list, (Pieces{"kept", "a", "b"}));
}

TEST(GetToken, PicksTheNthPiece) {
    struct Case { const char* text; int n; char separator; bool trim; const char* token; };
    // n counts from 1; past the last piece, or on empty text, the token is empty. Blanks are
    // trimmed only when the flag asks, and quotes are handled as in SplitText.
    const Case cases[] = {
        {"a;b;c", 2, ';', false, "b"},
        {"a;b", 3, ';', false, ""},
        {"", 1, ';', false, ""},
        {"\"x;y\";z", 1, ';', false, "x;y"},
        {"a;;b", 2, ';', false, ""},
        {"a;;b", 3, ';', false, "b"},
        {" a ;b", 1, ';', false, " a "},
        {"a; b ", 2, ';', false, " b "},
        {"a; b\t", 2, ';', true, "b"},
        {"a|b", 1, ';', false, "a|b"},
        {"a|b", 2, '|', false, "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetToken(c.text, c.n, c.separator, c.trim), c.token) << c.text << " #" << c.n;
}

TEST(RemoveChar, RemovesEveryOccurrence) {
    EXPECT_EQ(RemoveChar("MSCU-123456-6", '-'), "MSCU1234566");
    EXPECT_EQ(RemoveChar("---", '-'), "");
    EXPECT_EQ(RemoveChar("", '-'), "");
    // A multibyte "ñ" passes through byte for byte when the removed character does not occur.
    EXPECT_EQ(RemoveChar("año", 'x'), "año");
}

TEST(FloatToText3, ThreeDecimalsWithAPointUnderADecimalCommaLocale) {
    // The locale switched to a decimal comma shows that FloatToText3 always writes a point. It
    // rounds to three places (2.0005 gives 2.001), and -0.0001 rounds to "0.000" with no sign.
    testsupport::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.active()) << "localedef could not build a decimal-comma locale";
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {1.5, "1.500"}, {-2, "-2.000"}, {0, "0.000"}, {1234.5, "1234.500"},
        {2.0005, "2.001"}, {1234567.125, "1234567.125"}, {-0.0001, "0.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToText3(c.value), c.text) << c.value;
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST(QuoteSQLText, StripsQuoteCharactersAndTrims) {
    struct Case { const char* text; bool blankQuotes; bool trim; const char* quoted; };
    // The text is wrapped in single quotes after apostrophes and backquotes are removed. A double
    // quote becomes a blank with blankQuotes and stays otherwise, and trim cuts spaces, tabs and
    // line ends: O'Neil "x" becomes ONeil, two blanks, x. Blanks-only text keeps its blanks even
    // with trim, and a backslash is kept.
    const Case cases[] = {
        {"O'Neil \"x\"", true, true, "'ONeil  x'"},
        {"   ", true, true, "'   '"},
        {"", true, true, "''"},
        {"`a`'b'", false, false, "'ab'"},
        {"\"q\"", false, false, "'\"q\"'"},
        {"\"q\"", true, false, "' q '"},
        {" \tx \r\n", false, true, "'x'"},
        {" x ", false, false, "' x '"},
        {"a\\", true, true, "'a\\'"},
        {"'; drop table navelos; --", true, true, "'; drop table navelos; --'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteSQLText(c.text, c.blankQuotes, c.trim), c.quoted) << c.text;
}

namespace {

// tmp_ is the test support's temporary folder, not foundation::TempDir; dir_ is its path.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.path();
        // TMPDIR is saved before any test changes it, so TearDown can restore it, or unset it if
        // it was absent.
        const char* tmp = std::getenv("TMPDIR");
        savedTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    }
    void TearDown() override {
        if (savedTmp_) setenv("TMPDIR", savedTmp_->c_str(), 1);
        else unsetenv("TMPDIR");
        unsetenv("NAVELOS_DRIVE_ROOT");
    }
    testsupport::TempDir tmp_;
    std::string dir_;
    std::optional<std::string> savedTmp_;
};

}  // namespace

TEST_F(FoldersTest, TempDirIsTmpdirWithATrailingSlash) {
    setenv("TMPDIR", dir_.c_str(), 1);
    // The slash is added only when TMPDIR lacks one, never doubled.
    EXPECT_EQ(TempDir(), dir_ + "/");
    setenv("TMPDIR", (dir_ + "/").c_str(), 1);
    EXPECT_EQ(TempDir(), dir_ + "/");
}

TEST_F(FoldersTest, TempDirWithoutTmpdirIsAPrivateFolderOfTheUser) {
    unsetenv("TMPDIR");
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // With no TMPDIR the folder lies under /tmp/ and is reused on the next call.
    EXPECT_EQ(dir.rfind("/tmp/", 0), 0u) << dir;
    struct stat st {};
    // lstat on the path without its slash keeps a symbolic link from passing as the directory;
    // owner and mode 0700 are then checked.
    ASSERT_EQ(lstat(dir.substr(0, dir.size() - 1).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TempDir(), dir);
}

TEST_F(FoldersTest, WindowsDirIsUnderTheDriveRoot) {
    setenv("NAVELOS_DRIVE_ROOT", (dir_ + "/c").c_str(), 1);
    // WindowsDir appends "/windows" to the drive root taken from NAVELOS_DRIVE_ROOT.
    EXPECT_EQ(WindowsDir(), dir_ + "/c/windows");
}

TEST(MessageBoxes, GoThroughTheInstalledBoxes) {
    auto scripted = std::make_shared<platform::ScriptedMessageBoxes>();
    auto previous = platform::SetMessageBoxes(scripted);
    // One answer is queued: the first confirmation gets it, the second finds none and reads as
    // closed, yet both are recorded, giving four shown boxes.
    scripted->QueueAnswer(true);
    ShowError("Fallo");
    ShowInfo("Listo");
    EXPECT_TRUE(AskConfirm("¿Seguro?"));
    EXPECT_FALSE(AskConfirm("¿Otra vez?"));  // nothing queued: the box was closed
    ASSERT_EQ(scripted->shown().size(), 4u);
    EXPECT_EQ(scripted->shown()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(scripted->shown()[0].text, "Fallo");
    EXPECT_EQ(scripted->shown()[1].kind, platform::MessageKind::Information);
    EXPECT_EQ(scripted->shown()[2].kind, platform::MessageKind::Confirmation);
    EXPECT_EQ(scripted->shown()[2].text, "¿Seguro?");
    platform::SetMessageBoxes(previous);
}
