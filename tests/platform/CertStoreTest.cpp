/*
 * Tests the certificate store. CertificateStoreFolder picks the folder from NAVELOS_CERT_STORES,
 * then XDG_DATA_HOME, then HOME. OpenCertificateStore creates a missing folder with mode 0700 and
 * reads the .p12 and .pfx files in it, in byte order of file name; extensions match in either
 * case. Certificates and keys are made by the test support helpers and written into a temporary
 * store. The overload without a vector throws runtime_error naming the first unreadable file,
 * while the overload taking a vector collects each unreadable file with a reason and a detail and
 * returns the others.
 */
#include "platform/CertStore.h"

#include "support/TestCertificates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

using testcerts::Named;
using testcerts::TempStore;

std::string CommonName(const platform::Certificate& c) {
    char buf[256] = "";
    // buf starts empty, and the call cuts the name to fit 256 bytes including the terminator.
    X509_NAME_get_text_by_NID(X509_get_subject_name(c.Cert()), NID_commonName, buf, sizeof buf);
    return buf;
}

TEST(CertStore, FolderFollowsTheEnvironmentAndDefaultsUnderTheUsersDataFolder) {
    ::setenv("NAVELOS_CERT_STORES", "/x/stores", 1);
    EXPECT_EQ(platform::CertificateStoreFolder("MY"), "/x/stores/MY");
    ::unsetenv("NAVELOS_CERT_STORES");
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    EXPECT_EQ(platform::CertificateStoreFolder("MY"), "/x/data/navelos/certs/MY");
    ::unsetenv("XDG_DATA_HOME");
    // HOME is saved so it can be put back after the check.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", "/home/op", 1);
    EXPECT_EQ(platform::CertificateStoreFolder("MY"), "/home/op/.local/share/navelos/certs/MY");
    if (home) ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(CertStore, MissingFolderIsCreatedPrivateAndEmpty) {
    testcerts::TempDir dir;
    ::setenv("NAVELOS_CERT_STORES", (dir / "a/b").c_str(), 1);
    EXPECT_TRUE(platform::OpenCertificateStore("MY").empty());
    // Every level created, not only the last, must get mode 0700.
    for (const char* sub : {"a", "a/b", "a/b/MY"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / sub).c_str(), &st), 0) << sub;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
    ::unsetenv("NAVELOS_CERT_STORES");
}

TEST(CertStore, ReadsPkcs12FilesInSortedFileNameOrderAndIgnoresOthers) {
    TempStore store;
    store.Add("b.p12", Named("Segundo"));
    store.Add("a.pfx", Named("Primero"));
    store.Add("C.P12", Named("Mayuscula"));  // "C" sorts before "a"
    // A text file and a directory named like a PKCS#12 file are both skipped, leaving three
    // certificates.
    testcerts::WriteFile(store.file("notas.txt"), "no es un certificado");
    std::filesystem::create_directory(store.file("sub.p12"));

    const auto certs = platform::OpenCertificateStore("MY");
    ASSERT_EQ(certs.size(), 3u);
    EXPECT_EQ(CommonName(certs[0]), "Mayuscula");
    EXPECT_EQ(CommonName(certs[1]), "Primero");
    EXPECT_EQ(CommonName(certs[2]), "Segundo");
    EXPECT_EQ(certs[1].FileName(), "a.pfx");
    for (const auto& c : certs) EXPECT_TRUE(c.HasPrivateKey());
}

TEST(CertStore, KeylessFileGivesItsCertificateWithoutKey) {
    TempStore store;
    store.Add("solo.p12", Named("Sin Clave"), 0, /*withKey=*/false);
    const auto certs = platform::OpenCertificateStore("MY");
    ASSERT_EQ(certs.size(), 1u);
    EXPECT_EQ(CommonName(certs[0]), "Sin Clave");
    EXPECT_FALSE(certs[0].HasPrivateKey());
}

TEST(CertStore, FileWithItsCaGivesTheCertificateOfTheKey) {
    TempStore store;
    // The file holds the leaf and its CA; the store yields only the leaf, whose key is in the
    // file, together with the file's friendly name.
    testcerts::CertFields caSpec = Named("CA de Prueba");
    caSpec.ca = true;
    auto ca = testcerts::MakeCert(caSpec, testcerts::SharedKey(1));
    testcerts::CertFields leafSpec = Named("Firmante");
    leafSpec.issuer = ca.get();
    leafSpec.issuerKey = testcerts::SharedKey(1);
    auto leaf = testcerts::MakeCert(leafSpec, testcerts::SharedKey(0));
    testcerts::WriteP12(store.file("con-ca.p12"), leaf.get(), testcerts::SharedKey(0),
                        {ca.get()}, "Mi firma");

    const auto certs = platform::OpenCertificateStore("MY");
    ASSERT_EQ(certs.size(), 1u);
    EXPECT_EQ(CommonName(certs[0]), "Firmante");
    EXPECT_TRUE(certs[0].HasPrivateKey());
    EXPECT_EQ(certs[0].FriendlyName(), "Mi firma");
}

