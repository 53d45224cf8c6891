// "Completar Datos": the container picker and the container master dialog, driven as the operator
// drives them from the menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/FormContenedor.h"
#include "app/FormSeleccionoContenedor.h"
#include "app/Unit1.h"

#include <QAction>
#include "domain/b_MaestroCNT.h"

namespace {

using apptest::Child;

// Joins the stored fields of one master row with '|' so that a whole record can be compared with
// one expected string; the caller appends the id, as in kRow + "2". The real columns come back
// with a decimal point, which is why a stored 0 reads 0.0 in the expected strings.
const std::string kRow = "select descr || '|' || armador || '|' || tara || '|' || wmax || '|' || obs || '|' || "
                         "Fecha_manufactura from cntmaestro where id = ";

// db_ and boxes_ are declared before window_, so each test's database and scripted message boxes
// exist before the main window is built and are destroyed after it.
class ContenedorTest : public ::testing::Test {
protected:
    // The shipowner and master rows are inserted fresh for every test; ids 1, 3 and 4 belong to
    // shipowner 5 and id 2 to shipowner 7, and row 4 is the one the weights test overwrites.
    void SetUp() override {
        // The combos select shipowners by name, but the armador column of cntmaestro stores these
        // keys, 5, 7 or 9.
        db_.Exec("insert into armadores (idArmador, NombreArmador) values (5, 'MAERSK'), (7, 'Hapag'), (9, 'CMA')");
        // A record as the list editor leaves it, a completed one, one whose date is 10.0.
        db_.Exec("insert into cntmaestro (id, descr, armador, cliente, tipo, tara, wmax, obs, Fecha_manufactura) values "
                 "(1, 'MSCU-000001-2', 5, 0, 0, 0, 0, '', 0), "
                 "(2, 'TGHU-000005-3', 7, 3, 4, 2150.5, 30480, 'con golpe', 42078), "
                 "(3, 'CSQU-305438-3', 5, 0, 0, 0, 0, '', 10.0), "
                 "(4, 'AAAU-000002-0', 5, 0, 0, 0, 0, '', 0)");
    }

    // "Completar Datos" with the picker's shipowner and number, then the master dialog's step.
    void Flow(const std::string& shipowner, const std::string& number, std::function<void(QWidget*)> master) {
        // The first step gets the picker and the second the master dialog; the driver is kept in
        // scope until CompletarDatos1Click returns, so both steps run inside that call.
        auto driver = apptest::DriveModal({[shipowner, number](QWidget* picker) {
                                               EXPECT_EQ(picker->windowTitle().toStdString(), "Seleccionar Contenedor");
                                               // An empty shipowner leaves the picker's shipowner
                                               // combo as it opens, and the container is then found
                                               // by the typed number alone.
                                               if (!shipowner.empty()) apptest::Pick(picker, "cboArmador", shipowner);
                                               apptest::Type(picker, "cboContenedor", number);
                                               // BitBtn1 accepts the picker, after which the master
                                               // dialog for the typed number opens and the second
                                               // step runs.
                                               apptest::Click(picker, "BitBtn1");
                                           },
                                           std::move(master)});
        // The menu handler runs both modal steps before it returns, so every check after Flow sees
        // both dialogs closed.
        window_.CompletarDatos1Click();
    }

