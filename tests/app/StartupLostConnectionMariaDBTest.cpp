// Start-up on the shared server when the server restarts right as the global objects probe their
// tables: start-up reports the lost connection and ends; it does not take the tables for missing
// and try to create them ("Table ... already exists"). The start after that goes on as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/objetos.h"
#include "app/tablas.h"
#include "foundation/ADOConnectionEx.h"
#include "platform/Odbc.h"
#include "support/OdbcSandbox.h"
#include "support/RestartableMariaDb.h"

namespace {

TEST(StartupLostConnectionMariaDB, AConnectionLostAtTheFirstTableProbeIsWhatStartUpReports) {
    if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "the MariaDB test server is not running";
    testsupport::RestartableMariaDb server;
    ASSERT_TRUE(server.started()) << server.failure();
    apptest::Application();
    apptest::ScriptedBoxes boxes;
    testsupport::OdbcSandbox sandbox;
    sandbox.AddMariaDbDsn("CARGA");
    const std::vector<std::string> parameters{"/ALIAS=CARGA"};
    {
        app::Tt first;
        first.FormCreate(parameters);
        ASSERT_FALSE(first.fallo) << (boxes.Texts().empty() ? "" : boxes.Texts().front());
        app::LiberarObjetos();
    }

    app::Tt startup;
    std::vector<std::string> run;
    startup.ado->Connection().SetStatementObserver([&](const std::string& sql) {
        run.push_back(sql);
        if (run.size() == 1) {  // the first probe: the server restarts before it runs
            server.Stop();
            server.Start();
        }
    });
    startup.FormCreate(parameters);
    EXPECT_TRUE(startup.fallo);
    EXPECT_FALSE(app::ObjetosCreados());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    const std::string message = boxes.Texts().front();
    EXPECT_TRUE(message.find("Lost connection") != std::string::npos ||
                message.find("gone away") != std::string::npos)
        << message;
    EXPECT_EQ(message.find("already exists"), std::string::npos) << message;
    EXPECT_EQ(run, std::vector<std::string>{"select * from NOMBRESNAVELOS"});
    startup.ado->Connection().SetStatementObserver(nullptr);

    app::Tt again;
    again.FormCreate(parameters);
    EXPECT_FALSE(again.fallo) << boxes.Texts().back();
    EXPECT_EQ(boxes.Texts().size(), 1u);
    app::LiberarObjetos();
}

}  // namespace
