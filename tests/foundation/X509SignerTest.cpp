/*
 * Checks that TX509Signer signs XML text with the certificate currently selected in a
 * TX509Certificate and returns ISO-8859-1 text with an enveloped XML-DSig Signature. The Signing
 * fixture builds a one-certificate store, sends message boxes to a recorder and binds the signer.
 * Its tests sign, then inspect the exact output text, parse it back with libxml2 to check the
 * Signature's shape, and verify it with the independent testcerts::XmlsecVerifies. Most also check
 * that a one-character edit to signed content breaks verification. Golden tests compare output
 * with stored bytes from a fixed key, and the static helpers StripXMLDeclaration and
 * FindSignatureNode are tested alone.
 */
#include "foundation/x509cert.h"

#include "platform/MessageBox.h"
#include "platform/XmlRead.h"
#include "support/ListasSample.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>

namespace {

using foundation::TX509Certificate;
using foundation::TX509Signer;
using testcerts::Named;
using testcerts::TempStore;

// XML-DSig namespace; the algorithm identifiers checked below are formed by adding a name to its
// end.
constexpr const char* kDSig = "http://www.w3.org/2000/09/xmldsig#";

using DocPtr = platform::XmlDocPtr;

// Reads a signed text (ISO-8859-1, no declaration) back.
DocPtr Parse(const std::string& signedText) { return platform::ReadXmlMemory(signedText, nullptr, "ISO-8859-1"); }

// The element's local name, without any prefix.
std::string Name(xmlNodePtr n) { return reinterpret_cast<const char*>(n->name); }

// Collects element children only, skipping text, comments and processing instructions, so index
// positions count elements alone.
std::vector<xmlNodePtr> Elements(xmlNodePtr parent) {
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    return out;
}

std::string Attr(xmlNodePtr n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "<none>";
    xmlFree(v);
    return s;
}

// Returns all descendant text joined together; an element with no text gives an empty string.
std::string Content(xmlNodePtr n) {
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Removes every white-space character, so base64 split over lines can be compared with a one-line
// base64 string.
std::string WithoutBlanks(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }),
            s.end());
    return s;
}

// Replaces the first occurrence only. If the piece is missing the test fails, instead of quietly
// verifying unchanged text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each search restarts one character past the last match, so overlapping matches are counted too.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A store with one signing certificate; boxes are recorded.
class Signing : public ::testing::Test {
protected:
    // The message-box recorder is installed first, so any box shown during selection or signing is
    // recorded. SetCertificate needs a selection, so SelectByName comes before it.
    void SetUp() override {
        previousBoxes_ = platform::SetMessageBoxes(boxes_);
        leaf_ = store_.Add("firma.p12", Named("Firma"));
        ASSERT_TRUE(cert_.SelectByName("Firma"));
        // By the KeyInfo tests, the first flag puts the certificate in KeyInfo and the second the
        // issuer and serial; this setup includes only the certificate.
        signer_.SetCertificate(cert_, true, false);
    }
    // Message boxes are process-wide, so the previous sink is put back for later tests.
    void TearDown() override { platform::SetMessageBoxes(previousBoxes_); }

    // SignXML returns true when it signs and writes the signed text to out; the flag strips white
    // space first.
    std::string Sign(const std::string& text, bool strip = false) {
        std::string out;
        EXPECT_TRUE(signer_.SignXML(text, strip, out)) << text;  // a signed document says so
        return out;
    }

    std::shared_ptr<platform::ScriptedMessageBoxes> boxes_ =
        std::make_shared<platform::ScriptedMessageBoxes>();
    std::shared_ptr<platform::MessageBoxes> previousBoxes_;
    TempStore store_;
    // The leaf certificate added in SetUp, used as the verification certificate.
    X509* leaf_ = nullptr;
    // cert_ is declared before signer_, so signer_ is destroyed first. One test shows the signer
    // uses whatever cert_ selects at signing time.
    TX509Certificate cert_;
    TX509Signer signer_;
};

