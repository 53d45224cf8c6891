// The listings: "Descarga por Armador" (the print job of the vessel listing), the HTML listing
// "Descarga Convalidad", the list editor's spreadsheet listing and the print dialog.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/FormListaDescarga.h"
#include "app/FormListaDescargaConvalidad.h"
#include "app/FormPrintParameters.h"
#include "app/ListaDescargaExcel.h"
#include "app/Programa.h"
#include "app/Unit1.h"
#include "app/objetos.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_Servicio.h"
#include "platform/DrivePath.h"
#include "platform/RegionalSettings.h"
#include "platform/Shell.h"
#include "support/ListadosSupport.h"
#include "support/OdsReader.h"
#include "support/OdsTemplate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using apptest::Click;
using apptest::Items;
using apptest::Pick;
using apptest::Type;

const std::string kTemplate = std::string(NAVELOS_SOURCE_DIR) + "/templates/ListadoBase.ods";

// Runs the test in a folder of its own (the listings read and write the current folder).
class InFolder {
public:
    // dir_ is declared first, so the temporary folder exists before previous_ records the old
    // current folder and the process moves into the new one.
    InFolder() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
    // Moves back before the members are destroyed, so the temporary folder is never removed while
    // it is still the current folder.
    ~InFolder() { fs::current_path(previous_); }
    const std::string& path() const { return dir_.path(); }

private:
    testsupport::TempDir dir_;
    fs::path previous_;
};

class ListadosTest : public ::testing::Test {
protected:
    // The body runs after every member is built, so runner_ already holds the scripted runner when
    // it is installed. The process runner and the number separators replaced here are kept, so
    // that the destructor can put them back. With "." for thousands and "," for decimals, a weight
    // of 14700.5 is shown as "14.700,50".
    ListadosTest() {
        apptest::Application();
        tmp_ = std::make_unique<testsupport::TempDirAsTmp>();
        previousRunner_ = platform::SetProcessRunner(runner_);
        previousSeparators_ = platform::SetNumberSeparators(platform::NumberSeparators{".", ","});
        // Two vessel names (keys 1 and 2), one shipowner and one service, which the call and the
        // listings below read.
        db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA');"
                "insert into NOMBRESNAVELOS values (2, 'MAERSK BETA');"
                "insert into armadores values (1, 'MSC');"
                "insert into servicios values (1, 'SAEC');");
    }
    ~ListadosTest() override {
        platform::SetProcessRunner(previousRunner_);
        platform::SetNumberSeparators(previousSeparators_);
    }

    // A discharge call of MSC ALFA, voyage V01, through "Navelos" > "Nuevo"; its manifest id.
    std::string NewCall() {
        // The driver must stay alive while Nuevo1Click runs, because it answers the modal call
        // dialog that the click opens. It fills in a new call and accepts it with BitBtn1.
        auto driver = apptest::DriveModal({[&](QWidget* d) {
            apptest::LlenarEscala(d, apptest::EscalaNueva{});
            Click(d, "BitBtn1");
        }});
        window.Nuevo1Click();
        // Vessel 1 is MSC ALFA, so this reads the manifest id of the call just created.
        return db.Value("select IDManifiesto from navelos where idBarco = 1");
    }

    // Adds one container line to a manifest. The size is always '22G1', the seal is "S" followed
    // by the id, and peso goes into the SQL unquoted, so it must be a plain number such as
    // "12500.5".
    void Line(const std::string& manifest, int id, int indicador, const std::string& numero, const std::string& pol,
              const std::string& peso) {
        db.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, precinto01, pol) values (" +
                std::to_string(id) + ", " + manifest + ", '" + numero + "', " + std::to_string(indicador) + ", '22G1', " +
                peso + ", 'S" + std::to_string(id) + "', '" + pol + "')");
    }

    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
    std::unique_ptr<testsupport::TempDirAsTmp> tmp_;
    std::shared_ptr<platform::ScriptedProcessRunner> runner_ = std::make_shared<platform::ScriptedProcessRunner>();
    std::shared_ptr<platform::ProcessRunner> previousRunner_;
    std::optional<platform::NumberSeparators> previousSeparators_;
};

// The vessel listing can be chosen from the menu, while the "Descarga Convalidad" item is hidden.
TEST_F(ListadosTest, TheListingMenuItemsAreReachableAndTheConvalidatedOneStaysHidden) {
    EXPECT_TRUE(window.MenuItem("DescargaporArmador1")->isEnabled());
    EXPECT_FALSE(window.MenuItem("DescargaConvalidada1")->isVisible());
}

