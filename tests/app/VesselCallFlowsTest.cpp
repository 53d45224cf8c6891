// "Navelos" > "Nuevo" and "Modificar", the vessel picker and the list of vessel calls.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Dialogs.h"
#include "app/FormBarco.h"
#include "app/FormListaDeNavelos.h"
#include "app/FormSelectBarco.h"
#include "app/Unit1.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace {

using apptest::Click;
using apptest::Focused;
using apptest::Items;
using apptest::Pick;
using apptest::Selected;
using apptest::Text;
using apptest::Type;

using Call = apptest::EscalaNueva;

// The key of that call: "1  " type, CIEP serial and port-authority voyage (8), area, year, "0101".
const std::string kClave = "1  0012345  100220100101";

// Each test gets its own database, scripted message boxes and main window; the helpers below open
// the new-call dialog and read back a manifest row.
class VesselCallFlowsTest : public ::testing::Test {
protected:
    // The ids matter to the expected rows: the default call's MSC ALFA, MSC and SAEC all come out
    // as id 1.
    VesselCallFlowsTest() {
        db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA');"
                "insert into NOMBRESNAVELOS values (2, 'MAERSK BETA');"
                "insert into armadores values (1, 'MSC');"
                "insert into armadores values (2, 'MAERSK');"
                "insert into servicios values (1, 'SAEC');");
    }

    // Fills every control of the call dialog from `c`, so a test changes only the fields it cares
    // about on a default call.
    static void Fill(QWidget* d, const Call& c) { apptest::LlenarEscala(d, c); }

    // The handler is installed before the click, which runs the modal dialog and returns only
    // after it has closed, so every check after NewCall sees the stored result.
    void NewCall(const Call& c) {
        auto driver = apptest::DriveModal({[&](QWidget* d) {
            Fill(d, c);
            Click(d, "BitBtn1");
        }});
        window.Nuevo1Click();
    }

    // One manifest row as '|'-joined text. ifnull turns missing ports into empty fields, and
    // substr keeps only the yyyy-mm-dd part of each date, so a fresh call's row ends
    // "|||2024-03-15|2024-03-15|2024-03-15|".
    std::string Manifest(const std::string& id) const {
        return db.Value("select clave||'|'||nombre||'|'||nroviaje||'|'||tipo||'|'||estado||'|'||"
                        "numerado||'|'||ifnull(partida,'')||'|'||ifnull(destino,'')||'|'||"
                        "substr(frontera,1,10)||'|'||substr(llegada,1,10)||'|'||substr(arribo,1,10)||'|'||"
                        "ifnull(transportista,'') from manifiestos where id = " + id);
    }

    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    // Declared last, so it is built after the database and the scripted boxes and destroyed before
    // them.
    app::TForm1 window;
};

// The first handler checks the empty dialog and confirms it with no vessel name; the second sees
// the dialog shown again after the refusal and cancels it.
TEST_F(VesselCallFlowsTest, DialogStartsEmptyWithItsListsFilled) {
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->objectName().toStdString(), "frmNavelos");
        EXPECT_EQ(d->windowTitle().toStdString(), "Barco");
        // The lists are sorted by name, not by id: MAERSK BETA (id 2) comes before MSC ALFA (id
        // 1).
        EXPECT_EQ(Items(d, "cboNombreBarco"), (std::vector<std::string>{"MAERSK BETA", "MSC ALFA"}));
        EXPECT_EQ(Items(d, "cboArmador"), (std::vector<std::string>{"MAERSK", "MSC"}));
        // Unloading comes first, so index 0 stands for DESCARGA in the change flow below.
        EXPECT_EQ(Items(d, "cboTipo"), (std::vector<std::string>{"DESCARGA", "CARGA"}));
        for (const char* combo : {"cboNombreBarco", "cboArmador", "cboServicio", "cboTipo", "recintos"}) {
            EXPECT_EQ(Selected(d, combo), -1) << combo;
        }
        EXPECT_EQ(Items(d, "recintos").size(), 8U);
        // The edits hold no more than their columns.
        Type(d, "edtViaje", "1234567890");
        Type(d, "edtNumCiep", "1234567890");
        Type(d, "edtViajeANP", "1234567890");
        // Ten typed digits are cut at each edit's limit: 6 for the voyage, 8 for the CIEP number,
        // 3 for the port-authority voyage.
        EXPECT_EQ(Text(d, "edtViaje"), "123456");
        EXPECT_EQ(Text(d, "edtNumCiep"), "12345678");
        EXPECT_EQ(Text(d, "edtViajeANP"), "123");
        Click(d, "BitBtn1");
    },
                                      [&](QWidget* d) {
                                          // After the refusal, the focus is put back on the field
                                          // at fault.
                                          EXPECT_EQ(Focused(d), "cboNombreBarco");
                                          Click(d, "BitBtn2");
                                      }});
    window.Nuevo1Click();
    // Only one message is shown and neither table got a row, so the refusal comes before anything
    // is written.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Debe seleccionar el nombre del barco"});
    EXPECT_EQ(db.Value("select count(*) from navelos"), "0");
    EXPECT_EQ(db.Value("select count(*) from manifiestos"), "0");
}

