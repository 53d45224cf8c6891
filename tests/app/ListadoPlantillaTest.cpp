// The spreadsheet listing over templates as spreadsheet programs save them: identical rows stored
// as one repeated run, identical cells as one repeated cell, merged cells with their covered
// cells, and the sheet's empty end as one long run. Whatever runs the template stores, the
// listing is the one the same template written out row by row gives.
#include "app/ListaDescargaExcel.h"
#include "support/ListadosSupport.h"
#include "support/OdsReader.h"
#include "support/OdsTemplate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

constexpr int kSheetRows = 1048576;
constexpr int kWidth = 16;  // the columns the template uses

struct Cell {
    std::string style;
    std::string text;
    int span = 0;  // columns a merged cell spans
    bool covered = false;
    bool operator==(const Cell&) const = default;
};

struct Row {
    std::string style = "fila";
    std::vector<Cell> cells;
    bool operator==(const Row&) const = default;
};

Row Merged(const std::string& style, const std::string& text) {
    Row row{"fila", {{style, text, kWidth}}};
    for (int i = 1; i < kWidth; ++i) row.cells.push_back({"", "", 0, true});
    return row;
}

Row Same(const std::string& style) { return {"fila", std::vector<Cell>(kWidth, Cell{style, ""})}; }

Row Heading() {
    Row row;
    for (int i = 0; i < kWidth; ++i) row.cells.push_back({"encabezado", "Col" + std::to_string(i + 1)});
    return row;
}

// The layout of the shipped template: header cells at rows 3 to 5, the full table's heading at
// row 9 and its row at 10, the empty table's heading at 13 and its row at 15.
std::vector<Row> Shipped() {
    Row title{"filaTitulo", {{"titulo", "Listado de Contenedores", 3}, {"", "", 0, true}, {"", "", 0, true}}};
    Row buque{"fila", {{"etiqueta", "Buque:"}, {"valor", ""}, {}, {}, {"etiqueta", "Servicio:"}, {"valor", ""}}};
    Row viaje{"fila", {{"etiqueta", "Viaje:"}, {"valor", ""}, {}, {}, {"etiqueta", "Armador:"}, {"valor", ""}}};
    Row llegada{"fila", {{"etiqueta", "Llegada estimada:"}, {"valor", ""}}};
    return {title, Row{}, buque, viaje, llegada, Row{}, Row{}, Merged("seccion", "Contenedores llenos"), Heading(),
            Same("dato"), Row{}, Merged("seccion", "Contenedores vacíos"), Heading(), Row{}, Same("dato")};
}

std::string CellXml(const Cell& cell, int repeat) {
    std::string xml = cell.covered ? "<table:covered-table-cell" : "<table:table-cell";
    if (!cell.style.empty()) xml += " table:style-name=\"" + cell.style + "\"";
    if (repeat > 1) xml += " table:number-columns-repeated=\"" + std::to_string(repeat) + "\"";
    if (cell.span > 1) xml += " table:number-columns-spanned=\"" + std::to_string(cell.span) + "\" table:number-rows-spanned=\"1\"";
    if (cell.text.empty()) return xml + "/>";
    xml += " office:value-type=\"string\"><text:p>" + cell.text + "</text:p>";
    return xml + (cell.covered ? "</table:covered-table-cell>" : "</table:table-cell>");
}

std::string RowXml(const std::string& style, int repeat, const std::string& cells) {
    std::string xml = "<table:table-row table:style-name=\"" + style + "\"";
    if (repeat > 1) xml += " table:number-rows-repeated=\"" + std::to_string(repeat) + "\"";
    return xml + ">" + cells + "</table:table-row>";
}

