// Loading a 2,000-line manifest out of a cargo database that holds 20,000 and then 200,000
// container lines of other manifests: the container list of the senders (ListaCnt.Cargar) and
// the two list views of the list editor (ContenedorDescarga.LlenarLista, full and empty).
// Prints the times, the ratio between the two history sizes and the statements one
// ListaCnt.Cargar runs. Goals: each ratio at most 1.2; at most 2,010 statements. Every figure
// is a median with its spread (BenchFigures.h).

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_imo.h"
#include "domain/b_listaCnt.h"
#include "foundation/DBobj.h"
#include "platform/NumberText.h"

namespace fs = std::filesystem;

namespace {

// A history of 20,000 lines fills manifests 1 to 10 and one of 200,000 fills 1 to 100, so id
// 900000 never meets them.
constexpr int kLineas = 2000;         // lines of the manifest that is loaded
constexpr int kPorManifiesto = 2000;  // lines of each manifest of the history
constexpr int kManifiesto = 900000;   // its id, beyond those of the history
constexpr int kRepeticiones = 15;

// Ten container types; a line's type is kTipos[n % 10], and CrearReferencias gives each a
// tipo_cont row.
const char* const kTipos[] = {"22G1", "42G1", "45G1", "45R1", "22R1",
                              "22U1", "42U1", "22T1", "45P3", "L5G1"};

// SQLITE_DONE and SQLITE_ROW count as success too, so one check serves open, exec and step;
// anything else throws with the connection's last message.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A private ODBC configuration with one SQLite DSN on the file. Each file gets a data source and
// a user DSN file of its own: the driver manager keeps what it once read for a data source.
void ConfigurarOdbc(const fs::path& dir, const fs::path& archivo, const std::string& dsn) {
    // The driver manager finds the SQLite3 driver here; the system odbc.ini is left empty so only
    // the user file below defines a DSN.
    std::ofstream(dir / "odbcinst.ini")
        << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(dir / "odbc.ini") << "";
    // For cargo-20000.db this is cargo-20000-odbc.ini; NoCreat=1 means the driver will not create
    // a missing database, which is why Medir creates the file first.
    const fs::path usuario = dir / (archivo.stem().string() + "-odbc.ini");
    std::ofstream(usuario) << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << archivo.string()
                           << "\nTimeout=5000\nJournalMode=WAL\nNoCreat=1\n";
    // Set on every call, so the second measurement points the driver manager at its own files.
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", usuario.c_str(), 1);
}

// Fills the history and the manifest through the sqlite3 C API, in one transaction.
void Llenar(const fs::path& archivo, int historia) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(archivo.c_str(), &db), db, "open");
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "insert into cntdescarga (id, manifiesto, numero, tamano, pesobruto, "
                             "tara, indicador, numerado, operacion, transito, precinto01, "
                             "precinto02, pol, pod, fdest, imo, CodigoImo, sobredimension, "
                             "consignatario, linea, observaciones) values (?, ?, ?, ?, ?, ?, ?, ?, "
                             "'A', 0, ?, ?, 'CN SHA', 'UY MVD', '', ?, ?, 0, 'CONSIGNATARIO S.A.', "
                             "'MSC', '')",
                             -1, &st, nullptr),
          db, "prepare");
    // For n = 12345 the number is MSCU-012345-5; even n are full (indicador 1, gross weight
    // 12000.5 + n % 1000), odd n empty with weight 0; every 50th is dangerous with class 3, coded
    // 1203 on multiples of 100 and 9999 otherwise.
    auto fila = [&](int id, int manifiesto, int n) {
        char numero[32];
        std::snprintf(numero, sizeof numero, "MSCU-%06d-%d", n % 1000000, n % 10);
        const bool lleno = n % 2 == 0;
        const bool peligroso = n % 50 == 0;
        sqlite3_bind_int(st, 1, id);
        sqlite3_bind_int(st, 2, manifiesto);
        // TRANSIENT because numero is a stack buffer rewritten on every call; the other texts are
        // literals that outlive the statement.
        sqlite3_bind_text(st, 3, numero, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, kTipos[n % 10], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 5, lleno ? 12000.5 + n % 1000 : 0.0);
        sqlite3_bind_double(st, 6, 2300 + n % 7);
        sqlite3_bind_int(st, 7, lleno ? 1 : 0);
        sqlite3_bind_int(st, 8, n % 3 == 0 ? 1 : 0);
        sqlite3_bind_text(st, 9, "PR123456", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 10, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 11, peligroso ? "3" : "", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 12, peligroso ? (n % 100 == 0 ? "1203" : "9999") : "", -1,
                          SQLITE_STATIC);
        Check(sqlite3_step(st), db, "insert");
        // Reset lets the one prepared statement run again; every parameter is bound afresh on the
        // next call.
        sqlite3_reset(st);
    };
    int id = 1;
    // History line i goes to manifest 1 + i / 2000: i = 0..1999 to 1, i = 2000 to 2.
    for (int i = 0; i < historia; ++i, ++id) fila(id, 1 + i / kPorManifiesto, i);
    // n = 7i + 3 alternates parity, so the loaded manifest has 1,000 full and 1,000 empty lines: i
    // = 0 gives n = 3, empty; i = 1 gives 10, full.
    for (int i = 0; i < kLineas; ++i, ++id) fila(id, kManifiesto, 7 * i + 3);
    sqlite3_finalize(st);
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

