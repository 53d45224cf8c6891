/*
 * Reads password-less PKCS#12 files into Certificate objects and lists the files of a per-user
 * store folder. Every read first loads the OpenSSL providers once. ReadPkcs12File does the parsing
 * and returns a failure as a value. LoadPkcs12File and the first OpenCertificateStore turn that
 * failure into an exception, while the second overload records it and goes on. StoreFiles works
 * out the folder, creates it privately when it is missing and fixes the order of its files. Copies
 * of a Certificate share its OpenSSL certificate and key through shared_ptr with the library's
 * free functions.
 */
#include "platform/CertStore.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <variant>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Deleters that let shared_ptr release the OpenSSL reference it was given with the library's own
// free functions.
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// An unset variable and a variable set to the empty string both give the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Ignores ASCII case, so "CERT.PFX" and "a.P12" both count as store files.
bool HasStoreExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".p12" || ext == ".pfx";
}

// Creates the folder and its missing parents, each private to the user.
void MakePrivateFolder(const fs::path& folder) {
    // The path is rebuilt one component at a time. Existing components are skipped and keep their
    // own mode, so only folders created here get 0700.
    fs::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (partial.empty() || fs::exists(partial)) continue;
        // EEXIST is tolerated for a folder that appears between the existence check and mkdir.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("No se puede crear la carpeta de certificados " +
                                     partial.string() + ": " + std::strerror(errno));
    }
}

}  // namespace

// A null key leaves key_ empty, which HasPrivateKey reports; each non-null pointer is freed when
// the last copy sharing it goes.
Certificate::Certificate(X509* cert, EVP_PKEY* key, std::string friendlyName)
    : cert_(cert, X509Free{}),
      key_(key ? std::shared_ptr<EVP_PKEY>(key, KeyFree{}) : nullptr),
      friendlyName_(std::move(friendlyName)) {}

std::string TakeOpenSslErrors() {
    std::string text;
    unsigned long code;
    // Drains the thread's queue, oldest first, joining entries with "; ". The buffer cuts each
    // entry to 255 characters, and an empty queue gives an empty string.
    while ((code = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(code, buf, sizeof buf);
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text;
}

void LoadCryptoProviders() {
    // The outcome is recorded once: after a failed load, every later call throws the same message
    // without retrying.
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        // Both providers are tried even when the first fails. Loading one explicitly stops OpenSSL
        // from loading its default provider on its own, so "default" is loaded here too.
        for (const char* name : {"legacy", "default"}) {
            if (!OSSL_PROVIDER_load(nullptr, name))
                failure += std::string(failure.empty() ? "" : "; ") +
                           "no se pudo cargar el proveedor OpenSSL \"" + name +
                           "\": " + TakeOpenSslErrors();
        }
    });
    if (!failure.empty()) throw std::runtime_error(failure);
}

std::string CertificateStoreFolder(const std::string& storeName) {
    // With HOME unset, the fallback starts at "/.local/share". Example: HOME=/home/op, neither
    // variable set and store "MY" give /home/op/.local/share/navelos/certs/MY.
    const char* home = std::getenv("HOME");
    const std::string dataHome =
        EnvOr("XDG_DATA_HOME", std::string(home ? home : "") + "/.local/share");
    const std::string root = EnvOr("NAVELOS_CERT_STORES", dataHome + "/navelos/certs");
    return (fs::path(root) / storeName).string();
}

