#pragma once
// The signing set-up that both senders (customs and the port authority) run before they sign:
// the certificate named by the per-user setting "CERT" + the company tax number is selected
// in the user's store and handed to the global signer. Once it has succeeded it holds for the
// rest of the run, whichever sender did it.

#include <string>
#include <vector>

#include "platform/CertStore.h"

namespace app {

// True when the global signer holds the configured certificate (set up now or earlier in this
// run). Otherwise shows why ("No se encontro certificado Digital de " + the name, pointing at
// "Configuracion" when no certificate was chosen, or
// "Certificado no tiene clave privada") and answers false; the caller then closes its dialog.
// Files of the store that cannot be read (a password, damage) are passed over; they are named
// after either message, as the chosen certificate may be in one of them. When the certificate
// is found but some files could not be read, the operator is asked first whether to sign with
// it: those files, then the certificate's name, its file in the store and the last day of its
// validity (dd/mm/yyyy, UTC); No answers false, as a refusal above does.
bool PrepararCertificadoFirma(const std::string& rut);

// The store's files that could not be read, one line each ("\n" + file + ": " + why + "."),
// after a heading that says "this file" or "these files".
std::string ArchivosCertificadoIlegibles(const std::vector<platform::UnreadableCertificate>& unreadable,
                                         const std::string& unoDice, const std::string& variosDicen);

}  // namespace app
