#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AsciiText.h"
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
    EXPECT_THROW(platform::WriteString(Hive::CurrentUser, aliases, "x\n[Software\\Hack]", "y"), platform::SettingsError);
    EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, "Software\\Hack"));
    EXPECT_EQ(platform::SubKeys(Hive::CurrentUser, aliases), (std::vector<std::string>{"Beta", "VORDAL"}));
    // A key that so far only stood in the path of a key below it keeps that spelling.
    std::ofstream(sandbox.userSettingsPath()) << "[Software\\Quelvar\\navelos\\aliases\\VORDAL]\n";
    platform::WriteString(Hive::CurrentUser, "SOFTWARE\\QUELVAR\\NAVELOS\\ALIASES", "x", "y");
    EXPECT_NE(FileText(sandbox.userSettingsPath()).find("[Software\\Quelvar\\navelos\\aliases]"), std::string::npos);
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

namespace {
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
}  // namespace

// A file edited by hand keeps everything the program does not change, byte for byte, and its
// hand-written values read as they were written.
TEST(Settings, WritesKeepEveryLineTheyDoNotChange) {
    OdbcSandbox sandbox;
    const std::string original =
        "; configuración del puesto 3\r\n"
        "\r\n"
        "[Software\\Quelvar\\navelos]\r\n"
        "# ruta escrita a mano\r\n"
        "\"Plantillas\"=\"c:\\temp\\nuevas\\plantillas\"\r\n"
        "\"Servidor\"=\"\\\\servidor\\compartido\"\r\n"
        "\"Nota\"=\"dijo \"hola\" y se fue\"\r\n"
        "\"SinCerrar\"=\"texto sin comilla final\r\n"
        "\"Escapado\"=\"a\\\\b \\\"c\\\"\"\r\n"
        "\"Numero\"=int:12   \r\n"
        "\r\n"
        "[Software\\Quelvar\\navelos\\aliases\\VORDAL]\r\n"
        "\"empresa\"=\"Terminal Sur\"\r\n";
    WriteFile(sandbox.userSettingsPath(), original);
    const std::string key = "Software\\Quelvar\\navelos";
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "Plantillas"), "c:\\temp\\nuevas\\plantillas");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "Servidor"), "\\\\servidor\\compartido");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "Nota"), "dijo \"hola\" y se fue");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "SinCerrar"), "texto sin comilla final");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "Escapado"), "a\\b \"c\"");
    EXPECT_EQ(platform::ReadInteger(Hive::CurrentUser, key, "Numero"), 12);

    platform::WriteString(Hive::CurrentUser, key, "Numero", "otro");          // changes one line
    platform::WriteString(Hive::CurrentUser, key, "MailClient", "thunder\\bird");  // adds one line
    const std::vector<std::string> before = Lines(original);
    const std::vector<std::string> after = Lines(FileText(sandbox.userSettingsPath()));
    ASSERT_EQ(after.size(), before.size() + 1);
    for (std::size_t i = 0, j = 0; i < before.size(); ++i, ++j) {
        if (before[i].rfind("\"Numero\"", 0) == 0) {
            EXPECT_EQ(after[j], "\"Numero\"=\"otro\"\r");
            ++j;  // the new value follows the last line of its key, ending as the file's lines do
            EXPECT_EQ(after[j], "\"MailClient\"=\"thunder\\\\bird\"\r");
            continue;
        }
        EXPECT_EQ(after[j], before[i]) << "line " << i + 1;
    }
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "MailClient"), "thunder\\bird");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "Plantillas"), "c:\\temp\\nuevas\\plantillas");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "Nota"), "dijo \"hola\" y se fue");

    // Deleting a value removes its line only.
    platform::DeleteValue(Hive::CurrentUser, key, "MailClient");
    const std::vector<std::string> deleted = Lines(FileText(sandbox.userSettingsPath()));
    EXPECT_EQ(deleted.size(), before.size());
    EXPECT_EQ(deleted.front(), before.front());
    EXPECT_EQ(deleted.back(), before.back());
}

