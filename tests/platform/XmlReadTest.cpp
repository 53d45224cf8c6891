// Documents from peers, decoded as their transport or they themselves say.
#include "platform/XmlRead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text of the document element, in UTF-8; "(no XML)" when it cannot be read.
std::string Texto(const std::string& bytes, const std::string& charset) {
    const platform::XmlDocPtr doc = platform::ReadXmlAnswer(bytes, charset);
    if (!doc || !xmlDocGetRootElement(doc.get())) return "(no XML)";
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc.get()));
    std::string text = reinterpret_cast<const char*>(content);
    xmlFree(content);
    return text;
}

TEST(ReadXmlAnswer, AMarkThenTheCharsetThenTheDeclarationThenUtf8OrWindows1252) {
    const std::string latin1Declared = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const std::string utf8Declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const struct {
        const char* what;
        std::string bytes;
        std::string charset;
        std::string text;  // UTF-8
    } cases[] = {
        // 0x80 is the euro sign in Windows-1252 and a control character in ISO-8859-1.
        {"ISO-8859-1 by the charset", "<R>Operaci\xF3n \x80</R>", "ISO-8859-1", "Operaci\xC3\xB3n \xC2\x80"},
        {"Windows-1252 by the charset", "<R>Operaci\xF3n \x80</R>", "windows-1252", "Operaci\xC3\xB3n \xE2\x82\xAC"},
        {"another code page by the charset", "<R>\xCF\xF0\xE8\xED\xFF\xF2\xEE</R>", "windows-1251",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBD\xD1\x8F\xD1\x82\xD0\xBE"},
        {"the charset over the declaration", utf8Declared + "<R>Operaci\xF3n</R>", "iso-8859-1",
         "Operaci\xC3\xB3n"},
        {"UTF-8 by the charset over a declaration", latin1Declared + "<R>Operaci\xC3\xB3n</R>", "UTF-8",
         "Operaci\xC3\xB3n"},
        {"the declaration without a charset", latin1Declared + "<R>Operaci\xF3n</R>", "", "Operaci\xC3\xB3n"},
        {"a charset nobody knows leaves the declaration", latin1Declared + "<R>Operaci\xF3n</R>", "x-ninguno",
         "Operaci\xC3\xB3n"},
        {"UTF-8 saying nothing", "<R>Operaci\xC3\xB3n \xE2\x82\xAC</R>", "", "Operaci\xC3\xB3n \xE2\x82\xAC"},
        {"not UTF-8 saying nothing: Windows-1252", "<R>Operaci\xF3n \x80 \x93" "a\x94</R>", "",
         "Operaci\xC3\xB3n \xE2\x82\xAC \xE2\x80\x9C" "a\xE2\x80\x9D"},
        // The five bytes Windows-1252 leaves undefined become the control characters of the
        // same number, as Windows reads them.
        {"undefined Windows-1252 bytes", "<R>Operaci\xF3n \x81\x9D</R>", "", "Operaci\xC3\xB3n \xC2\x81\xC2\x9D"},
        {"undefined bytes under a Windows-1252 charset", "<R>\x8D\x80</R>", "Windows-1252", "\xC2\x8D\xE2\x82\xAC"},
        {"a declaration without encoding: Windows-1252 too", "<?xml version=\"1.0\"?><R>Operaci\xF3n</R>", "",
         "Operaci\xC3\xB3n"},
        {"a byte-order mark", "\xEF\xBB\xBF<R>Operaci\xC3\xB3n</R>", "", "Operaci\xC3\xB3n"},
        {"UTF-16 with its mark", std::string("\xFF\xFE<\0R\0>\0\xF3\0<\0/\0R\0>\0", 18), "", "\xC3\xB3"},
        // A byte-order mark shows the encoding whatever the charset says.
        {"a mark over another charset", "\xEF\xBB\xBF<R>Operaci\xC3\xB3n</R>", "ISO-8859-1", "Operaci\xC3\xB3n"},
        {"a mark over Windows-1252", "\xEF\xBB\xBF<R>\xE2\x82\xAC</R>", "windows-1252", "\xE2\x82\xAC"},
        {"big-endian UTF-16 with its mark under utf-16", std::string("\xFE\xFF\0<\0R\0>\0\xF3\0<\0/\0R\0>", 18),
         "utf-16", "\xC3\xB3"},
        {"not XML", "Operaci\xF3n", "ISO-8859-1", "(no XML)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Texto(c.bytes, c.charset), c.text) << c.what;
}

}  // namespace
