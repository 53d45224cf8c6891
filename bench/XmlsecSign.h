#pragma once
// The xmlsec1 command the signing benchmarks measure the program against: it signs the same
// document from a template, the signed text with its computed values emptied.

#include <string>
#include <vector>

#include "tests/support/TestCertificates.h"

namespace bench {

// The signed text with its digest, signature and certificate values emptied, with the
// declaration of its code page.
inline std::string TemplateOf(std::string text) {
    for (const std::string tag : {"DigestValue", "SignatureValue", "X509Certificate"}) {
        const auto open = text.find("<" + tag + ">") + tag.size() + 2;
        const auto close = text.find("</" + tag + ">");
        text.erase(open, close - open);
    }
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + text;
}

// Writes the template of the signed text, the shared test key and the certificate into the
// folder; the argument vector of "xmlsec1 --sign" that signs the template with them.
inline std::vector<std::string> XmlsecSignCommand(const testcerts::TempDir& dir, const std::string& signedText,
                                                  X509* cert) {
    testcerts::WriteFile(dir / "template.xml", TemplateOf(signedText));
    testcerts::WriteKeyPem(dir / "key.pem", testcerts::SharedKey(0));
    testcerts::WriteCertPem(dir / "cert.pem", cert);
    return {"xmlsec1", "--sign", "--privkey-pem", (dir / "key.pem") + "," + (dir / "cert.pem"),
            "--output", dir / "signed.xml", dir / "template.xml"};
}

}  // namespace bench