TEST_F(Signing, ListasVerifiesIndependentlyAndFailsAfterChangingOneCharacter) {
    const std::string signedText = Sign(testcerts::ListasSample(3));
    std::string log;
    EXPECT_TRUE(testcerts::XmlsecVerifies(signedText, leaf_, &log)) << log;
    // A successful signature shows no message box.
    EXPECT_TRUE(boxes_->shown().empty());

    // Changing one digit, one letter or adding one space to a line each breaks verification.
    EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(signedText, "<CONPESO>14301", "<CONPESO>14302"),
                                           leaf_));
    EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(signedText, "<VIAJE>V123N", "<VIAJE>V123M"),
                                           leaf_));
    EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(signedText, "<ORDEN>\r\n", "<ORDEN> \r\n"),
                                           leaf_));
}

TEST_F(Signing, SignatureShape) {
    const std::string signedText = Sign(testcerts::ListasSample(1));
    DocPtr doc = Parse(signedText);
    ASSERT_TRUE(doc);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());

    // The Signature is the last element of the document element, before its closing line break.
    const auto top = Elements(root);
    // The document element has two element children, and the appended Signature is the last.
    ASSERT_EQ(top.size(), 2u);
    xmlNodePtr sig = top.back();
    EXPECT_EQ(Name(sig), "Signature");
    ASSERT_TRUE(sig->ns);
    // The Signature declares the DSig namespace as the default namespace, with no prefix.
    EXPECT_EQ(sig->ns->prefix, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(sig->ns->href), kDSig);
    // Parsing turns the written CR LF into one line feed, so a single newline must be the last
    // node after the Signature.
    ASSERT_TRUE(sig->next);
    EXPECT_EQ(sig->next->type, XML_TEXT_NODE);
    EXPECT_EQ(Content(sig->next), "\n");
    EXPECT_EQ(sig->next->next, nullptr);

    const auto parts = Elements(sig);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(Name(parts[0]), "SignedInfo");
    EXPECT_EQ(Name(parts[1]), "SignatureValue");
    EXPECT_EQ(Name(parts[2]), "KeyInfo");

    // SignedInfo: no white space anywhere, the agreed algorithms, one Reference URI="".
    const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    const auto info = Elements(parts[0]);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(Attr(info[0], "Algorithm"), c14n);
    // RSA with SHA-1 is the signature method.
    EXPECT_EQ(Attr(info[1], "Algorithm"), std::string(kDSig) + "rsa-sha1");
    EXPECT_EQ(Name(info[2]), "Reference");
    EXPECT_EQ(Attr(info[2], "URI"), "");
    const auto begin = signedText.find("<SignedInfo>");
    const auto end = signedText.find("</SignedInfo>");
    ASSERT_NE(begin, std::string::npos);
    const std::string signedInfo = signedText.substr(begin, end - begin);
    // SignedInfo is checked in the raw text for CR, LF and tab, because parsing would hide how it
    // was written.
    EXPECT_EQ(signedInfo.find_first_of("\r\n\t"), std::string::npos) << signedInfo;
    const auto ref = Elements(info[2]);
    ASSERT_EQ(ref.size(), 3u);
    const auto transforms = Elements(ref[0]);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(Attr(transforms[0], "Algorithm"), std::string(kDSig) + "enveloped-signature");
    EXPECT_EQ(Attr(ref[1], "Algorithm"), std::string(kDSig) + "sha1");
    // A SHA-1 digest is 20 bytes, and base64 writes them in ceil(20/3) = 7 groups of four: 28
    // characters.
    EXPECT_EQ(Content(ref[2]).size(), 28u);

    // KeyInfo: exactly one X509Data with exactly the signing certificate.
    const auto keyInfo = Elements(parts[2]);
    ASSERT_EQ(keyInfo.size(), 1u);
    EXPECT_EQ(Name(keyInfo[0]), "X509Data");
    const auto data = Elements(keyInfo[0]);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(Name(data[0]), "X509Certificate");
    // The certificate's base64 is compared after its line breaks are removed.
    EXPECT_EQ(WithoutBlanks(Content(data[0])), testcerts::CertBase64(leaf_));
}

