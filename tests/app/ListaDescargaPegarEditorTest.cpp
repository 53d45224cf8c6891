// The paste commands of the container list editor driven through the dialog, up to what
// "Aceptar" stores: a shipping line's sheet pasted with "Pegar" and pasted again later with
// "Pegar Modificaciones" keeps one row and one stored line of each container, whether the sheet
// writes the numbers with hyphens, without them or in lower case; lines other software stored
// without hyphens are changed by a sheet of the same containers. On the embedded default and on
// the shared server.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "FlowTestSupport.h"
#include "ListaDescargaDb.h"
#include "app/Dialogs.h"
#include "app/FormListaDescarga.h"
#include "platform/Shell.h"
#include "support/OdbcSandbox.h"

namespace {

namespace fs = std::filesystem;
using app::TfrmListaDescarga;

const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";

// One sheet line: the number in field 2, a seal in field 6, known places.
std::string Linea(const std::string& number, const std::string& seal) {
    return "1\t" + number + "\t22G1\t12500\t2300\t" + seal + "\t\tCONSIG\tMSC\t\tUY MVD\tBR SSZ\tAR BUE\t\tOBS\tNO\r\n";
}

std::vector<std::string> Column(QTreeWidget* list, int column) {
    std::vector<std::string> cells;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        cells.push_back(list->topLevelItem(r)->text(column).toStdString());
    }
    return cells;
}

class PegarEnEditor : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        apptest::Application();
        boxes_ = std::make_unique<apptest::ScriptedBoxes>();
        db_ = std::make_unique<listatest::ListaDb>(true, GetParam());
        previousRunner_ = platform::SetProcessRunner(runner_);
        if (const char* tmp = std::getenv("TMPDIR")) previousTmp_ = tmp;
        fs::create_directories(db_->sandbox().dir() + "/tmp");
        ::setenv("TMPDIR", (db_->sandbox().dir() + "/tmp").c_str(), 1);
        manifest_ = db_->AddManifest(kVessel, kVoyage, 0, 7);
        listatest::Objetos& o = db_->objetos();
        form_ = std::make_unique<TfrmListaDescarga>(
            app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri});
    }

    void TearDown() override {
        if (!db_) return;  // skipped
        form_.reset();
        if (previousRunner_) platform::SetProcessRunner(previousRunner_);
        if (previousTmp_.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", previousTmp_.c_str(), 1);
        }
        db_.reset();
        boxes_.reset();
        QGuiApplication::clipboard()->clear();
    }

    QTreeWidget* Llenos() { return apptest::Child<QTreeWidget>(form_.get(), "lvContenedores"); }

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

    void Portapapeles(const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); }

    // The manifest's lines as "numero:precinto01", in the order they were written.
    std::vector<std::string> Lineas() {
        const std::string text = GetParam() ? "concat(numero, ':', precinto01)" : "numero || ':' || precinto01";
        return db_->Column("select " + text + " from cntdescarga where manifiesto = " + std::to_string(manifest_) +
                           " order by id");
    }

    long long Maestros(const std::string& number) {
        return db_->Count("from cntmaestro where descr = '" + number + "'");
    }

    std::unique_ptr<apptest::ScriptedBoxes> boxes_;
    std::unique_ptr<listatest::ListaDb> db_;
    std::shared_ptr<platform::ScriptedProcessRunner> runner_ = std::make_shared<platform::ScriptedProcessRunner>();
    std::shared_ptr<platform::ProcessRunner> previousRunner_;
    std::string previousTmp_;
    int manifest_ = 0;
    std::unique_ptr<TfrmListaDescarga> form_;
};

