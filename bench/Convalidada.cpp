// The customs-validated list on the embedded default (SQLite through its ODBC driver), with a
// 2,000-line manifest and 20,000 or 200,000 lines of other manifests in the table.
//
// Printed per history size, each the median of several runs with its spread (lowest-highest):
// - the check of one typed entry (the line look-up by number in the manifest, then the master
//   look-up when there is no line), as the entry dialog runs it without drawing its window;
// - "Aceptar" of 2,000 rows whose seals differ (one transaction);
// - the same statements as that "Aceptar" sent, through the sqlite3 C API in one transaction.
// Then the ratios the goals speak of.

#include <odbcinst.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "BenchWorld.h"
#include "app/CambioPrecintosDatos.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_imo.h"
#include "foundation/DBobj.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"
#include "platform/Odbc.h"

namespace fs = std::filesystem;

namespace {

using bench::Exec;
using bench::Figure;
using bench::Number;
using bench::ReadFile;

constexpr int kListLines = 2000;
constexpr int kManifest = 1;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Figures {
    Figure entry;      // seconds per entry
    Figure accept;     // seconds
    Figure sqliteApi;  // seconds
    Figure rewrite;    // seconds: each line loaded and written whole, one transaction
    std::size_t statements = 0;
};

Figures Run(int history) {
    const bench::BenchWorld world({"VORDAL"});
    {
        sqlite3* cargo = nullptr;
        sqlite3_open(world.Database("VORDAL").c_str(), &cargo);
        Exec(cargo, ReadFile(fs::path(NAVELOS_SOURCE_DIR) / "db/sqlite/cargo-schema.sql"));
        sqlite3_close(cargo);
    }
    auto& slot = foundation::DBCarga();
    slot = foundation::DBConn::Create();
    slot->SetAlias("VORDAL");
    if (!slot->Connect("")) throw std::runtime_error("cannot open VORDAL");
    Figures figures;
    {
        const std::string name = slot->DatabaseName();
        domain::Imo imo(name);
        domain::ContenedorDescarga linea(name, imo);  // creates the line tables and their indexes
        domain::MaestroCNT maestro(name);

        // History: `history` lines of other manifests over history/4 containers, each with its
        // master record. The list: kListLines lines of manifest 1, half of its containers with a
        // master record.
        const int containers = history / 4;
        sqlite3* db = nullptr;
        sqlite3_open(world.Database("VORDAL").c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        Exec(db, "begin");
        sqlite3_stmt* line = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into cntdescarga (id, manifiesto, numero, tamano, indicador, pesobruto, tara, "
                           "precinto01, precinto02, consignatario, linea, pol, pod, fdest, numerado, Booking, "
                           "LineaBooking, sobredimension, imo, CodigoImo, observaciones) values "
                           "(?, ?, ?, '22G1', 1, 12000, 2300, ?, ?, 'CONSIGNATARIO', 'MSC', 'UY MVD', 'BR SSZ', "
                           "'', 1, 0, 0, 0, '', '', '')",
                           -1, &line, nullptr);
        const auto addLine = [&](int id, int manifest, const std::string& number, const std::string& seal) {
            sqlite3_bind_int(line, 1, id);
            sqlite3_bind_int(line, 2, manifest);
            sqlite3_bind_text(line, 3, number.c_str(), -1, SQLITE_TRANSIENT);
            const std::string seal1 = "A" + seal;
            const std::string seal2 = "B" + seal;
            sqlite3_bind_text(line, 4, seal1.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 5, seal2.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(line);
            sqlite3_reset(line);
        };
        for (int i = 0; i < history; ++i) addLine(i + 1, 100 + i / kListLines, Number("HSTU", i % containers), "H");
        for (int i = 0; i < kListLines; ++i) addLine(history + i + 1, kManifest, Number("LSTU", i), platform::FormatInt(i));
        sqlite3_finalize(line);
        sqlite3_stmt* master = nullptr;
        sqlite3_prepare_v2(db, "insert into cntmaestro (id, descr, armador) values (?, ?, 1)", -1, &master, nullptr);
        int masterKey = 0;
        const auto addMaster = [&](const std::string& number) {
            sqlite3_bind_int(master, 1, ++masterKey);
            sqlite3_bind_text(master, 2, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(master);
            sqlite3_reset(master);
        };
        for (int i = 0; i < containers; ++i) addMaster(Number("HSTU", i));
        for (int i = 0; i < kListLines; i += 2) addMaster(Number("LSTU", i));
        sqlite3_finalize(master);
        Exec(db, "commit");
        Exec(db, "analyze");

        // The typed entries: half of them lines of the list (a quarter with their seals, a
        // quarter with other seals), a quarter containers of the history only (master record),
        // a quarter unknown.
        std::vector<app::FilaConvalidada> entries;
        for (int i = 0; i < kListLines; ++i) {
            app::FilaConvalidada fila;
            const std::string seal = platform::FormatInt(i);
            switch (i % 4) {
                case 0: fila = {Number("LSTU", i), "A" + seal, "B" + seal, true, 0}; break;
                case 1: fila = {Number("LSTU", i), "X" + seal, "B" + seal, true, 0}; break;
                case 2: fila = {Number("HSTU", (i * 7919) % containers), "A", "B", true, 0}; break;
                default: fila = {Number("NEWU", i), "A", "B", false, 0}; break;
            }
            entries.push_back(fila);
        }
        int states[7] = {};
        std::vector<double> entryRuns;
        for (int run = 0; run < 11; ++run) {
            const auto start = Clock::now();
            for (const app::FilaConvalidada& fila : entries) ++states[app::JuzgarFila(linea, maestro, fila, kManifest)];
            entryRuns.push_back(Seconds(Clock::now() - start) / kListLines);
        }
        figures.entry = bench::FigureOf(entryRuns);
        if (states[3] == 0 || states[4] == 0 || states[5] == 0 || states[6] == 0) {
            throw std::runtime_error("the entries did not reach every state");
        }

        // "Aceptar" of kListLines rows whose seals differ from the stored ones.
        std::vector<app::FilaConvalidada> rows;
        for (int i = 0; i < kListLines; ++i) {
            rows.push_back({Number("LSTU", i), "N" + platform::FormatInt(i), "M", i % 3 != 0, app::kPrecintosDiferentes});
        }
        const auto reset = [&] {
            Exec(db, "update cntdescarga set precinto01 = 'A', precinto02 = 'B', indicador = 1 where manifiesto = " +
                         platform::FormatInt(kManifest));
        };
        platform::odbc::Connection& connection = *slot->Connection();
        std::vector<std::string> statements;
        std::vector<double> acceptRuns;
        for (int run = 0; run < 6; ++run) {
            reset();
            std::vector<app::FilaConvalidada> pass = rows;
            if (run == 0) connection.SetStatementObserver([&](const std::string& sql) { statements.push_back(sql); });
            const auto start = Clock::now();
            const app::ResultadoAceptar result = app::AceptarConvalidada(linea, pass, kManifest);
            const double took = Seconds(Clock::now() - start);
            if (result.filaConError) throw std::runtime_error("a row stayed in error");
            if (run == 0) {
                connection.SetStatementObserver(nullptr);  // the first run only records
            } else {
                acceptRuns.push_back(took);
            }
        }
        figures.accept = bench::FigureOf(acceptRuns);
        figures.statements = statements.size();

        std::vector<double> replayRuns;
        for (int run = 0; run < 5; ++run) {
            reset();
            const auto start = Clock::now();
            Exec(db, "begin");
            for (const std::string& sql : statements) Exec(db, sql);
            Exec(db, "commit");
            replayRuns.push_back(Seconds(Clock::now() - start));
        }
        figures.sqliteApi = bench::FigureOf(replayRuns);

        // For comparison: each line loaded by number and written whole again (every column),
        // one transaction.
        std::vector<double> rewriteRuns;
        for (int run = 0; run < 3; ++run) {
            reset();
            const auto start = Clock::now();
            platform::odbc::Transaction transaction(connection);
            for (const app::FilaConvalidada& fila : rows) {
                linea.CargarPorNumero(fila.numero, kManifest);
                linea.precinto01 = fila.precinto1;
                linea.precinto02 = fila.precinto2;
                linea.indicador = fila.cargado;
                linea.Grabar();
            }
            transaction.Commit();
            rewriteRuns.push_back(Seconds(Clock::now() - start));
        }
        figures.rewrite = bench::FigureOf(rewriteRuns);
        sqlite3_close(db);

        std::printf("history %7d: entry check %s, Aceptar %s, sqlite3 API %s (%zu statements), "
                    "whole-line rewrite %s\n",
                    history, bench::Text(figures.entry, 1e3, "ms").c_str(), bench::Text(figures.accept).c_str(),
                    bench::Text(figures.sqliteApi).c_str(), figures.statements,
                    bench::Text(figures.rewrite).c_str());
        std::fflush(stdout);
    }
    slot.reset();
    return figures;
}

}  // namespace

int main() {
    try {
        std::printf("Validated list of a %d-line manifest; medians with their spread (lowest-highest)\n", kListLines);
        const Figures small = Run(20000);
        const Figures large = Run(200000);
        std::printf("\nRatios: median of every run against every run, with the smallest and the largest\n");
        std::printf("entry check at 200,000 / at 20,000 lines of history: %s (goal at most 1.2x)\n",
                    bench::RatioText(bench::Ratio(large.entry, small.entry)).c_str());
        std::printf("Aceptar / sqlite3 API, 20,000 lines of history:       %s (goal at most 2x)\n",
                    bench::RatioText(bench::Ratio(small.accept, small.sqliteApi)).c_str());
        std::printf("Aceptar / sqlite3 API, 200,000 lines of history:      %s (goal at most 2x)\n",
                    bench::RatioText(bench::Ratio(large.accept, large.sqliteApi)).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