TEST_F(ListadosTest, DescargaPorArmadorHandsTheListingToThePrintProgram) {
    const std::string manifest = NewCall();
    Line(manifest, 1, 1, "MSCU1234565", "BRSSZ", "12500.5");
    Line(manifest, 2, 0, "TGHU3333330", "BRSSZ", "2200");
    const InFolder folder;
    // Answers the vessel picker that the menu item opens: vessel, voyage and type, then accept
    // with BitBtn1.
    auto driver = apptest::DriveModal({[&](QWidget* picker) {
        EXPECT_EQ(picker->objectName().toStdString(), "frmSelectBarco");
        Pick(picker, "cboNombreBarco", "MSC ALFA");
        Pick(picker, "cboViaje", "V01");
        Pick(picker, "tipo", "DESCARGA");
        Click(picker, "BitBtn1");
    }});
    window.DescargaporArmador1Click();
    apptest::ProcessEvents();
    // The scripted runner only records what is started, so the print program needs to exist only
    // by name.
    ASSERT_EQ(runner_->started().size(), 1u);
    EXPECT_EQ(runner_->started()[0].program, platform::MapDrivePath("c:\\exes\\QuelvarPrint.exe"));
    const auto& arguments = runner_->started()[0].arguments;
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "/IMPRIMIRPARAMETROS");
    // The second argument is the parameters file. Its root names the PDF to save, inside the
    // current folder that InFolder set.
    const std::string parameters = testsupport::ReadBytes(arguments[1]);
    auto doc = testsupport::ParseXml(parameters);
    ASSERT_TRUE(doc);
    EXPECT_EQ(testsupport::Attribute(xmlDocGetRootElement(doc.get()), "savetofile"),
              fs::current_path().string() + "/ListadoNavelos.pdf");
    // The header file: vessel and voyage as picked, shipowner, service and the total weight.
    const auto at = parameters.find("name=\"XMLCabezalBarco\" file=\"");
    ASSERT_NE(at, std::string::npos);
    const auto start = at + std::string("name=\"XMLCabezalBarco\" file=\"").size();
    const std::string header = parameters.substr(start, parameters.find('"', start) - start);
    const auto rows = testsupport::RowsetRows(testsupport::ReadBytes(header));
    ASSERT_TRUE(rows);
    // Both lines count towards the weight whatever their indicador: 12500.5 + 2200 = 14700.5,
    // shown with the separators set in the fixture.
    EXPECT_EQ(*rows, (std::vector<testsupport::RowsetRow>{{{"BUQUE", "MSC ALFA"}, {"VIAJE", "V01"}, {"ARMADOR", "MSC"},
                                                          {"SERVICIO", "SAEC"}, {"TOTPESO", "14.700,50"}}}));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ListadosTest, DescargaPorArmadorCancelledOrWithoutACallPrintsNothing) {
    NewCall();
    {
        // The scope ends this driver before the next one starts. BitBtn2 cancels the picker, so
        // nothing is started.
        auto cancel = apptest::DriveModal({[&](QWidget* picker) { Click(picker, "BitBtn2"); }});
        window.DescargaporArmador1Click();
        apptest::ProcessEvents();
        EXPECT_TRUE(runner_->started().empty());
    }
    // The voyage's load manifest has a container but no vessel call: the picker accepts it,
    // and nothing is printed.
    db.Exec("insert into manifiestos (id, nombre, nroviaje, tipo) values (90, 'MSC ALFA', 'V01', 1)");
    Line("90", 1, 1, "MSCU1234565", "BRSSZ", "12500.5");
    const InFolder folder;
    auto withoutCall = apptest::DriveModal({[&](QWidget* picker) {
        Pick(picker, "cboNombreBarco", "MSC ALFA");
        Pick(picker, "cboViaje", "V01");
        Pick(picker, "tipo", "CARGA");
        Click(picker, "BitBtn1");
        // Accepting closes the picker even though the voyage has no call.
        EXPECT_FALSE(picker->isVisible());
    }});
    window.DescargaporArmador1Click();
    apptest::ProcessEvents();
    EXPECT_TRUE(runner_->started().empty());
    EXPECT_TRUE(boxes.Texts().empty());
    // The picker does not create a call for the manifest it was given.
    EXPECT_EQ(db.Value("select count(*) from navelos where IDManifiesto = 90"), "0");
}

