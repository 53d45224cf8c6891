// "Nuevo" and "Modificar" of the vessel names, shipowners and services.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/FormArmador.h"
#include "app/FormNombreBarco.h"
#include "app/FormSeleccionarCombo.h"
#include "app/FormServicio.h"
#include "app/Unit1.h"
#include "app/objetos.h"
#include "domain/b_Armador.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

using apptest::Click;
using apptest::Focused;
using apptest::Items;
using apptest::Pick;
using apptest::Selected;
using apptest::Text;
using apptest::Type;

// One row per name table. It holds the TForm1 menu handlers called through member pointers, the
// table with its key and name columns for reading rows back, and the object names and captions
// each dialog must carry. It also holds an accessor for the global object the flows fill.
struct NameMenu {
    const char* label;
    void (app::TForm1::*nuevo)();
    void (app::TForm1::*modificar)();
    const char* table;
    const char* key;
    const char* column;
    const char* dialogName;
    const char* dialogCaption;
    const char* pickerLabel;
    const char* pickerCaption;
    domain::NameTable& (*instance)();  // the global instance the flows work on
};

// The three tables share one flow, so each TEST_P below runs once per entry and is named by its
// label.
const NameMenu kMenus[] = {
    {"Nombres", &app::TForm1::Nuevo2Click, &app::TForm1::Modificar1Click, "NOMBRESNAVELOS",
     "idNombreBarco", "NombreBarco", "frmNombreBarco", "Nombre de Barco", "Nom. Barco",
     "Seleccionar Nombre Barco", [] () -> domain::NameTable& { return *app::oNombreBarco; }},
    {"Armadores", &app::TForm1::Nuevo3Click, &app::TForm1::Modificar2Click, "armadores",
     "idArmador", "NombreArmador", "frmArmador", "Armador", "Armador", "Seleccionar Armador",
     [] () -> domain::NameTable& { return *app::oArmador; }},
    {"Servicios", &app::TForm1::Nuevo4Click, &app::TForm1::Modificar3Click, "servicios",
     "idServicio", "NombreServicio", "frmServicio", "Servicio", "Servicio", "Seleccionar Servicio",
     [] () -> domain::NameTable& { return *app::oServicio; }},
};

class NameFlowsTest : public ::testing::TestWithParam<NameMenu> {
protected:
    // Reads the table back as "key=name" strings ordered by key, for example {"1=O'NEIL Y CIA"},
    // so one vector comparison checks keys and names together.
    std::vector<std::string> Rows() const {
        const NameMenu& m = GetParam();
        return db.Column(std::string("select ") + m.key + " || '=' || " + m.column + " from " +
                         m.table + " order by " + m.key);
    }
    // Members are built in declaration order, so the database and the scripted boxes exist before
    // the main window is made.
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
};

TEST_P(NameFlowsTest, NuevoStoresTheTrimmedNameUnderTheNextKeyAndRefusesBadNames) {
    const NameMenu& m = GetParam();
    // DriveModal takes one lambda per modal window, in the order the windows open. Its result is
    // held in driver while the menu handler runs.
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->objectName().toStdString(), m.dialogName);
        EXPECT_EQ(d->windowTitle().toStdString(), m.dialogCaption);
        EXPECT_EQ(Text(d, "edtNombre"), "");
        // Spaces on both sides check that the stored name is trimmed while the apostrophe inside
        // is kept.
        Type(d, "edtNombre", "  O'NEIL Y CIA  ");
        Click(d, "BitBtn1");
    }});
    (window.*m.nuevo)();
    // The first row of an empty table gets key 1.
    EXPECT_EQ(Rows(), std::vector<std::string>{"1=O'NEIL Y CIA"});

    // A refused name keeps the dialog up, so each later lambda sees the same dialog again with the
    // focus back on the name field.
    driver = apptest::DriveModal({
        [&](QWidget* d) {
            EXPECT_EQ(Text(d, "edtNombre"), "");  // a fresh dialog
            // Once trimmed, this equals the stored name and is refused as a duplicate.
            Type(d, "edtNombre", "O'NEIL Y CIA ");
            Click(d, "BitBtn1");
        },
        [&](QWidget* d) {
            EXPECT_EQ(Focused(d), "edtNombre");
            // Only spaces trims to empty and gets the second message.
            Type(d, "edtNombre", "   ");
            Click(d, "BitBtn1");
        },
        [&](QWidget* d) {
            EXPECT_EQ(Focused(d), "edtNombre");
            // Forty characters are typed but the edit keeps 30, so the limit comes from the field
            // itself.
            Type(d, "edtNombre", std::string(40, 'x'));
            EXPECT_EQ(Text(d, "edtNombre").size(), 30U);  // the width of the name column
            // Cancelling the over-long name raises no box and adds no row.
            Click(d, "BitBtn2");
        },
    });
    (window.*m.nuevo)();
    // Exactly two boxes are shown, one for the duplicate and one for the blank name.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"El nombre ya existe.", "Debe especificar un nombre."}));
    EXPECT_EQ(Rows(), std::vector<std::string>{"1=O'NEIL Y CIA"});
    // After the flow every name dialog global is back to null, whichever table was used.
    EXPECT_EQ(app::frmNombreBarco, nullptr);
    EXPECT_EQ(app::frmArmador, nullptr);
    EXPECT_EQ(app::frmServicio, nullptr);
}