TEST(CertStore, LegacyAndUnencryptedFilesOpen) {
    TempStore store;
    auto a = testcerts::MakeCert(Named("Legado"), testcerts::SharedKey(0));
    // Files using the legacy cipher and files without encryption both open with the empty
    // password.
    testcerts::WriteP12(store.file("1.p12"), a.get(), testcerts::SharedKey(0), {}, "",
                        testcerts::P12Cipher::Legacy);
    auto b = testcerts::MakeCert(Named("Sin Cifrar"), testcerts::SharedKey(0));
    testcerts::WriteP12(store.file("2.p12"), b.get(), testcerts::SharedKey(0), {}, "",
                        testcerts::P12Cipher::None);
    const auto certs = platform::OpenCertificateStore("MY");
    ASSERT_EQ(certs.size(), 2u);
    EXPECT_EQ(CommonName(certs[0]), "Legado");
    EXPECT_TRUE(certs[0].HasPrivateKey());
    EXPECT_EQ(CommonName(certs[1]), "Sin Cifrar");
    EXPECT_TRUE(certs[1].HasPrivateKey());
}

TEST(CertStore, FileWithPasswordOrDamagedFailsNamingTheFile) {
    TempStore store;
    auto a = testcerts::MakeCert(Named("Protegido"), testcerts::SharedKey(0));
    testcerts::WriteP12(store.file("clave.p12"), a.get(), testcerts::SharedKey(0), {}, "",
                        testcerts::P12Cipher::Modern, "secreto");
    try {
        platform::OpenCertificateStore("MY");
        FAIL() << "a file with a password must not open";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("clave.p12"), std::string::npos) << e.what();
    }
    // The password file is removed first so that the damaged file is the one the second call fails
    // on.
    std::filesystem::remove(store.file("clave.p12"));
    testcerts::WriteFile(store.file("roto.p12"), "esto no es PKCS#12");
    EXPECT_THROW(platform::OpenCertificateStore("MY"), std::runtime_error);
}

TEST(CertStore, ListingThatLeavesUnreadableFilesOutNamesThemWithTheirReasons) {
    TempStore store;
    auto a = testcerts::MakeCert(Named("Protegido"), testcerts::SharedKey(0));
    testcerts::WriteP12(store.file("a.p12"), a.get(), testcerts::SharedKey(0), {}, "",
                        testcerts::P12Cipher::Modern, "secreto");
    auto b = testcerts::MakeCert(Named("Buena"), testcerts::SharedKey(0));
    testcerts::WriteP12(store.file("b.p12"), b.get(), testcerts::SharedKey(0));
    testcerts::WriteFile(store.file("c.pfx"), "esto no es PKCS#12");
    std::vector<platform::UnreadableCertificate> unreadable;
    const auto certs = platform::OpenCertificateStore("MY", unreadable);
    ASSERT_EQ(certs.size(), 1u);
    EXPECT_EQ(CommonName(certs[0]), "Buena");
    // Unreadable files are reported in file-name order, each with a reason text that is compared
    // literally.
    ASSERT_EQ(unreadable.size(), 2u);
    EXPECT_EQ(unreadable[0].fileName, "a.p12");
    EXPECT_EQ(unreadable[0].reason, "tiene contraseña o está dañado");
    EXPECT_FALSE(unreadable[0].detail.empty());
    EXPECT_EQ(unreadable[1].fileName, "c.pfx");
    EXPECT_EQ(unreadable[1].reason, "no es un archivo PKCS#12");
    // The strict listing still stops at the first, naming it.
    try {
        platform::OpenCertificateStore("MY");
        FAIL() << "a file with a password must not open";
    } catch (const std::runtime_error& e) {
        // The message joins the file name and the reason with a colon.
        EXPECT_NE(std::string(e.what()).find("a.p12: tiene contraseña o está dañado"), std::string::npos) << e.what();
    }
}

// The README's way of putting an exported certificate into the store, with the openssl command.
TEST(CertStore, ExportWithPasswordBecomesAStoreFileWithTheReadmeCommands) {
    TempStore store;
    const auto& dir = store.dir();
    auto cert = testcerts::MakeCert(Named("Exportado"), testcerts::SharedKey(0));
    testcerts::WriteCertPem(dir / "cert.pem", cert.get());
    testcerts::WriteKeyPem(dir / "key.pem", testcerts::SharedKey(0));
    // An older system's export: RC2-40 and 3DES, with a password.
    ASSERT_EQ(testcerts::Run({"openssl", "pkcs12", "-export", "-legacy", "-in", dir / "cert.pem",
                              "-inkey", dir / "key.pem", "-passout", "pass:secreto", "-out",
                              dir / "exportado.pfx"}),
              0);
    // The README's commands, the password given on the command line instead of typed.
    const std::string script =
        "set -e; tmp=$(mktemp -d); "
        "openssl pkcs12 -legacy -in \"$1\" -nodes -passin pass:secreto -out \"$tmp/firma.pem\"; "
        "(umask 077; openssl pkcs12 -export -in \"$tmp/firma.pem\" -passout pass: -name \"Firma\" "
        "-out \"$2\"); rm -r \"$tmp\"";
    // The words after "sh" become $0, $1 and $2 of the script, giving it the export to read and
    // the store file to write.
    ASSERT_EQ(testcerts::Run({"sh", "-c", script, "sh", dir / "exportado.pfx",
                              store.file("firma.p12")}),
              0);
    struct stat st {};
    ASSERT_EQ(::stat(store.file("firma.p12").c_str(), &st), 0);
    // The subshell's umask 077 is what makes the store file 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto certs = platform::OpenCertificateStore("MY");
    ASSERT_EQ(certs.size(), 1u);
    EXPECT_EQ(CommonName(certs[0]), "Exportado");
    EXPECT_TRUE(certs[0].HasPrivateKey());
    EXPECT_EQ(certs[0].FriendlyName(), "Firma");
}

}  // namespace
