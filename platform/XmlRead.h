#pragma once
// Reading XML documents that come from files and peers: libxml2 without network access, without
// loading any DTD and without substituting entities (an entity reference stays a reference), and
// without messages on the console. A structured error handler set by the caller still sees the
// parser's errors.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// The document in `text`; nullptr when it is not well-formed XML. `url` names the document (null
// for none); `encoding` overrides what the document declares (null: its declaration, else UTF-8).
XmlDocPtr ReadXmlMemory(std::string_view text, const char* url = nullptr, const char* encoding = nullptr);

// A document received from a peer, decoded as its byte-order mark shows when it starts with
// one; else as its transport says: in the charset of its Content-Type (`charset`, see
// HttpCharset) when one is given and known; else in the encoding its XML declaration names;
// else as UTF-8 when the bytes are valid UTF-8, and as Windows-1252 when they are not (peers on
// Windows write their code page without saying so). nullptr when it is not well-formed XML.
XmlDocPtr ReadXmlAnswer(std::string_view bytes, const std::string& charset, const char* url = nullptr);

// The document in the file; nullptr when it cannot be read or is not well-formed XML.
XmlDocPtr ReadXmlFile(const std::string& path);

}  // namespace platform
