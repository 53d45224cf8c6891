/*
 * Builds X.509 certificates with OpenSSL from a CertFields description, signs them with a few RSA
 * keys made once per process, and writes them out as PKCS#12, PEM or one-line Base64. TempStore
 * points NAVELOS_CERT_STORES at a fresh temp folder, and its Add methods drop PKCS#12 files into
 * its MY subfolder. The store keeps every certificate it made, so the pointers it hands back stay
 * valid while it lives. XmlsecVerifies writes a signed text and a trusted certificate to a temp
 * folder and runs xmlsec1 through Run to check the signature. Check turns each failed OpenSSL call
 * into an exception.
 */
#pragma once
// Test certificates made on the fly with OpenSSL, a private certificate store per test, and the
// independent xmlsec1 verifier. Header-only so several test binaries can use it.

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"

// Passed to posix_spawnp so the child gets this process's current environment, including any
// NAVELOS_CERT_STORES set by a TempStore.
extern char** environ;

namespace testcerts {

namespace fs = std::filesystem;

// Deleters that let CertPtr and KeyPtr release their objects with the matching OpenSSL free calls.
struct CertFree {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using CertPtr = std::unique_ptr<X509, CertFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// Throws with the message from the oldest error in OpenSSL's queue; only that one error is taken
// off the queue.
inline void Check(bool ok, const char* what) {
    if (!ok) {
        char buf[256] = "";
        ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
        throw std::runtime_error(std::string(what) + ": " + buf);
    }
}

// RSA keys are slow to make: a few per process, made once each.
inline EVP_PKEY* SharedKey(int index = 0) {
    // Grows lazily and is never cleared: asking for index 2 first makes keys 0, 1 and 2. The
    // returned pointer stays owned here, and stays valid for the rest of the process.
    static std::vector<KeyPtr> keys;
    while (static_cast<int>(keys.size()) <= index) {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        Check(key != nullptr, "EVP_RSA_gen");
        keys.emplace_back(key);
    }
    return keys[static_cast<std::size_t>(index)].get();
}

// The caller owns the returned key; this throws if the file cannot be opened or holds no PEM
// private key.
inline KeyPtr ReadKeyPem(const std::string& path) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "r"), BIO_free);
    Check(bio != nullptr, "open key");
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    Check(key != nullptr, "read key");
    return key;
}

// Same as ReadKeyPem, for a PEM certificate.
inline CertPtr ReadCertPem(const std::string& path) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "r"), BIO_free);
    Check(bio != nullptr, "open cert");
    CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    Check(cert != nullptr, "read cert");
    return cert;
}

struct CertFields {
    // Name attributes in order, as (NID, value).
    std::vector<std::pair<int, std::string>> subject;
    // Both times are taken when a CertFields is built, so by default a certificate is valid from
    // one day back to 365 days ahead.
    std::time_t notBefore = std::time(nullptr) - 86400;
    std::time_t notAfter = std::time(nullptr) + 365 * 86400;
    // For example {0x01, 0x00} gives serial 256.
    std::vector<std::uint8_t> serial = {0x01};  // big-endian magnitude
    bool ca = false;
    X509* issuer = nullptr;         // nullptr: self-signed
    EVP_PKEY* issuerKey = nullptr;
};

// Fills only the subject (country, organization, common name); every other field keeps its
// default.
inline CertFields Named(const std::string& cn) {
    CertFields fields;
    fields.subject = {{NID_countryName, "UY"}, {NID_organizationName, "Terminal de Prueba"},
                    {NID_commonName, cn}};
    return fields;
}