// Every row and every cell an element of its own, nothing after the last row.
std::string RowByRow(const std::vector<Row>& rows) {
    std::string xml = "<table:table table:name=\"Listado\">";
    for (int i = 0; i < kWidth; ++i) xml += "<table:table-column table:style-name=\"co\"/>";
    for (const Row& row : rows) {
        std::string cells;
        for (const Cell& cell : row.cells) cells += CellXml(cell, 1);
        if (row.cells.empty()) cells = "<table:table-cell/>";
        xml += RowXml(row.style, 1, cells);
    }
    return xml + "</table:table>";
}

// As a spreadsheet program saves the sheet: each row filled up to the used width (and to
// `columns` beyond it), equal neighbouring cells and rows as one repeated element, and with
// `toTheEnd` the rest of the sheet as one run of empty rows.
std::string LikeASpreadsheetProgram(const std::vector<Row>& rows, bool toTheEnd, int columns = 1024) {
    std::string xml = "<table:table table:name=\"Listado\">"
                      "<table:table-column table:style-name=\"co\" table:number-columns-repeated=\"" +
                      std::to_string(kWidth) + "\"/>";
    const int beyond = toTheEnd ? columns - kWidth : 0;
    if (beyond > 0) xml += "<table:table-column table:number-columns-repeated=\"" + std::to_string(beyond) + "\"/>";
    const auto cellsOf = [&](const Row& row) {
        std::vector<Cell> cells = row.cells;
        cells.resize(kWidth);
        std::string out;
        for (std::size_t i = 0; i < cells.size();) {
            std::size_t end = i + 1;
            while (end < cells.size() && cells[end] == cells[i]) ++end;
            out += CellXml(cells[i], static_cast<int>(end - i));
            i = end;
        }
        if (beyond > 0) out += CellXml({}, beyond);
        return out;
    };
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[i]) ++end;
        xml += RowXml(rows[i].style, static_cast<int>(end - i), cellsOf(rows[i]));
        i = end;
    }
    if (toTheEnd) xml += RowXml("fila", kSheetRows - static_cast<int>(rows.size()), CellXml({}, kWidth + beyond));
    return xml + "</table:table>";
}

platform::ListItems Containers(int count, const std::string& prefix) {
    platform::ListItems rows;
    for (int i = 0; i < count; ++i) {
        platform::ListItem row;
        row.caption = prefix + "U-" + std::to_string(100000 + i) + "-0";
        for (int j = 0; j < 15; ++j) row.subItems.push_back(prefix + std::to_string(i) + "." + std::to_string(j));
        rows.push_back(row);
    }
    return rows;
}

class ListadoPlantillaTest : public ::testing::Test {
protected:
    // The listing of the lists over the template; the cells with content.
    std::map<std::pair<int, int>, testsupport::OdsCell> Listing(const std::string& content, int full, int empty,
                                                                long long* rows = nullptr) {
        const std::string plantilla = folder_ / ("plantilla" + std::to_string(++templates_) + ".ods");
        testsupport::WriteOds(plantilla, testsupport::OdsContent(content));
        const app::CabeceraListado cabecera{"MSC ALFA", "V01", "15/03/2024", "SAEC", "MSC"};
        const std::string path = app::EscribirListado(plantilla, cabecera, Containers(full, "F"), Containers(empty, "E"));
        const auto sheet = testsupport::ReadOdsSheet(path);
        if (!sheet) throw std::runtime_error("unreadable listing " + path);
        if (rows) *rows = sheet->rows;
        return sheet->cells;
    }

    testsupport::TempDirAsTmp tmp_;
    testsupport::TempDir folder_;
    int templates_ = 0;
};

// The first cells in which two listings differ, for the failure message.
std::string Differences(const std::map<std::pair<int, int>, testsupport::OdsCell>& got,
                        const std::map<std::pair<int, int>, testsupport::OdsCell>& expected) {
    std::string out;
    int shown = 0;
    for (const auto& [at, cell] : expected) {
        auto it = got.find(at);
        const std::string text = it == got.end() ? "(none)" : it->second.text;
        if (text != cell.text && ++shown <= 6)
            out += "(" + std::to_string(at.first) + "," + std::to_string(at.second) + ") \"" + text + "\" instead of \"" +
                   cell.text + "\"\n";
    }
    for (const auto& [at, cell] : got)
        if (!expected.count(at) && ++shown <= 12)
            out += "(" + std::to_string(at.first) + "," + std::to_string(at.second) + ") \"" + cell.text + "\" extra\n";
    return out;
}

