// The vessel listing: the five rowset files and the print job handed to the print program.

#include <filesystem>

#include "DomainDb.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Servicio.h"
#include "platform/DrivePath.h"
#include "platform/MessageBox.h"
#include "platform/RegionalSettings.h"
#include "platform/Shell.h"
#include "support/ListadosSupport.h"

namespace domaintest {
namespace {

namespace fs = std::filesystem;
using testsupport::RowsetRow;

// One container row for Lineas, given in the tests in field order: indicador, numero, tamano,
// peso, precinto01, precinto02, pol, fdest, imo. peso is SQL text written as it stands, and an
// empty peso is stored as null.
struct Linea {
    int indicador;  // 1 full, 0 empty
    std::string numero, tamano, peso, precinto01, precinto02, pol, fdest, imo;
};

// What the print program would get: the data files by data name, read back with libxml2.
struct Listado {
    // Data names in the order the parameter file lists them, so a test can check the order; the
    // rows map holds one entry for each distinct name.
    std::vector<std::string> dataNames;
    std::map<std::string, std::vector<RowsetRow>> rows;
    // Raw bytes of the parameter file whose path is the second argument of the started program.
    std::string parameters;
    // Arguments of the last process the scripted runner started.
    std::vector<std::string> arguments;
};

// Replaces the process runner, the message boxes and the number separators for each test, then
// puts them back. It adds a cntdescarga table and one owner and one service, which ImprimirListado
// then reads.
class BarcoListadoTest : public DomainTest {
protected:
    // The base SetUp runs first; on a skipped product this returns before anything is replaced,
    // and TearDown sees that through the null previousRunner_.
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        // After the sandbox: its shared ODBC folder must not live in this test's folder.
        tmp_ = std::make_unique<testsupport::TempDirAsTmp>();
        // Each setter returns the value it replaces, and TearDown restores it; without that, the
        // fakes and separators would stay in place for later suites.
        previousRunner_ = platform::SetProcessRunner(runner_);
        previousBoxes_ = platform::SetMessageBoxes(boxes_);
        // The first separator groups thousands and the second is the decimal mark, as the expected
        // "12.345,68" for 12345.678 shows.
        previousSeparators_ = platform::SetNumberSeparators(platform::NumberSeparators{".", ","});
        // The weight column is double on MariaDB and float on the other products.
        const bool maria = db().product() == Product::MariaDB;
        db().Exec(std::string("create table cntdescarga(id integer not null, manifiesto integer, numero varchar(17), "
                              "tamano varchar(10), pesobruto ") +
                  (maria ? "double" : "float") +
                  ", precinto01 varchar(20), precinto02 varchar(20), pol varchar(10), pod varchar(10), "
                  "fdest varchar(10), imo varchar(15), indicador integer)");
        db().Exec("create unique index cntdescargaPX on cntdescarga (id)");
        armador_ = std::make_unique<domain::Armador>(db().ado());
        servicio_ = std::make_unique<domain::Servicio>(db().ado());
        barco_ = std::make_unique<domain::Barco>(db().ado());
        // The accents and the ampersand must come back unchanged from the header rowset at the end
        // of the first test, so the written XML has to escape them.
        db().Exec("insert into armadores (idArmador, NombreArmador) values (4, 'Línea Ñandú & Cía')");
        db().Exec("insert into servicios (idServicio, NombreServicio) values (2, 'Costa Este')");
    }
    void TearDown() override {
        if (!previousRunner_) return;  // skipped before anything was replaced
        platform::SetProcessRunner(previousRunner_);
        platform::SetMessageBoxes(previousBoxes_);
        platform::SetNumberSeparators(previousSeparators_);
        tmp_.reset();
    }

    // Inserts each row under the next id_, so keys run 1, 2, … across calls in one test, with pod
    // fixed to 'UYMVD'. Text fields go between quotes as they are, so they must hold no single
    // quote.
    void Lineas(const std::vector<Linea>& lineas, int manifiesto = 77) {
        for (const Linea& l : lineas) {
            db().Exec("insert into cntdescarga (id, manifiesto, numero, tamano, pesobruto, precinto01, precinto02, "
                      "pol, pod, fdest, imo, indicador) values (" +
                      std::to_string(++id_) + ", " + std::to_string(manifiesto) + ", '" + l.numero + "', '" +
                      l.tamano + "', " + (l.peso.empty() ? "null" : l.peso) + ", '" + l.precinto01 + "', '" +
                      l.precinto02 + "', '" + l.pol + "', 'UYMVD', '" + l.fdest + "', '" + l.imo + "', " +
                      std::to_string(l.indicador) + ")");
        }
    }