inline CertPtr MakeCert(const CertFields& fields, EVP_PKEY* key) {
    CertPtr cert(X509_new());
    // The value 2 means an X.509 v3 certificate, which the extensions added below require.
    X509_set_version(cert.get(), 2);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(
        BN_bin2bn(fields.serial.data(), static_cast<int>(fields.serial.size()), nullptr), BN_free);
    // Converts the serial bytes into the certificate's own serial field, in place.
    Check(BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get())) != nullptr, "serial");
    X509_NAME* name = X509_get_subject_name(cert.get());
    for (const auto& [nid, value] : fields.subject)
        Check(X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(value.c_str()),
                                         -1, -1, 0) == 1,
              "name entry");
    // With no issuer the certificate names itself as issuer, which makes it self-signed.
    X509_set_issuer_name(cert.get(), fields.issuer ? X509_get_subject_name(fields.issuer) : name);
    ASN1_TIME_set(X509_getm_notBefore(cert.get()), fields.notBefore);
    ASN1_TIME_set(X509_getm_notAfter(cert.get()), fields.notAfter);
    X509_set_pubkey(cert.get(), key);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The subject certificate must be in the context for the "hash" subject key identifier.
    X509V3_set_ctx(&ctx, fields.issuer ? fields.issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    auto add = [&](int nid, const char* value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        Check(ext != nullptr, "extension");
        // X509_add_ext takes a copy, so the extension is freed right after.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    };
    add(NID_basic_constraints, fields.ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    add(NID_key_usage, fields.ca ? "critical,keyCertSign,cRLSign,digitalSignature"
                               : "critical,digitalSignature,nonRepudiation");
    add(NID_subject_key_identifier, "hash");

    // Signs with issuerKey when set, otherwise with the certificate's own key; the choice does not
    // look at the issuer field.
    Check(X509_sign(cert.get(), fields.issuerKey ? fields.issuerKey : key, EVP_sha256()) > 0, "sign");
    return cert;
}

// Modern leaves both algorithms at the library defaults, Legacy picks triple-DES for the key and
// 40-bit RC2 for the certificates, and None stores both unencrypted.
enum class P12Cipher { Modern, Legacy, None };

// A library context of its own with the legacy ciphers, so that writing an old-style file does
// not load them into the context that the code under test uses.
inline OSSL_LIB_CTX* LegacyContext() {
    // Made on the first call and never freed. The default provider is loaded next to the legacy
    // one because the context has no providers of its own.
    static OSSL_LIB_CTX* ctx = [] {
        OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
        Check(c && OSSL_PROVIDER_load(c, "legacy") && OSSL_PROVIDER_load(c, "default"),
              "legacy provider");
        return c;
    }();
    return ctx;
}

// A PKCS#12 file without password (the empty one, as `-passout pass:` writes).
inline void WriteP12(const std::string& path, X509* cert, EVP_PKEY* key,
                     const std::vector<X509*>& chain = {}, const std::string& friendlyName = {},
                     P12Cipher cipher = P12Cipher::Modern, const char* password = "") {
    // The stack only borrows the chain's certificates, so sk_X509_free below releases just the
    // stack. It is freed before the result is checked, so it is not leaked when creation fails.
    STACK_OF(X509)* ca = sk_X509_new_null();
    for (X509* c : chain) sk_X509_push(ca, c);
    // Zero asks PKCS12_create_ex for its default algorithm, and -1 for no encryption.
    int nidKey = 0, nidCert = 0;
    if (cipher == P12Cipher::Legacy) {
        nidKey = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
        nidCert = NID_pbe_WithSHA1And40BitRC2_CBC;
    } else if (cipher == P12Cipher::None) {
        nidKey = -1;
        nidCert = -1;
    }
    // A null key, as TempStore::Add passes when withKey is false, gives a file with the
    // certificate only. The zero iteration counts select the library defaults.
    PKCS12* p12 = PKCS12_create_ex(
        password, friendlyName.empty() ? nullptr : friendlyName.c_str(), key, cert, ca, nidKey,
        nidCert, 0, 0, 0, cipher == P12Cipher::Legacy ? LegacyContext() : nullptr, nullptr);
    sk_X509_free(ca);
    Check(p12 != nullptr, "PKCS12_create");
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "wb"), BIO_free);
    Check(bio != nullptr, "open p12");
    Check(i2d_PKCS12_bio(bio.get(), p12) == 1, "write p12");
    PKCS12_free(p12);
    // Leaves the file readable and writable by its owner only.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

inline void WriteCertPem(const std::string& path, X509* cert) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "w"), BIO_free);
    Check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "write pem");
}

inline void WriteKeyPem(const std::string& path, EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "w"), BIO_free);
    Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr,
                                          nullptr) == 1,
          "write key pem");
}