TEST_F(Signing, TextHasCrLfLinesNoDeclarationAndBase64InLinesOf64) {
    const std::string signedText = Sign(testcerts::ListasSample(1));
    // The text begins with the document type and then the document element, with no XML
    // declaration.
    EXPECT_EQ(signedText.rfind("<!DOCTYPE LISTAS SYSTEM \"listas.dtd\">\r\n<LISTAS>\r\n", 0), 0u);
    EXPECT_EQ(signedText.find("<?xml"), std::string::npos);
    // The last 11 characters are CR LF and </LISTAS>, so no line break follows the closing tag.
    EXPECT_EQ(signedText.substr(signedText.size() - 11), "\r\n</LISTAS>");
    // Every LF must follow a CR and every CR must precede an LF, so no bare line ends exist.
    for (std::size_t i = 0; i < signedText.size(); ++i) {
        if (signedText[i] == '\n') {
            ASSERT_TRUE(i > 0 && signedText[i - 1] == '\r') << i;
        }
        if (signedText[i] == '\r') {
            ASSERT_TRUE(i + 1 < signedText.size() && signedText[i + 1] == '\n') << i;
        }
    }
    // The SHA-1 digest on one line; signature value and certificate as a line break and lines
    // of 64 characters, each ended by a line break.
    EXPECT_NE(signedText.find("</DigestMethod><DigestValue>"), std::string::npos);
    // find gives the position of the opening tag; adding the name length plus 2 for the angle
    // brackets gives the start of its body.
    for (const std::string tag : {"SignatureValue", "X509Certificate"}) {
        const auto open = signedText.find("<" + tag + ">") + tag.size() + 2;
        const auto close = signedText.find("</" + tag + ">");
        const std::string body = signedText.substr(open, close - open);
        ASSERT_EQ(body.substr(0, 2), "\r\n") << tag;
        ASSERT_EQ(body.substr(body.size() - 2), "\r\n") << tag;
        // Starts after the leading CR LF. Each line must be 64 characters except the last, which
        // may be shorter and ends the body: 344 characters give five lines of 64 and one of 24.
        std::size_t pos = 2;
        while (pos < body.size()) {
            const auto eol = body.find("\r\n", pos);
            const std::size_t length = eol - pos;
            EXPECT_TRUE(length == 64 || (length > 0 && length < 64 && eol + 2 == body.size()))
                << tag << " line of " << length;
            pos = eol + 2;
        }
    }
}

TEST_F(Signing, DocumentWithDefaultNamespaceAndLatin1Text) {
    std::string text = testcerts::DaeSample();
    // Adds a euro sign, which ISO-8859-1 cannot hold.
    text = Replace(text, "Daño leve", "Daño leve €");
    const std::string signedText = Sign(text);
    std::string log;
    EXPECT_TRUE(testcerts::XmlsecVerifies(signedText, leaf_, &log)) << log;
    // ISO-8859-1 bytes, the euro sign (outside it) as a character reference.
    EXPECT_NE(signedText.find("Da\xF1o leve &#8364;"), std::string::npos);
    // White space inside text content is kept.
    EXPECT_NE(signedText.find("<Peso>  12000.00</Peso>"), std::string::npos);
    EXPECT_EQ(signedText.rfind("<DAE xmlns=\"http://www.aduanas.test/LUCIA/DAE\">\r\n", 0), 0u);
    // The Signature follows the last element with no white space between them, and resets the
    // default namespace to DSig.
    EXPECT_NE(signedText.find("</Objeto><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
              std::string::npos);
    // Replacing the single ñ byte breaks verification.
    EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(signedText, "Da\xF1o", "Dano"), leaf_));
}

TEST_F(Signing, NamespacesAndXmlAttributesOfTheDocumentElementAreSignedInContext) {
    // SignedInfo inherits the document element's prefixed namespaces and xml:lang in its
    // canonical form; the verifier must agree with what was signed.
    const std::string text =
        "<p:r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xml:lang=\"es\" q:x=\"1\">\r\n"
        "<p:a xml:space=\"preserve\">  uno  </p:a>\r\n<!-- nota -->\r\n<?pi dato?>\r\n</p:r>";
    const std::string signedText = Sign(text);
    std::string log;
    EXPECT_TRUE(testcerts::XmlsecVerifies(signedText, leaf_, &log)) << log << signedText;
    // Comments are kept in the output text.
    EXPECT_NE(signedText.find("<!-- nota -->"), std::string::npos);
    // Comments are not signed; the rest is.
    EXPECT_TRUE(testcerts::XmlsecVerifies(Replace(signedText, "nota", "otra"), leaf_));
    EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(signedText, "dato", "otro"), leaf_));
    // An attribute of the document element is part of what is signed.
    EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(signedText, "xml:lang=\"es\"", "xml:lang=\"en\""),
                                           leaf_));
}

