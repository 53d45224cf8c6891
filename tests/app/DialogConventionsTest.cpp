// The conventions shared by every dialog: keys kept with combo items, no selection from a fill,
// yellow rows of image index 3, modal results of the OK and cancel buttons.
#include "AppTestSupport.h"
#include "app/Dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Keys are neither in text order nor equal to the indexes, so a test can tell a key from an index:
// index 2 holds key 12.
platform::ComboItems Names() {
    platform::ComboItems items;
    items.Add("ALIANCA", 7);
    items.Add("Maersk Line", 3);
    items.Add("O'NEIL", 12);
    return items;
}

// A fill selects nothing, and with no selection ComboKey gives 0 and ComboText gives an empty
// string.
TEST(DialogConventionsTest, ComboFillKeepsKeysAndSelectsNothing) {
    apptest::Application();
    QComboBox combo;
    int changes = 0;
    // activated is emitted for the user's choices only, so the count stays 0 when the fills and
    // setCurrentIndex do not imitate a user choice.
    QObject::connect(&combo, &QComboBox::activated, [&changes] { ++changes; });
    app::FillCombo(&combo, Names());
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(app::ComboKey(&combo), 0);
    EXPECT_EQ(app::ComboText(&combo), "");
    combo.setCurrentIndex(2);
    EXPECT_EQ(app::ComboKey(&combo), 12);
    EXPECT_EQ(app::ComboText(&combo), "O'NEIL");
    // A refill clears the old selection.
    app::FillCombo(&combo, Names());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changes, 0);
}

TEST(DialogConventionsTest, ComboFillHonoursASelectionTheFillerAskedFor) {
    apptest::Application();
    QComboBox combo;
    platform::ComboItems one;
    one.Add("Zona Franca", 0);
    // itemIndex asks the fill to select that item afterwards.
    one.itemIndex = 0;
    app::FillCombo(&combo, one);
    EXPECT_EQ(combo.currentIndex(), 0);
    one.itemIndex = 5;  // out of range: nothing
    app::FillCombo(&combo, one);
    EXPECT_EQ(combo.currentIndex(), -1);
}

// Matching ignores letter case but needs the whole text, so the prefix "Maersk" and the empty text
// both miss.
TEST(DialogConventionsTest, SelectByTextIgnoresLetterCaseAndClearsOnAMiss) {
    apptest::Application();
    QComboBox combo;
    app::FillCombo(&combo, Names());
    struct Case {
        const char* text;
        int index;
    };
    for (const Case& c : {Case{"maersk line", 1}, Case{"ALIANCA", 0}, Case{"o'neil", 2},
                          Case{"Maersk", -1}, Case{"", -1}}) {
        // Each case starts from index 0 so that a miss is seen to clear the selection to -1 and
        // return false.
        combo.setCurrentIndex(0);
        EXPECT_EQ(app::SelectComboText(&combo, c.text), c.index >= 0) << c.text;
        EXPECT_EQ(combo.currentIndex(), c.index) << c.text;
    }
}

// FillList keeps every field of the items, so ListItemsOf gives back an equal vector;
// RowImageIndex reads the third field, and gives -1 for a row without an image or past the end.
TEST(DialogConventionsTest, ListFillKeepsEverythingAndPaintsImage3Yellow) {
    apptest::Application();
    QTreeWidget list;
    app::SetupListView(&list, {{"Numero", 100}, {"Tipo", 50}, {"IMO", 40}});
    app::PaintImage3Yellow(&list);
    platform::ListItems items(3);
    items[0] = {"MSCU-123456-7", {"2210", "3.1"}, 3, 5, false, 11};
    items[1] = {"TGHU-000001-0", {"4510", ""}, 1, -1, false, 12};
    items[2] = {"CAIU-555555-5", {"2200", "9"}, -1, -1, false, 0};
    app::FillList(&list, items, app::ColorImages({Qt::red, Qt::green, Qt::blue, Qt::yellow}));
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(app::ListItemsOf(&list), items);
    EXPECT_EQ(app::RowImageIndex(&list, 0), 3);
    EXPECT_EQ(app::RowImageIndex(&list, 2), -1);
    EXPECT_EQ(app::RowImageIndex(&list, 9), -1);

    // The delegate gives the whole row of image 3 the yellow background, no other row.
    auto paintCell = [&list](int row, int column) {
        QStyleOptionViewItem option;
        option.initFrom(&list);
        const QModelIndex index = list.model()->index(row, column);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list.itemDelegate());
        EXPECT_NE(delegate, nullptr);
        // initStyleOption is protected; paint into an image and read a pixel instead.
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        option.rect = QRect(0, 0, 60, 20);
        option.state &= ~QStyle::State_Selected;
        delegate->paint(&painter, option, index);
        painter.end();
        return image;
    };
    // background reads a pixel inside the cell near its bottom right; rightEdge reads column 59,
    // the last pixel column, where a grid line would be drawn.
    auto background = [&paintCell](int row, int column) { return paintCell(row, column).pixelColor(57, 17); };
    auto rightEdge = [&paintCell](int row, int column) { return paintCell(row, column).pixelColor(59, 17); };
    // Row 0 has image index 3, so every column of it is yellow; row 1 with image 1 and row 2 with
    // none are not.
    EXPECT_EQ(background(0, 0), app::WarningRowColor());
    EXPECT_EQ(background(0, 2), app::WarningRowColor());
    EXPECT_NE(background(1, 1), app::WarningRowColor());
    EXPECT_NE(background(2, 0), app::WarningRowColor());
    EXPECT_NE(rightEdge(1, 1), app::GridLineColor());  // no grid lines unless asked for

    // Grid lines keep the yellow rows.
    app::ShowGridLines(&list);
    // With grid lines on, the right edge has the grid colour in plain and yellow rows alike, and
    // the yellow background remains.
    EXPECT_EQ(rightEdge(1, 1), app::GridLineColor());
    EXPECT_EQ(rightEdge(0, 2), app::GridLineColor());
    EXPECT_EQ(background(0, 2), app::WarningRowColor());
    // A second PaintImage3Yellow keeps the delegate already installed instead of adding another.
    auto* delegate = list.itemDelegate();
    app::PaintImage3Yellow(&list);
    EXPECT_EQ(list.itemDelegate(), delegate);
}

