// The paste commands of the container list editor, over rows, a text and two callbacks.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaPegar.h"
#include "foundation/Funciones.h"

namespace app {
namespace {

using platform::ListItem;
using platform::ListItems;

// Questions asked and the answers to give, and the known dangerous-goods codes.
struct Operador {
    std::vector<std::string> preguntas;
    std::vector<bool> respuestas;  // in order; No once they run out
    std::set<std::string> codigos{"1203", "2.1"};

    PegarCallbacks Callbacks() {
        return PegarCallbacks{
            [this](const std::string& q) {
                const std::size_t n = preguntas.size();
                preguntas.push_back(q);
                return n < respuestas.size() && respuestas[n];
            },
            [this](const std::string& c) { return codigos.count(c) > 0; }};
    }
};

// One clipboard line of the given fields (field 1 first), TAB-separated.
std::string Linea(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        line += fields[i];
    }
    return line;
}

// A complete spreadsheet line for a number: fields 1 to 16.
std::string LineaCompleta(const std::string& number, const std::string& imo = "",
                          const std::string& peso = "12500", const std::string& tara = "2300.5") {
    return Linea({"1", number, "22G1", peso, tara, "S1", "S2", "CONSIG", "MSC", "OP", "UY MVD",
                  "BR SSZ", "AR BUE", imo, "OBS", "NO"});
}

ListItem FilaCargada(const std::string& number) {
    ListItem row = FilaVacia();
    row.caption = number;
    FijarCelda(row, colTipo, "45G1");
    FijarCelda(row, colPeso, "1000");
    return row;
}

TEST(LineasPortapapeles, CutsAtEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"", {}},
        {"a", {"a"}},                  // a last line without a break is used
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},        // LF as the desktop's spreadsheets write it
        {"a\rb\r", {"a", "b"}},        // CR alone
        {"a\r\n\r\n", {"a", ""}},      // two breaks at the end: one empty line
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\r\nb", {"a", "", "b"}},  // LF then CR LF: two breaks
        {"a\tb\t\r\n", {"a\tb\t"}},
        // A spreadsheet's cell holding line breaks comes in quotes: one line, each break a blank.
        {"a\t\"x\ny\"\tb\nc", {"a\t\"x y\"\tb", "c"}},
        {"\"x\r\ny\"\r\n\"p\rq\"", {"\"x y\"", "\"p q\""}},
        {"a\t\"say \"\"hi\"\"\nnow\"\nb", {"a\t\"say \"\"hi\"\" now\"", "b"}},
        {"\"\"\n\"\"", {"\"\"", "\"\""}},  // empty quoted cells
        // A quote inside a cell, or one never closed, is an ordinary character.
        {"12\" PIPE\nb", {"12\" PIPE", "b"}},
        {"a\t\"open\nb\nc", {"a\t\"open", "b", "c"}},
        {"a\t\"", {"a\t\""}},
        {"\"x\ny\"\t\"open\nz", {"\"x y\"\t\"open", "z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineasPortapapeles(c.text), c.lines) << "text: " << c.text;
    }
}

TEST(PesoFormateado, ThreeDecimalsRightAlignedInFifteen) {
    struct Case {
        std::string field;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"12.5", "         12.500"},
        {"", "          0.000"},
        {"   ", "          0.000"},
        {"  7", "          7.000"},
        {"-3.25", "         -3.250"},
        {"0.0005", "          0.001"},
        {"123456789012.5", "123456789012.500"},  // longer than 15: not cut
        {"12,5", "12,5"},                        // not a number: kept for the save to refuse
        {"abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PesoFormateado(c.field), c.shown) << "field: " << c.field;
    }
}

TEST(PegarLista, ReplacesRowsAndFillsEveryColumn) {
    Operador op;
    ListItems rows{FilaCargada("OLDU0000000")};
    PegarLista(rows, LineaCompleta(" CSQU3054383 ", "2.1") + "\r\n", op.Callbacks());
    ASSERT_EQ(rows.size(), 1u);
    const ListItem& row = rows[0];
    EXPECT_EQ(row.caption, "CSQU-305438-3");  // trimmed and given its hyphens
    const std::vector<std::string> expected{
        "22G1", "      12500.000", "       2300.500", "S1", "S2", "CONSIG", "MSC", "OP",
        "UY MVD", "BR SSZ", "AR BUE", "2.1", "2.1", "OBS", "NO"};
    EXPECT_EQ(row.subItems, expected);
    EXPECT_EQ(row.imageIndex, kImagenNormal);
    EXPECT_TRUE(op.preguntas.empty());
}