// Awkward documents: each signed text verifies with the independent tool, and changing the
// given piece of signed content (when one is given) makes it fail.
TEST_F(Signing, AwkwardDocumentsVerifyIndependently) {
    struct Case {
        const char* name;
        std::string text;
        std::string from, to;    // a change of signed content that must break the signature
        std::string expected;    // a piece the signed text must hold
    };
    // The cases show that UTF-8 input comes out as ISO-8859-1 bytes, and that characters outside
    // ISO-8859-1 become character references. CDATA is kept as written unless it holds such
    // characters, in which case it becomes escaped text. Carriage-return references stay as &#13;.
    const Case cases[] = {
        {"comments everywhere",
         "<!-- antes -->\r\n<r><!-- uno -->a<!--dos--></r>\r\n<!-- despues -->", "a<!--", "b<!--",
         "<!-- antes -->\r\n<r><!-- uno -->"},
        {"processing instructions before, inside and after",
         "<?pi antes?>\r\n<r><?pi dentro x='1'?>a</r>\r\n<?pi despues?>", "despues", "despuex",
         "<?pi antes?>\r\n<r>"},
        {"document type naming an external DTD",
         "<!DOCTYPE LISTAS SYSTEM \"listas.dtd\">\r\n<LISTAS>\r\n<A>1</A>\r\n</LISTAS>\r\n",
         "<A>1", "<A>2", "<!DOCTYPE LISTAS SYSTEM \"listas.dtd\">\r\n<LISTAS>"},
        {"public document type",
         "<!DOCTYPE r PUBLIC \"-//Prueba//DTD R//ES\" \"r.dtd\">\r\n<r>1</r>", "<r>1", "<r>2", ""},
        {"default namespaces set and undone",
         "<r xmlns=\"urn:a\"><b xmlns=\"\"><c xmlns=\"urn:c\"/></b></r>", "urn:c", "urn:d", ""},
        {"attributes with entity and character references",
         "<r a=\"x &amp; &lt; &gt; &quot; &apos; &#9;&#10;&#13; y\" b='\"' c=\"\tli\r\nbre\">"
         "<e f=\"&#x20AC;&#241;\"/></r>",
         "&#9;&#10;&#13;", "&#9;&#10; ", "f=\"&#8364;\xF1\""},
        {"CDATA with markup characters and ISO-8859-1 text",
         "<r><![CDATA[ <a> & ]] > \r\n a\xC3\xB1o ]]></r>", "a\xF1o", "ano",
         "<![CDATA[ <a> & ]] > \r\n a\xF1o ]]>"},
        {"CDATA with characters outside ISO-8859-1",
         "<r><![CDATA[<precio> \xE2\x82\xAC & \xC3\xB1]]></r>", "&#8364;", "&#8365;",
         "<r>&lt;precio&gt; &#8364; &amp; \xF1<Signature"},
        {"characters outside ISO-8859-1 in text and attributes",
         "<r a=\"\xE2\x82\xAC\">\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xB1</r>", "&#128512;", "&#128513;",
         "<r a=\"&#8364;\">&#8364; &#128512; \xF1"},
        {"comment with characters outside ISO-8859-1",
         "<r><!-- \xE2\x82\xAC -->1</r>", "1<Sig", "2<Sig", ""},
        {"white space after the document element", "<r>1</r>\r\n\r\n   \t\r\n", "<r>1", "<r>2", ""},
        {"carriage returns as character references", "<r>a&#13;b&#xD;\r\nc</r>", "a&#13;b",
         "a b", "<r>a&#13;b&#13;\r\nc"},
        {"existing unprefixed signature in the signature namespace",
         "<r>\r\n<a>1</a>\r\n<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
         "<SignedInfo/></Signature>\r\n</r>",
         "<a>1", "<a>2", "<r>\r\n<a>1</a>\r\n<Signature xmlns"},
        {"names with ISO-8859-1 letters", "<r><a\xC3\xB1o \xC3\xA1=\"1\">1</a\xC3\xB1o></r>",
         "\xE1=\"1\"", "\xE1=\"2\"", "<a\xF1o \xE1=\"1\">"},
    };
    // Each case starts with an empty box log. It must sign without showing a box, hold exactly one
    // opening Signature tag with attributes, and verify.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_->Clear();
        const std::string signedText = Sign(c.text);
        EXPECT_TRUE(boxes_->shown().empty());
        // In the case that already holds an unprefixed Signature, a count of one shows the old one
        // was replaced.
        EXPECT_EQ(Count(signedText, "<Signature "), 1u) << signedText;
        std::string log;
        EXPECT_TRUE(testcerts::XmlsecVerifies(signedText, leaf_, &log)) << log << signedText;
        if (!c.expected.empty()) {
            EXPECT_NE(signedText.find(c.expected), std::string::npos) << signedText;
        }
        if (!c.from.empty()) {
            EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(signedText, c.from, c.to), leaf_));
        }
    }
}

