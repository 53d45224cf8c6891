// Handlers reached from Qt's own code (menu items, combo boxes, buttons) and the creation of the
// start-up dialogs never let an exception unwind through Qt: its text is shown in an error box
// and the program goes on.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/FormListaDeNavelos.h"
#include "app/FormSelectBarco.h"
#include "app/FormSeleccionarCombo.h"
#include "app/Programa.h"
#include "app/Unit1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>

namespace {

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
    EXPECT_NO_THROW(window.MenuItem("Modificar3")->trigger());
    EXPECT_NE(OnlyError(boxes).find("servicios"), std::string::npos);
    EXPECT_EQ(app::frmSeleccionarCombo, nullptr);
}

TEST(ShellGuardTest, VoyageFillThatFailsInThePickerShowsTheError) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA')");
    app::TfrmSelectBarco picker;
    db.Exec("drop table navelos");
    EXPECT_NO_THROW(apptest::Pick(&picker, "cboNombreBarco", "MSC ALFA"));
    EXPECT_NE(OnlyError(boxes).find("navelos"), std::string::npos);
}

TEST(ShellGuardTest, SearchThatFailsInTheListOfCallsShowsTheError) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TfrmListaManif list;
    list.LlenarNombres();
    db.Exec("drop table manifiestos");
    EXPECT_NO_THROW(apptest::Click(&list, "btnBuscar"));
    EXPECT_NE(OnlyError(boxes).find("manifiestos"), std::string::npos);
}

TEST(ShellGuardTest, StartUpDialogWhoseCreationFailsIsShownAndTheOthersAreMade) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    db.Exec("drop table NOMBRESNAVELOS");
    std::vector<std::unique_ptr<QDialog>> dialogs;
    EXPECT_NO_THROW(dialogs = app::CrearFormulariosIniciales(nullptr));
    EXPECT_NE(OnlyError(boxes).find("NOMBRESNAVELOS"), std::string::npos);
    EXPECT_EQ(dialogs.size(), 3U);
    EXPECT_EQ(app::frmSelectBarco, nullptr);
}

}  // namespace
