/*
 * Signs XML documents with an enveloped XML-DSig signature through libxml2, xmlsec and OpenSSL,
 * and reads the names, dates and serial number of certificates in the "MY" store. In SignXML, each
 * document is parsed and cleared of an earlier Signature, then checked for ISO-8859-1. Its digest
 * is taken before the Signature template goes in; after that come the signature value over
 * SignedInfo, KeyInfo, Base64 layout and serialization. Library error callbacks keep their first
 * message in thread-local strings that thrown errors quote. SelectByName loads TX509Certificate's
 * fields through LoadDetails, and TX509Signer signs with the certificate given to SetCertificate.
 */
#include "foundation/x509cert.h"

#include "foundation/Funciones.h"
#include "platform/AsciiText.h"
#include "platform/Base64.h"
#include "platform/MessageBox.h"
#include "platform/XmlRead.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keyinfo.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/nodeset.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/xmlsec.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace foundation {
namespace {

// Only reinterprets the pointer for libxml's unsigned character type; the text is neither copied
// nor converted.
const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// ---------------------------------------------------------------------------------------------
// Names and dates of a certificate

std::string Utf8Of(const ASN1_STRING* value) {
    unsigned char* out = nullptr;
    // On success the library allocates the UTF-8 buffer, which must be released with OPENSSL_free
    // once it has been copied.
    const int n = ASN1_STRING_to_UTF8(&out, value);
    if (n < 0) {
        // The failure is dropped from the OpenSSL error queue so that a later check of that queue
        // does not report it; the caller sees an empty text.
        ERR_clear_error();
        return {};
    }
    std::string text(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    OPENSSL_free(out);
    return text;
}

std::string NameEntry(const X509_NAME* name, int nid) {
    // A start position of -1 searches from the first entry, so when a name holds the same field
    // twice only the first one is returned; a missing field gives an empty text.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0) return {};
    return Utf8Of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
}

void FillNames(TCertData& data, const X509_NAME* name) {
    data.CommonName = NameEntry(name, NID_commonName);
    data.Country = NameEntry(name, NID_countryName);
    data.EMail = NameEntry(name, NID_pkcs9_emailAddress);
    data.Locality = NameEntry(name, NID_localityName);
    data.Organization = NameEntry(name, NID_organizationName);
    data.OrganizationUnit = NameEntry(name, NID_organizationalUnitName);
    data.StateOrProvince = NameEntry(name, NID_stateOrProvinceName);
}

std::string CommonNameOf(X509* cert) { return NameEntry(X509_get_subject_name(cert), NID_commonName); }

bool TimeOf(const ASN1_TIME* t, std::tm& out) {
    // Zeroing first means a failed conversion leaves a fully zeroed tm rather than partial values.
    std::memset(&out, 0, sizeof out);
    if (!t || ASN1_TIME_to_tm(t, &out) != 1) {
        ERR_clear_error();
        return false;
    }
    return true;
}

platform::TDateTime DateTimeOf(const ASN1_TIME* t) {
    std::tm tm{};
    if (!TimeOf(t, tm)) return platform::TDateTime{};
    // tm counts years from 1900 and months from 0, so both are shifted into calendar values. An
    // unreadable time or a rejected encoding gives a default TDateTime.
    auto value = platform::EncodeDateTime(
        {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0});
    return value ? *value : platform::TDateTime{};
}

bool ValidAt(X509* cert, std::time_t nowUtc) {
    std::tm from{}, to{};
    if (!TimeOf(X509_get0_notBefore(cert), from) || !TimeOf(X509_get0_notAfter(cert), to))
        return false;
    // timegm reads the broken-down times as UTC, so they compare directly with the UTC now. Both
    // bounds are inclusive, and a certificate whose dates cannot be read is never valid.
    return timegm(&from) <= nowUtc && nowUtc <= timegm(&to);
}

// The certificate's serial number as its encoding holds it (a leading zero byte included).
std::vector<std::uint8_t> SerialBytes(X509* cert) {
    const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
    unsigned char* der = nullptr;
    // The DER form is a tag byte, a length and then the content bytes. A result of 2 or less has
    // no content byte, so the serial is returned empty.
    const int n = i2d_ASN1_INTEGER(serial, &der);
    std::vector<std::uint8_t> bytes;
    if (n <= 2) {
        OPENSSL_free(der);
        return bytes;
    }
    std::size_t pos = 1;  // tag
    std::size_t length = der[pos++];
    // Long-form length: the low seven bits count the length bytes that follow. Example: 81 14
    // means one length byte, giving a content length of 20.
    if (length & 0x80) {
        const std::size_t count = length & 0x7f;
        length = 0;
        for (std::size_t i = 0; i < count && pos < static_cast<std::size_t>(n); ++i)
            length = (length << 8) | der[pos++];
    }
    // A length that runs past the encoding leaves the result empty. Example: 02 02 00 FF gives the
    // bytes 00 FF.
    if (pos + length <= static_cast<std::size_t>(n)) bytes.assign(der + pos, der + pos + length);
    OPENSSL_free(der);
    return bytes;
}

// Case-insensitive order of combo texts, ASCII letters folded whatever the process locale.
bool ComboTextLess(const platform::ComboItem& a, const platform::ComboItem& b) {
    const auto fold = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    };
    // Used with stable_sort, so names that differ only in ASCII case keep the order the store gave
    // them. Bytes other than A to Z compare by their unsigned value.
    return std::lexicographical_compare(
        a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
        [&](char x, char y) {
            return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
        });
}

// ---------------------------------------------------------------------------------------------
// xmlsec

// A Base64 line length that no value reaches: xmlsec then writes every value on one line.
constexpr int kOneLine = 1 << 24;

// Cleared before each signing attempt, filled by CaptureXmlSecError and read by
// ThrowSignatureError. Being per thread, signings on different threads do not mix their messages.
thread_local std::string tLastXmlSecError;

void CaptureXmlSecError(const char* /*file*/, int /*line*/, const char* func,
                        const char* errorObject, const char* errorSubject, int reason,
                        const char* msg) {
    if (!tLastXmlSecError.empty()) return;  // the first error names the cause
    std::string text;
    // The reason code is looked up in xmlsec's own table, which ends at the first index whose
    // message is null, to get a readable text. When the code is not found, only the message,
    // subject or object text remains.
    for (xmlSecSize i = 0; xmlSecErrorsGetMsg(i) != nullptr; ++i) {
        if (xmlSecErrorsGetCode(i) == reason) {
            text = xmlSecErrorsGetMsg(i);
            break;
        }
    }
    if (msg && *msg) text += std::string(text.empty() ? "" : ": ") + msg;
    if (errorSubject && *errorSubject) text += std::string(" [") + errorSubject + "]";
    else if (errorObject && *errorObject) text += std::string(" [") + errorObject + "]";
    // When xmlsec gives nothing readable, the reporting function's name is better than an empty
    // message.
    if (text.empty() && func) text = func;
    tLastXmlSecError = text;
}

void InitXmlSec() {
    static std::once_flag once;
    static std::string failure;
    // call_once runs this setup a single time per process. A failure text stays in the static
    // string, so every later call throws the same error without trying the setup again.
    std::call_once(once, [] {
        xmlInitParser();
        platform::LoadCryptoProviders();
        if (xmlSecInit() < 0) {
            failure = "no se pudo iniciar xmlsec";
            return;
        }
        if (xmlSecCheckVersion() != 1) {
            failure = "la version de xmlsec no es compatible";
            return;
        }
        if (xmlSecOpenSSLAppInit(nullptr) < 0 || xmlSecOpenSSLInit() < 0) {
            failure = "no se pudo iniciar xmlsec con OpenSSL";
            return;
        }
        // The callback is installed only after every step succeeded, so a failed setup leaves
        // xmlsec's default error reporting in place.
        xmlSecErrorsSetCallback(CaptureXmlSecError);
    });
    if (!failure.empty()) throw std::runtime_error(failure);
}

using DocPtr = platform::XmlDocPtr;

struct KeyFree {
    // Deleter for std::unique_ptr, so a key is destroyed on every exit path, including thrown
    // errors.
    void operator()(xmlSecKey* k) const { xmlSecKeyDestroy(k); }
};

thread_local std::string tLastXmlError;

void CaptureXmlError(void* /*ctx*/, xmlErrorPtr error) {
    // Warnings are ignored and only the first error is kept, since later errors usually follow
    // from it.
    if (error && error->level >= XML_ERR_ERROR && tLastXmlError.empty()) {
        tLastXmlError = error->message ? error->message : "error de sintaxis";
        // Trailing white space is cut so the line number sits on the same line as the message.
        while (!tLastXmlError.empty() && std::isspace(static_cast<unsigned char>(tLastXmlError.back())))
            tLastXmlError.pop_back();
        tLastXmlError += " (linea " + std::to_string(error->line) + ")";
    }
}

// Parses UTF-8 text: no network, no DTD loading, no entity substitution.
DocPtr ParseDocument(const std::string& text) {
    tLastXmlError.clear();
    // The handler is set only around the parse and removed afterwards, so libxml errors from other
    // code never land in tLastXmlError.
    xmlSetStructuredErrorFunc(nullptr, CaptureXmlError);
    DocPtr doc = platform::ReadXmlMemory(text, nullptr, "UTF-8");
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw std::runtime_error("El documento a firmar no es XML valido: " +
                                 (tLastXmlError.empty() ? std::string("sin elemento raiz")
                                                        : tLastXmlError));
    return doc;
}

bool IsBlankText(xmlNodePtr node) {
    // A text node with null or empty content also counts as blank.
    if (node->type != XML_TEXT_NODE) return false;
    for (const xmlChar* p = node->content; p && *p; ++p)
        if (!std::isspace(*p)) return false;
    return true;
}

// Removes the white-space text nodes that the template functions put between elements.
void RemoveBlankTexts(xmlNodePtr node) {
    for (xmlNodePtr child = node->children; child;) {
        // The next sibling is read before the node may be freed, so the walk can go on after the
        // unlink.
        xmlNodePtr next = child->next;
        if (IsBlankText(child)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            RemoveBlankTexts(child);
        }
        child = next;
    }
}

bool IsDSigElement(xmlNodePtr node, const char* name) {
    // Matches on local name and namespace URI, so any prefix is accepted.
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, Xml(name)) &&
           node->ns && xmlStrEqual(node->ns->href, xmlSecDSigNs);
}

