#include "foundation/OdsSpreadsheet.h"

#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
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

// The largest sheet spreadsheet programs hold; a template beyond it is refused, so that the
// row and column numbers below always fit an int.
constexpr std::int64_t kMaxRows = 1048576;
constexpr std::int64_t kMaxColumns = 16384;

// The repeat count of a run as the file states it: 1 when missing or not a positive number; a
// number too large for 64 bits counts as the largest one.
std::int64_t StatedRepeat(xmlNodePtr node, const char* attribute) {
    xmlChar* value = xmlGetNsProp(node, X(attribute), X(kTableNs));
    if (!value) return 1;
    std::string_view text(reinterpret_cast<const char*>(value));
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t count = 1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    (void)end;
    xmlFree(value);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<std::int64_t>::max();
    if (error != std::errc() || count < 1) return 1;
    return count;
}

// The repeat count of a run inside the bounds checked when the template was read.
int Repeated(xmlNodePtr node, const char* attribute) {
    return static_cast<int>(std::min(StatedRepeat(node, attribute), kMaxRows + 1));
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

// Whether a row holds nothing but styles: no value, formula, text or other content in any cell.
bool EmptyRow(xmlNodePtr row) {
    for (xmlNodePtr cell = row->children; cell; cell = cell->next) {
        if (!IsCell(cell)) continue;
        for (xmlAttrPtr a = cell->properties; a; a = a->next)
            if (xmlStrEqual(a->name, X("value-type")) || xmlStrEqual(a->name, X("formula"))) return false;
        for (xmlNodePtr child = cell->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) return false;
    }
    return true;
}

// The columns the table declares (also inside header-column and column-group elements).
std::int64_t DeclaredColumns(xmlNodePtr parent) {
    std::int64_t columns = 0;
    for (xmlNodePtr child = parent->children; child && columns <= kMaxColumns; child = child->next) {
        if (Is(child, kTableNs, "table-column"))
            columns += std::min(StatedRepeat(child, "number-columns-repeated"), kMaxColumns + 1);
        else if (Is(child, kTableNs, "table-columns") || Is(child, kTableNs, "table-header-columns") ||
                 Is(child, kTableNs, "table-column-group"))
            columns += DeclaredColumns(child);
    }
    return columns;
}

// What makes the table larger than a sheet can be; empty when it fits. The counts are added
// capped, so that no stated number can overflow them.
std::string Oversize(xmlNodePtr table) {
    std::string name = "sin nombre";
    if (xmlChar* value = xmlGetNsProp(table, X("name"), X(kTableNs))) {
        name = reinterpret_cast<const char*>(value);
        xmlFree(value);
    }
    const std::string tooManyColumns = "la hoja \"" + name + "\" tiene más de " + std::to_string(kMaxColumns) + " columnas";
    if (DeclaredColumns(table) > kMaxColumns) return tooManyColumns;
    std::vector<xmlNodePtr> rows;
    CollectRows(table, rows);
    std::int64_t total = 0;
    for (xmlNodePtr row : rows) {
        total += std::min(StatedRepeat(row, "number-rows-repeated"), kMaxRows + 1);
        if (total > kMaxRows) return "la hoja \"" + name + "\" tiene más de " + std::to_string(kMaxRows) + " filas";
        std::int64_t columns = 0;
        for (xmlNodePtr cell = row->children; cell; cell = cell->next) {
            if (!IsCell(cell)) continue;
            columns += std::min(StatedRepeat(cell, "number-columns-repeated"), kMaxColumns + 1);
            if (columns > kMaxColumns) return tooManyColumns;
        }
    }
    return {};
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The largest part a template may hold; a part claiming more is not read.
constexpr zip_uint64_t kMaxPartBytes = zip_uint64_t{64} << 20;
constexpr const char* kMaxPartText = "64 MB";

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

    // The number of rows the table stores.
    int RowCount() {
        if (!indexed) Index();
        return rowNodes.empty() ? 0 : rowStarts.back() + Repeated(rowNodes.back(), "number-rows-repeated") - 1;
    }

    bool LastRowEmpty() {
        if (!indexed) Index();
        return rowNodes.empty() || EmptyRow(rowNodes.back());
    }

    // Takes the table's last row away.
    void DropLastRow() {
        if (!indexed) Index();
        if (rowNodes.empty()) return;
        xmlNodePtr last = rowNodes.back();
        const int count = Repeated(last, "number-rows-repeated");
        if (count > 1) {
            SetRepeated(last, "number-rows-repeated", count - 1, tableNs);
            return;
        }
        rowNodes.pop_back();
        rowStarts.pop_back();
        xmlUnlinkNode(last);
        xmlFreeNode(last);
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

    // Records a row element inserted for `row` before the one at `index` in rowNodes, which
    // stood for that row until then.
    void Inserted(int index, int row, xmlNodePtr node) {
        const auto i = static_cast<std::size_t>(index);
        rowNodes.insert(rowNodes.begin() + index, node);
        rowStarts.insert(rowStarts.begin() + index, row);
        for (std::size_t k = i + 1; k < rowStarts.size(); ++k) ++rowStarts[k];
    }

    // The text of content.xml, whose stated size was checked (at most kMaxPartBytes): the bytes
    // read must be what the package states.
    std::string ReadContent(zip_t* archive) const {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, kContent, 0, &stat) != 0) Fail("no tiene content.xml");
        const bool sized = (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size <= kMaxPartBytes;
        const std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(archive, kContent, 0));
        if (!file) Fail(std::string(kContent) + " no se puede leer (" + zip_strerror(archive) + ")");
        const zip_uint64_t limit = sized ? stat.size : kMaxPartBytes;
        std::string content;
        content.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(limit, zip_uint64_t{1} << 20)));
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
            if (read < 0) Fail(std::string(kContent) + " está dañado (" + zip_file_strerror(file.get()) + ")");
            if (read == 0) break;
            if (content.size() + static_cast<zip_uint64_t>(read) > limit)
                Fail(std::string(kContent) + (sized ? " está dañado (ocupa más de lo que dice)"
                                                    : std::string(" ocupa más de ") + kMaxPartText));
            content.append(buffer.data(), static_cast<std::size_t>(read));
        }
        if (sized && content.size() != stat.size) Fail(std::string(kContent) + " está dañado (ocupa menos de lo que dice)");
        return content;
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
    const std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(templatePath.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const std::string reason = zip_error_strerror(&e);
        zip_error_fini(&e);
        impl_->Fail(reason);
    }
    // The sizes the package states, before anything is read: no part of a template is larger.
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            (stat.valid & ZIP_STAT_NAME) && stat.size > kMaxPartBytes)
            impl_->Fail(std::string(stat.name) + " ocupa más de " + kMaxPartText);
    }
    const std::string content = impl_->ReadContent(archive.get());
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
    for (xmlNodePtr n = sheet->children; n; n = n->next)
        if (Is(n, kTableNs, "table"))
            if (const std::string oversize = Oversize(n); !oversize.empty()) impl_->Fail(oversize);
    impl_->tableNs = impl_->table->ns;
    impl_->officeNs = xmlSearchNsByHref(impl_->doc.get(), impl_->table, X(kOfficeNs));
    impl_->textNs = xmlSearchNsByHref(impl_->doc.get(), impl_->table, X(kTextNs));
    if (!impl_->textNs) impl_->textNs = xmlNewNs(root, X(kTextNs), X("text"));
}