TEST(PegarLista, NumberCheckAsksAndTheAnswerDecides) {
    struct Case {
        std::string pasted;
        bool answer;
        std::vector<std::string> captions;
        std::string question;  // empty: no question
    };
    const std::vector<Case> cases{
        {"MSCU1234566", false, {"MSCU-123456-6"}, ""},
        {"MSCU-123456-6", false, {"MSCU-123456-6"}, ""},
        {" MSCU1234567 ", true, {"MSCU1234567"}, "Atencion: Contenedor MSCU1234567 no valida digito control. Continua?"},
        {"MSCU1234567", false, {}, "Atencion: Contenedor MSCU1234567 no valida digito control. Continua?"},
        {"MSCU123456", true, {"MSCU123456"}, "Atencion: Contenedor MSCU123456 no valida digito control. Continua?"},
        // an empty number is asked about and dropped whatever the answer
        {"", true, {}, "Atencion: Contenedor  no valida digito control. Continua?"},
        {"  ", false, {}, "Atencion: Contenedor  no valida digito control. Continua?"},
    };
    for (const Case& c : cases) {
        Operador op;
        op.respuestas = {c.answer};
        ListItems rows{FilaCargada("OLDU0000000")};
        PegarLista(rows, LineaCompleta(c.pasted) + "\n", op.Callbacks());
        std::vector<std::string> captions;
        for (const ListItem& r : rows) captions.push_back(r.caption);
        EXPECT_EQ(captions, c.captions) << "pasted: " << c.pasted;
        if (c.question.empty()) {
            EXPECT_TRUE(op.preguntas.empty()) << "pasted: " << c.pasted;
        } else {
            EXPECT_EQ(op.preguntas, std::vector<std::string>{c.question}) << "pasted: " << c.pasted;
        }
    }
}

TEST(PegarLista, NoTextOrNoLineLeavesTheListAsItWas) {
    Operador op;
    const ListItems before{FilaCargada("MSCU-123456-6"), FilaCargada("CSQU-305438-3")};
    for (const std::optional<std::string>& clip : {std::optional<std::string>(), std::optional<std::string>("")}) {
        ListItems rows = before;
        PegarLista(rows, clip, op.Callbacks());
        EXPECT_EQ(rows, before);
    }
    // A text whose only line is dropped still replaces the list, as the operator asked.
    ListItems rows = before;
    PegarLista(rows, std::string("\r\n"), op.Callbacks());
    EXPECT_TRUE(rows.empty());
}

TEST(PegarLista, LastLineWithoutBreakIsUsedAndEveryLineEndWorks) {
    Operador op;
    ListItems rows;
    const std::string text = LineaCompleta("MSCU1234566") + "\n" + LineaCompleta("CSQU3054383") + "\r" +
                             LineaCompleta("TGHU0000013") + "\r\n" + LineaCompleta("HLXU1111119");
    PegarLista(rows, text, op.Callbacks());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].caption, "MSCU-123456-6");
    EXPECT_EQ(rows[1].caption, "CSQU-305438-3");
    EXPECT_EQ(rows[2].caption, "TGHU-000001-3");
    EXPECT_EQ(rows[3].caption, "HLXU-111111-9");
}

TEST(PegarLista, DangerousGoodsCodeCheck) {
    struct Case {
        std::string field14;
        std::string imo;
        std::string codImo;
        int image;
    };
    const std::vector<Case> cases{
        {"1203", "1203", "1203", kImagenNormal},
        {" 1203 ", " 1203 ", "1203", kImagenNormal},  // looked up trimmed
        {"CLASE 3", "CLASE 3", "", kImagenImoIncorrecto},
        {"", "", "", kImagenNormal},
        {"   ", "   ", "", kImagenNormal},
    };
    for (const Case& c : cases) {
        Operador op;
        ListItems rows;
        PegarLista(rows, LineaCompleta("MSCU1234566", c.field14) + "\n", op.Callbacks());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].subItems[colIMO], c.imo) << c.field14;
        EXPECT_EQ(rows[0].subItems[colCodIMO], c.codImo) << c.field14;
        EXPECT_EQ(rows[0].imageIndex, c.image) << c.field14;
    }
}

