// Start-up and the gateway client's "WS" data source: there or not, or a server that never
// answers, start-up creates every global object and goes on.
#include "AppTestSupport.h"
#include "app/objetos.h"
#include "app/tablas.h"
#include "foundation/ADOConnectionEx.h"
#include "interchange/UtilSoapDNA.h"
#include "support/LoopbackSocket.h"
#include "support/OdbcSandbox.h"
#include "support/SqlQueries.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The cargo database "VORDAL" of the sandbox with its schema, opened as start-up opens it, and
// the global objects created on it.
class Arranque {
public:
    explicit Arranque(testsupport::OdbcSandbox& sandbox) {
        apptest::Application();
        sandbox.AddSqliteDsn("VORDAL");
        connection_.SetConnectionString(app::Tt::CadenaConexionADO("VORDAL"));
        connection_.Open();
        testsupport::RunSqlScript(connection_.Connection(), NAVELOS_SOURCE_DIR "/db/sqlite/cargo-schema.sql");
        const auto start = std::chrono::steady_clock::now();
        app::CrearObjetosADO(connection_);
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ~Arranque() { app::LiberarObjetos(); }
    double seconds() const { return seconds_; }

private:
    foundation::TADOConnectionEx connection_;
    double seconds_ = 0;
};

// ctest runs every test in a process of its own: the driver manager then has no memory of
// another test's "WS".
TEST(StartupWs, WithAndWithoutTheWsDataSource) {
    for (bool ws : {true, false}) {
        SCOPED_TRACE(ws ? "with WS" : "without WS");
        testsupport::OdbcSandbox sandbox;
        if (ws) {
            sandbox.AddSqliteDsn("WS");
        } else {  // named but its database is gone
            sandbox.AddDsn("WS", "SQLite3", {{"Database", sandbox.dir() + "/falta/ws.db"}, {"NoCreat", "1"}});
        }
        Arranque arranque(sandbox);
        EXPECT_TRUE(app::ObjetosCreados());
        ASSERT_NE(app::oSoapDNA, nullptr);
        EXPECT_EQ(app::oSoapDNA->WsConectado(), ws);
    }
}

TEST(StartupWs, AWsServerThatNeverAnswersDoesNotStallStartUp) {
    testsupport::LoopbackListener mudo;  // takes the connection and never says a word
    testsupport::OdbcSandbox sandbox;
    sandbox.AddDsn("WS", "MariaDB Unicode",
                   {{"Server", "127.0.0.1"}, {"Port", std::to_string(mudo.port())}, {"Database", "ws"}});
    Arranque arranque(sandbox);
    EXPECT_TRUE(app::ObjetosCreados());
    EXPECT_FALSE(app::oSoapDNA->WsConectado());
    EXPECT_LT(arranque.seconds(), interchange::kWsLoginTimeoutSeconds + 4.0);
}

}  // namespace
