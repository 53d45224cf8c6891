// What the operator meets on the screen: the tab order of the vessel-call dialogs and a name box
// wide enough for a whole name.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "app/FormArmador.h"
#include "app/FormBarco.h"
#include "app/FormNombreBarco.h"
#include "app/FormSelectBarco.h"
#include "app/FormServicio.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <set>
#include <string>
#include <vector>

namespace {

// The named controls that Tab visits, from the first one round to it again.
std::vector<std::string> TabOrder(QWidget* dialog, const std::vector<std::string>& names) {
    const std::set<std::string> wanted(names.begin(), names.end());
    QWidget* first = dialog->findChild<QWidget*>(QString::fromStdString(names.front()));
    std::vector<std::string> order;
    if (first == nullptr) return order;
    QWidget* w = first;
    do {
        const std::string name = w->objectName().toStdString();
        if (wanted.count(name) != 0 && (w->focusPolicy() & Qt::TabFocus) != 0) order.push_back(name);
        w = w->nextInFocusChain();
    } while (w != nullptr && w != first && order.size() <= names.size());
    return order;
}

TEST(DialogLayoutTest, VesselCallDialogTabsThroughItsControlsInOrder) {
    apptest::CargoDatabase db;
    app::TfrmNavelos dialog;
    const std::vector<std::string> names = {"cboNombreBarco", "edtViaje",  "cboArmador",
                                            "cboServicio",    "edtFecha",  "edtNumCiep",
                                            "cboTipo",        "edtViajeANP", "recintos",
                                            "BitBtn1",        "BitBtn2"};
    EXPECT_EQ(TabOrder(&dialog, names), names);
}

TEST(DialogLayoutTest, VesselPickerTabsThroughItsControlsInOrder) {
    apptest::CargoDatabase db;
    app::TfrmSelectBarco dialog;
    const std::vector<std::string> names = {"cboNombreBarco", "cboViaje", "tipo", "BitBtn1",
                                            "BitBtn2"};
    EXPECT_EQ(TabOrder(&dialog, names), names);
}

template <class Dialog>
void ExpectWholeNameVisible(const char* which) {
    Dialog dialog;
    dialog.show();
    QLineEdit* edit = dialog.NameEdit();
    const int needed = edit->fontMetrics().horizontalAdvance(QString(30, QChar('A')));
    EXPECT_GE(edit->width(), needed) << which;
}

TEST(DialogLayoutTest, NameBoxesShowAWholeNameOfThirtyCapitals) {
    apptest::Application();
    ExpectWholeNameVisible<app::TfrmNombreBarco>("frmNombreBarco");
    ExpectWholeNameVisible<app::TfrmArmador>("frmArmador");
    ExpectWholeNameVisible<app::TfrmServicio>("frmServicio");
}

}  // namespace
