// A shared MariaDB server set up the way the README's section "Embedded default and a MariaDB
// server" says, word for word: its server options, the two scripts/setup-mariadb commands it
// shows (only the server's address and administrator replaced by the test server's), then the
// program's first start on those databases and a container list saved as "Aceptar" saves it.
#include "ProgramRun.h"
#include "StartupInProcess.h"

#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "app/ListaGuardada.h"
#include "app/objetos.h"
#include "app/tablas.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "foundation/DBobj.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "support/ChildProcess.h"
#include "support/CommitRelay.h"
#include "support/OdbcSandbox.h"
#include "support/SqlQueries.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// What the README's MariaDB section shows in its code blocks.
struct ReadmeMariaDb {
    std::vector<std::pair<std::string, std::string>> serverOptions;  // of the [mariadbd] block
    std::string serverBlock;                                         // that block's text
    std::vector<std::vector<std::string>> commands;                  // scripts/setup-mariadb lines
    std::string dataSources;                                         // from [VORDAL] to the block's end
    std::string text;                                                // the whole section
};

ReadmeMariaDb ReadReadme() {
    const std::string text = ReadFile(std::string(NAVELOS_SOURCE_DIR) + "/README.md");
    const auto start = text.find("\n## Embedded default and a MariaDB server\n");
    if (start == std::string::npos) return {};
    const auto end = text.find("\n## ", start + 1);
    const auto lines = Lines(text.substr(start, end == std::string::npos ? std::string::npos : end - start));

    ReadmeMariaDb readme;
    for (const auto& line : lines) readme.text += line + "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        if (line.starts_with("scripts/setup-mariadb ")) readme.commands.push_back(Words(line));
        if (line == "[mariadbd]") {
            readme.serverBlock = line + "\n";
            for (std::size_t j = i + 1; j < lines.size() && !Trim(lines[j]).empty(); ++j) {
                const std::string option = Trim(lines[j]);
                readme.serverBlock += option + "\n";
                const auto equals = option.find('=');
                if (equals == std::string::npos) continue;
                readme.serverOptions.emplace_back(Trim(option.substr(0, equals)), Trim(option.substr(equals + 1)));
            }
        }
        if (line == "[VORDAL]" && readme.dataSources.empty()) {
            // The code block: every line indented at least as far, blank lines inside it.
            const std::size_t indent = Indent(lines[i]);
            std::string block;
            for (std::size_t j = i; j < lines.size(); ++j) {
                if (!Trim(lines[j]).empty() && Indent(lines[j]) < indent) break;
                block += Trim(lines[j]) + "\n";
            }
            readme.dataSources = Trim(block);
        }
    }
    return readme;
}

// The files the README says step 2 loads, in its order: the cargo database's, then the customs
// master's (the names in backticks from "in this order" to "into the customs master").
std::pair<std::vector<std::string>, std::vector<std::string>> ReadmeLoadOrder(const std::string& wrapped) {
    const std::string section = std::regex_replace(wrapped, std::regex("\\s+"), " ");
    std::pair<std::vector<std::string>, std::vector<std::string>> files;
    const auto start = section.find("in this order");
    const auto cargo = section.find("into the cargo database", start);
    const auto end = section.find("into the customs master", cargo);
    if (start == std::string::npos || cargo == std::string::npos || end == std::string::npos) return files;
    const std::regex name("`([A-Za-z0-9_-]+\\.sql)`");
    const auto collect = [&](std::size_t from, std::size_t to, std::vector<std::string>& into) {
        const std::string text = section.substr(from, to - from);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
            into.push_back((*it)[1]);
    };
    collect(start, cargo, files.first);
    collect(cargo, end, files.second);
    return files;
}

// The files scripts/setup-mariadb loads (its lists `cargo_files` and `customs_files`), in order.
std::vector<std::string> ScriptLoads(const std::string& list) {
    const std::string script = ReadFile(std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb");
    std::smatch match;
    if (!std::regex_search(script, match, std::regex(list + "=\\(([^)]*)\\)"))) return {};
    return Words(match[1]);
}

// The value that follows an option, set (replaced, or added at the end).
void SetOption(std::vector<std::string>& words, const std::string& option, const std::string& value);

// The option and its value left out.
void EraseOption(std::vector<std::string>& words, const std::string& option) {
    const auto it = std::find(words.begin(), words.end(), option);
    if (it != words.end()) words.erase(it, it + 1 == words.end() ? it + 1 : it + 2);
}

void SetOption(std::vector<std::string>& words, const std::string& option, const std::string& value) {
    const auto it = std::find(words.begin(), words.end(), option);
    if (it != words.end() && it + 1 != words.end()) {
        *(it + 1) = value;
    } else {
        words.push_back(option);
        words.push_back(value);
    }
}

std::string OptionOr(const std::vector<std::string>& words, const std::string& option, const std::string& otherwise) {
    const auto it = std::find(words.begin(), words.end(), option);
    return it != words.end() && it + 1 != words.end() ? *(it + 1) : otherwise;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

std::set<std::string> CommaSet(const std::string& text) {
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; std::getline(in, word, ',');) words.insert(Trim(word));
    return words;
}

// The sections of an ODBC data source file: name and entries.
struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};

