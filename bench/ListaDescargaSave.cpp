// Saving and loading a 2,000-line container list on the embedded default (SQLite through its
// ODBC driver), with 20,000 and 200,000 lines of other manifests in the table.
//
// Printed per history size: the save through the list editor's save function (one transaction),
// the same statements through the sqlite3 C API in one transaction, the list's original way of
// saving (every step through the same domain objects, a stored-line look-up per row, no
// transaction around them), and "Buscar" (both lists filled). Then the ratios the goals speak of.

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

constexpr int kListLines = 2000;
const std::string kVessel = "BENCH";
const std::string kVoyage = "B01";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql.substr(0, 200));
    }
}

std::string Number(const std::string& owner, int serial) {
    std::string digits = platform::FormatInt(serial);
    digits.insert(0, 6 - digits.size(), '0');
    return owner + "-" + digits + "-" + platform::FormatInt(foundation::ContainerCheckDigit(owner, digits));
}

// A private folder with the ODBC configuration, the two database files and the settings paths.
class World {
public:
    World() {
        char pattern[] = "/tmp/navelos-bench-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        WriteFile(dir_ / "odbcinst.ini",
                  "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        WriteFile(dir_ / "odbc.ini", "");
        std::string user;
        for (const char* dsn : {"VORDAL", "aduana"}) {
            user += std::string("[") + dsn + "]\nDriver=SQLite3\nDatabase=" + (dir_ / (std::string(dsn) + ".db")).string() +
                    "\nTimeout=5000\nJournalMode=WAL\nNoCreat=1\n\n";
            sqlite3* db = nullptr;
            sqlite3_open((dir_ / (std::string(dsn) + ".db")).c_str(), &db);
            Exec(db, "PRAGMA journal_mode=WAL");
            sqlite3_close(db);
        }
        WriteFile(dir_ / "odbc-user.ini", user);
        fs::create_directories(dir_ / "config");
        fs::create_directories(dir_ / "data");
        fs::create_directories(dir_ / "tmp");
        ::setenv("ODBCSYSINI", dir_.c_str(), 1);
        ::setenv("ODBCINI", (dir_ / "odbc-user.ini").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        ::setenv("NAVELOS_USER_SETTINGS", (dir_ / "user.reg").c_str(), 1);
        ::setenv("NAVELOS_MACHINE_SETTINGS", (dir_ / "machine.reg").c_str(), 1);
        ::setenv("NAVELOS_DRIVE_ROOT", (dir_ / "c").c_str(), 1);
        // The driver manager keeps the configuration files it has read; a profile write
        // through it makes it read them again.
        SQLWritePrivateProfileString("scratch", "written", "1", (dir_ / "scratch.ini").c_str());
    }
    ~World() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path File(const char* dsn) const { return dir_ / (std::string(dsn) + ".db"); }

private:
    fs::path dir_;
};

struct Objects {
    explicit Objects(const std::string& cargo)
        : armador(cargo), servicio(cargo), recintos(cargo), nombreBarco(cargo), barco(cargo),
          manif(cargo, armador, servicio, recintos), imo(cargo), linea(cargo, imo), maestro(cargo) {}
    domain::Armador armador;
    domain::Servicio servicio;
    domain::recintos recintos;
    domain::NombreBarco nombreBarco;
    domain::Barco barco;
    domain::manif manif;
    domain::Imo imo;
    domain::ContenedorDescarga linea;
    domain::MaestroCNT maestro;
};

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
    double save = 0;
    double sqliteApi = 0;
    double noTransaction = 0;
    double load = 0;
};