// Base64 longer than 64 characters: a line feed, then lines of 64 characters each ended by a
// line feed. Shorter texts stay on one line.
void FormatBase64(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text;
    for (const xmlChar* p = content; p && *p; ++p)
        if (!std::isspace(*p)) text += static_cast<char>(*p);
    xmlFree(content);
    std::string formatted;
    if (text.size() > 64) {
        formatted = "\n";
        // Example: 100 characters give a line feed, a line of 64, a line of 36, each followed by a
        // line feed.
        for (std::size_t i = 0; i < text.size(); i += 64) formatted += text.substr(i, 64) + "\n";
    } else {
        formatted = text;
    }
    xmlNodeSetContent(node, Xml(formatted.c_str()));
}

void FormatSignatureTexts(xmlNodePtr node) {
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        // SignedInfo is skipped because its canonical form is already signed. Changing any text
        // inside it, such as DigestValue, would make the signature value wrong.
        if (IsDSigElement(child, "SignatureValue") || IsDSigElement(child, "X509Certificate"))
            FormatBase64(child);
        else if (!IsDSigElement(child, "SignedInfo"))
            FormatSignatureTexts(child);
    }
}

[[noreturn]] void ThrowSignatureError(const char* what) {
    // The OpenSSL error queue is cleared so stale entries do not reach later operations in the
    // same thread.
    ERR_clear_error();
    throw ESignatureError(std::string(what) +
                          (tLastXmlSecError.empty() ? "" : ": " + tLastXmlSecError));
}