std::vector<Section> Sections(const std::string& text) {
    std::vector<Section> sections;
    for (const auto& raw : Lines(text)) {
        const std::string line = Trim(raw);
        if (line.starts_with("[") && line.ends_with("]")) {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (const auto equals = line.find('='); equals != std::string::npos && !sections.empty()) {
            sections.back().entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return sections;
}

// The number of rows a seed file inserts into a table.
long long Inserts(const std::string& file, const std::string& table) {
    long long n = 0;
    for (const auto& line : Lines(ReadFile(std::string(NAVELOS_SOURCE_DIR) + "/db/mariadb/" + file))) {
        if (line.starts_with("insert into " + table + " ")) ++n;
    }
    return n;
}

long long Count(platform::odbc::Connection& connection, const std::string& table) {
    return std::stoll(testsupport::QueryColumn(connection, "select count(*) from " + table).at(0));
}

platform::ListItem Fila(const std::string& number, const std::vector<std::string>& subItems) {
    platform::ListItem row = app::FilaVacia();
    row.caption = number;
    for (std::size_t i = 0; i < subItems.size(); ++i) row.subItems.at(i) = subItems[i];
    return row;
}

// Runs a command whose standard input is a terminal on which `typed` and Enter are typed once
// the command has turned the terminal's echo off (as a password question does); MYSQL_PWD is
// left out of its environment. Its exit code; -1 when it did not end within a minute.
int RunTyping(const std::vector<std::string>& argvText, const std::string& typed) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const std::string slave = ptsname(master);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (!std::string_view(*e).starts_with("MYSQL_PWD=")) env.emplace_back(*e);
    std::vector<std::string> args = argvText;
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(master);
        return -1;
    }
    bool sent = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            close(master);
            return -1;
        }
        termios modes{};
        if (!sent && tcgetattr(master, &modes) == 0 && (modes.c_lflag & ECHO) == 0) {
            const std::string line = typed + "\n";
            sent = ::write(master, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        }
        pollfd shown{master, POLLIN, 0};
        if (::poll(&shown, 1, 20) > 0 && (shown.revents & POLLIN)) {
            char buffer[256];
            (void)!::read(master, buffer, sizeof buffer);  // what the terminal shows, dropped
        }
    }
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a command with its standard output and error output together in `output`.
e2e::CommandResult RunWithMessages(const std::vector<std::string>& argvText, const std::vector<std::string>& extraEnv) {
    static int serial = 0;
    const fs::path out = fs::temp_directory_path() /
                         ("navelos-setup-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".out");
    const pid_t pid = testsupport::StartProgram(
        argvText, {.environment = extraEnv, .output = out, .joinErrors = true});
    e2e::CommandResult result;
    if (pid < 0) return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.output = ReadFile(out.string());
    fs::remove(out);
    return result;
}

// SQL run as the test server's administrator, through its socket: the rows, one a line.
std::string AsAdmin(const e2e::OwnMariaDbServer& server, const std::string& sql) {
    const auto ran = e2e::RunCommand({"mariadb", "--no-defaults", "--socket=" + server.Value("NAVELOS_MARIADB_SOCKET"),
                                      "--user=" + server.Value("NAVELOS_MARIADB_ADMIN_USER"), "--batch",
                                      "--skip-column-names", "-e", sql},
                                     {});
    EXPECT_EQ(ran.exitCode, 0) << sql;
    return ran.output;
}

// Whether a user logs in with a password over TCP, as another program on the network would.
bool LogsIn(const e2e::OwnMariaDbServer& server, const std::string& user, const std::string& password) {
    return e2e::RunCommand({"mariadb", "--no-defaults", "--protocol=tcp", "--host=127.0.0.1",
                            "--port=" + server.Value("NAVELOS_MARIADB_PORT"), "--user=" + user, "-e", "select 1"},
                           {"MYSQL_PWD=" + password})
               .exitCode == 0;
}

// scripts/setup-mariadb on the test server, as its administrator through the socket.
std::vector<std::string> SetupOn(const e2e::OwnMariaDbServer& server, const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv{std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb", "--socket",
                                  server.Value("NAVELOS_MARIADB_SOCKET"), "--admin-user",
                                  server.Value("NAVELOS_MARIADB_ADMIN_USER")};
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

// The program's databases and accounts on the server, one a line.
std::string ProgramsTraces(const e2e::OwnMariaDbServer& server) {
    return AsAdmin(server,
                   "select name from (select schema_name as name from information_schema.schemata"
                   " where schema_name in ('vordal', 'aduana') union all select concat(user, '@', host) from mysql.user"
                   " where binary user in ('sysdba', 'SYSDBA')) t order by binary name");
}

TEST(SetupMariaDBTest
, TheReadmeStepsOnAFreshServerReachASavedList) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const ReadmeMariaDb readme = ReadReadme();
    ASSERT_FALSE(readme.serverOptions.empty()) << "README: no [mariadbd] block";
    ASSERT_FALSE(readme.dataSources.empty()) << "README: no [VORDAL] block";
    std::vector<std::string> setup, dataSources;
    for (const auto& command : readme.commands) {
        const bool forDataSources = std::find(command.begin(), command.end(), "--data-sources") != command.end();
        (forDataSources ? dataSources : setup) = command;
    }
    ASSERT_EQ(readme.commands.size(), 2U) << "README: the server's command and the data sources' command";
    ASSERT_FALSE(setup.empty());
    ASSERT_FALSE(dataSources.empty());
    // The files the README says the script loads are the ones it loads, in its order.
    const auto [cargoFiles, customsFiles] = ReadmeLoadOrder(readme.text);
    EXPECT_EQ(cargoFiles, ScriptLoads("cargo_files")) << "README: the files loaded into the cargo database";
    EXPECT_EQ(customsFiles, ScriptLoads("customs_files")) << "README: the files loaded into the customs master";
    EXPECT_FALSE(cargoFiles.empty());
    EXPECT_FALSE(customsFiles.empty());

    // Step 1: a fresh server (its administrator alone, no user and no database of the program)
    // that runs with the README's options and no others of the program's.
    const testsupport::TempDir data;
    const std::string options = data.path() + "/60-navelos.cnf";
    std::ofstream(options) << readme.serverBlock;
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1", "NAVELOS_MARIADB_SERVER_OPTIONS=" + options});
    ASSERT_TRUE(server.started()) << server.output();
    const std::string port = server.Value("NAVELOS_MARIADB_PORT");
    const std::string script = std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb";

    // Step 2 as the README shows it, with the test server's administrator (through its socket,
    // in place of the README's host and port); MYSQL_PWD answers the password question (socket
    // logins take none).
    setup.front() = script;
    SetOption(setup, "--admin-user", server.Value("NAVELOS_MARIADB_ADMIN_USER"));
    EraseOption(setup, "--host");
    EraseOption(setup, "--port");
    SetOption(setup, "--socket", server.Value("NAVELOS_MARIADB_SOCKET"));
    auto ran = e2e::RunCommand(setup, {"MYSQL_PWD="});
    ASSERT_EQ(ran.exitCode, 0) << Joined(setup);

    // Step 3 for the test server's address, into a data folder of the test's own.
    const std::string readmeHost = OptionOr(dataSources, "--host", "localhost");
    const std::string readmePort = OptionOr(dataSources, "--port", "3306");
    dataSources.front() = script;
    SetOption(dataSources, "--host", "127.0.0.1");
    SetOption(dataSources, "--port", port);
    ran = e2e::RunCommand(dataSources, {"NAVELOS_DATA_DIR=" + data.path()});
    ASSERT_EQ(ran.exitCode, 0) << Joined(dataSources);
    const std::string written = ReadFile(data.path() + "/odbc/odbc-user.ini");
    // The file is the README's, with the test server's address.
    EXPECT_EQ(Trim(written), ReplaceAll(ReplaceAll(readme.dataSources, "Server=" + readmeHost, "Server=127.0.0.1"),
                                        "Port=" + readmePort, "Port=" + port));

    testsupport::OdbcSandbox sandbox;
    platform::CreateKey(platform::Hive::LocalMachine, "Software\\Borland\\Database Engine");
    for (const auto& section : Sections(written)) {
        ASSERT_FALSE(section.entries.empty()) << section.name;
        const auto& [key, driver] = section.entries.front();
        ASSERT_EQ(key, "Driver") << section.name;
        sandbox.AddDsn(section.name, driver, {section.entries.begin() + 1, section.entries.end()});
    }

    // The program's first start creates its tables.
    const auto run = e2e::RunNavelos();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.messages.empty()) << run.messages.front();

    // The program's own start-up, in this process, opens both databases as their two users.
    const e2e::StartupInProcess started;
    ASSERT_TRUE(started.boxes().shown().empty()) << started.boxes().shown().front().text;
    ASSERT_TRUE(app::ObjetosCreados());
    auto& cargo = *foundation::DBCarga()->Connection();
    auto& customs = *foundation::DBAduana()->Connection();

    // The server runs with the options the README gives it.
    for (const auto& [name, value] : readme.serverOptions) {
        ASSERT_TRUE(std::regex_match(name, std::regex("[a-z_]+"))) << name;
        const std::string actual = testsupport::QueryColumn(cargo, "select @@GLOBAL." + name).at(0);
        if (name == "sql_mode") {
            EXPECT_EQ(CommaSet(actual), CommaSet(value)) << name;
        } else {
            EXPECT_EQ(actual, value) << name;
        }
    }

    // Every seed file is there, bookings are empty.
    for (const auto& [file, table] : std::vector<std::pair<std::string, std::string>>{
             {"cargo-seed.sql", "recintos"}, {"cargo-seed.sql", "merc_peli"}, {"cargo-seed.sql", "tipo_cont"},
             {"tarifas-seed.sql", "tarifas"}}) {
        EXPECT_EQ(Count(cargo, table), Inserts(file, table)) << table;
    }
    EXPECT_GT(Inserts("tarifas-seed.sql", "tarifas"), 0);
    EXPECT_EQ(Count(cargo, "booking"), 0);
    EXPECT_EQ(Count(cargo, "lineasbooking"), 0);
    EXPECT_EQ(Count(customs, "dua00132"), Inserts("aduana-seed.sql", "dua00132"));

    // A discharge manifest from the other software and the vessel call of it.
    cargo.Execute("insert into manifiestos (nombre, nroviaje, tipo) values ('MSC ALBA', '124E', 0)");
    app::oNombreBarco->Limpiar();
    app::oNombreBarco->nombre = "MSC ALBA";
    app::oNombreBarco->Grabar();
    const int manifest = app::oManif->ObtenerId("MSC ALBA", "124E", 0);
    ASSERT_GT(manifest, 0);
    app::oBarco->Limpiar();
    app::oBarco->IDNombreBarco = app::oNombreBarco->id;
    app::oBarco->idArmador = 3;
    app::oBarco->Viaje = "124E";
    app::oBarco->IDManifiesto = manifest;
    app::oBarco->Tipo = 0;
    app::oBarco->Grabar();

    // "Aceptar": the port check against the customs places, then the save.
    app::ObjetosLista objetos{*app::oManif, *app::oBarco, *app::oContenedorDescarga, *app::oMaestroCNT};
    platform::ListItems full{Fila("MSCU-123456-6", {"22G1", "12500", "2300", "S1", "", "", "", "", "UY MVD", "BR SSZ",
                                                    "AR BUE"})};
    platform::ListItems empty{Fila("CSQU-305438-3", {"45G1", "3900", "3900", "", "", "", "", "", "UY NVP", "UY MVD"})};
    platform::ListItems unknown{Fila("TGHU-000001-3", {"22G1", "1", "1", "", "", "", "", "", "XX XXX", "UY MVD"})};
    EXPECT_EQ(app::VerificarPuertosListas(*app::oContenedorDescarga, unknown, {}),
              std::vector<std::string>{"Contenedor: TGHU-000001-3 Puerto de Carga Invalido"});
    ASSERT_EQ(app::VerificarPuertosListas(*app::oContenedorDescarga, full, empty), std::vector<std::string>{});
    const auto saved = app::GrabarPreguntandoSiCambio(objetos, {"MSC ALBA", "124E", 0}, full, empty,
                                                      app::FirmaFilas({}, {}), [](const std::string&) { return false; });
    ASSERT_EQ(saved.estado, app::EstadoGrabacion::Grabada) << saved.mensaje;
    const std::string where = " from cntdescarga where manifiesto = " + std::to_string(manifest);
    EXPECT_EQ(testsupport::QueryColumn(cargo, "select concat_ws('|', numero, indicador, pesobruto, pol, pod, fdest, transito)" +
                                                  where + " order by id"),
              (std::vector<std::string>{"MSCU-123456-6|1|12500|UY MVD|BR SSZ|AR BUE|1",
                                        "CSQU-305438-3|0|3900|UY NVP|UY MVD||0"}));
    EXPECT_EQ(testsupport::QueryColumn(cargo, "select concat_ws('|', Descr, armador) from cntmaestro order by Descr"),
              (std::vector<std::string>{"CSQU-305438-3|3", "MSCU-123456-6|3"}));

    // Step 2 again refuses: the databases exist, and nothing is changed. Other names come first;
    // dropping what a database holds is the administrator's own decision.
    ran = RunWithMessages(setup, {"MYSQL_PWD="});
    EXPECT_NE(ran.exitCode, 0);
    const auto refusal = ran.output.find("already on ");
    ASSERT_NE(refusal, std::string::npos) << ran.output;
    const std::string line = ran.output.substr(refusal, ran.output.find('\n', refusal) - refusal);
    const auto other = line.find("choose other names with --cargo-db and --customs-db");
    EXPECT_NE(other, std::string::npos) << line;
    EXPECT_LT(other, line.find("drop")) << line;
    EXPECT_NE(line.find("administrator"), std::string::npos) << line;
    EXPECT_EQ(Count(cargo, "tarifas"), Inserts("tarifas-seed.sql", "tarifas"));
    EXPECT_EQ(testsupport::QueryColumn(cargo, "select count(*)" + where), std::vector<std::string>{"2"});
}

// The administrator's password typed at the terminal reaches the server exactly as typed:
// blanks at its ends, quotes, backslashes and a "#" included; a wrong one changes nothing.
TEST(SetupMariaDBTest, TheAdministratorPasswordTypedAtTheTerminalIsSentAsTyped) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    const auto asAdmin = [&](const std::string& sql) {
        return e2e::RunCommand({"mariadb", "--no-defaults", "--socket=" + server.Value("NAVELOS_MARIADB_SOCKET"),
                                "--user=" + server.Value("NAVELOS_MARIADB_ADMIN_USER"), "--batch", "--skip-column-names",
                                "-e", sql},
                               {});
    };
    const std::vector<std::string> passwords = {"  blanks at both ends  ", R"(quo"te's \back\slash # and\n)",
                                                R"(ends in a backslash\)"};
    int n = 0;
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password);
        const std::string suffix = std::to_string(++n);
        // The password goes to the server in hexadecimal, so that no quoting can change it.
        std::string hex;
        for (unsigned char c : password) {
            hex += "0123456789abcdef"[c >> 4];
            hex += "0123456789abcdef"[c & 15];
        }
        const std::string user = "'adm" + suffix + "'@'127.0.0.1'";
        ASSERT_EQ(asAdmin("CREATE USER " + user + "; GRANT ALL PRIVILEGES ON *.* TO " + user +
                          " WITH GRANT OPTION; SET @p = CONVERT(X'" + hex + "' USING utf8mb4);"
                          " SET @s = CONCAT('SET PASSWORD FOR " + ReplaceAll(user, "'", "''") +
                          " = PASSWORD(''', REPLACE(@p, '''', ''''''), ''')'); PREPARE s FROM @s; EXECUTE s;")
                      .exitCode,
                  0);
        const std::string schemas = "select count(*) from information_schema.schemata where schema_name in ('carga" +
                                    suffix + "', 'aduana" + suffix + "')";
        // The program's users exist from the round before.
        const std::vector<std::string> setup{std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb",
                                             "--host", "127.0.0.1", "--port", server.Value("NAVELOS_MARIADB_PORT"),
                                             "--admin-user", "adm" + suffix, "--cargo-db", "carga" + suffix,
                                             "--customs-db", "aduana" + suffix, "--replace-users"};
        EXPECT_NE(RunTyping(setup, password + "x"), 0);
        EXPECT_EQ(asAdmin(schemas).output, "0\n");
        EXPECT_EQ(RunTyping(setup, password), 0);
        EXPECT_EQ(asAdmin(schemas).output, "2\n");
    }
}