TEST_F(ListadosTest, APrintProgramThatIsMissingIsReportedNotIgnored) {
    const std::string manifest = NewCall();
    const InFolder folder;
    // A real process runner fails to start the print program, which does not exist. The fixture's
    // destructor brings back the runner that was in place before the test.
    platform::SetProcessRunner(std::make_shared<platform::SystemProcessRunner>());
    auto driver = apptest::DriveModal({[&](QWidget* picker) {
        Pick(picker, "cboNombreBarco", "MSC ALFA");
        Pick(picker, "cboViaje", "V01");
        Pick(picker, "tipo", "DESCARGA");
        Click(picker, "BitBtn1");
    }});
    window.DescargaporArmador1Click();
    apptest::ProcessEvents();
    // Exactly one box is shown, and it names the mapped path of the program.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(platform::MapDrivePath("c:\\exes\\QuelvarPrint.exe")), std::string::npos)
        << boxes.Texts()[0];
}

TEST_F(ListadosTest, TheHtmlListingShowsTheCallWithKeyOneWhateverVesselIsChosen) {
    NewCall();
    const InFolder folder;
    // The page template is read from the current folder. Its <#BUQUE> and <#viaje> tags are filled
    // in, and the trailing CRLF is kept as written.
    std::ofstream(folder.path() + "/descarga.html") << "<html><body><h1><#BUQUE></h1><p>Viaje <#viaje></p></body></html>\r\n";
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Descarga Convalidad");
        // The combo lists both vessel names in alphabetical order.
        EXPECT_EQ(Items(d, "cboBuques"), (std::vector<std::string>{"MAERSK BETA", "MSC ALFA"}));
        Pick(d, "cboBuques", "MAERSK BETA");
        // Only the two HTML presses start a process; the Excel and PDF presses add nothing to the
        // runner's record.
        Click(d, "btnHTML");
        Click(d, "btnHTML");
        Click(d, "btnExcel");
        Click(d, "btnPDF");
        d->close();
    }});
    window.DescargaConvalidada1Click();
    apptest::ProcessEvents();
    ASSERT_EQ(runner_->started().size(), 2u) << "each press writes and opens a page of its own";
    EXPECT_EQ(runner_->started()[0].program, "xdg-open");
    const std::string page = runner_->started()[0].arguments.at(0);
    EXPECT_NE(page, runner_->started()[1].arguments.at(0));
    // Pages go to the redirected temporary folder that tmp_ provides, not to the current folder.
    EXPECT_EQ(fs::path(page).parent_path(), fs::path(tmp_->path()));
    // Although MAERSK BETA was picked, the page shows the call of MSC ALFA, voyage V01.
    EXPECT_EQ(testsupport::ReadBytes(page), "<html><body><h1>MSC ALFA</h1><p>Viaje V01</p></body></html>\r\n");
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ListadosTest, TheConvalidatedListingIsAmongTheDialogsCreatedAtStartUp) {
    // The returned container owns the start-up dialogs. Clearing it destroys them, and the global
    // pointer goes back to null.
    auto dialogs = app::CrearFormulariosIniciales(&window);
    ASSERT_NE(app::frmListaDescargaConvalidad, nullptr);
    EXPECT_GT(app::frmListaDescargaConvalidad->cboBuques->count(), 0);
    dialogs.clear();
    EXPECT_EQ(app::frmListaDescargaConvalidad, nullptr);
}

// ---- the spreadsheet listing ----

platform::ListItems Rows(int count, const std::string& prefix) {
    // Builds count rows. Each caption is prefix + "U-00000" + i + "-0", and each row has 15
    // sub-items prefix + i + "." + j. For example, Rows(1, "F") gives the caption "FU-000000-0"
    // and the sub-items "F0.0" to "F0.14".
    platform::ListItems rows;
    for (int i = 0; i < count; ++i) {
        platform::ListItem row;
        row.caption = prefix + "U-00000" + std::to_string(i) + "-0";
        for (int j = 0; j < 15; ++j) row.subItems.push_back(prefix + std::to_string(i) + "." + std::to_string(j));
        rows.push_back(row);
    }
    return rows;
}

// One layout case: how many full and empty rows are listed, and the sheet rows where each is
// expected.
struct Placement {
    int full, empty;
    std::vector<int> fullRows, emptyRows;
    int emptyHeadingRow;  // where the template's heading of the empty table ends up
};