// SHA-1 of the inclusive canonical form (without comments) of the whole document, in Base64.
std::string ReferenceDigest(xmlDoc* doc) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!sha || EVP_DigestInit_ex(sha.get(), EVP_sha1(), nullptr) != 1)
        ThrowSignatureError("No se pudo calcular el resumen SHA-1");
    // The canonical text goes straight into the hash through this output buffer, so the whole
    // document is never held as one string. A failed update returns -1, which makes the write
    // fail.
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(
        [](void* context, const char* buffer, int length) -> int {
            auto* ctx = static_cast<EVP_MD_CTX*>(context);
            return EVP_DigestUpdate(ctx, buffer, static_cast<std::size_t>(length)) == 1 ? length
                                                                                        : -1;
        },
        nullptr, sha.get(), nullptr);
    if (!out) ThrowSignatureError("No se pudo calcular el resumen SHA-1");
    tLastXmlError.clear();
    xmlSetStructuredErrorFunc(nullptr, CaptureXmlError);
    // A null node set and no inclusive namespace list canonicalize the whole document; 0 leaves
    // comments out.
    const int written = xmlC14NExecute(doc, nullptr, nullptr, XML_C14N_1_0, nullptr, 0, out);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // Closing flushes buffered output into the hash, so it must happen before EVP_DigestFinal_ex.
    // Both results are checked only after closing, so the buffer is freed either way.
    const int closed = xmlOutputBufferClose(out);
    if (written < 0 || closed < 0)
        throw ESignatureError("No se pudo canonicalizar el documento" +
                              (tLastXmlError.empty() ? std::string() : ": " + tLastXmlError));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    if (EVP_DigestFinal_ex(sha.get(), md, &mdLength) != 1)
        ThrowSignatureError("No se pudo calcular el resumen SHA-1");
    return platform::Base64(std::string_view(reinterpret_cast<const char*>(md), mdLength));
}

// The Signature template: SignedInfo with inclusive C14N 1.0, RSA-SHA1 and one Reference
// URI="" with the enveloped-signature transform and SHA-1; SignatureValue; KeyInfo with one
// X509Data when anything of the certificate is to be included. No prefix, no white space.
xmlNodePtr BuildSignatureTemplate(xmlDoc* doc, bool includeCertificate, bool includeIssuerSerial) {
    // Null namespace prefix and identifier: the Signature uses the default namespace and carries
    // no Id attribute.
    xmlNodePtr signature = xmlSecTmplSignatureCreateNsPref(doc, xmlSecTransformInclC14NId,
                                                           xmlSecTransformRsaSha1Id, nullptr, nullptr);
    if (!signature) ThrowSignatureError("No se pudo crear la firma");
    // Until the caller inserts it, the template belongs to no document, so a failure must free it
    // here or it would leak.
    auto fail = [&](const char* what) {
        xmlFreeNode(signature);
        ThrowSignatureError(what);
    };
    xmlNodePtr reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id,
                                                           nullptr, Xml(""), nullptr);
    if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId))
        fail("No se pudo crear la referencia de la firma");
    if (includeCertificate || includeIssuerSerial) {
        xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
        xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
        if (!x509Data) fail("No se pudo crear KeyInfo");
        if (includeIssuerSerial) {
            xmlNodePtr issuerSerial = xmlSecTmplX509DataAddIssuerSerial(x509Data);
            if (!issuerSerial || !xmlSecTmplX509IssuerSerialAddIssuerName(issuerSerial, nullptr) ||
                !xmlSecTmplX509IssuerSerialAddSerialNumber(issuerSerial, nullptr))
                fail("No se pudo crear X509IssuerSerial");
        }
        if (includeCertificate && !xmlSecTmplX509DataAddCertificate(x509Data))
            fail("No se pudo crear X509Certificate");
    }
    // The template helpers add white-space text between elements; removing it keeps the signed
    // SignedInfo free of blank text nodes.
    RemoveBlankTexts(signature);
    return signature;
}