TEST_F(VesselCallFlowsTest, NewCallWithoutAManifestCreatesOne) {
    // The default call: MSC ALFA, voyage V01, unloading, arrival 15/03/2024, CIEP 20100123, area
    // 1002, port-authority voyage 45.
    NewCall(Call{});
    // No message box appeared, so the call passed every check.
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(db.Value("select count(*) from manifiestos"), "1");
    const std::string id = db.Value("select id from manifiestos");
    // A new manifest takes the call's name and voyage, 0 for type, state and numbering, no ports
    // or carrier, and the arrival date for all three dates.
    EXPECT_EQ(Manifest(id), kClave + "|MSC ALFA|V01|0|0|0|||2024-03-15|2024-03-15|2024-03-15|");
    EXPECT_EQ(db.Value("select idBarco||'|'||IDNombreBarco||'|'||idArmador||'|'||idServicio||'|'||"
                       "Viaje||'|'||substr(FchLlegadaEstimada,1,10)||'|'||NumCiep||'|'||IDManifiesto||'|'||"
                       "status||'|'||Tipo||'|'||Recinto||'|'||ViajeANP from navelos"),
              "1|1|1|1|V01|2024-03-15|20100123|" + id + "|0|0|1002|45");
    // The dialog's global pointer is cleared once the dialog closes.
    EXPECT_EQ(app::frmNavelos, nullptr);
}

// Name, voyage and type decide which manifest a call belongs to; the date, CIEP number and area
// may differ.
TEST_F(VesselCallFlowsTest, SecondCallOfTheSameNameVoyageAndTypeJoinsItsManifest) {
    NewCall(Call{});
    const std::string id = db.Value("select id from manifiestos");
    const std::string before = Manifest(id);
    Call second;
    second.fecha = "20/03/2024";
    second.ciep = "20110999";
    second.recinto = "MONTECON";
    NewCall(second);
    EXPECT_EQ(db.Value("select count(*) from manifiestos"), "1");
    // Joining leaves the manifest row exactly as the first call wrote it.
    EXPECT_EQ(Manifest(id), before);
    // Both calls, ids 1 and 2, point at the one manifest, each with its own CIEP number.
    EXPECT_EQ(db.Column("select idBarco||':'||IDManifiesto||':'||NumCiep from navelos order by idBarco"),
              (std::vector<std::string>{"1:" + id + ":20100123", "2:" + id + ":20110999"}));
}

TEST_F(VesselCallFlowsTest, NewCallWhoseKeyMatchesAnotherManifestTakesItOver) {
    // A manifest of another vessel already holds the key the default call produces.
    db.Exec("insert into manifiestos (clave, nombre, nroviaje, tipo, estado, numerado, transportista, "
            "partida, destino) values ('" + kClave + "', 'OTRO', 'X9', 1, '5', 1, 'TRANSP', 'P', 'D')");
    const std::string id = db.Value("select id from manifiestos");
    NewCall(Call{});
    EXPECT_EQ(db.Value("select count(*) from manifiestos"), "1");
    // Name and voyage are the call's, the ports are recomputed from its lines (none here), the
    // dates are the call's arrival; the type column keeps its value, carried columns stay.
    EXPECT_EQ(Manifest(id), kClave + "|MSC ALFA|V01|1|5|1|||2024-03-15|2024-03-15|2024-03-15|TRANSP");
    // The call links to that existing row instead of a new one.
    EXPECT_EQ(db.Value("select IDManifiesto from navelos"), id);
}