// A name or a processing instruction with a character outside ISO-8859-1 cannot be written in
// the signed document's encoding: the caller is told, nothing is signed or shown.
TEST_F(Signing, NamesAndInstructionsOutsideLatin1CannotBeWritten) {
    // Each text holds a name, a namespace prefix, a processing instruction or a system identifier
    // with a character outside ISO-8859-1.
    const std::string texts[] = {
        "<r><\xCE\xB1>1</\xCE\xB1></r>",
        "<\xCE\xB1/>",
        "<r \xCE\xB1=\"1\"/>",
        "<r xmlns:\xCE\xB1=\"urn:a\"/>",
        "<r><?pi precio \xE2\x82\xAC?></r>",
        "<?\xCE\xB1 x?><r/>",
        "<!DOCTYPE r SYSTEM \"\xE2\x82\xAC.dtd\"><r/>",
    };
    for (const auto& text : texts) {
        std::string out = "previo";
        // Such text throws runtime_error and out keeps its earlier value, unlike signing failures,
        // which show boxes and return false.
        EXPECT_THROW(signer_.SignXML(text, false, out), std::runtime_error) << text;
        EXPECT_EQ(out, "previo");
    }
    EXPECT_TRUE(boxes_->shown().empty());
}

TEST_F(Signing, OldUnprefixedSignatureIsReplacedPrefixedOneIsKept) {
    // A signed document signed again: one signature, valid.
    const std::string once = Sign(testcerts::ListasSample(1));
    // Signing an already signed text replaces the unprefixed Signature, so the result still has
    // one and verifies.
    const std::string twice = Sign(once);
    EXPECT_EQ(Count(twice, "<Signature "), 1u);
    std::string log;
    EXPECT_TRUE(testcerts::XmlsecVerifies(twice, leaf_, &log)) << log;

    // Any letter case, but the last such child only.
    const std::string upper = Sign("<r><a>1</a><SIGNATURE>vieja</SIGNATURE><b>2</b></r>");
    EXPECT_EQ(upper.find("vieja"), std::string::npos);
    EXPECT_EQ(upper.rfind("<r><a>1</a><b>2</b><Signature xmlns=", 0), 0u) << upper;
    EXPECT_TRUE(testcerts::XmlsecVerifies(upper, leaf_));

    // A prefixed ds:Signature is not treated as a signature: it stays, and the new one comes after
    // the last child.
    const std::string prefixed =
        Sign("<r><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">vieja"
             "</ds:Signature><a>1</a></r>");
    EXPECT_NE(prefixed.find("<ds:Signature"), std::string::npos);
    EXPECT_NE(prefixed.find("</ds:Signature><a>1</a><Signature xmlns="), std::string::npos);
}

TEST_F(Signing, WhiteSpaceIsKeptAndSignedOrStrippedEverywhere) {
    const std::string text = "<r>\r\n\t<a>x\ty</a>\r\n\t<b>1</b>\r\n</r>\r\n";
    const std::string kept = Sign(text, false);
    // With white space kept, the new Signature goes right after the last element, before the
    // closing line break.
    EXPECT_EQ(kept.rfind("<r>\r\n\t<a>x\ty</a>\r\n\t<b>1</b><Signature", 0), 0u) << kept;
    EXPECT_EQ(kept.substr(kept.size() - 18), "</Signature>\r\n</r>");
    EXPECT_TRUE(testcerts::XmlsecVerifies(kept, leaf_));
    // White space is signed: removing one tab breaks verification.
    EXPECT_FALSE(testcerts::XmlsecVerifies(Replace(kept, "\t<b>", "<b>"), leaf_));

    const std::string stripped = Sign(text, true);
    // Stripping removes white space between elements and also inside text, so x\ty becomes xy.
    EXPECT_EQ(stripped.rfind("<r><a>xy</a><b>1</b><Signature", 0), 0u) << stripped;
    EXPECT_TRUE(testcerts::XmlsecVerifies(stripped, leaf_));
}