// The private key with the signing certificate alone (never a CA of its file).
std::unique_ptr<xmlSecKey, KeyFree> SigningKey(const platform::Certificate& certificate) {
    std::unique_ptr<xmlSecKey, KeyFree> key(xmlSecKeyCreate());
    if (!key) ThrowSignatureError("No se pudo crear la clave");
    EVP_PKEY* pkey = certificate.PrivateKey();
    // The key data adopts one reference while the certificate keeps its own. When adoption fails,
    // the extra reference is released just below.
    EVP_PKEY_up_ref(pkey);
    xmlSecKeyDataPtr keyValue = xmlSecOpenSSLEvpKeyAdopt(pkey);
    if (!keyValue) {
        EVP_PKEY_free(pkey);
        ThrowSignatureError("No se pudo usar la clave privada");
    }
    // Once set, the key owns keyValue; only on failure must it be destroyed here.
    if (xmlSecKeySetValue(key.get(), keyValue) < 0) {
        xmlSecKeyDataDestroy(keyValue);
        ThrowSignatureError("No se pudo usar la clave privada");
    }
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(key.get(), xmlSecOpenSSLKeyDataX509Id);
    if (!x509) ThrowSignatureError("No se pudo usar el certificado");
    // Two separate copies are made because each adopt call takes ownership of the copy it is
    // given: one becomes the key's certificate, the other the listed certificate.
    X509* keyCert = X509_dup(certificate.Cert());
    if (xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, keyCert) < 0) {
        X509_free(keyCert);
        ThrowSignatureError("No se pudo usar el certificado");
    }
    X509* listed = X509_dup(certificate.Cert());
    if (xmlSecOpenSSLKeyDataX509AdoptCert(x509, listed) < 0) {
        X509_free(listed);
        ThrowSignatureError("No se pudo usar el certificado");
    }
    return key;
}

// The issuer's name (RFC 2253) and the serial number in decimal, into X509IssuerSerial.
void WriteIssuerSerial(xmlNodePtr keyInfo, X509* cert) {
    // The template left IssuerName and SerialNumber empty; they are filled only after
    // xmlSecKeyInfoNodeWrite has run.
    xmlNodePtr node = xmlSecFindNode(keyInfo, xmlSecNodeX509IssuerSerial, xmlSecDSigNs);
    xmlNodePtr name = node ? xmlSecFindChild(node, xmlSecNodeX509IssuerName, xmlSecDSigNs) : nullptr;
    xmlNodePtr number =
        node ? xmlSecFindChild(node, xmlSecNodeX509SerialNumber, xmlSecDSigNs) : nullptr;
    if (!name || !number) ThrowSignatureError("Plantilla de X509IssuerSerial incompleta");

    std::unique_ptr<BIO, decltype(&BIO_free)> mem(BIO_new(BIO_s_mem()), BIO_free);
    if (!mem || X509_NAME_print_ex(mem.get(), X509_get_issuer_name(cert), 0, XN_FLAG_RFC2253) < 0)
        ThrowSignatureError("No se pudo escribir el emisor del certificado");
    char* data = nullptr;
    // Memory BIO data is not terminated by a zero byte, so the returned length bounds the copy.
    const long length = BIO_get_mem_data(mem.get(), &data);
    const std::string issuer(data, static_cast<std::size_t>(length));
    xmlNodeAddContent(name, Xml(issuer.c_str()));  // escaped as text

    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(
        ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr), BN_free);
    // Example: serial bytes 01 00 give "256".
    char* decimal = serial ? BN_bn2dec(serial.get()) : nullptr;
    if (!decimal) ThrowSignatureError("No se pudo escribir el numero de serie del certificado");
    xmlNodeAddContent(number, Xml(decimal));
    OPENSSL_free(decimal);
}

// Keeps only the Signature among the document element's children while SignedInfo is
// canonicalized: its canonical form depends on SignedInfo and its ancestors alone, and the
// canonicalizer then does not walk the whole document again. The children come back in order.
class SignatureAlone {
public:
    SignatureAlone(xmlNodePtr root, xmlNodePtr signature) : root_(root), signature_(signature) {
        // All children are recorded before any unlinking, because unlinking changes the sibling
        // links being walked.
        for (xmlNodePtr c = root->children; c; c = c->next) children_.push_back(c);
        for (xmlNodePtr c : children_)
            if (c != signature) xmlUnlinkNode(c);
    }
    ~SignatureAlone() {
        // Precondition: the signature is a child of root, so it is also in children_. After this
        // unlink root has no children, and the loop rebuilds the list in its recorded order.
        xmlUnlinkNode(signature_);
        for (xmlNodePtr c : children_) {
            // Clearing the links first keeps no stale pointers from the unlinked state.
            c->parent = nullptr;
            c->next = c->prev = nullptr;
            // Link by hand: xmlAddChild would merge neighbouring text nodes.
            c->parent = root_;
            c->prev = root_->last;
            if (root_->last) root_->last->next = c;
            else root_->children = c;
            root_->last = c;
        }
    }
    SignatureAlone(const SignatureAlone&) = delete;
    SignatureAlone& operator=(const SignatureAlone&) = delete;

private:
    xmlNodePtr root_;
    xmlNodePtr signature_;
    std::vector<xmlNodePtr> children_;
};