// The program's accounts that another program already uses on the server keep their passwords
// unless the set-up is told to change them; user names are case-sensitive.
TEST(SetupMariaDBTest, ExistingProgramAccountsAreChangedOnlyWhenAskedTo) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    AsAdmin(server, "CREATE USER 'SYSDBA'@'%' IDENTIFIED BY 'theirs'");
    const std::string before = ProgramsTraces(server);
    ASSERT_EQ(before, "SYSDBA@%\n");

    auto ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_NE(ran.output.find("'SYSDBA'@'%'"), std::string::npos) << ran.output;
    EXPECT_EQ(ran.output.find("'sysdba'@'%'"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("password"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("--replace-users"), std::string::npos) << ran.output;
    EXPECT_EQ(ProgramsTraces(server), before);
    EXPECT_TRUE(LogsIn(server, "SYSDBA", "theirs"));

    AsAdmin(server, "CREATE USER 'sysdba'@'%' IDENTIFIED BY 'ours'");
    ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_NE(ran.output.find("'SYSDBA'@'%'"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("'sysdba'@'%'"), std::string::npos) << ran.output;
    EXPECT_EQ(ProgramsTraces(server), "SYSDBA@%\nsysdba@%\n");
    EXPECT_TRUE(LogsIn(server, "SYSDBA", "theirs"));
    EXPECT_TRUE(LogsIn(server, "sysdba", "ours"));

    ran = RunWithMessages(SetupOn(server, {"--replace-users"}), {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(ProgramsTraces(server), "SYSDBA@%\naduana\nsysdba@%\nvordal\n");
    EXPECT_FALSE(LogsIn(server, "SYSDBA", "theirs"));
    EXPECT_TRUE(LogsIn(server, "SYSDBA", "tidewords"));
    EXPECT_TRUE(LogsIn(server, "sysdba", "tidewords"));
}

// Anonymous accounts, which make the server refuse the program's users from their hosts, stop
// the set-up before anything is changed, with the statements that drop them; once dropped, the
// set-up and the logins through the data sources work.
TEST(SetupMariaDBTest, AnonymousAccountsAreRefusedWithTheStatementsThatDropThem) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    // 127.0.0.1 stands in for the host's name: the test server resolves no names.
    AsAdmin(server, "CREATE USER ''@'localhost'; CREATE USER ''@'127.0.0.1'");

    auto ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_EQ(ProgramsTraces(server), "");
    std::vector<std::string> drops;
    for (const auto& line : Lines(ran.output)) {
        if (Trim(line).starts_with("DROP USER")) drops.push_back(Trim(line));
    }
    EXPECT_EQ(drops, (std::vector<std::string>{"DROP USER ''@'127.0.0.1';", "DROP USER ''@'localhost';"}))
        << ran.output;

    for (const auto& drop : drops) AsAdmin(server, drop);
    ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_NE(ran.output.find("logged in on " + server.Value("NAVELOS_MARIADB_SOCKET") + " as sysdba to vordal"),
              std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find("as SYSDBA to aduana"), std::string::npos) << ran.output;

    const testsupport::TempDir data;
    ran = RunWithMessages({std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb", "--data-sources", "--host",
                           "127.0.0.1", "--port", server.Value("NAVELOS_MARIADB_PORT")},
                          {"NAVELOS_DATA_DIR=" + data.path()});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_NE(ran.output.find("logged in through VORDAL as sysdba"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("logged in through aduana as SYSDBA"), std::string::npos) << ran.output;
}

// The messages of a run that end in "nothing was changed", one a line, without the script's name.
std::vector<std::string> Refusals(const std::string& output) {
    std::vector<std::string> refusals;
    for (const auto& line : Lines(output)) {
        if (line.starts_with("setup-mariadb: ")) refusals.push_back(line.substr(15));
    }
    return refusals;
}

bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Accounts of the program's user names for hosts other than '%' come before the set-up's own
// for the logins from those hosts: they stop the set-up before anything is made, even with
// --replace-users, with every other reason told at once, and the statements that drop them.
TEST(SetupMariaDBTest, ProgramUsersForOtherHostsStopTheSetUpBeforeAnyChange) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    AsAdmin(server, "CREATE USER 'SYSDBA'@'localhost' IDENTIFIED BY 'other'; CREATE USER 'sysdba'@'10.0.%'");
    const std::string before = ProgramsTraces(server);
    ASSERT_EQ(before, "SYSDBA@localhost\nsysdba@10.0.%\n");

    auto ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 1) << ran.output;
    auto refusals = Refusals(ran.output);
    ASSERT_FALSE(refusals.empty()) << ran.output;
    EXPECT_EQ(refusals.back(), "nothing was changed") << ran.output;
    EXPECT_EQ(refusals.size(), 3U) << ran.output;
    EXPECT_TRUE(Mentions(refusals, "the account 'SYSDBA'@'localhost' exists")) << ran.output;
    EXPECT_TRUE(Mentions(refusals, "DROP USER 'SYSDBA'@'localhost';")) << ran.output;
    EXPECT_TRUE(Mentions(refusals, "the account 'sysdba'@'10.0.%' exists")) << ran.output;
    EXPECT_EQ(ProgramsTraces(server), before);

    // Every reason at once, other-host accounts among them; --replace-users changes none of them.
    AsAdmin(server, "CREATE USER 'sysdba'@'%' IDENTIFIED BY 'theirs'; CREATE USER ''@'localhost'");
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        ran = RunWithMessages(SetupOn(server, replace ? std::vector<std::string>{"--replace-users"}
                                                      : std::vector<std::string>{}),
                              {"MYSQL_PWD="});
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        refusals = Refusals(ran.output);
        EXPECT_TRUE(Mentions(refusals, "'SYSDBA'@'localhost'")) << ran.output;
        EXPECT_TRUE(Mentions(refusals, "'sysdba'@'10.0.%'")) << ran.output;
        EXPECT_TRUE(Mentions(refusals, "anonymous accounts")) << ran.output;
        EXPECT_EQ(Mentions(refusals, "the account 'sysdba'@'%' exists"), !replace) << ran.output;
        EXPECT_EQ(refusals.back(), "nothing was changed") << ran.output;
        EXPECT_EQ(ProgramsTraces(server), "SYSDBA@localhost\nsysdba@%\nsysdba@10.0.%\n");
        EXPECT_TRUE(LogsIn(server, "sysdba", "theirs"));
    }

    AsAdmin(server, "DROP USER 'SYSDBA'@'localhost'; DROP USER 'sysdba'@'10.0.%'; DROP USER ''@'localhost'");
    ran = RunWithMessages(SetupOn(server, {"--replace-users"}), {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(ProgramsTraces(server), "SYSDBA@%\naduana\nsysdba@%\nvordal\n");
}

// A second pair of databases for the program on the same server: accounts that have the
// program's password already are told to need only the grants on the new databases; one whose
// password is another's is told that its password would change.
TEST(SetupMariaDBTest, ASecondDatabasePairTellsWhichGrantsReplaceUsersAdds) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    auto ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    const std::vector<std::string> second{"--cargo-db", "carga2", "--customs-db", "aduana2"};
    const std::string schemas =
        "select count(*) from information_schema.schemata where schema_name in ('carga2', 'aduana2')";

    ran = RunWithMessages(SetupOn(server, second), {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 1) << ran.output;
    auto refusals = Refusals(ran.output);
    EXPECT_EQ(refusals,
              (std::vector<std::string>{
                  "the account 'sysdba'@'%' exists on " + server.Value("NAVELOS_MARIADB_SOCKET") +
                      " with the program's password: it would be granted ALL PRIVILEGES on carga2 (its password and "
                      "other grants stay); --replace-users does that",
                  "the account 'SYSDBA'@'%' exists on " + server.Value("NAVELOS_MARIADB_SOCKET") +
                      " with the program's password: it would be granted SELECT on aduana2 (its password and other "
                      "grants stay); --replace-users does that",
                  "nothing was changed"}))
        << ran.output;
    EXPECT_EQ(AsAdmin(server, schemas), "0\n");

    // Another program set SYSDBA's password meanwhile: for that account, the password change.
    AsAdmin(server, "ALTER USER 'SYSDBA'@'%' IDENTIFIED BY 'theirs'");
    ran = RunWithMessages(SetupOn(server, second), {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 1) << ran.output;
    refusals = Refusals(ran.output);
    EXPECT_TRUE(Mentions(refusals, "'sysdba'@'%' exists on " + server.Value("NAVELOS_MARIADB_SOCKET") +
                                       " with the program's password"))
        << ran.output;
    EXPECT_TRUE(Mentions(refusals, "'SYSDBA'@'%' exists on " + server.Value("NAVELOS_MARIADB_SOCKET") +
                                       ": its password would be set to the program's"))
        << ran.output;
    EXPECT_TRUE(LogsIn(server, "SYSDBA", "theirs"));
    AsAdmin(server, "ALTER USER 'SYSDBA'@'%' IDENTIFIED BY 'tidewords'");

    ran = RunWithMessages(SetupOn(server, [&] {
                              auto more = second;
                              more.push_back("--replace-users");
                              return more;
                          }()),
                          {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(AsAdmin(server, schemas), "2\n");
    EXPECT_TRUE(LogsIn(server, "sysdba", "tidewords"));
    const std::string grants = AsAdmin(server, "SHOW GRANTS FOR 'sysdba'@'%'");
    EXPECT_NE(grants.find("ON `vordal`.*"), std::string::npos) << grants;
    EXPECT_NE(grants.find("ON `carga2`.*"), std::string::npos) << grants;
}

// A program user the server refuses through the data sources (another account of that name for
// the host one logs in from came after the set-up) is reported by the data sources step.
TEST(SetupMariaDBTest, AProgramUserTheServerRefusesIsReported) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    auto ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    ASSERT_EQ(ran.exitCode, 0) << ran.output;

    AsAdmin(server, "CREATE USER 'sysdba'@'127.0.0.1' IDENTIFIED BY 'other'");
    const testsupport::TempDir data;
    ran = RunWithMessages({std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb", "--data-sources", "--host",
                           "127.0.0.1", "--port", server.Value("NAVELOS_MARIADB_PORT")},
                          {"NAVELOS_DATA_DIR=" + data.path()});
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_NE(ran.output.find("refuses sysdba through the data source VORDAL: [28000]"), std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find("logged in through aduana as SYSDBA"), std::string::npos) << ran.output;
    EXPECT_EQ(Sections(ReadFile(data.path() + "/odbc/odbc-user.ini")).size(), 2U);
}

// A server that tells table names apart by letter case (lower_case_table_names = 0) stops the
// set-up before anything is made, also when the client warns on every connection of an option
// it does not know in an option file of the administrator's (found through HOME or MYSQL_HOME):
// a warning is no answer. On a server that runs with 1, the same warnings stop nothing.
TEST(SetupMariaDBTest, AServerWithLowerCaseTableNamesZeroIsRefusedWhateverTheClientWarns) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const testsupport::TempDir nothing, home, mysqlHome;
    std::ofstream(home.path() + "/.my.cnf") << "[client]\nloose-foo-bar=1\n";
    std::ofstream(mysqlHome.path() + "/my.cnf") << "[client]\nloose-foo-bar=1\n";
    struct Case {
        const char* what;
        std::vector<std::string> env;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"no option file", {"MYSQL_PWD=", "HOME=" + nothing.path()}, false},
        {"~/.my.cnf with an option the client does not know", {"MYSQL_PWD=", "HOME=" + home.path()}, true},
        {"$MYSQL_HOME/my.cnf with it",
         {"MYSQL_PWD=", "HOME=" + nothing.path(), "MYSQL_HOME=" + mysqlHome.path()},
         true},
    };
    {
        const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1", "NAVELOS_MARIADB_LOWER_CASE_TABLE_NAMES=0"});
        ASSERT_TRUE(server.started()) << server.output();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto ran = RunWithMessages(SetupOn(server), c.env);
            // The client did warn where the case says it does.
            EXPECT_EQ(ran.output.find("unknown variable") != std::string::npos, c.warns) << ran.output;
            EXPECT_EQ(ran.exitCode, 1) << ran.output;
            EXPECT_EQ(Refusals(ran.output),
                      (std::vector<std::string>{
                          "the server on " + server.Value("NAVELOS_MARIADB_SOCKET") +
                              " runs with lower_case_table_names = 0: start it with lower_case_table_names = 1 "
                              "first, after checking that no other program's tables would be hidden (README, "
                              "\"Embedded default and a MariaDB server\")",
                          "nothing was changed"}))
                << ran.output;
            EXPECT_EQ(ProgramsTraces(server), "");
        }
    }
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    const auto ran = RunWithMessages(SetupOn(server), cases[1].env);
    EXPECT_NE(ran.output.find("unknown variable"), std::string::npos) << ran.output;
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(ProgramsTraces(server), "SYSDBA@%\naduana\nsysdba@%\nvordal\n");
    EXPECT_TRUE(LogsIn(server, "sysdba", "tidewords"));
}

// Everything on the server that accounts, grants and databases are made of, one item a line:
// the account tables as stored, every account's grants as the server tells them, and the
// databases with their tables. `maskPasswordTimes` leaves out when each password was last set.
std::string ServerDump(const e2e::OwnMariaDbServer& server, bool maskPasswordTimes = false) {
    std::string dump;
    for (const char* sql : {"select user, host, priv from mysql.global_priv order by binary user, host",
                            "select * from mysql.user order by binary user, host",
                            "select * from mysql.db order by binary user, host, db",
                            "select * from mysql.tables_priv order by binary user, host, db, table_name",
                            "select * from mysql.columns_priv order by binary user, host, db, table_name, column_name",
                            "select * from mysql.procs_priv order by binary user, host, db, routine_name",
                            "select * from mysql.proxies_priv order by binary user, host",
                            "select * from mysql.roles_mapping order by binary user, host, role",
                            "select schema_name, default_character_set_name from information_schema.schemata order by 1",
                            "select table_schema, table_name, table_rows from information_schema.tables"
                            " where table_schema not in ('mysql', 'information_schema', 'performance_schema', 'sys')"
                            " order by 1, 2"}) {
        dump += std::string("-- ") + sql + "\n" + AsAdmin(server, sql);
    }
    const std::string accounts =
        AsAdmin(server, "select concat('SHOW GRANTS FOR ', quote(user), '@', quote(host), ';') from mysql.user"
                        " where is_role = 'N' order by binary user, host");
    dump += "-- grants\n" + AsAdmin(server, accounts);
    if (maskPasswordTimes) {
        dump = std::regex_replace(dump, std::regex("\"password_last_changed\": *[0-9]+"), "\"password_last_changed\":-");
    }
    return dump;
}

// Another program that uses the server already: its database, with a table, a procedure and
// rows, and its accounts, given by the test.
void AnotherProgram(const e2e::OwnMariaDbServer& server, const std::string& accounts) {
    AsAdmin(server,
            "CREATE DATABASE otherapp; CREATE TABLE otherapp.clientes (id int primary key, nombre varchar(40));"
            " INSERT INTO otherapp.clientes VALUES (1, 'Naviera Sur'), (2, 'Puerto Este');"
            " CREATE PROCEDURE otherapp.cuenta() SELECT count(*) FROM otherapp.clientes;" +
                accounts);
}

// scripts/setup-mariadb on the test server over TCP, as the administrator 'adm'@'127.0.0.1'
// (password "admin", from MYSQL_PWD), reached with -h as the mariadb client's habit.
std::vector<std::string> SetupAsAdm(const e2e::OwnMariaDbServer& server, const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv{std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb", "-h", "127.0.0.1",
                                  "--port", server.Value("NAVELOS_MARIADB_PORT"), "--admin-user", "adm"};
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

// Each text in the output, one after the other in this order.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& texts) {
    std::size_t from = 0;
    for (const auto& text : texts) {
        const auto at = output.find(text, from);
        EXPECT_NE(at, std::string::npos) << text << "\n" << output;
        if (at != std::string::npos) from = at + text.size();
    }
}

// An administrator who may not grant what the set-up grants, may not make accounts, or may not
// read the account tables, is refused before anything is made, with the privilege it lacks
// named; the accounts, grants and databases of another program on the server stay exactly as
// they were, and so does the server for the next run. Privileges held through a default role
// count as the server counts them; a role that is not the default one is named.
TEST(SetupMariaDBTest, AnAdministratorWhoMayNotGrantIsRefusedBeforeAnyChange) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    struct Case {
        const char* what;
        std::string privileges;              // statements that give 'adm'@'127.0.0.1' its privileges
        std::string accounts;                // the other program's accounts
        bool replaceUsers;
        std::vector<std::string> refusals;   // each mentioned, in this order, then "nothing was changed"
    };
    const std::string theirs = " CREATE USER 'sysdba'@'%' IDENTIFIED BY 'theirs'; GRANT ALL ON otherapp.* TO 'sysdba'@'%';";
    const std::vector<Case> cases = {
        {"no grant option, --replace-users on the other program's sysdba",
         "GRANT CREATE, DROP, CREATE USER ON *.* TO adm; GRANT SELECT ON mysql.* TO adm;", theirs, true,
         {"the administrator adm@127.0.0.1 may not grant ALL PRIVILEGES on vordal, as this set-up does to "
          "'sysdba'@'%': it lacks the privilege GRANT OPTION (on *.* or on vordal.*)",
          "may not grant SELECT on aduana, as this set-up does to 'SYSDBA'@'%': it lacks the privilege GRANT OPTION"}},
        {"no grant option, no program accounts",
         "GRANT CREATE, DROP, CREATE USER ON *.* TO adm; GRANT SELECT ON mysql.* TO adm;", "", false,
         {"may not grant ALL PRIVILEGES on vordal", "may not grant SELECT on aduana"}},
        {"the grant option without every privilege",
         "GRANT SELECT, INSERT, CREATE, DROP, CREATE USER ON *.* TO adm WITH GRANT OPTION;", "", false,
         {"may not grant ALL PRIVILEGES on vordal, as this set-up does to 'sysdba'@'%': it lacks the privilege(s) "
          "UPDATE, DELETE, REFERENCES, INDEX, ALTER, CREATE TEMPORARY TABLES, LOCK TABLES, EXECUTE, CREATE VIEW, "
          "SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EVENT, TRIGGER, DELETE HISTORY (on *.* or on vordal.*)"}},
        {"no CREATE USER",
         "GRANT ALL ON vordal.* TO adm WITH GRANT OPTION; GRANT ALL ON aduana.* TO adm WITH GRANT OPTION;"
         " GRANT SELECT ON mysql.* TO adm;",
         theirs, true, {"may not make accounts or set their passwords", "it lacks the privilege CREATE USER"}},
        {"no SELECT on the account tables",
         "GRANT ALL ON vordal.* TO adm WITH GRANT OPTION; GRANT ALL ON aduana.* TO adm WITH GRANT OPTION;"
         " GRANT CREATE USER ON *.* TO adm;",
         theirs, true,
         {"the administrator adm@127.0.0.1 may not read the account tables, as this set-up does to find the accounts "
          "in its way and to put back what it changes: it lacks the privilege SELECT on mysql.*"}},
        {"SELECT on mysql.user alone (not on the grants)",
         "GRANT ALL ON vordal.* TO adm WITH GRANT OPTION; GRANT ALL ON aduana.* TO adm WITH GRANT OPTION;"
         " GRANT CREATE USER ON *.* TO adm; GRANT SELECT ON mysql.user TO adm;",
         "", false, {"may not read the account tables", "it lacks the privilege SELECT on mysql.*"}},
        {"everything through a role that is not the default one",
         "CREATE ROLE navelos_admin; GRANT ALL ON *.* TO navelos_admin WITH GRANT OPTION; GRANT navelos_admin TO adm;",
         theirs, true,
         {"the administrator adm@127.0.0.1 may not read the account tables", "it lacks the privilege SELECT on mysql.*",
          "may not grant ALL PRIVILEGES on vordal", "it lacks the privilege GRANT OPTION",
          "may not grant SELECT on aduana", "may not make accounts or set their passwords",
          "the administrator adm@127.0.0.1 holds the role(s) navelos_admin, which are not its default role",
          "(SET DEFAULT ROLE navelos_admin FOR 'adm'@'127.0.0.1')"}},
        {"everything through a default role",
         "CREATE ROLE navelos_admin; GRANT ALL ON *.* TO navelos_admin WITH GRANT OPTION;"
         " GRANT navelos_admin TO adm; SET DEFAULT ROLE navelos_admin FOR adm;",
         theirs, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
        ASSERT_TRUE(server.started()) << server.output();
        AnotherProgram(server, c.accounts);
        AsAdmin(server, "CREATE USER adm@'127.0.0.1' IDENTIFIED BY 'admin'; " +
                            ReplaceAll(c.privileges, " adm", " adm@'127.0.0.1'"));
        const std::string before = ServerDump(server);

        const auto ran = RunWithMessages(SetupAsAdm(server, c.replaceUsers ? std::vector<std::string>{"--replace-users"}
                                                                         : std::vector<std::string>{}),
                                         {"MYSQL_PWD=admin"});
        if (c.refusals.empty()) {
            EXPECT_EQ(ran.exitCode, 0) << ran.output;
            EXPECT_TRUE(LogsIn(server, "sysdba", "tidewords"));
            continue;
        }
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        const auto refusals = Refusals(ran.output);
        ASSERT_FALSE(refusals.empty()) << ran.output;
        EXPECT_EQ(refusals.back(), "nothing was changed") << ran.output;
        ExpectInOrder(ran.output, c.refusals);
        EXPECT_EQ(ServerDump(server), before);
        if (!c.accounts.empty()) EXPECT_TRUE(LogsIn(server, "sysdba", "theirs"));

        // The failed run left nothing in the way of the next one by an administrator who may.
        if (c.accounts.empty()) {
            const auto next = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
            EXPECT_EQ(next.exitCode, 0) << next.output;
        }
    }
}

// A step that fails after every check passed (here: another administrator makes the server
// read-only for the moment of one statement of the set-up) puts back everything the run changed
// and says what: the accounts it made are dropped, its grants taken back (an account's former
// grants on that database given again), a password it set put back to the former hash, and the
// databases it made dropped. The accounts, grants and databases are then as before the run,
// but for the moment the server notes as a password's last change.
TEST(SetupMariaDBTest, AStepThatFailsAfterTheChecksPutsBackEveryChange) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    struct Case {
        const char* what;
        std::string accounts;       // the other program's accounts
        bool replaceUsers;
        std::string failingStatement;  // the statement of the set-up during which the server is read-only
        std::vector<std::string> told;  // what the run says it put back, in this order
        bool passwordPutBack;
        std::vector<std::string> names;  // --cargo-db and --customs-db, when not the defaults
    };
    const std::vector<Case> cases = {
        {"the accounts made, the customs grant fails", "", false, "GRANT SELECT ON `aduana`.* TO 'SYSDBA'@'%'",
         {"the grant of SELECT on aduana to 'SYSDBA'@'%' failed; putting back what this run changed:",
          "dropped the account 'SYSDBA'@'%' this run made", "dropped the account 'sysdba'@'%' this run made",
          "dropped the database aduana this run made", "dropped the database vordal this run made",
          "everything this run changed is put back"},
         false,
         {}},
        {"the other program's accounts with --replace-users, the second password fails",
         " CREATE USER 'sysdba'@'%' IDENTIFIED BY 'theirs' WITH MAX_USER_CONNECTIONS 5;"
         " GRANT ALL ON otherapp.* TO 'sysdba'@'%';"
         " CREATE USER 'SYSDBA'@'%' IDENTIFIED BY 'theirs too' PASSWORD EXPIRE INTERVAL 90 DAY;"
         " GRANT SELECT, INSERT ON aduana.* TO 'SYSDBA'@'%';",
         true, "ALTER USER 'SYSDBA'@'%' IDENTIFIED BY",
         {"the password of 'SYSDBA'@'%' could not be set; putting back what this run changed:",
          "put back the password 'sysdba'@'%' had (its former hash)",
          "took back the grant of SELECT on aduana from 'SYSDBA'@'%' and gave back the grants it had there",
          "took back the grant of ALL PRIVILEGES on vordal from 'sysdba'@'%'",
          "dropped the database aduana this run made", "dropped the database vordal this run made",
          "everything this run changed is put back"},
         true,
         {}},
        // The grants of this run are on exactly carga_t and adu_t: taken back there, and there
        // alone (sysdba's grant on the pattern carga_t is the other program's and stays), with
        // SYSDBA's grants on exactly adu_t given back as they were.
        {"names with _, the other program's accounts with --replace-users, the second password fails",
         " CREATE USER 'sysdba'@'%' IDENTIFIED BY 'theirs'; GRANT ALL ON otherapp.* TO 'sysdba'@'%';"
         " GRANT SELECT ON `carga_t`.* TO 'sysdba'@'%';"
         " CREATE USER 'SYSDBA'@'%' IDENTIFIED BY 'theirs too'; GRANT SELECT, INSERT ON `adu\\_t`.* TO 'SYSDBA'@'%';",
         true, "ALTER USER 'SYSDBA'@'%' IDENTIFIED BY",
         {"the password of 'SYSDBA'@'%' could not be set; putting back what this run changed:",
          "put back the password 'sysdba'@'%' had (its former hash)",
          "took back the grant of SELECT on adu_t from 'SYSDBA'@'%' and gave back the grants it had there",
          "took back the grant of ALL PRIVILEGES on carga_t from 'sysdba'@'%'\n",
          "dropped the database adu_t this run made", "dropped the database carga_t this run made",
          "everything this run changed is put back"},
         true,
         {"--cargo-db", "carga_t", "--customs-db", "adu_t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
        ASSERT_TRUE(server.started()) << server.output();
        AnotherProgram(server, c.accounts);
        // An administrator who may do everything the set-up does, but not write to a read-only server.
        AsAdmin(server, "CREATE USER adm@'127.0.0.1' IDENTIFIED BY 'admin';"
                        " GRANT ALL PRIVILEGES ON *.* TO adm@'127.0.0.1' WITH GRANT OPTION;"
                        " REVOKE READ_ONLY ADMIN ON *.* FROM adm@'127.0.0.1'");
        const std::string before = ServerDump(server, c.passwordPutBack);

        // The mariadb client the script finds first: the real one, with the server read-only
        // while it runs the failing statement (which the script sends on its standard input).
        const testsupport::TempDir bin;
        const std::string real = "/usr/bin/mariadb";
        const std::string asRoot = real + " --no-defaults --socket='" + server.Value("NAVELOS_MARIADB_SOCKET") +
                                   "' --user=" + server.Value("NAVELOS_MARIADB_ADMIN_USER");
        {
            std::ofstream wrapper(bin.path() + "/mariadb");
            wrapper << "#!/bin/sh\n"
                       "input=$(mktemp) && cat > \"$input\" || exit 1\n"
                       "if grep -qF \"" << ReplaceAll(c.failingStatement, "`", "\\`") << "\" \"$input\"; then\n"
                       "  " << asRoot << " -e 'SET GLOBAL read_only = 1'\n"
                       "  " << real << " \"$@\" < \"$input\"; status=$?\n"
                       "  " << asRoot << " -e 'SET GLOBAL read_only = 0'\n"
                       "else\n"
                       "  " << real << " \"$@\" < \"$input\"; status=$?\n"
                       "fi\n"
                       "rm -f \"$input\"\n"
                       "exit $status\n";
        }
        fs::permissions(bin.path() + "/mariadb", fs::perms::owner_all);

        auto setup =
            SetupAsAdm(server, c.replaceUsers ? std::vector<std::string>{"--replace-users"} : std::vector<std::string>{});
        setup.insert(setup.end(), c.names.begin(), c.names.end());
        const auto ran = RunWithMessages(setup, {"MYSQL_PWD=admin", "PATH=" + bin.path() + ":" + std::getenv("PATH")});
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        ExpectInOrder(ran.output, c.told);
        EXPECT_EQ(AsAdmin(server, "select @@read_only"), "0\n");
        EXPECT_EQ(ServerDump(server, c.passwordPutBack), before);
        if (!c.accounts.empty()) {
            EXPECT_TRUE(LogsIn(server, "sysdba", "theirs"));
            EXPECT_TRUE(LogsIn(server, "SYSDBA", "theirs too"));
        }
    }
}

// The mariadb client the script finds first, in `bin`: the real one, after writing each of its
// arguments on a line of `log`, as anyone on the machine sees them in the process list.
void ArgumentsRecordingClient(const std::string& bin, const std::string& log) {
    std::ofstream(bin + "/mariadb") << "#!/bin/sh\n"
                                       "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >> '" << log << "'\n"
                                       "exec /usr/bin/mariadb \"$@\"\n";
    fs::permissions(bin + "/mariadb", fs::perms::owner_all);
}

// The password hashes of the program's accounts for '%', as stored.
std::vector<std::string> ProgramAccountHashes(const e2e::OwnMariaDbServer& server) {
    std::vector<std::string> hashes;
    for (const auto& hash : Lines(AsAdmin(server, "select authentication_string from mysql.user"
                                                  " where binary user in ('sysdba', 'SYSDBA') and host = '%'"))) {
        if (!hash.empty()) hashes.push_back(hash);
    }
    return hashes;
}

// A step of the set-up whose answer does not come: the connection drops once the statement has
// reached the server, which runs it, or before it reaches it. The run takes the step as possibly
// done: it looks for it on the server and puts back what it finds, tells what it did not find,
// and then says "put back" or "nothing was changed" as the server shows. The accounts, grants
// and databases are then as before the run (but for the moment a password was set back), and
// no password hash was on the terminal or on a command line.
TEST(SetupMariaDBTest, AStepWhoseAnswerIsLostIsLookedForOnTheServerAndPutBack) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    using Cut = testsupport::CommitRelay::AtCommit;
    const std::string theirs =
        " CREATE USER 'sysdba'@'%' IDENTIFIED BY 'theirs' WITH MAX_USER_CONNECTIONS 5;"
        " GRANT ALL ON otherapp.* TO 'sysdba'@'%';"
        " CREATE USER 'SYSDBA'@'%' IDENTIFIED BY 'theirs too' PASSWORD EXPIRE INTERVAL 90 DAY;"
        " GRANT SELECT, INSERT ON aduana.* TO 'SYSDBA'@'%';";
    struct Case {
        const char* what;
        std::string accounts;         // the other program's accounts
        std::string statement;        // the start of the statement whose answer does not come
        Cut cut;
        std::vector<std::string> told;  // what the run says, in this order
        std::vector<std::string> names;  // --cargo-db and --customs-db, when not the defaults
    };
    const std::string putBack = "putting back what this run changed:";
    const std::vector<Case> cases = {
        {"the answer to SYSDBA's new password lost", theirs, "ALTER USER 'SYSDBA'@'%' IDENTIFIED BY", Cut::LoseAnswer,
         {"to ALTER USER 'SYSDBA'@'%' IDENTIFIED BY: it may have been done; " + putBack,
          "put back the password 'SYSDBA'@'%' had (its former hash)",
          "put back the password 'sysdba'@'%' had (its former hash)",
          "took back the grant of SELECT on aduana from 'SYSDBA'@'%' and gave back the grants it had there",
          "took back the grant of ALL PRIVILEGES on vordal from 'sysdba'@'%'",
          "dropped the database aduana this run made", "dropped the database vordal this run made",
          "everything this run changed is put back"},
         {}},
        {"SYSDBA's new password never reaching the server", theirs, "ALTER USER 'SYSDBA'@'%' IDENTIFIED BY", Cut::Drop,
         {"to ALTER USER 'SYSDBA'@'%' IDENTIFIED BY: it may have been done; " + putBack,
          "the password of 'SYSDBA'@'%' was not changed: the server shows the account as it was",
          "put back the password 'sysdba'@'%' had (its former hash)",
          "took back the grant of SELECT on aduana from 'SYSDBA'@'%'", "dropped the database vordal this run made",
          "everything this run changed is put back"},
         {}},
        {"the answer to the grant to another program's account lost", theirs,
         "GRANT ALL PRIVILEGES ON `vordal`.* TO 'sysdba'@'%'", Cut::LoseAnswer,
         {"to GRANT ALL PRIVILEGES ON vordal.* TO 'sysdba'@'%': it may have been done; " + putBack,
          "took back the grant of ALL PRIVILEGES on vordal from 'sysdba'@'%'",
          "dropped the database aduana this run made", "dropped the database vordal this run made",
          "everything this run changed is put back"},
         {}},
        {"that grant never reaching the server (the account has no grant there to take back)", theirs,
         "GRANT ALL PRIVILEGES ON `vordal`.* TO 'sysdba'@'%'", Cut::Drop,
         {"to GRANT ALL PRIVILEGES ON vordal.* TO 'sysdba'@'%': it may have been done; " + putBack,
          "nothing to take back of the grant of ALL PRIVILEGES on vordal to 'sysdba'@'%': the account has the "
          "grants it had there, and no others",
          "dropped the database aduana this run made", "dropped the database vordal this run made",
          "everything this run changed is put back"},
         {}},
        {"the answer to a grant that adds nothing to what the account has there lost", theirs,
         "GRANT SELECT ON `aduana`.* TO 'SYSDBA'@'%'", Cut::LoseAnswer,
         {"to GRANT SELECT ON aduana.* TO 'SYSDBA'@'%': it may have been done; " + putBack,
          "nothing to take back of the grant of SELECT on aduana to 'SYSDBA'@'%'",
          "took back the grant of ALL PRIVILEGES on vordal from 'sysdba'@'%'",
          "dropped the database vordal this run made", "everything this run changed is put back"},
         {}},
        {"the answer to CREATE DATABASE vordal lost", "", "CREATE DATABASE `vordal`", Cut::LoseAnswer,
         {"to CREATE DATABASE `vordal`: it may have been done; " + putBack, "dropped the database vordal this run made",
          "everything this run changed is put back"},
         {}},
        {"CREATE DATABASE vordal never reaching the server", "", "CREATE DATABASE `vordal`", Cut::Drop,
         {"to CREATE DATABASE `vordal`: it may have been done; " + putBack,
          "the database vordal was not made: the server has none of that name",
          "nothing was changed (the server shows none of it)"},
         {}},
        {"the answer to CREATE USER 'SYSDBA'@'%' lost", "", "CREATE USER 'SYSDBA'@'%'", Cut::LoseAnswer,
         {"to CREATE USER 'SYSDBA'@'%': it may have been done; " + putBack,
          "dropped the account 'SYSDBA'@'%' this run made", "dropped the account 'sysdba'@'%' this run made",
          "dropped the database aduana this run made", "dropped the database vordal this run made",
          "everything this run changed is put back"},
         {}},
        // A name with "_": the grant looked for is the one on exactly that database, not on
        // the pattern carga_t (the other program's grant, which stays).
        {"names with _: the answer to the grant to another program's account lost",
         theirs + " GRANT SELECT ON `carga_t`.* TO 'sysdba'@'%';", "GRANT ALL PRIVILEGES ON `carga\\_t`.* TO 'sysdba'@'%'",
         Cut::LoseAnswer,
         {"to GRANT ALL PRIVILEGES ON carga_t.* TO 'sysdba'@'%': it may have been done; " + putBack,
          "took back the grant of ALL PRIVILEGES on carga_t from 'sysdba'@'%'",
          "dropped the database adu_t this run made", "dropped the database carga_t this run made",
          "everything this run changed is put back"},
         {"--cargo-db", "carga_t", "--customs-db", "adu_t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
        ASSERT_TRUE(server.started()) << server.output();
        AnotherProgram(server, c.accounts);
        AsAdmin(server, "CREATE USER adm@'127.0.0.1' IDENTIFIED BY 'admin';"
                        " GRANT ALL PRIVILEGES ON *.* TO adm@'127.0.0.1' WITH GRANT OPTION");
        // The other program's passwords were set yesterday: a password set again now shows.
        AsAdmin(server, "UPDATE mysql.global_priv SET priv = JSON_SET(priv, '$.password_last_changed',"
                        " UNIX_TIMESTAMP() - 86400) WHERE binary user IN ('sysdba', 'SYSDBA'); FLUSH PRIVILEGES");
        const std::string lastChange = "select json_value(priv, '$.password_last_changed') from mysql.global_priv"
                                       " where binary user = 'SYSDBA'";
        const std::string changedBefore = AsAdmin(server, lastChange);
        const std::string before = ServerDump(server, true);
        const auto hashes = ProgramAccountHashes(server);

        testsupport::CommitRelay relay(std::stoi(server.Value("NAVELOS_MARIADB_PORT")));
        relay.NextStatement(c.statement, c.cut);
        const testsupport::TempDir bin;
        ArgumentsRecordingClient(bin.path(), bin.path() + "/arguments");
        auto setup = SetupAsAdm(server, c.accounts.empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{"--replace-users"});
        setup.insert(setup.end(), c.names.begin(), c.names.end());
        SetOption(setup, "--port", std::to_string(relay.port()));
        const auto ran = RunWithMessages(setup, {"MYSQL_PWD=admin", "PATH=" + bin.path() + ":" + std::getenv("PATH"),
                                                 "TMPDIR=" + bin.path()});
        EXPECT_TRUE(relay.CommitCut()) << "the relay never met " << c.statement;
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        ExpectInOrder(ran.output, {"no answer came from 127.0.0.1:" + std::to_string(relay.port())});
        ExpectInOrder(ran.output, c.told);
        EXPECT_EQ(ran.output.find("may remain"), std::string::npos) << ran.output;
        EXPECT_EQ(ServerDump(server, true), before);
        // What the server did not run was not put back either: its password's last change stays.
        if (c.cut == Cut::Drop && c.statement.starts_with("ALTER USER")) {
            EXPECT_EQ(AsAdmin(server, lastChange), changedBefore);
        }
        if (!c.accounts.empty()) {
            EXPECT_TRUE(LogsIn(server, "sysdba", "theirs"));
            EXPECT_TRUE(LogsIn(server, "SYSDBA", "theirs too"));
        }
        // No hash of another program's password on the terminal or on a command line.
        const std::string arguments = ReadFile(bin.path() + "/arguments");
        EXPECT_FALSE(arguments.empty());
        for (const auto& hash : hashes) {
            EXPECT_EQ(ran.output.find(hash), std::string::npos) << ran.output;
            EXPECT_EQ(arguments.find(hash), std::string::npos) << arguments;
        }
        EXPECT_EQ(arguments.find("IDENTIFIED"), std::string::npos) << arguments;
        // Nothing in the way of the next run.
        if (c.accounts.empty()) {
            const auto next = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
            EXPECT_EQ(next.exitCode, 0) << next.output;
        }
    }
}

// When the server stays away after the answer to a step was lost, the run cannot tell what
// remains: it says so for each change, and writes the statements that put them back into a file
// only the administrator can read (a password hash is among them), whose path it tells and which
// puts the server back as it was. Nothing says "put back" or "nothing was changed".
TEST(SetupMariaDBTest, WhatALostAnswerMayLeaveIsToldWithTheStatementsThatPutItBack) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    using Cut = testsupport::CommitRelay::AtCommit;
    struct Case {
        const char* what;
        std::string accounts;
        std::string statement;
        std::vector<std::string> told;
        std::vector<std::string> inFile;  // statements in the file, in this order
    };
    const std::string mayRemain = "may remain: ";
    const std::vector<Case> cases = {
        {"SYSDBA's new password",
         " CREATE USER 'sysdba'@'%' IDENTIFIED BY 'theirs'; GRANT ALL ON otherapp.* TO 'sysdba'@'%';"
         " CREATE USER 'SYSDBA'@'%' IDENTIFIED BY 'theirs too'; GRANT SELECT, INSERT ON aduana.* TO 'SYSDBA'@'%';",
         "ALTER USER 'SYSDBA'@'%' IDENTIFIED BY",
         {mayRemain + "the program's password on 'SYSDBA'@'%' in place of its own (the server did not answer the look for it)",
          mayRemain + "the program's password on 'sysdba'@'%' in place of its own (putting it back failed: ERROR 2",
          mayRemain + "the grant of SELECT on aduana to 'SYSDBA'@'%' in place of the grants it had there",
          mayRemain + "the grant of ALL PRIVILEGES on vordal to 'sysdba'@'%'", mayRemain + "the database aduana",
          mayRemain + "the database vordal, which this run made", "not everything this run changed could be put back"},
         {"ALTER USER 'SYSDBA'@'%' IDENTIFIED BY PASSWORD '*", "ALTER USER 'sysdba'@'%' IDENTIFIED BY PASSWORD '*",
          "REVOKE ALL PRIVILEGES ON `aduana`.* FROM 'SYSDBA'@'%'; GRANT SELECT, INSERT ON `aduana`.* TO `SYSDBA`@`%`;",
          "REVOKE ALL PRIVILEGES ON `vordal`.* FROM 'sysdba'@'%';", "DROP DATABASE IF EXISTS `aduana`;",
          "DROP DATABASE IF EXISTS `vordal`;"}},
        {"CREATE DATABASE vordal", "", "CREATE DATABASE `vordal`",
         {mayRemain + "the database vordal, which this run made (the server did not answer the look for it)",
          "not everything this run changed could be put back"},
         {"DROP DATABASE IF EXISTS `vordal`;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
        ASSERT_TRUE(server.started()) << server.output();
        AnotherProgram(server, c.accounts);
        AsAdmin(server, "CREATE USER adm@'127.0.0.1' IDENTIFIED BY 'admin';"
                        " GRANT ALL PRIVILEGES ON *.* TO adm@'127.0.0.1' WITH GRANT OPTION");
        const std::string before = ServerDump(server, true);
        const auto hashes = ProgramAccountHashes(server);

        // The server is away for the set-up from the moment the statement reached it.
        testsupport::CommitRelay relay(std::stoi(server.Value("NAVELOS_MARIADB_PORT")));
        relay.NextStatement(c.statement, Cut::LoseAnswer, true);
        const testsupport::TempDir bin;
        ArgumentsRecordingClient(bin.path(), bin.path() + "/arguments");
        auto setup = SetupAsAdm(server, c.accounts.empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{"--replace-users"});
        SetOption(setup, "--port", std::to_string(relay.port()));
        const auto ran = RunWithMessages(setup, {"MYSQL_PWD=admin", "PATH=" + bin.path() + ":" + std::getenv("PATH"),
                                                 "TMPDIR=" + bin.path()});
        EXPECT_TRUE(relay.CommitCut());
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        ExpectInOrder(ran.output, c.told);
        EXPECT_EQ(ran.output.find("put back the"), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("dropped"), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("nothing was changed"), std::string::npos) << ran.output;

        // One file, named on every line that says what may remain.
        std::smatch named;
        ASSERT_TRUE(std::regex_search(ran.output, named, std::regex("is in (/\\S+\\.sql)\n"))) << ran.output;
        const std::string file = named[1];
        EXPECT_EQ(file.rfind(bin.path() + "/", 0), 0U) << file;
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        const std::string statements = ReadFile(file);
        std::size_t at = 0;
        for (const auto& statement : c.inFile) {
            at = statements.find(statement, at);
            ASSERT_NE(at, std::string::npos) << statement << "\n" << statements;
        }
        for (const auto& hash : hashes) {
            EXPECT_NE(statements.find(hash), std::string::npos) << "the file puts back " << hash;
            EXPECT_EQ(ran.output.find(hash), std::string::npos) << ran.output;
            EXPECT_EQ(ReadFile(bin.path() + "/arguments").find(hash), std::string::npos);
        }

        // What the run said may remain does: the server is not as before ...
        EXPECT_NE(ServerDump(server, true), before);
        if (!c.accounts.empty()) {
            EXPECT_FALSE(LogsIn(server, "SYSDBA", "theirs too"));
        }
        // ... until the administrator runs the file.
        const auto file_ran = e2e::RunCommand(
            {"mariadb", "--no-defaults", "--force", "--socket=" + server.Value("NAVELOS_MARIADB_SOCKET"),
             "--user=" + server.Value("NAVELOS_MARIADB_ADMIN_USER"), "-e", "source " + file},
            {});
        EXPECT_EQ(file_ran.exitCode, 0) << file_ran.output;
        EXPECT_EQ(ServerDump(server, true), before);
        if (!c.accounts.empty()) {
            EXPECT_TRUE(LogsIn(server, "sysdba", "theirs"));
            EXPECT_TRUE(LogsIn(server, "SYSDBA", "theirs too"));
        }
    }
}

// Every question the set-up asks before its first change ends the run when its answer does not
// come (the connection drops as it is asked), saying which one; none is taken for an empty
// answer and passed over. The server stays as it was.
TEST(SetupMariaDBTest, AQuestionWhoseAnswerDoesNotComeEndsTheRunBeforeAnyChange) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    using Cut = testsupport::CommitRelay::AtCommit;
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    // Another program's accounts, which --replace-users changes: every question is asked.
    AnotherProgram(server, " CREATE USER 'sysdba'@'%' IDENTIFIED BY 'theirs'; GRANT ALL ON otherapp.* TO 'sysdba'@'%';"
                           " CREATE USER 'SYSDBA'@'%' IDENTIFIED BY 'theirs too';");
    AsAdmin(server, "CREATE USER adm@'127.0.0.1' IDENTIFIED BY 'admin';"
                    " GRANT ALL PRIVILEGES ON *.* TO adm@'127.0.0.1' WITH GRANT OPTION");
    const std::string before = ServerDump(server);
    // The start of each question, and what the run says when its answer does not come
    // ("run": which question; "read", "do": what the administrator's privileges were checked for).
    const std::vector<std::pair<std::string, std::string>> questions = {
        {"select @@lower_case_table_names", "run"},
        {"select schema_name from information_schema.schemata", "run"},
        {"select current_user()", "run"},
        {"select 1 from mysql.user limit 0", "read"},
        {"SHOW GRANTS FOR 'navelos-setup-check'@'%'", "read"},
        {"select user, host, plugin in", "run"},
        {"select host from mysql.user where user = ''", "run"},
        {"select 1 from mysql.user where user = 'navelos-setup-check'", "run"},
        {"GRANT ALL PRIVILEGES ON `vordal`.* TO 'navelos-setup-check'@'%'", "do"},
        {"GRANT SELECT ON `aduana`.* TO 'navelos-setup-check'@'%'", "do"},
        {"ALTER USER 'navelos-setup-check'@'%' ACCOUNT LOCK", "do"},
        {"SHOW GRANTS FOR 'sysdba'@'%'", "run"},
        {"SHOW CREATE USER 'sysdba'@'%'", "run"},
        {"SHOW GRANTS FOR 'SYSDBA'@'%'", "run"},
        {"SHOW CREATE USER 'SYSDBA'@'%'", "run"},
    };
    for (const auto& [question, told] : questions) {
        SCOPED_TRACE(question);
        testsupport::CommitRelay relay(std::stoi(server.Value("NAVELOS_MARIADB_PORT")));
        relay.NextStatement(question, Cut::Drop);
        auto setup = SetupAsAdm(server, {"--replace-users"});
        SetOption(setup, "--port", std::to_string(relay.port()));
        const auto ran = RunWithMessages(setup, {"MYSQL_PWD=admin"});
        EXPECT_TRUE(relay.CommitCut()) << "the relay never met " << question;
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        const std::string where = "127.0.0.1:" + std::to_string(relay.port());
        if (told == "run") {
            ExpectInOrder(ran.output, {"ERROR 2013", "cannot run on " + where + " as adm: " + question,
                                       "; nothing was changed"});
        } else {
            ExpectInOrder(ran.output, {"cannot check on " + where + " what adm@127.0.0.1 may " + told + ": ERROR 2013"});
        }
        EXPECT_EQ(ran.output.find("created the databases"), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("done"), std::string::npos) << ran.output;
        ASSERT_EQ(ServerDump(server), before);
    }
}

// A role of the program's user name is no account: it neither stops the set-up nor is
// changed by it.
TEST(SetupMariaDBTest, ARoleOfTheProgramsUserNameIsNoAccount) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    AnotherProgram(server, " CREATE ROLE SYSDBA; GRANT SELECT ON otherapp.* TO SYSDBA;"
                           " CREATE USER lector@'%' IDENTIFIED BY 'theirs'; GRANT SYSDBA TO lector@'%';");
    const std::string role = "select concat_ws(' ', user, host, is_role) from mysql.user where binary user = 'SYSDBA'"
                             " order by host";
    ASSERT_EQ(AsAdmin(server, role), "SYSDBA  Y\n");

    const auto ran = RunWithMessages(SetupOn(server), {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(ran.output.find("exists"), std::string::npos) << ran.output;
    EXPECT_EQ(AsAdmin(server, role), "SYSDBA  Y\nSYSDBA % N\n");
    EXPECT_EQ(AsAdmin(server, "SHOW GRANTS FOR SYSDBA"), "GRANT USAGE ON *.* TO `SYSDBA`\n"
                                                         "GRANT SELECT ON `otherapp`.* TO `SYSDBA`\n");
    EXPECT_TRUE(LogsIn(server, "SYSDBA", "tidewords"));
}

// A database name with "_", which a database grant takes for any one character (as it takes "%"
// for any characters), is granted as that database alone: the program's users reach their own
// databases and not another program's that the name, taken as a pattern, would match. An
// administrator whose grant option is on exactly those databases may run the set-up.
TEST(SetupMariaDBTest, ANameWithAnUnderscoreIsGrantedAsThatDatabaseAlone) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1"});
    ASSERT_TRUE(server.started()) << server.output();
    AsAdmin(server, "CREATE DATABASE cargaxt; CREATE TABLE cargaxt.clientes (id int); INSERT INTO cargaxt.clientes VALUES (1);"
                    " CREATE DATABASE aduxt; CREATE TABLE aduxt.clientes (id int); INSERT INTO aduxt.clientes VALUES (2);");
    auto ran = RunWithMessages(SetupOn(server, {"--cargo-db", "carga_t", "--customs-db", "adu_t"}), {"MYSQL_PWD="});
    ASSERT_EQ(ran.exitCode, 0) << ran.output;

    // SQL as one of the program's users, as another program on the network would send it.
    const auto as = [&](const std::string& user, const std::string& sql) {
        return e2e::RunCommand({"mariadb", "--no-defaults", "--protocol=tcp", "--host=127.0.0.1",
                                "--port=" + server.Value("NAVELOS_MARIADB_PORT"), "--user=" + user, "--batch",
                                "--skip-column-names", "-e", sql},
                               {"MYSQL_PWD=tidewords"});
    };
    EXPECT_EQ(as("sysdba", "SHOW DATABASES").output, "carga_t\ninformation_schema\n");
    EXPECT_EQ(as("SYSDBA", "SHOW DATABASES").output, "adu_t\ninformation_schema\n");
    EXPECT_NE(as("sysdba", "SELECT * FROM cargaxt.clientes").exitCode, 0);
    EXPECT_NE(as("sysdba", "DROP DATABASE cargaxt").exitCode, 0);
    EXPECT_NE(as("SYSDBA", "SELECT * FROM aduxt.clientes").exitCode, 0);
    EXPECT_EQ(AsAdmin(server, "SELECT id FROM cargaxt.clientes UNION ALL SELECT id FROM aduxt.clientes"), "1\n2\n");
    // Their own databases as the set-up grants them.
    EXPECT_EQ(as("sysdba", "CREATE TABLE carga_t.prueba (id int); DROP TABLE carga_t.prueba").exitCode, 0);
    EXPECT_EQ(as("sysdba", "SELECT count(*) > 0 FROM carga_t.tarifas").output, "1\n");
    EXPECT_EQ(as("SYSDBA", "SELECT count(*) > 0 FROM adu_t.dua00132").output, "1\n");
    EXPECT_NE(as("SYSDBA", "CREATE TABLE adu_t.prueba (id int)").exitCode, 0);

    // A second pair, by an administrator who may grant on those two databases alone (a backslash
    // before "_" in its grants, as the set-up's own).
    AsAdmin(server, "CREATE USER adm@'127.0.0.1' IDENTIFIED BY 'admin';"
                    " GRANT ALL ON `carga\\_u`.* TO adm@'127.0.0.1' WITH GRANT OPTION;"
                    " GRANT ALL ON `adu\\_u`.* TO adm@'127.0.0.1' WITH GRANT OPTION;"
                    " GRANT SELECT ON mysql.* TO adm@'127.0.0.1'");
    ran = RunWithMessages(SetupAsAdm(server, {"--cargo-db", "carga_u", "--customs-db", "adu_u", "--replace-users"}),
                          {"MYSQL_PWD=admin"});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(as("sysdba", "SHOW DATABASES").output, "carga_t\ncarga_u\ninformation_schema\n");
    EXPECT_EQ(as("SYSDBA", "SHOW DATABASES").output, "adu_t\nadu_u\ninformation_schema\n");
}

// The README's check of what lower_case_table_names 1 would hide on a server running with 0:
// tables whose name or database's name has a capital letter, and databases with a capital
// letter that hold no table at all.
TEST(SetupMariaDBTest, TheReadmeCheckListsWhatTheServerWideSettingWouldHide) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const std::string text = ReadReadme().text;
    const auto start = text.find("SELECT table_schema, table_name FROM information_schema.tables");
    ASSERT_NE(start, std::string::npos) << "README: no check of hidden tables";
    const std::string query = text.substr(start, text.find(';', start) + 1 - start);

    const e2e::OwnMariaDbServer server({"NAVELOS_MARIADB_BARE=1", "NAVELOS_MARIADB_LOWER_CASE_TABLE_NAMES=0"});
    ASSERT_TRUE(server.started()) << server.output();
    AsAdmin(server, "CREATE DATABASE OtherApp; CREATE PROCEDURE OtherApp.cuenta() SELECT 1;"
                    " CREATE DATABASE otherapp2; CREATE TABLE otherapp2.Clientes (id int);"
                    " CREATE DATABASE Vacia;"
                    " CREATE DATABASE plain; CREATE TABLE plain.t (id int); CREATE VIEW plain.v AS SELECT 1 AS x");
    const auto rows = Lines(AsAdmin(server, query));
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
              (std::set<std::string>{"OtherApp\tNULL", "Vacia\tNULL", "otherapp2\tClientes"}))
        << query;
}

// The code block of the README's section that holds a line `first` (trimmed): its lines,
// trimmed, blank lines inside it kept.
std::vector<std::string> ReadmeBlock(const std::string& section, const std::string& first) {
    const auto lines = Lines(section);
    std::vector<std::string> block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]) != first) continue;
        const std::size_t indent = Indent(lines[i]);
        for (std::size_t j = i; j < lines.size(); ++j) {
            if (!Trim(lines[j]).empty() && Indent(lines[j]) < indent) break;
            block.push_back(Trim(lines[j]));
        }
        break;
    }
    while (!block.empty() && block.back().empty()) block.pop_back();
    return block;
}