// A file that cannot be read or understood is never replaced: the write reports it and the file
// stays as it was.
TEST(Settings, AFileThatCannotBeReadOrUnderstoodIsNeverOverwritten) {
    OdbcSandbox sandbox;
    const std::string key = "Software\\Quelvar\\navelos";
    std::string randomBytes;
    for (int i = 0; i < 4096; ++i) randomBytes += static_cast<char>((i * 7919 + 13) % 256);
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"random bytes", randomBytes},
        {"a line of no known shape", "[Software\\Quelvar\\navelos]\n\"a\"=\"1\"\nesto no es nada\n"},
        {"an integer that is not a number", "[Software\\Quelvar\\navelos]\n\"a\"=int:doce\n"},
        {"a section left open", "[Software\\Quelvar\\navelos\n\"a\"=\"1\"\n"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        WriteFile(sandbox.userSettingsPath(), c.text);
        try {
            platform::WriteString(Hive::CurrentUser, key, "CERT1", "x");
            ADD_FAILURE() << "the write did not fail";
        } catch (const platform::SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(sandbox.userSettingsPath()), std::string::npos) << error.what();
        }
        EXPECT_EQ(FileText(sandbox.userSettingsPath()), c.text);
        EXPECT_TRUE(platform::HiveFileProblem(Hive::CurrentUser).has_value());
    }

    // A folder where the file should be: nothing is written, the write fails.
    std::filesystem::remove(sandbox.userSettingsPath());
    std::filesystem::create_directory(sandbox.userSettingsPath());
    EXPECT_THROW(platform::WriteString(Hive::CurrentUser, key, "CERT1", "x"), platform::SettingsError);
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.userSettingsPath()));
    EXPECT_TRUE(std::filesystem::is_empty(sandbox.userSettingsPath()));
    EXPECT_TRUE(platform::HiveFileProblem(Hive::CurrentUser).has_value());

    // A missing file is no problem: the first write makes it.
    std::filesystem::remove(sandbox.userSettingsPath());
    EXPECT_FALSE(platform::HiveFileProblem(Hive::CurrentUser).has_value());
    platform::WriteString(Hive::CurrentUser, key, "CERT1", "x");
    EXPECT_FALSE(platform::HiveFileProblem(Hive::CurrentUser).has_value());
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "CERT1"), "x");
}

// Reads see every change of the file, by the program or by anyone else.
TEST(Settings, ReadsFollowChangesOfTheFile) {
    OdbcSandbox sandbox;
    const std::string key = "Software\\Quelvar\\navelos";
    WriteFile(sandbox.userSettingsPath(), "[Software\\Quelvar\\navelos]\n\"a\"=\"1\"\n");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "a"), "1");
    // Same size, written again at once by another program.
    WriteFile(sandbox.userSettingsPath(), "[Software\\Quelvar\\navelos]\n\"a\"=\"2\"\n");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "a"), "2");
    platform::WriteString(Hive::CurrentUser, key, "a", "3");
    EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "a"), "3");
    std::filesystem::remove(sandbox.userSettingsPath());
    EXPECT_FALSE(platform::ReadString(Hive::CurrentUser, key, "a"));
}

namespace {
// A key of that many levels: "Nivel1\\Nivel2\\...".
std::string DeepKey(int levels) {
    std::string key = "Nivel1";
    for (int i = 2; i <= levels; ++i) key += "\\Nivel" + std::to_string(i);
    return key;
}
}  // namespace

