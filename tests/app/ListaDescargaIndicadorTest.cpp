// Lines whose `indicador` is neither 0 nor 1 (NULL, 2, -1, as other software and older versions
// left them) show in neither list of the editor: the list save neither deletes nor rewrites them
// unless a row of the lists holds their number, and the check for lines stored since loading
// covers them. On the embedded default and on the shared server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListaDescargaDb.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "app/ListaGuardada.h"
#include "support/OdbcSandbox.h"

namespace {

using app::EstadoGrabacion;
using listatest::Fila;
using platform::ListItems;

const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";

class LineasFueraDeListas : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        db_ = std::make_unique<listatest::ListaDb>(true, GetParam());
        manifest_ = db_->AddManifest(kVessel, kVoyage, 0, 7);
        const std::string m = std::to_string(manifest_);
        db_->Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, pol, pod) values "
                  "(3, " + m + ", 'MSCU-000001-1', 1, '22G1', 100, 'UY MVD', 'BR SSZ'), "
                  "(4, " + m + ", 'MSCU-000004-4', 0, '22G1', 0, 'UY MVD', 'BR SSZ'), "
                  "(9, " + m + ", 'MSCU-000002-2', NULL, '22G1', 900, 'UY MVD', 'BR SSZ'), "
                  "(15, " + m + ", 'MSCU-000003-3', 2, '22G1', 1500, 'UY MVD', 'BR SSZ'), "
                  "(16, " + m + ", 'MSCU-000005-5', -1, '45G1', 1600, 'UY MVD', 'BR SSZ')");
    }

    // "Buscar": both lists and the signature the editor keeps.
    void Buscar() {
        full_.clear();
        empty_.clear();
        db_->objetos().linea.LlenarLista(full_, manifest_, 1);
        db_->objetos().linea.LlenarLista(empty_, manifest_, 0);
        firma_ = app::FirmaCargada(db_->objetos().linea, manifest_, full_, empty_);
    }

    // "Aceptar"; `answer` is the operator's answer to the question about lines stored since.
    app::ResultadoGrabacion Aceptar(bool answer = false) {
        app::ObjetosLista objetos = db_->objetos().Lista();
        return app::GrabarPreguntandoSiCambio(objetos, {kVessel, kVoyage, 0}, full_, empty_, firma_,
                                              [&](const std::string&) {
                                                  ++questions_;
                                                  return answer;
                                              });
    }

    std::vector<std::string> Stored() {
        return db_->Column("select numero from cntdescarga where manifiesto = " + std::to_string(manifest_) +
                           " order by numero, id");
    }
    // Every column of the lines neither list shows, key included.
    std::vector<std::string> Outside() {
        std::vector<std::string> rows;
        for (const std::string& id : db_->Column("select id from cntdescarga where manifiesto = " +
                                                 std::to_string(manifest_) +
                                                 " and (indicador is null or indicador not in (0, 1)) order by id")) {
            std::string text;
            for (const std::string& value : db_->Row("select * from cntdescarga where id = " + id)) text += value + "|";
            rows.push_back(text);
        }
        return rows;
    }

    std::unique_ptr<listatest::ListaDb> db_;
    int manifest_ = 0;
    ListItems full_;
    ListItems empty_;
    std::string firma_;
    int questions_ = 0;
};

TEST_P(LineasFueraDeListas, AnUnchangedSaveKeepsThemAsStored) {
    Buscar();
    ASSERT_EQ(full_.size(), 1u);
    ASSERT_EQ(empty_.size(), 1u);
    const std::vector<std::string> outside = Outside();
    ASSERT_EQ(outside.size(), 3u);

    const auto result = Aceptar();
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(Outside(), outside);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"MSCU-000001-1", "MSCU-000002-2", "MSCU-000003-3",
                                                  "MSCU-000004-4", "MSCU-000005-5"}));
}

