// The save of the container list editor on a real SQLite cargo database and customs master.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListaDescargaDb.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "domain/ClaveNueva.h"
#include "platform/Odbc.h"

namespace {

using app::EstadoGrabacion;
using listatest::Fila;
using listatest::ListaDb;
using platform::ListItems;

// The fixture's manifest is of type 0 for this vessel and voyage; kShipowner comes back as the
// armador of every new master record.
const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";
constexpr int kShipowner = 7;

// Each test gets a fresh SQLite cargo database with the customs master and one manifest, whose id
// manifest_ holds; tests that need other settings build their own ListaDb.
class GrabarListaTest : public ::testing::Test {
protected:
    void SetUp() override { manifest_ = db_.AddManifest(kVessel, kVoyage, 0, kShipowner); }

    // The lists go by non-const reference because the save can change their cells, such as an
    // unknown final destination it clears. The list objects are taken afresh from the fixture on
    // each call.
    app::ResultadoGrabacion Save(ListItems& full, ListItems& empty, int type = 0) {
        app::ObjetosLista objetos = db_.objetos().Lista();
        return app::GrabarListaDescarga(objetos, {kVessel, kVoyage, type}, full, empty);
    }

    // Reads the named columns of the line with exactly this number in the fixture's manifest, so a
    // line of another manifest with the same number is never matched.
    std::vector<std::string> Line(const std::string& number, const std::string& columns) {
        return db_.Row("select " + columns + " from cntdescarga where numero = '" + number +
                       "' and manifiesto = " + std::to_string(manifest_));
    }

    ListaDb db_;
    int manifest_ = 0;
};

// One row per list checks the stored form of each cell. The padded weight 12345.500 comes back as
// 12345.5, the full list sets indicador 1, and SI sets the oversize flag. A final destination
// other than the port of discharge sets transito. The state columns numerado, operacion, Booking
// and LineaBooking start at zero or empty.
TEST_F(GrabarListaTest, WritesEveryColumnOfBothLists) {
    ListItems full{Fila("MSCU-123456-6", {"22G1", "      12345.500", "2300.25", "S1", "S2", "CONSIG",
                                          "MSC", "X", "UY MVD", "BR SSZ", "AR BUE", "3", "1203", "OBS", "SI"})};
    ListItems empty{Fila("CSQU-305438-3", {"45G1", "", " 3900", "", "", "", "", "", "UY MVD", "UY MVD",
                                           "UY MVD", "", "", "", "si"})};
    const auto result = Save(full, empty);
    ASSERT_EQ(result.estado, EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(Line("MSCU-123456-6",
                   "indicador, tamano, pesobruto, tara, precinto01, precinto02, consignatario, linea, "
                   "pol, pod, fdest, imo, CodigoImo, observaciones, sobredimension, transito, numerado, "
                   "operacion, Booking, LineaBooking"),
              (std::vector<std::string>{"1", "22G1", "12345.5", "2300.25", "S1", "S2", "CONSIG", "MSC",
                                        "UY MVD", "BR SSZ", "AR BUE", "3", "1203", "OBS", "1", "1", "0",
                                        "", "0", "0"}));
    // From the empty list: indicador 0, an empty weight stored as 0, the padded tare stored as
    // 3900, and transito 0 because discharge port and final destination are both UY MVD.
    EXPECT_EQ(Line("CSQU-305438-3", "indicador, pesobruto, tara, sobredimension, transito"),
              (std::vector<std::string>{"0", "0", "3900", "1", "0"}));  // "si" is oversize too
}

// The "Sobredimension" cell, as pasted or typed: yes once trimmed, whatever the letter case and
// with or without the accent; every other text is no. The cell keeps its text.
TEST_F(GrabarListaTest, AnOversizeCellThatReadsYesIsStoredAsOversize) {
    struct Case {
        std::string cell;
        std::string stored;
    };
    const std::vector<Case> cases{
        {"SI", "1"},    {"si", "1"},         {"Si", "1"},          {"sI", "1"},
        {" SI ", "1"},  {"\tsi\r", "1"},     {"S\xC3\x8D", "1"},    {"s\xC3\xAD", "1"},
        {" S\xC3\xAD ", "1"}, {"SI\xCC\x81", "1"}, {"si\xCC\x81", "1"},
        {"NO", "0"},    {"", "0"},           {"   ", "0"},         {"S", "0"},
        {"SIM", "0"},   {"NO SI", "0"},      {"S I", "0"},         {"SII", "0"},
        {"1", "0"},     {"YES", "0"},        {"S\xC3\x8D\xC3\x8D", "0"}, {"\xC3\x8D", "0"},
    };
    ListItems full;
    ListItems empty;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Even cases go to the full list and odd ones to the empty list, so case i sits at
        // position i / 2 of its list; case 5, for example, is empty[2].
        ListItems& list = i % 2 == 0 ? full : empty;  // both lists read it alike
        list.push_back(Fila(listatest::Numero("TSTU", static_cast<int>(i)),
                            {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD", "", "", "", "",
                             cases[i].cell}));
    }
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ListItems& list = i % 2 == 0 ? full : empty;
        const platform::ListItem& row = list[i / 2];
        EXPECT_EQ(Line(row.caption, "sobredimension"), std::vector<std::string>{cases[i].stored})
            << "cell \"" << cases[i].cell << "\"";
        // The save leaves the operator's cell text as typed, even where it stored 1 or 0.
        EXPECT_EQ(row.subItems[app::colSobredimension], cases[i].cell);
    }
}

