#pragma once
// Helpers of the listing tests: a private temporary folder put in TMPDIR for the life of the
// object (so the files a listing writes land where the test can see them), whole-file reads
// and parsing with libxml2 (no network, no entities).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/XmlRead.h"
#include "support/OdbcSandbox.h"

namespace testsupport {

class TempDirAsTmp {
public:
    TempDirAsTmp() {
        if (const char* old = std::getenv("TMPDIR")) previous_ = old;
        ::setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    ~TempDirAsTmp() {
        if (previous_) ::setenv("TMPDIR", previous_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    TempDirAsTmp(const TempDirAsTmp&) = delete;
    TempDirAsTmp& operator=(const TempDirAsTmp&) = delete;
    const std::string& path() const { return dir_.path(); }
    // The file names in the folder, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TempDir dir_;
    std::optional<std::string> previous_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    if (in) all << in.rdbuf();
    return std::move(all).str();
}

using XmlDoc = platform::XmlDocPtr;

// Null when the bytes are not well-formed XML. `encoding` overrides what the text declares.
inline XmlDoc ParseXml(const std::string& bytes, const char* encoding = nullptr) {
    return platform::ReadXmlMemory(bytes, "test.xml", encoding);
}

// The child elements of a node, in document order.
inline std::vector<xmlNodePtr> ChildElements(xmlNodePtr node) {
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) out.push_back(child);
    return out;
}

inline std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

using RowsetRow = std::vector<std::pair<std::string, std::string>>;

// The z:row elements of a rowset file as libxml2 reads them: each row's attributes, decoded.
// nullopt when the file is not well-formed.
inline std::optional<std::vector<RowsetRow>> RowsetRows(const std::string& bytes) {
    auto doc = ParseXml(bytes, "windows-1252");
    if (!doc) return std::nullopt;
    std::vector<RowsetRow> rows;
    for (xmlNodePtr part : ChildElements(xmlDocGetRootElement(doc.get()))) {
        if (std::string(reinterpret_cast<const char*>(part->name)) != "data") continue;
        for (xmlNodePtr row : ChildElements(part)) {
            RowsetRow values;
            for (xmlAttrPtr a = row->properties; a; a = a->next) {
                xmlChar* v = xmlNodeListGetString(doc.get(), a->children, 1);
                values.emplace_back(reinterpret_cast<const char*>(a->name), v ? reinterpret_cast<char*>(v) : "");
                xmlFree(v);
            }
            rows.push_back(std::move(values));
        }
    }
    return rows;
}

}  // namespace testsupport
