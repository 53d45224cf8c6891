// The listings, timed on the embedded default (SQLite through its ODBC driver):
//  - the vessel listing of a 20,000-line manifest in a table of 200,000 lines, from the queries
//    to the start of the print program (the five rowset files and the parameter file written;
//    the start itself is recorded, not performed), against the sqlite3 command-line tool
//    exporting the same rows of the same file as CSV, in the same run;
//  - the spreadsheet listing of a 2,000-row list (1,600 full and 400 empty containers).
// Each figure is the median of several runs, printed with the fastest and slowest run.

#include <fcntl.h>
#include <odbcinst.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchWorld.h"
#include "app/ListaDescargaExcel.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "foundation/DBobj.h"
#include "platform/RegionalSettings.h"
#include "platform/Shell.h"

// Declared so that posix_spawnp can hand the child sqlite3 the same environment as this process,
// including the PATH it is looked up in.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using bench::Exec;
using bench::ReadFile;

// 200,000 lines at 20,000 per manifest give ten manifests, numbered 100000 to 100009. kManifest
// 100005 is one of them, so it holds 20,000 lines: Fill's rows 100000 to 119999.
constexpr int kLines = 200000;
constexpr int kManifestLines = 20000;
constexpr int kManifest = 100005;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

struct Stats {
    double median, fastest, slowest;
};