TEST(PegarLista, FewFieldsQuotedCellsAndExtraFields) {
    Operador op;
    ListItems rows;
    const std::string text =
        Linea({"1", "MSCU1234566", "22G1"}) + "\n" +
        Linea({"2", "CSQU3054383", "45G1", "1", "2", "\"A\tB\"", "S2", "\"ÑANDÚ \"\"Sur\"\"\"",
               "", "", "", "", "", "", "", "SI", "IGNORED"}) + "\n";
    PegarLista(rows, text, op.Callbacks());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].subItems.size(), kSubItemsLinea);
    EXPECT_EQ(rows[0].subItems[colPeso], "          0.000");
    EXPECT_EQ(rows[0].subItems[colSobredimension], "");
    EXPECT_EQ(rows[1].subItems[colPrecinto], "A\tB");  // a TAB inside a quoted cell stays
    EXPECT_EQ(rows[1].subItems[colConsignatario], "ÑANDÚ Sur");
    EXPECT_EQ(rows[1].subItems[colSobredimension], "SI");
}

TEST(PegarLista, QuotedCellWithLineBreaksKeepsTheRowAndItsLaterFields) {
    Operador op;
    ListItems rows;
    const std::string text =
        Linea({"1", "CSQU3054383", "45G1", "1", "2", "S1", "S2", "\"CONSIG\nPISO 2\"", "MSC",
               "", "", "", "", "", "\"FRAGIL\r\nNO APILAR\"", "SI"}) + "\r\n" +
        Linea({"2", "MSCU1234566", "22G1"}) + "\r\n";
    PegarLista(rows, text, op.Callbacks());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].subItems[colConsignatario], "CONSIG PISO 2");
    EXPECT_EQ(rows[0].subItems[colLinea], "MSC");
    EXPECT_EQ(rows[0].subItems[colObservaciones], "FRAGIL NO APILAR");
    EXPECT_EQ(rows[0].subItems[colSobredimension], "SI");
    EXPECT_EQ(rows[1].caption, "MSCU-123456-6");
    EXPECT_TRUE(op.preguntas.empty());
}

TEST(PegarAdicional, AppendsAsPastedWithoutAnyCheck) {
    Operador op;
    ListItems rows{FilaCargada("MSCU-123456-6")};
    const std::string text = LineaCompleta(" MSCU1234567 ") + "\n" + LineaCompleta("MSCU-123456-6") + "\n" +
                             Linea({"1", "", "22G1"}) + "\n" + LineaCompleta("X", "NOPE");
    PegarAdicional(rows, text, op.Callbacks());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], FilaCargada("MSCU-123456-6"));
    EXPECT_EQ(rows[1].caption, " MSCU1234567 ");
    EXPECT_EQ(rows[2].caption, "MSCU-123456-6");  // duplicates without complaint
    EXPECT_EQ(rows[3].caption, "");
    EXPECT_EQ(rows[3].subItems[colTara], "          0.000");
    EXPECT_EQ(rows[4].imageIndex, kImagenImoIncorrecto);
    EXPECT_TRUE(op.preguntas.empty());

    ListItems unchanged{FilaCargada("MSCU-123456-6")};
    PegarAdicional(unchanged, std::nullopt, op.Callbacks());
    EXPECT_EQ(unchanged.size(), 1u);
}