TEST_F(ListadosTest, SpreadsheetRowsArePlacedAndInsertedAsTheListsHaveThem) {
    const app::CabeceraListado cabecera{"MSC ALFA", "V01", "15/03/2024", "SAEC", "MSC"};
    // Full rows start at row 10. With one or no full row, the empty table's heading is at row 13.
    // Each full row past the first pushes it down one row, so three full rows put it at 15.
    const Placement cases[] = {
        {3, 2, {10, 11, 12}, {17, 18}, 15},
        {1, 0, {10}, {}, 13},
        {0, 2, {}, {14, 15}, 13},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(std::to_string(c.full) + " full + " + std::to_string(c.empty) + " empty");
        // The listing is written to the redirected temporary folder as an .ods file, and its path
        // is returned.
        const std::string path = app::EscribirListado(kTemplate, cabecera, Rows(c.full, "F"), Rows(c.empty, "E"));
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(tmp_->path()));
        EXPECT_EQ(fs::path(path).extension(), ".ods");
        const auto sheet = testsupport::ReadOdsSheet(path);
        ASSERT_TRUE(sheet);
        // An ODF package must have its mimetype entry first and uncompressed.
        EXPECT_TRUE(sheet->firstEntryIsStoredMimetype);
        // The header cells: vessel, voyage and the call's date in column 2 (rows 3 to 5), and
        // service and shipowner in column 6.
        EXPECT_EQ(sheet->Text(3, 2), "MSC ALFA");
        EXPECT_EQ(sheet->Text(4, 2), "V01");
        EXPECT_EQ(sheet->Text(5, 2), "15/03/2024");
        EXPECT_EQ(sheet->Text(3, 6), "SAEC");
        EXPECT_EQ(sheet->Text(4, 6), "MSC");
        EXPECT_EQ(sheet->Text(9, 1), "Contenedor") << "the full table's heading stays";
        EXPECT_EQ(sheet->Text(c.emptyHeadingRow, 1), "Contenedor");
        for (std::size_t i = 0; i < c.fullRows.size(); ++i) {
            // The caption goes in column 1, and sub-item j goes in column j + 2, so sub-item 14
            // ends up in column 16.
            EXPECT_EQ(sheet->Text(c.fullRows[i], 1), "FU-00000" + std::to_string(i) + "-0");
            EXPECT_EQ(sheet->Text(c.fullRows[i], 2), "F" + std::to_string(i) + ".0");
            EXPECT_EQ(sheet->Text(c.fullRows[i], 16), "F" + std::to_string(i) + ".14");
        }
        for (std::size_t i = 0; i < c.emptyRows.size(); ++i) {
            EXPECT_EQ(sheet->Text(c.emptyRows[i], 1), "EU-00000" + std::to_string(i) + "-0");
            EXPECT_EQ(sheet->Text(c.emptyRows[i], 16), "E" + std::to_string(i) + ".14");
        }
        // Nothing else was written: every cell with content is the template's or a listed one.
        int written = 0;
        for (const auto& [at, cell] : sheet->cells) {
            EXPECT_EQ(cell.valueType, "string") << at.first << "," << at.second;
            // A listed cell starts with F or E followed by a digit or 'U'. No template text
            // ("Contenedor", "MSC ALFA", "SAEC" and so on) fits this pattern.
            const bool listed = cell.text.size() > 1 && (cell.text[0] == 'F' || cell.text[0] == 'E') &&
                                (std::isdigit(static_cast<unsigned char>(cell.text[1])) || cell.text[1] == 'U');
            if (listed) ++written;
        }
        // Each row writes 16 cells: the caption and 15 sub-items. For the first case that is 16 ×
        // (3 + 2) = 80.
        EXPECT_EQ(written, 16 * (c.full + c.empty));
    }
}

TEST_F(ListadosTest, SpreadsheetValuesAreTextCellsExactlyAsShown) {
    platform::ListItems full = Rows(1, "F");
    // Leading blanks, numeric-looking text, XML special characters and tabs must all come back
    // from the sheet unchanged.
    full[0].subItems[1] = "     12500";         // a pasted weight, right-aligned with blanks
    full[0].subItems[2] = "2300.5";             // a number stays text
    full[0].subItems[5] = "Ñandú & <Cía>  \"S.A.\" ";
    full[0].subItems[14] = "a\tb";
    // An empty header and no empty rows are accepted, and the single full row lands at row 10.
    const std::string path = app::EscribirListado(kTemplate, {}, full, {});
    const auto sheet = testsupport::ReadOdsSheet(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Text(10, 3), "     12500");
    EXPECT_EQ(sheet->Text(10, 4), "2300.5");
    EXPECT_EQ(sheet->cells.at({10, 4}).valueType, "string");
    EXPECT_EQ(sheet->Text(10, 7), "Ñandú & <Cía>  \"S.A.\" ");
    EXPECT_EQ(sheet->Text(10, 16), "a\tb");
}

