/*
 * Tests the settings helpers in foundation against a sandboxed store of machine and user keys,
 * with ProgramNamed fixing the program name from which the settings key is built. The registry
 * tests open an OdbcSandbox so keys start empty; the version tests need no sandbox. The cases pin
 * several behaviours: a value of the wrong type reads as missing in both directions, integers
 * outside 32 bits read as 0, a machine read creates its key while a user read does not, a failed
 * write throws, and version numbers are cut to a given count of parts.
 */
#include "foundation/AppSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Program.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"
#include "support/ProgramNamed.h"

using platform::Hive;
using testsupport::OdbcSandbox;
using testsupport::ProgramNamed;

// Without the engine's key the mode is "ADO" even when DBACCESS says "BDE". With the key, a
// non-empty string is returned exactly as stored, with no case folding ("bde" stays "bde"), while
// a missing, empty or integer value gives "BDE".
TEST(AppSettings, DBAccessMode) {
    struct Case {
        bool engineKey;
        std::optional<std::string> dbaccess;
        bool asInteger;
        const char* mode;
    };
    const Case cases[] = {
        {false, std::nullopt, false, "ADO"},
        {false, "BDE", false, "ADO"},
        {true, std::nullopt, false, "BDE"},
        {true, "", false, "BDE"},
        {true, "ADO", false, "ADO"},
        {true, "bde", false, "bde"},       // as stored
        {true, "1", true, "BDE"},          // an integer reads as missing
    };
    ProgramNamed p("navelos");
    for (const auto& c : cases) {
        // A fresh sandbox per row, so a key or value written for an earlier row cannot decide a
        // later one.
        OdbcSandbox sandbox;
        if (c.engineKey) platform::CreateKey(Hive::LocalMachine, "Software\\Borland\\Database Engine");
        if (c.dbaccess) {
            if (c.asInteger) {
                platform::WriteInteger(Hive::LocalMachine, "Software\\Quelvar\\navelos", "DBACCESS", 1);
            } else {
                platform::WriteString(Hive::LocalMachine, "Software\\Quelvar\\navelos", "DBACCESS", *c.dbaccess);
            }
        }
        EXPECT_EQ(foundation::DBAccessMode(), c.mode) << c.engineKey << " " << c.dbaccess.value_or("<none>");
    }
}

// Reading a machine setting creates the program's machine key as a side effect, even when the
// value is absent.
TEST(AppSettings, ReadMachineSettingCreatesTheKey) {
    OdbcSandbox sandbox;
    ProgramNamed p("navelos");
    EXPECT_EQ(foundation::ReadMachineSetting("DBACCESS"), "");
    EXPECT_TRUE(platform::KeyExists(Hive::LocalMachine, "Software\\Quelvar\\navelos"));
}

TEST(AppSettings, PerUserSettings) {
    OdbcSandbox sandbox;
    ProgramNamed p("navelos");
    EXPECT_EQ(foundation::ReadSetting("CERTB12345678"), "");
    // Unlike the machine read above, a missing user setting creates no user key at all; only the
    // write on the next line does.
    EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, "Software\\Quelvar"));
    foundation::WriteSetting("CERTB12345678", "Empresa S.A.");
    EXPECT_TRUE(platform::KeyExists(Hive::CurrentUser, "Software\\Quelvar\\navelos"));
    // Setting names match without regard to case.
    EXPECT_EQ(foundation::ReadSetting("certb12345678"), "Empresa S.A.");
    // Another program name is another key.
    EXPECT_EQ(foundation::ReadSetting("CERTB12345678", "otro"), "");
    {
        ProgramNamed renamed("navelos2");
        EXPECT_EQ(foundation::ReadSetting("CERTB12345678"), "");
    }
    foundation::WriteSetting("MailClient", "thunderbird", "otro");
    EXPECT_EQ(foundation::ReadSetting("MailClient", "otro"), "thunderbird");
    EXPECT_EQ(foundation::ReadSetting("CERTB12345678"), "Empresa S.A.");
}