// transito is 1 only when both ports are given and the trimmed final destination is a known place
// different from the port of discharge; an unknown or blank final destination is stored empty.
TEST_F(GrabarListaTest, TransitAndFinalDestination) {
    struct Case {
        std::string pod;
        std::string fdest;
        std::string storedFdest;
        std::string transito;
    };
    const std::vector<Case> cases{
        {"BR SSZ", "AR BUE", "AR BUE", "1"},
        {"BR SSZ", "BR SSZ", "BR SSZ", "0"},
        {"BR SSZ", "", "", "0"},
        {"", "AR BUE", "AR BUE", "0"},
        {"BR SSZ", " AR BUE ", "AR BUE", "1"},  // trimmed before the look-up and stored trimmed
        {"BR SSZ", "XX XXX", "", "0"},          // not a known place: stored empty
        {"BR SSZ", "   ", "", "0"},             // blanks only: stored empty
    };
    ListItems full;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        full.push_back(Fila(listatest::Numero("TSTU", static_cast<int>(i)),
                            {"22G1", "1", "1", "", "", "", "", "", "UY MVD", cases[i].pod, cases[i].fdest}));
    }
    ListItems empty;
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Line(full[i].caption, "fdest, transito"),
                  (std::vector<std::string>{cases[i].storedFdest, cases[i].transito}))
            << "case " << i;
    }
    // Cases 5 and 6 had their F.DEST cell cleared in the list itself, while case 4 keeps its
    // padded text although the stored value was trimmed.
    EXPECT_EQ(full[5].subItems[app::colFDEST], "");  // the row's cell is emptied too
    EXPECT_EQ(full[6].subItems[app::colFDEST], "");
    EXPECT_EQ(full[4].subItems[app::colFDEST], " AR BUE ");
}

TEST_F(GrabarListaTest, ReplacesTheManifestLinesAndResetsTheirState) {
    const std::string other = std::to_string(db_.AddManifest("OTRO", "1", 0, 1));
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, numerado, Booking, LineaBooking, operacion, "
             "precinto03) values (1, " + std::to_string(manifest_) + ", 'MSCU-123456-6', 1, 1, 5, 6, 'M', 'P3')");
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (2, " + std::to_string(manifest_) +
             ", 'GONE-000000-0', 0)");
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (3, " + other + ", 'MSCU-123456-6', 1)");
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD"})};
    ListItems empty;
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(db_.Column("select numero from cntdescarga where manifiesto = " + std::to_string(manifest_)),
              std::vector<std::string>{"MSCU-123456-6"});
    EXPECT_EQ(Line("MSCU-123456-6", "id, numerado, Booking, LineaBooking, operacion, precinto03"),
              (std::vector<std::string>{"4", "0", "0", "0", "", ""}));
    EXPECT_EQ(db_.Count("from cntdescarga where manifiesto = " + other), 1);  // other manifests untouched

    // Both lists empty: every line of the manifest goes, nothing else is written.
    full.clear();
    // The empty list is already empty, so this save has no rows at all.
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(db_.Count("from cntdescarga where manifiesto = " + std::to_string(manifest_)), 0);
    EXPECT_EQ(db_.Count("from cntdescarga"), 1);
}