struct Layout {
    const char* name;
    std::vector<Row> rows;
    bool toTheEnd;
};

std::vector<Layout> Layouts() {
    const std::vector<Row> shipped = Shipped();
    std::vector<Layout> layouts;
    // The shipped layout as saved: rows 6 and 7 are one run, the sheet's empty end another.
    layouts.push_back({"shipped", shipped, true});
    layouts.push_back({"shipped, stored rows only", shipped, false});
    // The empty table's row repeated: rows 15 to 17 are one run.
    std::vector<Row> emptyRun = shipped;
    emptyRun.push_back(Same("dato"));
    emptyRun.push_back(Same("dato"));
    layouts.push_back({"empty table run", emptyRun, true});
    layouts.push_back({"empty table run, stored rows only", emptyRun, false});
    // The full table's row repeated: rows 10 to 13 are one run and the template ends there, so
    // that the empty table lies past the last stored row.
    std::vector<Row> fullRun(shipped.begin(), shipped.begin() + 10);
    for (int i = 0; i < 3; ++i) fullRun.push_back(Same("dato"));
    layouts.push_back({"full table run, nothing after it", fullRun, false});
    layouts.push_back({"full table run", fullRun, true});
    // Blank rows, each one merged cell, between and under the tables: rows 10 to 16 are one run.
    std::vector<Row> blank(shipped.begin(), shipped.begin() + 9);
    for (int i = 0; i < 7; ++i) blank.push_back(Merged("", ""));
    layouts.push_back({"merged blank rows", blank, true});
    return layouts;
}

TEST_F(ListadoPlantillaTest, RepeatedRowsAndCellsGiveTheListingOfTheRowByRowTemplate) {
    const std::pair<int, int> lists[] = {{1, 3}, {3, 2}, {0, 2}, {2, 0}, {0, 0}, {5, 6}};
    for (const Layout& layout : Layouts()) {
        for (const auto& [full, empty] : lists) {
            SCOPED_TRACE(std::string(layout.name) + ": " + std::to_string(full) + " full + " + std::to_string(empty) +
                         " empty");
            const auto expected = Listing(RowByRow(layout.rows), full, empty);
            long long rows = 0;
            const auto got = Listing(LikeASpreadsheetProgram(layout.rows, layout.toTheEnd), full, empty, &rows);
            EXPECT_TRUE(got == expected) << Differences(got, expected);
            // A sheet stored to its end keeps its size: the inserted rows push empty ones out.
            if (layout.toTheEnd) {
                EXPECT_EQ(rows, kSheetRows);
            }
            // Whatever the template, the full rows start at row 10 and the empty ones n + 14.
            for (int i = 0; i < full; ++i) {
                EXPECT_EQ(got.count({10 + i, 1}) ? got.at({10 + i, 1}).text : "", "FU-" + std::to_string(100000 + i) + "-0");
                EXPECT_EQ(got.count({10 + i, 16}) ? got.at({10 + i, 16}).text : "", "F" + std::to_string(i) + ".14");
            }
            for (int i = 0; i < empty; ++i) {
                const int row = full + 14 + i;
                EXPECT_EQ(got.count({row, 1}) ? got.at({row, 1}).text : "", "EU-" + std::to_string(100000 + i) + "-0");
                EXPECT_EQ(got.count({row, 16}) ? got.at({row, 16}).text : "", "E" + std::to_string(i) + ".14");
            }
        }
    }
}

}  // namespace
