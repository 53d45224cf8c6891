// A commit whose answer is lost with the connection, through a relay between the driver and the
// shared server that passes the COMMIT on and drops its answer (the server applied it), or never
// passes it on (the server rolls back), and may then refuse connections (the server seems still
// away). "Nombres" > "Nuevo", "Navelos" > "Nuevo", the list editor's "Aceptar" and the validated
// list's "Modificar" find out what became of their save before they say anything, and never store
// twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QTreeWidget>
#include <QAction>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "FlowTestSupport.h"
#include "ListaDescargaDb.h"
#include "app/Dialogs.h"
#include "app/FormCambioPrecintos.h"
#include "app/formEnvDna.h"
#include "app/FormListaDescarga.h"
#include "app/Unit1.h"
#include "app/objetos.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_listaCnt.h"
#include "foundation/DBobj.h"
#include "platform/Odbc.h"
#include "support/CommitRelay.h"
#include "support/SqlQueries.h"

namespace {

using apptest::Click;
using apptest::Text;
using apptest::Type;
using testsupport::CommitRelay;
using AtCommit = testsupport::CommitRelay::AtCommit;

const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A key pressed in the named control of the dialog, as the operator presses it.
void Key(QWidget* dialog, const char* control, int key) {
    QWidget* target = apptest::Child<QWidget>(dialog, control);
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class ConfirmacionPerdidaMariaDB : public ::testing::Test {
protected:
    using TfrmListaDescargaPtr = std::unique_ptr<app::TfrmListaDescarga>;

    void SetUp() override {
        if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        apptest::Application();
        const std::string serverPort = std::getenv("NAVELOS_MARIADB_PORT");
        relay_ = std::make_unique<CommitRelay>(std::atoi(serverPort.c_str()));
        // The program's data sources reach the server through the relay.
        ::setenv("NAVELOS_MARIADB_PORT", std::to_string(relay_->port()).c_str(), 1);
        try {
            db_ = std::make_unique<listatest::ListaDb>(true, true);
        } catch (...) {
            ::setenv("NAVELOS_MARIADB_PORT", serverPort.c_str(), 1);
            throw;
        }
        ::setenv("NAVELOS_MARIADB_PORT", serverPort.c_str(), 1);
        // The test's own look at the database, straight to the server.
        const std::string database = testsupport::QueryColumn(db_->cargo(), "select database()").at(0);
        db_->sandbox().AddDsn("DIRECTO", "MariaDB Unicode",
                              {{"Server", std::getenv("NAVELOS_MARIADB_HOST")},
                               {"Port", serverPort},
                               {"Database", database},
                               {"User", std::getenv("NAVELOS_MARIADB_USER")},
                               {"Password", std::getenv("NAVELOS_MARIADB_PASSWORD")},
                               {"CHARSET", "utf8mb4"}});
        direct_.Open("DIRECTO", "", "");
        manifest_ = db_->AddManifest(kVessel, kVoyage, 0, 7);
        boxes_ = std::make_unique<apptest::ScriptedBoxes>();
    }

    void TearDown() override {
        convalidada_.reset();
        form_.reset();
        window_.reset();
        if (app::ObjetosCreados()) app::LiberarObjetos();
        boxes_.reset();
        direct_.Close();
        db_.reset();
        if (relay_) relay_->Stop();
        QGuiApplication::clipboard()->clear();
    }

    // --- "Nombres" > "Nuevo" --------------------------------------------------------------
    app::TForm1& Window() {
        if (!window_) {
            app::CrearObjetos(foundation::DBCarga()->DatabaseName(), foundation::DBAduana()->DatabaseName());
            window_ = std::make_unique<app::TForm1>();
        }
        return *window_;
    }
    std::vector<std::string> Names() {
        return testsupport::QueryColumn(direct_, "select concat(idNombreBarco, '=', NombreBarco) from NOMBRESNAVELOS "
                                                 "where NombreBarco <> '" + kVessel + "' order by idNombreBarco");
    }
    int VesselKey() {
        return std::atoi(testsupport::QueryColumn(direct_, "select idNombreBarco from NOMBRESNAVELOS where NombreBarco = '" +
                                                               kVessel + "'").at(0).c_str());
    }

    // --- the list editor ------------------------------------------------------------------
    TfrmListaDescargaPtr& Form() {
        if (!form_) {
            listatest::Objetos& o = db_->objetos();
            form_ = std::make_unique<app::TfrmListaDescarga>(
                app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri});
        }
        return form_;
    }
    void Buscar() {
        apptest::Pick(Form().get(), "cboNombreBarco", kVessel);
        apptest::Pick(form_.get(), "cboViaje", kVoyage);
        apptest::Pick(form_.get(), "tipo", "DESCARGA");
        apptest::Click(form_.get(), "SpeedButton1");
    }
    // "Buscar", then "Pegar" of the numbers into the full list.
    void BuscarYPegar(const std::vector<std::string>& numbers) {
        Buscar();
        std::string text;
        for (const std::string& number : numbers) {
            text += "1\t" + number + "\t22G1\t12500\t2300\tS1\tS2\tCONSIG\tMSC\t\tUY MVD\tBR SSZ\tAR BUE\t\tOBS\tNO\r\n";
        }
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        form_->Pegar1Click();
    }
    int Aceptar() {
        form_->SetModalResult(app::mrNone);
        apptest::Click(form_.get(), "BitBtn1");
        return form_->ModalResult();
    }
    QTreeWidget* Llenos() { return apptest::Child<QTreeWidget>(form_.get(), "lvContenedores"); }
    // Key and number of every line of the manifest.
    std::vector<std::string> Lines() {
        return testsupport::QueryColumn(direct_, "select concat(id, '=', numero, ':', indicador) from cntdescarga "
                                                 "where manifiesto = " + std::to_string(manifest_) + " order by id");
    }
    long long Masters() {
        return std::atoll(testsupport::QueryColumn(direct_, "select count(*) from cntmaestro").at(0).c_str());
    }

    // --- "Navelos" > "Nuevo" -------------------------------------------------------------
    // The dialog filled with a call of the vessel for that voyage, arriving that day, then
    // "Aceptar"; the menu item's guard shows what the flow throws.
    void NuevaEscala(const std::string& voyage, const std::string& arrival) {
        app::TForm1& window = Window();
        auto driver = apptest::DriveModal({[&](QWidget* d) {
            apptest::EscalaNueva escala;
            escala.nombre = kVessel;
            escala.viaje = voyage;
            escala.fecha = arrival;
            apptest::LlenarEscala(d, escala);
            Click(d, "BitBtn1");
        }});
        window.MenuItem("Nuevo1")->trigger();
    }
    // Voyage and arrival day of every call of the vessel, in key order.
    std::vector<std::string> Calls() {
        return testsupport::QueryColumn(
            direct_, "select concat(idBarco, '=', Viaje, ':', date_format(FchLlegadaEstimada, '%d/%m'), ':', "
                     "IDManifiesto) from navelos order by idBarco");
    }
    std::vector<std::string> ManifestsOf(const std::string& voyage) {
        return testsupport::QueryColumn(direct_, "select id from manifiestos where nroviaje = '" + voyage + "'");
    }

    // --- "Ingreso de Convalidada" ---------------------------------------------------------
    app::TfrmCambioPrecintos& Convalidada() {
        if (!convalidada_) {
            listatest::Objetos& o = db_->objetos();
            convalidada_ = std::make_unique<app::TfrmCambioPrecintos>(
                app::ObjetosConvalidada{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo});
            apptest::Pick(convalidada_.get(), "cboNombreBarco", kVessel);
            apptest::Pick(convalidada_.get(), "cboViaje", kVoyage);
            apptest::Pick(convalidada_.get(), "tipo", "DESCARGA");
            convalidada_->tipoExit();
        }
        return *convalidada_;
    }
    // An entry of the number (typed without its hyphens) and two seals.
    void Entrada(const std::string& number) {
        app::TfrmCambioPrecintos& form = Convalidada();
        std::string digits;
        for (char c : number) {
            if (c != '-') digits += c;
        }
        Type(&form, "mskNumContenedor", digits);
        Type(&form, "edtPrecinto1", "P1");
        Type(&form, "edtPrecinto2", "P2");
        form.btnAgregarClick();
    }
    QTreeWidget* Convalidadas() { return apptest::Child<QTreeWidget>(convalidada_.get(), "lvContenedores"); }
    int Estado() { return app::RowImageIndex(Convalidadas(), 0); }
    // "Modificar" of the first row from the row's menu. When the line dialog opens, a type is
    // chosen and "Aceptar" pressed; `abre` says whether it must open.
    void Modificar(bool abre) {
        Convalidadas()->clearSelection();
        Convalidadas()->topLevelItem(0)->setSelected(true);
        QAction* modificar = convalidada_->findChild<QAction*>("Arreglar1");
        if (!abre) {
            apptest::ExpectNoModalDialog([&] { modificar->trigger(); });
            return;
        }
        auto driver = apptest::DriveModal({[](QWidget* d) {
            apptest::Pick(d, "cboTipoCNT", "22G1");
            Click(d, "BitBtn1");
        }});
        modificar->trigger();
    }
    // Key and number of every master record.
    std::vector<std::string> MasterRecords() {
        return testsupport::QueryColumn(direct_, "select concat(id, '=', descr) from cntmaestro order by id");
    }

    std::unique_ptr<CommitRelay> relay_;
    std::unique_ptr<listatest::ListaDb> db_;
    platform::odbc::Connection direct_;
    int manifest_ = 0;
    std::unique_ptr<apptest::ScriptedBoxes> boxes_;
    std::unique_ptr<app::TForm1> window_;
    TfrmListaDescargaPtr form_;
    std::unique_ptr<app::TfrmCambioPrecintos> convalidada_;
};

const char* const kNotSaved = "Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó.\n";
const char* const kNotKnownYet =
    "Se perdió la conexión con la base de datos; no se sabe si lo que se estaba grabando se guardó y todavía no se "
    "puede comprobar. Se comprobará antes de volver a grabar.\n";

// The server applied the commit: the name is stored once and the dialog closes as after any
// save; "Aceptar" with the same name again is refused, nothing stored twice.
TEST_F(ConfirmacionPerdidaMariaDB, NuevoNombreStoredThoughItsAnswerWasLost) {
    app::TForm1& window = Window();
    const int next = VesselKey() + 1;
    relay_->NextCommit(AtCommit::LoseAnswer);
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        Type(d, "edtNombre", "ALFA");
        Click(d, "BitBtn1");
    }});
    window.Nuevo2Click();
    EXPECT_TRUE(relay_->CommitCut());
    EXPECT_TRUE(boxes_->Texts().empty()) << boxes_->Texts().front();
    EXPECT_EQ(Names(), std::vector<std::string>{std::to_string(next) + "=ALFA"});
    EXPECT_EQ(app::oNombreBarco->id, next);

    driver = apptest::DriveModal({[&](QWidget* d) {
                                      Type(d, "edtNombre", "ALFA");
                                      Click(d, "BitBtn1");
                                  },
                                  [&](QWidget* d) { Key(d, "edtNombre", Qt::Key_Escape); }});
    window.Nuevo2Click();
    ASSERT_EQ(boxes_->Texts().size(), 1u);
    EXPECT_EQ(boxes_->Texts()[0], "El nombre ya existe.");
    EXPECT_EQ(Names(), std::vector<std::string>{std::to_string(next) + "=ALFA"});
}

