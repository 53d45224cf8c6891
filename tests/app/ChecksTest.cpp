// The ordered checks of the dialogs' OK handlers: the first failing check wins, with its
// message and the control that gets the focus.
#include "app/FormBarco.h"
#include "app/FormSelectBarco.h"
#include "app/NameDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using app::CheckFailure;

// Any all-blank input gives the empty-name failure, and a name the lookup reports gives the
// duplicate failure, both focusing edtNombre.
TEST(ChecksTest, NameDialog) {
    // This lambda stands in for the database lookup and matches exactly, so "alianca" passes here.
    const auto existe = [](const std::string& name) { return name == "ALIANCA" || name == "O'NEIL"; };
    struct Case {
        std::string text;
        std::optional<CheckFailure> failure;
    };
    const CheckFailure vacio{"Debe especificar un nombre.", "edtNombre"};
    const CheckFailure existente{"El nombre ya existe.", "edtNombre"};
    const std::vector<Case> cases = {
        {"", vacio},
        {"    ", vacio},
        {"\t \r\n", vacio},
        {"ALIANCA", existente},
        {"  ALIANCA  ", existente},  // tested without its blanks
        {"O'NEIL", existente},
        {"alianca", std::nullopt},  // the database's comparison decides about case
        {"HAMBURG SUD", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::CheckNombre(c.text, existe), c.failure) << "[" << c.text << "]";
    }
}

// Counts lookups: a blank name fails before asking, while " X " asks once and passes because the
// lookup answers false.
TEST(ChecksTest, NameDialogDoesNotAskTheDatabaseAboutAnEmptyName) {
    int asked = 0;
    const auto existe = [&asked](const std::string&) {
        ++asked;
        return false;
    };
    EXPECT_TRUE(app::CheckNombre("  ", existe).has_value());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(app::CheckNombre(" X ", existe).has_value());
    EXPECT_EQ(asked, 1);
}

// An entry that passes every check, so each test breaks only the fields it means to.
app::NavelosEntrada Valid() {
    app::NavelosEntrada e;
    e.nombre = true;
    e.viaje = "V01";
    e.armador = true;
    e.servicio = true;
    e.fecha = "15/03/2024";
    e.numCiep = "20100123";
    e.tipo = true;
    e.viajeANP = "45";
    e.recinto = true;
    return e;
}

TEST(ChecksTest, VesselCallDialogChecksInOrder) {
    using Break = std::function<void(app::NavelosEntrada&)>;
    struct Step {
        Break breakIt;
        CheckFailure failure;
    };
    // Each step breaks its own field; case k breaks fields k..9, so check k must win.
    const std::vector<Step> steps = {
        {[](auto& e) { e.nombre = false; }, {"Debe seleccionar el nombre del barco", "cboNombreBarco"}},
        {[](auto& e) { e.viaje = "   "; }, {"Debe ingresar el numero de viaje", "edtViaje"}},
        {[](auto& e) { e.armador = false; }, {"Debe seleccionar el Armador", "cboArmador"}},
        {[](auto& e) { e.servicio = false; }, {"Debe seleccionar el Servicio", "cboServicio"}},
        {[](auto& e) { e.fecha = "  /  /    "; }, {"Debe ingresar una Fecha Estimada", "edtFecha"}},
        {[](auto& e) { e.numCiep = ""; }, {"Debe ingresar el numero de CIEP", "edtNumCiep"}},
        {[](auto& e) { e.tipo = false; }, {"Debe seleccionar el Tipo de Barco", "cboTipo"}},
        {[](auto& e) { e.viajeANP = " "; }, {"Debe ingresar el numero del Viaje ANP", "edtViajeANP"}},
        {[](auto& e) { e.recinto = false; }, {"Debe seleccionar Recinto de la Escala", "recintos"}},
    };
    // The untouched entry yields no failure.
    EXPECT_EQ(app::CheckNavelos(Valid()), std::nullopt);
    // Example: for k = 2, fields 3 to 9 are broken, yet the armador message wins. The "alone" copy
    // breaks field k only, to show that check fails by itself.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        auto all = Valid();
        for (std::size_t j = k; j < steps.size(); ++j) steps[j].breakIt(all);
        EXPECT_EQ(app::CheckNavelos(all), steps[k].failure) << "from check " << k + 1;
        auto alone = Valid();
        steps[k].breakIt(alone);
        EXPECT_EQ(app::CheckNavelos(alone), steps[k].failure) << "check " << k + 1 << " alone";
    }
}

TEST(ChecksTest, VesselCallDialogRefusesADateThatDoesNotExist) {
    const CheckFailure invalida{"La Fecha Estimada no es una fecha valida", "edtFecha"};
    struct Case {
        const char* fecha;
        bool valid;
    };
    // Covers a leap day valid in 2024 but not in 2023, day 31 of April, day 0, month 13, and blank
    // day, month or year. Leading blanks in day and month are accepted.
    for (const Case& c : {Case{"31/12/2024", true}, Case{"29/02/2024", true}, Case{" 1/ 3/2024", true},
                          Case{"31/04/2024", false}, Case{"29/02/2023", false},
                          Case{"00/01/2024", false}, Case{"12/13/2024", false},
                          Case{"12/  /2024", false}, Case{"  /03/2024", false},
                          Case{"01/01/    ", false}}) {
        auto e = Valid();
        e.fecha = c.fecha;
        if (c.valid) {
            EXPECT_EQ(app::CheckNavelos(e), std::nullopt) << c.fecha;
        } else {
            EXPECT_EQ(app::CheckNavelos(e), invalida) << c.fecha;
        }
    }
    // The empty date keeps its own message, and the checks before it still come first.
    auto e = Valid();
    // The date is impossible but the service is also missing; the service check comes first, so
    // its control gets the focus.
    e.fecha = "31/04/2024";
    e.servicio = false;
    EXPECT_EQ(app::CheckNavelos(e)->control, "cboServicio");
}

TEST(ChecksTest, PickerChecksInOrder) {
    struct Case {
        bool nombre, viaje, tipo;
        std::optional<CheckFailure> failure;
    };
    const CheckFailure sinNombre{"Debe especificar nombre de barco.", "cboNombreBarco"};
    const CheckFailure sinViaje{"Debe especificar viaje.", "cboViaje"};
    const CheckFailure sinTipo{"Debe especificar tipo.", "tipo"};
    // The picker checks nombre, then viaje, then tipo; each case shows later flags are ignored
    // once an earlier one fails.
    for (const Case& c : {Case{false, false, false, sinNombre}, Case{false, true, true, sinNombre},
                          Case{true, false, false, sinViaje}, Case{true, false, true, sinViaje},
                          Case{true, true, false, sinTipo}, Case{true, true, true, std::nullopt}}) {
        EXPECT_EQ(app::CheckSelectBarco(c.nombre, c.viaje, c.tipo), c.failure);
    }
}

}  // namespace
