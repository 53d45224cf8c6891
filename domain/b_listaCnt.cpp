/*
 * Loads the cntdescarga lines of one manifest into TContenedor items, filling their two type codes
 * through the referenced ContenedorDescarga. The items then feed the rows of the port-authority
 * and customs senders and the two XML documents built here. Documento builds these documents line
 * by line, and ActualizarOperacion and TieneOperacion write and check one line's customs state.
 */
#include "domain/b_listaCnt.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "domain/TextoPeso.h"
#include "domain/Utf8Text.h"
#include "domain/b_ContenedorDescarga.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"

namespace domain {
namespace {

std::string Recortar(const std::string& s) { return foundation::TrimBlanks(s); }

// Removes every occurrence of the character; for example, "UY MVD" with ' ' becomes "UYMVD".
std::string SinCaracter(std::string s, char c) {
    std::erase(s, c);
    return s;
}

// Accumulates document text, ending every line with CR LF; Elemento escapes only the value, so
// element names must already be valid XML.
class Documento {
public:
    void Linea(const std::string& text) {
        out_ += text;
        out_ += "\r\n";
    }
    void Elemento(const std::string& name, const std::string& value) {
        Linea("<" + name + ">" + TextoXML(value) + "</" + name + ">");
    }
    // Callable only on an rvalue, as in std::move(doc).Texto(), because the text is moved out
    // rather than copied.
    std::string Texto() && { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace

std::string TextoXML(const std::string& value) { return foundation::XmlText(value); }

// Fullness is tested first, so an empty container is "MTY" whatever its transit value.
std::string TContenedor::Estado() const {
    if (!cargado) return "MTY";
    if (transito == 1) return "TRS";
    return "H/H";
}

// Only a reference to the ContenedorDescarga is kept, so that object must outlive this list.
ListaCnt::ListaCnt(const std::string& databaseName, ContenedorDescarga& lineas)
    : RowClass(databaseName), lineas_(lineas) {}

ListaCnt::ListaCnt(foundation::TADOConnectionEx& connection, ContenedorDescarga& lineas)
    : RowClass(connection), lineas_(lineas) {}

TContenedor& ListaCnt::Agregar() {
    // Each item sits behind a unique_ptr, so references returned by Agregar and Contenedor stay
    // valid when the vector grows.
    items_.push_back(std::make_unique<TContenedor>());
    return *items_.back();
}

TContenedor& ListaCnt::Contenedor(int position) {
    // at() throws std::out_of_range for a bad position; a negative one becomes a huge size_t and
    // is refused the same way.
    return *items_.at(static_cast<std::size_t>(position));
}

const TContenedor& ListaCnt::Contenedor(int position) const {
    return *items_.at(static_cast<std::size_t>(position));
}

void ListaCnt::Cargar(int manifiesto) {
    items_.clear();
    // observacion and fechaDescarga are not read from the row; they keep their defaults until the
    // customs sender sets them.
    ForEachRow({"select * from cntdescarga", "where manifiesto=" + SqlInt(manifiesto),
                "order by numero"},
               [&] {
                   TContenedor& c = Agregar();
                   c.id = Field("id").AsInteger();
                   c.numero = Field("numero").AsString();
                   c.tamano = Field("tamano").AsString();
                   // A line counts as full, and later as registered, only when the stored value is
                   // exactly 1.
                   c.cargado = Field("indicador").AsLargeInt() == 1;
                   c.transito = Field("transito").AsInteger();
                   c.pol = Field("pol").AsString();
                   c.pod = Field("pod").AsString();
                   c.fdest = Field("fdest").AsString();
                   c.pesobruto = Field("pesobruto").AsFloat();
                   c.tara = Field("tara").AsFloat();
                   c.precinto01 = Field("precinto01").AsString();
                   c.precinto02 = Field("precinto02").AsString();
                   c.precinto03 = Field("precinto03").AsString();
                   c.imo = Field("imo").AsString();
                   c.seleccionado = false;
                   c.codigoimo = Field("CodigoImo").AsString();
                   c.numerado = Field("numerado").AsLargeInt() == 1;
                   c.operacion = Field("operacion").AsString();
               });
    // The query is closed before the type-code lookups, which run through lineas_ rather than this
    // object's query.
    Close();

    // The type codes, looked up once per size-type code of the list.
    std::map<std::string, std::pair<std::string, std::string>> codigos;
    // The map caches both codes per size-type code; for example, 30 items that share two codes
    // cost two CodigoAnp and two CodigoTipo lookups instead of 30 each.
    for (auto& item : items_) {
        auto found = codigos.find(item->tamano);
        if (found == codigos.end()) {
            found = codigos
                        .emplace(item->tamano, std::pair{lineas_.CodigoAnp(item->tamano),
                                                         lineas_.CodigoTipo(item->tamano)})
                        .first;
        }
        item->codigoAnp = found->second.first;
        item->codigoTipo = found->second.second;
    }
}

void ListaCnt::LlenarListaAnp(platform::ListItems& lista) const {
    lista.clear();
    lista.reserve(items_.size());
    for (const auto& c : items_) {
        platform::ListItem row;
        row.caption = c->numero;
        row.subItems = {c->cargado ? "Cargado" : "Vacio",
                        c->Estado(),
                        c->pol,
                        c->transito == 0 ? c->pod : c->fdest,
                        PesoDosDecimales(c->pesobruto),
                        c->precinto01,
                        c->precinto02,
                        c->codigoAnp};
        lista.push_back(std::move(row));
    }
}

// Not const, because an unregistered line gets the operation "A" stored in the item itself, which
// XMLConvalidada later sends.
void ListaCnt::LlenarListaDna(platform::ListItems& lista) {
    lista.clear();
    lista.reserve(items_.size());
    for (auto& c : items_) {
        std::string operacion;
        if (!c->numerado) {
            operacion = "Alta";
            c->operacion = "A";
        } else if (c->operacion == "A") {
            operacion = "Alta";
        } else if (c->operacion == "M") {
            operacion = "Modificacion";
        } else if (c->operacion == "B") {
            operacion = "Baja";
        }
        // A registered line with any other stored operation has nothing pending that this
        // system knows how to send: it shows no operation and stays unticked.
        platform::ListItem row;
        row.caption = c->numero;
        row.subItems = {c->cargado ? "Cargado" : "Vacio",
                        c->Estado(),
                        c->pol,
                        c->transito == 0 ? c->pod : c->fdest,
                        PesoDosDecimales(c->cargado ? c->pesobruto : c->tara),
                        c->precinto01,
                        c->precinto02,
                        c->codigoTipo,
                        c->imo,
                        c->codigoimo,
                        operacion};
        row.checked = !operacion.empty();
        lista.push_back(std::move(row));
    }
}

void ListaCnt::ActualizarOperacion(int id, bool numerado, const std::string& operacion) {
    // Sets the operation and the registered flag, stored as 1 or 0, in one statement; the row is
    // chosen by key alone.
    ExecLines({"update cntdescarga", "set operacion=" + Quote(operacion) + ",",
               numerado ? "numerado=1" : "numerado=0", "where id=" + SqlInt(id)});
}

bool ListaCnt::TieneOperacion(int id, bool numerado, const std::string& operacion) {
    // The && chain stops when no row is read, so the fields are read only from an opened row; the
    // query is closed in every case.
    const bool tiene = OpenLines({"select numerado, operacion from cntdescarga", "where id=" + SqlInt(id)}) &&
                       (Field("numerado").AsLargeInt() != 0) == numerado && Field("operacion").AsString() == operacion;
    Close();
    return tiene;
}

void ListaCnt::LlenarCombo(platform::ComboItems& combo) const {
    combo.Clear();
    for (const auto& c : items_) combo.Add(c->numero, 0);
}

std::string ListaCnt::XMLListas(const std::string& operador, int tipoManifiesto,
                                const std::string& escala, const std::string& viaje,
                                const std::string& uniopVacios,
                                const std::string& uniopLlenos) const {
    Documento doc;
    doc.Linea("<!DOCTYPE LISTAS SYSTEM \"listas.dtd\">");
    doc.Linea("<LISTAS>");
    doc.Linea("<ORDEN>");
    doc.Elemento("OPERUC", operador);
    // Manifest type 0 gives "81", type 1 gives "82", and any other type gives an empty element.
    doc.Elemento("TPOSER", tipoManifiesto == 0 ? "81" : tipoManifiesto == 1 ? "82" : "");
    doc.Elemento("ESCALA", escala);
    doc.Elemento("VIAJE", viaje);
    doc.Linea("<MOVIMIENTO>01</MOVIMIENTO>");
    doc.Linea("<CONTENEDORES>");
    for (const auto& c : items_) {
        doc.Linea("<CONTENEDOR>");
        doc.Elemento("CONTIPO", c->codigoAnp);
        // Three slices of the container number, of 4, 6 and 1 characters, taken from positions 1,
        // 6 and 13 as CharSlice counts them.
        doc.Elemento("CONMARCA", CharSlice(c->numero, 1, 4));
        doc.Elemento("CONNRO", CharSlice(c->numero, 6, 6));
        doc.Elemento("CONDIG", CharSlice(c->numero, 13, 1));
        if (c->cargado) {
            doc.Elemento("UNIOP", uniopLlenos);
            doc.Linea("<CONESTADO>C</CONESTADO>");
        } else {
            doc.Elemento("UNIOP", uniopVacios);
            doc.Linea("<CONESTADO>V</CONESTADO>");
        }
        doc.Elemento("CONTAM", CharSlice(c->tamano, 1, 2));
        // A full container reports gross plus tare and an empty one only its tare; for example,
        // gross 20000 and tare 2200 give 22200 to PesoEntero.
        doc.Elemento("CONPESO", PesoEntero(c->cargado ? c->pesobruto + c->tara : c->tara));
        doc.Elemento("CONPRE1", c->precinto01);
        doc.Elemento("CONPRE2", c->precinto02);
        doc.Elemento("CONPRE3", c->precinto03);
        doc.Elemento("CONIMO1", c->imo);
        doc.Linea("<CONIMO2></CONIMO2>");
        doc.Linea("<CONIMO3></CONIMO3>");
        doc.Linea("<CONOBS></CONOBS>");
        doc.Elemento("CONSTS", c->Estado());
        // Every space is removed from the origin and destination before they are written.
        doc.Elemento("CONORI", SinCaracter(c->pol, ' '));
        doc.Elemento("CONDES", SinCaracter(c->pod, ' '));
        doc.Linea("</CONTENEDOR>");
    }
    doc.Linea("</CONTENEDORES>");
    doc.Linea("</ORDEN>");
    doc.Linea("</LISTAS>");
    return std::move(doc).Texto();
}

// Writes no root element: the fragments are concatenated, and the caller places them inside its
// own document.
std::string ListaCnt::XMLConvalidada() const {
    Documento doc;
    int n = 0;
    for (const auto& c : items_) {
        if (!c->seleccionado) continue;
        // NUM counts only selected items, from 1; if the second and fifth items are selected, they
        // get NUM 1 and 2.
        ++n;
        doc.Linea("<ContenedorConvalidada NUM = '" + platform::FormatInt(n) + "'>");
        doc.Elemento("Identificador", Recortar(c->numero));
        doc.Elemento("Operacion", c->operacion);
        doc.Elemento("Situacion", c->cargado ? "C" : "V");
        doc.Elemento("TipoEnvio", "81");
        doc.Elemento("Tamanio", c->codigoTipo);
        doc.Elemento("Peso", PesoDosDecimales(c->cargado ? c->pesobruto : c->tara));
        doc.Elemento("Observacion", c->observacion);
        doc.Elemento("Origen", c->pol);
        doc.Elemento("Destino", c->pod);
        doc.Elemento("Status", c->Estado());
        // The date and the time are written separately and joined by "T".
        doc.Elemento("FechaDeDescarga", platform::FormatDateTime("yyyy-mm-dd", c->fechaDescarga) +
                                            "T" +
                                            platform::FormatDateTime("hh:nn:ss", c->fechaDescarga));
        doc.Elemento("Deposito", c->cargado ? "1683" : "1684");
        doc.Linea("<Calificador>CN</Calificador>");
        // The IMO block depends on imo being non-empty, but its identifier is codigoimo with every
        // '.' removed.
        if (!c->imo.empty()) {
            doc.Linea("<CodigosIMO>");
            doc.Linea("<CodigoIMO NUM = \"1\">");
            doc.Elemento("Identificador", SinCaracter(c->codigoimo, '.'));
            doc.Linea("</CodigoIMO>");
            doc.Linea("</CodigosIMO>");
        }
        if (!c->precinto01.empty() || !c->precinto02.empty()) {
            doc.Linea("<Precintos>");
            int k = 0;
            // Empty seals are skipped without using up a number, so a lone second seal gets NUM 1;
            // precinto03 is never sent here.
            for (const std::string* precinto : {&c->precinto01, &c->precinto02}) {
                if (precinto->empty()) continue;
                ++k;
                doc.Linea("<Precinto NUM = \"" + platform::FormatInt(k) + "\">");
                doc.Elemento("Identificador", *precinto);
                doc.Linea("</Precinto>");
            }
            doc.Linea("</Precintos>");
        }
        doc.Linea("</ContenedorConvalidada>");
    }
    return std::move(doc).Texto();
}

}  // namespace domain
