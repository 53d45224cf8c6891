#include "app/ListaGuardada.h"

#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Manifiesto.h"

namespace app {
namespace {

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

std::string FirmaFilas(const platform::ListItems& llenos, const platform::ListItems& vacios) {
    std::string firma;
    Agregar(firma, llenos);
    Agregar(firma, vacios);
    return firma;
}

std::string FirmaListaGuardada(domain::ContenedorDescarga& linea, int idManifiesto) {
    platform::ListItems llenos;
    platform::ListItems vacios;
    linea.LlenarLista(llenos, idManifiesto, 1);
    linea.LlenarLista(vacios, idManifiesto, 0);
    return FirmaFilas(llenos, vacios);
}

bool ListaSinCambios(ObjetosLista& objetos, int idManifiesto, const std::string& firmaEsperada,
                     ResultadoGrabacion& result) {
    objetos.manif.Reservar(idManifiesto);
    std::string firma = FirmaListaGuardada(objetos.linea, idManifiesto);
    if (firma == firmaEsperada) return true;
    result.estado = EstadoGrabacion::ListaCambiada;
    result.mensaje = kPreguntaListaCambiada;
    result.firmaGuardada = std::move(firma);
    return false;
}

ResultadoGrabacion GrabarPreguntandoSiCambio(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                             platform::ListItems& llenos, platform::ListItems& vacios,
                                             const std::string& firmaCargada,
                                             const std::function<bool(const std::string&)>& preguntar) {
    std::string esperada = firmaCargada;
    for (;;) {
        ResultadoGrabacion result = GrabarListaDescarga(objetos, seleccion, llenos, vacios, &esperada);
        if (result.estado != EstadoGrabacion::ListaCambiada) return result;
        // Yes: the lines found are the ones to replace; another change meanwhile asks again.
        if (!preguntar(result.mensaje)) return result;
        esperada = std::move(result.firmaGuardada);
    }
}

}  // namespace app