// The certificate's DER in Base64 on one line.
inline std::string CertBase64(X509* cert) {
    unsigned char* der = nullptr;
    // With a null output pointer, i2d_X509 allocates the DER itself and returns its length.
    const int n = i2d_X509(cert, &der);
    // Base64 needs 4 characters per 3 bytes, rounded up, plus one for the terminator
    // EVP_EncodeBlock writes: 1000 bytes need 1336 + 1.
    std::string out(static_cast<std::size_t>(4 * ((n + 2) / 3)) + 1, '\0');
    const int m = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), der, n);
    OPENSSL_free(der);
    // EVP_EncodeBlock inserts no line breaks and returns the length without the terminator.
    out.resize(static_cast<std::size_t>(m));
    return out;
}

using testsupport::TempDir;

// A certificate store of its own for one test: NAVELOS_CERT_STORES points into a temp folder.
class TempStore {
public:
    // The temp folder member is built before this body runs. The variable points at "stores", and
    // only the MY folder inside it is created and set to mode 0700.
    TempStore() {
        ::setenv("NAVELOS_CERT_STORES", (dir_ / "stores").c_str(), 1);
        fs::create_directories(dir_ / "stores");
        fs::create_directory(my());
        fs::permissions(my(), fs::perms::owner_all);
    }
    // The variable is removed here, then the member's destructor deletes the folder. With two
    // overlapping stores, the first to end clears the other's setting.
    ~TempStore() { ::unsetenv("NAVELOS_CERT_STORES"); }
    // The MY store folder; file() names entries inside it.
    std::string my() const { return dir_ / "stores/MY"; }
    std::string file(const std::string& name) const { return my() + "/" + name; }
    const TempDir& dir() const { return dir_; }

    // Adds a certificate with the shared key `keyIndex` (or none) as file `fileName`.
    X509* Add(const std::string& fileName, const CertFields& fields, int keyIndex = 0,
              bool withKey = true) {
        // Certificates made with the same keyIndex share one key. The certificate stays in certs_,
        // so the returned pointer lives as long as the store.
        EVP_PKEY* key = SharedKey(keyIndex);
        certs_.push_back(MakeCert(fields, key));
        WriteP12(file(fileName), certs_.back().get(), withKey ? key : nullptr);
        return certs_.back().get();
    }

    // The same, the file protected by a password (as exported from another system).
    X509* AddProtected(const std::string& fileName, const CertFields& fields, const char* password = "secreto") {
        // Always uses shared key 0, and always includes it in the file.
        EVP_PKEY* key = SharedKey(0);
        certs_.push_back(MakeCert(fields, key));
        WriteP12(file(fileName), certs_.back().get(), key, {}, "", P12Cipher::Modern, password);
        return certs_.back().get();
    }

private:
    TempDir dir_;
    std::vector<CertPtr> certs_;
};

// Runs a program (looked up in PATH) and returns its exit status; its output goes to outFile
// (or is dropped).
inline int Run(const std::vector<std::string>& args, const std::string& outFile = "/dev/null") {
    std::vector<char*> argv;
    // The pointers point into args, which outlives the spawn call.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to outFile, created or truncated with mode 0600; the next
    // action points standard error at the same file.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH. A spawn or wait failure, or an exit by signal,
    // all give -1.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reports no error here.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Verifies a signed text (ISO-8859-1, no declaration) with the xmlsec1 command against the
// trusted certificate; `log` receives the tool's output.
inline bool XmlsecVerifies(const std::string& signedText, X509* trusted, std::string* log = nullptr) {
    // The folder and all it holds are removed when the function returns.
    TempDir dir;
    WriteCertPem(dir / "trusted.pem", trusted);
    // The declaration is prepended because the signed text comes without one.
    WriteFile(dir / "signed.xml",
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + signedText);
    const int rc = Run({"xmlsec1", "--verify", "--trusted-pem", dir / "trusted.pem",
                        dir / "signed.xml"},
                       dir / "out.txt");
    if (log) *log = ReadFile(dir / "out.txt");
    // Only exit status 0 counts as verified, so -1 from Run also gives false.
    return rc == 0;
}

}  // namespace testcerts
