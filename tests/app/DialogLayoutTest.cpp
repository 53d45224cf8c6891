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

// The declared width of a column of the cargo database ("varchar(6)" gives 6).
int ColumnWidth(const apptest::CargoDatabase& db, const std::string& table, const std::string& column) {
    const std::string type = db.Value("select type from pragma_table_info('" + table +
                                      "') where lower(name) = lower('" + column + "')");
    const auto open = type.find('(');
    return open == std::string::npos ? -1 : std::stoi(type.substr(open + 1));
}

int MaxLength(QWidget* dialog, const char* edit) {
    auto* e = dialog->findChild<QLineEdit*>(QString::fromUtf8(edit));
    return e != nullptr ? e->maxLength() : -1;
}

TEST(DialogLayoutTest, EditsAreLimitedToTheColumnsTheyAreStoredIn) {
    apptest::CargoDatabase db;
    app::TfrmNavelos call;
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
