// A new vessel call or container master record whose commit loses its answer with the connection
// (a relay between the driver and the shared server cuts it at the COMMIT): the row of the key it
// took is looked for, by what it holds, before anything is said; while that cannot be done,
// before the next save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/b_Barco.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_booking.h"
#include "foundation/ADOConnectionEx.h"
#include "platform/DateTime.h"
#include "platform/Odbc.h"
#include "support/CommitRelay.h"
#include "support/OdbcSandbox.h"
#include "support/SqlQueries.h"

namespace {

using testsupport::CommitRelay;
using AtCommit = testsupport::CommitRelay::AtCommit;

const char* const kNotKnownYet =
    "Se perdió la conexión con la base de datos; no se sabe si lo que se estaba grabando se guardó y todavía no se "
    "puede comprobar.";
const char* const kNotSaved = "Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó.\n";

// A database of the test server reached straight (the test's own look) and through the relay
// (the row class's connection).
class CommitPerdidoMariaDB : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
        relay_ = std::make_unique<CommitRelay>(std::atoi(std::getenv("NAVELOS_MARIADB_PORT")));
        sandbox_ = std::make_unique<testsupport::OdbcSandbox>();
        const std::string database = sandbox_->AddMariaDbDsn("DIRECTO");
        sandbox_->AddMariaDbDsnThrough("RELEVO", database, relay_->port());
        direct_.Open("DIRECTO", "", "");
        ado_.SetConnectionString("Provider=MSDASQL.1;Password=;Persist Security Info=True;User ID=;Data Source=RELEVO");
        ado_.Open();
    }
    void TearDown() override {
        ado_.Close();
        direct_.Close();
        sandbox_.reset();
        if (relay_) relay_->Stop();
    }
    // The save, and the text of its error ("" when it succeeded).
    template <class Row>
    static std::string Grabar(Row& row) {
        try {
            row.Grabar();
            return "";
        } catch (const platform::odbc::OdbcError& error) {
            return error.what();
        }
    }

    // The first new row's commit loses its answer: found, key 1. The second's COMMIT never
    // reaches the server: not saved, said so, key 0; the next save stores it under key 2.
    template <class Row>
    void StoredThenNotStored(Row& row, const int& key, const std::function<void()>& secondRow) {
        relay_->NextCommit(AtCommit::LoseAnswer);
        EXPECT_EQ(Grabar(row), "");
        EXPECT_TRUE(relay_->CommitCut());
        EXPECT_EQ(key, 1);
        EXPECT_FALSE(row.UncertainSave());

        secondRow();
        relay_->NextCommit(AtCommit::Drop);
        const std::string error = Grabar(row);
        EXPECT_TRUE(error.starts_with(kNotSaved)) << error;
        EXPECT_EQ(key, 0);
        afterDrop_();
        EXPECT_EQ(Grabar(row), "");
        EXPECT_EQ(key, 2);
    }
    // A new row's save cut at its COMMIT while the server stays away: not known, key 0, and not
    // known again on a second save; then another workstation stores `other` (an insert, none when
    // empty), the server comes back and the next save succeeds.
    template <class Row>
    void NotKnownUntilTheServerIsBack(Row& row, const int& key, AtCommit cut, const std::string& other) {
        relay_->NextCommit(cut, true);
        std::string error = Grabar(row);
        EXPECT_TRUE(error.starts_with(kNotKnownYet)) << error;
        EXPECT_EQ(key, 0);
        EXPECT_TRUE(row.UncertainSave());
        error = Grabar(row);
        EXPECT_TRUE(error.find("no se sabe") != std::string::npos) << error;
        if (!other.empty()) direct_.Execute(other);
        relay_->RefuseConnections(false);
        EXPECT_EQ(Grabar(row), "");
        EXPECT_FALSE(row.UncertainSave());
        EXPECT_EQ(key, other.empty() ? 1 : 2);
    }

    std::unique_ptr<CommitRelay> relay_;
    std::unique_ptr<testsupport::OdbcSandbox> sandbox_;
    platform::odbc::Connection direct_;
    foundation::TADOConnectionEx ado_;
    std::function<void()> afterDrop_ = [] {};  // checks of the tables after the dropped COMMIT
};

class BarcoCommitPerdidoMariaDB : public CommitPerdidoMariaDB {
protected:
    void SetUp() override {
        CommitPerdidoMariaDB::SetUp();
        if (IsSkipped()) return;
        barco_ = std::make_unique<domain::Barco>(ado_);
    }
    void TearDown() override {
        barco_.reset();
        CommitPerdidoMariaDB::TearDown();
    }
    void NewCall(const std::string& voyage) {
        barco_->Limpiar();
        barco_->IDNombreBarco = 3;
        barco_->idArmador = 7;
        barco_->Viaje = voyage;
        barco_->IDManifiesto = 11;
        barco_->FchLlegadaEstimada = *platform::EncodeDateTime({2024, 3, 15, 0, 0, 0, 0});
    }
    std::vector<std::string> Calls() {
        return testsupport::QueryColumn(direct_, "select concat(idBarco, '=', Viaje) from navelos order by idBarco");
    }

