// The validated-list entry on manifests whose lines other software stored: a number held by a
// line the lists show and by a line neither list shows beside it, numbers stored in lower case or
// with blanks around. The entry's check, "Aceptar" and the look-up of "Modificar" work on the line
// the lists show and take numbers as the list editor takes them. On the embedded default and on
// the shared server.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ListaDescargaDb.h"
#include "app/CambioPrecintosDatos.h"
#include "app/ListaGuardada.h"
#include "support/OdbcSandbox.h"

namespace {

const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";

class ConvalidadaOtrasLineas : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        db_ = std::make_unique<listatest::ListaDb>(true, GetParam());
        manifest_ = db_->AddManifest(kVessel, kVoyage, 0, 7);
        m_ = std::to_string(manifest_);
    }

    // Lines as other software stores them: (id, numero, indicador, precinto01, precinto02).
    void Store(const std::vector<std::string>& lines) {
        for (const std::string& values : lines) {
            db_->Exec("insert into cntdescarga (id, numero, indicador, precinto01, precinto02, manifiesto, tamano, "
                      "pol, pod) values " + values.substr(0, values.size() - 1) + ", " + m_ +
                      ", '22G1', 'UY MVD', 'BR SSZ')");
        }
    }

    // Every column of the line of that key, NULL told apart from empty.
    std::vector<std::string> Line(int id) { return db_->Row("select * from cntdescarga where id = " + std::to_string(id)); }
    std::vector<std::string> Keys() {
        return db_->Column("select id from cntdescarga where manifiesto = " + m_ + " order by id");
    }

    int Judge(const std::string& number, const std::string& seal1, const std::string& seal2) {
        listatest::Objetos& o = db_->objetos();
        return app::JuzgarFila(o.linea, o.maestro, app::FilaConvalidada{number, seal1, seal2, true, 0}, manifest_);
    }

    std::unique_ptr<listatest::ListaDb> db_;
    int manifest_ = 0;
    std::string m_;
};

// The manifest holds the number twice: first a line neither list shows (indicador 2), then the
// line of the full list. The entry judges the list's line; "Aceptar" stores the new seals there
// and leaves the hidden line as it was, so the editor shows the container once.
TEST_P(ConvalidadaOtrasLineas, TheEntryJudgesAndStoresTheLineTheListsShowNotAHiddenLineBesideIt) {
    Store({"(2000, 'MSCU-000101-1', 2, 'HX', 'HY')", "(2001, 'MSCU-000101-1', 1, 'LA', 'LB')"});
    const std::vector<std::string> hidden = Line(2000);
    EXPECT_EQ(Judge("MSCU-000101-1", "LA", "LB"), app::kCntCorrecto);
    EXPECT_EQ(Judge("MSCU-000101-1", "HX", "HY"), app::kPrecintosDiferentes);

    std::vector<app::FilaConvalidada> rows{{"MSCU-000101-1", "NA", "NB", true, 0}};
    rows[0].estado = Judge(rows[0].numero, rows[0].precinto1, rows[0].precinto2);
    ASSERT_EQ(rows[0].estado, app::kPrecintosDiferentes);
    const app::ResultadoAceptar result = app::AceptarConvalidada(db_->objetos().linea, rows, manifest_);
    EXPECT_EQ(result.filaConError, std::nullopt);
    EXPECT_EQ(rows[0].estado, app::kCntCorrecto);
    EXPECT_EQ(db_->Row("select precinto01, precinto02, indicador from cntdescarga where id = 2001"),
              (std::vector<std::string>{"NA", "NB", "1"}));
    EXPECT_EQ(Line(2000), hidden);

    platform::ListItems full;
    db_->objetos().linea.LlenarLista(full, manifest_, 1);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].caption, "MSCU-000101-1");
    EXPECT_EQ(full[0].subItems[3], "NA");
}

