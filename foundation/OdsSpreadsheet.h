#pragma once
// Filling an OpenDocument spreadsheet cell by cell: a template (.ods) is opened, cells of its
// first sheet are written as text and whole rows inserted, and the result is saved as a new
// file that any spreadsheet program reads. Rows and columns are numbered from 1 (column 1 = A).
// Runs of rows and cells the file stores as repeated are split where a cell is written.

#include <memory>
#include <string>

namespace foundation {

class OdsSpreadsheet {
public:
    // Reads the template; std::runtime_error naming the path when it is missing or is not an
    // OpenDocument spreadsheet with at least one sheet, and when it is larger than spreadsheets
    // hold: a sheet of more than 1,048,576 rows or 16,384 columns, a part of more than 64 MB, or a
    // content.xml whose bytes are not as many as the package states.
    explicit OdsSpreadsheet(const std::string& templatePath);
    ~OdsSpreadsheet();
    OdsSpreadsheet(const OdsSpreadsheet&) = delete;
    OdsSpreadsheet& operator=(const OdsSpreadsheet&) = delete;

    // Writes the text into the cell as a text cell (whatever the cell held), keeping its style.
    // Blanks, tabs and line breaks are kept as the text has them.
    void SetText(int row, int column, const std::string& utf8);
    // Inserts one empty row before `row`; that row and the ones below move down by one. The new
    // row takes the row and cell styles of the row it displaced. A sheet stored to its last row
    // keeps its size: its last row goes when it is empty, else std::runtime_error naming the
    // template.
    void InsertRow(int row);

    // Writes the spreadsheet to the path (the template's other parts copied unchanged), through
    // a temporary file renamed into place.
    void SaveAs(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