// The COMMIT never reached the server: the dialog stays with the name and says it was not
// saved, with the driver's text; "Aceptar" again stores it once.
TEST_F(ConfirmacionPerdidaMariaDB, NuevoNombreNotStoredSaysSoAndTheNextAceptarStoresItOnce) {
    app::TForm1& window = Window();
    const int next = VesselKey() + 1;
    relay_->NextCommit(AtCommit::Drop);
    auto driver = apptest::DriveModal({[&](QWidget* d) {
                                           Type(d, "edtNombre", "ALFA");
                                           Click(d, "BitBtn1");
                                       },
                                       [&](QWidget* d) {
                                           EXPECT_TRUE(relay_->CommitCut());
                                           EXPECT_EQ(Text(d, "edtNombre"), "ALFA");
                                           EXPECT_TRUE(Names().empty());
                                           Key(d, "edtNombre", Qt::Key_Return);
                                       }});
    window.Nuevo2Click();
    ASSERT_EQ(boxes_->Texts().size(), 1u);
    const std::string message = boxes_->Texts()[0];
    EXPECT_TRUE(message.starts_with("Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó.\n"))
        << message;
    EXPECT_TRUE(Contains(message, "Lost connection") || Contains(message, "gone away")) << message;
    EXPECT_EQ(Names(), std::vector<std::string>{std::to_string(next) + "=ALFA"});
}