TEST_F(Signing, AnotherSelectionChangesTheSigningCertificateWithoutSetCertificate) {
    X509* other = store_.Add("otra.p12", Named("Otra Firma"), 1);
    // Signed while the first certificate is selected; the signer is never given the second one.
    const std::string first = Sign("<r><a>1</a></r>");
    ASSERT_TRUE(cert_.SelectByName("Otra Firma"));
    const std::string second = Sign("<r><a>2</a></r>");

    EXPECT_TRUE(testcerts::XmlsecVerifies(first, leaf_));
    EXPECT_TRUE(testcerts::XmlsecVerifies(second, other));
    // KeyInfo carries the newly selected certificate and no trace of the old one.
    EXPECT_NE(WithoutBlanks(second).find(testcerts::CertBase64(other)), std::string::npos);
    EXPECT_EQ(WithoutBlanks(second).find(testcerts::CertBase64(leaf_)), std::string::npos);
}

TEST_F(Signing, KeyInfoFollowsTheInclusionFlags) {
    signer_.SetCertificate(cert_, true, true);
    const std::string both = Sign("<r><a>1</a></r>");
    EXPECT_NE(both.find("<KeyInfo><X509Data><X509IssuerSerial><X509IssuerName>"), std::string::npos)
        << both;
    // With both flags set, X509IssuerSerial comes before X509Certificate inside one X509Data, with
    // the serial written in decimal.
    EXPECT_NE(both.find("<X509SerialNumber>1</X509SerialNumber></X509IssuerSerial><X509Certificate>"),
              std::string::npos)
        << both;
    EXPECT_TRUE(testcerts::XmlsecVerifies(both, leaf_));

    signer_.SetCertificate(cert_, false, true);
    const std::string serialOnly = Sign("<r><a>1</a></r>");
    EXPECT_NE(serialOnly.find("</X509IssuerSerial></X509Data></KeyInfo>"), std::string::npos);
    EXPECT_EQ(serialOnly.find("<X509Certificate>"), std::string::npos);

    signer_.SetCertificate(cert_, false, false);
    const std::string none = Sign("<r><a>1</a></r>");
    EXPECT_EQ(none.find("<KeyInfo>"), std::string::npos);
    // Without KeyInfo the Signature ends right after SignatureValue, and no line break is added
    // before the closing tag.
    EXPECT_NE(none.find("</SignatureValue></Signature></r>"), std::string::npos) << none;
    EXPECT_TRUE(boxes_->shown().empty());
}

TEST_F(Signing, CertificateFileWithItsCaSignsWithTheLeafAlone) {
    testcerts::CertFields caSpec = Named("CA de Prueba");
    caSpec.ca = true;
    auto ca = testcerts::MakeCert(caSpec, testcerts::SharedKey(1));
    testcerts::CertFields leafSpec = Named("Firmante con CA");
    leafSpec.issuer = ca.get();
    leafSpec.issuerKey = testcerts::SharedKey(1);
    auto leaf = testcerts::MakeCert(leafSpec, testcerts::SharedKey(0));
    testcerts::WriteP12(store_.file("con-ca.p12"), leaf.get(), testcerts::SharedKey(0),
                        {ca.get()});
    ASSERT_TRUE(cert_.SelectByName("Firmante con CA"));

    const std::string signedText = Sign(testcerts::ListasSample(1));
    std::string log;
    // Verification is given the CA certificate, while only the leaf appears in KeyInfo; the CA
    // from the file is not copied.
    EXPECT_TRUE(testcerts::XmlsecVerifies(signedText, ca.get(), &log)) << log;
    EXPECT_EQ(Count(signedText, "<X509Certificate>"), 1u);
    EXPECT_NE(WithoutBlanks(signedText).find(testcerts::CertBase64(leaf.get())), std::string::npos);
    EXPECT_EQ(WithoutBlanks(signedText).find(testcerts::CertBase64(ca.get())), std::string::npos);
}

