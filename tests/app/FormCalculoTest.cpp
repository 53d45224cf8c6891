// "Contenedores" > "Calculo de Costos": the charge dialog on a cargo database with one vessel
// call, its containers and a few tariffs.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Dialogs.h"
#include "app/FormCalculo.h"
#include "app/Unit1.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>

namespace {

using apptest::Click;
using apptest::Focused;
using apptest::Items;
using apptest::Pick;
using apptest::Text;
using apptest::Type;

class FormCalculoTest : public ::testing::Test {
protected:
    FormCalculoTest() {
        // The discharge call arrives on 1 March 2024 in the evening; the load manifest of the
        // same voyage has a container of its own, and so do both manifests of a second voyage.
        db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA');"
                "insert into manifiestos (id, nombre, nroviaje, tipo) values (5, 'MSC ALFA', 'V01', 0);"
                "insert into manifiestos (id, nombre, nroviaje, tipo) values (6, 'MSC ALFA', 'V01', 1);"
                "insert into manifiestos (id, nombre, nroviaje, tipo) values (8, 'MSC ALFA', 'V02', 0);"
                "insert into manifiestos (id, nombre, nroviaje, tipo) values (9, 'MSC ALFA', 'V02', 1);"
                "insert into navelos (idBarco, IDNombreBarco, Viaje, FchLlegadaEstimada, IDManifiesto, Tipo) "
                "values (2, 1, 'V02', '2024-04-01 18:00:00', 8, 0);"
                "insert into cntdescarga (id, manifiesto, numero, tamano, imo, sobredimension, indicador) "
                "values (4, 8, 'CMAU-000004-4', '22G1', '0', 0, 1);"
                "insert into cntdescarga (id, manifiesto, numero, tamano, imo, sobredimension, indicador) "
                "values (5, 9, 'CMAU-000005-5', '22G1', '0', 0, 0);"
                "insert into navelos (idBarco, IDNombreBarco, Viaje, FchLlegadaEstimada, IDManifiesto, Tipo) "
                "values (1, 1, 'V01', '2024-03-01 18:00:00', 5, 0);"
                "insert into cntdescarga (id, manifiesto, numero, tamano, imo, sobredimension, indicador) "
                "values (1, 5, 'MSCU-000002-2', '22G1', '3', 0, 1);"
                "insert into cntdescarga (id, manifiesto, numero, tamano, imo, sobredimension, indicador) "
                "values (2, 5, 'MSCU-000001-1', '42G1', '0', 0, 1);"
                "insert into cntdescarga (id, manifiesto, numero, tamano, imo, sobredimension, indicador) "
                "values (3, 6, 'TGHU-000009-9', '42G1', '0', 0, 0);"
                "insert into tarifas values (1, 1, 0, 9, 5, 10, 'Almacenaje', 1, 0, 0, 0);"
                "insert into tarifas values (1, 2, 0, 9, 30, 20, 'Almacenaje', 1, 0, 0, 0);"
                "insert into tarifas values (2, 1, 0, 9, 0, 1.5, 'Tasa CIF', 2, 0, 0, 0);"
                "insert into tarifas values (3, 1, 0, 9, 0, 100, 'Manipuleo', 3, 1, 0, 0);"
                "insert into tarifas values (4, 1, 0, 1, 0, 75, 'Recargo IMO', 3, 1, 0, 0);");
    }

    static void Choose(QWidget* d, const std::string& tipo) {
        Pick(d, "cboNombreBarco", "MSC ALFA");
        Pick(d, "cboViaje", "V01");
        Pick(d, "tipo", tipo);
    }

    static std::vector<std::string> Rows(QWidget* d) {
        std::vector<std::string> rows;
        for (const auto& item : app::ListItemsOf(d->findChild<QTreeWidget*>("lista")))
            rows.push_back(item.caption + "|" + (item.subItems.empty() ? "" : item.subItems[0]));
        return rows;
    }