// "Pegar" of a sheet, then "Pegar Modificaciones" of the same sheet with one seal corrected: the
// row of that container is changed and nothing is appended, and "Aceptar" stores one line and
// one master record of each container, without a question. A number whose check digit is wrong
// is asked about by "Pegar" (answered OK), kept as pasted and matched again as it stands.
TEST_P(PegarEnEditor, ASheetPastedAgainWithModificacionesChangesItsRows) {
    struct Hoja {
        const char* name;
        std::vector<std::string> pasted;    // field 2 of the three lines
        std::vector<std::string> captions;  // the rows "Pegar" gives
        std::size_t questions;              // check-digit questions of "Pegar"
    };
    const std::vector<std::string> valid{"TCLU-100014-8", "GESU-500001-3", "MSCU-123456-6"};
    const std::vector<Hoja> hojas{
        {"without hyphens", {"TCLU1000148", "GESU5000013", "MSCU1234566"}, valid, 0},
        {"with hyphens", {"TCLU-100014-8", "GESU-500001-3", "MSCU-123456-6"}, valid, 0},
        {"lower case", {"tclu1000148", "gesu-500001-3", "Mscu1234566"}, valid, 0},
        {"wrong check digit", {"TCLU1000147", "GESU5000013", "mscu-123456-7"},
         {"TCLU1000147", "GESU-500001-3", "MSCU-123456-7"}, 2},
    };
    for (const Hoja& hoja : hojas) {
        SCOPED_TRACE(hoja.name);
        boxes_->boxes().Clear();
        Buscar();
        std::string sheet;
        for (std::size_t i = 0; i < hoja.pasted.size(); ++i) sheet += Linea(hoja.pasted[i], "S" + std::to_string(i));
        Portapapeles(sheet);
        for (std::size_t q = 0; q < hoja.questions; ++q) boxes_->boxes().QueueAnswer(true);
        form_->Pegar1Click();
        ASSERT_EQ(Column(Llenos(), 0), hoja.captions);
        ASSERT_EQ(boxes_->boxes().shown().size(), hoja.questions);

        // The seal of the second container corrected.
        Portapapeles(Linea(hoja.pasted[0], "S0") + Linea(hoja.pasted[1], "CORREGIDO") + Linea(hoja.pasted[2], "S2"));
        form_->PegarModificaciones1Click();
        EXPECT_EQ(Column(Llenos(), 0), hoja.captions);
        EXPECT_EQ(Column(Llenos(), 4), (std::vector<std::string>{"S0", "CORREGIDO", "S2"}));
        EXPECT_EQ(Column(Llenos(), 2), std::vector<std::string>(3, "      12500.000"));

        EXPECT_EQ(Aceptar(), app::mrOk);
        EXPECT_EQ(boxes_->boxes().shown().size(), hoja.questions);  // the save asked nothing
        EXPECT_EQ(Lineas(), (std::vector<std::string>{hoja.captions[0] + ":S0", hoja.captions[1] + ":CORREGIDO",
                                                      hoja.captions[2] + ":S2"}));
        for (const std::string& number : hoja.captions) EXPECT_EQ(Maestros(number), 1) << number;
    }
}

// Lines stored without hyphens (by other software or an older version) are changed by a sheet of
// the same containers, whatever form the sheet writes; the row keeps the number as it was
// stored, and the save keeps one line of the container.
TEST_P(PegarEnEditor, ModificacionesMatchesALineStoredWithoutHyphens) {
    const std::string m = std::to_string(manifest_);
    db_->Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, precinto01, pol, pod, "
              "fdest) values (1, " + m + ", 'TCLU1000148', 1, '22G1', 100, 'VIEJO', 'UY MVD', 'BR SSZ', ''), (2, " +
              m + ", 'GESU-500001-3', 1, '22G1', 200, 'OTRO', 'UY MVD', 'BR SSZ', '')");
    for (const std::string pasted : {"TCLU-100014-8", "TCLU1000148", "tclu-100014-8", "tclu1000148"}) {
        SCOPED_TRACE(pasted);
        Buscar();
        const std::vector<std::string> loaded{"GESU-500001-3", "TCLU1000148"};
        ASSERT_EQ(Column(Llenos(), 0), loaded);
        Portapapeles(Linea(pasted, pasted));
        form_->PegarModificaciones1Click();
        EXPECT_EQ(Column(Llenos(), 0), loaded);
        EXPECT_EQ(Column(Llenos(), 4), (std::vector<std::string>{"OTRO", pasted}));
        EXPECT_EQ(Aceptar(), app::mrOk);
        EXPECT_TRUE(boxes_->Texts().empty());
        EXPECT_EQ(Lineas(), (std::vector<std::string>{"GESU-500001-3:OTRO", "TCLU1000148:" + pasted}));
    }
}

// "Pegar Adicional" of a valid number without hyphens gives the row of the form the list holds:
// beside the loaded line of the container it is one container twice, which the save names.
TEST_P(PegarEnEditor, AdicionalGivesAValidNumberItsHyphens) {
    db_->Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, precinto01, pol, pod, "
              "fdest) values (1, " + std::to_string(manifest_) +
              ", 'GESU-500001-3', 1, '22G1', 100, 'VIEJO', 'UY MVD', 'BR SSZ', '')");
    Buscar();
    Portapapeles(Linea("GESU5000013", "NUEVO") + Linea("gesu5000014", "MAL"));
    form_->PegarAdicional1Click();
    EXPECT_EQ(Column(Llenos(), 0), (std::vector<std::string>{"GESU-500001-3", "GESU-500001-3", "GESU5000014"}));
    EXPECT_TRUE(boxes_->Texts().empty());  // no number check, no question

    EXPECT_EQ(Aceptar(), app::mrNone);  // the repeated number is asked about; answered No
    ASSERT_EQ(boxes_->Texts().size(), 1u);
    EXPECT_NE(boxes_->Texts()[0].find("GESU-500001-3"), std::string::npos) << boxes_->Texts()[0];
    EXPECT_EQ(Lineas(), std::vector<std::string>{"GESU-500001-3:VIEJO"});
    boxes_->boxes().QueueAnswer(true);
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(Lineas(), (std::vector<std::string>{"GESU-500001-3:NUEVO", "GESU5000014:MAL"}));
}

INSTANTIATE_TEST_SUITE_P(Bases, PegarEnEditor, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& base) {
                             return std::string(base.param ? "MariaDB" : "SQLite");
                         });

}  // namespace
