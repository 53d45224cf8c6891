// Two workstations on one MariaDB server, each on its own connection and in its own thread, the
// way two operators' programs meet on the shared cargo database: creating names and container
// master records at once, saving a list while the other creates records, both saving one
// manifest, and both repairing one container of the validated list. No operation may fail, hang
// or mix lists because of the other workstation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <latch>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ListaDescargaDb.h"
#include "Puesto.h"
#include "app/CambioPrecintosDatos.h"
#include "app/ListaDescargaGrabar.h"
#include "app/ListaGuardada.h"
#include "app/tablas.h"
#include "foundation/ADOConnectionEx.h"
#include "platform/Odbc.h"
#include "support/SqlQueries.h"

namespace {

using listatest::Fila;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 20;
constexpr int kLines = 2000;

using Puesto = apptest::Puesto;

// What one workstation did: operations tried, failed (with the first messages), longest.
struct Tally {
    int tried = 0;
    int failed = 0;
    std::vector<std::string> errors;
    Clock::duration longest{};

    template <class Operation>
    void Run(Operation&& operation) {
        ++tried;
        const auto start = Clock::now();
        try {
            operation();
        } catch (const std::exception& error) {
            ++failed;
            if (errors.size() < 3) errors.push_back(error.what());
        }
        longest = std::max(longest, Clock::now() - start);
    }
    void Add(const Tally& other) {
        tried += other.tried;
        failed += other.failed;
        for (const auto& e : other.errors) {
            if (errors.size() < 3) errors.push_back(e);
        }
        longest = std::max(longest, other.longest);
    }
    std::string Text() const {
        std::string text = std::to_string(failed) + " of " + std::to_string(tried) + " failed, longest " +
                           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()) +
                           " ms";
        for (const auto& e : errors) text += "\n    " + e;
        return text;
    }
};

// Runs the two workstations' work at the same moment and waits for both.
void AtOnce(const std::function<void()>& first, const std::function<void()>& second) {
    std::latch start(2);
    std::thread other([&] {
        start.arrive_and_wait();
        second();
    });
    start.arrive_and_wait();
    first();
    other.join();
}

void CreateNamesAndMasters(domain::NombreBarco& names, domain::MaestroCNT& masters, const std::string& tag,
                           int count, Tally& tally) {
    for (int i = 0; i < count; ++i) {
        tally.Run([&] {
            names.Limpiar();
            names.nombre = tag + " " + std::to_string(i);
            names.Grabar();
        });
        tally.Run([&] {
            masters.Limpiar();
            masters.Descr = tag + "/" + std::to_string(i);  // at most 13 characters
            masters.Grabar();
        });
    }
}

platform::ListItems Rows(const std::string& owner, int version, int first, int count, bool full) {
    platform::ListItems rows;
    for (int i = first; i < first + count; ++i) {
        rows.push_back(Fila(listatest::Numero(owner, version * 10000 + i),
                            {"22G1", "12000.5", "2300", "S", "", "CONSIGNATARIO", "MSC", "", "UY MVD", "BR SSZ",
                             "AR BUE", "", "", owner + std::to_string(version), full ? "SI" : "NO"}));
    }
    return rows;
}

class DosPuestosMariaDB : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        db_ = std::make_unique<listatest::ListaDb>(false, true);
        otro_ = std::make_unique<Puesto>(db_->cargoDsn());
    }
    void TearDown() override {
        otro_.reset();
        db_.reset();
    }

    std::unique_ptr<listatest::ListaDb> db_;
    std::unique_ptr<Puesto> otro_;
};

TEST_F(DosPuestosMariaDB, NamesAndMasterRecordsCreatedAtOnce) {
    listatest::Objetos& uno = db_->objetos();
    Tally first, second;
    for (int round = 0; round < kRounds; ++round) {
        AtOnce([&] { CreateNamesAndMasters(uno.nombreBarco, uno.maestro, "U" + std::to_string(round), 5, first); },
               [&] {
                   CreateNamesAndMasters(otro_->nombreBarco, otro_->maestro, "D" + std::to_string(round), 5, second);
               });
    }
    Tally both = first;
    both.Add(second);
    std::cout << "[figures] two workstations, " << kRounds
              << " rounds of 5 names and 5 master records each at once: " << both.Text() << std::endl;
    EXPECT_EQ(both.failed, 0) << both.Text();
    EXPECT_EQ(db_->Count("from NOMBRESNAVELOS where NombreBarco like 'U%' or NombreBarco like 'D%'"),
              2 * kRounds * 5);
    EXPECT_EQ(db_->Count("from cntmaestro"), 2 * kRounds * 5);
}