    // Runs the dialog from its menu item; `step` acts on it, then it is closed with its close box.
    void Run(const std::function<void(QWidget*)>& step) {
        auto driver = apptest::DriveModal({[&](QWidget* d) {
            step(d);
            d->close();
        }});
        window.MenuItem("CalculodeCostos1")->trigger();
    }

    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
};

// The date box starts at today in dd/mm/yyyy and no manifest type is selected (-1), so nothing is
// chosen until the user picks one.
TEST_F(FormCalculoTest, OpensWithTodayAndNoTypeAndChargesAContainer) {
    Run([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Calculo de Gastos");
        EXPECT_EQ(Text(d, "fecha"), platform::FormatDateTime("dd/mm/yyyy", platform::Date()));
        EXPECT_EQ(apptest::Selected(d, "tipo"), -1);
        Choose(d, "DESCARGA");
        // The containers are listed by number, although the rows were inserted the other way round
        // (id 1 is MSCU-000002-2). TGHU-000009-9 is left out because it belongs to manifest 6, the
        // load manifest.
        EXPECT_EQ(Items(d, "contenedores"), (std::vector<std::string>{"MSCU-000001-1", "MSCU-000002-2"}));
        Pick(d, "contenedores", "MSCU-000001-1");
        // The call arrived on 1 March, so a withdrawal on 11 March gives the ten days used in the
        // expected storage charge.
        Type(d, "fecha", "11/03/2024");
        Type(d, "valorcif", "10000");
        // BitBtn2 runs the calculation from the chosen container, date and CIF value, and fills
        // "lista" with one row per charge plus a final Total row.
        Click(d, "BitBtn2");
        // 10 days of a 40-foot container: 5 × 10 × 2 + 5 × 20 × 2; 1.5 % of 10000; 100 with VAT.
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"Almacenaje|    300.00", "Tasa CIF|    150.00",
                                                     "Manipuleo|    122.00", "Total|    572.00"}));
        // The amount column is right-aligned and headed "Importe", so the padded amounts such as "
        // 300.00" line up.
        auto* lista = d->findChild<QTreeWidget*>("lista");
        EXPECT_TRUE(lista->topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
        EXPECT_EQ(lista->headerItem()->text(1).toStdString(), "Importe");

        // The 20-foot container with dangerous goods: the IMO surcharge too (75 × 1.22 = 91.5,
        // to the even 92).
        Pick(d, "contenedores", "MSCU-000002-2");
        // A second calculation replaces the earlier rows rather than adding to them. The total is
        // 150 + 150 + 122 + 92 = 514.
        Click(d, "BitBtn2");
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"Almacenaje|    150.00", "Tasa CIF|    150.00",
                                                     "Manipuleo|    122.00", "Recargo IMO|     92.00",
                                                     "Total|    514.00"}));
    });
    // Neither calculation raised a message box.
    EXPECT_TRUE(boxes.Texts().empty());
}

// The container list is rebuilt whenever the voyage or the type changes, and each time it shows
// only the manifest that matches both.
TEST_F(FormCalculoTest, AnotherVoyageOrTypeReloadsTheContainers) {
    using V = std::vector<std::string>;
    Run([&](QWidget* d) {
        // CARGA on V01 reaches manifest 6, even though no navelos row points at that manifest.
        Choose(d, "CARGA");
        EXPECT_EQ(Items(d, "contenedores"), V{"TGHU-000009-9"});
        // Changing only the voyage under CARGA moves the list to manifest 9.
        Pick(d, "cboViaje", "V02");
        EXPECT_EQ(Items(d, "contenedores"), V{"CMAU-000005-5"});
        // Changing only the type keeps V02 and moves the list to manifest 8.
        Pick(d, "tipo", "DESCARGA");
        EXPECT_EQ(Items(d, "contenedores"), V{"CMAU-000004-4"});
        // Going back to V01 under DESCARGA gives manifest 5 again, in number order.
        Pick(d, "cboViaje", "V01");
        EXPECT_EQ(Items(d, "contenedores"), (V{"MSCU-000001-1", "MSCU-000002-2"}));
    });
    EXPECT_TRUE(boxes.Texts().empty());
}

