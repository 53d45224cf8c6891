#include "platform/XmlRead.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>

#include <climits>

#include "platform/AsciiText.h"
#include "platform/CodePage.h"

namespace platform {

namespace {

constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool IsKnownEncoding(const std::string& name) {
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
    if (handler == nullptr) return false;
    xmlCharEncCloseFunc(handler);
    return true;
}

// Whether the text starts with a byte-order mark of UTF-16 or UTF-8.
bool HasByteOrderMark(std::string_view text) {
    return text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE") || text.starts_with("\xEF\xBB\xBF");
}

// Whether the text says its own encoding: a byte-order mark, or an XML declaration with an
// encoding.
bool NamesItsEncoding(std::string_view text) {
    if (HasByteOrderMark(text)) return true;
    if (!text.starts_with("<?xml") || text.size() < 6) return false;
    const char after = text[5];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n') return false;
    return text.substr(0, text.find("?>")).find("encoding") != std::string_view::npos;
}

}  // namespace

XmlDocPtr ReadXmlAnswer(std::string_view bytes, const std::string& charset, const char* url) {
    // A byte-order mark shows how the bytes are written, whatever the charset says (a peer's
    // default charset label is often wrong; and the mark of big-endian UTF-16 under "utf-16"
    // is read by no other way).
    if (HasByteOrderMark(bytes)) return ReadXmlMemory(bytes, url, nullptr);
    // Windows-1252 goes through the program's own conversion, which keeps the five bytes the
    // code page leaves undefined as Windows does (iconv refuses them).
    const bool windows1252 = SameTextAscii(charset, "windows-1252") || SameTextAscii(charset, "cp1252");
    const bool known = !charset.empty() && IsKnownEncoding(charset);
    if (windows1252 || (!known && !NamesItsEncoding(bytes) && !IsValidUtf8(bytes))) {
        return ReadXmlMemory(ToUtf8(bytes, CodePage::Windows1252), url, "UTF-8");
    }
    // In the charset; else as the text declares, else UTF-8.
    return ReadXmlMemory(bytes, url, known ? charset.c_str() : nullptr);
}

XmlDocPtr ReadXmlMemory(std::string_view text, const char* url, const char* encoding) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return XmlDocPtr(xmlReadMemory(text.data(), static_cast<int>(text.size()), url, encoding, kOptions));
}

XmlDocPtr ReadXmlFile(const std::string& path) {
    return XmlDocPtr(xmlReadFile(path.c_str(), nullptr, kOptions));
}

}  // namespace platform