// The server applied the commit and cannot be reached to find out: not known, said so; the next
// "Aceptar" looks first, finds it and stores nothing more.
TEST_F(ConfirmacionPerdidaMariaDB, NuevoNombreNotKnownIsLookedForBeforeTheNextAceptar) {
    app::TForm1& window = Window();
    const int next = VesselKey() + 1;
    relay_->NextCommit(AtCommit::LoseAnswer, true);
    auto driver = apptest::DriveModal({[&](QWidget* d) {
                                           Type(d, "edtNombre", "ALFA");
                                           Click(d, "BitBtn1");
                                       },
                                       [&](QWidget* d) {
                                           ASSERT_EQ(boxes_->Texts().size(), 1u);
                                           EXPECT_TRUE(boxes_->Texts()[0].starts_with(
                                               "Se perdió la conexión con la base de datos; no se sabe si lo que se "
                                               "estaba grabando se guardó"))
                                               << boxes_->Texts()[0];
                                           // While the server stays away, "Aceptar" still cannot tell.
                                           Click(d, "BitBtn1");
                                       },
                                       [&](QWidget* d) {
                                           ASSERT_EQ(boxes_->Texts().size(), 2u);
                                           EXPECT_TRUE(Contains(boxes_->Texts()[1], "no se sabe")) << boxes_->Texts()[1];
                                           EXPECT_EQ(Names(), std::vector<std::string>{std::to_string(next) + "=ALFA"});
                                           relay_->RefuseConnections(false);
                                           Click(d, "BitBtn1");
                                       }});
    window.Nuevo2Click();
    EXPECT_EQ(boxes_->Texts().size(), 2u);
    EXPECT_EQ(Names(), std::vector<std::string>{std::to_string(next) + "=ALFA"});
    EXPECT_EQ(app::oNombreBarco->id, next);
}

