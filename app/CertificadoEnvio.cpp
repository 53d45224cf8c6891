#include "app/CertificadoEnvio.h"

#include "app/objetos.h"
#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "foundation/x509cert.h"

namespace app {

bool PrepararCertificadoFirma(const std::string& rut) {
    if (oFirmaPreparada) return true;
    const std::string nombre = foundation::ReadSetting("CERT" + rut);
    if (!oX509Certificate->SelectByName(nombre)) {
        // No certificate chosen yet: the message alone would end on an empty name.
        foundation::ShowError("No se encontro certificado Digital de " + nombre +
                              (nombre.empty() ? "\nElija el certificado de firma en Configuracion." : ""));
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

}  // namespace app
