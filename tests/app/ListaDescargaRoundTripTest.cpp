// 5,000 pasted lines with quotes, TABs inside quoted cells, accented letters and empty fields
// come back from the database as they were pasted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListaDescargaDb.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "app/ListaDescargaPegar.h"
#include "platform/NumberText.h"

namespace {

using app::Celda;
using platform::ListItem;
using platform::ListItems;

// Quoted cells with doubled quotes or a TAB inside, accented letters and an empty field; line i
// takes entry i % 5.
const std::vector<std::string> kConsignees{"\"Peñarol \"\"Sur\"\" S.A.\"", "São Paulo Ltda.", "",
                                           "\"ÁREA\tNORTE\"", "Müller & Hijos"};
// Fields 11 to 13 take entries i, i + 1 and i + 2 modulo 4, so a row's three ports always differ;
// every sixth line leaves the last one empty.
const std::vector<std::string> kPlaces{"UY MVD", "BR SSZ", "AR BUE", "ES VLC"};
// Line i takes entry i % 4: for i = 2 "CLASE 3" is pasted as empty and marked incorrect, and for i
// = 3 " 1090 " is pasted as "1090".
const std::vector<std::string> kCodes{"", "1203", "CLASE 3", " 1090 "};

// One spreadsheet line: field 1 a row number, fields 2-16 the columns, a 17th ignored.
std::string Line(int i) {
    // On every third line the pasted number drops the characters at positions 4 and 11 of this
    // one, yet the paste must still give this full number as the caption (i = 0 is such a line).
    const std::string number = listatest::Numero("RTPU", i);
    const std::vector<std::string> fields{
        std::to_string(i),
        i % 3 == 0 ? number.substr(0, 4) + number.substr(5, 6) + number.substr(12) : number,
        i % 2 == 0 ? "22G1" : "45R1",
        i % 7 == 0 ? "" : platform::FormatFloat(1000 + i * 1.25),
        i % 5 == 0 ? "" : " " + std::to_string(2000 + i % 300),
        "PR" + std::to_string(i),
        i % 4 == 0 ? "" : "\"SELLO\t" + std::to_string(i) + "\"",
        kConsignees[static_cast<std::size_t>(i) % kConsignees.size()],
        "MSC",
        i % 9 == 0 ? "OPER" : "",
        kPlaces[static_cast<std::size_t>(i) % kPlaces.size()],
        kPlaces[static_cast<std::size_t>(i + 1) % kPlaces.size()],
        i % 6 == 0 ? "" : kPlaces[static_cast<std::size_t>(i + 2) % kPlaces.size()],
        kCodes[static_cast<std::size_t>(i) % kCodes.size()],
        i % 11 == 0 ? "" : "Observación nº " + std::to_string(i) + " — frágil",
        i % 8 == 0 ? "SI" : "NO",
        "ignored"};
    std::string line;
    for (std::size_t f = 0; f < fields.size(); ++f) line += (f ? "\t" : "") + fields[f];
    return line;
}

std::string Text(int from, int to) {
    std::string text;
    // Odd lines end in CRLF and even ones in LF, so the paste meets both endings in one text.
    for (int i = from; i < to; ++i) text += Line(i) + (i % 2 ? "\r\n" : "\n");
    return text;
}

// A row as the database gives it back: weights as numbers, no "Oper", the class trimmed,
// "Sobredimension" only "SI" or "NO".
ListItem Stored(const ListItem& pasted) {
    ListItem row = pasted;
    for (std::size_t c : {app::colPeso, app::colTara}) {
        // Weights are compared by value as FormatFloat writes it, so the padded tare " 2005"
        // expects the same text as "2005"; a cell that does not parse expects the marker text.
        const auto value = platform::ParseDecimal(Celda(pasted, c));
        row.subItems[c] = value ? platform::FormatFloat(*value) : "<not a number>";
    }
    row.subItems[app::colOper].clear();
    row.subItems[app::colIMO] = app::Recortar(Celda(pasted, app::colIMO));
    row.subItems[app::colSobredimension] = Celda(pasted, app::colSobredimension) == "SI" ? "SI" : "NO";
    return row;
}

// Loaded rows are compared index by index with these, so LlenarLista must return each list in
// ascending order of container number.
ListItems SortedByNumber(ListItems rows) {
    std::sort(rows.begin(), rows.end(),
              [](const ListItem& a, const ListItem& b) { return a.caption < b.caption; });
    return rows;
}

TEST(ListaDescargaRoundTrip, FiveThousandPastedLinesComeBackUnchanged) {
    listatest::ListaDb db;
    const int manifest = db.AddManifest("RONDA", "5000", 1, 2);
    listatest::Objetos& objetos = db.objetos();
    std::vector<std::string> questions;
    // The first callback answers yes to any question and records it, and the test expects none to
    // be asked; the second checks IMO codes through objetos.imo.Existe.
    const app::PegarCallbacks callbacks{
        [&](const std::string& q) {
            questions.push_back(q);
            return true;
        },
        [&](const std::string& code) { return objetos.imo.Existe(code); }};

    ListItems full;
    ListItems empty;
    app::PegarLista(full, Text(0, 3000), callbacks);
    app::PegarLista(empty, Text(3000, 5000), callbacks);
    ASSERT_EQ(full.size(), 3000u);
    ASSERT_EQ(empty.size(), 2000u);
    EXPECT_TRUE(questions.empty());
    // What the paste made of the awkward cells.
    EXPECT_EQ(full[1].subItems[app::colPrecinto2], "SELLO\t1");
    // The doubled quotes are removed along with the outer ones.
    EXPECT_EQ(full[0].subItems[app::colConsignatario], "Peñarol Sur S.A.");
    EXPECT_EQ(full[3].subItems[app::colConsignatario], "ÁREA\tNORTE");
    EXPECT_EQ(full[0].caption, listatest::Numero("RTPU", 0));
    EXPECT_EQ(full[1].subItems[app::colObservaciones], "Observación nº 1 — frágil");
    EXPECT_EQ(full[2].subItems[app::colCodIMO], "");
    EXPECT_EQ(full[2].imageIndex, app::kImagenImoIncorrecto);
    EXPECT_EQ(full[3].subItems[app::colCodIMO], "1090");

    app::ObjetosLista lista = objetos.Lista();
    // These copies are taken before saving, to check that the save leaves the lists unchanged and
    // to build the expected rows.
    const ListItems pastedFull = full;
    const ListItems pastedEmpty = empty;
    const auto result = app::GrabarListaDescarga(lista, {"RONDA", "5000", 1}, full, empty);
    ASSERT_EQ(result.estado, app::EstadoGrabacion::Grabada) << result.mensaje;
    EXPECT_EQ(full, pastedFull);  // every place is known: no cell emptied
    EXPECT_EQ(empty, pastedEmpty);

    ListItems loadedFull;
    ListItems loadedEmpty;
    // The last argument selects the list: 1 for the full containers, 0 for the empty ones.
    objetos.linea.LlenarLista(loadedFull, manifest, 1);
    objetos.linea.LlenarLista(loadedEmpty, manifest, 0);
    ListItems expectedFull;
    for (const ListItem& row : pastedFull) expectedFull.push_back(Stored(row));
    ListItems expectedEmpty;
    for (const ListItem& row : pastedEmpty) expectedEmpty.push_back(Stored(row));
    ASSERT_EQ(loadedFull.size(), expectedFull.size());
    ASSERT_EQ(loadedEmpty.size(), expectedEmpty.size());
    const ListItems sortedFull = SortedByNumber(expectedFull);
    const ListItems sortedEmpty = SortedByNumber(expectedEmpty);
    for (std::size_t i = 0; i < loadedFull.size(); ++i) {
        ASSERT_EQ(loadedFull[i].caption, sortedFull[i].caption);
        ASSERT_EQ(loadedFull[i].subItems, sortedFull[i].subItems) << loadedFull[i].caption;
        // Only whether a full row carries the incorrect-IMO image is compared, not the image index
        // itself.
        ASSERT_EQ(loadedFull[i].imageIndex == app::kImagenImoIncorrecto,
                  sortedFull[i].imageIndex == app::kImagenImoIncorrecto)
            << loadedFull[i].caption;
    }
    for (std::size_t i = 0; i < loadedEmpty.size(); ++i) {
        ASSERT_EQ(loadedEmpty[i].caption, sortedEmpty[i].caption);
        ASSERT_EQ(loadedEmpty[i].subItems, sortedEmpty[i].subItems) << loadedEmpty[i].caption;
    }
}

}  // namespace