// `before` runs ahead of every run, outside the time taken.
Stats Measure(const std::function<void()>& run, const std::function<void()>& before = [] {}) {
    // Holds seconds; Print turns them into milliseconds.
    std::vector<double> seconds;
    before();
    // The warm-up call also gets `before` first, so it starts from the same state as the timed
    // runs, but its time is not kept.
    run();  // warm-up: caches, the driver's first connection work
    for (int i = 0; i < kRuns; ++i) {
        before();
        const auto start = Clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    // With kRuns 7 the sorted vector has seven entries, and index 3 is the exact middle one.
    return {seconds[seconds.size() / 2], seconds.front(), seconds.back()};
}

void Print(const char* what, const Stats& s) {
    std::printf("%-62s median %8.1f ms  (runs %.1f .. %.1f ms)\n", what, s.median * 1e3, s.fastest * 1e3,
                s.slowest * 1e3);
}

// Writes straight to the file through the sqlite3 C API, all in one transaction. The table must
// already exist, so main calls this only after the schema script and the ContenedorDescarga
// constructor have run.
void Fill(const fs::path& database) {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    Exec(db, "begin");
    sqlite3_stmt* line = nullptr;
    // Has 11 placeholders: pod is the literal 'UYMVD', so placeholders 9, 10 and 11 are pol, fdest
    // and imo.
    sqlite3_prepare_v2(db,
                       "insert into cntdescarga (id, manifiesto, numero, tamano, indicador, pesobruto, precinto01, "
                       "precinto02, pol, pod, fdest, imo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'UYMVD', ?, ?)",
                       -1, &line, nullptr);
    const char* ports[] = {"BRSSZ", "ARBUE", "CNSHA", "DEHAM", "ESVLC", "USNYC"};
    for (int i = 0; i < kLines; ++i) {
        // Integer division groups 20,000 consecutive rows per manifest; for example i = 100000
        // gives 100005.
        const int manifest = 100000 + i / kManifestLines;
        char number[16];
        std::snprintf(number, sizeof number, "MSCU%07d", i);
        // Every fifth row is empty (indicador 0, weight 2300.0). The others are full, weighing
        // 8000 + (i % 977) * 17.25; i = 1 gives 8017.25.
        const bool full = i % 5 != 0;
        sqlite3_bind_int(line, 1, i + 1);
        sqlite3_bind_int(line, 2, manifest);
        sqlite3_bind_text(line, 3, number, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 4, i % 3 == 0 ? "45G1" : "22G1", -1, SQLITE_STATIC);
        sqlite3_bind_int(line, 5, full ? 1 : 0);
        sqlite3_bind_double(line, 6, full ? 8000.0 + (i % 977) * 17.25 : 2300.0);
        sqlite3_bind_text(line, 7, ("P" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 8, i % 4 == 0 ? "" : "Q", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 9, ports[(i / 37) % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 10, ports[(i / 11) % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 11, i % 50 == 0 ? "3" : "", -1, SQLITE_STATIC);
        sqlite3_step(line);
        // Reset lets the same prepared statement run again. Its bindings stay in place, but every
        // one of them is bound anew on each pass.
        sqlite3_reset(line);
    }
    sqlite3_finalize(line);
    Exec(db, "insert into armadores (idArmador, NombreArmador) values (1, 'MSC')");
    Exec(db, "insert into servicios (idServicio, NombreServicio) values (1, 'SAEC')");
    Exec(db, "commit");
    // Run after the commit, so the statistics used by the query planner cover all 200,000 rows.
    Exec(db, "analyze");
    sqlite3_close(db);
}

// The sqlite3 tool exporting the listing's rows as CSV into a file.
void Sqlite3Export(const fs::path& database, const fs::path& csv) {
    // `indicador in (1, 0)` takes the rows of both lists, full and empty, of the one manifest.
    const std::string sql =
        "select numero, tamano, pesobruto, precinto01, precinto02, pol, pod, fdest, imo from cntdescarga "
        "where manifiesto = " + std::to_string(kManifest) + " and indicador in (1, 0)";
    // The whole query is a single argv entry and no shell is involved, so its spaces and quotes
    // need no escaping.
    std::vector<std::string> args = {"sqlite3", "-csv", database.string(), sql};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Points the child's standard output (descriptor 1) at the CSV file and truncates it, so every
    // run writes the file afresh.
    posix_spawn_file_actions_addopen(&actions, 1, csv.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("sqlite3 cannot be started");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal, or one that exits with a non-zero status, both count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("sqlite3 failed");
}

// Builds `count` rows with captions such as "FU-100000-1". The prefix keeps the full and empty
// rows apart, and all other cells are the same for every row.
platform::ListItems Rows(int count, const char* prefix) {
    platform::ListItems rows;
    for (int i = 0; i < count; ++i) {
        platform::ListItem row;
        row.caption = std::string(prefix) + "U-" + std::to_string(100000 + i) + "-1";
        row.subItems = {"22G1", "  12500", "2300", "P" + std::to_string(i), "", "CONSIGNATARIO S.A.", "MSC", "",
                        "BRSSZ", "UYMVD", "UYMVD", "", "", "observación", "NO"};
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

int main() {
    try {
        const bench::BenchWorld world({"VORDAL"});
        platform::SetNumberSeparators(platform::NumberSeparators{".", ","});
        auto runner = std::make_shared<platform::ScriptedProcessRunner>();
        platform::SetProcessRunner(runner);
        {
            sqlite3* db = nullptr;
            sqlite3_open(world.Database("VORDAL").c_str(), &db);
            // Set before the schema is loaded; WAL mode is stored in the database file, so the
            // ODBC connection opened later also uses it.
            Exec(db, "PRAGMA journal_mode=WAL");
            Exec(db, ReadFile(fs::path(NAVELOS_SOURCE_DIR) / "db/sqlite/cargo-schema.sql"));
            sqlite3_close(db);
        }
        auto& connection = foundation::DBCarga();
        connection = foundation::DBConn::Create();
        connection->SetAlias("VORDAL");
        if (!connection->Connect("")) throw std::runtime_error("cannot open VORDAL");
        const std::string cargo = connection->DatabaseName();
        domain::Imo imo(cargo);
        domain::ContenedorDescarga lineas(cargo, imo);  // creates cntdescarga
        domain::Armador armador(cargo);
        domain::Servicio servicio(cargo);
        domain::Barco barco(cargo);
        Fill(world.Database("VORDAL"));
        // These values point the listing at the armador 1 and servicio 1 rows inserted by Fill,
        // and at the 20,000-line manifest.
        barco.idBarco = 1;
        barco.idArmador = 1;
        barco.idServicio = 1;
        barco.IDManifiesto = kManifest;
        fs::create_directories(world.Dir() / "work");
        // Changes the process's working directory, so any relative path used later resolves under
        // work.
        fs::current_path(world.Dir() / "work");

        std::printf("Vessel listing: %d lines of one manifest in a table of %d lines\n", kManifestLines, kLines);
        // The temporary folder is cleared ahead of each run, outside the timed part, so no run
        // finds files left by the one before it.
        const Stats listing = Measure([&] { barco.ImprimirListado("BENCH", "B01", armador, servicio); },
                                      [&] { world.ClearTmp(); });
        const fs::path csv = world.Tmp() / "export.csv";
        // Has no `before` step: O_TRUNC already empties the CSV file on every run.
        const Stats export_ = Measure([&] { Sqlite3Export(world.Database("VORDAL"), csv); });
        Print("ImprimirListado up to the start of the print program", listing);
        Print("sqlite3 -csv of the same rows (process start included)", export_);
        // Only the medians are compared; the fastest and slowest runs are left out of the ratio.
        std::printf("ratio listing / sqlite3 export (medians): %.2f (goal: at most 3)\n", listing.median / export_.median);

        const std::string plantilla = std::string(NAVELOS_SOURCE_DIR) + "/templates/ListadoBase.ods";
        // 1,600 full and 400 empty rows make the 2,000-row list.
        const platform::ListItems full = Rows(1600, "F"), empty = Rows(400, "E");
        const app::CabeceraListado cabecera{"BENCH", "B01", "15/03/2024", "SAEC", "MSC"};
        const Stats sheet = Measure([&] { app::EscribirListado(plantilla, cabecera, full, empty); },
                                    [&] { world.ClearTmp(); });
        std::printf("\nSpreadsheet listing of a 2,000-row list (1,600 full + 400 empty)\n");
        Print("EscribirListado (template read, cells written, file saved)", sheet);
        // Closes the cargo connection before a normal return; when something throws, the catch
        // returns without this step.
        connection.reset();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_Listados: %s\n", error.what());
        return 1;
    }
}