TEST_F(DosPuestosMariaDB, ListSavedWhileTheOtherCreatesRecords) {
    const int manifest = db_->AddManifest("DOS PUESTOS", "001", 0, 3);
    const std::string where = "from cntdescarga where manifiesto = " + std::to_string(manifest);
    app::ObjetosLista lista = db_->objetos().Lista();
    Tally saves, creations;
    int whole = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<bool> saving{true};
        AtOnce(
            [&] {
                platform::ListItems full = Rows("SAVU", round, 0, kLines / 2, true);
                platform::ListItems empty = Rows("SAVU", round, kLines / 2, kLines / 2, false);
                saves.Run([&] {
                    const auto result = app::GrabarListaDescarga(lista, {"DOS PUESTOS", "001", 0}, full, empty);
                    if (result.estado != app::EstadoGrabacion::Grabada) throw std::runtime_error(result.mensaje);
                });
                saving = false;
            },
            [&] {
                for (int i = 0; saving; ++i) {
                    CreateNamesAndMasters(otro_->nombreBarco, otro_->maestro,
                                          "C" + std::to_string(round) + "-" + std::to_string(i), 1, creations);
                }
            });
        const auto versions = db_->Column("select distinct observaciones " + where);
        whole += versions == std::vector<std::string>{"SAVU" + std::to_string(round)} && db_->Count(where) == kLines;
    }
    std::cout << "[figures] two workstations, " << kRounds << " rounds of a " << kLines
              << "-line list save while the other creates records: saves " << saves.Text() << "; creations "
              << creations.Text() << "; " << whole << " of " << kRounds << " rounds left the whole new list"
              << std::endl;
    EXPECT_EQ(saves.failed, 0) << saves.Text();
    EXPECT_EQ(creations.failed, 0) << creations.Text();
    EXPECT_EQ(whole, kRounds);
    EXPECT_EQ(db_->Count("from cntmaestro"), db_->Count("from (select distinct descr from cntmaestro) d"));
}

// Both workstations load one manifest and save their own list at once: the second to save is
// asked before the first one's list is replaced, and the manifest always holds one whole list.
TEST_F(DosPuestosMariaDB, BothSaveOneManifest) {
    constexpr int kManifestLines = 500;
    db_->AddManifest("UN MANIFIESTO", "002", 0, 3);
    const int manifest = db_->objetos().manif.ObtenerId("UN MANIFIESTO", "002", 0);
    const std::string where = "from cntdescarga where manifiesto = " + std::to_string(manifest);
    app::ObjetosLista uno = db_->objetos().Lista();
    app::ObjetosLista dos = otro_->Lista();
    Tally saves;
    int asked = 0, whole = 0, askedOneReplaced = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string loadedOne = app::FirmaListaGuardada(uno.linea, manifest);
        const std::string loadedTwo = app::FirmaListaGuardada(dos.linea, manifest);
        std::atomic<int> questions{0};
        std::string askedOwner;
        const auto save = [&](app::ObjetosLista& objetos, const std::string& owner, const std::string& loaded) {
            platform::ListItems full = Rows(owner, round, 0, kManifestLines / 2, true);
            platform::ListItems empty = Rows(owner, round, kManifestLines / 2, kManifestLines / 2, false);
            saves.Run([&] {
                const auto result = app::GrabarPreguntandoSiCambio(
                    objetos, {"UN MANIFIESTO", "002", 0}, full, empty, loaded, [&](const std::string&) {
                        ++questions;
                        askedOwner = owner;
                        return true;
                    });
                if (result.estado != app::EstadoGrabacion::Grabada) throw std::runtime_error(result.mensaje);
            });
        };
        AtOnce([&] { save(uno, "UNOU", loadedOne); }, [&] { save(dos, "DOSU", loadedTwo); });
        asked += questions;
        const auto versions = db_->Column("select distinct observaciones " + where);
        const bool isWhole = versions.size() == 1 && db_->Count(where) == kManifestLines;
        whole += isWhole;
        // The list kept is the one saved last, by the workstation that was asked.
        askedOneReplaced += isWhole && questions == 1 && versions.front() == askedOwner + std::to_string(round);
    }
    std::cout << "[figures] two workstations, " << kRounds << " rounds of both saving one manifest ("
              << kManifestLines << " lines each): saves " << saves.Text() << "; " << whole << " of " << kRounds
              << " rounds left one whole list (0 lost or mixed: " << (whole == kRounds ? "yes" : "no") << "); "
              << asked << " questions, " << askedOneReplaced << " rounds where the list replaced was asked for first"
              << std::endl;
    EXPECT_EQ(saves.failed, 0) << saves.Text();
    EXPECT_EQ(whole, kRounds);
    EXPECT_EQ(asked, kRounds);
    EXPECT_EQ(askedOneReplaced, kRounds);
}