// The COMMIT never reached the server, which cannot be reached to find out; meanwhile another
// workstation takes the same key for another name. The key alone is not the name's: the next
// "Aceptar" stores it under a key of its own.
TEST_F(ConfirmacionPerdidaMariaDB, NuevoNombreWhoseKeyAnotherWorkstationTookIsStoredAgain) {
    app::TForm1& window = Window();
    const int next = VesselKey() + 1;
    relay_->NextCommit(AtCommit::Drop, true);
    auto driver = apptest::DriveModal(
        {[&](QWidget* d) {
             Type(d, "edtNombre", "ALFA");
             Click(d, "BitBtn1");
         },
         [&](QWidget* d) {
             ASSERT_EQ(boxes_->Texts().size(), 1u);
             EXPECT_TRUE(Contains(boxes_->Texts()[0], "no se sabe")) << boxes_->Texts()[0];
             direct_.Execute("insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (" +
                             std::to_string(next) + ", 'OTRO')");
             relay_->RefuseConnections(false);
             Click(d, "BitBtn1");
         }});
    window.Nuevo2Click();
    EXPECT_EQ(boxes_->Texts().size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{std::to_string(next) + "=OTRO", std::to_string(next + 1) + "=ALFA"}));
}

// The list save: the server applied the commit; the list is reported saved (the dialog closes)
// with every line and master record once.
TEST_F(ConfirmacionPerdidaMariaDB, ListaStoredThoughItsAnswerWasLost) {
    BuscarYPegar({"TGHU0000013", "HLXU1111119", "MSCU1234566"});
    relay_->NextCommit(AtCommit::LoseAnswer);
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_TRUE(relay_->CommitCut());
    EXPECT_TRUE(boxes_->Texts().empty()) << boxes_->Texts().front();
    std::vector<std::string> numbers;
    for (const std::string& line : Lines()) numbers.push_back(line.substr(line.find('=') + 1));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"HLXU-111111-9:1", "MSCU-123456-6:1", "TGHU-000001-3:1"}));
    EXPECT_EQ(Masters(), 3);
}

// The COMMIT never reached the server: not saved, said so; the next "Aceptar" saves the list
// once and asks nothing.
TEST_F(ConfirmacionPerdidaMariaDB, ListaNotStoredSaysSoAndTheNextAceptarSavesItOnce) {
    BuscarYPegar({"TGHU0000013", "HLXU1111119"});
    relay_->NextCommit(AtCommit::Drop);
    EXPECT_EQ(Aceptar(), app::mrNone);
    ASSERT_EQ(boxes_->Texts().size(), 1u);
    EXPECT_TRUE(boxes_->Texts()[0].starts_with(
        "Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó.\n"))
        << boxes_->Texts()[0];
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(boxes_->Texts().size(), 1u) << boxes_->Texts().back();
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Masters(), 2);
}

// The server applied the commit and cannot be reached to find out: not known, said so. The
// next "Aceptar" looks first: the lines are the editor's own, so it asks nothing and writes
// nothing again; with a row deleted meanwhile, it saves the rows as they are, still asking
// nothing about its own lines.
TEST_F(ConfirmacionPerdidaMariaDB, ListaNotKnownIsLookedForBeforeTheNextAceptar) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "a row deleted after the failure" : "rows unchanged");
        direct_.Execute("delete from cntdescarga");
        form_.reset();
        boxes_->boxes().Clear();
        BuscarYPegar({"TGHU0000013", "HLXU1111119", "MSCU1234566"});
        relay_->NextCommit(AtCommit::LoseAnswer, true);
        EXPECT_EQ(Aceptar(), app::mrNone);
        ASSERT_EQ(boxes_->Texts().size(), 1u);
        EXPECT_TRUE(boxes_->Texts()[0].starts_with("Se perdió la conexión con la base de datos; no se sabe si lo que "
                                                   "se estaba grabando se guardó"))
            << boxes_->Texts()[0];
        const std::vector<std::string> stored = Lines();
        ASSERT_EQ(stored.size(), 3u);

        // Still away: still not known, nothing written.
        EXPECT_EQ(Aceptar(), app::mrNone);
        ASSERT_EQ(boxes_->Texts().size(), 2u);
        EXPECT_TRUE(Contains(boxes_->Texts()[1], "no se sabe")) << boxes_->Texts()[1];
        EXPECT_EQ(Lines(), stored);

        relay_->RefuseConnections(false);
        if (edited) delete Llenos()->takeTopLevelItem(0);
        EXPECT_EQ(Aceptar(), app::mrOk);
        EXPECT_EQ(boxes_->Texts().size(), 2u) << boxes_->Texts().back();
        if (!edited) {
            EXPECT_EQ(Lines(), stored);
        } else {
            EXPECT_EQ(Lines().size(), 2u);
        }
    }
}