// The dialog opens with the CIF box empty: "Calcular" charges the container at a CIF of 0, and
// blanks alone are the same.
TEST_F(FormCalculoTest, AnEmptyCifIsZero) {
    // Both the empty text and a text of blanks must give the same result.
    for (const char* cif : {"", "   "}) {
        // The trace names which CIF text a failure came from.
        SCOPED_TRACE(std::string("'") + cif + "'");
        Run([&](QWidget* d) {
            EXPECT_EQ(Text(d, "valorcif"), "");
            Choose(d, "DESCARGA");
            Pick(d, "contenedores", "MSCU-000001-1");
            Type(d, "fecha", "11/03/2024");
            Type(d, "valorcif", cif);
            Click(d, "BitBtn2");
            // With a CIF of 0 the Tasa CIF row is 0.00, and the total is 300 + 0 + 122 = 422.
            EXPECT_EQ(Rows(d), (std::vector<std::string>{"Almacenaje|    300.00", "Tasa CIF|      0.00",
                                                         "Manipuleo|    122.00", "Total|    422.00"}));
        });
    }
    // Neither input raised a message, so an empty CIF is accepted and is not refused.
    EXPECT_TRUE(boxes.Texts().empty());
}

// When only the vessel is chosen, the calculation stops before filling the list and shows one
// message about the missing type.
TEST_F(FormCalculoTest, WithoutTypeNothingIsComputed) {
    Run([&](QWidget* d) {
        Pick(d, "cboNombreBarco", "MSC ALFA");
        Click(d, "BitBtn2");
        EXPECT_TRUE(Rows(d).empty());
    });
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Debe seleccionar tipo de Manifiesto"}));
}

// A withdrawal date or a CIF value that cannot be read is refused with the focus on its field,
// and the list of an earlier calculation is gone.
TEST_F(FormCalculoTest, UnreadableDateOrCifIsRefusedWithTheFocusOnIt) {
    // Each case holds the bad field values, the single message expected, and the object name that
    // must hold the focus afterwards.
    struct Case {
        const char* fecha;
        const char* cif;
        const char* message;
        const char* field;
    };
    // The cases are an impossible day, an empty date, a CIF with a thousands dot and a decimal
    // comma, letters, and a negative amount.
    const std::vector<Case> cases = {
        {"31/02/2024", "10000", "Fecha de retiro invalida", "fecha"},
        {"", "10000", "Fecha de retiro invalida", "fecha"},
        {"11/03/2024", "10.000,50", "Valor Cif invalido", "valorcif"},
        {"11/03/2024", "abc", "Valor Cif invalido", "valorcif"},
        {"11/03/2024", "-5", "Valor Cif invalido", "valorcif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fecha) + " / " + c.cif);
        // The fixture is shared by every pass of the loop, so the shown boxes are cleared to let
        // each case check its own single message.
        boxes.boxes().Clear();
        Run([&](QWidget* d) {
            Choose(d, "DESCARGA");
            Pick(d, "contenedores", "MSCU-000001-1");
            // A valid calculation comes first so that there are rows for the refused one to
            // remove. This container gets four rows because it carries no IMO surcharge.
            Type(d, "fecha", "11/03/2024");
            Type(d, "valorcif", "1");
            Click(d, "BitBtn2");
            ASSERT_EQ(Rows(d).size(), 4u);
            Type(d, "fecha", c.fecha);
            Type(d, "valorcif", c.cif);
            Click(d, "BitBtn2");
            EXPECT_TRUE(Rows(d).empty());
            EXPECT_EQ(Focused(d), c.field);
        });
        // Exactly one message is shown per refusal.
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{c.message}));
    }
}

}  // namespace