TEST_F(Signing, LegacyEncryptedFileSigns) {
    auto cert = testcerts::MakeCert(Named("Legado"), testcerts::SharedKey(0));
    // P12Cipher::Legacy writes the file with the older PKCS#12 encryption, which must still load
    // and sign.
    testcerts::WriteP12(store_.file("legado.p12"), cert.get(), testcerts::SharedKey(0), {}, "",
                        testcerts::P12Cipher::Legacy);
    ASSERT_TRUE(cert_.SelectByName("Legado"));
    EXPECT_TRUE(testcerts::XmlsecVerifies(Sign("<r>1</r>"), cert.get()));
}

TEST_F(Signing, FailureToSignShowsTwoBoxesAndGivesTheDocumentUnsigned) {
    TX509Signer fresh;  // never given a certificate
    std::string out = "previo";
    // Without a certificate, SignXML returns false and shows two boxes: the exception class, then
    // its message.
    EXPECT_FALSE(fresh.SignXML("<r>\r\n<a>1</a>\r\n</r>", false, out));  // the caller is told
    ASSERT_EQ(boxes_->shown().size(), 2u);
    EXPECT_EQ(boxes_->shown()[0].text, "Exception class name = ESignatureError");
    EXPECT_EQ(boxes_->shown()[1].text.rfind("Exception message = ", 0), 0u);
    // out receives the document unsigned, here matching the input text.
    EXPECT_EQ(out, "<r>\r\n<a>1</a>\r\n</r>");

    boxes_->Clear();
    store_.Add("sinclave.p12", Named("Sin Clave"), 0, /*withKey=*/false);
    ASSERT_TRUE(cert_.SelectByName("Sin Clave"));
    EXPECT_FALSE(signer_.SignXML("<r/>", false, out));
    ASSERT_EQ(boxes_->shown().size(), 2u);
    EXPECT_EQ(boxes_->shown()[1].text, "Exception message = El certificado de firma no tiene clave privada");
    // The unsigned output is written out again from the parsed document, not copied from the
    // input, so <r/> comes back as <r></r>.
    EXPECT_EQ(out, "<r></r>");
}

TEST_F(Signing, TextThatIsNotXmlThrows) {
    std::string out;
    // Malformed or empty text throws without showing a box.
    EXPECT_THROW(signer_.SignXML("<r><a></r>", false, out), std::runtime_error);
    EXPECT_THROW(signer_.SignXML("", false, out), std::runtime_error);
    EXPECT_TRUE(boxes_->shown().empty());
}

TEST_F(Signing, NoDtdIsLoadedAndNoEntityIsSubstituted) {
    testcerts::TempDir dir;
    testcerts::WriteFile(dir / "listas.dtd", "<!ATTLIST LISTAS version CDATA \"9\">\n");
    testcerts::WriteFile(dir / "secreto.txt", "SECRETO");
    // A file URL to a DTD in the temporary directory, which the parser could read if it loaded
    // external DTDs.
    const std::string dtdUrl = "file://" + dir.path() + "/listas.dtd";

    // An external DTD with a defaulted attribute: not read, the attribute does not appear.
    const std::string withDtd =
        Sign("<!DOCTYPE LISTAS SYSTEM \"" + dtdUrl + "\">\r\n<LISTAS>\r\n<A>1</A>\r\n</LISTAS>\r\n");
    // The DTD's defaulted version attribute is absent, so the DTD was not read.
    EXPECT_EQ(withDtd.find("version"), std::string::npos);
    std::string log;
    EXPECT_TRUE(testcerts::XmlsecVerifies(withDtd, leaf_, &log)) << log;

    // An external entity is never fetched.
    std::string out;
    // The return value is ignored; the test only checks that the file's content never appears in
    // out.
    signer_.SignXML("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir.path() +
                        "/secreto.txt\">]>\r\n<r>&x;</r>",
                    false, out);
    EXPECT_EQ(out.find("SECRETO"), std::string::npos) << out;
}

