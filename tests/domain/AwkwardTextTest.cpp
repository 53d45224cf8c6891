// Texts holding quotes, backslashes, statement separators, comment marks, double quotes and
// accented letters are stored, found and listed exactly by every class that takes them.

#include <algorithm>

#include "DomainDb.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/Utf8Text.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"

namespace domaintest {
namespace {

// Short enough for the narrowest column that takes them (a voyage: 6 characters).
const std::vector<std::string> kAwkward{"O'N", "B\\S", "E\\", "A;B", "X--Y", "S\"Q\"",
                                        "ÑÚÉ", "''", "';--"};

// Each test starts on a database with the cargo schema loaded, unless the run skips it.
class AwkwardTextTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (!IsSkipped()) db().LoadCargoSchema(false);
    }
};

// Nine calls share vessel name 1; each gets its own manifest id, and its CIEP and port-authority
// fields hold a one-character slice of the same text.
TEST_P(AwkwardTextTest, VoyagesOfVesselCalls) {
    domain::NombreBarco nombres(db().ado());
    nombres.Limpiar();
    nombres.nombre = "MSC ARIANE";
    nombres.Grabar();
    domain::Barco barco(db().ado());
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        barco.Limpiar();
        barco.IDNombreBarco = 1;
        barco.IDManifiesto = static_cast<int>(i) + 1;
        barco.Viaje = kAwkward[i];
        barco.NumCiep = "2024" + domain::CharSlice(kAwkward[i], 1, 1);
        barco.ViajeANP = domain::CharSlice(kAwkward[i], 1, 1);
        barco.Grabar();
    }
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        SCOPED_TRACE(kAwkward[i]);
        // Found by manifest id and awkward voyage; the ids 1 to 9 follow the insertion order on an
        // empty table.
        barco.CargarPorViaje(static_cast<int>(i) + 1, kAwkward[i]);
        EXPECT_EQ(barco.idBarco, static_cast<int>(i) + 1);
        EXPECT_EQ(barco.Viaje, kAwkward[i]);
        EXPECT_EQ(barco.NumCiep, "2024" + domain::CharSlice(kAwkward[i], 1, 1));
    }
    platform::ComboItems combo;
    // The voyages listed for name 1 must be the nine texts exactly; both sides are sorted, since
    // only the contents are checked.
    barco.LlenarViajes(combo, 1);
    std::vector<std::string> listed;
    for (const auto& item : combo.items) listed.push_back(item.text);
    std::sort(listed.begin(), listed.end());
    auto expected = kAwkward;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST_P(AwkwardTextTest, ManifestNamesVoyagesAndKeys) {
    domain::Armador armador(db().ado());
    domain::Servicio servicio(db().ado());
    domain::recintos areas(db().ado());
    domain::manif manif(db().ado(), armador, servicio, areas);
    std::vector<std::uint32_t> ids;
    // Each text goes into four manifest fields, with prefixes so that the name and the key differ
    // from the voyage.
    for (const auto& text : kAwkward) {
        manif.Limpiar();
        manif.nombre = "N " + text;
        manif.nroviaje = text;
        manif.clave = "K " + text;
        manif.observacion = text;
        manif.Grabar();
        ids.push_back(manif.id);
    }
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        SCOPED_TRACE(kAwkward[i]);
        // Lookup by name and voyage, then by key, must find the same row and return the texts
        // unchanged.
        EXPECT_EQ(manif.ObtenerId("N " + kAwkward[i], kAwkward[i], 0), static_cast<int>(ids[i]));
        ASSERT_TRUE(manif.BuscarClave("K " + kAwkward[i]));
        EXPECT_EQ(manif.id, ids[i]);
        EXPECT_EQ(manif.observacion, kAwkward[i]);
        EXPECT_EQ(manif.nroviaje, kAwkward[i]);
    }
}

TEST_P(AwkwardTextTest, DangerousGoodsCodesAndBondedAreaNames) {
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        // Rows are inserted with QuoteSQL, so raw SQL is checked as well; bonded areas get codes
        // 100 to 108.
        db().Exec("insert into merc_peli (codigo) values (" +
                  foundation::TImpQuery::QuoteSQL(kAwkward[i]) + ")");
        db().Exec("insert into recintos (codigo, nombre, aduana, htoh) values (" +
                  std::to_string(100 + i) + ", " +
                  foundation::TImpQuery::QuoteSQL("R " + kAwkward[i]) + ", 1, 'D')");
    }
    domain::Imo imo(db().ado());
    domain::recintos areas(db().ado());
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        SCOPED_TRACE(kAwkward[i]);
        EXPECT_TRUE(imo.Existe(kAwkward[i]));
        EXPECT_EQ(areas.ObtenerCodigo("R " + kAwkward[i]), static_cast<int>(100 + i));
        std::string name;
        areas.ObtenerNombre(static_cast<int>(100 + i), name);
        EXPECT_EQ(name, "R " + kAwkward[i]);
    }
    platform::ComboItems combo;
    imo.LlenarCombo(combo);
    // The combo holds one entry more than the codes; the first entry is skipped and the rest are
    // compared as a set.
    ASSERT_EQ(combo.items.size(), kAwkward.size() + 1);
    std::vector<std::string> listed;
    for (std::size_t i = 1; i < combo.items.size(); ++i) listed.push_back(combo.items[i].text);
    std::sort(listed.begin(), listed.end());
    auto expected = kAwkward;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

// Instantiates the parameterized tests, which run only once instantiated.
DOMAIN_TEST_SUITE(AwkwardTextTest);

}  // namespace
}  // namespace domaintest