    // Sets the vessel call to owner 4, service 2 and the given manifest, prints, then reads the
    // job back. It walks root, then templates, then each template's data elements, and parses the
    // file that each data element names as a rowset.
    Listado Imprimir(int manifiesto = 77) {
        barco_->idBarco = 1;
        barco_->idArmador = 4;
        barco_->idServicio = 2;
        barco_->IDManifiesto = manifiesto;
        barco_->ImprimirListado("MSC Ágata", "042N", *armador_, *servicio_);
        Listado listado;
        // Each print must start exactly one more process; impresiones_ counts the prints done so
        // far in this test.
        EXPECT_EQ(runner_->started().size(), ++impresiones_);
        if (runner_->started().empty()) return listado;
        listado.arguments = runner_->started().back().arguments;
        // at(1) throws if the program got fewer than two arguments, and that ends the test.
        listado.parameters = testsupport::ReadBytes(listado.arguments.at(1));
        auto doc = testsupport::ParseXml(listado.parameters);
        EXPECT_TRUE(doc);
        if (!doc) return listado;
        xmlNodePtr root = xmlDocGetRootElement(doc.get());
        for (xmlNodePtr templates : testsupport::ChildElements(root))
            for (xmlNodePtr templ : testsupport::ChildElements(templates))
                for (xmlNodePtr data : testsupport::ChildElements(templ)) {
                    const std::string name = testsupport::Attribute(data, "name");
                    listado.dataNames.push_back(name);
                    auto rows = testsupport::RowsetRows(testsupport::ReadBytes(testsupport::Attribute(data, "file")));
                    EXPECT_TRUE(rows) << name;
                    // A file that fails to parse is reported above and then counts as zero rows,
                    // so the later checks still run.
                    listado.rows[name] = rows.value_or(std::vector<RowsetRow>{});
                }
        return listado;
    }

    // The values of one column over the rows.
    static std::vector<std::string> Col(const std::vector<RowsetRow>& rows, std::size_t column) {
        std::vector<std::string> out;
        for (const RowsetRow& row : rows) out.push_back(row.at(column).second);
        return out;
    }