Figures Run(int history) {
    World world;
    const fs::path source = NAVELOS_SOURCE_DIR;
    {
        sqlite3* cargo = nullptr;
        sqlite3_open(world.File("VORDAL").c_str(), &cargo);
        Exec(cargo, ReadFile(source / "db/sqlite/cargo-schema.sql"));
        Exec(cargo, ReadFile(source / "db/sqlite/cargo-seed.sql"));
        sqlite3_close(cargo);
        sqlite3* customs = nullptr;
        sqlite3_open(world.File("aduana").c_str(), &customs);
        Exec(customs, ReadFile(source / "db/sqlite/aduana-schema.sql"));
        Exec(customs, ReadFile(source / "db/sqlite/aduana-seed.sql"));
        sqlite3_close(customs);
    }
    for (auto [slot, alias] : {std::pair{&foundation::DBCarga(), "VORDAL"}, std::pair{&foundation::DBAduana(), "aduana"}}) {
        *slot = foundation::DBConn::Create();
        (*slot)->SetAlias(alias);
        if (!(*slot)->Connect("")) throw std::runtime_error(std::string("cannot open ") + alias);
    }
    Figures figures;
    {
        Objects objects(foundation::DBCarga()->DatabaseName());  // creates the line tables

        // History: `history` lines of other manifests over history/4 containers, each with its
        // master record; then the vessel call and manifest of the list.
        const int containers = history / 4;
        sqlite3* db = nullptr;
        sqlite3_open(world.File("VORDAL").c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        Exec(db, "begin");
        sqlite3_stmt* line = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into cntdescarga (id, manifiesto, numero, tamano, indicador, pesobruto, tara, "
                           "precinto01, consignatario, linea, pol, pod, fdest, numerado, Booking, LineaBooking, "
                           "sobredimension, imo, CodigoImo, observaciones) values "
                           "(?, ?, ?, '22G1', 1, 12000, 2300, 'P', 'CONSIGNATARIO', 'MSC', 'UY MVD', 'BR SSZ', "
                           "'', 1, 0, 0, 0, '', '', '')",
                           -1, &line, nullptr);
        for (int i = 0; i < history; ++i) {
            const std::string number = Number("HSTU", i % containers);
            sqlite3_bind_int(line, 1, i + 1);
            sqlite3_bind_int(line, 2, 100000 + i / kListLines);
            sqlite3_bind_text(line, 3, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        sqlite3_finalize(line);
        sqlite3_stmt* master = nullptr;
        sqlite3_prepare_v2(db, "insert into cntmaestro (id, descr, armador) values (?, ?, 1)", -1, &master, nullptr);
        for (int i = 0; i < containers; ++i) {
            const std::string number = Number("HSTU", i);
            sqlite3_bind_int(master, 1, i + 1);
            sqlite3_bind_text(master, 2, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(master);
            sqlite3_reset(master);
        }
        sqlite3_finalize(master);
        Exec(db, "insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (1, '" + kVessel + "')");
        Exec(db, "insert into manifiestos (nombre, nroviaje, tipo) values ('" + kVessel + "', '" + kVoyage + "', 0)");
        Exec(db, "commit");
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
        std::vector<double> saves;
        for (int run = 0; run < 6; ++run) {
            reset();
            if (run == 0) {
                cargo.SetStatementObserver([&](const std::string& sql) { statements.push_back({false, sql}); });
                customs.SetStatementObserver([&](const std::string& sql) { statements.push_back({true, sql}); });
            }
            platform::ListItems f = full, e = empty;
            const auto start = Clock::now();
            const auto result = app::GrabarListaDescarga(lista, {kVessel, kVoyage, 0}, f, e);
            const double took = Seconds(Clock::now() - start);
            if (result.estado != app::EstadoGrabacion::Grabada) throw std::runtime_error(result.mensaje);
            if (run == 0) {
                cargo.SetStatementObserver(nullptr);
                customs.SetStatementObserver(nullptr);
            } else {
                saves.push_back(took);
            }
        }
        figures.save = Median(saves);

        // The same statements through the sqlite3 C API, one transaction.
        sqlite3* customsDb = nullptr;
        sqlite3_open(world.File("aduana").c_str(), &customsDb);
        std::vector<double> replays;
        for (int run = 0; run < 5; ++run) {
            reset();
            const auto start = Clock::now();
            Exec(db, "begin");
            for (const Statement& s : statements) Exec(s.customs ? customsDb : db, s.sql);
            Exec(db, "commit");
            replays.push_back(Seconds(Clock::now() - start));
        }
        figures.sqliteApi = Median(replays);
        sqlite3_close(customsDb);

        // The original way: no transaction, each row looked up by number before it is written.
        reset();
        {
            const auto start = Clock::now();
            SaveWithoutTransaction(objects, manifest, full, empty);
            figures.noTransaction = Seconds(Clock::now() - start);
        }

        // Buscar: both lists of the manifest.
        reset();
        {
            platform::ListItems f = full, e = empty;
            app::GrabarListaDescarga(lista, {kVessel, kVoyage, 0}, f, e);
        }
        std::vector<double> loads;
        for (int run = 0; run < 5; ++run) {
            platform::ListItems f, e;
            const auto start = Clock::now();
            objects.linea.LlenarLista(f, manifest, 1);
            objects.linea.LlenarLista(e, manifest, 0);
            loads.push_back(Seconds(Clock::now() - start));
            if (f.size() + e.size() != kListLines) throw std::runtime_error("load gave a wrong count");
        }
        figures.load = Median(loads);
        sqlite3_close(db);
        std::printf("history %7d: save %.3f s, sqlite3 API %.3f s (%zu statements), original way %.3f s, "
                    "Buscar %.3f s\n",
                    history, figures.save, figures.sqliteApi, statements.size(), figures.noTransaction, figures.load);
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
        std::printf("\nsave / sqlite3 API, 20,000 lines of history:   %.2fx (goal at most 2x)\n",
                    small.save / small.sqliteApi);
        std::printf("save / sqlite3 API, 200,000 lines of history:  %.2fx (goal at most 2x)\n",
                    large.save / large.sqliteApi);
        std::printf("save at 200,000 / at 20,000 lines of history:   %.2fx (goal at most 1.2x)\n",
                    large.save / small.save);
        std::printf("Buscar at 200,000 / at 20,000 lines of history: %.2fx (goal at most 1.2x)\n",
                    large.load / small.load);
        std::printf("original way (no transaction) / save, 200,000 lines: %.1fx\n", large.noTransaction / large.save);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
