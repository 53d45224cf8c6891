// Knowing whether a signed text carries its signature: an unsigned document never leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FirmaEnvio.h"

namespace {

TEST(FirmaEnvioTest, OnlyAnUnprefixedSignatureWithAValueAtTheEndCounts) {
    // The XML Signature namespace declaration; a Signature element counts only when it carries it
    // unprefixed.
    const std::string ns = "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"";
    struct Case {
        const char* name;
        std::string text;
        bool signed_;
    };
    // The signed case also has a DOCTYPE, CRLF line ends and a raw non-ASCII byte and still
    // counts; each other case breaks one condition: a blank value, the ds: prefix, no namespace,
    // an element after Signature, an unclosed root or no text at all.
    const std::vector<Case> cases = {
        {"signed", "<!DOCTYPE LISTAS SYSTEM \"listas.dtd\">\r\n<LISTAS>\r\n<A>\xD1</A>\r\n<Signature " + ns +
                       "><SignedInfo/><SignatureValue>\nAbCd==\n</SignatureValue></Signature></LISTAS>",
         true},
        {"unsigned", "<LISTAS>\r\n<A>1</A>\r\n</LISTAS>", false},
        {"empty value", "<LISTAS><Signature " + ns + "><SignatureValue>\n</SignatureValue></Signature></LISTAS>", false},
        {"old prefixed signature only",
         "<LISTAS><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignatureValue>AbCd"
         "</ds:SignatureValue></ds:Signature></LISTAS>",
         false},
        {"signature of another namespace", "<LISTAS><Signature><SignatureValue>AbCd</SignatureValue></Signature></LISTAS>",
         false},
        {"signature not last", "<LISTAS><Signature " + ns + "><SignatureValue>AbCd</SignatureValue></Signature><B/></LISTAS>",
         false},
        {"not XML", "<LISTAS>", false},
        {"empty", "", false},
    };
    // Streaming the name labels a failure with the case it came from.
    for (const auto& c : cases) EXPECT_EQ(app::TieneFirma(c.text), c.signed_) << c.name;
}

}  // namespace