// A number that stands twice keeps one line with its last row's values. MSCU-123456-6 ends with
// the empty list's row (C, indicador 0, 45G1), and ÑANDÚ 1 ends with Y. Ordered by id the lines
// read C, Y, Z, so each number's line sits where its first row was.
TEST_F(GrabarListaTest, DuplicateNumberStoredOnceWithItsLastValues) {
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1", "A", "", "", "", "", "UY MVD", "BR SSZ", "AR BUE"}),
                   Fila("MSCU-123456-6", {"22G1", "2", "1", "B", "", "", "", "", "UY MVD", "BR SSZ", "AR BUE"})};
    full.push_back(Fila("ÑANDÚ 1", {"22G1", "1", "1", "X"}));
    full.push_back(Fila("ÑANDÚ 1", {"22G1", "1", "1", "Y"}));
    full.push_back(Fila("MSCU-123456-6 ", {"22G1", "1", "1", "Z"}));  // another number here
    ListItems empty{Fila("MSCU-123456-6", {"45G1", "3", "1", "C", "", "", "", "", "UY MVD", "BR SSZ", "BR SSZ"})};
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(db_.Column("select precinto01 from cntdescarga order by id"),
              (std::vector<std::string>{"C", "Y", "Z"}));
    EXPECT_EQ(Line("MSCU-123456-6", "indicador, tamano, pesobruto, precinto01, transito"),
              (std::vector<std::string>{"0", "45G1", "3", "C", "0"}));
}

