#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/OdbcSandbox.h"

using platform::Hive;
using testsupport::OdbcSandbox;

namespace {
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(Settings, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    OdbcSandbox sandbox;
    platform::WriteString(Hive::CurrentUser, "Software\\Quelvar\\navelos", "MailClient", "a");
    platform::WriteString(Hive::CurrentUser, "SOFTWARE\\quelvar\\NAVELOS", "MAILCLIENT", "b");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, "software\\Quelvar\\Navelos", "mailclient"), "b");
    EXPECT_EQ(platform::ValueNames(Hive::CurrentUser, "Software\\Quelvar\\navelos"),
              std::vector<std::string>{"MailClient"});
    EXPECT_EQ(platform::SubKeys(Hive::CurrentUser, "Software\\QUELVAR"), std::vector<std::string>{"navelos"});
    // The machine hive is another file.
    EXPECT_FALSE(platform::ReadString(Hive::LocalMachine, "Software\\Quelvar\\navelos", "MailClient"));
    EXPECT_NE(FileText(sandbox.userSettingsPath()).find("[Software\\Quelvar\\navelos]"), std::string::npos);
}

TEST(Settings, StringsAndIntegersAreKeptApart) {
    OdbcSandbox sandbox;
    const std::string key = "Software\\Quelvar\\navelos";
    platform::WriteInteger(Hive::CurrentUser, key, "DESA", 1);
    platform::WriteString(Hive::CurrentUser, key, "Texto", "1");
    EXPECT_EQ(platform::ReadInteger(Hive::CurrentUser, key, "DESA"), 1);
    EXPECT_FALSE(platform::ReadString(Hive::CurrentUser, key, "DESA"));
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "Texto"), "1");
    EXPECT_FALSE(platform::ReadInteger(Hive::CurrentUser, key, "Texto"));
    EXPECT_EQ(platform::ValueType(Hive::CurrentUser, key, "desa"), platform::SettingType::Integer);
    EXPECT_EQ(platform::ValueType(Hive::CurrentUser, key, "texto"), platform::SettingType::String);
    EXPECT_FALSE(platform::ValueType(Hive::CurrentUser, key, "falta"));
    // A write of the other type replaces the value.
    platform::WriteString(Hive::CurrentUser, key, "desa", "x");
    EXPECT_FALSE(platform::ReadInteger(Hive::CurrentUser, key, "DESA"));
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "DESA"), "x");
}

TEST(Settings, AWriteKeepsEveryOtherValueAndAwkwardTextsSurvive) {
    OdbcSandbox sandbox;
    const std::string key = "Software\\Quelvar\\navelos";
    const std::string awkward = "line 1\nline \"2\"\t\\end\\ ñ [x]=y";
    platform::WriteString(Hive::CurrentUser, key, "a", awkward);
    platform::WriteInteger(Hive::CurrentUser, key, "b", -42);
    platform::WriteString(Hive::CurrentUser, key + "\\aliases\\PRUEBA", "empresa", "Prueba S.L.");
    platform::WriteString(Hive::CurrentUser, key, "c", "3");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "a"), awkward);
    EXPECT_EQ(platform::ReadInteger(Hive::CurrentUser, key, "b"), -42);
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key + "\\aliases\\prueba", "EMPRESA"), "Prueba S.L.");
    EXPECT_EQ(platform::ValueNames(Hive::CurrentUser, key), (std::vector<std::string>{"a", "b", "c"}));
    // No temporary files are left behind (the lock file stays).
    for (const auto& e : std::filesystem::directory_iterator(sandbox.dir())) {
        const std::string name = e.path().filename().string();
        if (name == "user.reg.lock") continue;
        EXPECT_EQ(name.find("user.reg."), std::string::npos) << name;
    }
}

