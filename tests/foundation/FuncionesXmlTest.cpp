/*
 * Tests the libxml2 lookup helpers LocalName, FindChildNode and ChildNodeText against one
 * SOAP-style answer parsed from memory. Each test parses its own copy through Parse, which returns
 * an owning platform::XmlDocPtr. Respuesta descends root, Body, Respuesta, and the tests then
 * probe that element's children.
 */
#include <memory>
#include <string>

#include <libxml/parser.h>

#include <gtest/gtest.h>

#include "foundation/Funciones.h"
#include "platform/XmlRead.h"

using namespace foundation;

namespace {

using Doc = platform::XmlDocPtr;

Doc Parse(const std::string& xml) { return platform::ReadXmlMemory(xml, "test.xml", "UTF-8"); }

// Codigo appears twice (plain and as x:CODIGO) and once inside a comment. Mensaje holds CDATA,
// Mixto splits its text with a comment, and one element is literally named text.
const char* kAnswer = R"(<?xml version="1.0" encoding="UTF-8"?>
<s:Envelope xmlns:s="urn:soap" xmlns:x="urn:x" xmlns="urn:default">
  <s:Body>
    <Respuesta>
      <Codigo>  0 </Codigo>
      <x:CODIGO>
        42
      </x:CODIGO>
      <!-- Codigo -->
      <Mensaje><![CDATA[Año & día]]></Mensaje>
      <Detalle><Linea>1</Linea></Detalle>
      <Mixto>a<!-- c -->b</Mixto>
      <Vacio/>
      <text>element named text</text>
    </Respuesta>
  </s:Body>
</s:Envelope>)";

// Finds "Body" under the prefixed s:Body and "respuesta" in lower case, so lookups ignore prefix
// and case. A missing Body yields nullptr here, since FindChildNode on nullptr returns nullptr.
xmlNodePtr Respuesta(xmlDoc* doc) {
    xmlNodePtr body = FindChildNode(xmlDocGetRootElement(doc), "Body");
    return FindChildNode(body, "respuesta");
}

}  // namespace

TEST(LocalName, DropsThePrefix) {
    struct Case { const char* name; const char* local; };
    const Case cases[] = {
        {"ns:Codigo", "Codigo"}, {"Codigo", "Codigo"}, {"a:b:c", "b"}, {"", ""},
        {"#text", "#text"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalName(c.name), c.local) << c.name;
}

TEST(FindChildNode, MatchesLocalNamesInAnyCaseAndTheLastMatchWins) {
    Doc doc = Parse(kAnswer);
    ASSERT_TRUE(doc);
    xmlNodePtr respuesta = Respuesta(doc.get());
    ASSERT_NE(respuesta, nullptr);

    xmlNodePtr codigo = FindChildNode(respuesta, "Codigo");
    ASSERT_NE(codigo, nullptr);
    ASSERT_NE(codigo->ns, nullptr);
    // The later x:CODIGO, not the plain Codigo before it, is returned, hence its namespace prefix
    // "x".
    EXPECT_STREQ(reinterpret_cast<const char*>(codigo->ns->prefix), "x");  // x:CODIGO, last

    EXPECT_EQ(FindChildNode(respuesta, "Nada"), nullptr);
    EXPECT_EQ(FindChildNode(nullptr, "Codigo"), nullptr);
    // Only the children's names lose their prefix; a wanted name that keeps one matches nothing.
    EXPECT_EQ(FindChildNode(respuesta, "x:Codigo"), nullptr);  // the wanted name keeps its prefix
}

TEST(FindChildNode, TextAndCommentNodesNeverPassForElements) {
    Doc doc = Parse(kAnswer);
    ASSERT_TRUE(doc);
    xmlNodePtr respuesta = Respuesta(doc.get());
    ASSERT_NE(respuesta, nullptr);
    // Each name with the kind of node it finds among Respuesta's children; 0 for none.
    struct Case {
        const char* name;
        int type;
    };
    // libxml2 stores "text" and "comment" as the names of those nodes, yet here only the DOM-style
    // "#text" and "#comment" find them. So the element named text is found as an element.
    const Case cases[] = {
        {"comment", 0},                    // a comment's node name is "#comment"
        {"cdata", 0},                      // the CDATA section is Mensaje's child, not Respuesta's
        {"#cdata-section", 0},
        {"Mensaje", XML_ELEMENT_NODE},
        {"#comment", XML_COMMENT_NODE},    // the DOM's own name of the comment
        {"#text", XML_TEXT_NODE},          // the blanks between the elements
        {"Codigo", XML_ELEMENT_NODE},
    };
    for (const Case& c : cases) {
        xmlNodePtr found = FindChildNode(respuesta, c.name);
        if (c.type == 0) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->type, c.type) << c.name;
        }
    }
    xmlNodePtr text = FindChildNode(respuesta, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, XML_ELEMENT_NODE);
    EXPECT_EQ(ChildNodeText(respuesta, "TEXT"), "element named text");
}

TEST(ChildNodeText, TrimmedTextOfOneTextOrEmpty) {
    Doc doc = Parse(kAnswer);
    ASSERT_TRUE(doc);
    xmlNodePtr respuesta = Respuesta(doc.get());
    ASSERT_NE(respuesta, nullptr);
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"Codigo", "42"},                 // the last match, trimmed of blanks and line ends
        {"Mensaje", "Año & día"},         // CDATA, UTF-8 kept
        {"Detalle", ""},                  // holds an element
        {"Mixto", ""},                    // text, comment, text: not one text
        {"Vacio", ""},
        {"Nada", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ChildNodeText(respuesta, c.name), c.text) << c.name;
}