// Canonicalizes SignedInfo and signs it with RSA-SHA1 through xmlsec; the value goes into
// SignatureValue.
void ComputeSignatureValue(xmlNodePtr root, xmlNodePtr signature, xmlSecKey* key) {
    xmlNodePtr signedInfo = xmlSecFindChild(signature, xmlSecNodeSignedInfo, xmlSecDSigNs);
    xmlNodePtr value = xmlSecFindChild(signature, xmlSecNodeSignatureValue, xmlSecDSigNs);
    if (!signedInfo || !value) ThrowSignatureError("Plantilla de firma incompleta");

    xmlSecTransformCtx ctx;
    if (xmlSecTransformCtxInitialize(&ctx) < 0)
        ThrowSignatureError("No se pudo crear el contexto de firma");
    // Finalizes the context on every exit, including each ThrowSignatureError below.
    struct Finalize {
        xmlSecTransformCtx* c;
        ~Finalize() { xmlSecTransformCtxFinalize(c); }
    } finalize{&ctx};

    if (!xmlSecTransformCtxCreateAndAppend(&ctx, xmlSecTransformInclC14NId))
        ThrowSignatureError("No se pudo preparar la canonicalizacion");
    // The transforms run in the order appended: canonicalization first, then the RSA-SHA1
    // signature over its output.
    xmlSecTransformPtr sign = xmlSecTransformCtxCreateAndAppend(&ctx, xmlSecTransformRsaSha1Id);
    if (!sign) ThrowSignatureError("No se pudo preparar RSA-SHA1");
    sign->operation = xmlSecTransformOperationSign;
    if (xmlSecTransformSetKey(sign, key) < 0) ThrowSignatureError("La clave no sirve para RSA-SHA1");

    int rc;
    {
        // The scope restores the document's children before any later throw; a throw inside the
        // scope restores them during unwinding.
        SignatureAlone alone(root, signature);
        // Selects the SignedInfo subtree; 1 keeps comments and 0 does not invert the set.
        xmlSecNodeSetPtr nodes = xmlSecNodeSetGetChildren(root->doc, signedInfo, 1, 0);
        if (!nodes) ThrowSignatureError("No se pudo seleccionar SignedInfo");
        rc = xmlSecTransformCtxXmlExecute(&ctx, nodes);
        xmlSecNodeSetDestroy(nodes);
    }
    if (rc < 0 || !ctx.result || ctx.status != xmlSecTransformStatusFinished)
        ThrowSignatureError("No se pudo calcular la firma");

    // Base64 is written on one line here; FormatSignatureTexts wraps it later.
    const std::string base64 = platform::Base64(std::string_view(
        reinterpret_cast<const char*>(xmlSecBufferGetData(ctx.result)), xmlSecBufferGetSize(ctx.result)));
    xmlNodeSetContent(value, Xml(base64.c_str()));
}

// True when the UTF-8 text holds a character above U+00FF: every such character starts with a
// byte of 0xC4 or more, and no other byte of UTF-8 reaches that value.
bool BeyondLatin1(const xmlChar* text) {
    // The null check lets absent names, prefixes and identifiers count as Latin-1.
    for (const xmlChar* p = text; p && *p; ++p)
        if (*p >= 0xC4) return true;
    return false;
}

[[noreturn]] void ThrowNotLatin1(const std::string& what, const xmlChar* name) {
    throw std::runtime_error("El documento a firmar no se puede escribir en ISO-8859-1: " + what +
                             " \"" + (name ? reinterpret_cast<const char*>(name) : "") +
                             "\" tiene caracteres fuera de ese juego");
}

void CheckNamespaces(xmlNsPtr ns) {
    for (; ns; ns = ns->next)
        if (BeyondLatin1(ns->prefix)) ThrowNotLatin1("el prefijo", ns->prefix);
}

// The signed document is written in ISO-8859-1, where a character above U+00FF can stand only
// as a character reference, and a reference means the character only in text and attribute
// values. A CDATA section holding such a character becomes a text node of the same characters,
// which has the same canonical form and so the same digest. A name, a processing instruction
// or an identifier of the document type holding one cannot be written: that is an error.
// (A comment is written with the reference as text; comments are not signed.)
void PrepareForLatin1(xmlDoc* doc, xmlNodePtr parent) {
    // Called with the document node, so top-level nodes and the DTD are visited too. Recursion
    // goes only into elements.
    for (xmlNodePtr node = parent->children; node;) {
        // The next sibling is saved first because a CDATA node may be replaced and freed.
        xmlNodePtr next = node->next;
        switch (node->type) {
            case XML_ELEMENT_NODE:
                if (BeyondLatin1(node->name)) ThrowNotLatin1("el elemento", node->name);
                CheckNamespaces(node->nsDef);
                // Only attribute names are checked, since attribute values can carry character
                // references.
                for (xmlAttrPtr a = node->properties; a; a = a->next)
                    if (BeyondLatin1(a->name)) ThrowNotLatin1("el atributo", a->name);
                PrepareForLatin1(doc, node);
                break;
            case XML_PI_NODE:
                if (BeyondLatin1(node->name) || BeyondLatin1(node->content))
                    ThrowNotLatin1("la instruccion de proceso", node->name);
                break;
            case XML_CDATA_SECTION_NODE:
                if (BeyondLatin1(node->content)) {
                    // The text node gets the CDATA's characters unchanged, so the serializer can
                    // write the characters outside Latin-1 as references.
                    xmlNodePtr text = xmlNewDocText(doc, node->content);
                    if (!text) throw std::bad_alloc();
                    xmlReplaceNode(node, text);
                    xmlFreeNode(node);
                }
                break;
            case XML_DTD_NODE: {
                auto* dtd = reinterpret_cast<xmlDtdPtr>(node);
                if (BeyondLatin1(dtd->name) || BeyondLatin1(dtd->ExternalID) ||
                    BeyondLatin1(dtd->SystemID))
                    ThrowNotLatin1("el tipo de documento", dtd->name);
                for (xmlNodePtr decl = dtd->children; decl; decl = decl->next) {
                    if (decl->type == XML_ENTITY_DECL) {
                        auto* entity = reinterpret_cast<xmlEntityPtr>(decl);
                        if (BeyondLatin1(entity->ExternalID) || BeyondLatin1(entity->SystemID))
                            ThrowNotLatin1("la entidad", entity->name);
                    }
                    if ((decl->type == XML_ELEMENT_DECL || decl->type == XML_ATTRIBUTE_DECL ||
                         decl->type == XML_ENTITY_DECL) &&
                        BeyondLatin1(decl->name))
                        ThrowNotLatin1("la declaracion", decl->name);
                }
                break;
            }
            default:
                break;
        }
        node = next;
    }
}