TEST_F(ListadosTest, ExcelOpensAFilledSpreadsheetOfTheCallChosen) {
    NewCall();
    const InFolder folder;
    // ListadoExcel reads ListadoBase.ods from the current folder; without it, it throws, as a
    // later test shows.
    fs::copy_file(kTemplate, folder.path() + "/ListadoBase.ods");
    // NewCall leaves the global manifest, vessel, service and shipowner objects loaded, and these
    // supply the header.
    const app::ObjetosListado objetos{*app::oManif, *app::oBarco, *app::oServicio, *app::oArmador};
    const std::string path = app::ListadoExcel(objetos, {"MSC ALFA", "V01", 0}, Rows(2, "F"), Rows(1, "E"));
    ASSERT_EQ(runner_->started().size(), 1u);
    // The written file is opened once through the desktop opener, with its path as the only
    // argument.
    EXPECT_EQ(runner_->started()[0], (platform::ScriptedProcessRunner::Started{"xdg-open", {path}}));
    const auto sheet = testsupport::ReadOdsSheet(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Text(5, 2), "15/03/2024");
    EXPECT_EQ(sheet->Text(3, 6), "SAEC");
    EXPECT_EQ(sheet->Text(4, 6), "MSC");
    // With two full rows, the single empty row lands at row 16.
    EXPECT_EQ(sheet->Text(16, 1), "EU-000000-0");
}

TEST_F(ListadosTest, TheListEditorsExcelButtonOpensTheListing) {
    NewCall();
    const InFolder folder;
    fs::copy_file(kTemplate, folder.path() + "/ListadoBase.ods");
    // The editor works on the global objects that NewCall loaded.
    app::TfrmListaDescarga editor(app::ObjetosGlobalesEditor());
    auto* excel = apptest::Child<QPushButton>(&editor, "btnExcel");
    ASSERT_NE(excel, nullptr);
    EXPECT_TRUE(excel->isEnabled());
    Pick(&editor, "cboNombreBarco", "MSC ALFA");
    Pick(&editor, "cboViaje", "V01");
    Pick(&editor, "tipo", "DESCARGA");
    // After vessel, voyage and type are picked, the button writes the listing and opens it at
    // once, showing no box.
    excel->click();
    ASSERT_EQ(runner_->started().size(), 1u);
    const std::string path = runner_->started()[0].arguments.at(0);
    EXPECT_EQ(fs::path(path).extension(), ".ods");
    const auto sheet = testsupport::ReadOdsSheet(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Text(3, 2), "MSC ALFA");
    EXPECT_EQ(sheet->Text(4, 6), "MSC");
    EXPECT_TRUE(boxes.Texts().empty());
}

// Without a program for the file (the desktop's opener answers 3), the spreadsheet and the HTML
// page are named in a box, so that the operator can open them by hand.
TEST_F(ListadosTest, ListingsTheDesktopCannotOpenAreNamedInABox) {
    NewCall();
    const InFolder folder;
    fs::copy_file(kTemplate, folder.path() + "/ListadoBase.ods");
    std::ofstream(folder.path() + "/descarga.html") << "<html><#BUQUE></html>";
    // The scripted runner is replaced by one that reports exit code 3. It is installed globally,
    // so the fixture's runner_ is replaced by this one.
    runner_ = std::make_shared<platform::ScriptedProcessRunner>(true, 3);
    platform::SetProcessRunner(runner_);
    const app::ObjetosListado objetos{*app::oManif, *app::oBarco, *app::oServicio, *app::oArmador};
    app::ListadoExcel(objetos, {"MSC ALFA", "V01", 0}, Rows(1, "F"), {});
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        Click(d, "btnHTML");
        d->close();
    }});
    window.DescargaConvalidada1Click();
    apptest::ProcessEvents();
    // Two openings are made, the spreadsheet first and then the page. Each gets a box with its own
    // path, in the same order.
    ASSERT_EQ(runner_->started().size(), 2u);
    std::vector<std::string> expected;
    for (const auto& started : runner_->started()) {
        expected.push_back("No se pudo abrir el archivo\n" + started.arguments.at(0) + "\nÁbralo a mano.");
    }
    EXPECT_EQ(boxes.Texts(), expected);
}

