#include "foundation/OdsSpreadsheet.h"

#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/XmlRead.h"

namespace foundation {

namespace {

constexpr const char* kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char* kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr const char* kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr const char* kContent = "content.xml";
constexpr const char* kMimetype = "mimetype";

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

bool Is(xmlNodePtr node, const char* ns, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && xmlStrEqual(node->ns->href, X(ns)) &&
           xmlStrEqual(node->name, X(name));
}

bool IsCell(xmlNodePtr node) {
    return Is(node, kTableNs, "table-cell") || Is(node, kTableNs, "covered-table-cell");
}

int Repeated(xmlNodePtr node, const char* attribute) {
    xmlChar* value = xmlGetNsProp(node, X(attribute), X(kTableNs));
    if (!value) return 1;
    const int count = std::atoi(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return count > 0 ? count : 1;
}

void SetRepeated(xmlNodePtr node, const char* attribute, int count, xmlNsPtr tableNs) {
    if (count <= 1) {
        if (xmlAttrPtr a = xmlHasNsProp(node, X(attribute), X(kTableNs))) xmlRemoveProp(a);
    } else {
        xmlSetNsProp(node, tableNs, X(attribute), X(std::to_string(count).c_str()));
    }
}

// Splits the run `node` (of `count` repeated items) so that the item at `offset` stands alone;
// returns that item's node.
xmlNodePtr SplitRun(xmlNodePtr node, int offset, const char* attribute, xmlNsPtr tableNs) {
    const int count = Repeated(node, attribute);
    if (count == 1) return node;
    if (offset > 0) {
        xmlNodePtr before = xmlCopyNode(node, 1);
        SetRepeated(before, attribute, offset, tableNs);
        xmlAddPrevSibling(node, before);
    }
    const int after = count - offset - 1;
    if (after > 0) {
        xmlNodePtr rest = xmlCopyNode(node, 1);
        SetRepeated(rest, attribute, after, tableNs);
        xmlAddNextSibling(node, rest);
    }
    SetRepeated(node, attribute, 1, tableNs);
    return node;
}

// The rows of the table in document order (also inside header-row and row-group elements).
void CollectRows(xmlNodePtr parent, std::vector<xmlNodePtr>& rows) {
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (Is(child, kTableNs, "table-row")) rows.push_back(child);
        else if (Is(child, kTableNs, "table-header-rows") || Is(child, kTableNs, "table-row-group") ||
                 Is(child, kTableNs, "table-rows"))
            CollectRows(child, rows);
    }
}

void RemoveAttribute(xmlNodePtr node, const char* name) {
    for (xmlAttrPtr a = node->properties; a;) {
        xmlAttrPtr next = a->next;
        if (xmlStrEqual(a->name, X(name))) xmlRemoveProp(a);
        a = next;
    }
}

// Empties a cell: no value, no formula, no content; its style stays.
void ClearCell(xmlNodePtr cell) {
    for (const char* name : {"value-type", "value", "date-value", "time-value", "boolean-value", "string-value",
                             "currency", "formula"})
        RemoveAttribute(cell, name);
    while (cell->children) {
        xmlNodePtr child = cell->children;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
}

}  // namespace

struct OdsSpreadsheet::Impl {
    std::string templatePath;
    platform::XmlDocPtr doc;
    xmlNodePtr table = nullptr;
    xmlNsPtr tableNs = nullptr;
    xmlNsPtr officeNs = nullptr;
    xmlNsPtr textNs = nullptr;

    [[noreturn]] void Fail(const std::string& reason) const {
        throw std::runtime_error("La planilla " + templatePath + " no se puede usar: " + reason);
    }

    // The row elements in document order with the number of the first row each stands for,
    // rebuilt after a run of rows was split or rows were appended.
    std::vector<xmlNodePtr> rowNodes;
    std::vector<int> rowStarts;
    bool indexed = false;

    void Index() {
        rowNodes.clear();
        rowStarts.clear();
        CollectRows(table, rowNodes);
        int first = 1;
        for (xmlNodePtr node : rowNodes) {
            rowStarts.push_back(first);
            first += Repeated(node, "number-rows-repeated");
        }
        indexed = true;
    }

    // The position in rowNodes of the element standing for `row`; -1 beyond the last row.
    int Find(int row) {
        if (!indexed) Index();
        const auto it = std::upper_bound(rowStarts.begin(), rowStarts.end(), row);
        if (it == rowStarts.begin()) return -1;
        const auto index = static_cast<std::size_t>(it - rowStarts.begin() - 1);
        if (row >= rowStarts[index] + Repeated(rowNodes[index], "number-rows-repeated")) return -1;
        return static_cast<int>(index);
    }