// Serializes in ISO-8859-1 (characters outside it as character references), without XML
// declaration, trimmed of blanks and control characters at both ends, lines joined by CR LF.
void SerializeDocument(xmlDoc* doc, std::size_t expectedSize, std::string& out) {
    out.clear();
    // Headroom for CR LF and references. Example: an input of 160000 bytes reserves 178192.
    out.reserve(expectedSize + expectedSize / 16 + 8192);
    xmlSaveCtxtPtr save = xmlSaveToIO(
        [](void* context, const char* buffer, int length) -> int {
            auto& text = *static_cast<std::string*>(context);
            const char* end = buffer + length;
            // Each line feed is turned into CR LF as it arrives, so line feeds at the edge of a
            // chunk are converted as well.
            for (const char* p = buffer; p < end;) {
                const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
                if (!eol) {
                    text.append(p, end);
                    break;
                }
                text.append(p, eol);
                text += "\r\n";
                p = eol + 1;
            }
            return length;
        },
        nullptr, &out, "ISO-8859-1", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    if (!save) throw std::runtime_error("No se puede escribir el documento firmado");
    const long written = xmlSaveDoc(save, doc);
    const int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0)
        throw std::runtime_error("No se puede escribir el documento firmado");

    // The end is trimmed first so the start scan stops at it; output made only of blanks becomes
    // empty.
    std::size_t last = out.size();
    while (last > 0 && static_cast<unsigned char>(out[last - 1]) <= ' ') --last;
    out.resize(last);
    std::size_t first = 0;
    while (first < last && static_cast<unsigned char>(out[first]) <= ' ') ++first;
    out.erase(0, first);
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Serial number conversions

std::string BytesToHexText(const std::vector<std::uint8_t>& bytes) {
    // Each byte gives two uppercase digits and a space, the last one included. Example: 0A FF
    // gives "0A FF ".
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0f];
        text += ' ';
    }
    return text;
}

std::string HexToBits(std::string_view hex) {
    static constexpr const char* kPatterns[16] = {
        "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
        "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
    std::string bits;
    bits.reserve(hex.size() * 4);
    // Example: "1F" gives "00011111". Any character that is not a hex digit throws
    // std::invalid_argument.
    for (char c : hex) {
        int value;
        if (c >= '0' && c <= '9') value = c - '0';
        else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        else throw std::invalid_argument(std::string("Digito hexadecimal invalido: ") + c);
        bits += kPatterns[value];
    }
    return bits;
}

std::string AddDecimalStrings(std::string_view a, std::string_view b) {
    // The result has a's width. Digits of b beyond that width are not read, and a carry out of the
    // top digit is dropped, so callers pass equal-width texts with headroom. Example: "0099" plus
    // "0001" gives "0100".
    std::string result(a.size(), '0');
    int carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t ia = a.size() - 1 - i;
        const int da = a[ia] - '0';
        const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        carry += da + db;
        result[ia] = static_cast<char>('0' + carry % 10);
        carry /= 10;
    }
    return result;
}

std::string BitsToDecimal(std::string_view bits) {
    // Sums the powers of two of the set bits in fixed-width decimal texts: 58 digits hold every
    // number below 2^191; longer bit strings widen the texts so the sum stays exact.
    const std::size_t width = std::max<std::size_t>(58, bits.size() * 302 / 1000 + 2);
    std::string sum(width, '0');
    std::string power(width, '0');
    power.back() = '1';
    // Walks from the last, least significant bit while power doubles each step. Example: "101"
    // adds 1, skips 2, adds 4, giving "5".
    for (std::size_t i = bits.size(); i-- > 0;) {
        if (bits[i] == '1') sum = AddDecimalStrings(sum, power);
        power = AddDecimalStrings(power, power);
    }
    const std::size_t firstDigit = sum.find_first_not_of('0');
    // With no set bit the sum is all zeros, and the result is "0".
    return firstDigit == std::string::npos ? "0" : sum.substr(firstDigit);
}

// Example: "0100" gives "256".
std::string SerialToDecimal(std::string_view hex) { return BitsToDecimal(HexToBits(hex)); }

std::string NameSlashForm(const X509_NAME* name) {
    std::string text;
    const int count = X509_NAME_entry_count(name);
    // Entries come in their stored order. Example: country AA then organization Bb give
    // "/C=AA/O=Bb".
    for (int i = 0; i < count; ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const ASN1_OBJECT* object = X509_NAME_ENTRY_get_object(entry);
        const int nid = OBJ_obj2nid(object);
        std::string type;
        switch (nid) {
            case NID_countryName: type = "C"; break;
            case NID_stateOrProvinceName: type = "ST"; break;
            case NID_localityName: type = "L"; break;
            case NID_organizationName: type = "O"; break;
            case NID_organizationalUnitName: type = "OU"; break;
            case NID_commonName: type = "CN"; break;
            case NID_name: type = "N"; break;
            case NID_givenName: type = "G"; break;
            case NID_surname: type = "S"; break;
            case NID_initials: type = "I"; break;
            case NID_title: type = "T"; break;
            case NID_pkcs9_emailAddress: type = "E"; break;
            case NID_serialNumber: type = "SN"; break;
            case NID_domainComponent: type = "DC"; break;
            default: {
                char oid[128];
                if (nid != NID_undef) {
                    // Unlisted known fields use OpenSSL's short name. Unknown ones use the dotted
                    // numeric form, since the last argument 1 asks for numbers. If both fail, the
                    // type is empty and the entry reads "/=value".
                    type = OBJ_nid2sn(nid);
                } else if (OBJ_obj2txt(oid, sizeof oid, object, 1) > 0) {
                    type = oid;
                }
            }
        }
        text += "/" + type + "=" + Utf8Of(X509_NAME_ENTRY_get_data(entry));
    }
    return text;
}