    std::unique_ptr<testsupport::TempDirAsTmp> tmp_;
    std::shared_ptr<platform::ScriptedProcessRunner> runner_ = std::make_shared<platform::ScriptedProcessRunner>();
    std::shared_ptr<platform::ScriptedMessageBoxes> boxes_ = std::make_shared<platform::ScriptedMessageBoxes>();
    std::shared_ptr<platform::ProcessRunner> previousRunner_;
    std::shared_ptr<platform::MessageBoxes> previousBoxes_;
    std::optional<platform::NumberSeparators> previousSeparators_;
    std::unique_ptr<domain::Armador> armador_;
    std::unique_ptr<domain::Servicio> servicio_;
    std::unique_ptr<domain::Barco> barco_;
    // Last key given to a cntdescarga row; it is never reset within a test.
    int id_ = 0;
    std::size_t impresiones_ = 0;  // listings printed so far
};

using V = std::vector<std::string>;

// Full rows are numbered 1 to 3 and the empty ones go on with 4 and 5. A row that carries only the
// port in CNT opens each port group.
TEST_P(BarcoListadoTest, ThreeFullAndTwoEmptyAreNumberedAcrossAndGroupedByPort) {
    Lineas({{1, "MSCU1234565", "40HC", "12345.678", "P1", "P2", "BRSSZ", "UYMVD", "3"},
            {1, "MSCU1111110", "20DV", "1000", "P3", "", "BRSSZ", "UYMVD", ""},
            {1, "MSCU2222220", "20DV", "", "", "", "ARBUE", "PYASU", ""},
            {0, "TGHU3333330", "20DV", "2200", "", "", "ARBUE", "", ""},
            {0, "TGHU4444440", "40HC", "3900.5", "", "", "", "", ""}});
    const Listado l = Imprimir();
    EXPECT_EQ(l.dataNames, (V{"XMLLenoBarco", "XMLVacioBarco", "XMLTotLlenos", "XMLTotVacios", "XMLCabezalBarco"}));
    EXPECT_EQ(l.arguments.at(0), "/IMPRIMIRPARAMETROS");

    const auto& llenos = l.rows.at("XMLLenoBarco");
    ASSERT_EQ(llenos.size(), 5u);
    // The group row carries the port in CNT, and every other column is empty.
    EXPECT_EQ(llenos[0], (RowsetRow{{"NUM", ""}, {"CNT", "BRSSZ"}, {"TIPO", ""}, {"PESO", ""}, {"PRECINTO", ""},
                                    {"IMO", ""}, {"STS", ""}, {"DESTINO", ""}, {"BUQUESALIDA", ""}}));
    EXPECT_EQ(llenos[1], (RowsetRow{{"NUM", "1"}, {"CNT", "MSCU1234565"}, {"TIPO", "40HC"}, {"PESO", "12.345,68"},
                                    {"PRECINTO", "P1 P2"}, {"IMO", "3"}, {"STS", ""}, {"DESTINO", "UYMVD"},
                                    {"BUQUESALIDA", ""}}));
    // Group rows take no number, so the count skips them: 1 and 2 under BRSSZ, 3 under ARBUE.
    EXPECT_EQ(Col(llenos, 0), (V{"", "1", "2", "", "3"}));
    EXPECT_EQ(Col(llenos, 1), (V{"BRSSZ", "MSCU1234565", "MSCU1111110", "ARBUE", "MSCU2222220"}));
    // One seal gives a trailing blank, none a single blank; a null weight is zero.
    EXPECT_EQ(Col(llenos, 4), (V{"", "P1 P2", "P3 ", "", " "}));
    // 1000 shows as "1.000,00" with two decimals; the null weight of the third container shows as
    // "0,00".
    EXPECT_EQ(Col(llenos, 3), (V{"", "12.345,68", "1.000,00", "", "0,00"}));

    // The empty containers' first port heads a group even though it equals the last full one;
    // an empty port that comes later heads one too.
    const auto& vacios = l.rows.at("XMLVacioBarco");
    // Numbering goes on from the full containers' 3; the second group row is for the empty port
    // "".
    EXPECT_EQ(Col(vacios, 0), (V{"", "4", "", "5"}));
    EXPECT_EQ(Col(vacios, 1), (V{"ARBUE", "TGHU3333330", "", "TGHU4444440"}));

    // Each total row counts containers by origin and type, ordered by origin and then type; the
    // empty origin sorts before "ARBUE" among the empty containers.
    EXPECT_EQ(l.rows.at("XMLTotLlenos"),
              (std::vector<RowsetRow>{{{"ORIGEN", "ARBUE"}, {"TIPO", "20DV"}, {"CANT", "1"}},
                                      {{"ORIGEN", "BRSSZ"}, {"TIPO", "20DV"}, {"CANT", "1"}},
                                      {{"ORIGEN", "BRSSZ"}, {"TIPO", "40HC"}, {"CANT", "1"}}}));
    EXPECT_EQ(l.rows.at("XMLTotVacios"), (std::vector<RowsetRow>{{{"ORIGEN", ""}, {"TIPO", "40HC"}, {"CANT", "1"}},
                                                                 {{"ORIGEN", "ARBUE"}, {"TIPO", "20DV"}, {"CANT", "1"}}}));
    // TOTPESO adds full and empty weights: 12345.678 + 1000 + 0 + 2200 + 3900.5 = 19446.178, shown
    // as "19.446,18".
    EXPECT_EQ(l.rows.at("XMLCabezalBarco"),
              (std::vector<RowsetRow>{{{"BUQUE", "MSC Ágata"}, {"VIAJE", "042N"}, {"ARMADOR", "Línea Ñandú & Cía"},
                                       {"SERVICIO", "Costa Este"}, {"TOTPESO", "19.446,18"}}}));
    // Printing leaves the owner's name loaded in the Armador passed in.
    EXPECT_EQ(armador_->nombre, "Línea Ñandú & Cía");

    // The job: the current folder's template and export, printers -3, no copies, no picture.
    auto doc = testsupport::ParseXml(l.parameters);
    ASSERT_TRUE(doc);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    const std::string here = fs::current_path().string();
    // The PDF and the template are taken from the process's current folder.
    EXPECT_EQ(testsupport::Attribute(root, "savetofile"), here + "/ListadoNavelos.pdf");
    EXPECT_EQ(testsupport::Attribute(root, "printers"), "-3");
    EXPECT_EQ(testsupport::Attribute(root, "copies"), "0");
    EXPECT_EQ(testsupport::Attribute(root, "picture_path"), "");
    EXPECT_NE(l.parameters.find("<TEMPLATE file=\"" + here + "/ListadoNavelos.fr3\">"), std::string::npos);
    // The program path goes through MapDrivePath, so the expected value is mapped the same way.
    EXPECT_EQ(runner_->started().back().program, platform::MapDrivePath("c:\\exes\\QuelvarPrint.exe"));
}

TEST_P(BarcoListadoTest, AnEmptyManifestGivesEmptyFilesAndAZeroTotal) {
    // The row belongs to manifest 78, while Imprimir prints 77: the four lists are empty, but the
    // header still has its one row.
    Lineas({{1, "OTHR1234567", "20DV", "5", "", "", "BRSSZ", "", ""}}, 78);
    const Listado l = Imprimir();
    for (const char* name : {"XMLLenoBarco", "XMLVacioBarco", "XMLTotLlenos", "XMLTotVacios"})
        EXPECT_TRUE(l.rows.at(name).empty()) << name;
    EXPECT_EQ(Col(l.rows.at("XMLCabezalBarco"), 4), V{"0,00"});
}

TEST_P(BarcoListadoTest, PortsNotConsecutiveHeadAGroupAtEveryRunAndAnEmptyFirstPortNone) {
    // A, with no port, comes first and heads no group. BRSSZ heads a group twice, because a new
    // group starts each time the port differs from the row before.
    Lineas({{1, "A", "20DV", "1", "", "", "", "", ""},
            {1, "B", "20DV", "1", "", "", "BRSSZ", "", ""},
            {1, "C", "20DV", "1", "", "", "ARBUE", "", ""},
            {1, "D", "20DV", "1", "", "", "BRSSZ", "", ""}});
    const Listado l = Imprimir();
    EXPECT_EQ(Col(l.rows.at("XMLLenoBarco"), 1), (V{"A", "BRSSZ", "B", "ARBUE", "C", "BRSSZ", "D"}));
    EXPECT_EQ(Col(l.rows.at("XMLLenoBarco"), 0), (V{"1", "", "2", "", "3", "", "4"}));
}

TEST_P(BarcoListadoTest, TheWeightFollowsTheRegionalSeparators) {
    // Swaps the separators for this test only; TearDown restores the ones saved in SetUp.
    platform::SetNumberSeparators(platform::NumberSeparators{",", "."});
    // -0.001 rounds to zero and shows with no sign. The total is 1234567.891 - 0.001 = 1234567.89.
    Lineas({{1, "A", "20DV", "1234567.891", "", "", "X", "", ""}, {0, "B", "20DV", "-0.001", "", "", "X", "", ""}});
    const Listado l = Imprimir();
    EXPECT_EQ(Col(l.rows.at("XMLLenoBarco"), 3), (V{"", "1,234,567.89"}));
    EXPECT_EQ(Col(l.rows.at("XMLVacioBarco"), 3), (V{"", "0.00"}));
    EXPECT_EQ(Col(l.rows.at("XMLCabezalBarco"), 4), V{"1,234,567.89"});
}

// "#,##0.00" rounds a half away from zero, as a spreadsheet shows the stored value: on its
// shortest decimal digits, so a weight held as 1.00499999... or 2.67499999... shows its half
// rounded up; a negative that rounds to zero has no sign.
TEST_P(BarcoListadoTest, WeightsRoundAHalfAwayFromZero) {
    const std::vector<std::pair<std::string, std::string>> pesos = {
        {"12345.625", "12.345,63"}, {"1.005", "1,01"}, {"2.675", "2,68"}, {"0.125", "0,13"},
        {"999999999.995", "1.000.000.000,00"}, {"-1.005", "-1,01"},
        {"-0.005", "-0,01"}, {"-0.004", "0,00"}, {"-12345.625", "-12.345,63"}, {"1234567.124", "1.234.567,12"},
        {"8.345", "8,35"}, {"0", "0,00"},
    };
    std::vector<Linea> lineas;
    V esperados = {""};  // the port's group row
    for (const auto& [peso, texto] : pesos) {
        // Numbers C0, C1, … keep the containers distinct; all share port X, so only one group row
        // comes first.
        lineas.push_back({1, "C" + std::to_string(lineas.size()), "20DV", peso, "", "", "X", "", ""});
        esperados.push_back(texto);
    }
    Lineas(lineas);
    EXPECT_EQ(Col(Imprimir().rows.at("XMLLenoBarco"), 3), esperados);
}

// The total weight of the header the same way: full and empty containers of one manifest each.
TEST_P(BarcoListadoTest, TheTotalRoundsAHalfAwayFromZero) {
    // Each case pairs a full and an empty weight with the header total they must give.
    const struct {
        const char* lleno;
        const char* vacio;
        const char* total;
    } casos[] = {
        {"12000.5", "345.125", "12.345,63"},  // exactly 12345.625
        {"-12000.5", "-345.125", "-12.345,63"},
        {"1", "0.005", "1,01"},  // held as 1.00499999...
        {"-0.004", "0.001", "0,00"},
    };
    // Each case gets its own manifest, from 101 on, so earlier rows don't add into its total;
    // Imprimir prints just that manifest.
    int manifiesto = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.lleno) + " + " + c.vacio);
        ++manifiesto;
        Lineas({{1, "A", "20DV", c.lleno, "", "", "X", "", ""}, {0, "B", "20DV", c.vacio, "", "", "X", "", ""}},
               manifiesto);
        EXPECT_EQ(Col(Imprimir(manifiesto).rows.at("XMLCabezalBarco"), 4), V{c.total});
    }
}

DOMAIN_TEST_SUITE(BarcoListadoTest);

}  // namespace
}  // namespace domaintest
