#include "platform/XmlRead.h"

#include <libxml/parser.h>

#include <climits>

namespace platform {

namespace {

constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace

XmlDocPtr ReadXmlMemory(std::string_view text, const char* url, const char* encoding) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return XmlDocPtr(xmlReadMemory(text.data(), static_cast<int>(text.size()), url, encoding, kOptions));
}

XmlDocPtr ReadXmlFile(const std::string& path) {
    return XmlDocPtr(xmlReadFile(path.c_str(), nullptr, kOptions));
}

}  // namespace platform
