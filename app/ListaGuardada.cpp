/*
 * Builds text signatures of the list editor's rows and of a manifest's stored lines, and runs the
 * editor's save, asking the operator before it goes on. FirmaFilas covers the two lists, and
 * FirmaCargada adds the manifest's lines that neither list shows. FirmaListaGuardada reads the
 * stored lines through ContenedorDescarga the same way, so the two signatures can be compared.
 * GrabarDesdeEditor first settles an earlier save whose outcome was unknown. It then calls
 * GrabarListaDescarga again after each yes, with an updated expected signature or a new set of
 * accepted duplicate numbers.
 */
#include "app/ListaGuardada.h"

#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Manifiesto.h"

namespace app {
namespace {

// The row count goes before the rows, so the same rows split differently between the full and
// empty lists give different texts. For example, one row with caption "AB" and cells "1" and ""
// appends "1\n2:AB1:10:\n".
void Agregar(std::string& firma, const platform::ListItems& rows) {
    // Each text with its length before it: no two different lists give the same signature.
    const auto text = [&](const std::string& value) {
        firma += std::to_string(value.size());
        firma += ':';
        firma += value;
    };
    firma += std::to_string(rows.size());
    firma += '\n';
    for (const platform::ListItem& row : rows) {
        text(row.caption);
        for (const std::string& cell : row.subItems) text(cell);
        firma += '\n';
    }
}

}  // namespace

// The full list always goes first, so the editor's rows and the stored lines must be passed in the
// same order to compare equal.
std::string FirmaFilas(const platform::ListItems& llenos, const platform::ListItems& vacios) {
    std::string firma;
    Agregar(firma, llenos);
    Agregar(firma, vacios);
    return firma;
}

std::string FirmaCargada(domain::ContenedorDescarga& linea, int idManifiesto, const platform::ListItems& llenos,
                         const platform::ListItems& vacios) {
    std::string firma = FirmaFilas(llenos, vacios);
    platform::ListItems otras;
    // With an id of zero or less nothing is read, and the signature is that of the two lists
    // alone.
    if (idManifiesto > 0) linea.LlenarLineasFueraDeListas(otras, idManifiesto);
    // Without such lines the signature is that of the two lists alone.
    if (!otras.empty()) Agregar(firma, otras);
    return firma;
}

std::string FirmaListaGuardada(domain::ContenedorDescarga& linea, int idManifiesto) {
    platform::ListItems llenos;
    platform::ListItems vacios;
    // The list read with 1 becomes llenos and the one read with 0 becomes vacios, matching the
    // argument order of FirmaCargada.
    linea.LlenarLista(llenos, idManifiesto, 1);
    linea.LlenarLista(vacios, idManifiesto, 0);
    return FirmaCargada(linea, idManifiesto, llenos, vacios);
}

bool ListaSinCambios(ObjetosLista& objetos, int idManifiesto, const std::string& firmaEsperada,
                     ResultadoGrabacion& result) {
    // The manifest is reserved before its lines are read, so the comparison uses the lines read
    // after that call.
    objetos.manif.Reservar(idManifiesto);
    std::string firma = FirmaListaGuardada(objetos.linea, idManifiesto);
    if (firma == firmaEsperada) return true;
    result.estado = EstadoGrabacion::ListaCambiada;
    result.mensaje = kPreguntaListaCambiada;
    // The signature found goes back to the caller, which can retry with it as the expected one
    // once the operator agrees to replace those lines.
    result.firmaGuardada = std::move(firma);
    return false;
}

ResultadoGrabacion GrabarPreguntandoSiCambio(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                             platform::ListItems& llenos, platform::ListItems& vacios,
                                             const std::string& firmaCargada,
                                             const std::function<bool(const std::string&)>& preguntar) {
    // These are local copies because GrabarDesdeEditor takes both by reference; the caller's
    // signature is left untouched.
    std::string firma = firmaCargada;
    GrabacionIncierta incierta;
    return GrabarDesdeEditor(objetos, seleccion, llenos, vacios, firma, incierta, preguntar);
}

ResultadoGrabacion GrabarDesdeEditor(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                     platform::ListItems& llenos, platform::ListItems& vacios,
                                     std::string& firmaCargada, GrabacionIncierta& incierta,
                                     const std::function<bool(const std::string&)>& preguntar) {
    if (incierta.idManifiesto > 0) {
        // This is a copy taken before the call, because GrabacionInciertaHecha receives `incierta`
        // by reference and the comparisons below need the earlier values.
        const GrabacionIncierta anterior = incierta;
        if (GrabacionInciertaHecha(objetos, incierta)) {
            if (FirmaFilas(llenos, vacios) == anterior.filas) {
                // The result holds only the manifest id; nothing is written again.
                ResultadoGrabacion saved;
                saved.idManifiesto = anterior.idManifiesto;
                return saved;
            }
            // The loaded signature is replaced only while the selection still names that manifest.
            // Otherwise the old signature stays, and the save asks if the stored lines differ from
            // it.
            if (objetos.manif.ObtenerId(seleccion.nombreBarco, seleccion.viaje, seleccion.tipo) ==
                anterior.idManifiesto) {
                firmaCargada = FirmaListaGuardada(objetos.linea, anterior.idManifiesto);
            }
        }
    }
    // Only this copy changes after a yes. The caller's `firmaCargada` changes only in the case
    // above.
    std::string esperada = firmaCargada;
    NumerosDobles aceptados;
    // The loop ends on any result other than ListaCambiada or Repetidos, or when the operator
    // answers no. Each yes replaces either the expected signature or the accepted numbers, then
    // the save runs again.
    for (;;) {
        ResultadoGrabacion result =
            GrabarListaDescarga(objetos, seleccion, llenos, vacios, &esperada, &incierta, &aceptados);
        if (result.estado != EstadoGrabacion::ListaCambiada && result.estado != EstadoGrabacion::Repetidos) {
            return result;
        }
        // Yes: the lines found are the ones to replace, the numbers named the ones to keep once;
        // another change meanwhile asks again.
        if (!preguntar(result.mensaje)) return result;
        if (result.estado == EstadoGrabacion::ListaCambiada) {
            esperada = std::move(result.firmaGuardada);
        } else {
            aceptados = std::move(result.dobles);
        }
    }
}

}  // namespace app