    apptest::CargoDatabase db_;
    apptest::ScriptedBoxes boxes_;
    app::TForm1 window_;
};

// Before a shipowner is chosen the container list and the client and type combos are empty;
// choosing MAERSK lists its three numbers sorted by text, although they were inserted as ids 1, 3
// and 4.
TEST_F(ContenedorTest, ThePickerListsTheShipownersContainersInOrderAndRefillsOnAnotherChoice) {
    const app::ObjetosContenedor objetos = app::ObjetosGlobalesContenedor();
    app::TfrmSeleccionoContenedor picker(objetos.armador, objetos.maestro);
    auto* list = Child<QListWidget>(&picker, "lstContenedores");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(apptest::Items(&picker, "cboCliente"), std::vector<std::string>{});
    EXPECT_EQ(apptest::Items(&picker, "cboTipo"), std::vector<std::string>{});
    apptest::Pick(&picker, "cboArmador", "MAERSK");
    std::vector<std::string> numbers;
    for (int i = 0; i < list->count(); ++i) numbers.push_back(list->item(i)->text().toStdString());
    EXPECT_EQ(numbers, (std::vector<std::string>{"AAAU-000002-0", "CSQU-305438-3", "MSCU-000001-2"}));
    // Selecting a row is enough for Contenedor() to return that row's number; no accept is needed.
    list->setCurrentRow(1);
    EXPECT_EQ(picker.Contenedor(), "CSQU-305438-3");
    // A second choice replaces the list rather than adding to it: Hapag has only row 2, so one
    // item remains.
    apptest::Pick(&picker, "cboArmador", "Hapag");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "TGHU-000005-3");
}

// Each case opens the master dialog through the picker, checks the fields it opens with, applies
// its edit, presses Aceptar, then compares the message boxes shown and the stored record.
TEST_F(ContenedorTest, TheMasterDialogShowsTheRecordAndStoresWhatTheOperatorLeavesInIt) {
    struct Case {
        const char* what;
        int id;
        std::string shipowner;  // chosen in the picker
        std::string number;
        std::vector<std::pair<const char*, std::string>> shown;  // the fields it opens with
        std::function<void(QWidget*)> edit;
        std::vector<std::string> messages;
        std::string stored;  // the record afterwards
    };
    // A step that changes nothing, so Aceptar stores exactly what the dialog loaded.
    const auto none = [](QWidget*) {};
    // The cases run on one database, so later cases on id 1 start from what earlier ones stored:
    // "shipowner none" opens with 01/02/2020 and a tare of 2150.75 left by the cases before it.
    const std::vector<Case> cases = {
        {"fresh record", 1, "MAERSK", "MSCU-000001-2",
         {{"txtTara", "0"}, {"txtWMax", "0"}, {"edtFechaManuf", "//"}, {"mskNumContenedor", "MSCU-000001-2"}},
         none, {}, "MSCU-000001-2|5|0.0|0.0||0.0"},
        {"unchanged round trip", 2, "Hapag", "TGHU-000005-3",
         {{"txtTara", "2150.5"}, {"txtWMax", "30480"}, {"txtObs", "con golpe"}, {"edtFechaManuf", "15/03/2015"}},
         none, {}, "TGHU-000005-3|7|2150.5|30480.0|con golpe|42078.0"},
        {"date 10.0 opens empty and is stored as none", 3, "", "CSQU-305438-3", {{"edtFechaManuf", "//"}}, none, {},
         "CSQU-305438-3|5|0.0|0.0||0.0"},
        {"comma tare refused, point tare stored", 1, "", "MSCU-000001-2", {},
         [](QWidget* d) {
             // A comma as decimal separator is refused with "Tara incorrecta.", the dialog stays
             // open and the tare field gets the focus.
             apptest::Type(d, "txtTara", "2150,5");
             apptest::Click(d, "BitBtn1");
             EXPECT_TRUE(d->isVisible());
             EXPECT_EQ(apptest::Focused(d), "txtTara");
             // The leading space does not cause a refusal; the record is stored with 2150.75.
             apptest::Type(d, "txtTara", " 2150.75");
         },
         {"Tara incorrecta."}, "MSCU-000001-2|5|2150.75|0.0||0.0"},
        {"maximum weight and date checked in order", 1, "", "MSCU-000001-2", {},
         [](QWidget* d) {
             // Both fields are wrong at once, yet only the maximum weight is reported and focused;
             // the date 31022020 is refused only after the weight is fixed, so each click yields
             // one message in check order.
             apptest::Type(d, "txtWMax", "");
             apptest::Type(d, "edtFechaManuf", "31022020");
             apptest::Click(d, "BitBtn1");
             EXPECT_EQ(apptest::Focused(d), "txtWMax");
             apptest::Type(d, "txtWMax", "30480.5");
             apptest::Click(d, "BitBtn1");
             EXPECT_EQ(apptest::Focused(d), "edtFechaManuf");
             // The date typed without slashes is accepted and stored as 43862.0.
             apptest::Type(d, "edtFechaManuf", "01022020");
         },
         {"Peso máximo incorrecto.", "La fecha de manufactura es incorrecta."},
         "MSCU-000001-2|5|2150.75|30480.5||43862.0"},
        {"another shipowner stores its key, none stores 0", 2, "", "TGHU-000005-3", {{"txtObs", "con golpe"}},
         [](QWidget* d) {
             // The lowercase name still selects CMA, and its key 9 replaces 7 in the stored
             // record.
             apptest::Pick(d, "cboArmador", "cma");
             apptest::Type(d, "txtObs", "reparado");
         },
         {}, "TGHU-000005-3|9|2150.5|30480.0|reparado|42078.0"},
        {"shipowner none", 1, "", "MSCU-000001-2", {{"edtFechaManuf", "01/02/2020"}},
         [](QWidget* d) { Child<QComboBox>(d, "cboArmador")->setCurrentIndex(-1); }, {},
         "MSCU-000001-2|0|2150.75|30480.5||43862.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so each case's messages are compared on their own.
        boxes_.boxes().Clear();
        Flow(c.shipowner, c.number, [&c](QWidget* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "Contenedor");
            // The number comes from the picker, so the dialog opened from the menu never lets it
            // be edited.
            EXPECT_FALSE(Child<QLineEdit>(d, "mskNumContenedor")->isEnabled());
            for (const auto& [field, text] : c.shown) EXPECT_EQ(apptest::Text(d, field), text) << field;
            c.edit(d);
            apptest::Click(d, "BitBtn1");
        });
        EXPECT_EQ(boxes_.Texts(), c.messages);
        EXPECT_EQ(db_.Value(kRow + std::to_string(c.id)), c.stored);
    }
    // No case adds a record: saving updates the existing row of the picked number.
    EXPECT_EQ(db_.Value("select count(*) from cntmaestro"), "4");
}