// -------------------------------------------------------------------------------------------------
// TX509Certificate

TX509Certificate::TX509Certificate() = default;

bool TX509Certificate::SelectByName(const std::string& name) {
    std::vector<platform::UnreadableCertificate> unreadable;
    // Same search, with the list of unreadable certificates dropped.
    return SelectByName(name, unreadable);
}

bool TX509Certificate::SelectByName(const std::string& name,
                                    std::vector<platform::UnreadableCertificate>& unreadable) {
    const std::vector<platform::Certificate> store = platform::OpenCertificateStore("MY", unreadable);
    const platform::Certificate* found = nullptr;
    for (const auto& candidate : store)
        if (CommonNameOf(candidate.Cert()) == name) found = &candidate;  // the last one wins
    // When nothing matches, Certificate and the loaded fields keep their previous values.
    if (!found) return false;
    // The certificate is copied out before the local store vector, which found points into, goes
    // away.
    Certificate = *found;
    LoadDetails();
    return true;
}

void TX509Certificate::FillCombo(platform::ComboItems& combo, bool onlyValid, bool onlyWithKey) {
    // The current time decides validity; FillComboAt takes a given time instead.
    FillComboAt(combo, onlyValid, onlyWithKey, std::time(nullptr));
}

namespace {

void FillComboFrom(const std::vector<platform::Certificate>& store, platform::ComboItems& combo,
                   bool onlyValid, bool onlyWithKey, std::time_t nowUtc) {
    // The combo is emptied first, so it lists only this store's matches.
    combo.Clear();
    for (const auto& candidate : store) {
        if (onlyValid && !ValidAt(candidate.Cert(), nowUtc)) continue;
        if (onlyWithKey && !candidate.HasPrivateKey()) continue;
        // Every item gets 0 as its value; items are told apart only by the common name.
        combo.Add(CommonNameOf(candidate.Cert()), 0);
    }
    std::stable_sort(combo.items.begin(), combo.items.end(), ComboTextLess);
}

}  // namespace

void TX509Certificate::FillComboAt(platform::ComboItems& combo, bool onlyValid,
                                   bool onlyWithKey, std::time_t nowUtc) {
    FillComboFrom(platform::OpenCertificateStore("MY"), combo, onlyValid, onlyWithKey, nowUtc);
}

void TX509Certificate::FillCombo(platform::ComboItems& combo, bool onlyValid, bool onlyWithKey,
                                 std::vector<platform::UnreadableCertificate>& unreadable) {
    FillComboFrom(platform::OpenCertificateStore("MY", unreadable), combo, onlyValid, onlyWithKey,
                  std::time(nullptr));
}

bool TX509Certificate::HasPrivateKey() const { return Certificate.HasPrivateKey(); }

void TX509Certificate::LoadDetails() {
    X509* cert = Certificate.Cert();
    // Without a certificate every field keeps its previous value.
    if (!cert) return;

    ValidFrom = DateTimeOf(X509_get0_notBefore(cert));
    ValidTo = DateTimeOf(X509_get0_notAfter(cert));

    const X509_NAME* subject = X509_get_subject_name(cert);
    FillNames(Subject, subject);
    Subject.FriendlyName = Certificate.FriendlyName();

    std::string hex = BytesToHexText(SerialBytes(cert));
    // The spaces from BytesToHexText are removed, leaving plain uppercase hex for both serial
    // fields and for the decimal conversion.
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    Subject.SerialNumber = hex;
    SerialHex = hex;
    SerialDecimal = SerialToDecimal(SerialHex);

    const X509_NAME* issuer = X509_get_issuer_name(cert);
    FillNames(Issuer, issuer);
    Issuer.FriendlyName = Issuer.CommonName;

    const std::string subjectText = NameSlashForm(subject);
    static constexpr std::string_view kTaxMark = "/SN=RUC";
    if (const auto at = subjectText.find(kTaxMark); at != std::string::npos)
        TaxNumber = subjectText.substr(at + kTaxMark.size(), 12);

    // The issuer's pairs in reverse order: /C=AA/O=Bb/CN=Cc gives CN=Cc,O=Bb,C=AA.
    Issuer.DistinguishedName.clear();
    std::string rest = NameSlashForm(issuer);
    // The leading slash is dropped so the first token is a field, not empty text.
    if (!rest.empty()) rest.erase(0, 1);
    for (;;) {
        const std::string piece = GetToken(rest, 1, '/', false);
        if (piece.empty()) break;
        Issuer.DistinguishedName =
            piece + (Issuer.DistinguishedName.empty() ? "" : ",") + Issuer.DistinguishedName;
        // Removes the field and the slash after it; min covers the last field, which has no slash
        // after it.
        rest.erase(0, std::min(rest.size(), piece.size() + 1));
    }
}

// -------------------------------------------------------------------------------------------------
// TX509Signer

TX509Signer::TX509Signer() = default;
TX509Signer::~TX509Signer() = default;

void TX509Signer::SetCertificate(TX509Certificate& certificate, bool includeCertificate,
                                 bool includeIssuerSerial) {
    // Only a pointer is kept, so the TX509Certificate must outlive every SignXML call made with
    // it.
    certificate_ = &certificate.Certificate;
    includeCertificate_ = includeCertificate;
    includeIssuerSerial_ = includeIssuerSerial;
}

