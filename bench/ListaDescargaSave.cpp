// Saving and loading a 2,000-line container list on the embedded default (SQLite through its
// ODBC driver), with 20,000 and 200,000 lines of other manifests in the table.
//
// Printed per history size: the save through the list editor's save function (one transaction),
// the same statements through the sqlite3 C API in one transaction, the list's original way of
// saving (every step through the same domain objects, a stored-line look-up per row, no
// transaction around them), and "Buscar" (both lists filled). Then the ratios the goals speak of.
// Every figure is a median with its spread (BenchFigures.h).

#include <odbcinst.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchWorld.h"
#include "ListaObjects.h"
#include "BenchFigures.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"
#include "foundation/DBobj.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"
#include "platform/Odbc.h"

namespace fs = std::filesystem;

namespace {

using bench::Exec;
using bench::Number;
using bench::ReadFile;

constexpr int kListLines = 2000;
const std::string kVessel = "BENCH";
const std::string kVoyage = "B01";

using Objects = bench::ListaObjects;

// The list's original save, for comparison only: the steps of the editor's save through the same
// objects, without its transaction and without skipping the look-up of numbers not yet written.
void SaveWithoutTransaction(Objects& o, int manifest, const platform::ListItems& full,
                            const platform::ListItems& empty) {
    o.barco.CargarPorViaje(manifest, kVoyage);
    o.linea.BorrarManifiesto(manifest);
    for (const auto* rows : {&full, &empty}) {
        for (const platform::ListItem& row : *rows) {
            o.linea.CargarPorNumero(row.caption, manifest);
            o.linea.indicador = rows == &full;
            o.linea.numero = row.caption;
            o.linea.tamano = row.subItems[app::colTipo];
            o.linea.pesobruto = platform::ParseDecimal(row.subItems[app::colPeso]).value_or(0);
            o.linea.tara = platform::ParseDecimal(row.subItems[app::colTara]).value_or(0);
            o.linea.precinto01 = row.subItems[app::colPrecinto];
            o.linea.precinto02 = row.subItems[app::colPrecinto2];
            o.linea.consignatario = row.subItems[app::colConsignatario];
            o.linea.linea = row.subItems[app::colLinea];
            o.linea.pol = row.subItems[app::colPOL];
            o.linea.pod = row.subItems[app::colPOD];
            o.linea.fdest = row.subItems[app::colFDEST];
            o.linea.imo = row.subItems[app::colIMO];
            o.linea.CodigoImo = row.subItems[app::colCodIMO];
            o.linea.observaciones = row.subItems[app::colObservaciones];
            o.linea.sobredimension = row.subItems[app::colSobredimension] == "SI";
            if (!o.linea.ExisteLugar(o.linea.fdest)) o.linea.fdest.clear();
            if (!o.linea.pod.empty() && !o.linea.fdest.empty() && o.linea.pod != o.linea.fdest) o.linea.transito = 1;
            o.linea.manifiesto = manifest;
            o.linea.Grabar();
            if (!o.maestro.Existe(o.linea.numero)) {
                o.maestro.Limpiar();
                o.maestro.Descr = o.linea.numero;
                o.maestro.armador = o.barco.idArmador;
                o.maestro.Grabar();
            }
        }
    }
}

struct Statement {
    bool customs;
    std::string sql;
};

struct Figures {
    bench::Figure save;
    bench::Figure sqliteApi;
    bench::Figure noTransaction;
    bench::Figure load;
};

constexpr int kRuns = 7;

Figures Run(int history) {
    const bench::BenchWorld world({"VORDAL", "aduana"});
    bench::OpenEmbeddedDefault(world);
    Figures figures;
    {
        Objects objects(foundation::DBCarga()->DatabaseName());  // creates the line tables

        // History: `history` lines of other manifests over history/4 containers, each with its
        // master record; then the vessel call and manifest of the list.
        const int containers = history / 4;
        sqlite3* db = nullptr;
        sqlite3_open(world.Database("VORDAL").c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        bench::FillLineHistory(db, history, kListLines, kVessel);
        Exec(db, "insert into manifiestos (nombre, nroviaje, tipo) values ('" + kVessel + "', '" + kVoyage + "', 0)");
        Exec(db, "analyze");
        const int manifest = objects.manif.ObtenerId(kVessel, kVoyage, 0);
        Exec(db, "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo) values (1, 1, 5, '" +
                     kVoyage + "', " + platform::FormatInt(manifest) + ", 0)");

        // The list: half of its containers have master records, half are new.
        platform::ListItems full, empty;
        for (int i = 0; i < kListLines; ++i) {
            platform::ListItem row = app::FilaVacia();
            row.caption = i % 2 == 0 ? Number("HSTU", i) : Number("NEWU", i);
            row.subItems = {"22G1", "      12500.000", "       2300.000", "S" + platform::FormatInt(i), "", "CONSIGNATARIO",
                            "MSC", "", "UY MVD", "BR SSZ", i % 3 ? "AR BUE" : "", "", "", "", "NO"};
            (i < kListLines * 3 / 4 ? full : empty).push_back(std::move(row));
        }
        const auto reset = [&] {
            Exec(db, "delete from cntmaestro where id > " + platform::FormatInt(containers));
            Exec(db, "delete from cntdescarga where manifiesto = " + platform::FormatInt(manifest));
        };

        app::ObjetosLista lista{objects.manif, objects.barco, objects.linea, objects.maestro};
        std::vector<Statement> statements;
        platform::odbc::Connection& cargo = *foundation::DBCarga()->Connection();
        platform::odbc::Connection& customs = *foundation::DBAduana()->Connection();
        // The first save records the statements (and warms the caches); it is not counted.
        reset();
        cargo.SetStatementObserver([&](const std::string& sql) { statements.push_back({false, sql}); });
        customs.SetStatementObserver([&](const std::string& sql) { statements.push_back({true, sql}); });
        {
            platform::ListItems f = full, e = empty;
            const auto result = app::GrabarListaDescarga(lista, {kVessel, kVoyage, 0}, f, e);
            if (result.estado != app::EstadoGrabacion::Grabada) throw std::runtime_error(result.mensaje);
        }
        cargo.SetStatementObserver(nullptr);
        customs.SetStatementObserver(nullptr);
        platform::ListItems f, e;
        figures.save = bench::Time(
            kRuns,
            [&] {
                const auto result = app::GrabarListaDescarga(lista, {kVessel, kVoyage, 0}, f, e);
                if (result.estado != app::EstadoGrabacion::Grabada) throw std::runtime_error(result.mensaje);
            },
            [&] {
                reset();
                f = full;
                e = empty;
            });

        // The same statements through the sqlite3 C API, one transaction.
        sqlite3* customsDb = nullptr;
        sqlite3_open(world.Database("aduana").c_str(), &customsDb);
        figures.sqliteApi = bench::Time(
            kRuns,
            [&] {
                Exec(db, "begin");
                for (const Statement& s : statements) Exec(s.customs ? customsDb : db, s.sql);
                Exec(db, "commit");
            },
            reset);
        sqlite3_close(customsDb);

        // The original way: no transaction, each row looked up by number before it is written.
        figures.noTransaction =
            bench::Time(3, [&] { SaveWithoutTransaction(objects, manifest, full, empty); }, reset);

        // Buscar: both lists of the manifest.
        reset();
        {
            platform::ListItems fl = full, el = empty;
            app::GrabarListaDescarga(lista, {kVessel, kVoyage, 0}, fl, el);
        }
        figures.load = bench::Time(kRuns, [&] {
            platform::ListItems fl, el;
            objects.linea.LlenarLista(fl, manifest, 1);
            objects.linea.LlenarLista(el, manifest, 0);
            if (fl.size() + el.size() != kListLines) throw std::runtime_error("load gave a wrong count");
        });
        sqlite3_close(db);
        std::printf("history %d lines (%zu statements per save):\n", history, statements.size());
        std::printf("  save          %s\n", bench::Text(figures.save).c_str());
        std::printf("  sqlite3 API   %s\n", bench::Text(figures.sqliteApi).c_str());
        std::printf("  original way  %s\n", bench::Text(figures.noTransaction).c_str());
        std::printf("  Buscar        %s\n", bench::Text(figures.load).c_str());
        std::fflush(stdout);
    }
    foundation::DBAduana().reset();
    foundation::DBCarga().reset();
    return figures;
}

}  // namespace

int main() {
    try {
        std::printf("Saving a %d-line container list (half of its containers new to the master table)\n", kListLines);
        const Figures small = Run(20000);
        const Figures large = Run(200000);
        std::printf("\nRatios: median of every run against every run, with the smallest and the largest\n");
        std::printf("save / sqlite3 API, 20,000 lines of history:   %s (goal at most 2x)\n",
                    bench::RatioText(bench::Ratio(small.save, small.sqliteApi)).c_str());
        std::printf("save / sqlite3 API, 200,000 lines of history:  %s (goal at most 2x)\n",
                    bench::RatioText(bench::Ratio(large.save, large.sqliteApi)).c_str());
        std::printf("save at 200,000 / at 20,000 lines of history:   %s (goal at most 1.2x)\n",
                    bench::RatioText(bench::Ratio(large.save, small.save)).c_str());
        std::printf("Buscar at 200,000 / at 20,000 lines of history: %s (goal at most 1.2x)\n",
                    bench::RatioText(bench::Ratio(large.load, small.load)).c_str());
        std::printf("original way (no transaction) / save, 200,000 lines: %s\n",
                    bench::RatioText(bench::Ratio(large.noTransaction, large.save), 1).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