    // The element of row `row`, standing alone; rows are appended when the table is shorter.
    xmlNodePtr Row(int row) {
        const int index = Find(row);
        if (index >= 0) {
            const auto i = static_cast<std::size_t>(index);
            xmlNodePtr node = rowNodes[i];
            if (Repeated(node, "number-rows-repeated") > 1) {
                node = SplitRun(node, row - rowStarts[i], "number-rows-repeated", tableNs);
                indexed = false;
            }
            return node;
        }
        int next = 1;
        if (!rowNodes.empty()) next = rowStarts.back() + Repeated(rowNodes.back(), "number-rows-repeated");
        xmlNodePtr parent = rowNodes.empty() ? table : rowNodes.back()->parent;
        if (row > next) {
            xmlNodePtr gap = xmlNewChild(parent, tableNs, X("table-row"), nullptr);
            xmlNewChild(gap, tableNs, X("table-cell"), nullptr);
            SetRepeated(gap, "number-rows-repeated", row - next, tableNs);
        }
        xmlNodePtr node = xmlNewChild(parent, tableNs, X("table-row"), nullptr);
        xmlNewChild(node, tableNs, X("table-cell"), nullptr);
        indexed = false;
        return node;
    }

    // Records a row element inserted before the one standing for `row`.
    void Inserted(int row, xmlNodePtr node) {
        const int index = Find(row);
        if (index < 0) {
            indexed = false;
            return;
        }
        const auto i = static_cast<std::size_t>(index);
        rowNodes.insert(rowNodes.begin() + index, node);
        rowStarts.insert(rowStarts.begin() + index, row);
        for (std::size_t k = i + 1; k < rowStarts.size(); ++k) ++rowStarts[k];
    }

    xmlNodePtr Cell(xmlNodePtr row, int column) {
        int first = 1;
        for (xmlNodePtr node = row->children; node; node = node->next) {
            if (!IsCell(node)) continue;
            const int count = Repeated(node, "number-columns-repeated");
            if (column < first + count) return SplitRun(node, column - first, "number-columns-repeated", tableNs);
            first += count;
        }
        if (column > first) {
            xmlNodePtr gap = xmlNewChild(row, tableNs, X("table-cell"), nullptr);
            SetRepeated(gap, "number-columns-repeated", column - first, tableNs);
        }
        return xmlNewChild(row, tableNs, X("table-cell"), nullptr);
    }

    void AppendText(xmlNodePtr paragraph, const std::string& text) {
        std::string run;
        const auto flush = [&] {
            if (!run.empty()) xmlAddChild(paragraph, xmlNewTextLen(X(run.c_str()), static_cast<int>(run.size())));
            run.clear();
        };
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (c == ' ') {
                std::size_t end = i;
                while (end < text.size() && text[end] == ' ') ++end;
                const std::size_t blanks = end - i;
                // A single blank between two other characters is kept by every reader; any
                // other run is written as text:s, which white-space collapsing leaves alone.
                if (blanks == 1 && i > 0 && end < text.size() && text[end] != '\t' && text[end] != '\n' &&
                    text[i - 1] != '\t' && text[i - 1] != '\n') {
                    run += ' ';
                } else {
                    flush();
                    xmlNodePtr s = xmlNewChild(paragraph, textNs, X("s"), nullptr);
                    if (blanks > 1) xmlSetNsProp(s, textNs, X("c"), X(std::to_string(blanks).c_str()));
                }
                i = end;
            } else if (c == '\t') {
                flush();
                xmlNewChild(paragraph, textNs, X("tab"), nullptr);
                ++i;
            } else if (c == '\n') {
                flush();
                xmlNewChild(paragraph, textNs, X("line-break"), nullptr);
                ++i;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                ++i;  // other control characters cannot stand in XML
            } else {
                run += c;
                ++i;
            }
        }
        flush();
    }
};

OdsSpreadsheet::OdsSpreadsheet(const std::string& templatePath) : impl_(std::make_unique<Impl>()) {
    impl_->templatePath = templatePath;
    int error = 0;
    zip_t* archive = zip_open(templatePath.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const std::string reason = zip_error_strerror(&e);
        zip_error_fini(&e);
        impl_->Fail(reason);
    }
    std::string content;
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    if (zip_stat(archive, kContent, 0, &stat) == 0 && (file = zip_fopen(archive, kContent, 0)) != nullptr) {
        content.resize(stat.size);
        const zip_int64_t read = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(stat.size)) content.clear();
    }
    zip_discard(archive);
    if (content.empty()) impl_->Fail("no tiene content.xml");
    impl_->doc = platform::ReadXmlMemory(content, kContent);
    if (!impl_->doc) impl_->Fail("content.xml no es un XML válido");
    xmlNodePtr root = xmlDocGetRootElement(impl_->doc.get());
    xmlNodePtr body = nullptr, sheet = nullptr;
    for (xmlNodePtr n = root ? root->children : nullptr; n; n = n->next)
        if (Is(n, kOfficeNs, "body")) body = n;
    for (xmlNodePtr n = body ? body->children : nullptr; n; n = n->next)
        if (Is(n, kOfficeNs, "spreadsheet")) sheet = n;
    for (xmlNodePtr n = sheet ? sheet->children : nullptr; n && !impl_->table; n = n->next)
        if (Is(n, kTableNs, "table")) impl_->table = n;
    if (!impl_->table) impl_->Fail("no tiene ninguna hoja");
    impl_->tableNs = impl_->table->ns;
    impl_->officeNs = xmlSearchNsByHref(impl_->doc.get(), impl_->table, X(kOfficeNs));
    impl_->textNs = xmlSearchNsByHref(impl_->doc.get(), impl_->table, X(kTextNs));
    if (!impl_->textNs) impl_->textNs = xmlNewNs(root, X(kTextNs), X("text"));
}