// A small dialog following the conventions, with an OK handler that can refuse or throw.
class SampleDialog : public app::TDialog {
public:
    SampleDialog() {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        ok = new QPushButton("Aceptar", this);
        cancel = new QPushButton("Cancelar", this);
        layout->addWidget(edit);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        // okRuns counts every run of the handler, including runs that refuse or throw.
        BindOkButton(ok, [this] {
            ++okRuns;
            EXPECT_EQ(ModalResult(), app::mrOk);  // the handler runs after the result was set
            if (edit->text() == "throw") throw std::runtime_error("fallo de base de datos");
            // Refuse shows the message and puts the focus on the given field, and the dialog stays
            // open.
            if (edit->text().trimmed().isEmpty()) Refuse("Debe especificar un nombre.", edit);
        });
        BindCancelButton(cancel);
    }
    QLineEdit* edit;
    QPushButton* ok;
    QPushButton* cancel;
    int okRuns = 0;
};

// Each step acts on the dialog left open by the step before: a blank name is refused, a thrown
// error is shown with its text, and only the third click closes with mrOk.
TEST(DialogConventionsTest, RefusalKeepsTheDialogOpenWithFocusAndOkClosesIt) {
    apptest::Application();
    apptest::ScriptedBoxes boxes;
    SampleDialog dialog;
    auto driver = apptest::DriveModal({
        [&](QWidget* modal) {
            EXPECT_EQ(modal, &dialog);
            dialog.edit->setText("   ");
            dialog.ok->click();
        },
        [&](QWidget* modal) {
            EXPECT_EQ(modal, &dialog);  // still open
            EXPECT_EQ(dialog.ModalResult(), app::mrNone);
            EXPECT_EQ(dialog.focusWidget(), dialog.edit);
            dialog.edit->setText("throw");
            dialog.ok->click();
        },
        [&](QWidget* modal) {
            EXPECT_EQ(modal, &dialog);  // an exception in the handler does not close it
            dialog.edit->setText("ALIANCA");
            dialog.ok->click();
        },
    });
    EXPECT_EQ(dialog.ShowModal(), app::mrOk);
    EXPECT_EQ(dialog.okRuns, 3);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Debe especificar un nombre.", "fallo de base de datos"}));
}

// The Cancelar button, reject() as Esc triggers it, and close() all end with mrCancel without
// running the OK handler or showing any message.
TEST(DialogConventionsTest, CancelEscAndCloseGiveCancel) {
    apptest::Application();
    apptest::ScriptedBoxes boxes;
    for (int way = 0; way < 3; ++way) {
        SampleDialog dialog;
        auto driver = apptest::DriveModal({[&](QWidget*) {
            if (way == 0) dialog.cancel->click();
            if (way == 1) dialog.reject();
            if (way == 2) dialog.close();
        }});
        EXPECT_EQ(dialog.ShowModal(), app::mrCancel) << way;
        EXPECT_EQ(dialog.okRuns, 0);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// Aceptar is the default button, so Return pressed in the line edit presses it and the dialog ends
// with mrOk.
TEST(DialogConventionsTest, EnterPressesTheOkButton) {
    apptest::Application();
    SampleDialog dialog;
    auto driver = apptest::DriveModal({[&](QWidget*) {
        dialog.edit->setText("X");
        EXPECT_TRUE(dialog.ok->isDefault());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.edit, &enter);
    }});
    EXPECT_EQ(dialog.ShowModal(), app::mrOk);
}

// An untouched date edit counts as empty while its text still holds the separators, "  /  /    ";
// a typed date is neither empty nor changed.
TEST(DialogConventionsTest, DateEditTellsEmptyFromTyped) {
    apptest::Application();
    QLineEdit edit;
    app::SetupDateEdit(&edit);
    EXPECT_TRUE(app::DateEditIsEmpty(&edit));
    EXPECT_EQ(app::DateEditText(&edit), "  /  /    ");
    edit.setText("31/12/2024");
    EXPECT_FALSE(app::DateEditIsEmpty(&edit));
    EXPECT_EQ(app::DateEditText(&edit), "31/12/2024");
}

}  // namespace