// A save that fails keeps the dialog open with the typed name; "Cancelar" then (or Esc) leaves
// the instance as a cancelled "Nuevo" does: key 0 and an empty name.
TEST_P(NameFlowsTest, CancelAfterAFailedSaveLeavesTheNameEmpty) {
    const NameMenu& m = GetParam();
    // The last key of the range is taken: the next new row is refused.
    db.Exec(std::string("insert into ") + m.table + " values (2147483647, 'TOPE');");
    // Both ways of cancelling meet the same full table, and the boxes are cleared before each run.
    for (const char* cancel : {"BitBtn2", "Escape"}) {
        SCOPED_TRACE(cancel);
        boxes.boxes().Clear();
        auto driver = apptest::DriveModal({
            [&](QWidget* d) {
                Type(d, "edtNombre", "NUEVO");
                // Return in the name field starts the save, which fails for lack of a key and
                // leaves the dialog open for the next lambda.
                QTest::keyClick(apptest::Child<QWidget>(d, "edtNombre"), Qt::Key_Return);
            },
            [&](QWidget* d) {
                EXPECT_EQ(d->objectName().toStdString(), m.dialogName);
                EXPECT_EQ(Text(d, "edtNombre"), "NUEVO");
                if (std::string(cancel) == "Escape") {
                    QTest::keyClick(apptest::Child<QWidget>(d, "edtNombre"), Qt::Key_Escape);
                } else {
                    Click(d, cancel);
                }
            },
        });
        (window.*m.nuevo)();
        ASSERT_EQ(boxes.Texts().size(), 1U);
        // rfind with position 0 tests only that the text starts with this prefix; the rest of the
        // message is not fixed here.
        EXPECT_EQ(boxes.Texts()[0].rfind(std::string("La tabla ") + m.table + " no admite filas nuevas", 0), 0U)
            << boxes.Texts()[0];
        EXPECT_EQ(m.instance().id, 0);
        EXPECT_EQ(m.instance().nombre, "");
    }
    // Neither attempt added a row.
    EXPECT_EQ(Rows(), std::vector<std::string>{"2147483647=TOPE"});
}

TEST_P(NameFlowsTest, ModificarRenamesAnEntryKeepingItsKey) {
    const NameMenu& m = GetParam();
    // ZETA is inserted first, yet the picker lists ALFA before it.
    db.Exec(std::string("insert into ") + m.table + " values (5, 'ZETA'); insert into " + m.table +
            " values (2, 'ALFA');");
    auto driver = apptest::DriveModal({
        [&](QWidget* picker) {
            EXPECT_EQ(picker->objectName().toStdString(), "frmSeleccionarCombo");
            EXPECT_EQ(picker->windowTitle().toStdString(), m.pickerCaption);
            auto* label = apptest::Child<QLabel>(picker, "lblNombre");
            EXPECT_EQ(label->text().toStdString(), m.pickerLabel);
            EXPECT_EQ(Items(picker, "cboGenerico"), (std::vector<std::string>{"ALFA", "ZETA"}));
            // -1 means no entry is preselected.
            EXPECT_EQ(Selected(picker, "cboGenerico"), -1);
            Pick(picker, "cboGenerico", "ZETA");
            Click(picker, "BitBtn1");
        },
        [&](QWidget* d) {
            EXPECT_EQ(d->objectName().toStdString(), m.dialogName);
            EXPECT_EQ(Text(d, "edtNombre"), "ZETA");
            Click(d, "BitBtn1");  // its own name: refused
        },
        [&](QWidget* d) {
            EXPECT_EQ(Focused(d), "edtNombre");
            // The name is trimmed to OMEGA and stored under ZETA's key 5.
            Type(d, "edtNombre", " OMEGA ");
            Click(d, "BitBtn1");
        },
    });
    (window.*m.modificar)();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"El nombre ya existe."});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2=ALFA", "5=OMEGA"}));
    // The picker global is null again once the flow ends.
    EXPECT_EQ(app::frmSeleccionarCombo, nullptr);
}

TEST_P(NameFlowsTest, ModificarWithoutAChoiceOrCancelledChangesNothing) {
    const NameMenu& m = GetParam();
    db.Exec(std::string("insert into ") + m.table + " values (1, 'ALFA');");
    // OK with no choice and Cancel both close the picker. Only one lambda is scripted per run, so
    // no name dialog follows.
    for (const char* button : {"BitBtn1", "BitBtn2"}) {
        auto driver = apptest::DriveModal({[&](QWidget* picker) { Click(picker, button); }});
        (window.*m.modificar)();
    }
    // Cancel in the name dialog leaves the entry as it was.
    auto driver = apptest::DriveModal({
        [&](QWidget* picker) {
            Pick(picker, "cboGenerico", "ALFA");
            Click(picker, "BitBtn1");
        },
        [&](QWidget* d) {
            Type(d, "edtNombre", "BETA");
            Click(d, "BitBtn2");
        },
    });
    (window.*m.modificar)();
    // None of the three runs showed a box.
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Rows(), std::vector<std::string>{"1=ALFA"});
}

