/*
 * Registers IGetFirmaPortType once in the invokable registry, with no encoding given and the
 * default invocation style.
 */
#include "interchange/SoapFirmaQuelvar.h"

#include <mutex>

#include "interchange/SoapRegistry.h"

namespace interchange {

void RegistrarSoapFirmaQuelvar() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The action is the namespace, then "#", then the operation, so firmarArchivo posts with
        // kFirmaQuelvarNs + "#firmarArchivo". Crear_Parametros takes its two parameters in the
        // order listed.
        InvRegistry().RegisterInterface({"IGetFirmaPortType", "SoapFirmaQuelvar", kFirmaQuelvarNs, "",
                                         std::string(kFirmaQuelvarNs) + "#%operationName%",
                                         SoapInvokeStyle::Default,
                                         {{"firmarArchivo", {"inputFile"}},
                                          {"Crear_Parametros", {"inputFile", "password"}}}});
    });
}

}  // namespace interchange