// The code line of the README's section that starts with `start`, as words.
std::vector<std::string> ReadmeCommand(const std::string& section, const std::string& start) {
    for (const auto& line : Lines(section)) {
        if (Trim(line).starts_with(start)) return Words(Trim(line));
    }
    return {};
}

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// A server instance started as Debian's unit mariadb@<instance> starts it (mariadb-install-db,
// then mariadbd, both with --defaults-group-suffix=.<instance>), from an option file of the
// test's own in place of /etc/mysql/my.cnf, as the user the test runs as; stopped by its pid.
class DebianInstance {
public:
    DebianInstance(std::string myCnf, std::string instance, std::string socket, std::string folder)
        : myCnf_(std::move(myCnf)), instance_(std::move(instance)), socket_(std::move(socket)),
          folder_(std::move(folder)) {}
    ~DebianInstance() { Stop(); }
    DebianInstance(const DebianInstance&) = delete;
    DebianInstance& operator=(const DebianInstance&) = delete;

    // Its start; what went wrong, or empty.
    std::string Start() {
        const std::string user = UserName();
        const std::vector<std::string> env{"TMPDIR=" + folder_ + "/tmp"};
        const auto installed = RunWithMessages({"mariadb-install-db", "--defaults-file=" + myCnf_,
                                                "--defaults-group-suffix=." + instance_, "--rpm", "--user=" + user},
                                               env);
        if (installed.exitCode != 0) return "mariadb-install-db: " + installed.output;
        pid_ = testsupport::StartProgram({"mariadbd", "--defaults-file=" + myCnf_,
                                          "--defaults-group-suffix=." + instance_, "--user=" + user},
                                         {.environment = env, .output = folder_ + "/server.log", .appendOutput = true,
                                          .joinErrors = true});
        if (pid_ < 0) return "mariadbd did not start";
        // Started once it answers through its socket, or failed once it has ended.
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return "mariadbd ended: " + ReadFile(folder_ + "/server.log");
            }
            if (e2e::RunCommand({"mariadb-admin", "--no-defaults", "--socket=" + socket_, "--connect-timeout=2",
                                 "--silent", "ping"},
                                {})
                    .exitCode == 0) {
                return "";
            }
            ::usleep(100 * 1000);
        }
    }
    void Stop() {
        if (pid_ < 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    // SQL as the instance's root through its socket (the user the test runs as, as a fresh
    // instance lets it in).
    std::string AsRoot(const std::string& sql) const {
        const auto ran = e2e::RunCommand({"mariadb", "--no-defaults", "--socket=" + socket_, "--user=" + UserName(),
                                          "--batch", "--skip-column-names", "-e", sql},
                                         {});
        EXPECT_EQ(ran.exitCode, 0) << sql;
        return ran.output;
    }
    static std::string UserName() {
        const passwd* entry = ::getpwuid(::geteuid());
        return entry != nullptr ? entry->pw_name : "root";
    }

private:
    std::string myCnf_, instance_, socket_, folder_;
    pid_t pid_ = -1;
};

// The README's server instance of the program's own, run as Debian runs it (as far as it runs
// here: no systemd, the test's own option file in place of /etc/mysql, and the test's folders,
// port and 127.0.0.1 in place of the README's), beside Debian's [mysqld] group with its
// bind-address: the instance listens on the bind-address of its own group, which the recipe
// gives for the workstations; its fresh root is refused through the port, and the set-up through
// the instance's socket, as the recipe runs it, makes what the workstations' data sources reach
// through the port; a second start keeps it.
TEST(SetupMariaDBTest, TheOwnInstanceListensForTheWorkstationsAndIsSetUpThroughItsSocket) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
    const std::string section = ReadReadme().text;
    const auto block = ReadmeBlock(section, "[mariadbd.navelos]");
    ASSERT_FALSE(block.empty()) << "README: no [mariadbd.navelos] block";
    std::map<std::string, std::string> options;
    for (const auto& line : block) {
        if (line.starts_with("[mariadb-install-db")) break;
        if (const auto equals = line.find('='); equals != std::string::npos)
            options[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
    }
    for (const char* option : {"datadir", "port", "socket", "pid-file", "lower_case_table_names"})
        ASSERT_TRUE(options.contains(option)) << "README: the instance's group sets no " << option;
    // Without a bind-address of its own the instance takes the one of Debian's [mysqld] group:
    // what follows shows it.
    EXPECT_TRUE(options.contains("bind-address")) << "README: the instance's group sets no bind-address";
    // The workstations reach it: not the loopback address of Debian's [mysqld] group.
    for (const char* loopback : {"127.0.0.1", "localhost", "::1"}) EXPECT_NE(options["bind-address"], loopback);
    EXPECT_NE(section.find("firewall"), std::string::npos) << "README: the instance's port open to the network";

    // The recipe's data folder, its set-up through the socket, and its port in step 3.
    auto makeFolder = ReadmeCommand(section, "sudo install -d ");
    ASSERT_FALSE(makeFolder.empty()) << "README: no command that makes the instance's data folder";
    EXPECT_EQ(makeFolder.back(), options["datadir"]);
    auto setup = ReadmeCommand(section, "sudo scripts/setup-mariadb --socket " + options["socket"]);
    ASSERT_FALSE(setup.empty()) << "README: no set-up through the instance's socket";
    EXPECT_EQ(Joined(setup), "sudo scripts/setup-mariadb --socket " + options["socket"]);
    const std::string flat = std::regex_replace(section, std::regex("\\s+"), " ");
    EXPECT_NE(flat.find("step 3, on every workstation, gives the instance's port: `--host db.terminal.lan --port " +
                        options["port"] + "`"),
              std::string::npos)
        << "README: step 3 for the instance";

    // Debian's configuration, the test's stand-in: /etc/mysql/my.cnf and the group [mysqld] of
    // 50-server.cnf, whose bind-address (127.0.0.1 on Debian) is 127.0.0.2 here, so that the
    // instance's own can be told from it.
    const testsupport::TempDir etc;
    const std::string folder = etc.path();
    fs::create_directories(folder + "/mariadb.conf.d");
    fs::create_directories(folder + "/tmp");
    std::ofstream(folder + "/my.cnf") << "[client-server]\nsocket = " << folder << "/mysqld.sock\n\n!includedir "
                                      << folder << "/mariadb.conf.d/\n";
    std::ofstream(folder + "/mariadb.conf.d/50-server.cnf") << "[mysqld]\npid-file = " << folder
                                                            << "/mysqld.pid\nbind-address = 127.0.0.2\n";
    // The README's file, with the test's folders and a free port, and the test's address for the
    // workstations' network.
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    const std::map<std::string, std::string> ours{{"datadir", folder + "/data"},
                                                  {"socket", folder + "/navelos.sock"},
                                                  {"pid-file", folder + "/navelos.pid"},
                                                  {"port", std::to_string(port)},
                                                  {"bind-address", "127.0.0.1"}};
    {
        std::ofstream file(folder + "/mariadb.conf.d/60-navelos.cnf");
        for (const auto& line : block) {
            const auto equals = line.find('=');
            const std::string name = equals == std::string::npos ? "" : Trim(line.substr(0, equals));
            file << (ours.contains(name) ? name + " = " + ours.at(name) : line) << "\n";
            // Temporary files apart from other servers' (as the tests' own servers keep them).
            if (line == "[mariadbd.navelos]") file << "tmpdir = " << folder << "/tmp\n";
        }
    }
    // The data folder as the recipe makes it, for the user the test runs as.
    makeFolder.erase(makeFolder.begin());  // sudo
    for (std::size_t i = 0; i + 1 < makeFolder.size(); ++i) {
        if (makeFolder[i] == "-o") makeFolder[i + 1] = DebianInstance::UserName();
        if (makeFolder[i] == "-g") makeFolder[i + 1] = std::to_string(::getegid());
    }
    makeFolder.back() = ours.at("datadir");
    ASSERT_EQ(e2e::RunCommand(makeFolder, {}).exitCode, 0) << Joined(makeFolder);

    DebianInstance instance(folder + "/my.cnf", "navelos", ours.at("socket"), folder);
    ASSERT_EQ(instance.Start(), "");
    EXPECT_EQ(instance.AsRoot("select @@bind_address, @@port, @@pid_file"),
              "127.0.0.1\t" + std::to_string(port) + "\t" + ours.at("pid-file") + "\n");
    EXPECT_FALSE(fs::exists(folder + "/mysqld.pid"));
    const std::string script = std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb";
    const std::string traces = "select count(*) from information_schema.schemata where schema_name in ('vordal', 'aduana')";

    // Through the port, the fresh instance refuses root: the set-up stops there, changing nothing.
    auto ran = RunWithMessages({script, "--host", "127.0.0.1", "--port", std::to_string(port)}, {"MYSQL_PWD="});
    EXPECT_EQ(ran.exitCode, 1) << ran.output;
    EXPECT_NE(ran.output.find("ERROR 1698"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("--socket"), std::string::npos) << ran.output;
    EXPECT_EQ(instance.AsRoot(traces), "0\n");

    // Step 2 as the recipe runs it, on the server, as its root (the test's user), through the socket.
    setup.erase(setup.begin());  // sudo
    setup.front() = script;
    SetOption(setup, "--socket", ours.at("socket"));
    if (::geteuid() != 0) SetOption(setup, "--admin-user", DebianInstance::UserName());
    ran = RunWithMessages(setup, {"MYSQL_PWD="});
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_EQ(instance.AsRoot(traces), "2\n");

    // Step 3 on a workstation: the data sources reach the instance at its address and port.
    const testsupport::TempDir data;
    ran = RunWithMessages({script, "--data-sources", "--host", "127.0.0.1", "--port", std::to_string(port)},
                          {"NAVELOS_DATA_DIR=" + data.path()});
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    EXPECT_NE(ran.output.find("logged in through VORDAL as sysdba"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("logged in through aduana as SYSDBA"), std::string::npos) << ran.output;

    // A second start (the unit runs mariadb-install-db again) keeps everything.
    instance.Stop();
    ASSERT_EQ(instance.Start(), "");
    const auto tarifas = e2e::RunCommand({"mariadb", "--no-defaults", "--protocol=tcp", "--host=127.0.0.1",
                                          "--port=" + std::to_string(port), "--user=sysdba", "--database=vordal",
                                          "--batch", "--skip-column-names", "-e", "select count(*) from tarifas"},
                                         {"MYSQL_PWD=tidewords"});
    EXPECT_EQ(tarifas.exitCode, 0);
    EXPECT_EQ(tarifas.output, std::to_string(Inserts("tarifas-seed.sql", "tarifas")) + "\n");
}

// "--help" is an answer, not a mistake; a wrong command line is, told in one line. -h is
// --host, as for the mariadb client.
TEST(SetupScriptTest, HelpExitsZeroAndAWrongCommandLineTwo) {
    const testsupport::TempDir data;
    const std::string script = std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb";
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"--help"}, 0},
        {{"--data-sources", "--help"}, 0},
        {{"-h"}, 2},
        {{"-h", "--port", "3307"}, 2},
        {{"-h", "db lan"}, 2},
        {{"--socket", "/run/mysqld/mysqld.sock", "-h", "127.0.0.1"}, 2},
        {{"--bogus"}, 2},
        {{"--data-sources", "--replace-users"}, 2},
        // Options without their value, or with one they cannot take.
        {{"--host"}, 2},
        {{"--host", "--port", "3307"}, 2},
        {{"--port", "abc"}, 2},
        {{"--data-sources", "--port", "abc"}, 2},
        {{"--data-sources", "--customs-db"}, 2},
        {{"--admin-user", ""}, 2},
        {{"--cargo-db", "a-b"}, 2},
        // Options that would be ignored.
        {{"--data-sources", "--socket", "/run/mysqld/mysqld.sock"}, 2},
        {{"--data-sources", "--admin-user", "root"}, 2},
        {{"--socket", "/run/mysqld/mysqld.sock", "--host", "db.terminal.lan"}, 2},
        {{"--port", "3307", "--socket", "/run/mysqld/mysqld.sock"}, 2},
    };
    for (const auto& [arguments, exitCode] : cases) {
        std::vector<std::string> argv{script};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto ran = e2e::RunCommand(argv, {"NAVELOS_DATA_DIR=" + data.path()});
        EXPECT_EQ(ran.exitCode, exitCode) << Joined(arguments);
        // The help goes to the standard output when asked for.
        EXPECT_EQ(ran.output.find("--replace-users") != std::string::npos, exitCode == 0) << Joined(arguments);
        if (exitCode == 2) {
            const auto told = Lines(RunWithMessages(argv, {"NAVELOS_DATA_DIR=" + data.path()}).output);
            EXPECT_EQ(told.size(), 1U) << Joined(arguments);
            EXPECT_TRUE(!told.empty() && told.front().starts_with("setup-mariadb: ")) << Joined(arguments);
        }
    }
    EXPECT_FALSE(fs::exists(data.path() + "/odbc"));
}

