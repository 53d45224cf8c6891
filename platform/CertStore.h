#pragma once
// The user's personal certificate stores ("MY"): a private folder per store of PKCS#12 files
// without password, each holding one certificate and, usually, its private key.
//
// Folder of a store: $NAVELOS_CERT_STORES/<name> when that variable is set, otherwise
// $XDG_DATA_HOME/navelos/certs/<name> (~/.local/share/navelos/certs/<name>). A missing folder is
// created with mode 0700. Files ending in ".p12" or ".pfx" are read in sorted file-name order.
// OpenSSL's "legacy" and "default" providers are loaded first, so files exported by older
// systems (RC2-40, 3DES) open.

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One certificate with its private key when it has one. Copies share the OpenSSL objects,
// which are never changed after loading.
class Certificate {
public:
    Certificate() = default;
    Certificate(X509* cert, EVP_PKEY* key, std::string friendlyName);  // takes one reference each

    bool IsEmpty() const { return !cert_; }
    X509* Cert() const { return cert_.get(); }
    EVP_PKEY* PrivateKey() const { return key_.get(); }  // nullptr when the file had no key
    bool HasPrivateKey() const { return key_ != nullptr; }
    const std::string& FriendlyName() const { return friendlyName_; }  // UTF-8, may be empty
    const std::string& FileName() const { return fileName_; }          // file within the store
    void SetFileName(std::string name) { fileName_ = std::move(name); }

private:
    std::shared_ptr<X509> cert_;
    std::shared_ptr<EVP_PKEY> key_;
    std::string friendlyName_;
    std::string fileName_;
};

// Loads the OpenSSL providers "legacy" and "default" into the default library context, once.
// Throws std::runtime_error when either cannot be loaded.
void LoadCryptoProviders();

// The folder of the named store (not created).
std::string CertificateStoreFolder(const std::string& storeName);

// Reads one PKCS#12 file without password. The certificate is the one that matches the private
// key; a file without a key gives its first certificate that is not a certificate authority
// (else its first). Throws std::runtime_error naming the file when it cannot be read.
Certificate LoadPkcs12File(const std::string& path);

// A file of a store that could not be read: its name within the store, why in words an
// operator reads (Spanish), and the library's own account of it.
struct UnreadableCertificate {
    std::string fileName;
    std::string reason;
    std::string detail;
    friend bool operator==(const UnreadableCertificate&, const UnreadableCertificate&) = default;
};

// Every certificate of the named store in sorted file-name order, the folder created when
// missing. Throws std::runtime_error when the folder or one of its files cannot be read.
std::vector<Certificate> OpenCertificateStore(const std::string& storeName);
// The same, but a file that cannot be read (a password, damage) is left out and added to
// `unreadable`; only a folder that cannot be read throws.
std::vector<Certificate> OpenCertificateStore(const std::string& storeName,
                                              std::vector<UnreadableCertificate>& unreadable);

// The text of OpenSSL's error queue (emptied), for messages.
std::string TakeOpenSslErrors();

}  // namespace platform