// A list row whose number a line outside the lists holds would put the container twice in the
// manifest: the save asks first, in the question about numbers repeated in the lists. No stores
// nothing; Sí stores one line of each such number, from the lists (the last row of it), and
// leaves the lines outside the lists with other numbers as stored.
TEST_P(LineasFueraDeListas, ARowOfTheNumberOfALineOutsideTheListsReplacesItAfterTheQuestion) {
    Buscar();
    const std::vector<std::string> outside = Outside();
    full_.push_back(Fila("MSCU-000002-2", {"22G1", "2000", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    empty_.push_back(Fila("mscu-000002-2", {"22G1", "2500", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    empty_.push_back(Fila("mscu-000003-3", {"22G1", "3000", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    const std::vector<std::string> before = Stored();
    const std::string question =
        "Estos contenedores figuran más de una vez en las listas: MSCU-000002-2.\n"
        "Al grabar queda una sola línea de cada uno, con los datos de la última.\n\n"
        "Estos contenedores tienen en el manifiesto una línea que las listas no muestran: MSCU-000002-2, "
        "MSCU-000003-3.\nAl grabar, esa línea se reemplaza por la fila de la lista.\n\n¿Desea grabar?";

    auto result = Aceptar(false);
    EXPECT_EQ(result.estado, EstadoGrabacion::Repetidos);
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(result.mensaje, question);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Outside(), outside);

    questions_ = 0;
    result = Aceptar(true);
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"MSCU-000001-1", "MSCU-000002-2", "MSCU-000003-3",
                                                  "MSCU-000004-4", "MSCU-000005-5"}));
    const std::string m = std::to_string(manifest_);
    const auto line = [&](const std::string& number) {
        return db_->Row("select indicador, pesobruto from cntdescarga where manifiesto = " + m + " and numero = '" +
                        number + "'");
    };
    EXPECT_EQ(line("MSCU-000002-2"), (std::vector<std::string>{"0", "2500"}));
    EXPECT_EQ(line("MSCU-000003-3"), (std::vector<std::string>{"0", "3000"}));
    // The line outside the lists of another number is as it was.
    ASSERT_EQ(outside.size(), 3u);
    EXPECT_EQ(Outside(), std::vector<std::string>{outside[2]});

    // Saved again, nothing stands twice: no question.
    Buscar();
    questions_ = 0;
    ASSERT_EQ(Aceptar().estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(questions_, 0);
}

// Only a number of a line outside the lists (letter case and blanks aside): the question names
// that alone.
TEST_P(LineasFueraDeListas, TheQuestionNamesOnlyWhatStandsTwice) {
    Buscar();
    full_.push_back(Fila("mscu-000005-5 ", {"45G1", "1700", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    std::vector<std::string> asked;
    app::ObjetosLista objetos = db_->objetos().Lista();
    const auto result = app::GrabarPreguntandoSiCambio(objetos, {kVessel, kVoyage, 0}, full_, empty_, firma_,
                                                       [&](const std::string& question) {
                                                           asked.push_back(question);
                                                           return true;
                                                       });
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(asked, std::vector<std::string>{"Estos contenedores tienen en el manifiesto una línea que las listas no "
                                              "muestran: MSCU-000005-5.\nAl grabar, esa línea se reemplaza por la fila "
                                              "de la lista.\n\n¿Desea grabar?"});
    EXPECT_EQ(db_->Column("select pesobruto from cntdescarga where manifiesto = " + std::to_string(manifest_) +
                          " and numero like '%000005-5%'"),
              std::vector<std::string>{"1700"});
    EXPECT_EQ(Outside().size(), 2u);
}

// While the question is open another program stores a line outside the lists with the number of
// another row: the save does not replace it on the first answer, but asks again naming it.
TEST_P(LineasFueraDeListas, ANumberThatStandsTwiceOnlySinceTheQuestionIsAskedAboutAgain) {
    Buscar();
    empty_.push_back(Fila("MSCU-000003-3", {"22G1", "3000", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    const std::string m = std::to_string(manifest_);
    std::vector<std::string> asked;
    app::ObjetosLista objetos = db_->objetos().Lista();
    const auto result = app::GrabarPreguntandoSiCambio(
        objetos, {kVessel, kVoyage, 0}, full_, empty_, firma_, [&](const std::string& question) {
            if (asked.empty()) {
                db_->Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (41, " + m +
                          ", 'MSCU-000004-4', 2)");
            }
            asked.push_back(question);
            return true;
        });
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    ASSERT_EQ(asked.size(), 3u);  // the numbers, the lines stored meanwhile, the numbers again
    EXPECT_NE(asked[0].find("no muestran: MSCU-000003-3.\n"), std::string::npos) << asked[0];
    EXPECT_EQ(asked[1], app::kPreguntaListaCambiada);
    EXPECT_NE(asked[2].find("no muestran: MSCU-000003-3, MSCU-000004-4.\n"), std::string::npos) << asked[2];
    EXPECT_EQ(Stored(), (std::vector<std::string>{"MSCU-000001-1", "MSCU-000002-2", "MSCU-000003-3",
                                                  "MSCU-000004-4", "MSCU-000005-5"}));
}

// A line or a row without a number (NULL, empty, only blanks and control characters) names no
// container: it stands twice with nothing. Lines outside the lists without a number, with their
// seals, booking assignment and customs state, stay as stored whatever rows without a number the
// lists hold; the save neither asks about them nor refuses, and stores each row without a number
// as a line of its own. A number that does stand twice is still asked about, alone.
TEST_P(LineasFueraDeListas, ALineWithoutANumberStandsTwiceWithNothing) {
    const std::string m = std::to_string(manifest_);
    db_->Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pol, pod) values "
              "(20, " + m + ", NULL, 1, '22G1', 'UY MVD', 'BR SSZ'), "
              "(21, " + m + ", '', 0, '22G1', 'UY MVD', 'BR SSZ')");
    db_->Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, precinto01, precinto02, Booking, "
              "LineaBooking, numerado, operacion, transito) values "
              "(22, " + m + ", NULL, NULL, '22G1', 'S22', 'T22', 5, 2, 1, 'A', 1), "
              "(23, " + m + ", '', 2, '45G1', 'S23', 'T23', 6, 1, 1, 'M', 0), "
              "(24, " + m + ", ' \t', -1, '22G1', 'S24', '', 7, 3, 0, 'B', 0), "
              "(25, " + m + ", NULL, 2, '', NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    const std::string listLines = "from cntdescarga where manifiesto = " + m + " and indicador in (0, 1)";

    Buscar();
    ASSERT_EQ(full_.size(), 2u);
    ASSERT_EQ(empty_.size(), 2u);
    const std::vector<std::string> outside = Outside();
    ASSERT_EQ(outside.size(), 7u);

    // Unchanged.
    auto result = Aceptar();
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(Outside(), outside);
    EXPECT_EQ(db_->Count(listLines), 4);

    // Rows without a number added, as "Pegar Adicional" of a clipboard with lines whose number
    // field is blank gives them.
    Buscar();
    full_.push_back(Fila("", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    empty_.push_back(Fila(" \t", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    result = Aceptar();
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(Outside(), outside);
    EXPECT_EQ(db_->Count(listLines), 6);

    // A row of the number of a line outside the lists: the question names that number alone,
    // and only that line is replaced.
    Buscar();
    full_.push_back(Fila("mscu-000003-3", {"22G1", "3000", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    std::vector<std::string> asked;
    app::ObjetosLista objetos = db_->objetos().Lista();
    result = app::GrabarPreguntandoSiCambio(objetos, {kVessel, kVoyage, 0}, full_, empty_, firma_,
                                            [&](const std::string& question) {
                                                asked.push_back(question);
                                                return true;
                                            });
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(asked, std::vector<std::string>{"Estos contenedores tienen en el manifiesto una línea que las listas no "
                                              "muestran: MSCU-000003-3.\nAl grabar, esa línea se reemplaza por la fila "
                                              "de la lista.\n\n¿Desea grabar?"});
    std::vector<std::string> kept = outside;
    kept.erase(kept.begin() + 1);  // key 15, MSCU-000003-3
    EXPECT_EQ(Outside(), kept);
}

// A server whose comparison ignores some characters (a Unicode collation, as other software may
// have created the table with) takes a row numbered with such a character alone for equal to an
// empty number: that row is still a line of its own and does not overwrite the line of a row
// without a number written before it.
// On the shared server only: SQLite compares the bytes.
class LineasFueraDeListasServidor : public LineasFueraDeListas {};

TEST_P(LineasFueraDeListasServidor, ARowTheServerTakesForEqualToNoNumberIsALineOfItsOwn) {
    db_->Exec("alter table cntdescarga convert to character set utf8mb4 collate utf8mb4_unicode_ci");
    db_->Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (30, " +
              std::to_string(manifest_) + ", '', 1)");
    ASSERT_EQ(db_->Count("from cntdescarga where id = 30 and numero = '\u200B'"), 1);
    Buscar();
    full_.push_back(Fila("\u200B", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "BR SSZ"}));
    const auto result = Aceptar();
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(db_->Column("select hex(numero) from cntdescarga where manifiesto = " + std::to_string(manifest_) +
                          " and indicador = 1 and numero not like 'MSCU%' order by id"),
              (std::vector<std::string>{"", "E2808B"}));
}

TEST_P(LineasFueraDeListas, ALineOutsideTheListsStoredSinceLoadingIsAskedAbout) {
    const std::string m = std::to_string(manifest_);
    const std::vector<std::string> changes{
        "update cntdescarga set pesobruto = 901 where id = 9",
        "update cntdescarga set indicador = 3 where id = 15",
        "delete from cntdescarga where id = 16",
        "insert into cntdescarga (id, manifiesto, numero, indicador) values (40, " + m + ", 'MSCU-000006-6', 2)",
        "update cntdescarga set indicador = null where id = 3",
    };
    for (const std::string& change : changes) {
        SCOPED_TRACE(change);
        Buscar();
        db_->Exec(change);
        questions_ = 0;
        const std::vector<std::string> before = Stored();
        const std::vector<std::string> outside = Outside();
        const auto result = Aceptar(false);
        EXPECT_EQ(questions_, 1);
        EXPECT_EQ(result.estado, EstadoGrabacion::ListaCambiada);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(Outside(), outside);
    }
    // Once loaded again, the save asks nothing.
    Buscar();
    questions_ = 0;
    const std::vector<std::string> outside = Outside();
    ASSERT_EQ(Aceptar().estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(Outside(), outside);
}

INSTANTIATE_TEST_SUITE_P(Bases, LineasFueraDeListas, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& base) {
                             return std::string(base.param ? "MariaDB" : "SQLite");
                         });
INSTANTIATE_TEST_SUITE_P(Bases, LineasFueraDeListasServidor, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("MariaDB"); });

}  // namespace