// Other software's manifest holds the last id a 32-bit column takes: the new call's manifest
// is refused with the message of every table's keys, and neither it nor the call is stored.
TEST_F(VesselCallFlowsTest, NewCallWhoseManifestIdWouldNotFitIsRefusedAndNothingIsStored) {
    db.Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo) values (2147483647, 'OTRA', 'OTRO', 'X9', 0)");
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        Fill(d, Call{});
        Click(d, "BitBtn1");
    }});
    // Triggered through the menu action, as a user would; the refusal must arrive as a message and
    // not as an exception out of the slot.
    EXPECT_NO_THROW(window.MenuItem("Nuevo1")->trigger());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"La tabla manifiestos no admite filas nuevas: su mayor clave es "
                                                      "2147483647 y la columna admite claves hasta 2147483647."});
    // The other row is untouched and no call row was written.
    EXPECT_EQ(db.Column("select id from manifiestos"), std::vector<std::string>{"2147483647"});
    EXPECT_EQ(db.Value("select count(*) from navelos"), "0");
}

TEST_F(VesselCallFlowsTest, DateThatDoesNotExistIsRefusedAndNothingIsWritten) {
    Call c;
    // 31 April is refused even though each number is in range on its own.
    c.fecha = "31/04/2024";
    auto driver = apptest::DriveModal({
        [&](QWidget* d) {
            Fill(d, c);
            Click(d, "BitBtn1");
        },
        [&](QWidget* d) {
            EXPECT_EQ(d->objectName().toStdString(), "frmNavelos");
            // The dialog comes back with the focus on the date.
            EXPECT_EQ(Focused(d), "edtFecha");
            Click(d, "BitBtn2");
        },
    });
    window.Nuevo1Click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"La Fecha Estimada no es una fecha valida"});
    EXPECT_EQ(db.Value("select count(*) from navelos"), "0");
    EXPECT_EQ(db.Value("select count(*) from manifiestos"), "0");
}

TEST_F(VesselCallFlowsTest, ChangeFlowKeepsNameVoyageAndTypeAndRewritesTheManifestKey) {
    NewCall(Call{});
    const std::string id = db.Value("select id from manifiestos");
    auto driver = apptest::DriveModal({
        [&](QWidget* picker) {
            EXPECT_EQ(picker->objectName().toStdString(), "frmSelectBarco");
            EXPECT_EQ(picker->windowTitle().toStdString(), "Seleccione Barco");
            Pick(picker, "cboNombreBarco", "MSC ALFA");
            // Choosing a name fills its voyages, but none is selected until one is picked.
            EXPECT_EQ(Items(picker, "cboViaje"), std::vector<std::string>{"V01"});
            EXPECT_EQ(Selected(picker, "cboViaje"), -1);
            Pick(picker, "cboViaje", "V01");
            Pick(picker, "tipo", "DESCARGA");
            Click(picker, "BitBtn1");
        },
        [&](QWidget* d) {
            EXPECT_EQ(d->objectName().toStdString(), "frmNavelos");
            EXPECT_EQ(Text(d, "edtViaje"), "V01");
            // The fields that locate the manifest can't be edited during a change.
            EXPECT_FALSE(apptest::Child<QLineEdit>(d, "edtViaje")->isEnabled());
            EXPECT_FALSE(apptest::Child<QComboBox>(d, "cboNombreBarco")->isEnabled());
            EXPECT_FALSE(apptest::Child<QComboBox>(d, "cboTipo")->isEnabled());
            EXPECT_EQ(apptest::Child<QComboBox>(d, "cboNombreBarco")->currentText().toStdString(), "MSC ALFA");
            EXPECT_EQ(apptest::Child<QComboBox>(d, "cboArmador")->currentText().toStdString(), "MSC");
            EXPECT_EQ(apptest::Child<QComboBox>(d, "cboServicio")->currentText().toStdString(), "SAEC");
            EXPECT_EQ(apptest::Child<QComboBox>(d, "recintos")->currentText().toStdString(), "MONTECON");
            // Index 0 is DESCARGA, the stored type.
            EXPECT_EQ(Selected(d, "cboTipo"), 0);
            // The stored 2024-03-15 is shown as dd/mm/yyyy.
            EXPECT_EQ(Text(d, "edtFecha"), "15/03/2024");
            EXPECT_EQ(Text(d, "edtNumCiep"), "20100123");
            EXPECT_EQ(Text(d, "edtViajeANP"), "45");
            Type(d, "edtNumCiep", "20110456");
            Pick(d, "cboArmador", "MAERSK");
            Click(d, "BitBtn1");
        },
    });
    window.Modificar4Click();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(db.Value("select count(*) from navelos"), "1");
    // The same call row is updated in place: new CIEP number, owner MAERSK (id 2), same manifest.
    EXPECT_EQ(db.Value("select NumCiep||'|'||idArmador||'|'||IDManifiesto from navelos"), "20110456|2|" + id);
    // The key follows the new CIEP number 20110456: its serial and year (00456, 2011) replace
    // 00123 and 2010, while port-authority voyage 45 and area 1002 stay.
    EXPECT_EQ(db.Value("select clave from manifiestos where id = " + id), "1  0045645  100220110101");
    // The global pointers of both dialogs are cleared after the flow.
    EXPECT_EQ(app::frmSelectBarco, nullptr);
    EXPECT_EQ(app::frmNavelos, nullptr);
}