TEST_F(ListadosTest, ExcelWithoutATemplateIsAnErrorNamingIt) {
    const InFolder folder;
    const app::ObjetosListado objetos{*app::oManif, *app::oBarco, *app::oServicio, *app::oArmador};
    try {
        // Nothing is caught except std::runtime_error. The message must contain the template's
        // name.
        app::ListadoExcel(objetos, {"MSC ALFA", "V01", 0}, {}, {});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("ListadoBase.ods"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(runner_->started().empty());
    // rfind(prefix, 0) returns 0 only when the name starts with the prefix, so no file starting
    // with "Listado" may be left in the temporary folder.
    for (const std::string& name : tmp_->Files()) EXPECT_NE(name.rfind("Listado", 0), 0u) << name;
}

// A template larger than any sheet (a row repeated 2,147,483,647 times) reaches the operator as an
// error box naming it; no listing is written or opened.
TEST_F(ListadosTest, AnOversizedTemplateIsAnErrorBoxNamingItAndNothingIsWritten) {
    NewCall();
    const InFolder folder;
    // The middle row is repeated 2,147,483,647 times, which takes the sheet past 1,048,576 rows.
    const std::string rows =
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Listado</text:p></table:table-cell>"
        "</table:table-row><table:table-row table:number-rows-repeated=\"2147483647\"><table:table-cell/>"
        "</table:table-row><table:table-row><table:table-cell/></table:table-row>";
    testsupport::WriteOds(folder.path() + "/ListadoBase.ods",
                          testsupport::OdsContent("<table:table table:name=\"Listado\">" + rows + "</table:table>"));
    app::TfrmListaDescarga editor(app::ObjetosGlobalesEditor());
    Pick(&editor, "cboNombreBarco", "MSC ALFA");
    Pick(&editor, "cboViaje", "V01");
    Pick(&editor, "tipo", "DESCARGA");
    // The editor's button turns the exception into a box, instead of letting it escape click().
    apptest::Child<QPushButton>(&editor, "btnExcel")->click();
    // The box names the template by its full path in the current folder.
    const std::string plantilla = (fs::current_path() / "ListadoBase.ods").string();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"La planilla " + plantilla +
                                                      " no se puede usar: la hoja \"Listado\" tiene más de 1048576 filas"});
    EXPECT_TRUE(runner_->started().empty());
    for (const std::string& name : tmp_->Files()) EXPECT_NE(name.rfind("Listado", 0), 0u) << name;
}

// ---- the print dialog ----

class PrintDialogTest : public ListadosTest {
protected:
    // The print dialog finds the template list through an ini file at the mapped c:\windows path.
    // The ini's FOLDER points to c:\plantillas, which must exist, and the list written at
    // TemplateListPath holds the given entries inside <lista>.
    void TemplateList(const std::string& entries) {
        fs::create_directories(platform::MapDrivePath("c:\\windows"));
        std::ofstream(platform::MapDrivePath("c:\\windows\\QuelvarPrint.ini")) << "[TEMPLATES]\nFOLDER=c:\\plantillas\n";
        fs::create_directories(platform::MapDrivePath("c:\\plantillas"));
        std::ofstream(foundation::TemplateListPath()) << "<lista>" << entries << "</lista>";
    }
};