// CSQU-305438-3 already has a master record, which keeps its own shipowner 99 and type 4.
// MSCU-123456-6 is in both lists and saved twice, yet gets exactly one record, with shipowner 7
// and type 0.
TEST_F(GrabarListaTest, MasterRecordOncePerNewNumberWithTheShipowner) {
    db_.Exec("insert into cntmaestro (id, descr, armador, tipo) values (1, 'CSQU-305438-3', 99, 4)");
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD"}),
                   Fila("CSQU-305438-3", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD"})};
    ListItems empty{Fila("MSCU-123456-6", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD"})};
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(db_.Column("select descr || ':' || armador || ':' || tipo from cntmaestro order by id"),
              (std::vector<std::string>{"CSQU-305438-3:99:4", "MSCU-123456-6:7:0"}));
}

// The fixture made only a type 0 manifest, so type 1 finds none, and the stored line and the
// master table stay as they were.
TEST_F(GrabarListaTest, NoManifestWritesNothing) {
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (1, " + std::to_string(manifest_) +
             ", 'KEEP-000000-0', 1)");
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1"})};
    ListItems empty;
    const auto result = Save(full, empty, 1);  // no load manifest for this vessel and voyage
    EXPECT_EQ(result.estado, EstadoGrabacion::SinManifiesto);
    EXPECT_EQ(result.mensaje, "No se pudo cargar manifiesto");
    EXPECT_EQ(db_.Column("select numero from cntdescarga"), std::vector<std::string>{"KEEP-000000-0"});
    EXPECT_EQ(db_.Count("from cntmaestro"), 0);
}

// Each case puts its bad cells in the empty list's row only, and the message names every bad cell
// on its own line, weight before tare, then the hint. Leading blanks are accepted, as the padded
// 12500 shows, but a comma, a second point, letters or a minus sign are not.
TEST_F(GrabarListaTest, InvalidWeightStopsBeforeAnyWrite) {
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (1, " + std::to_string(manifest_) +
             ", 'KEEP-000000-0', 1)");
    const std::string hint = "Pesos y taras son números no negativos; los decimales se escriben con punto (12500.5).";
    struct Case {
        std::string peso;
        std::string tara;
        std::string lines;  // the bad cells, one line each
    };
    const std::vector<Case> cases{
        {"12,5", "1", "Contenedor: CSQU-305438-3 Peso invalido: 12,5\n"},
        {"1", "1.2.3", "Contenedor: CSQU-305438-3 Tara invalida: 1.2.3\n"},
        {"abc", "", "Contenedor: CSQU-305438-3 Peso invalido: abc\n"},
        {"-1", "1", "Contenedor: CSQU-305438-3 Peso invalido: -1\n"},
        {"  12500", " -0.5", "Contenedor: CSQU-305438-3 Tara invalida: -0.5\n"},
        {"x", "-2", "Contenedor: CSQU-305438-3 Peso invalido: x\nContenedor: CSQU-305438-3 Tara invalida: -2\n"},
    };
    for (const Case& c : cases) {
        ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1"})};
        ListItems empty{Fila("CSQU-305438-3", {"22G1", c.peso, c.tara})};
        const auto result = Save(full, empty);
        EXPECT_EQ(result.estado, EstadoGrabacion::PesoInvalido) << c.peso << " " << c.tara;
        EXPECT_EQ(result.mensaje, c.lines + hint);
        EXPECT_EQ(db_.Column("select numero from cntdescarga"), std::vector<std::string>{"KEEP-000000-0"});
    }
    // Every bad cell of both lists is named at once, a zero weight is no fault.
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1,5", "0"}), Fila("TGHU-000001-3", {"22G1", "0", "0.0"}),
                   Fila("HLXU-111111-9", {"22G1", "2", "-1"})};
    ListItems empty{Fila("CSQU-305438-3", {"22G1", "1e", "1"})};
    const auto result = Save(full, empty);
    EXPECT_EQ(result.estado, EstadoGrabacion::PesoInvalido);
    // Messages follow row order, full list before empty, and skip valid cells: 0 and 0.0 pass, 1e
    // does not.
    EXPECT_EQ(result.mensaje, "Contenedor: MSCU-123456-6 Peso invalido: 1,5\n"
                              "Contenedor: HLXU-111111-9 Tara invalida: -1\n"
                              "Contenedor: CSQU-305438-3 Peso invalido: 1e\n" + hint);
    // The refused save wrote no master record either.
    EXPECT_EQ(db_.Count("from cntmaestro"), 0);
}

// A cell longer than its column would be refused by a strict server in the middle of the save;
// the save names every such cell first and writes nothing.
TEST_F(GrabarListaTest, CellLongerThanItsColumnStopsBeforeAnyWrite) {
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (1, " + std::to_string(manifest_) +
             ", 'KEEP-000000-0', 1)");
    struct Case {
        std::size_t column;
        const char* name;
        std::size_t width;
    };
    // Each column is paired with the name the message uses and its width in characters.
    const std::vector<Case> cases{
        {app::colTipo, "Tipo", 10},          {app::colPrecinto, "Precinto", 20},
        {app::colPrecinto2, "Precinto 2", 20}, {app::colConsignatario, "Consignatario", 100},
        {app::colLinea, "Linea", 10},        {app::colPOL, "P.O.L", 10},
        {app::colPOD, "P.O.D", 10},          {app::colFDEST, "F.DEST", 10},
        {app::colIMO, "IMO", 15},            {app::colCodIMO, "CodIMO", 20},
        {app::colObservaciones, "Observaciones", 200},
    };
    for (const Case& c : cases) {
        ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1"})};
        // The fitting copy is taken before the overlong cell is set, so the two rows differ only
        // in that cell.
        ListItems fits = full;
        // Characters, not bytes: a width of "Ñ" fits, one more does not.
        app::FijarCelda(full[0], c.column, std::string(c.width + 1, 'X'));
        std::string accented;
        for (std::size_t i = 0; i < c.width; ++i) accented += "Ñ";
        app::FijarCelda(fits[0], c.column, accented);
        ListItems empty;
        // Read again for each case, because each fitting save replaces the manifest's lines and
        // changes what is stored.
        const std::vector<std::string> before = db_.Column("select numero from cntdescarga order by id");
        const auto result = Save(full, empty);
        EXPECT_EQ(result.estado, EstadoGrabacion::DatoLargo) << c.name;
        EXPECT_EQ(result.mensaje, "Datos más largos que lo que la base de datos admite:\n"
                                  "Contenedor: MSCU-123456-6 " + std::string(c.name) + ": " +
                                      std::to_string(c.width + 1) + " caracteres, caben " +
                                      std::to_string(c.width) + "\nCorríjalos y vuelva a grabar.");
        EXPECT_EQ(db_.Column("select numero from cntdescarga order by id"), before) << c.name;
        if (c.column == app::colFDEST) continue;  // an unknown place is emptied by the save
        // A cell of exactly the width must save, which shows the limit is not one less.
        ASSERT_EQ(Save(fits, empty).estado, EstadoGrabacion::Grabada) << c.name;
    }
    // The number is stored in the container master too, 13 characters wide; both lists are checked.
    ListItems full{Fila("MSCU-123456-66", {"22G1", "1", "1"})};
    ListItems empty{Fila("CSQU-305438-3", {"22G1", "1", "1", "", "", std::string(101, 'c')})};
    // MSCU-123456-66 has 14 characters against the master's 13, and the 101 c's in the empty row's
    // Consignatario cell exceed its 100; both lists are named in one message.
    const auto result = Save(full, empty);
    EXPECT_EQ(result.estado, EstadoGrabacion::DatoLargo);
    EXPECT_EQ(result.mensaje, "Datos más largos que lo que la base de datos admite:\n"
                              "Contenedor: MSCU-123456-66 Contenedor: 14 caracteres, caben 13\n"
                              "Contenedor: CSQU-305438-3 Consignatario: 101 caracteres, caben 100\n"
                              "Corríjalos y vuelva a grabar.");
    // What stands is the line left by the last fitting save; KEEP-000000-0 went with the first of
    // those saves.
    EXPECT_EQ(db_.Column("select numero from cntdescarga"), std::vector<std::string>{"MSCU-123456-6"});
}

// ISO 6346 numbers are upper case: a number typed in lower case is the same container.
TEST_F(GrabarListaTest, LowerCaseNumberIsStoredUpperCaseWithoutASecondMasterRecord) {
    // Because CSQU-305438-3 already has a master record, only MSCU-123456-6 gets a new one,
    // although both numbers were typed in lower or mixed case.
    db_.Exec("insert into cntmaestro (id, descr, armador, tipo) values (1, 'CSQU-305438-3', 99, 4)");
    ListItems full{Fila("csqu-305438-3", {"22G1", "1", "1"}), Fila("Mscu-123456-6", {"22G1", "1", "1"})};
    ListItems empty;
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(db_.Column("select numero from cntdescarga order by numero"),
              (std::vector<std::string>{"CSQU-305438-3", "MSCU-123456-6"}));
    EXPECT_EQ(db_.Column("select descr from cntmaestro order by id"),
              (std::vector<std::string>{"CSQU-305438-3", "MSCU-123456-6"}));
}

// A line stored by older software without the hyphens of its number and a row of that container
// pasted with them (or the other way round) leave one line, with the last row's values and number,
// as the question about numbers that stand twice says.
TEST_F(GrabarListaTest, ANumberWithAndWithoutItsHyphensIsStoredOnce) {
    // TCLU1000148 and TCLU-100014-8 are one container, as are GESU-500001-3 and gesu5000013, so
    // each pair leaves one line with the later row's values and its number upper-cased.
    // TCLU1000140 and TCLU-100014-0 carry a wrong check digit, are compared as written, and leave
    // two lines.
    ListItems full{Fila("TCLU1000148", {"22G1", "1", "1", "A", "", "", "", "", "UY MVD", "BR SSZ", "AR BUE"}),
                   Fila("GESU-500001-3", {"22G1", "1", "1", "B", "", "", "", "", "UY MVD", "BR SSZ", "AR BUE"})};
    ListItems empty{Fila("TCLU-100014-8", {"45G1", "3", "1", "C", "", "", "", "", "UY MVD", "BR SSZ", "BR SSZ"}),
                    Fila("gesu5000013", {"45G1", "3", "1", "D", "", "", "", "", "UY MVD", "BR SSZ", "BR SSZ"}),
                    Fila("TCLU1000140", {"45G1", "3", "1", "E", "", "", "", "", "UY MVD", "BR SSZ", "BR SSZ"}),
                    Fila("TCLU-100014-0", {"45G1", "3", "1", "F", "", "", "", "", "UY MVD", "BR SSZ", "BR SSZ"})};
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(db_.Column("select numero || ':' || indicador || ':' || precinto01 from cntdescarga order by id"),
              (std::vector<std::string>{"TCLU-100014-8:0:C", "GESU5000013:0:D", "TCLU1000140:0:E", "TCLU-100014-0:0:F"}));
}

// Repeated numbers come back trimmed and upper-case, in the order their second occurrence is met,
// full list before empty. With B2, A1 in the full list and A1, B2 in the empty one, the answer is
// A1 then B2.
TEST(NumerosRepetidos, EachRepeatedNumberOnceInBothListsLetterCaseAside) {
    struct Case {
        ListItems full;
        ListItems empty;
        std::vector<std::string> repeated;
    };
    const std::vector<Case> cases{
        {{Fila("A1", {}), Fila("B2", {})}, {Fila("C3", {})}, {}},
        {{Fila("A1", {}), Fila("B2", {}), Fila("A1", {}), Fila("A1", {})}, {}, {"A1"}},
        {{Fila("A1", {})}, {Fila("B2", {}), Fila("a1 ", {})}, {"A1"}},  // in both lists
        {{Fila("B2", {}), Fila("A1", {})}, {Fila("A1", {}), Fila("B2", {})}, {"A1", "B2"}},
        {{}, {Fila("x9", {}), Fila("X9", {})}, {"X9"}},
        // A valid number with and without its hyphens is one container, named with them; an
        // invalid one (wrong check digit) is compared as written.
        {{Fila("TCLU1000148", {}), Fila("GESU-500001-3", {})}, {Fila("tclu-100014-8", {}), Fila("gesu5000013 ", {})},
         {"TCLU-100014-8", "GESU-500001-3"}},
        {{Fila("TCLU1000140", {})}, {Fila("TCLU-100014-0", {})}, {}},
        // Rows without a number name no container: they repeat nothing.
        {{Fila("", {}), Fila(" ", {}), Fila("A1", {})}, {Fila("\t\r", {}), Fila("", {})}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::NumerosRepetidos(c.full, c.empty), c.repeated);
    }
}

// The trigger refuses any update of cntdescarga that sets the number FAIL-000000-0, so the save
// fails at the second row. The stored line, the master table, the operator's rows (including the
// XX XXX final destination a finished save would clear) and the transaction depth all end as
// before.
TEST_F(GrabarListaTest, FailureRollsEverythingBack) {
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (1, " + std::to_string(manifest_) +
             ", 'KEEP-000000-0', 1)");
    db_.Exec("create trigger refuse before update on cntdescarga when new.numero = 'FAIL-000000-0' "
             "begin select raise(abort, 'refused'); end");
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD", "XX XXX"}),
                   Fila("FAIL-000000-0", {"22G1", "1", "1"})};
    ListItems empty;
    const ListItems before = full;
    EXPECT_THROW(Save(full, empty), platform::odbc::OdbcError);
    EXPECT_EQ(db_.Column("select numero from cntdescarga"), std::vector<std::string>{"KEEP-000000-0"});
    EXPECT_EQ(db_.Count("from cntmaestro"), 0);
    EXPECT_EQ(full, before);  // the operator's rows are as they were, F.DEST included
    EXPECT_EQ(db_.cargo().TransactionDepth(), 0);

    // The connection works on: the same save without the refused row goes through.
    full.pop_back();
    // With the refused row gone, the same connection saves, and the line count of 1 shows
    // KEEP-000000-0 replaced by MSCU-123456-6.
    EXPECT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    EXPECT_EQ(db_.Count("from cntdescarga"), 1);
}

// A line of another manifest holds the largest key a line can have but one: the first new line
// takes the last key, the second is refused with the table's name, and the whole save rolls
// back: the stored list, the master records and the rows on screen are as they were.
TEST_F(GrabarListaTest, AKeyAtTheTopOfTheRangeRefusesTheSaveAndKeepsTheStoredList) {
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador) values (1, " +
             std::to_string(manifest_) + ", 'KEEP-000000-0', 1)");
    // 2147483646 is one below the largest 32-bit signed value, so a single new key is left above
    // the largest one.
    db_.Exec("insert into cntdescarga (id, manifiesto, numero) values (2147483646, 999999, 'OTRO-000000-0')");
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1"}), Fila("TGHU-000001-3", {"22G1", "1", "1"})};
    ListItems empty;
    const ListItems before = full;
    try {
        Save(full, empty);
        ADD_FAILURE() << "the list was saved";
    } catch (const domain::ClaveFueraDeRango& e) {
        EXPECT_EQ(std::string(e.what()), "La tabla cntdescarga no admite filas nuevas: su mayor clave es "
                                         "2147483647 y la columna admite claves hasta 2147483647.");
    }
    // KEEP-000000-0 is still stored after the rollback.
    EXPECT_EQ(db_.Column("select id || ':' || numero from cntdescarga order by id"),
              (std::vector<std::string>{"1:KEEP-000000-0", "2147483646:OTRO-000000-0"}));
    EXPECT_EQ(db_.Count("from cntmaestro"), 0);
    EXPECT_EQ(full, before);
    EXPECT_EQ(db_.cargo().TransactionDepth(), 0);

    // One new line fits: it takes the last key.
    full.pop_back();
    ASSERT_EQ(Save(full, empty).estado, EstadoGrabacion::Grabada);
    // New keys follow the largest one, not the freed id 1, so the single new line gets 2147483647
    // while KEEP-000000-0 is gone.
    EXPECT_EQ(db_.Column("select id || ':' || numero from cntdescarga order by id"),
              (std::vector<std::string>{"2147483646:OTRO-000000-0", "2147483647:MSCU-123456-6"}));
}