    std::unique_ptr<domain::Barco> barco_;
};

TEST_F(BarcoCommitPerdidoMariaDB, AStoredCallIsFoundAndOneNotStoredIsSaidSo) {
    NewCall("101A");
    afterDrop_ = [this] { EXPECT_EQ(Calls(), std::vector<std::string>{"1=101A"}); };
    StoredThenNotStored(*barco_, barco_->idBarco, [this] { NewCall("102B"); });
    EXPECT_EQ(Calls(), (std::vector<std::string>{"1=101A", "2=102B"}));
}

// Not known while the server seems away: the next save looks first. The key alone does not make
// the row its own: another workstation took it meanwhile for another call, so the call is stored
// under a key of its own; when the row holds the call, nothing is stored again.
TEST_F(BarcoCommitPerdidoMariaDB, NotKnownIsLookedForByWhatTheRowHoldsBeforeTheNextSave) {
    struct Case {
        const char* what;
        AtCommit cut;
        std::string other;  // the values of the call another workstation stores under key 1
        std::vector<std::string> calls;
    };
    const std::string columns = "insert into navelos (idBarco, IDNombreBarco, IDArmador, IDServicio, Viaje, "
                                "FchLlegadaEstimada, NumCiep, IDManifiesto, status, Tipo, Recinto, ViajeANP) values ";
    const Case cases[] = {
        {"stored", AtCommit::LoseAnswer, "", {"1=101A"}},
        {"key taken for another voyage", AtCommit::Drop, "(1, 3, 7, 0, 'OTRO', '2024-03-15', '', 11, 0, 0, 0, '')",
         {"1=OTRO", "2=101A"}},
        {"key taken for the same call arriving another day", AtCommit::Drop,
         "(1, 3, 7, 0, '101A', '2024-03-20', '', 11, 0, 0, 0, '')", {"1=101A", "2=101A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        direct_.Execute("delete from navelos");
        NewCall("101A");
        NotKnownUntilTheServerIsBack(*barco_, barco_->idBarco, c.cut, c.other.empty() ? "" : columns + c.other);
        EXPECT_EQ(Calls(), c.calls);
        if (!c.other.empty()) {
            EXPECT_EQ(testsupport::QueryColumn(direct_, "select FchLlegadaEstimada from navelos where idBarco = 2"),
                      std::vector<std::string>{"2024-03-15 00:00:00"});
        }
    }
}

class MaestroCommitPerdidoMariaDB : public CommitPerdidoMariaDB {
protected:
    void SetUp() override {
        CommitPerdidoMariaDB::SetUp();
        if (IsSkipped()) return;
        direct_.Execute("create table cntmaestro(id integer, descr varchar(13), armador integer, cliente integer, "
                        "tipo integer, tara double, wmax double, obs varchar(100), Fecha_manufactura double)");
        direct_.Execute("create unique index cntmaestroPX on cntmaestro (id)");
        maestro_ = std::make_unique<domain::MaestroCNT>(ado_);
    }
    void TearDown() override {
        maestro_.reset();
        CommitPerdidoMariaDB::TearDown();
    }
    void NewRecord(const std::string& number) {
        maestro_->Limpiar();
        maestro_->Descr = number;
        maestro_->armador = 7;
        maestro_->tara = 2150.1;
        maestro_->obs = "con golpe";
    }
    std::vector<std::string> Records() {
        return testsupport::QueryColumn(direct_, "select concat(id, '=', descr) from cntmaestro order by id");
    }

    std::unique_ptr<domain::MaestroCNT> maestro_;
};

// A lost answer: the record is found and the save ends as any other; a COMMIT that never reached
// the server: not saved, said so, and the next save stores the record once.
TEST_F(MaestroCommitPerdidoMariaDB, AStoredRecordIsFoundAndOneNotStoredIsSaidSo) {
    NewRecord("MSCU-000001-2");
    afterDrop_ = [this] { EXPECT_EQ(Records(), std::vector<std::string>{"1=MSCU-000001-2"}); };
    StoredThenNotStored(*maestro_, maestro_->id, [this] { NewRecord("TGHU-000005-3"); });
    EXPECT_EQ(Records(), (std::vector<std::string>{"1=MSCU-000001-2", "2=TGHU-000005-3"}));
}

// Not known while the server seems away: the next save looks first. Its own record is not
// stored again; another workstation's record under that key (another number, or the same number
// with other data) is not taken for it.
TEST_F(MaestroCommitPerdidoMariaDB, NotKnownIsLookedForByWhatTheRowHoldsBeforeTheNextSave) {
    struct Case {
        const char* what;
        AtCommit cut;
        std::string other;  // the values another workstation stores under key 1
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"stored", AtCommit::LoseAnswer, "", {"1=MSCU-000001-2"}},
        {"key taken for another number", AtCommit::Drop, "(1, 'TGHU-000005-3', 7, 0, 0, 2150.1, 0, 'con golpe', 0)",
         {"1=TGHU-000005-3", "2=MSCU-000001-2"}},
        {"key taken for the number with another tare", AtCommit::Drop,
         "(1, 'MSCU-000001-2', 7, 0, 0, 2200, 0, 'con golpe', 0)", {"1=MSCU-000001-2", "2=MSCU-000001-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        direct_.Execute("delete from cntmaestro");
        NewRecord("MSCU-000001-2");
        NotKnownUntilTheServerIsBack(*maestro_, maestro_->id, c.cut,
                                     c.other.empty() ? "" : "insert into cntmaestro values " + c.other);
        EXPECT_EQ(Records(), c.records);
    }
}

// A booking's save whose commit loses its answer: the booking's assignments are read again. A
// save pressed again after it (the dialog stays open with the error) is not taken for another
// workstation's change, also when the operator changed the booking meanwhile.
class BookingCommitPerdidoMariaDB : public CommitPerdidoMariaDB {
protected:
    void SetUp() override {
        CommitPerdidoMariaDB::SetUp();
        if (IsSkipped()) return;
        direct_.Execute("create table navelos(idBarco integer not null)");
        direct_.Execute("insert into navelos values (10)");
        direct_.Execute("create table booking(ID integer, Buque integer, booking varchar(30), Shipper varchar(100), "
                        "Commodity varchar(100))");
        direct_.Execute("insert into booking values (1, 10, 'MVD2400157', 'Frigorifico del Este', 'Carne')");
        direct_.Execute("create table lineasbooking(id integer, booking integer, ncm varchar(20), cbm varchar(20), "
                        "imo integer, pod varchar(10), fd varchar(10), veinte integer, cuarenta integer, "
                        "type varchar(10))");
        direct_.Execute("insert into lineasbooking values (10, 1, '0202.30', '67.5', 0, 'ES ALG', 'ES VLC', 0, 3, "
                        "'45R1')");
        direct_.Execute("create table cntdescarga(id integer, manifiesto integer, numero varchar(17), "
                        "tamano varchar(10), indicador integer, precinto01 varchar(20), precinto02 varchar(20), "
                        "Booking integer, LineaBooking integer)");
        direct_.Execute("insert into cntdescarga values (1, 6, 'DDDU-000015-5', '42G1', 0, '', '', 1, 10), "
                        "(2, 6, 'EEEU-600001-1', '42G1', 0, '', '', 0, 0), (3, 6, 'GGGU-700001-9', '42G1', 0, '', '', 0, 0)");
        booking_ = std::make_unique<domain::Booking>(ado_);
    }
    void TearDown() override {
        booking_.reset();
        CommitPerdidoMariaDB::TearDown();
    }
    std::string Grabar() {
        try {
            booking_->GrabarContenedores();
            return "";
        } catch (const std::exception& error) {
            return error.what();
        }
    }
    std::vector<std::string> Asignados() {
        return testsupport::QueryColumn(direct_, "select concat(id, ':', LineaBooking) from cntdescarga "
                                                 "where Booking = 1 order by id");
    }

    std::unique_ptr<domain::Booking> booking_;
};

TEST_F(BookingCommitPerdidoMariaDB, ASaveAgainAfterALostAnswerIsNotTakenForAnotherWorkstation) {
    struct Case {
        const char* what;
        AtCommit cut;
        bool serverAway;
        const char* error;  // the start of the first save's error ("" none)
        bool agregarOtro;   // the operator adds GGGU before saving again
        std::vector<std::string> firstStored;
    };
    const Case cases[] = {
        {"answer lost: found stored", AtCommit::LoseAnswer, false, "", true, {"1:10", "2:10"}},
        {"commit dropped: not stored", AtCommit::Drop, false, kNotSaved, false, {"1:10"}},
        {"answer lost, server away", AtCommit::LoseAnswer, true, kNotKnownYet, false, {"1:10", "2:10"}},
        {"answer lost, server away, changed before saving again", AtCommit::LoseAnswer, true, kNotKnownYet, true,
         {"1:10", "2:10"}},
        {"commit dropped, server away", AtCommit::Drop, true, kNotKnownYet, true, {"1:10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        direct_.Execute("update cntdescarga set Booking = 0, LineaBooking = 0 where id <> 1");
        booking_->Cargar(1);
        booking_->AgregarContenedor(0, 2, 0, "EEEU-600001-1", "42G1", "", "");
        relay_->NextCommit(c.cut, c.serverAway);
        const std::string error = Grabar();
        EXPECT_TRUE(relay_->CommitCut());
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        EXPECT_EQ(Asignados(), c.firstStored);
        relay_->RefuseConnections(false);
        std::vector<std::string> expected{"1:10", "2:10"};
        if (c.agregarOtro) {
            booking_->AgregarContenedor(0, 3, 0, "GGGU-700001-9", "42G1", "", "");
            expected.push_back("3:10");
        }
        EXPECT_EQ(Grabar(), "");
        EXPECT_EQ(Asignados(), expected);
    }
}

}  // namespace
