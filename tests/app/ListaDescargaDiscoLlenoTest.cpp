// A save that fails because the database is full, then saves that fail half way: each one
// stores all of its list or none of it, on the same connection, and the file stays sound.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "ListaDescargaDb.h"
#include "app/ListaDescargaGrabar.h"
#include "platform/Odbc.h"

namespace {

using listatest::Fila;

const std::string kVessel = "LLENO TEST";
const std::string kVoyage = "007";

// `count` rows of the version, full and empty alternately; the row at `failing` (from 0) gets
// the number the trigger refuses.
void Rows(int version, int count, int failing, platform::ListItems& full, platform::ListItems& empty) {
    full.clear();
    empty.clear();
    for (int i = 0; i < count; ++i) {
        const std::string number = i == failing ? "FAIL-000000-0" : listatest::Numero("LLNU", version * 10000 + i);
        (i % 2 == 0 ? full : empty)
            .push_back(Fila(number, {"22G1", "12000.5", "2300", "S" + std::to_string(i), "", "CONSIGNATARIO", "MSC", "",
                                     "UY MVD", "BR SSZ", "AR BUE", "", "", "V" + std::to_string(version), "NO"}));
    }
}

long long PageCount(listatest::ListaDb& db) {
    return std::stoll(db.Column("pragma page_count").at(0));
}

TEST(ListaDescargaDiscoLleno, EverySaveAllOrNothingAfterADatabaseFull) {
    listatest::ListaDb db;
    const int manifest = db.AddManifest(kVessel, kVoyage, 0, 3);
    const std::string where = "from cntdescarga where manifiesto = " + std::to_string(manifest);
    app::ObjetosLista objetos = db.objetos().Lista();
    const auto save = [&](int version, int count, int failing) {
        platform::ListItems full, empty;
        Rows(version, count, failing, full, empty);
        return app::GrabarListaDescarga(objetos, {kVessel, kVoyage, 0}, full, empty);
    };
    const auto stored = [&] { return db.Column("select distinct observaciones " + where); };

    ASSERT_EQ(save(1, 200, -1).estado, app::EstadoGrabacion::Grabada);
    const long long masters = db.Count("from cntmaestro");
    int allOrNothing = 0;
    int saves = 0;
    // The database cannot grow: the save of 2,000 new lines fails with a full database.
    db.Exec("pragma max_page_count = " + std::to_string(PageCount(db) + 2));
    try {
        save(2, 2000, -1);
        ADD_FAILURE() << "the save into a full database did not fail";
    } catch (const platform::odbc::OdbcError& error) {
        EXPECT_NE(std::string(error.what()).find("full"), std::string::npos) << error.what();
    }
    ++saves;
    EXPECT_EQ(db.cargo().TransactionDepth(), 0);
    db.Exec("pragma max_page_count = 1073741823");
    const bool fullKept = stored() == std::vector<std::string>{"V1"} && db.Count(where) == 200 &&
                          db.Count("from cntmaestro") == masters;
    EXPECT_TRUE(fullKept);
    allOrNothing += fullKept;

    // Three saves whose row 1,001 is refused: nothing of any of them stays.
    // (A trigger makes SQLite keep a statement journal for the update; it is made after the
    // full database, whose failure then ends the whole transaction in SQLite.)
    db.Exec("create trigger refuse before update on cntdescarga when new.numero = 'FAIL-000000-0' "
            "begin select raise(abort, 'refused'); end");

    for (int version = 3; version <= 5; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        EXPECT_THROW(save(version, 2000, 1000), platform::odbc::OdbcError);
        ++saves;
        EXPECT_EQ(db.cargo().TransactionDepth(), 0);
        const bool kept = stored() == std::vector<std::string>{"V1"} && db.Count(where) == 200 &&
                          db.Count("from cntmaestro") == masters;
        EXPECT_TRUE(kept) << db.Count(where) << " lines, " << db.Count("from cntmaestro") << " master records";
        allOrNothing += kept;
    }

    // The next save stores its whole list and says so.
    EXPECT_EQ(save(6, 2000, -1).estado, app::EstadoGrabacion::Grabada);
    ++saves;
    const bool whole = stored() == std::vector<std::string>{"V6"} && db.Count(where) == 2000;
    EXPECT_TRUE(whole);
    allOrNothing += whole;
    const std::vector<std::string> integrity = db.Column("pragma integrity_check");
    EXPECT_EQ(integrity, std::vector<std::string>{"ok"});

    std::cout << "[figures] full database, then three failing saves, then a good one: " << allOrNothing << " of "
              << saves << " saves all or nothing; integrity_check " << (integrity.empty() ? "" : integrity.front())
              << std::endl;
}

}  // namespace