INSTANTIATE_TEST_SUITE_P(Menus, NameFlowsTest, ::testing::ValuesIn(kMenus),
                         [](const auto& menu) { return std::string(menu.param.label); });

// Manifests keep the vessel name as text: a rename asks first, and No keeps the old name.
TEST(VesselNameRenameTest, AsksHowManyManifestsKeepTheOldNameAndNoKeepsIt) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    // Two manifests use ZETA, one uses OTRO (which no table entry has), and none uses SOLO.
    db.Exec("insert into NOMBRESNAVELOS values (5, 'ZETA'); insert into NOMBRESNAVELOS values (6, 'SOLO');"
            "insert into manifiestos (nombre, nroviaje, tipo) values ('ZETA', '1', 0);"
            "insert into manifiestos (nombre, nroviaje, tipo) values ('ZETA', '2', 1);"
            "insert into manifiestos (nombre, nroviaje, tipo) values ('OTRO', '1', 0);");
    // Picks from, types to and confirms, running the whole rename flow once.
    const auto rename = [&](const char* from, const char* to) {
        auto driver = apptest::DriveModal({
            [&](QWidget* picker) {
                Pick(picker, "cboGenerico", from);
                Click(picker, "BitBtn1");
            },
            [&](QWidget* d) {
                Type(d, "edtNombre", to);
                Click(d, "BitBtn1");
            },
        });
        window.Modificar1Click();
    };
    const auto names = [&] { return db.Column("select NombreBarco from NOMBRESNAVELOS order by idNombreBarco"); };
    // The manifest names expected after every rename, ordered by nombre.
    const std::vector<std::string> manifests{"OTRO", "ZETA", "ZETA"};

    // No answer is queued, so the question gets No and the name stays.
    rename("ZETA", "OMEGA");  // answered No
    ASSERT_EQ(boxes.boxes().shown().size(), 1U);
    EXPECT_EQ(boxes.boxes().shown()[0].kind, platform::MessageKind::Confirmation);
    // The count 2 comes from the two ZETA manifests; the OTRO one is not counted.
    EXPECT_EQ(boxes.Texts()[0],
              "Hay 2 manifiestos que usan el nombre \"ZETA\". Lo conservarán y no se encontrarán "
              "bajo el nombre \"OMEGA\".\n\n¿Desea cambiar el nombre de todos modos?");
    EXPECT_EQ(names(), (std::vector<std::string>{"ZETA", "SOLO"}));

    boxes.boxes().Clear();
    // The next question is answered Yes.
    boxes.boxes().QueueAnswer(true);
    rename("ZETA", "OMEGA");
    EXPECT_EQ(boxes.Texts().size(), 1U);
    EXPECT_EQ(names(), (std::vector<std::string>{"OMEGA", "SOLO"}));
    // Tables of other software are left as they are.
    EXPECT_EQ(db.Column("select nombre from manifiestos order by nombre"), manifests);

    // A name no manifest uses is renamed without a question.
    boxes.boxes().Clear();
    rename("SOLO", "UNICO");
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"OMEGA", "UNICO"}));
}

TEST(NameFlowsGuardTest, DatabaseErrorInAFlowIsShownAndTheProgramGoesOn) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    // After the drop, every statement on servicios fails.
    db.Exec("drop table servicios");
    // From the menu, inside the event loop: the picker's fill fails before any dialog shows.
    QTimer::singleShot(0, &window, [&window] { window.MenuItem("Modificar3")->trigger(); });
    QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    ASSERT_EQ(boxes.boxes().shown().size(), 1U);
    EXPECT_EQ(boxes.boxes().shown()[0].kind, platform::MessageKind::Error);
    EXPECT_NE(boxes.boxes().shown()[0].text.find("servicios"), std::string::npos)
        << boxes.boxes().shown()[0].text;
    // The picker global stays null because the failure came before the picker showed.
    EXPECT_EQ(app::frmSeleccionarCombo, nullptr);

    // In a dialog's OK handler: the error is shown and the dialog stays open.
    auto driver = apptest::DriveModal({
        [&](QWidget* d) {
            Type(d, "edtNombre", "SAEC");
            // The save fails on the dropped table, and the dialog reappears for the second lambda.
            Click(d, "BitBtn1");
        },
        [&](QWidget* d) {
            EXPECT_EQ(d->objectName().toStdString(), "frmServicio");
            Click(d, "BitBtn2");
        },
    });
    window.Nuevo4Click();
    // Two boxes in total: the picker's error earlier and this save's error.
    EXPECT_EQ(boxes.boxes().shown().size(), 2U);
}

}  // namespace