// Both workstations have the same container in their validated list as "Contenedor No Existe"
// and repair it at the same moment. The first is held inside its transaction, its line written
// and not committed, while the second starts its repair; the second then waits for the first
// and finds its line: the manifest holds the container once, with one master record, and the
// second workstation's row is judged against that line.
TEST_F(DosPuestosMariaDB, BothRepairOneContainer) {
    const int manifest = db_->AddManifest("UN MANIFIESTO", "003", 0, 3);
    const std::string number = listatest::Numero("TGHU", 5);
    listatest::Objetos& uno = db_->objetos();
    // The test's own connection holds a lock that the first workstation's master record waits
    // for, so that its transaction stays open after its line is written.
    platform::odbc::Connection control;
    control.Open(db_->cargoDsn(), "", "");
    db_->Exec("create trigger retener_maestro before insert on cntmaestro for each row begin "
              "if @retener_maestro = 1 then set @retenido = get_lock('retener_maestro', 600); "
              "set @retenido = release_lock('retener_maestro'); end if; end");
    db_->Exec("set @retener_maestro = 1");
    ASSERT_EQ(testsupport::QueryColumn(control, "select get_lock('retener_maestro', 0)"),
              std::vector<std::string>{"1"});
    const std::string idUno = db_->Column("select connection_id()").at(0);
    const std::string idDos = testsupport::QueryColumn(otro_->ado.Connection(), "select connection_id()").at(0);
    // Waits, looking at the server, until the query holds a row; false when it never does.
    const auto waitFor = [&](const std::string& query, const std::atomic<bool>& orDone) {
        for (int i = 0; i < 6000 && !orDone; ++i) {
            if (!testsupport::QueryColumn(control, query).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };

    app::CamposLineaDescarga campos;
    campos.numero = number;
    campos.tipo = "45G1";
    campos.tipoElegido = true;
    campos.precinto1 = "A";
    campos.precinto2 = "B";
    struct Reparacion {
        app::FilaConvalidada fila;
        std::optional<std::string> mensaje;
        std::string error;
        std::atomic<bool> done{false};
    };
    Reparacion primera, segunda;
    const auto reparar = [&](Reparacion& r, domain::ContenedorDescarga& linea, domain::MaestroCNT& maestro,
                             domain::manif& manif) {
        r.fila = app::FilaConvalidada{number, "A", "B", true, app::kCntNoExiste};
        try {
            r.mensaje = app::GrabarCorreccion(linea, maestro, manif, campos, r.fila, manifest);
        } catch (const std::exception& error) {
            r.error = error.what();
        }
        r.done = true;
    };
    std::thread first([&] { reparar(primera, uno.linea, uno.maestro, uno.manif); });
    const bool firstHeld = waitFor("select id from information_schema.processlist where id = " + idUno +
                                       " and state = 'User lock'", primera.done);
    std::thread second([&] { reparar(segunda, otro_->linea, otro_->maestro, otro_->manif); });
    // Its statement stays on "Updating" (or "Update", an insert) while it waits for a lock.
    const bool secondWaits = waitFor("select id from information_schema.processlist where id = " + idDos +
                                         " and state like 'Updat%'", segunda.done);
    testsupport::QueryColumn(control, "select release_lock('retener_maestro')");
    first.join();
    second.join();
    db_->Exec("drop trigger retener_maestro");
    EXPECT_TRUE(firstHeld);
    EXPECT_TRUE(secondWaits);
    EXPECT_EQ(primera.error, "");
    EXPECT_EQ(segunda.error, "");
    EXPECT_EQ(primera.mensaje, std::nullopt);
    EXPECT_EQ(segunda.mensaje, "El contenedor " + number + " ya está en el manifiesto; no se grabó otra línea.");
    EXPECT_EQ(primera.fila.estado, app::kCntCorrecto);
    EXPECT_EQ(segunda.fila.estado, app::kCntCorrecto);
    EXPECT_EQ(db_->Count("from cntdescarga where numero = '" + number + "'"), 1);
    EXPECT_EQ(db_->Count("from cntmaestro where descr = '" + number + "'"), 1);
}

}  // namespace