// Tares and maximum weights of any size are shown in plain decimals, so that "Aceptar" without a
// change accepts them and stores the same values.
TEST_F(ContenedorTest, StoredWeightsOfAnySizeAreShownPlainAndAcceptedAgain) {
    // Each value is written to both tare and maximum weight of row 4; the dialog must show it
    // without an exponent and accept it unchanged.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"1e15", "1000000000000000"}, {"1e20", "100000000000000000000"}, {"0.00001", "0.00001"},
        {"0.000099", "0.000099"},     {"123.5", "123.5"},                {"0", "0"},
        {"-2.5e-7", "-0.00000025"},
    };
    const std::string weights = "select tara || '|' || wmax from cntmaestro where id = 4";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        boxes_.boxes().Clear();
        // The value is spliced in as a SQL literal, so forms such as 1e20 and -2.5e-7 reach the
        // database as reals.
        db_.Exec(std::string("update cntmaestro set tara = ") + c.stored + ", wmax = " + c.stored + " where id = 4");
        const std::string before = db_.Value(weights);
        // Clearing obs lets the later "revisado" check prove that the save really happened.
        db_.Exec("update cntmaestro set obs = '' where id = 4");
        bool closed = false;
        Flow("", "AAAU-000002-0", [&](QWidget* d) {
            EXPECT_EQ(apptest::Text(d, "txtTara"), c.shown);
            EXPECT_EQ(apptest::Text(d, "txtWMax"), c.shown);
            apptest::Type(d, "txtObs", "revisado");
            apptest::Click(d, "BitBtn1");
            // If Aceptar was refused, BitBtn2 cancels so the modal loop still ends and the failure
            // shows in closed.
            closed = !d->isVisible();
            if (!closed) apptest::Click(d, "BitBtn2");
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{});
        EXPECT_EQ(db_.Value("select obs from cntmaestro where id = 4"), "revisado");
        // Compared with the weights as the database rendered them before the save, not with the
        // shown text.
        EXPECT_EQ(db_.Value(weights), before);
    }
}

