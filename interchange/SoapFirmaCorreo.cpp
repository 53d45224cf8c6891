/*
 * Registers the mail signing interface FirmaPortType once in the invokable registry. It uses
 * document style, and the SOAP action becomes "urn:" plus the operation, for example
 * "urn:decirHola".
 */
#include "interchange/SoapFirmaCorreo.h"

#include <mutex>

#include "interchange/SoapRegistry.h"

namespace interchange {

void RegistrarSoapFirmaCorreo() {
    static std::once_flag once;
    std::call_once(once, [] {
        InvRegistry().RegisterInterface({"FirmaPortType", "SoapFirmaCorreo", kFirmaCorreoNs, "UTF-8",
                                         "urn:%operationName%", SoapInvokeStyle::Document,
                                         {{"decirHola", {"nombre"}}, {"firmarArchivo", {"inputFile"}}}});
    });
}

}  // namespace interchange