// Only an integer equal to 1 turns development mode on. 4294967297 is 2^32+1, whose low 32 bits
// are 1, so this row shows the value is not truncated to 32 bits before the comparison.
TEST(AppSettings, DevelopmentModeOnlyForTheInteger1) {
    ProgramNamed p("navelos");
    struct Case {
        std::optional<std::int64_t> integer;
        std::optional<std::string> text;
        bool on;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {1, std::nullopt, true},
        {2, std::nullopt, false},
        {0, std::nullopt, false},
        {std::nullopt, "1", false},  // a string "1" is not the integer 1
        {4294967297, std::nullopt, false},  // beyond a 32-bit integer: not a value of its type
    };
    for (const auto& c : cases) {
        OdbcSandbox sandbox;
        if (c.integer) platform::WriteInteger(Hive::CurrentUser, "Software\\Quelvar\\navelos", "DESA", *c.integer);
        if (c.text) platform::WriteString(Hive::CurrentUser, "Software\\Quelvar\\navelos", "DESA", *c.text);
        EXPECT_EQ(foundation::IsDevelopmentMode(), c.on);
        // Type mismatches read as missing both ways: text read as an integer gives 0, and an
        // integer read as text gives "".
        if (c.text) {
            EXPECT_EQ(foundation::ReadSettingInt("DESA"), 0);
            EXPECT_EQ(foundation::ReadSetting("DESA"), "1");
        }
        if (c.integer) {
            EXPECT_EQ(foundation::ReadSetting("DESA"), "");  // wrong type: missing
        }
    }
}

TEST(AppSettings, IntegersBeyond32BitsReadAsMissing) {
    ProgramNamed p("navelos");
    OdbcSandbox sandbox;
    // Both values lie outside 32-bit range, and both have low 32 bits equal to 1, so a truncating
    // read would return 1 rather than 0.
    for (const std::int64_t big : {std::int64_t{4294967297}, std::int64_t{-4294967295}}) {
        platform::WriteInteger(Hive::CurrentUser, "Software\\Quelvar\\navelos", "DESA", big);
        EXPECT_EQ(foundation::ReadSettingInt("DESA"), 0) << big;
    }
    // A value inside the range, negatives included, reads back exactly.
    platform::WriteInteger(Hive::CurrentUser, "Software\\Quelvar\\navelos", "DESA", -7);
    EXPECT_EQ(foundation::ReadSettingInt("DESA"), -7);
}

TEST(AppSettings, AFailedWriteIsReported) {
    OdbcSandbox sandbox;
    ProgramNamed p("navelos");
    const std::string blocker = sandbox.dir() + "/blocker";
    std::ofstream(blocker) << "x";
    // Pointing the user store below a regular file makes the write fail, so WriteSetting throws
    // and nothing is stored.
    setenv("NAVELOS_USER_SETTINGS", (blocker + "/user.reg").c_str(), 1);  // a folder that is a file
    EXPECT_THROW(foundation::WriteSetting("CERTX", "y"), platform::SettingsError);
    EXPECT_EQ(foundation::ReadSetting("CERTX"), "");
}

// The first `parts` numbers are joined with dots. A count above 4 is clamped to 4, and zero or a
// negative count gives "". Each number prints in full decimal, up to 65535.
TEST(AppSettings, VersionTextOfFixedNumbers) {
    struct Case {
        std::array<std::uint16_t, 4> version;
        int parts;
        std::string text;
    };
    const std::vector<Case> cases{
        {{2, 1, 0, 15}, 4, "2.1.0.15"}, {{2, 1, 0, 15}, 5, "2.1.0.15"}, {{2, 1, 0, 15}, 3, "2.1.0"},
        {{2, 1, 0, 15}, 2, "2.1"},      {{2, 1, 0, 15}, 1, "2"},        {{2, 1, 0, 15}, 0, ""},
        {{2, 1, 0, 15}, -1, ""},        {{0, 0, 0, 0}, 4, "0.0.0.0"},  {{65535, 10, 200, 7}, 4, "65535.10.200.7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(foundation::VersionText(c.version, c.parts), c.text) << c.parts;
    }
}

// The program's own version is the project's, read the same way.
TEST(AppSettings, FileVersionText) {
    const std::string expected = NAVELOS_TEST_VERSION;
    EXPECT_EQ(foundation::FileVersionText(4), expected);
    EXPECT_EQ(foundation::FileVersionText(5), expected);
    EXPECT_EQ(foundation::FileVersionText(2), expected.substr(0, expected.find('.', expected.find('.') + 1)));
    EXPECT_EQ(foundation::FileVersionText(1), expected.substr(0, expected.find('.')));
    EXPECT_EQ(foundation::FileVersionText(0), "");
    EXPECT_EQ(foundation::FileVersionText(-1), "");
}

// The name is the test executable's stem, and SettingsKey places it under the program's settings
// path.
TEST(AppSettings, ProgramNameIsTheExecutablesStem) {
    EXPECT_EQ(platform::ProgramName(), "foundation_tests");
    EXPECT_EQ(foundation::SettingsKey(), "Software\\Quelvar\\foundation_tests");
}