// A number with no record opens with an empty number field and no shipowner; Aceptar is refused
// with a message and the dialog stays open until cancelled, inserting nothing.
TEST_F(ContenedorTest, ANumberWithoutARecordOpensEmptyAndIsRefused) {
    Flow("", "ZZZU-999999-9", [](QWidget* d) {
        EXPECT_EQ(apptest::Text(d, "mskNumContenedor"), "--");
        EXPECT_FALSE(Child<QLineEdit>(d, "mskNumContenedor")->isEnabled());
        EXPECT_EQ(apptest::Selected(d, "cboArmador"), -1);
        apptest::Click(d, "BitBtn1");
        EXPECT_TRUE(d->isVisible());
        apptest::Click(d, "BitBtn2");
    });
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Debe especificar número de contenedor."});
    EXPECT_EQ(db_.Value("select count(*) from cntmaestro"), "4");
}

TEST_F(ContenedorTest, ACancelledPickerDoesNothing) {
    // Only one step: cancelling the picker opens no master dialog, shows no message and leaves row
    // 2 as SetUp stored it.
    auto driver = apptest::DriveModal({[](QWidget* picker) { apptest::Click(picker, "BitBtn2"); }});
    window_.CompletarDatos1Click();
    EXPECT_TRUE(boxes_.Texts().empty());
    EXPECT_EQ(db_.Value(kRow + "2"), "TGHU-000005-3|7|2150.5|30480.0|con golpe|42078.0");
}

// The dialog is built directly over the loaded record of id 1, where the number field can be typed
// into and its check digit is verified on Aceptar.
TEST_F(ContenedorTest, AnEditableNumberIsCheckedForItsDigit) {
    app::ObjetosContenedor objetos = app::ObjetosGlobalesContenedor();
    objetos.maestro.CargarPorDescr("MSCU-000001-2");
    app::TfrmContenedor dialog(objetos.armador, objetos.maestro);
    apptest::Type(&dialog, "mskNumContenedor", "MSCU0000019");
    // The first question is answered no, so the click must leave the modal result at mrNone; it is
    // reset beforehand so a result set by the click would show.
    boxes_.boxes().QueueAnswer(false);
    dialog.SetModalResult(app::mrNone);
    apptest::Click(&dialog, "BitBtn1");
    EXPECT_EQ(dialog.ModalResult(), app::mrNone);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{
                                  "Atencion: Digito control no verifica!! Continua? Digito Ingresado: 9 - Digito Calculado: 2"});
    // The check digit warning is shown as an error box that still asks whether to continue.
    EXPECT_EQ(boxes_.boxes().shown()[0].kind, platform::MessageKind::Error);
    // Answering yes accepts the same number despite the wrong digit.
    boxes_.boxes().QueueAnswer(true);
    apptest::Click(&dialog, "BitBtn1");
    EXPECT_EQ(dialog.ModalResult(), app::mrOk);
}

// The three menu items are enabled; CambiosPrecintos1 is opened twice, and the second dialog has
// an empty seal field although TYPED was entered the first time.
TEST_F(ContenedorTest, TheValidatedListMenuItemsOpenAFreshDialogEachTime) {
    for (const char* item : {"CambiosPrecintos1", "ListaConvalidada1", "CompletarDatos1"}) {
        EXPECT_TRUE(window_.MenuItem(item)->isEnabled()) << item;
    }
    for (int time = 0; time < 2; ++time) {
        auto driver = apptest::DriveModal({[](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Ingreso de Convalidada");
            EXPECT_TRUE(apptest::Text(dialog, "edtPrecinto1").empty());
            apptest::Type(dialog, "edtPrecinto1", "TYPED");
            apptest::Click(dialog, "BitBtn2");
        }});
        window_.MenuItem("CambiosPrecintos1")->trigger();
    }
    // ListaConvalidada1 opens its own dialog, which is closed through close() without any message
    // being shown.
    auto driver = apptest::DriveModal({[](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Lista Convalidada");
        dialog->close();
    }});
    window_.MenuItem("ListaConvalidada1")->trigger();
    EXPECT_TRUE(boxes_.Texts().empty());
}

}  // namespace
