// Damaged and hostile spreadsheet templates: a sheet larger than spreadsheets hold, or a package
// whose content is larger than a template can be or than it says, is refused before anything is
// built from it, with a message naming the file.
#include "foundation/OdsSpreadsheet.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "support/ListadosSupport.h"
#include "support/OdsTemplate.h"
#include "support/TempDir.h"

namespace {

using testsupport::OdsContent;

std::string Table(const std::string& rows, const std::string& name = "Listado",
                  const std::string& columns = "<table:table-column table:number-columns-repeated=\"16\"/>") {
    return "<table:table table:name=\"" + name + "\">" + columns + rows + "</table:table>";
}

std::string RowRun(const std::string& count, const std::string& cells = "<table:table-cell/>") {
    return "<table:table-row table:number-rows-repeated=\"" + count + "\">" + cells + "</table:table-row>";
}

const std::string kFilled =
    "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Listado</text:p></table:table-cell>"
    "</table:table-row>";

// The text of the error the template raises; empty when it is taken.
std::string Refusal(const std::string& path) {
    try {
        foundation::OdsSpreadsheet sheet(path);
        return {};
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

struct Sheet {
    const char* what;
    std::string tables;
    std::string reason;  // empty: taken
};

TEST(OdsSpreadsheetTest, SheetsLargerThanSpreadsheetsHoldAreRefusedNamingTheFile) {
    const std::string wideCells = "<table:table-cell table:number-columns-repeated=\"10000\"/>";
    const std::string rows = " filas", columns = " columnas";
    const Sheet cases[] = {
        {"a row repeated past the largest int", Table(kFilled + RowRun("2147483647")), "más de 1048576 filas"},
        {"a row repeated past 64 bits", Table(kFilled + RowRun("99999999999999999999")), "más de 1048576 filas"},
        {"one row too many", Table(kFilled + RowRun("1048576")), "más de 1048576 filas"},
        {"runs that add up past the sheet", Table(RowRun("600000") + kFilled + RowRun("600000")), "más de 1048576 filas"},
        {"a cell repeated past the sheet", Table(RowRun("1", "<table:table-cell table:number-columns-repeated=\"16385\"/>")),
         "más de 16384 columnas"},
        {"cells that add up past the sheet", Table(RowRun("2", wideCells + wideCells)), "más de 16384 columnas"},
        {"columns declared past the sheet",
         Table(kFilled, "Listado", "<table:table-column table:number-columns-repeated=\"2147483647\"/>"),
         "más de 16384 columnas"},
        {"a second sheet too large", Table(kFilled) + Table(RowRun("2147483647"), "Otra"),
         "la hoja \"Otra\" tiene más de 1048576 filas"},
        // As spreadsheet programs save a sheet: runs to its last row and its last column.
        {"the whole sheet", Table(kFilled + RowRun("1048575", "<table:table-cell table:number-columns-repeated=\"16384\"/>"),
                                  "Listado", "<table:table-column table:number-columns-repeated=\"16384\"/>"),
         ""},
        {"a count that is no number", Table(kFilled + RowRun("muchas") + RowRun("-3")), ""},
    };
    testsupport::TempDir folder;
    int n = 0;
    for (const Sheet& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / ("plantilla" + std::to_string(++n) + ".ods");
        testsupport::WriteOds(path, OdsContent(c.tables));
        const std::string refusal = Refusal(path);
        if (c.reason.empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_EQ(refusal.rfind("La planilla " + path + " no se puede usar: ", 0), 0u) << refusal;
            EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
        }
    }
}

// A sheet stored to its last row takes an inserted row only when an empty row falls off its end.
TEST(OdsSpreadsheetTest, AFullSheetTakesNoRowThatWouldPushContentOffItsEnd) {
    testsupport::TempDir folder;
    const std::string path = folder / "plantilla.ods";
    testsupport::WriteOds(path, OdsContent(Table(kFilled + RowRun("1048574") + kFilled)));
    foundation::OdsSpreadsheet sheet(path);
    try {
        sheet.InsertRow(10);
        FAIL() << "inserted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "La planilla " + path + " no se puede usar: no tiene lugar para más filas");
    }
}

// Sets the uncompressed size the package states for `name`, in its local header and in the
// central directory, leaving the data as it is.
void StateSize(const std::string& path, const std::string& name, std::uint32_t size) {
    std::string bytes = testsupport::ReadBytes(path);
    const auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    int patched = 0;
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        const auto u16 = [&](std::size_t p) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[p])) |
                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[p + 1])) << 8;
        };
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, name.size(), name) == 0 &&
            u16(at + 26) == name.size()) {
            put(at + 22);
            ++patched;
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes.compare(at + 46, name.size(), name) == 0 &&
                   u16(at + 28) == name.size()) {
            put(at + 24);
            ++patched;
        }
    }
    if (patched != 2) throw std::runtime_error("no size of " + name + " found in " + path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// In a process that may take one gigabyte at most: 0 when the template is refused for `reason`.
int OpenWithinAGigabyte(const std::string& path, const std::string& reason) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t{1} << 30;
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 4;
    try {
        foundation::OdsSpreadsheet sheet(path);
        return 1;
    } catch (const std::runtime_error& error) {
        return error.what() == "La planilla " + path + " no se puede usar: " + reason ? 0 : 2;
    } catch (...) {
        return 3;  // std::bad_alloc among others
    }
}

// A package of two kilobytes that says its content.xml holds four gigabytes is refused before
// any of it is read: the test runs where a process may not take a gigabyte.
TEST(OdsSpreadsheetDeathTest, AContentClaimingGigabytesIsRefusedWithoutReservingThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir folder;
    const std::string path = folder / "plantilla.ods";
    testsupport::WriteOds(path, OdsContent(Table(kFilled)));
    StateSize(path, "content.xml", 0xfffffff0u);
    EXPECT_EXIT(std::exit(OpenWithinAGigabyte(path, "content.xml ocupa más de 64 MB")),
        ::testing::ExitedWithCode(0), "");
}

TEST(OdsSpreadsheetTest, PackagesLargerOrSmallerThanTheyStateAreRefusedNamingTheFile) {
    testsupport::TempDir folder;
    const std::string content = OdsContent(Table(kFilled + "<table:table-row><table:table-cell/></table:table-row>"));
    struct Case {
        const char* what;
        std::uint32_t stated;
        const char* reason;
    };
    const Case cases[] = {
        {"says more than it holds", static_cast<std::uint32_t>(content.size() + 100),
         "content.xml está dañado (ocupa menos de lo que dice)"},
        // read no further than it says
        {"holds more than it says", 100, "content.xml está dañado (ocupa más de lo que dice)"},
        {"says more than a template can be", 65u << 20, "content.xml ocupa más de 64 MB"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / ("plantilla" + std::to_string(++n) + ".ods");
        testsupport::WriteOds(path, content);
        StateSize(path, "content.xml", c.stated);
        EXPECT_EQ(Refusal(path), "La planilla " + path + " no se puede usar: " + c.reason);
    }
    // A content as large as it says, but larger than a template can be.
    const std::string large = folder / "grande.ods";
    testsupport::WriteOds(large, content + std::string(65u << 20, ' '));
    EXPECT_EQ(Refusal(large), "La planilla " + large + " no se puede usar: content.xml ocupa más de 64 MB");
}

}  // namespace