// The data sources step on a workstation that had the embedded default: its two sections are
// replaced, every other one is kept.
TEST(SetupScriptTest, DataSourcesReplaceTheEmbeddedDefaultsAndKeepOthers) {
    const testsupport::TempDir data;
    fs::create_directories(data.path() + "/odbc");
    {
        std::ofstream out(data.path() + "/odbc/odbc-user.ini");
        out << "[VORDAL]\nDriver=SQLite3\nDatabase=/x/VORDAL.sqlite\n\n[WS]\nDriver=SQLite3\nDatabase=/x/ws.sqlite\n\n"
               "[Aduana]\nDriver=SQLite3\nDatabase=/x/aduana.sqlite\n";
    }
    const auto ran = e2e::RunCommand({std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb", "--data-sources",
                                      "-h", "db.terminal.lan", "--cargo-db", "Carga2"},
                                     {"NAVELOS_DATA_DIR=" + data.path()});
    ASSERT_EQ(ran.exitCode, 0);
    std::vector<std::string> summary;
    for (const auto& section : Sections(ReadFile(data.path() + "/odbc/odbc-user.ini"))) {
        std::string line = section.name;
        for (const auto& [key, value] : section.entries) {
            if (key == "Driver" || key == "Server" || key == "Database") line += " " + value;
        }
        summary.push_back(line);
    }
    EXPECT_EQ(summary, (std::vector<std::string>{"WS SQLite3 /x/ws.sqlite",
                                                 "VORDAL MariaDB Unicode db.terminal.lan carga2",
                                                 "aduana MariaDB Unicode db.terminal.lan aduana"}));
}

