// "Trabajar con Listas" from the main menu: load a list, paste into it, edit it and save it, on
// the global objects of an ADO-mode start-up (no customs master: the port check is skipped).
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Dialogs.h"
#include "app/FormListaDescarga.h"
#include "app/Unit1.h"

namespace {

using apptest::Child;
using apptest::Click;
using apptest::Pick;

TEST(ListaDescargaMenuTest, TrabajarConListasLoadsPastesEditsAndSaves) {
    // The database, the scripted message boxes and the main window are created before any step, so
    // the window starts against the seeded-later tables and every message box it shows is recorded
    // by `boxes`.
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    // Vessel 1 links the name 'MSC ALBA' to manifest 10 with armador 7, and manifest 10 holds one
    // stored line, `CSQU-305438-3`; the pasted containers later get armador 7 in `cntmaestro`.
    db.Exec("insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (1, 'MSC ALBA');"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (10, 'MSC ALBA', '124E', 0);"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo) "
            "values (1, 1, 7, '124E', 10, 0);"
            "insert into cntdescarga (id, manifiesto, numero, indicador, pol, pod, fdest, numerado) "
            "values (1, 10, 'CSQU-305438-3', 1, 'UY MVD', 'BR SSZ', 'XX XXX', 1);");
    QAction* item = window.MenuItem("Importar1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text().toStdString(), "Trabajar con Listas");

    // Two tab-separated sheet lines with numbers written without hyphens: the first has final
    // destination `AR BUE` and "NO" in field 16, the second has no destination, code 1203 in field
    // 14 and "SI".
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "1\tMSCU1234566\t22G1\t12500\t2300\tS1\t\tCONSIG\tMSC\t\tUY MVD\tBR SSZ\tAR BUE\t\t\tNO\n"
        "2\tTGHU0000013\t45G1\t9000.5\t3900\tS2\t\t\tMSC\t\tUY MVD\tBR SSZ\t\t1203\t\tSI"));
    const auto drive = apptest::DriveModal({[](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Lista de Descarga");
        Pick(dialog, "cboNombreBarco", "MSC ALBA");
        Pick(dialog, "cboViaje", "124E");
        Pick(dialog, "tipo", "DESCARGA");
        // `SpeedButton1` loads the stored lines of the picked vessel, voyage and type: here only
        // the seeded `CSQU` line.
        Click(dialog, "SpeedButton1");
        auto* full = Child<QTreeWidget>(dialog, "lvContenedores");
        ASSERT_EQ(full->topLevelItemCount(), 1);
        Child<QAction>(dialog, "PegarAdicional1")->trigger();  // valid numbers: with hyphens
        ASSERT_EQ(full->topLevelItemCount(), 3);
        // Deleting the loaded `CSQU` row leaves only the two pasted rows, so the save replaces the
        // stored list with those two.
        full->topLevelItem(0)->setSelected(true);
        Child<QAction>(dialog, "Eliminar1")->trigger();
        Click(dialog, "BitBtn1");
    }});
    window.ListadeDescarga1Click();
    // An empty list means no message box was shown at any point: no question, no error.
    EXPECT_TRUE(boxes.Texts().empty());
    // Expected stored lines. The first has transito 1 and destination `AR BUE`. The second has
    // sobredimension 1 from "SI" and CodigoImo 1203. The weights come back as reals, e.g.
    // `12500.0`.
    EXPECT_EQ(db.Column("select numero || ':' || indicador || ':' || pesobruto || ':' || fdest || ':' || "
                        "transito || ':' || sobredimension || ':' || CodigoImo from cntdescarga order by id"),
              (std::vector<std::string>{"MSCU-123456-6:1:12500.0:AR BUE:1:0:",
                                        "TGHU-000001-3:1:9000.5::0:1:1203"}));
    EXPECT_EQ(db.Column("select descr || ':' || armador from cntmaestro order by id"),
              (std::vector<std::string>{"MSCU-123456-6:7", "TGHU-000001-3:7"}));
}

// Tab to "Cancelar" after deleting a row and Enter: the dialog closes with cancel and the stored
// list keeps every line ("Aceptar" is the default button but is not pressed).
TEST(ListaDescargaMenuTest, EnterOnCancelarAfterAnEliminarKeepsTheStoredList) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    db.Exec("insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (1, 'MSC ALBA');"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (10, 'MSC ALBA', '124E', 0);"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo) "
            "values (1, 1, 7, '124E', 10, 0);"
            "insert into cntdescarga (id, manifiesto, numero, indicador, pol, pod, fdest, numerado) values "
            "(1, 10, 'CSQU-305438-3', 1, 'UY MVD', 'BR SSZ', 'AR BUE', 1),"
            "(2, 10, 'MSCU-123456-6', 1, 'UY MVD', 'BR SSZ', 'AR BUE', 2),"
            "(3, 10, 'TGHU-000001-3', 1, 'UY MVD', 'BR SSZ', 'AR BUE', 3);");
    // The key release is sent to the widget focused after the press, since a Tab press moves the
    // focus.
    const auto press = [](QWidget* dialog, Qt::Key key) {
        QWidget* target = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog, &up);
    };
    int result = -1;
    const auto drive = apptest::DriveModal({[&](QWidget* dialog) {
        Pick(dialog, "cboNombreBarco", "MSC ALBA");
        Pick(dialog, "cboViaje", "124E");
        Pick(dialog, "tipo", "DESCARGA");
        Click(dialog, "SpeedButton1");
        auto* full = Child<QTreeWidget>(dialog, "lvContenedores");
        ASSERT_EQ(full->topLevelItemCount(), 3);
        // Focus starts in the list so that the Tab walk below begins from there.
        full->setFocus(Qt::MouseFocusReason);
        full->topLevelItem(1)->setSelected(true);
        Child<QAction>(dialog, "Eliminar1")->trigger();
        ASSERT_EQ(full->topLevelItemCount(), 2);
        std::vector<std::string> visited;
        // The loop is capped at 40 presses so a focus chain that never reaches `BitBtn2` ends.
        // `visited` holds the chain for the failure message.
        for (int tabs = 0; tabs < 40 && apptest::Focused(dialog) != "BitBtn2"; ++tabs) {
            press(dialog, Qt::Key_Tab);
            visited.push_back(apptest::Focused(dialog));
        }
        ASSERT_EQ(apptest::Focused(dialog), "BitBtn2") << ::testing::PrintToString(visited);
        // Return goes to the focused "Cancelar" button, which closes the dialog with cancel.
        press(dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        result = static_cast<app::TDialog*>(dialog)->ModalResult();
    }});
    window.ListadeDescarga1Click();
    EXPECT_EQ(result, app::mrCancel);
    EXPECT_TRUE(boxes.Texts().empty());
    // All three seeded lines remain: deleting a row only changes the dialog's list until "Aceptar"
    // saves.
    EXPECT_EQ(db.Column("select numero from cntdescarga order by id"),
              (std::vector<std::string>{"CSQU-305438-3", "MSCU-123456-6", "TGHU-000001-3"}));
}

}  // namespace
