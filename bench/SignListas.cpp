// Signing a port-authority list of 1,000 containers in-process, beside the xmlsec1 command
// signing the same document as a separate process, in one run. Goal: in-process at most 0.25x
// the command's time. Every figure is a median with its spread (BenchFigures.h).

#include "BenchFigures.h"
#include "XmlsecSign.h"
#include "foundation/x509cert.h"
#include "tests/support/ListasSample.h"
#include "tests/support/TestCertificates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Signs in-process first and checks that signature with xmlsec1 before the command is timed, so
// figures are printed only when both signatures verify; any failure returns 1.
int main() {
    constexpr int kContainers = 1000;
    constexpr int kRuns = 15;
    const std::string document = testcerts::ListasSample(kContainers);

    testcerts::TempStore store;
    // The certificate goes into the temporary store under the name SelectByName looks up next; the
    // returned X509 is the one both verifications trust.
    X509* cert = store.Add("bench.p12", testcerts::Named("Firma Benchmark"));
    foundation::TX509Certificate certificate;
    if (!certificate.SelectByName("Firma Benchmark")) return 1;
    foundation::TX509Signer signer;
    signer.SetCertificate(certificate, true, false);

    std::string signedText;
    if (!signer.SignXML(document, false, signedText)) return 1;  // warm-up
    bool signedEveryTime = true;
    // SignXML comes before the &&, so every run still signs after a failed one, while the flag
    // stays false once any run has failed.
    const bench::Figure inProcess =
        bench::Time(kRuns, [&] { signedEveryTime = signer.SignXML(document, false, signedText) && signedEveryTime; });
    if (!signedEveryTime || !testcerts::XmlsecVerifies(signedText, cert)) {
        std::fprintf(stderr, "the in-process signature does not verify\n");
        return 1;
    }

    const auto& dir = store.dir();
    const std::vector<std::string> command = bench::XmlsecSignCommand(dir, signedText, cert);
    // The command signs the template XmlsecSignCommand built from the in-process signed text, so
    // both sides sign the same document.
    bool commandSigned = testcerts::Run(command) == 0;  // the first run warms the file cache
    const bench::Figure asProcess =
        bench::Time(kRuns, [&] { commandSigned = testcerts::Run(command) == 0 && commandSigned; });
    if (!commandSigned) {
        std::fprintf(stderr, "xmlsec1 --sign failed\n");
        return 1;
    }
    if (testcerts::Run({"xmlsec1", "--verify", "--trusted-pem", dir / "cert.pem",
                        dir / "signed.xml"}) != 0) {
        std::fprintf(stderr, "the command's signature does not verify\n");
        return 1;
    }

    // In-process time over the command's time: a median of 0.25 or less meets the goal tested
    // below.
    const bench::Figure ratio = bench::Ratio(inProcess, asProcess);
    std::printf("LISTAS of %d containers (%zu bytes), median of %d runs (fastest-slowest)\n", kContainers,
                document.size(), kRuns);
    std::printf("  in-process SignXML:      %s\n", bench::Text(inProcess, 1000.0, "ms", 2).c_str());
    std::printf("  xmlsec1 --sign process:  %s\n", bench::Text(asProcess, 1000.0, "ms", 2).c_str());
    std::printf("  ratio: %s (goal <= 0.25x) %s\n", bench::RatioText(ratio, 3).c_str(),
                ratio.median <= 0.25 ? "met" : "NOT MET");
    return 0;
}