// Arguments that would reach the server or the data source file in another shape are refused
// before anything is done.
TEST(SetupScriptTest, RefusesArgumentsItCannotPassOnSafely) {
    const testsupport::TempDir data;
    const std::vector<std::vector<std::string>> cases = {
        {"--host", "db.lan\nDatabase=otra"},
        {"--host", "db lan"},
        {"--port", "0"},
        {"--port", "3306x"},
        {"--cargo-db", "vordal`; drop database mysql; `"},
        {"--cargo-db", "aduana"},  // the same as the customs master
        {"--customs-db", ""},
        {"--port"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> argv{std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb", "--data-sources"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto ran = e2e::RunCommand(argv, {"NAVELOS_DATA_DIR=" + data.path()});
        EXPECT_EQ(ran.exitCode, 2) << Joined(arguments);
        EXPECT_FALSE(fs::exists(data.path() + "/odbc/odbc-user.ini")) << Joined(arguments);
    }
}

// A workstation without the MariaDB ODBC driver (missing from the driver configuration the
// program gets, or its library missing) fails naming the driver, and keeps the data sources it
// had; a driver library that does not load fails the check after writing.
TEST(SetupScriptTest, AMissingMariaDbDriverFailsNamingIt) {
    const std::string embedded = "[VORDAL]\nDriver=SQLite3\nDatabase=/x/VORDAL.sqlite\n";
    const std::string sqliteDriver = "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    struct Case {
        const char* what;
        std::string drivers;      // odbcinst.ini
        bool inDataFolder;        // there, or in the folder ODBCSYSINI names
        bool written;             // the data sources are written all the same
    };
    const std::vector<Case> cases = {
        {"no such driver in the data folder's configuration", sqliteDriver, true, false},
        {"no such driver in ODBCSYSINI's", sqliteDriver, false, false},
        {"its library missing", sqliteDriver + "[MariaDB Unicode]\nDriver=/nonexistent/libmaodbc.so\n", true, false},
        {"its library not found", sqliteDriver + "[MariaDB Unicode]\nDriver=libnavelos-none.so\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TempDir data, system;
        fs::create_directories(data.path() + "/odbc");
        std::ofstream(data.path() + "/odbc/odbc-user.ini") << embedded;
        std::ofstream((c.inDataFolder ? data.path() + "/odbc" : system.path()) + "/odbcinst.ini") << c.drivers;
        std::ofstream(system.path() + "/odbc.ini");
        // No server listens on port 1: only the driver can fail the step.
        const auto ran = RunWithMessages(
            {std::string(NAVELOS_SOURCE_DIR) + "/scripts/setup-mariadb", "--data-sources", "--host", "127.0.0.1",
             "--port", "1"},
            {"NAVELOS_DATA_DIR=" + data.path(), c.inDataFolder ? "ODBCSYSINI" : "ODBCSYSINI=" + system.path()});
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        EXPECT_NE(ran.output.find("the ODBC driver \"MariaDB Unicode\""), std::string::npos) << ran.output;
        const std::string file = ReadFile(data.path() + "/odbc/odbc-user.ini");
        EXPECT_EQ(file != embedded, c.written) << file;
    }
}

}  // namespace
