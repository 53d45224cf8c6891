#pragma once
// The container list of one manifest held in memory, as the senders to the port authority and
// to customs and the cost calculation use it, with the documents built from it.

#include <memory>
#include <string>
#include <vector>

#include "domain/RowClass.h"
#include "platform/DateTime.h"

namespace domain {

class ContenedorDescarga;

// One container line as the senders need it.
class TContenedor {
public:
    int id = 0;
    std::string numero;
    std::string tamano;
    std::string codigoAnp;   // type code for the port authority (tipo_cont.cod_anp)
    std::string codigoTipo;  // type code for customs (tipo_cont.codigo)
    bool cargado = false;    // full container (indicador = 1)
    std::string precinto01, precinto02, precinto03;
    bool numerado = false;  // registered with customs
    double pesobruto = 0.0;
    std::string operacion;  // pending customs operation: "A", "M", "B" or empty
    int transito = 0;
    std::string pol, pod, fdest;
    std::string imo;
    std::string codigoimo;
    std::string observacion;
    double tara = 0.0;
    bool seleccionado = false;            // set by the customs sender
    platform::TDateTime fechaDescarga{};  // set by the customs sender

    // "MTY" for an empty container, "TRS" for a full one in transit, else "H/H".
    std::string Estado() const;
};

class ListaCnt : public RowClass {
public:
    ListaCnt(const std::string& databaseName, ContenedorDescarga& lineas);
    ListaCnt(foundation::TADOConnectionEx& connection, ContenedorDescarga& lineas);

    TContenedor& Agregar();
    TContenedor& Contenedor(int position);
    const TContenedor& Contenedor(int position) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

    // Replaces the items by the lines of the manifest in number order. The lines are read first,
    // then their type codes are looked up once per distinct size-type code.
    void Cargar(int manifiesto);

    // Rows of the port-authority sender.
    void LlenarListaAnp(platform::ListItems& lista) const;
    // Rows of the customs sender, ticked where an operation is pending; an unregistered line
    // gets the pending operation "A" in memory.
    void LlenarListaDna(platform::ListItems& lista);
    // Writes the customs state of one line of cntdescarga.
    void ActualizarOperacion(int id, bool numerado, const std::string& operacion);
    // Whether the line of that key is stored with that customs state (as ActualizarOperacion
    // writes it).
    bool TieneOperacion(int id, bool numerado, const std::string& operacion);
    // One item per container number, in list order, without keys.
    void LlenarCombo(platform::ComboItems& combo) const;

    // The "LISTAS" document for the port authority (CR LF after every line).
    std::string XMLListas(const std::string& operador, int tipoManifiesto,
                          const std::string& escala, const std::string& viaje,
                          const std::string& uniopVacios, const std::string& uniopLlenos) const;
    // One "ContenedorConvalidada" fragment per selected item; empty when none is selected.
    std::string XMLConvalidada() const;

private:
    ContenedorDescarga& lineas_;
    std::vector<std::unique_ptr<TContenedor>> items_;
};

// Element text of the documents: &, < and > escaped, everything else as it stands.
std::string TextoXML(const std::string& value);

}  // namespace domain