OdsSpreadsheet::~OdsSpreadsheet() = default;

void OdsSpreadsheet::SetText(int row, int column, const std::string& utf8) {
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) throw std::out_of_range("Celda fuera de la hoja");
    xmlNodePtr cell = impl_->Cell(impl_->Row(row), column);
    if (Is(cell, kTableNs, "covered-table-cell")) xmlNodeSetName(cell, X("table-cell"));
    ClearCell(cell);
    xmlSetNsProp(cell, impl_->officeNs, X("value-type"), X("string"));
    xmlNodePtr paragraph = xmlNewChild(cell, impl_->textNs, X("p"), nullptr);
    impl_->AppendText(paragraph, utf8);
}

void OdsSpreadsheet::InsertRow(int row) {
    if (row < 1 || row > kMaxRows) throw std::out_of_range("Fila fuera de la hoja");
    // The sheet keeps its size, as in a spreadsheet program: the row pushed past its end must be
    // empty, and goes.
    if (impl_->RowCount() >= kMaxRows && !impl_->LastRowEmpty()) impl_->Fail("no tiene lugar para más filas");
    xmlNodePtr at = impl_->Row(row);
    // Found after Row, which may have split a run or appended rows.
    const int index = impl_->Find(row);
    if (index < 0 || impl_->rowNodes[static_cast<std::size_t>(index)] != at) throw std::logic_error("Fila perdida");
    xmlNodePtr fresh = xmlCopyNode(at, 1);
    for (xmlNodePtr cell = fresh->children; cell; cell = cell->next)
        if (IsCell(cell)) {
            if (Is(cell, kTableNs, "covered-table-cell")) xmlNodeSetName(cell, X("table-cell"));
            ClearCell(cell);
            RemoveAttribute(cell, "number-columns-spanned");
            RemoveAttribute(cell, "number-rows-spanned");
        }
    xmlAddPrevSibling(at, fresh);
    impl_->Inserted(index, row, fresh);
    if (impl_->RowCount() > kMaxRows) impl_->DropLastRow();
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
