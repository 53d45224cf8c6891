/*
 * Keeps the program's two SOAP registries, each a vector guarded by its own mutex. Registering
 * replaces an entry of the same name in its place or appends a new one, and every read returns a
 * copy taken under the lock. SoapAction expands the action template of a registered interface, and
 * RegistrarServiciosSoap runs the three service registrars.
 */
#include "interchange/SoapRegistry.h"

#include <stdexcept>

#include "interchange/SoapFirmaCorreo.h"
#include "interchange/SoapFirmaQuelvar.h"
#include "interchange/awsconvalidada.h"

namespace interchange {

void TInvokableRegistry::RegisterInterface(const InvokableInterface& entry) {
    std::lock_guard lock(mutex_);
    for (auto& existing : entries_) {
        if (existing.name == entry.name) {
            // Overwriting in place keeps the entry's position in registration order.
            existing = entry;
            return;
        }
    }
    entries_.push_back(entry);
}

std::optional<InvokableInterface> TInvokableRegistry::Find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        if (entry.name == name) return entry;
    }
    return std::nullopt;
}

std::vector<InvokableInterface> TInvokableRegistry::Interfaces() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers iterate without holding the lock.
    return entries_;
}

std::string TInvokableRegistry::SoapAction(const std::string& interfaceName, const std::string& operation) const {
    // Find takes the lock itself. Taking it here as well would deadlock on the non-recursive
    // mutex.
    const auto entry = Find(interfaceName);
    if (!entry) throw std::logic_error("Interfaz SOAP no registrada: " + interfaceName);
    std::string action = entry->soapAction;
    static constexpr std::string_view kPlaceholder = "%operationName%";
    // The search resumes after the inserted text, so an operation name that itself contains the
    // placeholder is not expanded again. For example, "urn:%operationName%" with decirHola gives
    // "urn:decirHola".
    for (auto at = action.find(kPlaceholder); at != std::string::npos;
         at = action.find(kPlaceholder, at + operation.size())) {
        action.replace(at, kPlaceholder.size(), operation);
    }
    return action;
}

void TRemotableTypeRegistry::RegisterXSClass(const std::string& typeName, const std::string& nameSpace,
                                             const std::string& xmlName) {
    std::lock_guard lock(mutex_);
    for (auto& existing : entries_) {
        if (existing.typeName == typeName) {
            existing = {typeName, nameSpace, xmlName};
            return;
        }
    }
    entries_.push_back({typeName, nameSpace, xmlName});
}

std::vector<RemotableType> TRemotableTypeRegistry::Types() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::optional<RemotableType> TRemotableTypeRegistry::Find(const std::string& typeName) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        if (entry.typeName == typeName) return entry;
    }
    return std::nullopt;
}

TInvokableRegistry& InvRegistry() {
    // Built on first call with thread-safe initialisation, so any unit's start-up code can
    // register through it.
    static TInvokableRegistry registry;
    return registry;
}

TRemotableTypeRegistry& RemClassRegistry() {
    static TRemotableTypeRegistry registry;
    return registry;
}

void RegistrarServiciosSoap() {
    RegistrarListaConvalidada();
    RegistrarSoapFirmaCorreo();
    RegistrarSoapFirmaQuelvar();
}

}  // namespace interchange