TEST(StripXMLDeclaration, OnlyADeclarationThatBeginsTheText) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a/>", "\r\n<a/>"},
        {"\r\n <?xml version='1.0'?><a/>", "<a/>"},
        {"<a/>", "<a/>"},
        {"", ""},
        {"<a>uno > dos <?xml en el medio</a>", "<a>uno > dos <?xml en el medio</a>"},
        {"<!-- x --><?xml version=\"1.0\"?><a/>", "<!-- x --><?xml version=\"1.0\"?><a/>"},
        {"<?xml-stylesheet href=\"s.xsl\"?><a/>", "<?xml-stylesheet href=\"s.xsl\"?><a/>"},
        {"<?xml version=\"1.0\"", "<?xml version=\"1.0\""},
    };
    // Only a declaration at the start of the text, after optional white space, is removed,
    // together with that leading white space. The line break after it stays. A comment before it,
    // a xml-stylesheet instruction, or a declaration without its closing ?> leaves the text
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(TX509Signer::StripXMLDeclaration(c.in), c.out) << c.in;
}

TEST(FindSignatureNode, LastUnprefixedSignatureChildOfAnyCase) {
    const std::string text =
        "<r xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><Signature id=\"1\"/>"
        "<x><Signature id=\"hondo\"/></x><signature id=\"2\"/><ds:Signature id=\"3\"/>"
        "<!--Signature-->text</r>";
    DocPtr doc = platform::ReadXmlMemory(text);
    ASSERT_TRUE(doc);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // Only direct children are searched, unprefixed names in any case, and the last match wins.
    // Here id 2 is found, not the nested one or ds:Signature, and the comment is not matched.
    xmlNodePtr found = TX509Signer::FindSignatureNode(root);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Attr(found, "id"), "2");
    // root->children->next is <x>, since the text holds no white space between elements.
    EXPECT_EQ(Attr(TX509Signer::FindSignatureNode(root->children->next), "id"), "hondo");  // <x>
    // A node with no children gives null, as does a null node.
    EXPECT_EQ(TX509Signer::FindSignatureNode(found), nullptr);
    EXPECT_EQ(TX509Signer::FindSignatureNode(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Golden bytes with the fixed test key of tests/fixtures/signing.

class Golden : public ::testing::Test {
protected:
    // The fixed key and certificate come from the fixtures and are written into a P12 without a
    // friendly name; the certificate's common name is Firma de Prueba.
    void SetUp() override {
        const std::string dir = std::string(NAVELOS_FIXTURES_DIR) + "/signing";
        key_ = testcerts::ReadKeyPem(dir + "/test-key.pem");
        cert_ = testcerts::ReadCertPem(dir + "/test-cert.pem");
        testcerts::WriteP12(store_.file("prueba.p12"), cert_.get(), key_.get());
        ASSERT_TRUE(certificate_.SelectByName("Firma de Prueba"));
        signer_.SetCertificate(certificate_, true, false);
    }

    // Signs, compares the whole output byte for byte with the stored golden file, then verifies
    // it. With RSA and SHA-1 the same key and input always give the same bytes.
    void Check(const std::string& document, const std::string& goldenName) {
        const std::string path = std::string(NAVELOS_FIXTURES_DIR) + "/signing/" + goldenName;
        std::string signedText;
        signer_.SignXML(document, false, signedText);
        // When NAVELOS_UPDATE_GOLDEN is set, the golden file is rewritten before the comparison,
        // so only the verification can still fail.
        if (std::getenv("NAVELOS_UPDATE_GOLDEN")) testcerts::WriteFile(path, signedText);
        EXPECT_EQ(signedText, testcerts::ReadFile(path)) << "signed bytes differ from " << path;
        std::string log;
        EXPECT_TRUE(testcerts::XmlsecVerifies(signedText, cert_.get(), &log)) << log;
    }

    TempStore store_;
    testcerts::KeyPtr key_;
    testcerts::CertPtr cert_;
    TX509Certificate certificate_;
    TX509Signer signer_;
};

TEST_F(Golden, ListasDocument) {
    // The tax number is read from the fixed certificate's serialNumber attribute.
    EXPECT_EQ(certificate_.TaxNumber, "219999990019");
    Check(testcerts::ListasSample(2), "listas-signed.xml");
}

TEST_F(Golden, DocumentWithDefaultNamespace) { Check(testcerts::DaeSample(), "dae-signed.xml"); }

}  // namespace