TEST(PegarModificaciones, ChangesMatchingRowsAndAppendsTheRest) {
    Operador op;
    ListItem marked = FilaCargada("CSQU-305438-3");
    marked.imageIndex = kImagenImoIncorrecto;
    FijarCelda(marked, colOper, "X");
    ListItems rows{FilaCargada("MSCU-123456-6"), marked, FilaCargada("MSCU-123456-6"),
                   FilaCargada("hlxu-111111-9")};
    const std::string text =
        LineaCompleta("MSCU-123456-6", "CLASE 3", "7.5", "") + "\n" +  // both rows of that number
        LineaCompleta("CSQU-305438-3", "1203") + "\n" +                // known code: mark kept
        LineaCompleta("HLXU-111111-9") + "\n" +                        // case differs: changed
        LineaCompleta("SEGU4000013", "", " 12,5 ", "1") + "\n" +       // new: appended, hyphens given
        LineaCompleta("TGHU-000001-3", "BAD") + "\n" +
        LineaCompleta("tghu-000001-3", "1203") + "\n";                 // appended twice
    PegarModificaciones(rows, text, op.Callbacks());
    ASSERT_EQ(rows.size(), 7u);

    for (std::size_t r : {0u, 2u}) {
        EXPECT_EQ(rows[r].caption, "MSCU-123456-6");
        EXPECT_EQ(rows[r].subItems[colTipo], "22G1");
        EXPECT_EQ(rows[r].subItems[colPeso], "          7.500");
        EXPECT_EQ(rows[r].subItems[colTara], "          0.000");
        EXPECT_EQ(rows[r].subItems[colOper], "OP");
        EXPECT_EQ(rows[r].subItems[colIMO], "CLASE 3");
        EXPECT_EQ(rows[r].subItems[colCodIMO], "");
        EXPECT_EQ(rows[r].imageIndex, kImagenImoIncorrecto);
    }
    EXPECT_EQ(rows[1].subItems[colCodIMO], "1203");
    EXPECT_EQ(rows[1].imageIndex, kImagenImoIncorrecto);  // never cleared by the check
    EXPECT_EQ(rows[1].subItems[colOper], "OP");
    // A number in lower case is the same container: its row is changed and its number upper-cased.
    EXPECT_EQ(rows[3].caption, "HLXU-111111-9");
    EXPECT_EQ(rows[3].subItems[colTipo], "22G1");
    EXPECT_EQ(rows[3].subItems[colPeso], "      12500.000");

    EXPECT_EQ(rows[4].caption, "SEGU-400001-3");
    EXPECT_EQ(rows[4].subItems[colPeso], " 12,5 ");  // appended rows keep the weights as pasted
    EXPECT_EQ(rows[4].subItems[colTara], "1");
    EXPECT_EQ(rows[4].imageIndex, kImagenNormal);
    EXPECT_EQ(rows[5].caption, "TGHU-000001-3");
    EXPECT_EQ(rows[5].imageIndex, kImagenImoIncorrecto);
    EXPECT_EQ(rows[5].subItems[colCodIMO], "");
    EXPECT_EQ(rows[6].caption, "TGHU-000001-3");  // the first append is not matched again
    EXPECT_EQ(rows[6].subItems[colCodIMO], "1203");
    EXPECT_EQ(rows[6].imageIndex, kImagenNormal);
    for (const ListItem& r : rows) EXPECT_EQ(r.subItems.size(), kSubItemsLinea);
}