OdsSpreadsheet::~OdsSpreadsheet() = default;

void OdsSpreadsheet::SetText(int row, int column, const std::string& utf8) {
    if (row < 1 || column < 1) throw std::out_of_range("Celda fuera de la hoja");
    xmlNodePtr cell = impl_->Cell(impl_->Row(row), column);
    if (Is(cell, kTableNs, "covered-table-cell")) xmlNodeSetName(cell, X("table-cell"));
    ClearCell(cell);
    xmlSetNsProp(cell, impl_->officeNs, X("value-type"), X("string"));
    xmlNodePtr paragraph = xmlNewChild(cell, impl_->textNs, X("p"), nullptr);
    impl_->AppendText(paragraph, utf8);
}

void OdsSpreadsheet::InsertRow(int row) {
    if (row < 1) throw std::out_of_range("Fila fuera de la hoja");
    xmlNodePtr at = impl_->Row(row);
    xmlNodePtr fresh = xmlCopyNode(at, 1);
    for (xmlNodePtr cell = fresh->children; cell; cell = cell->next)
        if (IsCell(cell)) {
            if (Is(cell, kTableNs, "covered-table-cell")) xmlNodeSetName(cell, X("table-cell"));
            ClearCell(cell);
            RemoveAttribute(cell, "number-columns-spanned");
            RemoveAttribute(cell, "number-rows-spanned");
        }
    xmlAddPrevSibling(at, fresh);
    impl_->Inserted(row, fresh);
}

void OdsSpreadsheet::SaveAs(const std::string& path) const {
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(impl_->doc.get(), &bytes, &size, "UTF-8");
    std::string content(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);

    int error = 0;
    zip_t* in = zip_open(impl_->templatePath.c_str(), ZIP_RDONLY, &error);
    if (!in) impl_->Fail("no se pudo abrir de nuevo");
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out) {
        zip_discard(in);
        throw std::runtime_error("No se pudo crear " + path);
    }
    const auto fail = [&](const std::string& what) {
        const std::string reason = zip_strerror(out);
        zip_discard(out);
        zip_discard(in);
        throw std::runtime_error("No se pudo escribir " + path + " (" + what + ": " + reason + ")");
    };
    // The mimetype goes first and stored, so that the file is recognised by its first bytes.
    const zip_int64_t count = zip_get_num_entries(in, 0);
    const zip_int64_t mimetype = zip_name_locate(in, kMimetype, 0);
    std::vector<zip_int64_t> order;
    order.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    if (mimetype >= 0) order.push_back(mimetype);
    for (zip_int64_t i = 0; i < count; ++i)
        if (i != mimetype) order.push_back(i);
    for (const zip_int64_t i : order) {
        const char* name = zip_get_name(in, static_cast<zip_uint64_t>(i), 0);
        zip_source_t* source = std::strcmp(name, kContent) == 0
                                   ? zip_source_buffer(out, content.data(), content.size(), 0)
                                   : zip_source_zip(out, in, static_cast<zip_uint64_t>(i), 0, 0, -1);
        if (!source) fail(name);
        const zip_int64_t index = zip_file_add(out, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(name);
        }
        if (std::strcmp(name, kMimetype) == 0) zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // libzip writes a temporary file beside the path and renames it into place on close.
    if (zip_close(out) != 0) fail("close");
    zip_discard(in);
}

}  // namespace foundation
