#pragma once
// The program's two SOAP registries: the invokable interfaces (name, namespace, encoding, SOAP
// action, invocation style, operations) and the remotable types (the XML type names of the
// answer types, in the order they were registered). Each service unit registers its entries
// once at start-up; the SOAP clients read them.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace interchange {

enum class SoapInvokeStyle { Default, Document, Rpc };

struct SoapOperation {
    std::string name;
    std::vector<std::string> parameters;  // in order
};

struct InvokableInterface {
    std::string name;
    std::string unit;           // the unit that declares it
    std::string nameSpace;
    std::string encoding;       // empty: none given
    std::string soapAction;     // "%operationName%" stands for the operation called
    SoapInvokeStyle style = SoapInvokeStyle::Default;
    std::vector<SoapOperation> operations;
};

struct RemotableType {
    std::string typeName;  // the class
    std::string nameSpace;
    std::string xmlName;   // the XML type name
};

class TInvokableRegistry {
public:
    // A second registration of the same interface name replaces the first.
    void RegisterInterface(const InvokableInterface& entry);
    std::optional<InvokableInterface> Find(const std::string& name) const;
    std::vector<InvokableInterface> Interfaces() const;  // in registration order
    // The interface's SOAP action for an operation ("%operationName%" replaced). Throws
    // std::logic_error when the interface is not registered.
    std::string SoapAction(const std::string& interfaceName, const std::string& operation) const;

private:
    mutable std::mutex mutex_;
    std::vector<InvokableInterface> entries_;
};

class TRemotableTypeRegistry {
public:
    // A second registration of the same class replaces the first in its place.
    void RegisterXSClass(const std::string& typeName, const std::string& nameSpace, const std::string& xmlName);
    std::vector<RemotableType> Types() const;  // in registration order
    std::optional<RemotableType> Find(const std::string& typeName) const;

private:
    mutable std::mutex mutex_;
    std::vector<RemotableType> entries_;
};

TInvokableRegistry& InvRegistry();
TRemotableTypeRegistry& RemClassRegistry();

// Registers the port authority's list service and the two signing services (each unit once,
// however often it is called). Start-up calls it before the main window opens.
void RegistrarServiciosSoap();

}  // namespace interchange
