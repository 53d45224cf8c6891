// A commit whose answer is lost with the connection, through a relay between the driver and the
// shared server that passes the COMMIT on and drops its answer (the server applied it), or never
// passes it on (the server rolls back), and may then refuse connections (the server seems still
// away). "Nombres" > "Nuevo" and the list editor's "Aceptar" find out what became of their save
// before they say anything, and never store twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QTreeWidget>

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
#include "app/FormListaDescarga.h"
#include "app/Unit1.h"
#include "app/objetos.h"
#include "domain/b_NombreBarco.h"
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
    // "Buscar", then "Pegar" of the numbers into the full list.
    void BuscarYPegar(const std::vector<std::string>& numbers) {
        apptest::Pick(Form().get(), "cboNombreBarco", kVessel);
        apptest::Pick(form_.get(), "cboViaje", kVoyage);
        apptest::Pick(form_.get(), "tipo", "DESCARGA");
        apptest::Click(form_.get(), "SpeedButton1");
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

    std::unique_ptr<CommitRelay> relay_;
    std::unique_ptr<listatest::ListaDb> db_;
    platform::odbc::Connection direct_;
    int manifest_ = 0;
    std::unique_ptr<apptest::ScriptedBoxes> boxes_;
    std::unique_ptr<app::TForm1> window_;
    TfrmListaDescargaPtr form_;
};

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

}  // namespace