// Lines stored by other software in lower case, with blanks around the number or without its
// hyphens, alone or beside a hidden line of the number: the entry finds the line the list editor
// would take for the typed number (the line the lists show when there is one), "Modificar" of a
// row judged before the line was there stores no second line, "Aceptar" stores the seals in that
// line and no other, and the next unchanged save of the list asks nothing about the number
// standing twice in the lists.
TEST_P(ConvalidadaOtrasLineas, NumbersAreComparedAsTheListEditorComparesThem) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // the line to be found has the seals LA/LB, any other HX/HY
        std::string typed;
        int found;           // the key of the line the entry works on
        bool hiddenBeside;   // a hidden line of the number stays: the save asks about it alone
        // The unchanged save, the question answered No. A number with blanks before it is longer
        // than the column of the master record: the save refuses it until it is corrected, as it
        // refuses any text too long to store.
        app::EstadoGrabacion save;
    };
    using app::EstadoGrabacion;
    const std::vector<Case> cases = {
        {"the list's line beside a hidden line stored first",
         {"(2000, 'MSCU-000101-1', 2, 'HX', 'HY')", "(2001, 'MSCU-000101-1', 1, 'LA', 'LB')"}, "MSCU-000101-1", 2001,
         true, EstadoGrabacion::Repetidos},
        {"the list's line in lower case beside a hidden line as typed",
         {"(2010, 'MSCU-000106-6', NULL, 'HX', 'HY')", "(2011, 'mscu-000106-6', 0, 'LA', 'LB')"}, "MSCU-000106-6", 2011,
         true, EstadoGrabacion::Repetidos},
        {"a list line in lower case", {"(2020, 'mscu-000103-3', 1, 'LA', 'LB')"}, "MSCU-000103-3", 2020, false,
         EstadoGrabacion::Grabada},
        {"a list line with a blank before", {"(2030, ' MSCU-000104-4', 1, 'LA', 'LB')"}, "MSCU-000104-4", 2030, false,
         EstadoGrabacion::DatoLargo},
        {"a list line with a blank after", {"(2040, 'MSCU-000105-5 ', 0, 'LA', 'LB')"}, "MSCU-000105-5", 2040, false,
         EstadoGrabacion::Grabada},
        {"a hidden line alone, lower case", {"(2050, 'casu-000002-3', 2, 'LA', 'LB')"}, "CASU-000002-3", 2050, false,
         EstadoGrabacion::Grabada},
        {"a hidden line alone, blanks around", {"(2060, '  CASU-000002-3 ', NULL, 'LA', 'LB')"}, "CASU-000002-3", 2060,
         false, EstadoGrabacion::DatoLargo},
        {"a hidden line alone, blanks after", {"(2065, 'CASU-000002-3  ', 2, 'LA', 'LB')"}, "CASU-000002-3", 2065, false,
         EstadoGrabacion::Grabada},
        {"a hidden line alone, as typed", {"(2070, 'CASU-000002-3', -1, 'LA', 'LB')"}, "CASU-000002-3", 2070, false,
         EstadoGrabacion::Grabada},
        // Older lines hold valid numbers without their hyphens; the typed number has them.
        {"a list line without hyphens", {"(2080, 'TCLU1000148', 1, 'LA', 'LB')"}, "TCLU-100014-8", 2080, false,
         EstadoGrabacion::Grabada},
        {"the list's line without hyphens, in lower case, beside a hidden line with them",
         {"(2090, 'TCLU-100014-8', 2, 'HX', 'HY')", "(2091, 'tclu1000148', 0, 'LA', 'LB')"}, "TCLU-100014-8", 2091,
         true, EstadoGrabacion::Repetidos},
        {"a hidden line alone without hyphens", {"(2095, 'TCLU1000148', 2, 'LA', 'LB')"}, "TCLU-100014-8", 2095, false,
         EstadoGrabacion::Grabada},
    };
    listatest::Objetos& o = db_->objetos();
    // A failed assertion ends its case alone.
    const auto check = [&](const Case& c) {
        db_->Exec("delete from cntdescarga");
        db_->Exec("delete from cntmaestro");
        Store(c.lines);
        std::vector<std::vector<std::string>> before;
        for (const std::string& key : Keys()) before.push_back(Line(std::stoi(key)));

        EXPECT_EQ(Judge(c.typed, "LA", "LB"), app::kCntCorrecto);
        EXPECT_EQ(Judge(c.typed, "HX", "HY"), app::kPrecintosDiferentes);

        // "Modificar" of a row judged "Contenedor No Existe" before other software stored the line.
        app::FilaConvalidada fila{c.typed, "LA", "LB", true, app::kCntNoExiste};
        app::CamposLineaDescarga campos;
        campos.numero = c.typed;
        campos.tipo = "22G1";
        campos.tipoElegido = true;
        campos.precinto1 = "LA";
        campos.precinto2 = "LB";
        EXPECT_EQ(app::GrabarCorreccion(o.linea, o.maestro, o.manif, campos, fila, manifest_),
                  "El contenedor " + c.typed + " ya está en el manifiesto; no se grabó otra línea.");
        EXPECT_EQ(fila.estado, app::kCntCorrecto);
        EXPECT_EQ(db_->Count("from cntmaestro"), 0);
        std::vector<std::vector<std::string>> now;
        for (const std::string& key : Keys()) now.push_back(Line(std::stoi(key)));
        EXPECT_EQ(now, before);

        // "Aceptar" of new seals, the container empty: they go into that line alone, whose other
        // columns (its number as other software stored it among them) stay.
        const std::string others = "select id, manifiesto, numero, tamano, pol, pod, precinto03, numerado, Booking "
                                   "from cntdescarga where id = " + std::to_string(c.found);
        const std::vector<std::string> foundBefore = db_->Row(others);
        std::vector<app::FilaConvalidada> rows{{c.typed, "NA", "NB", false, app::kPrecintosDiferentes}};
        EXPECT_EQ(app::AceptarConvalidada(o.linea, rows, manifest_).filaConError, std::nullopt);
        EXPECT_EQ(rows[0].estado, app::kCntCorrecto);
        EXPECT_EQ(db_->Row("select precinto01, precinto02, indicador from cntdescarga where id = " +
                           std::to_string(c.found)),
                  (std::vector<std::string>{"NA", "NB", "0"}));
        EXPECT_EQ(db_->Row(others), foundBefore);
        const std::vector<std::string> keys = Keys();
        EXPECT_EQ(keys.size(), before.size());
        for (std::size_t i = 0; i < keys.size() && i < before.size(); ++i) {
            if (std::stoi(keys[i]) != c.found) {
                EXPECT_EQ(Line(std::stoi(keys[i])), before[i]) << keys[i];
            }
        }

        // The list loaded and saved unchanged.
        platform::ListItems full;
        platform::ListItems empty;
        o.linea.LlenarLista(full, manifest_, 1);
        o.linea.LlenarLista(empty, manifest_, 0);
        const std::string firma = app::FirmaCargada(o.linea, manifest_, full, empty);
        std::vector<std::string> asked;
        app::ObjetosLista objetos = o.Lista();
        const app::ResultadoGrabacion saved = app::GrabarPreguntandoSiCambio(
            objetos, {kVessel, kVoyage, 0}, full, empty, firma, [&](const std::string& question) {
                asked.push_back(question);
                return false;
            });
        EXPECT_EQ(saved.estado, c.save) << saved.mensaje;
        if (c.hiddenBeside) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].find("más de una vez en las listas"), std::string::npos) << asked[0];
            EXPECT_NE(asked[0].find("una línea que las listas no muestran: " + c.typed + "."), std::string::npos)
                << asked[0];
        } else {
            EXPECT_EQ(asked, std::vector<std::string>{});
            EXPECT_EQ(db_->Count("from cntdescarga"), static_cast<long long>(before.size()));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, ConvalidadaOtrasLineas, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& base) {
                             return std::string(base.param ? "MariaDB" : "SQLite");
                         });

}  // namespace