// A save that changes no line of the lists but replaces a line outside them, or creates master
// records, writes the very lines of the lists it found, under the same keys: those lines alone
// cannot tell a stored save from one rolled back. The lists as stored (HLXU, TGHU); another
// program adds a line of TGHU that the lists do not show ("under the top key"), or removed the
// master records; "Buscar", "Aceptar" unchanged, OK to the question; the COMMIT is cut. Applied,
// the save is found stored, at once or (server away) at the next "Aceptar", which writes nothing
// again. Never reached, it is reported not stored (server up) or not known (server away), and
// the next "Aceptar" finds it not stored and saves the rows, asking again: it is never taken
// for stored with TGHU twice in the manifest or without its master records.
TEST_F(ConfirmacionPerdidaMariaDB, ListaThatReplacedALineOrMadeMasterRecordsIsNotTakenForStored) {
    const std::string question =
        "Estos contenedores tienen en el manifiesto una línea que las listas no muestran: TGHU-000001-3.\n"
        "Al grabar, esa línea se reemplaza por la fila de la lista.\n\n¿Desea grabar?";
    struct Case {
        const char* name;
        AtCommit commit;
        bool away;         // connections refused after the cut, until the next "Aceptar"
        bool replaceLine;  // another program's line of TGHU outside the lists; else no master records
    };
    const Case cases[] = {
        {"line replaced, answer lost", AtCommit::LoseAnswer, false, true},
        {"line replaced, answer lost, server away and back", AtCommit::LoseAnswer, true, true},
        {"line replaced, COMMIT dropped", AtCommit::Drop, false, true},
        {"line replaced, COMMIT dropped, server away and back", AtCommit::Drop, true, true},
        {"master records made, COMMIT dropped", AtCommit::Drop, false, false},
        {"master records made, COMMIT dropped, server away and back", AtCommit::Drop, true, false},
    };
    const std::string m = std::to_string(manifest_);
    const std::vector<std::string> stored{"HLXU-111111-9:1", "TGHU-000001-3:1"};
    const auto numbers = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : Lines()) lines.push_back(line.substr(line.find('=') + 1));
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        direct_.Execute("delete from cntdescarga");
        direct_.Execute("delete from cntmaestro");
        form_.reset();
        boxes_->boxes().Clear();
        BuscarYPegar({"HLXU1111119", "TGHU0000013"});
        ASSERT_EQ(Aceptar(), app::mrOk);
        ASSERT_EQ(numbers(), stored);
        ASSERT_EQ(Masters(), 2);
        if (c.replaceLine) {
            direct_.Execute("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, precinto01, Booking, "
                            "LineaBooking, numerado) select max(id) + 1, " + m + ", 'TGHU-000001-3', 2, '22G1', 'P9', "
                            "4, 1, 1 from cntdescarga");
        } else {
            direct_.Execute("delete from cntmaestro");
        }
        const std::vector<std::string> before = Lines();
        form_.reset();
        Buscar();

        boxes_->boxes().QueueAnswer(true);
        relay_->NextCommit(c.commit, c.away);
        const int result = Aceptar();
        EXPECT_TRUE(relay_->CommitCut());
        const bool applied = c.commit == AtCommit::LoseAnswer;
        const std::vector<std::string> texts = boxes_->Texts();
        const std::size_t questions = c.replaceLine ? 1 : 0;
        if (result == app::mrOk) {
            // Reported stored: each container once, with its master record.
            EXPECT_EQ(numbers(), stored);
            EXPECT_EQ(Masters(), 2);
        }
        if (applied && !c.away) {
            EXPECT_EQ(result, app::mrOk);
            EXPECT_EQ(texts, std::vector<std::string>{question});
            continue;
        }
        EXPECT_EQ(result, app::mrNone);
        EXPECT_EQ(texts.size(), questions + 1);
        if (result != app::mrNone || texts.size() != questions + 1) continue;  // the other cases still run
        if (c.replaceLine) {
            EXPECT_EQ(texts[0], question);
        }
        EXPECT_TRUE(texts.back().starts_with(c.away ? kNotKnownYet : kNotSaved)) << texts.back();
        if (!applied) {
            EXPECT_EQ(Lines(), before);
        }

        // Back: the next "Aceptar" finds what became of the save. Stored, it writes nothing
        // again; not stored, it saves the rows, asking again.
        relay_->RefuseConnections(false);
        boxes_->boxes().QueueAnswer(true);
        const std::vector<std::string> found = Lines();
        EXPECT_EQ(Aceptar(), app::mrOk);
        const std::vector<std::string> after = boxes_->Texts();
        const std::size_t asked = applied ? 0 : questions;
        EXPECT_EQ(after.size(), texts.size() + asked);
        if (asked > 0 && after.size() == texts.size() + asked) {
            EXPECT_EQ(after.back(), question);
        }
        if (applied) {
            EXPECT_EQ(Lines(), found);
        }
        EXPECT_EQ(numbers(), stored);
        EXPECT_EQ(Masters(), 2);
    }
}