// Rows of one number are found by the number, letter case aside, or by the form with hyphens of
// a valid number: every row present before the paste that carries it is changed by every line
// that names it, in the order of the lines (the last line's values stay), its caption kept but
// upper-cased; a line that names none is appended, a valid number with its hyphens, each such
// line once more, and rows appended by the paste are not matched by its later lines. Checked
// against the rule itself over random lists drawn from a few numbers with and without hyphens,
// in mixed case, with wrong check digits, an empty number among them: each pasted line carries
// its own seal, so every row tells which line changed it last.
TEST(PegarModificaciones, EveryRowOfANumberTakesItsLastLineAndTheRestIsAppended) {
    const std::vector<std::string> pool{"MSCU-123456-6", "mscu-123456-6", "Mscu-123456-6", "CSQU-305438-3",
                                        "csqu-305438-3", "TGHU-000001-3", "",  "TGHU0000013",
                                        "hlxu-111111-9", "NEWU-000000-0", "newu-000000-0", "tghu0000013",
                                        "CSQU3054383", "TGHU0000014", "tghu0000014", "TGHU-000001-4",
                                        " TGHU0000013"};
    unsigned seed = 12345;
    const auto next = [&seed](std::size_t below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 16) % below);
    };
    const auto upper = [](std::string text) {
        for (char& c : text) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return text;
    };
    const auto hyphens = [](const std::string& text) { return foundation::CheckContainerNumber(text).formatted; };
    const auto same = [&](const std::string& a, const std::string& b) {
        return upper(a) == upper(b) || (!hyphens(a).empty() && hyphens(a) == hyphens(b));
    };
    for (int round = 0; round < 50; ++round) {
        ListItems rows;
        const std::size_t rowCount = next(12);
        for (std::size_t r = 0; r < rowCount; ++r) {
            ListItem row = FilaCargada(pool[next(pool.size())]);
            FijarCelda(row, colPrecinto, "R" + std::to_string(r));
            rows.push_back(row);
        }
        std::vector<std::string> numbers;
        std::string text;
        const std::size_t lineCount = next(15);
        for (std::size_t l = 0; l < lineCount; ++l) {
            numbers.push_back(pool[next(pool.size())]);
            text += Linea({"1", numbers.back(), "22G1", "1", "2", "L" + std::to_string(l)}) + "\n";
        }

        // What the rule gives: each row's seal and caption, then the appended lines.
        std::vector<std::string> seals, captions;
        for (const ListItem& row : rows) {
            seals.push_back(row.subItems[colPrecinto]);
            captions.push_back(row.caption);
        }
        std::vector<std::size_t> appended;
        for (std::size_t l = 0; l < numbers.size(); ++l) {
            bool matched = false;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (!same(rows[r].caption, numbers[l])) continue;
                matched = true;
                seals[r] = "L" + std::to_string(l);
                captions[r] = upper(rows[r].caption);
            }
            if (!matched) appended.push_back(l);
        }

        Operador op;
        PegarModificaciones(rows, text, op.Callbacks());
        ASSERT_EQ(rows.size(), seals.size() + appended.size()) << "round " << round;
        for (std::size_t r = 0; r < seals.size(); ++r) {
            EXPECT_EQ(rows[r].subItems[colPrecinto], seals[r]) << "round " << round << " row " << r;
            EXPECT_EQ(rows[r].caption, captions[r]) << "round " << round << " row " << r;
            // A changed row has the pasted weights formatted; an unchanged one keeps its own.
            EXPECT_EQ(rows[r].subItems[colPeso], seals[r][0] == 'L' ? "          1.000" : "1000")
                << "round " << round << " row " << r;
        }
        for (std::size_t a = 0; a < appended.size(); ++a) {
            const ListItem& row = rows[seals.size() + a];
            const std::string& number = numbers[appended[a]];
            EXPECT_EQ(row.caption, hyphens(number).empty() ? upper(number) : hyphens(number)) << "round " << round;
            EXPECT_EQ(row.subItems[colPrecinto], "L" + std::to_string(appended[a])) << "round " << round;
            EXPECT_EQ(row.subItems[colPeso], "1") << "round " << round;  // as pasted
        }
    }
}