TEST(Settings, SubkeysAreListedSortedAndKeysDeleted) {
    OdbcSandbox sandbox;
    const std::string aliases = "Software\\Quelvar\\navelos\\aliases";
    platform::CreateKey(Hive::CurrentUser, aliases + "\\VORDAL");
    platform::WriteString(Hive::CurrentUser, aliases + "\\prueba\\sub", "x", "y");
    platform::CreateKey(Hive::CurrentUser, aliases + "\\Beta");
    EXPECT_EQ(platform::SubKeys(Hive::CurrentUser, aliases), (std::vector<std::string>{"Beta", "prueba", "VORDAL"}));
    EXPECT_TRUE(platform::KeyExists(Hive::CurrentUser, aliases + "\\PRUEBA"));
    platform::DeleteKey(Hive::CurrentUser, aliases + "\\Prueba");
    EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, aliases + "\\prueba\\sub"));
    EXPECT_EQ(platform::SubKeys(Hive::CurrentUser, aliases), (std::vector<std::string>{"Beta", "VORDAL"}));
    EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, "Software\\Otra"));
    // A key name that would break the file is refused, and nothing else changes.
    EXPECT_THROW(platform::CreateKey(Hive::CurrentUser, aliases + "\\X\n[Software\\Hack]"), platform::SettingsError);
    EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, "Software\\Hack"));
    EXPECT_EQ(platform::SubKeys(Hive::CurrentUser, aliases), (std::vector<std::string>{"Beta", "VORDAL"}));
}

TEST(Settings, UnreadableFilesReadAsEmptyAndFailedWritesThrow) {
    OdbcSandbox sandbox;
    std::ofstream(sandbox.userSettingsPath()) << "garbage without sections\n\"x\"=\"y\"\n[Software\\A]\nbroken line\n\"ok\"=int:7\n";
    EXPECT_EQ(platform::ReadInteger(Hive::CurrentUser, "Software\\A", "ok"), 7);
    EXPECT_FALSE(platform::ReadString(Hive::CurrentUser, "Software\\A", "x"));

    const std::string blocker = sandbox.dir() + "/blocker";
    std::ofstream(blocker) << "x";
    setenv("NAVELOS_MACHINE_SETTINGS", (blocker + "/machine.reg").c_str(), 1);
    EXPECT_FALSE(platform::KeyExists(Hive::LocalMachine, "Software\\Quelvar"));
    EXPECT_THROW(platform::WriteString(Hive::LocalMachine, "Software\\Quelvar\\navelos", "DBACCESS", "BDE"),
                 platform::SettingsError);
}

TEST(Settings, OdbcKeysComeFromTheOdbcConfiguration) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    sandbox.AddDsn("Maestro", "Microsoft Access Driver (*.mdb)", {{"Database", "/d/m.mdb"}},
                   OdbcSandbox::Scope::System);
    const std::string list = "Software\\ODBC\\ODBC.INI\\ODBC Data Sources";
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, list, "vordal"), "SQLite3");
    EXPECT_FALSE(platform::ReadString(Hive::CurrentUser, list, "MAESTRO"));
    EXPECT_EQ(platform::ReadString(Hive::LocalMachine, list, "MAESTRO"), "Microsoft Access Driver (*.mdb)");
    EXPECT_EQ(platform::ReadString(Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\MAESTRO", "database"), "/d/m.mdb");
    EXPECT_TRUE(platform::KeyExists(Hive::LocalMachine, "software\\odbc\\odbc.ini\\maestro"));
    EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, "Software\\ODBC\\ODBC.INI\\MAESTRO"));
    EXPECT_EQ(platform::ValueNames(Hive::CurrentUser, list), std::vector<std::string>{"VORDAL"});
    EXPECT_EQ(platform::SubKeys(Hive::LocalMachine, "Software\\ODBC\\ODBC.INI"),
              (std::vector<std::string>{"Maestro", "ODBC Data Sources"}));
    EXPECT_THROW(platform::WriteString(Hive::CurrentUser, list, "X", "y"), platform::SettingsError);
}
