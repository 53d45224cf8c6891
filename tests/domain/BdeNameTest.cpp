// Every class built on a BDE database name: the cargo alias opened as the global DBCarga.

#include "DomainDb.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_config.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"
#include "foundation/DBobj.h"

namespace domaintest {
namespace {

// Loads the cargo schema, then opens the global DBCarga on the test DSN and keeps its database
// name. Every domain object in the test is built from that name rather than from an ADO
// connection.
class BdeNameTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        db().LoadCargoSchema(true);
        auto& carga = foundation::DBCarga();
        carga = foundation::DBConn::Create();
        carga->SetAlias(db().dsn());
        // An ASSERT in SetUp ends the test before its body runs when the connection fails.
        ASSERT_TRUE(carga->Connect(""));
        name = carga->DatabaseName();
    }
    // Clears the global connection so it doesn't reach later tests.
    void TearDown() override { foundation::DBCarga().reset(); }

    std::string name;
};

TEST_P(BdeNameTest, EveryClassWorksOnTheCargoDatabaseName) {
    domain::NombreBarco nombres(name);
    domain::Armador armadores(name);
    domain::Servicio servicios(name);
    domain::Barco barco(name);
    domain::Imo imo(name);
    domain::recintos areas(name);
    domain::Config config(name);
    domain::manif manif(name, armadores, servicios, areas);
    // Building the objects from the name is enough to leave these tables in place.
    for (const char* table : {"NOMBRESNAVELOS", "armadores", "servicios", "navelos", "configterminal"})
        EXPECT_TRUE(db().HasTable(table)) << table;

    nombres.Limpiar();
    nombres.nombre = "MSC ARIANE";
    nombres.Grabar();
    // The first saved vessel name gets key 1; the vessel call below relies on that key.
    EXPECT_EQ(nombres.id, 1);

    barco.Limpiar();
    barco.IDNombreBarco = 1;
    barco.Viaje = "V01";
    barco.FchLlegadaEstimada = *platform::EncodeDateTime({2024, 3, 15, 14, 5, 9});
    barco.Grabar();
    barco.Cargar(1);
    EXPECT_EQ(platform::DecodeDateTime(barco.FchLlegadaEstimada),
              (platform::DateParts{2024, 3, 15, 14, 5, 9}));

    manif.Limpiar();
    manif.nombre = "MSC ARIANE";
    manif.nroviaje = "V01";
    manif.Grabar();
    // ObtenerId finds the manifest just saved by vessel name and voyage.
    EXPECT_EQ(manif.ObtenerId("MSC ARIANE", "V01", 0), static_cast<int>(manif.id));

    EXPECT_TRUE(imo.Existe("1203"));
    EXPECT_EQ(areas.ObtenerCodigo("MONTECON"), 1002);
    config.Cargar();
    // Loading the configuration leaves the default rut in place.
    EXPECT_EQ(config.rut, domain::Config::kRutPorOmision);
}

DOMAIN_TEST_SUITE(BdeNameTest);

}  // namespace
}  // namespace domaintest
