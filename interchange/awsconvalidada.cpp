/*
 * Implements the destructors of the answer types and registers, once, the ListaConvalidadaSoapPort
 * interface and its answer types with the SOAP registries.
 */
#include "interchange/awsconvalidada.h"

#include <mutex>

#include "interchange/SoapRegistry.h"

namespace interchange {

// The arrays are emptied (messages before values) before the base class goes.
Mensaje::~Mensaje() { Valores.clear(); }

Resultado::~Resultado() {
    // Clearing destroys every owned Mensaje, each with its own Valores, before the result's
    // Valores are destroyed.
    Mensajes.clear();
    Valores.clear();
}

void RegistrarListaConvalidada() {
    static std::once_flag once;
    // call_once lets repeated or concurrent calls register only once; other callers wait until the
    // first registration has finished.
    std::call_once(once, [] {
        InvRegistry().RegisterInterface({"ListaConvalidadaSoapPort", "awsconvalidada", kListasConvalidadasNs,
                                         "utf-8", kListaConvalidadaAction, SoapInvokeStyle::Document,
                                         {{"Execute", {"Lista"}}}});
        TRemotableTypeRegistry& types = RemClassRegistry();
        types.RegisterXSClass("Valor", kListasConvalidadasNs, "Valor");
        types.RegisterXSClass("ArrayOfValor", kListasConvalidadasNs, "ArrayOfValor");
        types.RegisterXSClass("Mensaje", kListasConvalidadasNs, "Mensaje");
        types.RegisterXSClass("ArrayOfMensaje", kListasConvalidadasNs, "ArrayOfMensaje");
        types.RegisterXSClass("Resultado", kListasConvalidadasNs, "Resultado");
    });
}

}  // namespace interchange