// The number each command gives a pasted field 2: a number the check accepts takes its form with
// hyphens under all three; one it refuses stays as pasted (upper-cased; "Pegar" trims it and
// asks, answered OK here), and only "Pegar" asks.
TEST(NumeroPegado, EveryCommandGivesAValidNumberItsHyphens) {
    struct Case {
        std::string pasted;
        std::vector<std::string> pegar;  // the rows of "Pegar"
        bool asked;                      // by "Pegar"
        std::string adicional;           // the row of "Pegar Adicional" and the new row of "Pegar Modificaciones"
    };
    const std::vector<Case> cases{
        {"TCLU1000148", {"TCLU-100014-8"}, false, "TCLU-100014-8"},
        {"TCLU-100014-8", {"TCLU-100014-8"}, false, "TCLU-100014-8"},
        {"tclu1000148", {"TCLU-100014-8"}, false, "TCLU-100014-8"},
        {"Tclu-100014-8", {"TCLU-100014-8"}, false, "TCLU-100014-8"},
        {"TCLU-1000-148", {"TCLU-100014-8"}, false, "TCLU-100014-8"},
        {"TCLU1000147", {"TCLU1000147"}, true, "TCLU1000147"},      // wrong check digit
        {"tclu1000147", {"TCLU1000147"}, true, "TCLU1000147"},
        {"TCLU-100014-7", {"TCLU-100014-7"}, true, "TCLU-100014-7"},
        {"TCLU100014", {"TCLU100014"}, true, "TCLU100014"},         // too short
        {" TCLU1000148 ", {"TCLU-100014-8"}, false, " TCLU1000148 "},  // only "Pegar" trims
        {"", {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pasted: [" + c.pasted + "]");
        const std::string text = LineaCompleta(c.pasted) + "\r\n";
        Operador op;
        op.respuestas = {true};
        ListItems rows;
        PegarLista(rows, text, op.Callbacks());
        std::vector<std::string> captions;
        for (const ListItem& r : rows) captions.push_back(r.caption);
        EXPECT_EQ(captions, c.pegar);
        EXPECT_EQ(op.preguntas.size(), c.asked ? 1u : 0u);

        ListItems adicional{FilaCargada("MSCU-123456-6")};
        PegarAdicional(adicional, text, op.Callbacks());
        ASSERT_EQ(adicional.size(), 2u);
        EXPECT_EQ(adicional[1].caption, c.adicional);

        ListItems modificaciones{FilaCargada("MSCU-123456-6")};
        PegarModificaciones(modificaciones, text, op.Callbacks());
        ASSERT_EQ(modificaciones.size(), 2u);
        EXPECT_EQ(modificaciones[0], FilaCargada("MSCU-123456-6"));
        EXPECT_EQ(modificaciones[1].caption, c.adicional);
        EXPECT_EQ(op.preguntas.size(), c.asked ? 1u : 0u);  // the other two never ask
    }
}

// "Pegar Modificaciones" takes a row for the line's container when the row's caption and the
// line's number are equal letter case aside, or have the same form with hyphens (a row stored
// without hyphens by older software included). The changed row keeps its caption, upper-cased.
// A number the check refuses is compared as it stands.
TEST(PegarModificaciones, FindsTheRowOfTheContainerWithOrWithoutHyphens) {
    struct Case {
        std::string caption;  // of the row present before the paste
        std::string pasted;   // field 2
        bool changed;
        std::string after;    // the row's caption when changed, else the appended row's caption
    };
    const std::vector<Case> cases{
        {"TCLU-100014-8", "TCLU1000148", true, "TCLU-100014-8"},
        {"TCLU-100014-8", "tclu1000148", true, "TCLU-100014-8"},
        {"TCLU-100014-8", "TCLU-100014-8", true, "TCLU-100014-8"},
        {"tclu-100014-8", "TCLU-100014-8", true, "TCLU-100014-8"},
        {"TCLU1000148", "TCLU-100014-8", true, "TCLU1000148"},   // stored without hyphens
        {"TCLU1000148", "TCLU1000148", true, "TCLU1000148"},
        {"tclu1000148", "tclu-100014-8", true, "TCLU1000148"},
        {"TCLU1000147", "TCLU1000147", true, "TCLU1000147"},     // wrong check digit: as it stands
        {"tclu1000147", "TCLU1000147", true, "TCLU1000147"},
        {"", "", true, ""},
        {"TCLU-100014-7", "TCLU1000147", false, "TCLU1000147"},
        {"TCLU-100014-8", " TCLU1000148", false, " TCLU1000148"},
        {"TCLU-100014-8", "TCLU1000147", false, "TCLU1000147"},
        {"TCLU-100014-8", "GESU5000013", false, "GESU-500001-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row [" + c.caption + "], pasted [" + c.pasted + "]");
        Operador op;
        ListItems rows{FilaCargada(c.caption), FilaCargada("MSCU-123456-6")};
        PegarModificaciones(rows, LineaCompleta(c.pasted) + "\n", op.Callbacks());
        EXPECT_EQ(rows[1], FilaCargada("MSCU-123456-6"));
        if (c.changed) {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].caption, c.after);
            EXPECT_EQ(rows[0].subItems[colPrecinto], "S1");
            EXPECT_EQ(rows[0].subItems[colPeso], "      12500.000");
        } else {
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[0], FilaCargada(c.caption));
            EXPECT_EQ(rows[2].caption, c.after);
            EXPECT_EQ(rows[2].subItems[colPeso], "12500");
        }
        EXPECT_TRUE(op.preguntas.empty());
    }
}

TEST(PegarModificaciones, AppendedRowLooksTheCodeUpAsPasted) {
    Operador op;
    ListItems rows;
    PegarModificaciones(rows, LineaCompleta("MSCU-123456-6", " 1203") + "\n", op.Callbacks());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].subItems[colCodIMO], "");
    EXPECT_EQ(rows[0].imageIndex, kImagenImoIncorrecto);
}

}  // namespace
}  // namespace app