xmlNodePtr TX509Signer::FindSignatureNode(xmlNodePtr node) {
    if (!node) return nullptr;
    xmlNodePtr found = nullptr;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        std::string name;
        // The prefix is joined to the local name, so "SIGNATURE" matches only an unprefixed
        // Signature element, in any letter case; "ds:Signature" does not match.
        if (child->ns && child->ns->prefix && (child->type == XML_ELEMENT_NODE))
            name = std::string(reinterpret_cast<const char*>(child->ns->prefix)) + ":";
        if (child->name) name += reinterpret_cast<const char*>(child->name);
        // Only direct children are searched, the namespace URI is not checked, and the last match
        // wins.
        if (platform::SameTextAscii(name, "SIGNATURE")) found = child;
    }
    return found;
}

std::string TX509Signer::StripXMLDeclaration(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // Requiring white space after "<?xml" keeps other processing instructions that begin with
    // those letters, such as "<?xml-stylesheet", unchanged.
    if (text.compare(start, 5, "<?xml") != 0 || start + 5 >= text.size() ||
        !std::isspace(static_cast<unsigned char>(text[start + 5])))
        return text;
    const std::size_t end = text.find("?>", start + 5);
    if (end == std::string::npos) return text;
    // Leading white space goes with the declaration, while whatever follows "?>", line breaks
    // included, is kept.
    return text.substr(end + 2);
}

bool TX509Signer::SignXML(const std::string& documentText, bool stripWhitespace,
                          std::string& signedText) {
    InitXmlSec();

    DocPtr doc = ParseDocument(
        stripWhitespace ? RemoveChar(RemoveChar(RemoveChar(documentText, '\t'), '\n'), '\r')
                        : documentText);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // An earlier Signature is removed before the digest, so the new signature never covers an
    // older one.
    if (xmlNodePtr old = FindSignatureNode(root)) {
        xmlUnlinkNode(old);
        xmlFreeNode(old);
    }
    // Done before the digest so the digest is taken over the final tree. Its errors are thrown
    // outside the try below and are never shown as a signing failure.
    PrepareForLatin1(doc.get(), reinterpret_cast<xmlNodePtr>(doc.get()));

    xmlNodePtr signature = nullptr;
    bool signedOk = false;
    try {
        if (!certificate_ || certificate_->IsEmpty())
            throw ESignatureError("No se ha indicado el certificado de firma");
        if (!certificate_->HasPrivateKey())
            throw ESignatureError("El certificado de firma no tiene clave privada");
        // Cleared here so the message quoted by a failure comes from this call.
        tLastXmlSecError.clear();

        // The reference's digest before the signature enters the document: the canonical form
        // of the whole document is then exactly what URI="" with the enveloped-signature
        // transform selects.
        const std::string digest = ReferenceDigest(doc.get());

        signature = BuildSignatureTemplate(doc.get(), includeCertificate_, includeIssuerSerial_);
        xmlNodeSetContent(xmlSecFindNode(signature, xmlSecNodeDigestValue, xmlSecDSigNs),
                          Xml(digest.c_str()));

        // The last element of the document element, before a closing white-space text.
        xmlNodePtr last = root->last;
        // Inserted with no white space of its own. Because the enveloped transform removes the
        // Signature, the document without it canonicalizes as when the digest was taken. Placing
        // it before a closing blank keeps that blank last.
        if (last && IsBlankText(last)) xmlAddPrevSibling(last, signature);
        else xmlAddChild(root, signature);

        std::unique_ptr<xmlSecKey, KeyFree> key = SigningKey(*certificate_);
        ComputeSignatureValue(root, signature, key.get());
        if (xmlNodePtr keyInfo = xmlSecFindChild(signature, xmlSecNodeKeyInfo, xmlSecDSigNs)) {
            xmlSecKeyInfoCtx writeCtx;
            if (xmlSecKeyInfoCtxInitialize(&writeCtx, nullptr) < 0)
                ThrowSignatureError("No se pudo escribir KeyInfo");
            writeCtx.mode = xmlSecKeyInfoModeWrite;
            // One Base64 line from xmlsec, which FormatSignatureTexts later splits into
            // 64-character lines.
            writeCtx.base64LineSize = kOneLine;
            writeCtx.keyReq.keyType = xmlSecKeyDataTypePublic;  // never the private key
            const int rc = xmlSecKeyInfoNodeWrite(keyInfo, key.get(), &writeCtx);
            xmlSecKeyInfoCtxFinalize(&writeCtx);
            if (rc < 0) ThrowSignatureError("No se pudo escribir KeyInfo");
            // Fills the empty issuer and serial nodes; it runs after the KeyInfo write, which does
            // not fill them.
            if (includeIssuerSerial_) WriteIssuerSerial(keyInfo, certificate_->Cert());
        }
        // Leaves no OpenSSL errors queued from a successful signing.
        ERR_clear_error();
        FormatSignatureTexts(signature);
        signedOk = true;
    } catch (const ESignatureError& e) {
        auto& boxes = platform::CurrentMessageBoxes();
        boxes.Show(platform::MessageKind::Information, "Exception class name = ESignatureError");
        boxes.Show(platform::MessageKind::Information, std::string("Exception message = ") + e.what());
        // Only ESignatureError is caught. After the messages, the document is serialized without
        // its Signature and false is returned.
        if (signature) {  // the document goes on unsigned
            xmlUnlinkNode(signature);
            xmlFreeNode(signature);
        }
    }

    // Runs on success and after a caught signing error; other exceptions leave signedText
    // untouched.
    SerializeDocument(doc.get(), documentText.size(), signedText);
    return signedOk;
}

}  // namespace foundation