TEST_F(PrintDialogTest, PreparedForAReportTypeWithItsTemplatesAndChoicesRead) {
    // The blanks around the first FILE value are trimmed away when it is read. The OTRO entry is
    // left out, because only the BARCO type is asked for.
    TemplateList("<t><TYPE>BARCO</TYPE><FILE> c:\\a.fr3 </FILE><IMAGE>c:\\a.bmp</IMAGE><NAME>Listado A</NAME></t>"
                 "<t><TYPE>OTRO</TYPE><FILE>c:\\o.fr3</FILE><IMAGE/><NAME>Otro</NAME></t>");
    app::TFormPrintParameters dialog;
    dialog.Init("BARCO");
    EXPECT_EQ(Items(&dialog, "cboplantilla"), std::vector<std::string>{"Listado A"});
    EXPECT_EQ(dialog.path_plantilla->text().toStdString(), "c:\\a.fr3");
    EXPECT_EQ(dialog.path_imagenes->text().toStdString(), "c:\\a.bmp");
    // The printer list starts with an empty item. The copies start at "1", printing is on and
    // export is off.
    EXPECT_EQ(dialog.impresora->itemText(0).toStdString(), "");
    EXPECT_EQ(dialog.cant_copias->text().toStdString(), "1");
    EXPECT_TRUE(dialog.impresion->isChecked());
    EXPECT_TRUE(dialog.grpimpresin->isEnabled());
    EXPECT_FALSE(dialog.exportacion->isChecked());
    EXPECT_FALSE(dialog.grpexport->isEnabled());
    EXPECT_EQ(dialog.grpimpresin->title().toStdString(), "     Impresión");
    EXPECT_EQ(dialog.grpexport->title().toStdString(), "     Exportación");
    EXPECT_EQ(dialog.tipo_exportacion->currentIndex(), -1);
    // Turning preview on disables the printer choice.
    dialog.preview->setChecked(true);
    EXPECT_FALSE(dialog.impresora->isEnabled());
    dialog.exportacion->setChecked(true);
    EXPECT_TRUE(dialog.grpexport->isEnabled());
    dialog.impresion->setChecked(false);
    EXPECT_FALSE(dialog.grpimpresin->isEnabled());
    EXPECT_TRUE(dialog.impresion->isEnabled());  // the switch stays usable over its disabled group
    Type(&dialog, "archivo", "c:\\x\\r.txt");
    Pick(&dialog, "tipo_exportacion", "PDF");
    dialog.cant_copias->setText("3");
    // Choices reads the controls as they stand: the template's file, the copies converted to an
    // integer, and the states of the three switches.
    const foundation::PrintChoices choices = dialog.Choices();
    EXPECT_EQ(choices.Plantilla.FilePath, "c:\\a.fr3");
    EXPECT_EQ(choices.Copias, 3);
    EXPECT_TRUE(choices.VistaPrevia);
    EXPECT_FALSE(choices.Impresion);
    EXPECT_TRUE(choices.Exportacion);
    EXPECT_EQ(choices.TipoExportacion, "PDF");
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(PrintDialogTest, OkChecksTheTemplateThenTheCopies) {
    TemplateList("<t><TYPE>BARCO</TYPE><FILE>c:\\a.fr3</FILE><IMAGE/><NAME>Listado A</NAME></t>");
    app::TFormPrintParameters dialog;
    dialog.Init("BARCO");
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        // Copies that are not a number are rejected with a box, and the dialog stays open.
        Type(d, "cant_copias", "dos");
        Click(d, "BitBtn1");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Cant de copias incorrecta"});
        // Any integer is accepted, so Execute returns true with -2 copies.
        Type(d, "cant_copias", "-2");  // zero and negative counts pass
        Click(d, "BitBtn1");
    }});
    foundation::PrintChoices choices;
    EXPECT_TRUE(dialog.Execute(choices));
    EXPECT_EQ(choices.Copias, -2);

    // This dialog was never given Init, so it has no template. OK is refused with a box, and
    // BitBtn2 then cancels, so Execute returns false.
    app::TFormPrintParameters empty;
    auto second = apptest::DriveModal({[&](QWidget* d) {
        Click(d, "BitBtn1");
        Click(d, "BitBtn2");
    }});
    EXPECT_FALSE(empty.Execute(choices));
    // back() is used because the earlier box about the copies is still in the list.
    EXPECT_EQ(boxes.Texts().back(), "Debe seleccionar la plantilla a utilizar en la impresión");
}

TEST_F(PrintDialogTest, AListWithoutEntriesOfTheTypeSaysSoAndAMissingListSaysNothing) {
    app::TFormPrintParameters missing;
    // With no list file, Init shows no box.
    missing.Init("BARCO");
    EXPECT_TRUE(boxes.Texts().empty());
    TemplateList("<t><TYPE>OTRO</TYPE><FILE>c:\\o.fr3</FILE><IMAGE/><NAME>Otro</NAME></t>");
    app::TFormPrintParameters none;
    // The list exists but has no BARCO entry, so one box is shown and the combo stays empty.
    none.Init("BARCO");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Debe definir alguna plantilla"});
    EXPECT_EQ(none.cboplantilla->count(), 0);
}

}  // namespace
