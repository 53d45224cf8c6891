// The start-up form's alias handling: the alias from the parameters and the registered list.
#include "app/tablas.h"
#include "foundation/AppSettings.h"
#include "platform/Settings.h"
#include "support/OdbcSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TablasTest, AliasFromTheParameters) {
    struct Case {
        std::vector<std::string> parameters;
        std::string alias;
    };
    // No /ALIAS gives VORDAL. The switch is matched without regard to case and its value is
    // upper-cased. The last /ALIAS wins. A bare or empty /ALIAS gives an empty alias, and a longer
    // switch such as /ALIASX is ignored. The value stops at a second '='.
    const std::vector<Case> cases = {
        {{}, "VORDAL"},
        {{"/alias=prueba"}, "PRUEBA"},
        {{"/ALIAS=X", "/ALIAS=Y"}, "Y"},
        {{"/ALIAS"}, ""},
        {{"/ALIAS="}, ""},
        {{"/ALIASX=Y"}, "VORDAL"},
        {{"otro", "/Alias=Ñandú"}, "ÑANDú"},  // upper-casing touches a-z only
        {{"/ALIAS=A", "", "/ALIAS=B"}, "A"},  // the scan ends at an empty parameter
        {{"/ALIAS=A=B"}, "A"},
    };
    for (const auto& c : cases) {
        // A failure names the last parameter of its case.
        EXPECT_EQ(app::Tt::AliasDeParametros(c.parameters), c.alias)
            << (c.parameters.empty() ? std::string("(none)") : c.parameters.back());
    }
}

TEST(TablasTest, AdoConnectionStringNamesTheAlias) {
    EXPECT_EQ(app::Tt::CadenaConexionADO("VORDAL"),
              "Provider=MSDASQL;Password=tidewords;Persist Security Info=True;User ID=sysdba;"
              "Data Source=VORDAL");
}

TEST(TablasTest, RegisteredAliasesAreListedAndTheOneInUseMarked) {
    testsupport::OdbcSandbox sandbox;
    // Each alias is a subkey of the settings key with an optional empresa value; SinEmpresa has
    // none.
    const std::string key = foundation::SettingsKey() + "\\aliases";
    platform::WriteString(platform::Hive::CurrentUser, key + "\\Prueba", "empresa", "Terminal Sur");
    platform::WriteString(platform::Hive::CurrentUser, key + "\\vordal", "empresa", "Terminal Norte");
    platform::CreateKey(platform::Hive::CurrentUser, key + "\\SinEmpresa");

    app::Tt t;
    t.CargarAliases("VORDAL");
    EXPECT_EQ(t.aliasActual, "VORDAL");
    // Three subkeys give three entries, and exactly one is marked.
    ASSERT_EQ(t.aliases->Count(), 3U);
    int selected = 0;
    for (std::size_t i = 0; i < t.aliases->Count(); ++i) {
        const app::TAlias& a = t.aliases->Alias(i);
        if (a.nombre == "Prueba") {
            EXPECT_EQ(a.empresa, "Terminal Sur");
        }
        if (a.nombre == "SinEmpresa") {
            EXPECT_EQ(a.empresa, "");
        }
        if (a.seleccionado) {
            ++selected;
            EXPECT_EQ(a.nombre, "vordal");  // found regardless of case
            EXPECT_EQ(a.empresa, "Terminal Norte");
        }
    }
    EXPECT_EQ(selected, 1);

    // An alias not registered is appended last, marked selected, with empresa "No Registrado".
    t.CargarAliases("OTRO");
    ASSERT_EQ(t.aliases->Count(), 4U);
    const app::TAlias& added = t.aliases->Alias(3);
    EXPECT_EQ(added.nombre, "OTRO");
    EXPECT_EQ(added.empresa, "No Registrado");
    EXPECT_TRUE(added.seleccionado);
}

TEST(TablasTest, WithoutRegisteredAliasesTheListHoldsOnlyTheOneInUse) {
    testsupport::OdbcSandbox sandbox;
    app::Tt t;
    // With nothing registered, the empty alias in use is still listed.
    t.CargarAliases("");
    ASSERT_EQ(t.aliases->Count(), 1U);
    EXPECT_EQ(t.aliases->Alias(0).nombre, "");
    EXPECT_EQ(t.aliases->Alias(0).empresa, "No Registrado");
    EXPECT_TRUE(t.aliases->Alias(0).seleccionado);
}

TEST(TablasTest, BuscarIgnoresCaseAndTakesTheLastMatch) {
    app::TAliases aliases;
    aliases.Agregar().nombre = "prueba";
    aliases.Agregar().nombre = "PRUEBA";
    aliases.Agregar().nombre = "otra";
    // Two matches differ only in case, and the later one, at index 1, is returned.
    EXPECT_EQ(aliases.Buscar("Prueba"), &aliases.Alias(1));
    EXPECT_EQ(aliases.Buscar("nada"), nullptr);
}

}  // namespace
