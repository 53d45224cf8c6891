// A new vessel call whose commit loses its answer with the connection (a relay between the driver
// and the shared server cuts it at the COMMIT): the row of the key it took is looked for, by what
// it holds, before anything is said; while that cannot be done, before the next save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "domain/b_Barco.h"
#include "foundation/ADOConnectionEx.h"
#include "platform/Odbc.h"
#include "support/CommitRelay.h"
#include "support/OdbcSandbox.h"
#include "support/SqlQueries.h"

namespace {

using testsupport::CommitRelay;
using AtCommit = testsupport::CommitRelay::AtCommit;

class BarcoCommitPerdidoMariaDB : public ::testing::Test {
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
        barco_ = std::make_unique<domain::Barco>(ado_);
    }
    void TearDown() override {
        barco_.reset();
        ado_.Close();
        direct_.Close();
        sandbox_.reset();
        if (relay_) relay_->Stop();
    }
    void NewCall(const std::string& voyage) {
        barco_->Limpiar();
        barco_->IDNombreBarco = 3;
        barco_->idArmador = 7;
        barco_->Viaje = voyage;
        barco_->IDManifiesto = 11;
    }
    std::vector<std::string> Calls() {
        return testsupport::QueryColumn(direct_, "select concat(idBarco, '=', Viaje) from navelos order by idBarco");
    }
    // The save, and the text of its error ("" when it succeeded).
    std::string Grabar() {
        try {
            barco_->Grabar();
            return "";
        } catch (const platform::odbc::OdbcError& error) {
            return error.what();
        }
    }

    std::unique_ptr<CommitRelay> relay_;
    std::unique_ptr<testsupport::OdbcSandbox> sandbox_;
    platform::odbc::Connection direct_;
    foundation::TADOConnectionEx ado_;
    std::unique_ptr<domain::Barco> barco_;
};

TEST_F(BarcoCommitPerdidoMariaDB, AStoredCallIsFoundAndOneNotStoredIsSaidSo) {
    NewCall("101A");
    relay_->NextCommit(AtCommit::LoseAnswer);
    EXPECT_EQ(Grabar(), "");
    EXPECT_TRUE(relay_->CommitCut());
    EXPECT_EQ(barco_->idBarco, 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"1=101A"});

    NewCall("102B");
    relay_->NextCommit(AtCommit::Drop);
    const std::string error = Grabar();
    EXPECT_TRUE(error.starts_with("Se perdió la conexión con la base de datos; lo que se estaba grabando no se guardó.\n"))
        << error;
    EXPECT_EQ(barco_->idBarco, 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"1=101A"});
    EXPECT_EQ(Grabar(), "");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"1=101A", "2=102B"}));
}

// Not known while the server seems away: the next save looks first. The key alone does not make
// the row its own: another workstation took it meanwhile for another call, so the call is stored
// under a key of its own; when the row holds the call, nothing is stored again.
TEST_F(BarcoCommitPerdidoMariaDB, NotKnownIsLookedForByWhatTheRowHoldsBeforeTheNextSave) {
    struct Case {
        AtCommit cut;
        bool otherTakesTheKey;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {AtCommit::LoseAnswer, false, {"1=101A"}},
        {AtCommit::Drop, true, {"1=OTRO", "2=101A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherTakesTheKey ? "key taken by another workstation" : "stored");
        direct_.Execute("delete from navelos");
        NewCall("101A");
        relay_->NextCommit(c.cut, true);
        std::string error = Grabar();
        EXPECT_TRUE(error.starts_with("Se perdió la conexión con la base de datos; no se sabe si lo que se estaba "
                                      "grabando se guardó y todavía no se puede comprobar."))
            << error;
        EXPECT_EQ(barco_->idBarco, 0);
        EXPECT_TRUE(barco_->UncertainSave());
        error = Grabar();
        EXPECT_TRUE(error.find("no se sabe") != std::string::npos) << error;
        if (c.otherTakesTheKey) {
            direct_.Execute("insert into navelos (idBarco, IDNombreBarco, IDArmador, Viaje, IDManifiesto) "
                            "values (1, 3, 7, 'OTRO', 11)");
        }
        relay_->RefuseConnections(false);
        EXPECT_EQ(Grabar(), "");
        EXPECT_FALSE(barco_->UncertainSave());
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(barco_->idBarco, c.otherTakesTheKey ? 2 : 1);
    }
}

}  // namespace
