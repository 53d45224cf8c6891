#pragma once
// Rowset data files for the external print program: the XML persistence format of recordsets
// (a schema naming the columns and their types, then one z:row element per row), written line
// by line with a fixed layout. Every row value is reduced to letters, digits and decimal
// character references of its Windows-1252 bytes, so the data part is plain ASCII.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// A column: 0 integer, 1 float, 2 string (any other type is refused when the file is written).
struct TAttribute {
    std::string AttrName;   // written unchanged
    std::uint8_t AttrType = 0;
    int AttrLength = 0;     // strings only
};

class TAttributes {
public:
    TAttribute& add();
    TAttribute& getitem(std::size_t index);
    const TAttribute& getitem(std::size_t index) const;
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<TAttribute> items_;
};

// A row: one value per column in column order; values beyond the columns are ignored.
struct TRecordData {
    std::vector<std::string> Values;
};

class TData {
public:
    TRecordData& add();
    TRecordData& getitem(std::size_t index);
    const TRecordData& getitem(std::size_t index) const;
    TRecordData& addRecord(std::vector<std::string> values);
    std::size_t Count() const { return items_.size(); }
    void Reserve(std::size_t rows) { items_.reserve(rows); }

private:
    std::vector<TRecordData> items_;
};

inline constexpr std::string_view kTipoDesconocido = "Tipo de datos desconocido";

class TXMLGenDataPacket {
public:
    TAttributes Attributes;
    TData Data;

    void AddField(const std::string& name, std::uint8_t type, int length);
    // A row holding copies of the values; it must hold at least one value per column.
    void AddRecord(std::vector<std::string> values);

    // The whole file as it is written: Windows-1252 bytes, every line ended by CR LF. Throws
    // std::runtime_error kTipoDesconocido for a column of another type, and std::invalid_argument
    // for a row with fewer values than columns.
    std::string Render() const;

    // Writes the file and returns its path. With a file name, that path (a drive path is
    // mapped); otherwise a new file in the temporary folder whose name begins with the base
    // name and ends in ".xml", named uniquely by the system. Nothing is written when Render
    // throws.
    std::string SaveToFile(const std::string& baseName, const std::string& fileName = {}) const;
};

// The text escaped for an attribute value, over its Windows-1252 bytes: digits and ASCII
// letters stay, byte 128 becomes "&#8364;", every other byte "&#<decimal>;".
std::string XMLCharRef(std::string_view utf8Text);

}  // namespace foundation
