// The list editor when the shared MariaDB server restarts under it: the save that finds the
// connection lost fails with nothing stored and the operator's rows kept; once the server is
// back the same "Aceptar" stores the whole list and "Buscar" works, and another workstation's
// connection comes back by itself with its data.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "FlowTestSupport.h"
#include "ListaDescargaDb.h"
#include "Puesto.h"
#include "app/Dialogs.h"
#include "app/FormListaDescarga.h"
#include "app/tablas.h"
#include "domain/b_NombreBarco.h"
#include "foundation/ADOConnectionEx.h"
#include "platform/Odbc.h"
#include "support/RestartableMariaDb.h"
#include "support/SqlQueries.h"

namespace {

using app::TfrmListaDescarga;

const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";

std::vector<std::string> Captions(QTreeWidget* list) {
    std::vector<std::string> captions;
    for (int r = 0; r < list->topLevelItemCount(); ++r) captions.push_back(list->topLevelItem(r)->text(0).toStdString());
    return captions;
}

std::string ClipboardLine(const std::string& number) {
    return "1\t" + number + "\t22G1\t12500\t2300\tS1\tS2\tCONSIG\tMSC\t\tUY MVD\tBR SSZ\tAR BUE\t\tOBS\tNO\r\n";
}

// The other workstation: its own connection to the cargo database, made before the restart.
struct OtroPuesto {
    explicit OtroPuesto(const std::string& dsn) : conexion(apptest::Puesto::Open(dsn)) {}
    // Opened before the object that borrows it.
    std::unique_ptr<foundation::TADOConnectionEx> conexion;
    domain::NombreBarco nombreBarco{*conexion};

    void GrabarNombre(const std::string& name) {
        nombreBarco.Limpiar();
        nombreBarco.nombre = name;
        nombreBarco.Grabar();
    }
};

class ListaDescargaReconexionMariaDB : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        server_ = std::make_unique<testsupport::RestartableMariaDb>();
        ASSERT_TRUE(server_->started()) << server_->failure();
        apptest::Application();
        boxes_ = std::make_unique<apptest::ScriptedBoxes>();
        db_ = std::make_unique<listatest::ListaDb>(true, true);
        manifest_ = db_->AddManifest(kVessel, kVoyage, 0, 7);
        otro_ = std::make_unique<OtroPuesto>(db_->cargoDsn());
        listatest::Objetos& o = db_->objetos();
        form_ = std::make_unique<TfrmListaDescarga>(
            app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri});
    }

    void TearDown() override {
        form_.reset();
        otro_.reset();
        db_.reset();
        boxes_.reset();
        server_.reset();
        QGuiApplication::clipboard()->clear();
    }

    void Buscar() {
        apptest::Pick(form_.get(), "cboNombreBarco", kVessel);
        apptest::Pick(form_.get(), "cboViaje", kVoyage);
        apptest::Pick(form_.get(), "tipo", "DESCARGA");
        apptest::Click(form_.get(), "SpeedButton1");
    }

    int Aceptar() {
        form_->SetModalResult(app::mrNone);
        apptest::Click(form_.get(), "BitBtn1");
        return form_->ModalResult();
    }

    // Read over a connection of its own, so that no read of the test reconnects the editor's.
    std::vector<std::string> Stored(const std::string& sql) {
        platform::odbc::Connection check;
        check.Open(db_->cargoDsn(), "", "");
        return testsupport::QueryColumn(check, sql);
    }
    std::vector<std::string> StoredLines() {
        return Stored("select numero from cntdescarga where manifiesto = " + std::to_string(manifest_) +
                      " order by numero");
    }

    std::unique_ptr<testsupport::RestartableMariaDb> server_;
    std::unique_ptr<apptest::ScriptedBoxes> boxes_;
    std::unique_ptr<listatest::ListaDb> db_;
    int manifest_ = 0;
    std::unique_ptr<OtroPuesto> otro_;
    std::unique_ptr<TfrmListaDescarga> form_;
};

TEST_F(ListaDescargaReconexionMariaDB, TheSaveThatFindsTheServerGoneIsKeptAndSavedOnceItIsBack) {
    otro_->GrabarNombre("OTRO PUESTO");
    Buscar();
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        ClipboardLine("TGHU0000013") + ClipboardLine("HLXU1111119") + ClipboardLine("MSCU1234566")));
    form_->Pegar1Click();
    QTreeWidget* llenos = apptest::Child<QTreeWidget>(form_.get(), "lvContenedores");
    std::vector<std::string> rows = Captions(llenos);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_TRUE(boxes_->Texts().empty());

    // The server stops: the save fails and says so, the dialog stays with the rows.
    server_->Stop();
    EXPECT_EQ(Aceptar(), app::mrNone);
    ASSERT_EQ(boxes_->Texts().size(), 1u);
    EXPECT_EQ(Captions(llenos), rows);
    // While it is down each "Aceptar" tries to connect again and says that it could not.
    EXPECT_EQ(Aceptar(), app::mrNone);
    ASSERT_EQ(boxes_->Texts().size(), 2u);
    EXPECT_NE(boxes_->Texts()[1].find("No se pudo volver a conectar"), std::string::npos) << boxes_->Texts()[1];
    EXPECT_EQ(Captions(llenos), rows);

    server_->Start();
    EXPECT_TRUE(StoredLines().empty());  // nothing of the failed saves

    // The same "Aceptar" now stores the whole list and closes.
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(boxes_->Texts().size(), 2u) << boxes_->Texts().back();
    std::vector<std::string> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(StoredLines(), sorted);

    // "Buscar" reads the stored list.
    llenos->clear();
    Buscar();
    EXPECT_EQ(boxes_->Texts().size(), 2u);
    std::vector<std::string> found = Captions(llenos);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, sorted);

    // The other workstation's connection was cut as well; in this process the editor's loss
    // made it look first, so it connects again without failing. What it stored before the
    // restart is there.
    otro_->GrabarNombre("OTRO PUESTO 2");
    EXPECT_EQ(Stored("select NombreBarco from NOMBRESNAVELOS where NombreBarco like 'OTRO PUESTO%' order by 1"),
              (std::vector<std::string>{"OTRO PUESTO", "OTRO PUESTO 2"}));
}

}  // namespace