// "Modificar" of a container that has neither a line nor a master record (state 4), its commit
// cut: a lost answer is found stored (the row turns correct and "Modificar" has nothing more to
// do); a COMMIT that never reached the server is said not saved and the next "Modificar" stores
// the line and the record once; while the server stays away it is not known, and the next
// "Modificar" looks first: its own line is not written again, another workstation's line under
// the key it took is not taken for it, and when that line is of the same container (the other
// workstation repaired it meanwhile) no second line is stored.
TEST_F(ConfirmacionPerdidaMariaDB, ModificarOfTheValidatedListStoresTheLineAndTheMasterRecordOnce) {
    const std::string number = listatest::Numero("TGHU", 5);
    const std::string other = listatest::Numero("MSCU", 1);
    struct Case {
        const char* what;
        AtCommit cut;
        bool away;
        std::string first;  // the start of the first message; "" none
        std::string otherStores;  // the number another workstation stores under the key taken; "" none
    };
    const Case cases[] = {
        {"answer lost", AtCommit::LoseAnswer, false, "", ""},
        {"commit dropped", AtCommit::Drop, false, kNotSaved, ""},
        {"answer lost, server away", AtCommit::LoseAnswer, true, kNotKnownYet, ""},
        {"commit dropped, server away, key taken", AtCommit::Drop, true, kNotKnownYet, other},
        {"commit dropped, server away, the container repaired elsewhere", AtCommit::Drop, true, kNotKnownYet, number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        direct_.Execute("delete from cntdescarga");
        direct_.Execute("delete from cntmaestro");
        convalidada_.reset();
        boxes_->boxes().Clear();
        Entrada(number);
        ASSERT_EQ(Estado(), app::kCntNoExiste);

        relay_->NextCommit(c.cut, c.away);
        Modificar(true);
        EXPECT_TRUE(relay_->CommitCut());
        if (c.first.empty()) {
            EXPECT_TRUE(boxes_->Texts().empty()) << boxes_->Texts().front();
            EXPECT_EQ(Estado(), app::kCntCorrecto);
            // Nothing is left to correct.
            Modificar(false);
        } else {
            ASSERT_EQ(boxes_->Texts().size(), 1u);
            EXPECT_TRUE(boxes_->Texts()[0].starts_with(c.first)) << boxes_->Texts()[0];
            EXPECT_EQ(Estado(), app::kCntNoExiste);
        }
        int expectedState = app::kCntCorrecto;
        if (c.away) {
            // Still away: still not known, and the line dialog does not open.
            Modificar(false);
            ASSERT_EQ(boxes_->Texts().size(), 2u);
            EXPECT_TRUE(boxes_->Texts()[1].starts_with(kNotKnownYet)) << boxes_->Texts()[1];
            if (!c.otherStores.empty()) {
                // The other workstation's seals differ from the row's.
                direct_.Execute("insert into cntdescarga (id, manifiesto, numero, indicador, precinto01, precinto02) "
                                "values (1, " + std::to_string(manifest_) + ", '" + c.otherStores + "', 1, 'Q1', 'Q2')");
                direct_.Execute("insert into cntmaestro (id, descr) values (1, '" + c.otherStores + "')");
            }
            relay_->RefuseConnections(false);
            if (c.otherStores == other) {
                Modificar(true);
                EXPECT_EQ(boxes_->Texts().size(), 2u) << boxes_->Texts().back();
            } else if (c.otherStores == number) {
                Modificar(true);
                ASSERT_EQ(boxes_->Texts().size(), 3u);
                EXPECT_EQ(boxes_->Texts()[2],
                          "El contenedor " + number + " ya está en el manifiesto; no se grabó otra línea.");
                expectedState = app::kPrecintosDiferentes;
            } else {
                Modificar(false);
                ASSERT_EQ(boxes_->Texts().size(), 3u);
                EXPECT_EQ(boxes_->Texts()[2], "La corrección anterior del contenedor " + number + " quedó guardada.");
            }
        } else if (c.cut == AtCommit::Drop) {
            EXPECT_TRUE(Lines().empty());
            EXPECT_TRUE(MasterRecords().empty());
            Modificar(true);
            EXPECT_EQ(boxes_->Texts().size(), 1u) << boxes_->Texts().back();
        }
        EXPECT_EQ(Estado(), expectedState);
        if (c.otherStores == other) {
            EXPECT_EQ(Lines(), (std::vector<std::string>{"1=" + other + ":1", "2=" + number + ":1"}));
            EXPECT_EQ(MasterRecords(), (std::vector<std::string>{"1=" + other, "2=" + number}));
        } else {
            EXPECT_EQ(Lines(), std::vector<std::string>{"1=" + number + ":1"});
            EXPECT_EQ(MasterRecords(), std::vector<std::string>{"1=" + number});
        }
    }
}

// "Navelos" > "Nuevo" of a call whose manifest is there: its COMMIT dropped while the server
// stays away. Meanwhile another workstation stores the same call arriving another day under the
// key this one took: when the server is back, "Nuevo" again stores the operator's call.
TEST_F(ConfirmacionPerdidaMariaDB, NuevaEscalaDoesNotTakeAnotherWorkstationsCallArrivingAnotherDay) {
    Window();  // the program's objects, before any commit is cut
    direct_.Execute("insert into armadores (idArmador, NombreArmador) values (1, 'MSC')");
    direct_.Execute("insert into servicios (idServicio, NombreServicio) values (1, 'SAEC')");
    const std::vector<std::string> before = Calls();
    ASSERT_EQ(before.size(), 1u);
    const std::string manifest = std::to_string(manifest_);
    relay_->NextCommit(AtCommit::Drop, true);
    NuevaEscala(kVoyage, "15/03/2024");
    ASSERT_EQ(boxes_->Texts().size(), 1u);
    EXPECT_TRUE(boxes_->Texts()[0].starts_with(kNotKnownYet)) << boxes_->Texts()[0];
    direct_.Execute("insert into navelos (idBarco, IDNombreBarco, idArmador, idServicio, Viaje, FchLlegadaEstimada, "
                    "NumCiep, IDManifiesto, status, Tipo, Recinto, ViajeANP) values (2, " + std::to_string(VesselKey()) +
                    ", 1, 1, '" + kVoyage + "', '2024-03-20', '20100123', " + manifest + ", 0, 0, 1002, '45')");
    relay_->RefuseConnections(false);
    NuevaEscala(kVoyage, "15/03/2024");
    EXPECT_EQ(boxes_->Texts().size(), 1u) << boxes_->Texts().back();
    EXPECT_EQ(Calls(), (std::vector<std::string>{before[0], "2=" + kVoyage + ":20/03:" + manifest,
                                                 "3=" + kVoyage + ":15/03:" + manifest}));
}

// "Nuevo" of a call with a manifest of its own saves the manifest, then the call. Cut at either
// commit, the message says what is known of each (a manifest found stored lets the call go on),
// and "Nuevo" again with the same data leaves one manifest and one call.
TEST_F(ConfirmacionPerdidaMariaDB, NuevaEscalaWithANewManifestSaysWhatIsKnownAndNuevoAgainCompletesIt) {
    Window();  // the program's objects, before any commit is cut
    direct_.Execute("insert into armadores (idArmador, NombreArmador) values (1, 'MSC')");
    direct_.Execute("insert into servicios (idServicio, NombreServicio) values (1, 'SAEC')");
    const std::string voyage = "200W";
    struct Case {
        const char* what;
        AtCommit cut;
        bool away;
        int passFirst;      // 0: the manifest's commit is cut, 1: the call's
        std::string first;  // the start of the message; "" none
        bool manifestStored;
        bool callStored;
    };
    const Case cases[] = {
        {"manifest's answer lost", AtCommit::LoseAnswer, false, 0, "", true, true},
        {"manifest's commit dropped", AtCommit::Drop, false, 0, kNotSaved, false, false},
        {"manifest's answer lost, server away", AtCommit::LoseAnswer, true, 0,
         "Se perdió la conexión con la base de datos; la escala no se guardó y no se sabe si su manifiesto se guardó",
         true, false},
        {"call's commit dropped", AtCommit::Drop, false, 1,
         "Se perdió la conexión con la base de datos; la escala no se guardó, pero su manifiesto sí. \"Nuevo\" con los "
         "mismos datos completa la escala con ese manifiesto.\n",
         true, false},
        {"call's answer lost, server away", AtCommit::LoseAnswer, true, 1,
         "Se perdió la conexión con la base de datos; su manifiesto se guardó, pero no se sabe si la escala se guardó",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        direct_.Execute("delete from navelos where Viaje = '" + voyage + "'");
        direct_.Execute("delete from manifiestos where nroviaje = '" + voyage + "'");
        boxes_->boxes().Clear();
        relay_->NextCommit(c.cut, c.away, c.passFirst);
        NuevaEscala(voyage, "15/03/2024");
        EXPECT_TRUE(relay_->CommitCut());
        if (c.first.empty()) {
            EXPECT_TRUE(boxes_->Texts().empty()) << boxes_->Texts().front();
        } else {
            ASSERT_EQ(boxes_->Texts().size(), 1u);
            EXPECT_TRUE(boxes_->Texts()[0].starts_with(c.first)) << boxes_->Texts()[0];
        }
        EXPECT_EQ(ManifestsOf(voyage).size(), c.manifestStored ? 1u : 0u);
        EXPECT_EQ(testsupport::QueryColumn(direct_, "select idBarco from navelos where Viaje = '" + voyage + "'").size(),
                  c.callStored ? 1u : 0u);

        relay_->RefuseConnections(false);
        // Saved as any call: the operator has nothing to do again.
        if (!c.first.empty()) {
            NuevaEscala(voyage, "15/03/2024");
            EXPECT_EQ(boxes_->Texts().size(), 1u) << boxes_->Texts().back();
        }
        const std::vector<std::string> manifests = ManifestsOf(voyage);
        ASSERT_EQ(manifests.size(), 1u);
        EXPECT_EQ(testsupport::QueryColumn(direct_, "select concat(Viaje, ':', IDManifiesto) from navelos where Viaje = '" +
                                                        voyage + "'"),
                  std::vector<std::string>{voyage + ":" + manifests[0]});
    }
}

// "Enviar DNA" after customs accepted the list: the marking of the sent lines (an alta and a
// baja) loses its COMMIT. Found marked, it is an accepted send as any other; found unmarked, the
// message says no line was marked; while the server stays away, that it is not known.
TEST_F(ConfirmacionPerdidaMariaDB, MarkingOfTheLinesCustomsAcceptedSaysWhatIsKnown) {
    const std::string m = std::to_string(manifest_);
    domain::ListaCnt lista(foundation::DBCarga()->DatabaseName(), db_->objetos().linea);
    struct Case {
        const char* what;
        AtCommit cut;
        bool away;
        std::string message;  // the start of the message; "" none
        std::vector<std::string> stored;
    };
    const std::vector<std::string> marked = {"1:", "0:A"};
    const std::vector<std::string> unmarked = {"0:A", "1:B"};
    const Case cases[] = {
        {"answer lost", AtCommit::LoseAnswer, false, "", marked},
        {"commit dropped", AtCommit::Drop, false,
         "La DNA acepto la lista, pero no se pudo registrar en la base de datos local; ninguna linea quedo marcada: "
         "Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó.\n",
         unmarked},
        {"answer lost, server away", AtCommit::LoseAnswer, true,
         "La DNA acepto la lista, pero se perdio la conexion con la base de datos local al registrarla: no se sabe si "
         "las lineas enviadas quedaron marcadas. Pulse \"Buscar\"",
         marked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relay_->RefuseConnections(false);
        direct_.Execute("delete from cntdescarga");
        direct_.Execute("insert into cntdescarga (id, manifiesto, numero, indicador, numerado, operacion) values "
                        "(1, " + m + ", 'TGHU-000005-3', 1, 0, 'A'), (2, " + m + ", 'MSCU-000001-2', 1, 1, 'B')");
        lista.Cargar(manifest_);
        ASSERT_EQ(lista.Count(), 2);
        for (int i = 0; i < lista.Count(); ++i) lista.Contenedor(i).seleccionado = true;
        relay_->NextCommit(c.cut, c.away);
        std::string message;
        try {
            app::ActualizarAceptadas(lista);
        } catch (const std::exception& error) {
            message = app::MensajeRegistroFallido(error);
        }
        EXPECT_TRUE(relay_->CommitCut());
        EXPECT_TRUE(message.starts_with(c.message) && message.empty() == c.message.empty()) << message;
        EXPECT_EQ(testsupport::QueryColumn(direct_, "select concat(numerado, ':', operacion) from cntdescarga order by id"),
                  c.stored);
    }
}

}  // namespace
