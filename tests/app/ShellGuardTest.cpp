// Handlers reached from Qt's own code (menu items, combo boxes, buttons) and the creation of the
// start-up dialogs never let an exception unwind through Qt: its text is shown in an error box
// and the program goes on.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/FormArmador.h"
#include "app/FormBooking.h"
#include "app/FormCambioPrecinto.h"
#include "app/FormCambioPrecintos.h"
#include "app/FormContenedor.h"
#include "app/FormConvalidada.h"
#include "app/FormSeleccionoContenedor.h"
#include "app/FormLineaDescarga.h"
#include "app/FormListaDeNavelos.h"
#include "app/FormListaDescarga.h"
#include "app/FormListaDescargaConvalidad.h"
#include "app/FormSelectBarco.h"
#include "app/FormSeleccionarCombo.h"
#include "app/FormServicio.h"
#include "app/Programa.h"
#include "app/formEnvDna.h"
#include "app/Unit1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QToolButton>

namespace {

// Returns the text of the single box shown and checks that it is an error. With zero or several
// boxes it records a failure and returns an empty string, so the caller's find gives npos and
// fails too.
std::string OnlyError(apptest::ScriptedBoxes& boxes) {
    const auto& shown = boxes.boxes().shown();
    if (shown.size() != 1U) {
        ADD_FAILURE() << shown.size() << " boxes shown";
        return {};
    }
    EXPECT_EQ(shown[0].kind, platform::MessageKind::Error);
    return shown[0].text;
}

TEST(ShellGuardTest, MenuItemWhoseFlowFailsShowsTheErrorAndReturns) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    db.Exec("drop table servicios");
    // EXPECT_NO_THROW checks that the handler deals with the failure itself instead of letting it
    // reach Qt.
    EXPECT_NO_THROW(window.MenuItem("Modificar3")->trigger());
    EXPECT_NE(OnlyError(boxes).find("servicios"), std::string::npos);
    EXPECT_EQ(app::frmSeleccionarCombo, nullptr);
}

TEST(ShellGuardTest, VoyageFillThatFailsInThePickerShowsTheError) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA')");
    // The picker is built while its names can be read; only the later voyage fill, on choosing MSC
    // ALFA, meets the dropped navelos.
    app::TfrmSelectBarco picker;
    db.Exec("drop table navelos");
    EXPECT_NO_THROW(apptest::Pick(&picker, "cboNombreBarco", "MSC ALFA"));
    EXPECT_NE(OnlyError(boxes).find("navelos"), std::string::npos);
}

TEST(ShellGuardTest, SearchThatFailsInTheListOfCallsShowsTheError) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TfrmListaManif list;
    // Names are loaded before manifiestos is dropped, so only the search fails.
    list.LlenarNombres();
    db.Exec("drop table manifiestos");
    EXPECT_NO_THROW(apptest::Click(&list, "btnBuscar"));
    EXPECT_NE(OnlyError(boxes).find("manifiestos"), std::string::npos);
}

TEST(ShellGuardTest, StartUpDialogWhoseCreationFailsIsShownAndTheOthersAreMade) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    // The list editor, the voyage picker, the two validated-list dialogs, the booking dialog, the
    // HTML listing and the customs sender fill vessel names; the others do not read them.
    db.Exec("drop table NOMBRESNAVELOS");
    std::vector<std::unique_ptr<QDialog>> dialogs;
    EXPECT_NO_THROW(dialogs = app::CrearFormulariosIniciales(nullptr));
    const auto& shown = boxes.boxes().shown();
    // Seven error boxes, one for each of the seven dialogs that read vessel names.
    ASSERT_EQ(shown.size(), 7U);
    for (const auto& box : shown) {
        EXPECT_EQ(box.kind, platform::MessageKind::Error);
        EXPECT_NE(box.text.find("NOMBRESNAVELOS"), std::string::npos) << box.text;
    }
    // The seven dialogs that do not read names are still made and returned in start-up order.
    const std::vector<QDialog*> made = {app::frmSeleccionarCombo, app::frmArmador, app::frmServicio,
                                        app::frmContenedor, app::frmSeleccionoContenedor,
                                        app::frmLineaDescarga, app::frmCambioPrecinto};
    ASSERT_EQ(dialogs.size(), made.size());
    // Comparing position by position checks the order as well as the set.
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(dialogs[i].get(), made[i]) << i;
    EXPECT_EQ(app::frmListaDescarga, nullptr);
    EXPECT_EQ(app::frmSelectBarco, nullptr);
    EXPECT_EQ(app::frmBooking, nullptr);
    EXPECT_EQ(app::frmConvalidada, nullptr);
    EXPECT_EQ(app::frmCambioPrecintos, nullptr);
    EXPECT_EQ(app::frmEnvioDna, nullptr);
    EXPECT_EQ(app::frmListaDescargaConvalidad, nullptr);
}

TEST(ShellGuardTest, StartUpCreatesItsDialogsIntoTheirGlobalsInOrder) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA')");
    // With one name row, start-up shows no box and makes all fourteen dialogs.
    const std::vector<std::unique_ptr<QDialog>> dialogs = app::CrearFormulariosIniciales(nullptr);
    EXPECT_TRUE(boxes.boxes().shown().empty());
    // The fourteen globals, listed in the order start-up creates them.
    const std::vector<QDialog*> globals = {app::frmSeleccionarCombo, app::frmArmador,
                                           app::frmServicio,         app::frmListaDescarga,
                                           app::frmContenedor,       app::frmSeleccionoContenedor,
                                           app::frmLineaDescarga,    app::frmSelectBarco,
                                           app::frmConvalidada,      app::frmCambioPrecinto,
                                           app::frmBooking,          app::frmCambioPrecintos,
                                           app::frmListaDescargaConvalidad, app::frmEnvioDna};
    ASSERT_EQ(dialogs.size(), globals.size());
    for (std::size_t i = 0; i < globals.size(); ++i) {
        EXPECT_NE(globals[i], nullptr) << i;
        EXPECT_EQ(dialogs[i].get(), globals[i]) << i;
    }
    // Their creation handlers ran: the list editor holds the vessel names, the line dialog the
    // container types and the dangerous-goods codes.
    auto* names = app::frmListaDescarga->findChild<QComboBox*>("cboNombreBarco");
    ASSERT_NE(names, nullptr);
    // One entry, matching the single inserted name.
    EXPECT_EQ(names->count(), 1);
    EXPECT_GT(app::frmLineaDescarga->findChild<QComboBox*>("cboTipoCNT")->count(), 0);
    EXPECT_GT(app::frmLineaDescarga->findChild<QComboBox*>("cboIMO")->count(), 0);
    EXPECT_EQ(app::frmEnvioDna->findChild<QComboBox*>("cboNombreBarco")->count(), 1);
}

}  // namespace
