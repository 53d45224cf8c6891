#pragma once
// The port authority's SOAP service for customs-validated lists: the interface
// ListaConvalidadaSoapPort with its one operation Execute, and the types of its answer. An
// object owns the elements of its arrays; empty slots are allowed and skipped.

#include <memory>
#include <string>
#include <vector>

namespace interchange {

// The base of the types the SOAP layer reads and writes by name.
class TRemotable {
public:
    virtual ~TRemotable() = default;
};

class Valor : public TRemotable {
public:
    std::string Nombre;
    std::string Valor;
};
using ArrayOfValor = std::vector<std::unique_ptr<interchange::Valor>>;

class Mensaje : public TRemotable {
public:
    ~Mensaje() override;
    std::string Texto;
    std::string Tipo;
    std::string Codigo;
    ArrayOfValor Valores;
};
using ArrayOfMensaje = std::vector<std::unique_ptr<Mensaje>>;

class Resultado : public TRemotable {
public:
    ~Resultado() override;
    bool Exito = false;
    std::string ExitoTipo;
    ArrayOfMensaje Mensajes;
    ArrayOfValor Valores;
};

// The service's namespace, and the SOAP action of its operations.
inline constexpr const char* kListasConvalidadasNs = "ListasConvalidadas";
inline constexpr const char* kListaConvalidadaAction = "ListasConvalidadasaction/ALISTACONVALIDADA.Execute";

class ListaConvalidadaSoapPort {
public:
    virtual ~ListaConvalidadaSoapPort() = default;
    // Sends the signed "LISTAS" document (UTF-8 text) and returns the service's answer; Exito
    // true means the list was accepted, otherwise Mensajes holds the service's messages.
    virtual std::unique_ptr<Resultado> Execute(const std::string& Lista) = 0;
};

// Registers the interface and the answer types (once, however often it is called).
void RegistrarListaConvalidada();

}  // namespace interchange