// Each refused OK leaves the picker open, with the focus on the first missing field in the order
// name, voyage, type.
TEST_F(VesselCallFlowsTest, PickerRefusesInOrderAndWhenNoManifestMatches) {
    NewCall(Call{});
    auto driver = apptest::DriveModal({
        [&](QWidget* picker) {
            Click(picker, "BitBtn1");
        },
        [&](QWidget* picker) {
            EXPECT_EQ(Focused(picker), "cboNombreBarco");
            Pick(picker, "cboNombreBarco", "MSC ALFA");
            Click(picker, "BitBtn1");
        },
        [&](QWidget* picker) {
            EXPECT_EQ(Focused(picker), "cboViaje");
            Pick(picker, "cboViaje", "V01");
            Click(picker, "BitBtn1");
        },
        [&](QWidget* picker) {
            EXPECT_EQ(Focused(picker), "tipo");
            Pick(picker, "tipo", "CARGA");  // this call has no load manifest
            Click(picker, "BitBtn1");
        },
        [&](QWidget* picker) {
            // When no manifest matches, the focus stays on the type.
            EXPECT_EQ(Focused(picker), "tipo");
            // Another vessel name refills the voyages and leaves none selected.
            Pick(picker, "cboNombreBarco", "MAERSK BETA");
            EXPECT_TRUE(Items(picker, "cboViaje").empty());
            Click(picker, "BitBtn2");
        },
    });
    window.Modificar4Click();
    // Four messages, one per refused OK, in the order they were met.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Debe especificar nombre de barco.", "Debe especificar viaje.",
                                        "Debe especificar tipo.",
                                        "No se encuentra manifiesto para los datos ingresados."}));
}

TEST_F(VesselCallFlowsTest, ListOfCallsFiltersByNameAndVoyage) {
    NewCall(Call{});
    // A call of another vessel, so the name filter has something to drop.
    Call other;
    other.nombre = "MAERSK BETA";
    other.viaje = "B07";
    other.ciep = "20100200";
    NewCall(other);
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->objectName().toStdString(), "frmListaManif");
        EXPECT_EQ(d->windowTitle().toStdString(), "Lista de Manifiestos");
        auto* lista = apptest::Child<QTreeWidget>(d, "lista");
        EXPECT_EQ(lista->columnCount(), 9);
        EXPECT_EQ(lista->headerItem()->text(4).toStdString(), "Fecha Estimada");
        EXPECT_EQ(lista->columnWidth(2), app::ScaledWidth(lista, 180));  // 180 at the original's font
        // At this test's font the scaled width is at least the designed 180.
        EXPECT_GE(lista->columnWidth(2), 180);
        // An empty filter lists every call.
        Click(d, "btnBuscar");
        EXPECT_EQ(lista->topLevelItemCount(), 2);
        Pick(d, "cboNombreBarco", "MSC ALFA");
        Click(d, "btnBuscar");
        ASSERT_EQ(lista->topLevelItemCount(), 1);
        const QTreeWidgetItem* row = lista->topLevelItem(0);
        EXPECT_EQ(row->text(0).toStdString(), "MSC ALFA");
        EXPECT_EQ(row->text(1).toStdString(), "V01");
        EXPECT_EQ(row->text(2).toStdString(), "MSC");
        // Dates are shown as dd/mm/yyyy; the type and the area appear by name, not by code.
        EXPECT_EQ(row->text(4).toStdString(), "15/03/2024");
        EXPECT_EQ(row->text(6).toStdString(), "DESCARGA");
        EXPECT_EQ(row->text(8).toStdString(), "MONTECON");
        // Closing the list ends its modal run, and its global pointer is then cleared.
        d->close();
    }});
    window.AnalizarNavelos1Click();
    EXPECT_EQ(app::frmListaManif, nullptr);
}

}  // namespace
