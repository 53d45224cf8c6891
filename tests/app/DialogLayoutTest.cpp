// What the operator meets on the screen: the tab order of the vessel-call dialogs and a name box
// wide enough for a whole name.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "ListaDescargaDb.h"
#include "app/FormArmador.h"
#include "app/FormBarco.h"
#include "app/FormLineaDescarga.h"
#include "app/FormListaDescarga.h"
#include "app/FormSeleccionarCombo.h"
#include "app/formConfig.h"
#include "app/FormNombreBarco.h"
#include "app/FormSelectBarco.h"
#include "app/FormServicio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <set>
#include <string>
#include <vector>

namespace {

// The named controls that Tab visits, from the first one round to it again.
std::vector<std::string> TabOrder(QWidget* dialog, const std::vector<std::string>& names) {
    // Looked up by name for each control reached; a control whose name is not listed, or that
    // takes no Tab focus, is still walked through but not recorded.
    const std::set<std::string> wanted(names.begin(), names.end());
    // The walk starts at the first listed name; when no child has that name the empty order comes
    // back, and the comparison with the full list fails.
    QWidget* first = dialog->findChild<QWidget*>(QString::fromStdString(names.front()));
    std::vector<std::string> order;
    if (first == nullptr) return order;
    QWidget* w = first;
    do {
        const std::string name = w->objectName().toStdString();
        // Only listed controls that accept Tab focus count, so a listed control that Tab skips is
        // missing from the result and shows up as a gap in the comparison.
        if (wanted.count(name) != 0 && (w->focusPolicy() & Qt::TabFocus) != 0) order.push_back(name);
        w = w->nextInFocusChain();
    } while (w != nullptr && w != first && order.size() <= names.size());
    return order;
}

TEST(DialogLayoutTest, VesselCallDialogTabsThroughItsControlsInOrder) {
    apptest::CargoDatabase db;
    app::TfrmNavelos dialog;
    // The list is also the expected order: Tab must reach these controls in exactly this sequence,
    // ending on the two buttons.
    const std::vector<std::string> names = {"cboNombreBarco", "edtViaje",  "cboArmador",
                                            "cboServicio",    "edtFecha",  "edtNumCiep",
                                            "cboTipo",        "edtViajeANP", "recintos",
                                            "BitBtn1",        "BitBtn2"};
    // Equality also requires that each control is visited once, since a second visit would add a
    // duplicate entry.
    EXPECT_EQ(TabOrder(&dialog, names), names);
}

TEST(DialogLayoutTest, VesselPickerTabsThroughItsControlsInOrder) {
    apptest::CargoDatabase db;
    app::TfrmSelectBarco dialog;
    const std::vector<std::string> names = {"cboNombreBarco", "cboViaje", "tipo", "BitBtn1",
                                            "BitBtn2"};
    EXPECT_EQ(TabOrder(&dialog, names), names);
}

// The declared width of a column of the cargo database ("varchar(6)" gives 6).
int ColumnWidth(const apptest::CargoDatabase& db, const std::string& table, const std::string& column) {
    const std::string type = db.Value("select type from pragma_table_info('" + table +
                                      "') where lower(name) = lower('" + column + "')");
    const auto open = type.find('(');
    // stoi reads only the leading digits after the parenthesis: "varchar(6)" gives "6)" and then
    // 6, and "decimal(10,2)" gives 10. A type with no parenthesis gives -1.
    return open == std::string::npos ? -1 : std::stoi(type.substr(open + 1));
}

int MaxLength(QWidget* dialog, const char* edit) {
    auto* e = dialog->findChild<QLineEdit*>(QString::fromUtf8(edit));
    // maxLength is the most characters the edit accepts, so it must match the column that stores
    // the text.
    return e != nullptr ? e->maxLength() : -1;
}

TEST(DialogLayoutTest, EditsAreLimitedToTheColumnsTheyAreStoredIn) {
    apptest::CargoDatabase db;
    app::TfrmNavelos call;
    // The voyage is stored in navelos, so its width must match that column; the second check only
    // requires it to fit within the manifest's voyage column.
    EXPECT_EQ(MaxLength(&call, "edtViaje"), ColumnWidth(db, "navelos", "Viaje"));
    EXPECT_LE(MaxLength(&call, "edtViaje"), ColumnWidth(db, "manifiestos", "nroviaje"));
    EXPECT_EQ(MaxLength(&call, "edtNumCiep"), ColumnWidth(db, "navelos", "NumCiep"));
    EXPECT_EQ(MaxLength(&call, "edtViajeANP"), ColumnWidth(db, "navelos", "ViajeANP"));
    app::TfrmNombreBarco nombre;
    EXPECT_EQ(MaxLength(&nombre, "edtNombre"), ColumnWidth(db, "NOMBRESNAVELOS", "NombreBarco"));
    EXPECT_LE(MaxLength(&nombre, "edtNombre"), ColumnWidth(db, "manifiestos", "nombre"));
    app::TfrmArmador armador;
    EXPECT_EQ(MaxLength(&armador, "edtNombre"), ColumnWidth(db, "armadores", "NombreArmador"));
    app::TfrmServicio servicio;
    EXPECT_EQ(MaxLength(&servicio, "edtNombre"), ColumnWidth(db, "servicios", "NombreServicio"));
}

template <class Dialog>
void ExpectWholeNameVisible(const char* which) {
    Dialog dialog;
    // Shown first, so that the layout has given the edit its real width rather than its width
    // before layout.
    dialog.show();
    QLineEdit* edit = dialog.NameEdit();
    // Thirty capitals are about the widest name of that length, measured in the edit's own font.
    const int needed = edit->fontMetrics().horizontalAdvance(QString(30, QChar('A')));
    EXPECT_GE(edit->width(), needed) << which;
}

TEST(DialogLayoutTest, NameBoxesShowAWholeNameOfThirtyCapitals) {
    apptest::Application();
    ExpectWholeNameVisible<app::TfrmNombreBarco>("frmNombreBarco");
    ExpectWholeNameVisible<app::TfrmArmador>("frmArmador");
    ExpectWholeNameVisible<app::TfrmServicio>("frmServicio");
}

// Dialogs of fixed size (a dialog border) cannot be resized, and their frame offers no minimise
// or maximise button.
TEST(DialogLayoutTest, FixedSizeDialogsHaveNoMinimiseOrMaximiseButtons) {
    apptest::CargoDatabase db;
    listatest::ListaDb lista;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    // Each case builds a new dialog, keyed by the object name the dialog must report, so a failure
    // names the dialog.
    const std::vector<Case> cases{
        {"frmNombreBarco", [] { return std::make_unique<app::TfrmNombreBarco>(); }},
        {"frmServicio", [] { return std::make_unique<app::TfrmServicio>(); }},
        {"frmNavelos", [] { return std::make_unique<app::TfrmNavelos>(); }},
        {"frmSelectBarco", [] { return std::make_unique<app::TfrmSelectBarco>(); }},
        {"frmConfig", [] { return std::make_unique<app::TfrmConfig>(); }},
        {"frmLineaDescarga",
         [&] { return std::make_unique<app::TfrmLineaDescarga>(lista.objetos().maestro, lista.objetos().imo); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog = c.make();
        EXPECT_EQ(dialog->objectName().toStdString(), c.name);
        dialog->show();
        // Events are processed after show so that the size and flags checked are the ones the
        // dialog settled on once shown.
        QCoreApplication::processEvents();
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << c.name;
        const Qt::WindowFlags flags = dialog->windowFlags();
        // Without the customise hint the window system draws every button it has.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << c.name;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << c.name;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << c.name;
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << c.name;
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << c.name;
    }
}

// A selector's width does not follow the items it holds, whether they are filled before the
// dialog shows or changed afterwards, so the controls beside it stay where they are.
TEST(DialogLayoutTest, SelectorsKeepTheirWidthWhateverTheirItems) {
    apptest::CargoDatabase db;
    listatest::ListaDb lista;
    listatest::Objetos& o = lista.objetos();
    // Makers instead of dialogs, so that each dialog can be built twice with separate instances.
    const std::vector<std::function<std::unique_ptr<QDialog>()>> makers{
        [] { return std::make_unique<app::TfrmSelectBarco>(); },
        [] { return std::make_unique<app::TfrmNavelos>(); },
        [] { return std::make_unique<app::TfrmSeleccionarCombo>(); },
        [&] {
            return std::make_unique<app::TfrmListaDescarga>(
                app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri});
        },
    };
    // Every selector in the dialog is left holding one item, the given text, and that item is
    // selected.
    const auto fill = [](QDialog& dialog, const std::string& text) {
        for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
            combo->clear();
            combo->addItem(QString::fromStdString(text));
            combo->setCurrentIndex(0);
        }
    };
    const auto widths = [](QDialog& dialog) {
        std::vector<std::pair<std::string, int>> result;
        for (QComboBox* combo : dialog.findChildren<QComboBox*>())
            result.emplace_back(combo->objectName().toStdString(), combo->width());
        return result;
    };
    for (const auto& make : makers) {
        // Two instances of the same dialog, one filled with a one-character item and one with
        // thirty W's, both before they are shown.
        std::unique_ptr<QDialog> shortItems = make();
        std::unique_ptr<QDialog> longItems = make();
        fill(*shortItems, "1");
        fill(*longItems, std::string(30, 'W'));
        shortItems->show();
        longItems->show();
        QCoreApplication::processEvents();
        const auto before = widths(*shortItems);
        // At least one selector is needed; otherwise the comparisons below would pass on two empty
        // lists.
        EXPECT_GE(before.size(), 1U);
        // Selectors are matched by object name and width, in the order findChildren returns them.
        EXPECT_EQ(widths(*longItems), before) << shortItems->objectName().toStdString();
        // The shown dialog is then refilled with long items; its widths must stay as they were
        // first laid out.
        fill(*shortItems, std::string(30, 'W'));
        QCoreApplication::processEvents();
        EXPECT_EQ(widths(*shortItems), before) << shortItems->objectName().toStdString();
    }
}

// The list editor's columns are given in the original's pixels: at a larger font they widen, so a
// pasted weight still shows whole.
TEST(DialogLayoutTest, ListColumnsAreScaledToTheFontSoAPastedWeightFits) {
    apptest::Application();
    const QFont previous = QApplication::font();
    // At 9 and 16 points: the database and the form are built inside the loop, after the font is
    // set, so the column widths come from that font.
    for (int points : {9, 16}) {
        QFont font = previous;
        font.setPointSize(points);
        QApplication::setFont(font);
        listatest::ListaDb lista;
        listatest::Objetos& o = lista.objetos();
        app::TfrmListaDescarga form(
            app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri});
        QTreeWidget* list = form.findChild<QTreeWidget*>(QStringLiteral("lvContenedores"));
        ASSERT_NE(list, nullptr);
        auto* item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral("MSCU-123456-6"));
        // The leading spaces are part of each weight's text, so the cell needs room for them too.
        item->setText(2, QStringLiteral("      12500.000"));
        item->setText(3, QStringLiteral("       2300.500"));
        item->setText(12, QStringLiteral("1203"));
        list->addTopLevelItem(item);
        for (int column : {0, 2, 3, 12}) {
            const QModelIndex index = list->model()->index(0, column);
            QStyleOptionViewItem option;
            option.initFrom(list);
            // The delegate's size hint gives the width the cell needs to show its text whole in
            // the list's style.
            const int needed = list->itemDelegateForIndex(index)->sizeHint(option, index).width();
            EXPECT_LE(needed, list->columnWidth(column)) << "column " << column << " at " << points << " points";
        }
        // Never narrower than the original.
        EXPECT_GE(list->columnWidth(0), 110);
        EXPECT_GE(list->columnWidth(15), 50);
    }
    // The application font is put back so that later tests in this process are laid out at the
    // usual font.
    QApplication::setFont(previous);
}

}  // namespace
