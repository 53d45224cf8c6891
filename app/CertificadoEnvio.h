#pragma once
// The signing set-up that both senders (customs and the port authority) run before they sign:
// the certificate named by the per-user setting "CERT" + the company tax number is selected
// in the user's store and handed to the global signer. Once it has succeeded it holds for the
// rest of the run, whichever sender did it.

#include <string>

namespace app {

// True when the global signer holds the configured certificate (set up now or earlier in this
// run). Otherwise shows why ("No se encontro certificado Digital de " + the name, pointing at
// "Configuracion" when no certificate was chosen, or
// "Certificado no tiene clave privada") and answers false; the caller then closes its dialog.
bool PrepararCertificadoFirma(const std::string& rut);

}  // namespace app
