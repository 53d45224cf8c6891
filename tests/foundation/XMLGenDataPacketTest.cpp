/*
 * Checks the XML rowset writer end to end. A sample packet of three typed columns and two rows is
 * saved and compared byte for byte with a fixture, then parsed back into name/value pairs. The
 * tests also probe its character references, its schema quoting and its refusals. SaveToFile runs
 * inside a temporary directory that each test sets up, so the saved names and any leftover files
 * can be inspected there.
 */
#include "foundation/XMLGenDataPacket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/ListadosSupport.h"

using foundation::TXMLGenDataPacket;
using foundation::XMLCharRef;
using testsupport::ReadBytes;

namespace {

// The second row tests three edges at once: an empty first value, bytes beyond ASCII, and a fourth
// value for which there is no column.
TXMLGenDataPacket Sample() {
    TXMLGenDataPacket packet;
    packet.AddField("NUM", 0, 0);
    packet.AddField("PESO", 1, 0);
    packet.AddField("CNT", 2, 3);  // the length is written as given, whatever the values hold
    packet.AddRecord({"1", "2,5", "A-1 2"});
    packet.AddRecord({"", "€é\u201C", "MSCU1234567", "ignored beyond the columns"});
    return packet;
}

// When a document does not parse, the failure is recorded here and an empty list comes back, so
// the caller's size checks fail instead of reading a missing row.
std::vector<testsupport::RowsetRow> ParsedRows(const std::string& bytes) {
    auto rows = testsupport::RowsetRows(bytes);
    EXPECT_TRUE(rows) << "not well-formed:\n" << bytes;
    return rows.value_or(std::vector<testsupport::RowsetRow>{});
}

TEST(XMLGenDataPacket, WritesTheGoldenFileByteForByte) {
    testsupport::TempDirAsTmp tmp;
    // The returned path, not the base name, locates the written file, because each save picks its
    // own name starting with the base name.
    const std::string path = Sample().SaveToFile("Llenos.xml");
    EXPECT_EQ(ReadBytes(path), ReadBytes(std::string(NAVELOS_FIXTURES_DIR) + "/listados/rowset.xml"));
}

TEST(XMLGenDataPacket, TheWrittenFileParsesBackToTheValues) {
    testsupport::TempDirAsTmp tmp;
    // The second row comes back with three pairs, so the sample's fourth value was dropped and not
    // written as an extra attribute.
    const auto rows = ParsedRows(ReadBytes(Sample().SaveToFile("Llenos.xml")));
    ASSERT_EQ(rows.size(), 2u);
    using Row = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(rows[0], (Row{{"NUM", "1"}, {"PESO", "2,5"}, {"CNT", "A-1 2"}}));
    // Byte 147 is written as its byte value, so a reader sees U+0093, not the quotation mark.
    EXPECT_EQ(rows[1], (Row{{"NUM", ""}, {"PESO", "€é\u0093"}, {"CNT", "MSCU1234567"}}));
}

// Letters and digits pass through and every other byte shown becomes a decimal reference; the euro
// sign is written as 8364 while the opening quotation mark is written as 147.
TEST(XMLGenDataPacket, CharacterReferencesByByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"A-1 2", "A&#45;1&#32;2"},
        {"", ""},
        {"Az09", "Az09"},
        {"é", "&#233;"},
        {"€", "&#8364;"},
        {"\u201C", "&#147;"},
        {"&\"<>'", "&#38;&#34;&#60;&#62;&#39;"},
        {"ñ\t", "&#241;&#9;"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(XMLCharRef(text), expected) << text;
}

TEST(XMLGenDataPacket, NoRowsGivesTheSchemaAndAnEmptyDataPart) {
    TXMLGenDataPacket packet;
    packet.AddField("ORIGEN", 2, 50);
    const std::string text = packet.Render();
    // Even with no rows the data element is written, with its CRLF line ends, and the document
    // still closes.
    EXPECT_NE(text.find("<rs:data>\r\n</rs:data>\r\n</xml>\r\n"), std::string::npos) << text;
    EXPECT_TRUE(ParsedRows(text).empty());
}

TEST(XMLGenDataPacket, AQuoteInAColumnNameIsDoubledInTheSchemaOnly) {
    TXMLGenDataPacket packet;
    packet.AddField("O'K", 2, 5);
    packet.AddRecord({"x"});
    const std::string text = packet.Render();
    // The schema quotes its attributes with apostrophes, so the apostrophe in the name is doubled
    // there, while the row uses the name unchanged as its attribute name.
    EXPECT_NE(text.find("<s:AttributeType name='O''K' rs:number='1' rs:basecolumn='O''K'>"), std::string::npos);
    EXPECT_NE(text.find("<z:row O'K=\"x\" />"), std::string::npos);
}

TEST(XMLGenDataPacket, AnUnknownTypeStopsTheWritingAndLeavesNoFile) {
    testsupport::TempDirAsTmp tmp;
    TXMLGenDataPacket packet;
    packet.AddField("A", 2, 5);
    // Type 3 is refused with no records added, so the error comes from the column types alone.
    packet.AddField("B", 3, 5);
    try {
        packet.SaveToFile("Llenos.xml");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Tipo de datos desconocido");
    }
    // The failure leaves nothing in the temporary directory, not even a partial file.
    EXPECT_TRUE(tmp.Files().empty());
}

TEST(XMLGenDataPacket, EverySaveGetsANewNameBeginningWithTheBaseName) {
    testsupport::TempDirAsTmp tmp;
    const TXMLGenDataPacket packet = Sample();
    const std::string first = packet.SaveToFile("Llenos.xml");
    const std::string second = packet.SaveToFile("Llenos.xml");
    // Saving the same packet twice must not reuse the first file's name.
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        const std::string name = std::filesystem::path(path).filename().string();
        // Each name starts with the base name, ends in .xml and lies directly in the temporary
        // directory.
        EXPECT_EQ(name.rfind("Llenos.xml", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".xml") << name;
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(tmp.path()));
    }
}

TEST(XMLGenDataPacket, AGivenFileNameIsReplaced) {
    testsupport::TempDirAsTmp tmp;
    const std::string path = tmp.path() + "/fijo.xml";
    { std::ofstream(path) << "old content that is longer than nothing"; }
    TXMLGenDataPacket packet;
    packet.AddField("A", 0, 0);
    // With an explicit path, that path is written and returned, and the base name is not used.
    EXPECT_EQ(packet.SaveToFile("ignored", path), path);
    // The file holds exactly the rendered text, so nothing of the longer old content is left after
    // it.
    EXPECT_EQ(ReadBytes(path), packet.Render());
}

TEST(XMLGenDataPacket, ARowShorterThanTheColumnsIsRefused) {
    TXMLGenDataPacket packet;
    packet.AddField("A", 2, 5);
    packet.AddField("B", 2, 5);
    // A row with fewer values than columns is refused when rendering, whereas the sample's longer
    // row was truncated.
    packet.AddRecord({"only one"});
    EXPECT_THROW(packet.Render(), std::invalid_argument);
}

}  // namespace
