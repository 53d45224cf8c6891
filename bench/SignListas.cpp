// Signing a port-authority list of 1,000 containers in-process, beside the xmlsec1 command
// signing the same document as a separate process, in one run. Goal: in-process at most 0.25x
// the command's time.

#include "foundation/x509cert.h"
#include "tests/support/ListasSample.h"
#include "tests/support/TestCertificates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The signed text with its computed values emptied: the template the command signs.
std::string TemplateOf(std::string text) {
    for (const std::string tag : {"DigestValue", "SignatureValue", "X509Certificate"}) {
        const auto open = text.find("<" + tag + ">") + tag.size() + 2;
        const auto close = text.find("</" + tag + ">");
        text.erase(open, close - open);
    }
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + text;
}

}  // namespace

int main() {
    constexpr int kContainers = 1000;
    constexpr int kRuns = 15;
    const std::string document = testcerts::ListasSample(kContainers);

    testcerts::TempStore store;
    X509* cert = store.Add("bench.p12", testcerts::Named("Firma Benchmark"));
    foundation::TX509Certificate certificate;
    if (!certificate.SelectByName("Firma Benchmark")) return 1;
    foundation::TX509Signer signer;
    signer.SetCertificate(certificate, true, false);

    std::string signedText;
    signer.SignXML(document, false, signedText);  // warm-up
    std::vector<double> inProcess;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        signer.SignXML(document, false, signedText);
        inProcess.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (!testcerts::XmlsecVerifies(signedText, cert)) {
        std::fprintf(stderr, "the in-process signature does not verify\n");
        return 1;
    }

    const auto& dir = store.dir();
    testcerts::WriteFile(dir / "template.xml", TemplateOf(signedText));
    testcerts::WriteKeyPem(dir / "key.pem", testcerts::SharedKey(0));
    testcerts::WriteCertPem(dir / "cert.pem", cert);
    const std::vector<std::string> command = {
        "xmlsec1", "--sign", "--privkey-pem", (dir / "key.pem") + "," + (dir / "cert.pem"),
        "--output", dir / "signed.xml", dir / "template.xml"};
    std::vector<double> asProcess;
    for (int i = 0; i <= kRuns; ++i) {
        const auto t0 = Clock::now();
        if (testcerts::Run(command) != 0) {
            std::fprintf(stderr, "xmlsec1 --sign failed\n");
            return 1;
        }
        if (i > 0)  // the first run warms the file cache
            asProcess.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (testcerts::Run({"xmlsec1", "--verify", "--trusted-pem", dir / "cert.pem",
                        dir / "signed.xml"}) != 0) {
        std::fprintf(stderr, "the command's signature does not verify\n");
        return 1;
    }

    const double ours = Median(inProcess);
    const double theirs = Median(asProcess);
    std::printf("LISTAS of %d containers (%zu bytes), median of %d runs\n", kContainers,
                document.size(), kRuns);
    std::printf("  in-process SignXML:      %8.2f ms\n", ours);
    std::printf("  xmlsec1 --sign process:  %8.2f ms\n", theirs);
    std::printf("  ratio: %.3fx (goal <= 0.25x) %s\n", ours / theirs,
                ours / theirs <= 0.25 ? "met" : "NOT MET");
    return 0;
}