namespace {

// Why a file could not be read, in words and in the library's own.
struct ReadFailure {
    std::string reason;
    std::string detail;
};

std::variant<Certificate, ReadFailure> ReadPkcs12File(const std::string& path) {
    LoadCryptoProviders();
    // Cleared so that a failure's detail holds only this file's errors.
    ERR_clear_error();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "rb"), BIO_free);
    if (!bio) return ReadFailure{"no se puede abrir el archivo", TakeOpenSslErrors()};
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12_bio(bio.get(), nullptr),
                                                        PKCS12_free);
    if (!p12) return ReadFailure{"no es un archivo PKCS#12", TakeOpenSslErrors()};

    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* others = nullptr;
    // Only the empty password is tried, so a file protected by a password fails here.
    if (!PKCS12_parse(p12.get(), "", &key, &cert, &others))
        return ReadFailure{"tiene contraseña o está dañado", TakeOpenSslErrors()};

    if (!cert) {
        // No key, or no certificate matching it: take the end certificate of the file.
        const int n = others ? sk_X509_num(others) : 0;
        // The first certificate that is not a CA wins; when every one is a CA, the first is taken.
        int chosen = -1;
        for (int i = 0; i < n && chosen < 0; ++i)
            if (X509_check_ca(sk_X509_value(others, i)) == 0) chosen = i;
        if (chosen < 0 && n > 0) chosen = 0;
        // sk_X509_delete takes it out of the stack, so the pop_free below leaves it alone and
        // `cert` now owns it.
        if (chosen >= 0) cert = sk_X509_delete(others, chosen);
    }
    // The rest of the chain is freed; only one certificate is kept.
    sk_X509_pop_free(others, X509_free);
    if (!cert) {
        EVP_PKEY_free(key);
        return ReadFailure{"no contiene ningún certificado", {}};
    }
    // A mismatch leaves errors on the queue; they are cleared so they do not turn up in a later
    // message.
    if (key && X509_check_private_key(cert, key) != 1) {
        // A key that belongs to no certificate of the file is no key of this certificate.
        EVP_PKEY_free(key);
        key = nullptr;
        ERR_clear_error();
    }
    int aliasLength = 0;
    // The friendly name is the alias stored with the certificate, copied using its returned
    // length; empty when the file has none.
    const unsigned char* alias = X509_alias_get0(cert, &aliasLength);
    std::string friendly =
        alias ? std::string(reinterpret_cast<const char*>(alias), static_cast<std::size_t>(aliasLength))
              : std::string();
    // Ownership of cert and key passes to the Certificate here.
    Certificate result(cert, key, std::move(friendly));
    result.SetFileName(fs::path(path).filename().string());
    return result;
}

}  // namespace

Certificate LoadPkcs12File(const std::string& path) {
    auto read = ReadPkcs12File(path);
    if (auto* failure = std::get_if<ReadFailure>(&read)) {
        // Gives "No se puede leer el certificado <path>: <reason> (<detail>)", without the
        // parentheses when OpenSSL gave no detail.
        std::string why = failure->reason;
        if (!failure->detail.empty()) why += " (" + failure->detail + ")";
        throw std::runtime_error("No se puede leer el certificado " + path + ": " + why);
    }
    return std::get<Certificate>(std::move(read));
}

namespace {

// The sorted files of a store's folder, the folder created when missing.
std::vector<fs::path> StoreFiles(const std::string& storeName) {
    LoadCryptoProviders();
    const fs::path folder = CertificateStoreFolder(storeName);
    MakePrivateFolder(folder);

    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code form makes a failing step end the loop instead of throwing from the iterator;
    // the failure is then reported with the folder named.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && HasStoreExtension(it->path())) files.push_back(it->path());
    }
    if (ec)
        throw std::runtime_error("No se puede leer la carpeta de certificados " +
                                 folder.string() + ": " + ec.message());
    // Orders by the bytes of the file name, so "Z.p12" sorts before "a.p12".
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) {
                  return a.filename().string() < b.filename().string();
              });
    return files;
}

}  // namespace

std::vector<Certificate> OpenCertificateStore(const std::string& storeName) {
    std::vector<Certificate> result;
    // Stops at the first unreadable file, because LoadPkcs12File throws; the certificates already
    // loaded are discarded.
    for (const auto& f : StoreFiles(storeName)) result.push_back(LoadPkcs12File(f.string()));
    return result;
}

std::vector<Certificate> OpenCertificateStore(const std::string& storeName,
                                              std::vector<UnreadableCertificate>& unreadable) {
    std::vector<Certificate> result;
    // Entries are appended, and whatever `unreadable` held before stays.
    for (const auto& f : StoreFiles(storeName)) {
        auto read = ReadPkcs12File(f.string());
        if (auto* failure = std::get_if<ReadFailure>(&read)) {
            unreadable.push_back({f.filename().string(), failure->reason, failure->detail});
        } else {
            result.push_back(std::get<Certificate>(std::move(read)));
        }
    }
    return result;
}

}  // namespace platform
