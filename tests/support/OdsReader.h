#pragma once
// Reads the first sheet of an OpenDocument spreadsheet the way a spreadsheet program lays it
// out: content.xml taken from the zip package, rows and cells with their repeat counts expanded,
// each cell's text with its text:s, text:tab and text:line-break elements. Written from the
// OpenDocument format, independently of the program's writer.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/XmlRead.h"

namespace testsupport {

struct OdsCell {
    std::string text;
    std::string valueType;  // office:value-type; empty for an empty cell
    bool operator==(const OdsCell&) const = default;
};

struct OdsSheet {
    std::string name;
    std::map<std::pair<int, int>, OdsCell> cells;  // (row, column) from 1; only cells with content
    std::string Text(int row, int column) const {
        auto it = cells.find({row, column});
        return it == cells.end() ? std::string() : it->second.text;
    }
    bool firstEntryIsStoredMimetype = false;
    long long rows = 0;  // the rows the sheet stores, empty ones included
};

namespace odsdetail {
inline bool Named(xmlNodePtr n, const char* name) {
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}
inline int Count(xmlNodePtr n, const char* attribute) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(attribute));
    if (!v) return 1;
    const int c = std::atoi(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return c > 0 ? c : 1;
}
// White space in the paragraph's text nodes is collapsed as the format says: a run of blanks,
// tabs and line ends counts as one blank, and none is kept at the paragraph's start (or after
// another collapsed blank). Only text:s, text:tab and text:line-break keep what they stand for.
inline void ParagraphText(xmlNodePtr n, std::string& out, bool& afterBlank) {
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE) {
            for (const char* p = reinterpret_cast<const char*>(c->content); *p; ++p) {
                const bool blank = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
                if (blank) {
                    if (!afterBlank) out += ' ';
                    afterBlank = true;
                } else {
                    out += *p;
                    afterBlank = false;
                }
            }
        } else if (Named(c, "s")) {
            out.append(static_cast<std::size_t>(Count(c, "c")), ' ');
            afterBlank = false;
        } else if (Named(c, "tab")) {
            out += '\t';
            afterBlank = false;
        } else if (Named(c, "line-break")) {
            out += '\n';
            afterBlank = false;
        } else if (c->type == XML_ELEMENT_NODE) {
            ParagraphText(c, out, afterBlank);
        }
    }
}
inline void ParagraphText(xmlNodePtr n, std::string& out) {
    bool afterBlank = true;  // nothing kept at the start
    std::string text;
    ParagraphText(n, text, afterBlank);
    // A collapsed blank at the end is dropped too.
    if (afterBlank && !text.empty() && text.back() == ' ') {
        // only when it came from a text node: text:s sets afterBlank to false
        text.pop_back();
    }
    out += text;
}
// Whether any cell of the row holds a paragraph or a value type.
inline bool HasContent(xmlNodePtr row) {
    for (xmlNodePtr c = row->children; c; c = c->next) {
        if (!Named(c, "table-cell") && !Named(c, "covered-table-cell")) continue;
        if (xmlHasProp(c, reinterpret_cast<const xmlChar*>("value-type"))) return true;
        for (xmlNodePtr p = c->children; p; p = p->next)
            if (Named(p, "p")) return true;
    }
    return false;
}
inline void Rows(xmlNodePtr parent, int& row, OdsSheet& sheet) {
    for (xmlNodePtr r = parent->children; r; r = r->next) {
        if (Named(r, "table-header-rows") || Named(r, "table-row-group") || Named(r, "table-rows")) {
            Rows(r, row, sheet);
            continue;
        }
        if (!Named(r, "table-row")) continue;
        const int rowRepeat = Count(r, "number-rows-repeated");
        if (!HasContent(r)) {  // spreadsheet programs store the sheet's empty end as one long run
            row += rowRepeat;
            continue;
        }
        for (int rr = 0; rr < rowRepeat; ++rr, ++row) {
            int column = 1;
            for (xmlNodePtr c = r->children; c; c = c->next) {
                if (!Named(c, "table-cell") && !Named(c, "covered-table-cell")) continue;
                const int repeat = Count(c, "number-columns-repeated");
                OdsCell cell;
                bool first = true;
                for (xmlNodePtr p = c->children; p; p = p->next) {
                    if (!Named(p, "p")) continue;
                    if (!first) cell.text += '\n';
                    ParagraphText(p, cell.text);
                    first = false;
                }
                if (xmlChar* v = xmlGetProp(c, reinterpret_cast<const xmlChar*>("value-type"))) {
                    cell.valueType = reinterpret_cast<const char*>(v);
                    xmlFree(v);
                }
                for (int k = 0; k < repeat; ++k, ++column)
                    if (!first || !cell.valueType.empty()) sheet.cells[{row, column}] = cell;
            }
        }
    }
}
}  // namespace odsdetail

// nullopt when the file is no zip, has no content.xml, or the XML is not well-formed.
inline std::optional<OdsSheet> ReadOdsSheet(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return std::nullopt;
    OdsSheet sheet;
    zip_stat_t first;
    if (zip_stat_index(archive, 0, 0, &first) == 0)
        sheet.firstEntryIsStoredMimetype = std::strcmp(first.name, "mimetype") == 0 && first.comp_method == ZIP_CM_STORE;
    zip_stat_t stat;
    std::string content;
    if (zip_stat(archive, "content.xml", 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, "content.xml", 0)) {
            content.resize(stat.size);
            if (zip_fread(file, content.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) content.clear();
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    if (content.empty()) return std::nullopt;
    const platform::XmlDocPtr doc = platform::ReadXmlMemory(content, "content.xml");
    if (!doc) return std::nullopt;
    xmlNodePtr table = nullptr;
    for (xmlNodePtr body = xmlDocGetRootElement(doc.get())->children; body && !table; body = body->next)
        if (odsdetail::Named(body, "body"))
            for (xmlNodePtr s = body->children; s && !table; s = s->next)
                if (odsdetail::Named(s, "spreadsheet"))
                    for (xmlNodePtr t = s->children; t && !table; t = t->next)
                        if (odsdetail::Named(t, "table")) table = t;
    if (table) {
        if (xmlChar* v = xmlGetProp(table, reinterpret_cast<const xmlChar*>("name"))) {
            sheet.name = reinterpret_cast<const char*>(v);
            xmlFree(v);
        }
        int row = 1;
        odsdetail::Rows(table, row, sheet);
        sheet.rows = row - 1;
    }
    if (!table) return std::nullopt;
    return sheet;
}

}  // namespace testsupport