void CrearReferencias(const fs::path& archivo) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(archivo.c_str(), &db), db, "open");
    std::string sql =
        "create table tipo_cont (cod_ext varchar(10) not null primary key, cod_anp varchar(10), "
        "codigo varchar(10));"
        "create table merc_peli (codigo varchar(10) not null primary key, clase varchar(5));"
        "insert into merc_peli values ('1203', '3');";
    // Type 22G1 becomes the row ('22G1', 'A22G1', 'D22G1').
    for (const char* tipo : kTipos)
        sql += std::string("insert into tipo_cont values ('") + tipo + "', 'A" + tipo + "', 'D" +
               tipo + "');";
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "schema");
    sqlite3_close(db);
}

// The action's runs after one warm-up, in seconds (median and spread).
bench::Figure Mediana(const std::function<void()>& accion) {
    accion();  // warm-up
    return bench::Time(kRepeticiones, accion);
}

// The figures of one history size: the two timings, the statements one ListaCnt.Cargar issued, and
// the rows the last full and empty lists held together.
struct Medida {
    bench::Figure cargar;
    bench::Figure llenarLista;
    std::size_t sentencias = 0;
    std::size_t filas = 0;
};

Medida Medir(const fs::path& dir, int historia) {
    const fs::path archivo = dir / ("cargo-" + std::to_string(historia) + ".db");
    { std::ofstream crear(archivo); }
    CrearReferencias(archivo);
    const std::string dsn = "CARGA" + std::to_string(historia);
    ConfigurarOdbc(dir, archivo, dsn);

    // DBCarga() gets a fresh connection per history size; it is reset on every way out, so the
    // next Medir and the folder's removal find it closed.
    foundation::DBCarga() = foundation::DBConn::Create();
    foundation::DBCarga()->SetAlias(dsn);
    if (!foundation::DBCarga()->Connect(dsn)) throw std::runtime_error("cannot open " + dsn);
    const std::string nombre = foundation::DBCarga()->DatabaseName();

    Medida m;
    try {
        domain::Imo imos(nombre);
        // Its tables must exist before Llenar prepares its insert into cntdescarga, and the list
        // is built only after the rows are in.
        domain::ContenedorDescarga lineas(nombre, imos);  // creates the tables and indexes
        Llenar(archivo, historia);
        domain::ListaCnt lista(nombre, lineas);

        m.cargar = Mediana([&] { lista.Cargar(kManifiesto); });
        platform::ListItems llenos, vacios;
        m.llenarLista = Mediana([&] {
            lineas.LlenarLista(llenos, kManifiesto, 1);
            lineas.LlenarLista(vacios, kManifiesto, 0);
        });
        m.filas = llenos.size() + vacios.size();

        auto& conexion = *foundation::DBCarga()->Connection();
        // The observer counts statements only during this one untimed Cargar, and is cleared
        // before m leaves scope so later statements are not counted.
        conexion.SetStatementObserver([&](const std::string&) { ++m.sentencias; });
        lista.Cargar(kManifiesto);
        conexion.SetStatementObserver({});
        // A manifest that did not load all 2,000 lines throws here, so no figures are printed for
        // it.
        if (lista.Count() != kLineas) throw std::runtime_error("the manifest did not load whole");
    } catch (...) {
        foundation::DBCarga().reset();
        throw;
    }
    foundation::DBCarga().reset();
    return m;
}

}  // namespace

int main() {
    try {
        const fs::path dir = fs::temp_directory_path() /
                             ("navelos-bench-lista-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Medida chica, grande;
        try {
            // Both sizes share the folder; each keeps its own database, DSN and user DSN file.
            chica = Medir(dir, 20000);
            grande = Medir(dir, 200000);
        } catch (...) {
            fs::remove_all(dir);
            throw;
        }
        fs::remove_all(dir);

        std::printf("Container list of a %d-line manifest (SQLite, median of %d runs, fastest-slowest)\n",
                    kLineas, kRepeticiones);
        // Larger history over smaller: 1.2 allows 20% more time for ten times the rows.
        const bench::Figure cargar = bench::Ratio(grande.cargar, chica.cargar);
        const bench::Figure llenar = bench::Ratio(grande.llenarLista, chica.llenarLista);
        std::printf("ListaCnt.Cargar                       20,000 lines: %s\n",
                    bench::Text(chica.cargar, 1000.0, "ms", 2).c_str());
        std::printf("                                     200,000 lines: %s\n",
                    bench::Text(grande.cargar, 1000.0, "ms", 2).c_str());
        std::printf("                                     ratio: %s\n", bench::RatioText(cargar, 3).c_str());
        std::printf("ContenedorDescarga.LlenarLista (1+0)  20,000 lines: %s\n",
                    bench::Text(chica.llenarLista, 1000.0, "ms", 2).c_str());
        std::printf("                                     200,000 lines: %s\n",
                    bench::Text(grande.llenarLista, 1000.0, "ms", 2).c_str());
        std::printf("                                     ratio: %s\n", bench::RatioText(llenar, 3).c_str());
        // Counted on the 200,000-line run only.
        std::printf("ListaCnt.Cargar statements for %d lines: %zu (goal at most 2,010)\n", kLineas,
                    grande.sentencias);
        std::printf("LlenarLista rows: %zu\n", grande.filas);
        const bool ok = cargar.median <= 1.2 && llenar.median <= 1.2 && grande.sentencias <= 2010;
        std::printf("goals (on the medians) %s\n", ok ? "met" : "MISSED");
        // Returns 0 whether or not the goals were met; only an exception gives 1.
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
}
