#include "app/CertificadoEnvio.h"

#include "app/objetos.h"
#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "foundation/x509cert.h"
#include "platform/NumberText.h"

namespace app {

namespace {

std::string Ilegibles(const std::vector<platform::UnreadableCertificate>& ilegibles) {
    return ArchivosCertificadoIlegibles(ilegibles, "No se pudo leer este archivo de certificado:",
                                        "No se pudieron leer estos archivos de certificado:");
}

// The question asked before signing with the selected certificate while some files of the store
// could not be read.
std::string PreguntaFirma(const foundation::TX509Certificate& certificado,
                          const std::vector<platform::UnreadableCertificate>& ilegibles) {
    return Ilegibles(ilegibles) + "\n\nSe firmará con el certificado " + certificado.Subject.CommonName +
           " del archivo " + certificado.Certificate.FileName() + ", válido hasta " +
           platform::FormatDateTime("dd/mm/yyyy", certificado.ValidTo) + ".\n¿Desea firmar con él?";
}

}  // namespace

bool PrepararCertificadoFirma(const std::string& rut) {
    if (oFirmaPreparada) return true;
    const std::string nombre = foundation::ReadSetting("CERT" + rut);
    std::vector<platform::UnreadableCertificate> ilegibles;
    if (!oX509Certificate->SelectByName(nombre, ilegibles)) {
        // No certificate chosen yet: the message alone would end on an empty name.
        foundation::ShowError("No se encontro certificado Digital de " + nombre +
                              (nombre.empty() ? "\nElija el certificado de firma en Configuracion." : "") +
                              (ilegibles.empty() ? "" : "\n" + Ilegibles(ilegibles)));
        return false;
    }
    if (!oX509Certificate->HasPrivateKey()) {
        foundation::ShowError("Certificado no tiene clave privada" +
                              (ilegibles.empty() ? "" : "\n" + Ilegibles(ilegibles)));
        return false;
    }
    // A file that could not be read may hold a newer certificate of the same name (a renewal
    // exported with a password): the operator decides whether the one found is to sign.
    if (!ilegibles.empty() && !foundation::AskConfirm(PreguntaFirma(*oX509Certificate, ilegibles))) {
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
