#include "app/CertificadoEnvio.h"

#include "app/objetos.h"
#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "foundation/x509cert.h"

namespace app {

bool PrepararCertificadoFirma(const std::string& rut) {
    if (oFirmaPreparada) return true;
    const std::string nombre = foundation::ReadSetting("CERT" + rut);
    std::vector<platform::UnreadableCertificate> ilegibles;
    if (!oX509Certificate->SelectByName(nombre, ilegibles)) {
        // No certificate chosen yet: the message alone would end on an empty name.
        foundation::ShowError("No se encontro certificado Digital de " + nombre +
                              (nombre.empty() ? "\nElija el certificado de firma en Configuracion." : "") +
                              (ilegibles.empty() ? ""
                                                 : "\n" + ArchivosCertificadoIlegibles(
                                                              ilegibles, "No se pudo leer este archivo de certificado:",
                                                              "No se pudieron leer estos archivos de certificado:")));
        return false;
    }
    if (!oX509Certificate->HasPrivateKey()) {
        foundation::ShowError("Certificado no tiene clave privada");
        return false;
    }
    oX509Signer->SetCertificate(*oX509Certificate, true, false);
    oFirmaPreparada = true;
    return true;
}

std::string ArchivosCertificadoIlegibles(const std::vector<platform::UnreadableCertificate>& unreadable,
                                         const std::string& unoDice, const std::string& variosDicen) {
    std::string text = unreadable.size() == 1 ? unoDice : variosDicen;
    for (const auto& file : unreadable) text += "\n" + file.fileName + ": " + file.reason + ".";
    return text;
}

}  // namespace app