// Writes, reads and deletes work at any depth, and a key is never taken for the key below it. A
// delete that finds nothing to remove says so and leaves the file alone.
TEST(Settings, KeysOfAnyDepthAreWrittenAndDeleted) {
    OdbcSandbox sandbox;
    const std::string file = sandbox.userSettingsPath();
    for (int levels : {1, 2, 99, 100, 101, 511}) {  // and a key below, up to 512 levels
        SCOPED_TRACE(levels);
        const std::string key = DeepKey(levels);
        const std::string below = key + "\\Hijo";
        // A value written by hand is changed in its line.
        WriteFile(file, "[" + key + "]\n\"v\"=\"0\"\n");
        platform::WriteString(Hive::CurrentUser, key, "v", "1");
        EXPECT_EQ(FileText(file), "[" + key + "]\n\"v\"=\"1\"\n");

        std::filesystem::remove(file);
        platform::WriteString(Hive::CurrentUser, key, "v", "1");
        platform::WriteString(Hive::CurrentUser, below, "V", "abajo");
        platform::WriteInteger(Hive::CurrentUser, key, "n", 7);
        platform::WriteString(Hive::CurrentUser, key, "v", "2");  // an existing value
        EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "v"), "2");
        EXPECT_EQ(platform::ReadString(Hive::CurrentUser, below, "v"), "abajo");
        EXPECT_EQ(platform::ValueNames(Hive::CurrentUser, key), (std::vector<std::string>{"n", "v"}));
        EXPECT_EQ(platform::SubKeys(Hive::CurrentUser, key), std::vector<std::string>{"Hijo"});

        EXPECT_TRUE(platform::DeleteValue(Hive::CurrentUser, key, "V"));
        EXPECT_FALSE(platform::ReadString(Hive::CurrentUser, key, "v"));
        EXPECT_EQ(platform::ReadString(Hive::CurrentUser, below, "v"), "abajo");
        std::string text = FileText(file);
        EXPECT_FALSE(platform::DeleteValue(Hive::CurrentUser, key, "v"));
        EXPECT_FALSE(platform::DeleteValue(Hive::CurrentUser, key + "\\Falta", "v"));
        EXPECT_EQ(FileText(file), text);

        EXPECT_TRUE(platform::DeleteKey(Hive::CurrentUser, below));
        EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, below));
        EXPECT_EQ(platform::ReadInteger(Hive::CurrentUser, key, "n"), 7);
        text = FileText(file);
        EXPECT_FALSE(platform::DeleteKey(Hive::CurrentUser, below));
        EXPECT_EQ(FileText(file), text);

        EXPECT_TRUE(platform::DeleteKey(Hive::CurrentUser, key));
        EXPECT_FALSE(platform::KeyExists(Hive::CurrentUser, key));
        if (levels > 1) {
            EXPECT_TRUE(platform::KeyExists(Hive::CurrentUser, DeepKey(levels - 1)));
        }
    }
    // Nothing to delete in a file that does not exist: none is made.
    std::filesystem::remove(file);
    EXPECT_FALSE(platform::DeleteValue(Hive::CurrentUser, "Software\\Quelvar", "x"));
    EXPECT_FALSE(platform::DeleteKey(Hive::CurrentUser, "Software\\Quelvar"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A key deeper than the registry allows (512 levels) is refused at once by every write and delete,
// and the file stays as it was.
TEST(Settings, AKeyDeeperThanTheRegistryAllowsIsRefused) {
    OdbcSandbox sandbox;
    const std::string file = sandbox.userSettingsPath();
    WriteFile(file, "[" + DeepKey(512) + "]\n\"v\"=\"0\"\n");
    const std::string before = FileText(file);
    for (int levels : {513, 3000}) {
        SCOPED_TRACE(levels);
        const std::string key = DeepKey(levels);
        EXPECT_THROW(platform::WriteString(Hive::CurrentUser, key, "v", "1"), platform::SettingsError);
        EXPECT_THROW(platform::WriteInteger(Hive::CurrentUser, key, "n", 1), platform::SettingsError);
        EXPECT_THROW(platform::CreateKey(Hive::CurrentUser, key), platform::SettingsError);
        EXPECT_THROW(platform::DeleteValue(Hive::CurrentUser, key, "v"), platform::SettingsError);
        EXPECT_THROW(platform::DeleteKey(Hive::CurrentUser, key), platform::SettingsError);
        EXPECT_FALSE(platform::ReadString(Hive::CurrentUser, key, "v"));
        EXPECT_EQ(FileText(file), before);
    }
    try {
        platform::WriteString(Hive::CurrentUser, DeepKey(513), "v", "1");
        ADD_FAILURE() << "no error";
    } catch (const platform::SettingsError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Clave de configuración de 513 niveles; se admiten hasta 512: Nivel1\\...\\Nivel513");
    }
}

namespace {
// A machine settings file whose fifth line is a section of that many levels, after an ordinary key.
std::string FileWithADeepKey(int levels) {
    return "; puesto 3\n[Software\\Quelvar\\navelos]\n\"DBACCESS\"=\"ADO\"\n\n[" + DeepKey(levels) +
           "]\n\"v\"=\"1\"\n";
}
}  // namespace

// A file holding a key deeper than the store takes (512 levels) is damaged, as a file holding a
// line of no known shape is: the file's check names the line, reads take the rest of the file,
// and a write of any other value is refused and leaves the file as it was.
TEST(Settings, AFileHoldingAKeyDeeperThanTheStoreTakesIsDamaged) {
    OdbcSandbox sandbox;
    const std::string file = sandbox.machineSettingsPath();
    const std::string key = "Software\\Quelvar\\navelos";

    WriteFile(file, FileWithADeepKey(512));
    EXPECT_FALSE(platform::HiveFileProblem(Hive::LocalMachine).has_value());
    EXPECT_EQ(platform::ReadString(Hive::LocalMachine, DeepKey(512), "v"), "1");
    EXPECT_EQ(platform::SubKeys(Hive::LocalMachine, DeepKey(511)), std::vector<std::string>{"Nivel512"});
    platform::WriteString(Hive::LocalMachine, key, "CERT1", "x");
    EXPECT_EQ(platform::ReadString(Hive::LocalMachine, key, "CERT1"), "x");

    for (int levels : {513, 10000, 30000}) {
        SCOPED_TRACE(levels);
        const std::string text = FileWithADeepKey(levels);
        WriteFile(file, text);
        EXPECT_EQ(platform::HiveFileProblem(Hive::LocalMachine),
                  "El archivo de configuración " + file + " está dañado (línea 5: clave de más de 512 niveles)");
        EXPECT_EQ(platform::ReadString(Hive::LocalMachine, key, "DBACCESS"), "ADO");
        EXPECT_FALSE(platform::KeyExists(Hive::LocalMachine, "Nivel1"));
        EXPECT_FALSE(platform::ReadString(Hive::LocalMachine, DeepKey(levels), "v"));
        try {
            platform::WriteString(Hive::LocalMachine, key, "CERT1", "x");
            ADD_FAILURE() << "the write did not fail";
        } catch (const platform::SettingsError& error) {
            EXPECT_EQ(std::string(error.what()), "No se pudo guardar la configuración en " + file +
                                                     ": el archivo no se entiende (línea 5: clave de más de 512 niveles)");
        }
        EXPECT_TRUE(FileText(file) == text) << "the file changed";
    }
}

namespace {
// Runs `check` in this process (a death test's child) once its address space may grow by no
// more than `megabytes`; its answer, or 3 when it threw (std::bad_alloc among others), or 4 when
// the limit could not be set.
template <typename Check>
int WithinMoreMegabytes(std::size_t megabytes, Check check) {
    std::ifstream status("/proc/self/status");
    std::size_t kilobytes = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) kilobytes = std::stoul(line.substr(7));
    }
    if (kilobytes == 0) return 4;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = (rlim_t{kilobytes} << 10) + (rlim_t{megabytes} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 4;
    try {
        return check();
    } catch (...) {
        return 3;
    }
}

// The answer of the machine file's check: 0 when it is `expected`, 1 when another, 2 when none.
int CheckIs(const std::string& expected) {
    const auto problem = platform::HiveFileProblem(Hive::LocalMachine);
    if (!problem) return 2;
    return *problem == expected ? 0 : 1;
}

// A machine settings file of `sections` keys of 512 levels each, each level named by `name`
// (from its section's number and its level), with one value in the deepest key.
template <typename Name>
std::string FileOfDeepSections(int sections, Name name) {
    std::string text = "[Software\\Quelvar\\navelos]\n\"DBACCESS\"=\"ADO\"\n";
    for (int s = 0; s < sections; ++s) {
        text += "\n[" + name(s, 1);
        for (int level = 2; level <= 512; ++level) text += "\\" + name(s, level);
        text += "]\n\"v\"=\"" + std::to_string(s) + "\"\n";
    }
    return text;
}

// The deepest key of section `s` of such a file, and the key above it.
template <typename Name>
std::string DeepSectionKey(int s, Name name, int levels = 512) {
    std::string key = name(s, 1);
    for (int level = 2; level <= levels; ++level) key += "\\" + name(s, level);
    return key;
}
}  // namespace

// A key far deeper than the store takes is refused without taking memory as its depth times its
// length; a file too large for the memory there is, is one that cannot be read: both are named,
// neither throws.
TEST(SettingsDeathTest, AFileThatWouldTakeTooMuchMemoryIsReportedWithinBoundedMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OdbcSandbox sandbox;
    const std::string file = sandbox.machineSettingsPath();
    WriteFile(file, FileWithADeepKey(30000));
    EXPECT_EXIT(std::exit(WithinMoreMegabytes(64, [&] {
                    return CheckIs("El archivo de configuración " + file +
                                   " está dañado (línea 5: clave de más de 512 niveles)");
                })),
                ::testing::ExitedWithCode(0), "");

    // A value of 96 MB where 32 MB more is all there is.
    WriteFile(file, "[Software\\Quelvar\\navelos]\n\"v\"=\"" + std::string(96 << 20, 'x') + "\"\n");
    EXPECT_EXIT(std::exit(WithinMoreMegabytes(32, [&] {
                    return CheckIs("No se puede leer el archivo de configuración " + file +
                                   ": no hay memoria suficiente para leerlo");
                })),
                ::testing::ExitedWithCode(0), "");
}

// Reading a file takes memory in proportion to its size, whatever the depth of its keys (up to
// the 512 levels the store takes) and the length of their names: each file here is read whole,
// within a small multiple of its size, and every key and value in it is found.
TEST(SettingsDeathTest, DeepKeysAreReadWithinMemoryInProportionToTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OdbcSandbox sandbox;
    const std::string file = sandbox.machineSettingsPath();
    const auto longNames = [](int, int level) { return std::string(2000, static_cast<char>('a' + level % 26)); };
    const auto shortNames = [](int s, int level) {
        return (level == 1 ? "Rama" + std::to_string(s) : "Nivel") + std::to_string(level);
    };
    struct Case {
        const char* what;
        std::string text;
        std::function<std::string(int, int)> name;
        int sections;
    };
    const Case cases[] = {
        // One megabyte: one key of 512 levels of 2,000 characters each.
        {"long names", FileOfDeepSections(1, longNames), longNames, 1},
        // 5.3 megabytes: 1,250 keys of 512 levels each, every one under a key of its own.
        {"many deep keys", FileOfDeepSections(1250, shortNames), shortNames, 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.text);
        const std::size_t budget = 12 * (c.text.size() >> 20) + 32;  // megabytes
        EXPECT_EXIT(std::exit(WithinMoreMegabytes(budget, [&] {
                        if (platform::HiveFileProblem(Hive::LocalMachine)) return 10;
                        const int last = c.sections - 1;
                        if (platform::ReadString(Hive::LocalMachine, DeepSectionKey(last, c.name), "V") !=
                            std::to_string(last)) {
                            return 11;
                        }
                        if (platform::SubKeys(Hive::LocalMachine, DeepSectionKey(0, c.name, 511)) !=
                            std::vector<std::string>{c.name(0, 512)}) {
                            return 12;
                        }
                        if (!platform::KeyExists(Hive::LocalMachine, platform::AsciiUpper(DeepSectionKey(last, c.name, 300)))) {
                            return 13;
                        }
                        if (platform::ReadString(Hive::LocalMachine, "Software\\Quelvar\\navelos", "DBACCESS") != "ADO") {
                            return 14;
                        }
                        return 0;
                    })),
                    ::testing::ExitedWithCode(0), "");
    }
}

// A file that starts with a UTF-8 byte-order mark, as Windows editors save it, reads like any
// other, and keeps the mark and every line the program does not change.
TEST(Settings, AByteOrderMarkIsReadAndKept) {
    OdbcSandbox sandbox;
    const std::string bom = "\xEF\xBB\xBF";
    const std::string key = "Software\\Quelvar\\navelos";
    const std::string body = "[Software\\Quelvar\\navelos]\r\n\"MailClient\"=\"correo\"\r\n";
    for (const std::string& original :
         {bom + body, bom + "; guardado con el Bloc de notas\r\n\r\n" + body, bom}) {
        SCOPED_TRACE(original);
        WriteFile(sandbox.userSettingsPath(), original);
        EXPECT_FALSE(platform::HiveFileProblem(Hive::CurrentUser).has_value());
        if (original != bom) {
            EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "MailClient"), "correo");
        }

        platform::WriteString(Hive::CurrentUser, key, "CERT1", "Firma");
        const std::string written = FileText(sandbox.userSettingsPath());
        if (original == bom) {
            EXPECT_TRUE(written.starts_with(bom + "[Software]\n")) << written;
        } else {
            EXPECT_EQ(written, original + "\"CERT1\"=\"Firma\"\r\n");
        }
        EXPECT_EQ(platform::ReadString(Hive::CurrentUser, key, "CERT1"), "Firma");

        // Deleting that value gives back the file as it was, byte for byte (a new key's section
        // stays).
        EXPECT_TRUE(platform::DeleteValue(Hive::CurrentUser, key, "CERT1"));
        if (original != bom) {
            EXPECT_EQ(FileText(sandbox.userSettingsPath()), original);
        }
    }
}