// An empty load port is reported but an empty final destination is not, and the padded AR BUE
// passes once trimmed, while UYMVD is no known place. Messages follow row order, full list first,
// and within a row the load port comes before the discharge port and the final destination.
TEST_F(GrabarListaTest, PortCheckAgainstTheCustomsPlaces) {
    ListItems full{Fila("A1", {"", "", "", "", "", "", "", "", "UY MVD", "BR SSZ", ""}),
                   Fila("A2", {"", "", "", "", "", "", "", "", "", "UYMVD", " AR BUE "})};
    ListItems empty{Fila("B1", {"", "", "", "", "", "", "", "", "UY MVD", "UY-MVD", "XX XXX"})};
    EXPECT_EQ(app::VerificarPuertosListas(db_.objetos().linea, full, empty),
              (std::vector<std::string>{"Contenedor: A2 Puerto de Carga Invalido",
                                        "Contenedor: A2 Puerto de Destino Invalido",
                                        "Contenedor: B1 Puerto de Destino Final Invalido"}));
}

// Without the customs master no port is checked, so XX and an empty load port pass. The final
// destination is stored trimmed rather than cleared, and transito is 1 because ZZ ZZZ differs from
// XX.
TEST(GrabarListaSinAduana, PortCheckSkippedAndFinalDestinationKept) {
    ListaDb db(false);
    const int manifest = db.AddManifest(kVessel, kVoyage, 0, kShipowner);
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1", "", "", "", "", "", "", "XX", " ZZ ZZZ"})};
    ListItems empty;
    EXPECT_TRUE(app::VerificarPuertosListas(db.objetos().linea, full, empty).empty());
    app::ObjetosLista objetos = db.objetos().Lista();
    ASSERT_EQ(app::GrabarListaDescarga(objetos, {kVessel, kVoyage, 0}, full, empty).estado,
              EstadoGrabacion::Grabada);
    EXPECT_EQ(db.Row("select fdest, transito from cntdescarga where manifiesto = " + std::to_string(manifest)),
              (std::vector<std::string>{"ZZ ZZZ", "1"}));
}

}  // namespace

namespace {

// The manifest is inserted by SQL alone, with no vessel call, so the save finds no shipowner: the
// master record gets armador 0, and the barco object's idBarco stays 0.
TEST(GrabarListaSinLlamada, NoVesselCallOfTheVoyageGivesMasterRecordsNoShipowner) {
    ListaDb db;
    db.Exec("insert into manifiestos (nombre, nroviaje, tipo) values ('SIN LLAMADA', '9', 0)");
    ListItems full{Fila("MSCU-123456-6", {"22G1", "1", "1", "", "", "", "", "", "UY MVD", "UY MVD"})};
    ListItems empty;
    app::ObjetosLista objetos = db.objetos().Lista();
    ASSERT_EQ(app::GrabarListaDescarga(objetos, {"SIN LLAMADA", "9", 0}, full, empty).estado,
              EstadoGrabacion::Grabada);
    EXPECT_EQ(db.Row("select descr, armador from cntmaestro"), (std::vector<std::string>{"MSCU-123456-6", "0"}));
    EXPECT_EQ(db.objetos().barco.idBarco, 0);
}

}  // namespace
