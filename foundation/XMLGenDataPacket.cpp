/*
 * Builds the rowset XML text from the columns in TAttributes and the rows in TData, and writes it
 * to a file. AddField and AddRecord fill the two lists. Render walks the columns once to write the
 * schema and collect the converted names, then walks the rows, taking values by column position.
 * Names and values are converted from UTF-8 to Windows-1252 only when they hold a non-ASCII byte.
 * SaveToFile renders the whole text before it touches any file.
 */
#include "foundation/XMLGenDataPacket.h"

#include <stdexcept>

#include "foundation/Funciones.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/Files.h"

namespace foundation {

namespace {

// Between single quotes, each single quote inside doubled.
std::string Quoted(std::string_view text) {
    // Example: the name O'Neil gives 'O''Neil', which keeps the quoting attribute well formed.
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// Spaces and punctuation are not kept, so quotes, ampersands and angle brackets can never appear
// raw inside the double-quoted row values. Example: "a-b c" gives "a&#45;b&#32;c".
void AppendCharRefs(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        // The cast makes bytes 128 to 255 compare as positive values; as a plain char they could
        // be negative and fall into the wrong branch.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
            out += c;
        } else if (byte == 128) {
            out += "&#8364;";
        } else {
            out += "&#";
            out += std::to_string(byte);
            out += ';';
        }
    }
}

// In UTF-8 only multi-byte sequences use bytes of 0x80 or more, so a text that passes here has the
// same bytes in Windows-1252 and needs no conversion.
bool Ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Windows-1252 bytes of the text; most values are plain ASCII and need no conversion.
std::string Cp(std::string_view utf8) {
    if (Ascii(utf8)) return std::string(utf8);
    return platform::FromUtf8(utf8, platform::CodePage::Windows1252);
}

// Does the same as XMLCharRef, but appends straight into the text being built instead of returning
// a temporary string for each value.
void AppendValue(std::string& out, std::string_view utf8) {
    if (Ascii(utf8)) AppendCharRefs(out, utf8);
    else AppendCharRefs(out, platform::FromUtf8(utf8, platform::CodePage::Windows1252));
}

}  // namespace

TAttribute& TAttributes::add() { return items_.emplace_back(); }
// at() is used, so an index of Count or more throws std::out_of_range instead of reading past the
// list.
TAttribute& TAttributes::getitem(std::size_t index) { return items_.at(index); }
const TAttribute& TAttributes::getitem(std::size_t index) const { return items_.at(index); }

TRecordData& TData::add() { return items_.emplace_back(); }
TRecordData& TData::getitem(std::size_t index) { return items_.at(index); }
const TRecordData& TData::getitem(std::size_t index) const { return items_.at(index); }
TRecordData& TData::addRecord(std::vector<std::string> values) {
    // The values are moved into the new row, so the caller's vector is not copied a second time.
    return items_.emplace_back(TRecordData{std::move(values)});
}

void TXMLGenDataPacket::AddField(const std::string& name, std::uint8_t type, int length) {
    TAttribute& attribute = Attributes.add();
    attribute.AttrName = name;
    attribute.AttrType = type;
    attribute.AttrLength = length;
}

void TXMLGenDataPacket::AddRecord(std::vector<std::string> values) { Data.addRecord(std::move(values)); }

std::string XMLCharRef(std::string_view utf8Text) {
    std::string out;
    AppendCharRefs(out, Cp(utf8Text));
    return out;
}

std::string TXMLGenDataPacket::Render() const {
    std::string text;
    const auto line = [&text](std::string_view piece) {
        text.append(piece);
        text += "\r\n";
    };
    line("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'");
    line("  xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'");
    line("  xmlns:rs='urn:schemas-microsoft-com:rowset'");
    line("  xmlns:z='#RowsetSchema'>");
    line("<s:Schema id='RowsetSchema'>");
    line("  <s:ElementType name='row' content='eltOnly' rs:updatable='true'>");
    line("");
    // The names are collected in the same pass as the schema, so each row reuses the converted
    // names instead of converting every name again for every row.
    const std::size_t columns = Attributes.Count();
    std::vector<std::string> names;
    names.reserve(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        const TAttribute& attribute = Attributes.getitem(i);
        // Names are converted but never escaped: here they stand inside single quotes, and in each
        // row they are written as bare attribute names.
        const std::string name = Cp(attribute.AttrName);
        names.push_back(name);
        line("    <s:AttributeType name=" + Quoted(name) + " rs:number='" + std::to_string(i + 1) + "'" +
             " rs:basecolumn=" + Quoted(name) + ">");
        switch (attribute.AttrType) {
            case 0:
                line("    <s:datatype dt:type='int'    dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>");
                break;
            case 1:
                line("    <s:datatype dt:type='float'  dt:maxLength='8' rs:precision='10' rs:fixedlength='true'/>");
                break;
            case 2:
                // Only string columns carry their stored length. The int and float lines above use
                // fixed sizes whatever AttrLength holds.
                line("    <s:datatype dt:type='string' dt:maxLength=" + Quoted(std::to_string(attribute.AttrLength)) +
                     " rs:fixedlength='true'/>");
                break;
            default:
                // Throwing here abandons the partly built text, so no caller ever receives a file
                // with an incomplete schema.
                throw std::runtime_error(std::string(kTipoDesconocido));
        }
        line("    </s:AttributeType>");
    }
    line("");
    line("  </s:ElementType>");
    line("</s:Schema>");
    line("<rs:data>");
    for (std::size_t r = 0; r < Data.Count(); ++r) {
        const TRecordData& row = Data.getitem(r);
        // Values past the column count are never read. A short row is refused before anything is
        // appended for it. Example: row 3 with 2 values for 4 columns gives "La fila 3 tiene 2
        // valores para 4 columnas".
        if (row.Values.size() < columns) {
            throw std::invalid_argument("La fila " + std::to_string(r + 1) + " tiene " +
                                        std::to_string(row.Values.size()) + " valores para " +
                                        std::to_string(columns) + " columnas");
        }
        // Rows are appended piece by piece rather than through line, so each value can be escaped
        // straight into the text.
        text += "<z:row";
        for (std::size_t c = 0; c < columns; ++c) {
            text += ' ';
            text += names[c];
            text += "=\"";
            AppendValue(text, row.Values[c]);
            text += '"';
        }
        text += " />\r\n";
    }
    line("</rs:data>");
    line("</xml>");
    return text;
}

std::string TXMLGenDataPacket::SaveToFile(const std::string& baseName, const std::string& fileName) const {
    const std::string text = Render();
    // An empty file name selects the temporary folder below; a given name is used as is after
    // drive mapping.
    if (!fileName.empty()) {
        const std::string path = platform::MapDrivePath(fileName);
        platform::WriteFileAtomically(path, text);
        return path;
    }
    return platform::WriteUniqueFile(TempDir(), baseName, ".xml", text);
}

}  // namespace foundation
