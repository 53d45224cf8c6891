#include "app/FirmaEnvio.h"

#include <libxml/tree.h>

#include <filesystem>
#include <system_error>

#include "app/objetos.h"
#include "foundation/x509cert.h"
#include "platform/DrivePath.h"
#include "platform/Files.h"
#include "platform/XmlRead.h"

namespace app {

namespace {

constexpr const char* kDSigNs = "http://www.w3.org/2000/09/xmldsig#";

bool IsDSig(xmlNodePtr node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->prefix == nullptr &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)) &&
           xmlStrEqual(node->ns->href, reinterpret_cast<const xmlChar*>(kDSigNs));
}

}  // namespace

bool VolcadoActivado() {
    std::error_code error;
    return std::filesystem::exists(platform::MapDrivePath(kMarcaVolcado), error);
}

void Volcar(const char* windowsPath, const std::string& bytes) {
    platform::WriteFileAtomically(platform::MapDrivePath(windowsPath), bytes, 0600);
}

bool TieneFirma(const std::string& firmado) {
    // The document's own DTD reference is never fetched: no network, no DTD loading.
    const platform::XmlDocPtr doc = platform::ReadXmlMemory(firmado, nullptr, "ISO-8859-1");
    if (!doc) return false;
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr last = root ? xmlLastElementChild(root) : nullptr;
    if (!IsDSig(last, "Signature")) return false;
    for (xmlNodePtr child = last->children; child; child = child->next) {
        if (!IsDSig(child, "SignatureValue")) continue;
        xmlChar* value = xmlNodeGetContent(child);
        bool filled = false;
        for (const xmlChar* c = value; c && *c; ++c) {
            if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') filled = true;
        }
        xmlFree(value);
        return filled;
    }
    return false;
}

bool FirmarDocumento(const std::string& documento, std::string& firmado) {
    // The signer says when it failed (after its own boxes); the signature is looked for as well,
    // so that nothing unsigned leaves the program whatever the signer hands back.
    if (!oX509Signer->SignXML(documento, false, firmado)) return false;
    return TieneFirma(firmado);
}

}  // namespace app
