// The save of the container list on the shared server: the same transaction and the same rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListaDescargaDb.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "platform/Odbc.h"
#include "support/OdbcSandbox.h"

namespace {

using listatest::Fila;
using platform::ListItems;

TEST(GrabarListaMariaDB, SavesDuplicatesOnceAndRollsBackAFailure) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
    listatest::ListaDb db(true, true);
    const int manifest = db.AddManifest("MSC ALBA", "124E", 0, 7);
    const std::string where = " from cntdescarga where manifiesto = " + std::to_string(manifest);
    app::ObjetosLista objetos = db.objetos().Lista();

    ListItems full{Fila("MSCU-123456-6", {"22G1", "  12345.5", "2300.25", "A", "", "Peñarol", "", "", "UY MVD",
                                          "BR SSZ", " AR BUE", "", "", "", "SI"}),
                   Fila("CSQU-305438-3", {"45G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD", "XX XXX"})};
    // The same number in lower case: stored once, upper case.
    ListItems empty{Fila("mscu-123456-6", {"22G1", "7", "1", "B", "", "", "", "", "UY MVD", "BR SSZ", "AR BUE"})};
    ASSERT_EQ(app::GrabarListaDescarga(objetos, {"MSC ALBA", "124E", 0}, full, empty).estado,
              app::EstadoGrabacion::Grabada);
    EXPECT_EQ(db.Column("select numero" + where + " order by id"),
              (std::vector<std::string>{"MSCU-123456-6", "CSQU-305438-3"}));
    EXPECT_EQ(db.Row("select indicador, pesobruto, precinto01, fdest, transito" + where + " and id = 1"),
              (std::vector<std::string>{"0", "7", "B", "AR BUE", "1"}));
    EXPECT_EQ(db.Row("select fdest, transito" + where + " and numero = 'CSQU-305438-3'"),
              (std::vector<std::string>{"", "0"}));
    EXPECT_EQ(db.Count("from cntmaestro"), 2);

    db.Exec("create trigger refuse before update on cntdescarga for each row begin "
            "if new.numero = 'FAIL-000000-0' then signal sqlstate '45000' set message_text = 'refused'; "
            "end if; end");
    ListItems failing{Fila("TGHU-000001-3", {"22G1", "1", "1"}), Fila("FAIL-000000-0", {"22G1", "1", "1"})};
    ListItems none;
    EXPECT_THROW(app::GrabarListaDescarga(objetos, {"MSC ALBA", "124E", 0}, failing, none),
                 platform::odbc::OdbcError);
    EXPECT_EQ(db.Column("select numero" + where + " order by id"),
              (std::vector<std::string>{"MSCU-123456-6", "CSQU-305438-3"}));
    EXPECT_EQ(db.Count("from cntmaestro"), 2);
    EXPECT_EQ(db.cargo().TransactionDepth(), 0);
}

// A server whose collation takes other digits for ASCII digits, or that stores a number longer
// than its column cut short, still gets one line per number as the database compares them: a
// row overwrites the line of an earlier row that the look-up by number finds.
TEST(GrabarListaMariaDB, NumbersEqualOnlyToTheServerAreStoredOnce) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
    listatest::ListaDb db(true, true);
    const int manifest = db.AddManifest("MSC ALBA", "124E", 0, 7);
    const std::string where = " from cntdescarga where manifiesto = " + std::to_string(manifest);
    app::ObjetosLista objetos = db.objetos().Lista();

    db.Exec("alter table cntdescarga convert to character set utf8mb4 collate utf8mb4_unicode_ci");
    ListItems full{Fila("ABCU-\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16-7", {"22G1", "1", "1", "A"}),
                   Fila("MSCU-123456-6", {"22G1", "1", "1", "M"}),
                   Fila("abcu-123456-7", {"22G1", "1", "1", "B"})};
    ListItems empty{Fila("ABCU-12345\u2076-7", {"22G1", "1", "1", "D"})};
    ASSERT_EQ(app::GrabarListaDescarga(objetos, {"MSC ALBA", "124E", 0}, full, empty).estado,
              app::EstadoGrabacion::Grabada);
    EXPECT_EQ(db.Column("select concat(numero, ':', precinto01, ':', indicador)" + where + " order by id"),
              (std::vector<std::string>{"ABCU-12345\u2076-7:D:0", "MSCU-123456-6:M:1"}));

    // A number longer than the columns it is stored in is refused before anything is written,
    // whether or not the server would cut it short.
    db.Exec("set session sql_mode = 'NO_BACKSLASH_ESCAPES'");
    full = {Fila("LONG-1234567890-123", {"22G1", "1", "1", "A"}), Fila("LONG-1234567890-1", {"22G1", "1", "1", "B"})};
    empty.clear();
    EXPECT_EQ(app::GrabarListaDescarga(objetos, {"MSC ALBA", "124E", 0}, full, empty).estado,
              app::EstadoGrabacion::DatoLargo);
    EXPECT_EQ(db.Column("select concat(numero, ':', precinto01, ':', indicador)" + where + " order by id"),
              (std::vector<std::string>{"ABCU-12345\u2076-7:D:0", "MSCU-123456-6:M:1"}));
}

}  // namespace
