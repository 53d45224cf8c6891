/*
 * Tests the container list of a discharge manifest on both database engines. It covers the
 * TContenedor records, built in memory by Agregar or loaded from cntdescarga by Cargar, and the
 * XML documents made from them, compared byte for byte with golden files. It also covers the rows
 * that LlenarListaAnp, LlenarListaDna and LlenarCombo fill, and the one-line operation updates.
 * The fixture chains Imo into ContenedorDescarga into ListaCnt, all on the database name of a
 * fresh LineasDb, and statement recording on the cargo connection checks the exact SQL text.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "LineasDb.h"
#include "domain/TextoPeso.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_imo.h"
#include "domain/b_listaCnt.h"
#include "platform/DateTime.h"
#include "platform/XmlRead.h"

namespace {

using domain::ListaCnt;
using domain::TContenedor;
using lineastest::LineasDb;
using lineastest::Motor;

std::string Fixture(const std::string& name) {
    // Read in binary mode so the carriage returns of the golden files reach the comparison
    // unchanged; the documents under test end their lines with \r\n.
    std::ifstream in(std::string(NAVELOS_FIXTURES_DIR) + "/listas/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether libxml2 reads the text as well-formed XML, without network or DTD loading.
bool BienFormado(const std::string& xml) {
    return platform::ReadXmlMemory(xml, "doc.xml", "UTF-8") != nullptr;
}

class ListaCntTest : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override {
        // A MariaDB run without the test server skips before any object is built, so the members
        // stay null and the test body does not run.
        if (GetParam() == Motor::MariaDB && !testsupport::MariaDbAvailable())
            GTEST_SKIP() << "MariaDB test server not running";
        db = std::make_unique<LineasDb>(GetParam());
        // Made in dependency order: ContenedorDescarga takes the Imo by reference and ListaCnt
        // takes the container lines. Members are destroyed in reverse declaration order, so each
        // referenced object outlives the object that holds it.
        imos = std::make_unique<domain::Imo>(db->Nombre());
        lineas = std::make_unique<domain::ContenedorDescarga>(db->Nombre(), *imos);
        lista = std::make_unique<ListaCnt>(db->Nombre(), *lineas);
    }

    // The small list of the golden documents: full, empty, in transit with one seal and an IMO
    // code with a point, and a full one whose seal holds &, < and >.
    void ListaPequena() {
        TContenedor& a = lista->Agregar();
        a.numero = "ABCU-123456-7";
        a.codigoAnp = "2210";
        a.codigoTipo = "DC20";
        a.cargado = true;
        a.tamano = "22G1";
        a.pesobruto = 12000;
        a.tara = 2300;
        a.precinto01 = "SEAL1";
        a.precinto02 = "SEAL2";
        a.precinto03 = "SEAL3";
        a.pol = "UY MVD";
        a.pod = "ES ALG";
        a.operacion = "A";

        TContenedor& b = lista->Agregar();
        b.numero = "MSCU-654321-0";
        b.codigoAnp = "4532";
        b.codigoTipo = "RE40";
        b.tamano = "45R1";
        b.tara = 2300.5;
        b.pol = "ES VLC";
        b.pod = "UY MVD";
        b.operacion = "A";
        b.seleccionado = true;
        b.fechaDescarga = *platform::EncodeDateTime({2024, 3, 5, 9, 7, 3, 0});

        TContenedor& c = lista->Agregar();
        c.numero = "TGHU-111111-1";
        c.codigoAnp = "2210";
        c.codigoTipo = "DC20";
        c.cargado = true;
        // A loaded container with transito 1 gets the TRS status, as the status table below
        // checks.
        c.transito = 1;
        c.tamano = "22G1";
        c.pesobruto = 8000.25;
        c.tara = 2200;
        c.precinto02 = "PR 555";
        c.imo = "1";
        c.codigoimo = "1.4";
        c.pol = "CN SHA";
        c.pod = "UY MVD";
        c.fdest = "AR BUE";
        c.operacion = "B";
        c.seleccionado = true;
        c.fechaDescarga = *platform::EncodeDateTime({2024, 3, 5, 21, 7, 3, 0});

        TContenedor& d = lista->Agregar();
        d.numero = "ZIMU-222222-2";
        d.codigoAnp = "4510";
        d.codigoTipo = "DC40";
        d.cargado = true;
        d.tamano = "45G1";
        d.pesobruto = 20000.5;
        d.tara = 3900;
        d.precinto01 = "A&B<1>";
        d.codigoimo = "3.1";  // no class text: not sent
        d.pol = "UY MVD";
        d.pod = "BR SSZ";
        d.operacion = "M";
        d.seleccionado = true;
        d.fechaDescarga = *platform::EncodeDateTime({2024, 3, 5, 9, 7, 3, 0});
    }

    std::string Listas() const {
        return lista->XMLListas("213456780019", 0, "2024001234", "V123", "UV01", "UL02");
    }

    // Saves one cntdescarga line through the domain class, then sets its indicador directly in the
    // table through the test's own connection, which the recorder does not watch. Ports and
    // weights are the same for every line. Returns the id that Grabar assigned.
    int Linea(int manifiesto, const std::string& numero, int indicador, const std::string& tamano,
              int transito = 0) {
        lineas->Limpiar();
        lineas->manifiesto = manifiesto;
        lineas->numero = numero;
        lineas->tamano = tamano;
        lineas->transito = transito;
        lineas->pol = "CN SHA";
        lineas->pod = "UY MVD";
        lineas->fdest = "AR BUE";
        lineas->pesobruto = 12500;
        lineas->tara = 2300;
        lineas->Grabar();
        db->Ejecutar("update cntdescarga set indicador = " + std::to_string(indicador) +
                     " where id = " + std::to_string(lineas->id));
        return lineas->id;
    }

    std::unique_ptr<LineasDb> db;
    std::unique_ptr<domain::Imo> imos;
    std::unique_ptr<domain::ContenedorDescarga> lineas;
    std::unique_ptr<ListaCnt> lista;
};

TEST_P(ListaCntTest, ListasDocumentIsByteForByteTheGoldenOne) {
    ListaPequena();
    const std::string xml = Listas();
    EXPECT_EQ(xml, Fixture("listas-small.xml"));
    EXPECT_TRUE(BienFormado(xml));
    // The second XMLListas argument chooses the TPOSER value: 1 gives 82, and 2 gives an empty
    // element.
    EXPECT_EQ(lista->XMLListas("X", 1, "", "", "", "").find("<TPOSER>82</TPOSER>\r\n") !=
                  std::string::npos,
              true);
    EXPECT_NE(lista->XMLListas("X", 2, "", "", "", "").find("<TPOSER></TPOSER>\r\n"),
              std::string::npos);
}

TEST_P(ListaCntTest, EmptyListGivesHeaderOnlyAndNoFragments) {
    EXPECT_EQ(Listas(), Fixture("listas-empty.xml"));
    EXPECT_TRUE(BienFormado(Listas()));
    // XMLConvalidada emits fragments only for selected containers, so an empty list and a list
    // with every container unselected both give an empty string.
    EXPECT_EQ(lista->XMLConvalidada(), "");
    ListaPequena();
    for (int i = 0; i < lista->Count(); ++i) lista->Contenedor(i).seleccionado = false;
    EXPECT_EQ(lista->XMLConvalidada(), "");
}

TEST_P(ListaCntTest, CustomsFragmentsAreByteForByteTheGoldenOnes) {
    ListaPequena();
    const std::string xml = lista->XMLConvalidada();
    EXPECT_EQ(xml, Fixture("convalidada-small.xml"));
    // The fragments are a sequence of elements, not one document, so they are wrapped in a single
    // root element before the well-formedness check.
    EXPECT_TRUE(BienFormado("<ContenedoresConvalidada>\r\n" + xml + "</ContenedoresConvalidada>"));

    // Both seals, in order; a short number yields what is there.
    lista->Clear();
    TContenedor& a = lista->Agregar();
    // Padded on both sides to show that the customs identifier is trimmed, while the list
    // document's CONMARCA below keeps the leading space and finds no number or check digit after
    // it.
    a.numero = " ABC ";
    a.precinto01 = "S1";
    a.precinto02 = "S2";
    a.seleccionado = true;
    const std::string dos = lista->XMLConvalidada();
    EXPECT_NE(dos.find("<Identificador>ABC</Identificador>\r\n"), std::string::npos);
    EXPECT_NE(dos.find("<Precintos>\r\n<Precinto NUM = \"1\">\r\n<Identificador>S1</Identificador>"
                       "\r\n</Precinto>\r\n<Precinto NUM = \"2\">\r\n<Identificador>S2"
                       "</Identificador>\r\n</Precinto>\r\n</Precintos>\r\n"),
              std::string::npos)
        << dos;
    // An unset weight prints as 0.00 right-aligned in ten characters, and an unset date-time,
    // value zero, prints as 1899-12-30 at midnight.
    EXPECT_NE(dos.find("<Peso>      0.00</Peso>"), std::string::npos);
    EXPECT_NE(dos.find("<FechaDeDescarga>1899-12-30T00:00:00</FechaDeDescarga>"),
              std::string::npos);
    const std::string corto = lista->XMLListas("", 0, "", "", "", "");
    EXPECT_NE(corto.find("<CONMARCA> ABC</CONMARCA>\r\n<CONNRO></CONNRO>\r\n<CONDIG></CONDIG>"),
              std::string::npos);
}

TEST(TextoPeso, WholeAndTwoDecimalWeights) {
    // Each case gives the whole-number text and the two-decimal text. Halves round away from zero
    // (2300.5 to 2301, -2.5 to -3), 1.005 rounds up to 1.01 and 99999.995 to 100000.00. The
    // two-decimal form is right-aligned to ten characters and grows past them (12345678.90), and
    // -0.001 prints without a sign.
    const struct {
        double valor;
        const char* entero;
        const char* dos;
    } casos[] = {
        {14300, "14300", "  14300.00"},  {2300.5, "2301", "   2300.50"},
        {2300.4, "2300", "   2300.40"},  {0, "0", "      0.00"},
        {12500, "12500", "  12500.00"},  {-2.5, "-3", "     -2.50"},
        {1.005, "1", "      1.01"},      {0.125, "0", "      0.13"},
        {99999.995, "100000", " 100000.00"}, {1234567.891, "1234568", "1234567.89"},
        {12345678.9, "12345679", "12345678.90"}, {-0.001, "0", "      0.00"},
        {0.5, "1", "      0.50"},        {9.999, "10", "     10.00"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(domain::PesoEntero(c.valor), c.entero) << c.valor;
        EXPECT_EQ(domain::PesoDosDecimales(c.valor), c.dos) << c.valor;
    }
}

TEST(TextoXML, EscapesOnlyAmpersandAndAngleBrackets) {
    // Only &, < and > are replaced; apostrophes, double quotes and non-ASCII bytes pass through
    // unchanged.
    EXPECT_EQ(domain::TextoXML("A&B<1>'\"é"), "A&amp;B&lt;1&gt;'\"é");
    EXPECT_EQ(domain::TextoXML("UY MVD"), "UY MVD");
}

TEST_P(ListaCntTest, StatusAndOperationTables) {
    // Estado: an unloaded container is MTY whatever its transit value; a loaded one is TRS only
    // with transito 1, and H/H otherwise, including transito 2.
    const struct {
        bool cargado;
        int transito;
        const char* estado;
    } estados[] = {{false, 0, "MTY"}, {false, 1, "MTY"}, {true, 1, "TRS"}, {true, 0, "H/H"},
                   {true, 2, "H/H"}};
    for (const auto& e : estados) {
        TContenedor c;
        c.cargado = e.cargado;
        c.transito = e.transito;
        EXPECT_EQ(c.Estado(), e.estado);
    }

    // An unnumbered container always shows Alta and is rewritten to A in memory. A numbered one
    // maps A, M and B to Alta, Modificacion and Baja, shows nothing for an empty or unknown code,
    // and keeps that code in memory. A row is checked exactly when its text is non-empty.
    const struct {
        bool numerado;
        const char* operacion;
        const char* texto;
        const char* enMemoria;
    } operaciones[] = {
        {false, "", "Alta", "A"},  {false, "B", "Alta", "A"},       {false, "M", "Alta", "A"},
        {true, "A", "Alta", "A"},  {true, "M", "Modificacion", "M"}, {true, "B", "Baja", "B"},
        {true, "", "", ""},        {true, "X", "", "X"},
    };
    for (const auto& o : operaciones) {
        TContenedor& c = lista->Agregar();
        c.numerado = o.numerado;
        c.operacion = o.operacion;
    }
    platform::ListItems filas;
    // Filling the customs list changes the operacion field of the records as well as filling the
    // rows; subItem 10 holds the operation text, and the enMemoria column is checked through
    // Contenedor(i).
    lista->LlenarListaDna(filas);
    ASSERT_EQ(filas.size(), std::size(operaciones));
    for (std::size_t i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(filas[i].subItems.at(10), operaciones[i].texto) << i;
        EXPECT_EQ(filas[i].checked, std::string(operaciones[i].texto) != "") << i;
        EXPECT_EQ(lista->Contenedor(static_cast<int>(i)).operacion, operaciones[i].enMemoria) << i;
    }
}

TEST_P(ListaCntTest, CargarReadsTheManifestInNumberOrderWithTypeCodes) {
    db->Ejecutar("insert into tipo_cont (cod_ext, cod_anp, codigo) values ('22G1', '2210', 'DC20')");
    db->Ejecutar("insert into tipo_cont (cod_ext, cod_anp, codigo) values ('45R1', '4532', 'RE40')");
    const int c = Linea(1, "CCCU-000003-3", 1, "45R1", 1);  // full in transit
    Linea(1, "AAAU-000001-1", 0, "22G1", 1);                 // empty in transit
    Linea(1, "BBBU-000002-2", 2, "99X9");                    // indicador 2, unknown type
    Linea(1, "DDDU-000004-4", 1, "22G1");
    Linea(2, "EEEU-000005-5", 1, "22G1");
    db->Ejecutar("update cntdescarga set numerado = 1, operacion = 'M', precinto03 = 'P3', "
                 "imo = '3', CodigoImo = '1203' where id = " + std::to_string(c));

    // An extra record before the load shows that Cargar replaces the list instead of appending to
    // it.
    lista->Agregar();  // replaced by the load
    // Only the cargo connection is recorded; the inserts and updates above went through the test's
    // own connection and do not appear.
    auto& grabadas = db->Grabadora();
    lista->Cargar(1);
    db->DetenerGrabadora();
    // The manifest 2 line is not read, which leaves four records in number order. The three
    // distinct size codes 45R1, 22G1 and 99X9 give six lookups, with 22G1 looked up once though
    // two lines carry it.
    ASSERT_EQ(lista->Count(), 4);
    // One read of the lines, then the two codes of each size-type code once.
    EXPECT_EQ(grabadas.size(), 1u + 2u * 3u);
    EXPECT_EQ(grabadas[0], lineastest::Lineas({"select * from cntdescarga", "where manifiesto=1",
                                               "order by numero"}));

    const TContenedor& a = lista->Contenedor(0);
    EXPECT_EQ(a.numero, "AAAU-000001-1");
    EXPECT_FALSE(a.cargado);
    EXPECT_EQ(a.codigoAnp, "2210");
    EXPECT_EQ(a.codigoTipo, "DC20");
    EXPECT_EQ(a.Estado(), "MTY");
    const TContenedor& b = lista->Contenedor(1);
    EXPECT_FALSE(b.cargado);  // indicador 2 counts as empty
    EXPECT_EQ(b.codigoAnp, "");
    EXPECT_EQ(b.codigoTipo, "");
    const TContenedor& cc = lista->Contenedor(2);
    EXPECT_EQ(cc.id, c);
    EXPECT_TRUE(cc.cargado);
    EXPECT_EQ(cc.Estado(), "TRS");
    EXPECT_EQ(cc.codigoAnp, "4532");
    EXPECT_EQ(cc.codigoTipo, "RE40");
    EXPECT_TRUE(cc.numerado);
    EXPECT_EQ(cc.operacion, "M");
    EXPECT_EQ(cc.precinto03, "P3");
    EXPECT_EQ(cc.imo, "3");
    EXPECT_EQ(cc.codigoimo, "1203");
    EXPECT_EQ(cc.pol, "CN SHA");
    EXPECT_EQ(cc.fdest, "AR BUE");
    EXPECT_DOUBLE_EQ(cc.pesobruto, 12500);
    EXPECT_DOUBLE_EQ(cc.tara, 2300);
    // A loaded record starts unselected.
    EXPECT_FALSE(cc.seleccionado);

    platform::ListItems anp;
    lista->LlenarListaAnp(anp);
    ASSERT_EQ(anp.size(), 4u);
    EXPECT_EQ(anp[2].caption, "CCCU-000003-3");
    EXPECT_EQ(anp[2].subItems, (std::vector<std::string>{"Cargado", "TRS", "CN SHA", "AR BUE",
                                                         "  12500.00", "", "", "4532"}));
    EXPECT_EQ(anp[3].subItems, (std::vector<std::string>{"Cargado", "H/H", "CN SHA", "UY MVD",
                                                         "  12500.00", "", "", "2210"}));
    EXPECT_EQ(anp[0].subItems[0], "Vacio");
    EXPECT_EQ(anp[0].subItems[4], "  12500.00");  // the port authority sees pesobruto

    platform::ListItems dna;
    lista->LlenarListaDna(dna);
    EXPECT_EQ(dna[0].subItems[4], "   2300.00");  // customs sees the tare of an empty one
    EXPECT_EQ(dna[2].subItems, (std::vector<std::string>{"Cargado", "TRS", "CN SHA", "AR BUE",
                                                         "  12500.00", "", "", "RE40", "3", "1203",
                                                         "Modificacion"}));

    platform::ComboItems combo;
    lista->LlenarCombo(combo);
    ASSERT_EQ(combo.items.size(), 4u);
    EXPECT_EQ(combo.items[1].text, "BBBU-000002-2");
    EXPECT_EQ(combo.items[1].key, 0);

    // A manifest with no lines empties the list.
    lista->Cargar(99);
    EXPECT_EQ(lista->Count(), 0);
}

TEST_P(ListaCntTest, ActualizarOperacionWritesOneLine) {
    const int a = Linea(1, "AAAU-000001-1", 1, "22G1");
    const int b = Linea(1, "BBBU-000002-2", 1, "22G1");
    auto& grabadas = db->Grabadora();
    // Each call issues exactly one update of operacion and numerado for that id, with numerado
    // written as 0 or 1.
    lista->ActualizarOperacion(a, false, "A");
    lista->ActualizarOperacion(b, true, "");
    db->DetenerGrabadora();
    ASSERT_EQ(grabadas.size(), 2u);
    EXPECT_EQ(grabadas[0], lineastest::Lineas({"update cntdescarga", "set operacion='A',",
                                               "numerado=0", "where id=" + std::to_string(a)}));
    EXPECT_EQ(grabadas[1], lineastest::Lineas({"update cntdescarga", "set operacion='',",
                                               "numerado=1", "where id=" + std::to_string(b)}));
    EXPECT_EQ(db->Valor("select operacion from cntdescarga where id = " + std::to_string(a)), "A");
    EXPECT_EQ(db->Valor("select numerado from cntdescarga where id = " + std::to_string(b)), "1");
}

// The MariaDB instantiation is skipped in SetUp when the test server is down; PrintTo names the
// parameter in failure messages.
INSTANTIATE_TEST_SUITE_P(SQLite, ListaCntTest, ::testing::Values(Motor::SQLite));
INSTANTIATE_TEST_SUITE_P(MariaDB, ListaCntTest, ::testing::Values(Motor::MariaDB));

}  // namespace
