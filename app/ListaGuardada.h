#pragma once
// Whether the stored lines of a manifest are still the ones the list editor loaded: another
// workstation may have saved the manifest since. The editor keeps a signature of the lists it
// loaded and the save compares it with the stored lines before it replaces them.

#include <functional>
#include <string>

#include "app/ListaDescargaGrabar.h"
#include "platform/Items.h"

namespace domain {
class ContenedorDescarga;
}

namespace app {

// A text that differs whenever any line of the two lists differs: every row, caption and
// cells, full rows first.
std::string FirmaFilas(const platform::ListItems& llenos, const platform::ListItems& vacios);

// The signature of the lines as "Buscar" loaded them: the rows of both lists and the manifest's
// lines that neither list shows (which the save keeps as they are), read now.
std::string FirmaCargada(domain::ContenedorDescarga& linea, int idManifiesto, const platform::ListItems& llenos,
                         const platform::ListItems& vacios);

// The signature of the manifest's stored lines, read as the editor reads them (FirmaCargada of
// the lists read now).
std::string FirmaListaGuardada(domain::ContenedorDescarga& linea, int idManifiesto);

// Within the save's transaction: takes the manifest and compares its stored lines with
// `firmaEsperada`. False (with `result` ListaCambiada, its message and the signature found)
// when they differ.
bool ListaSinCambios(ObjetosLista& objetos, int idManifiesto, const std::string& firmaEsperada,
                     ResultadoGrabacion& result);

// The question asked before the lines another workstation stored are replaced.
inline constexpr const char* kPreguntaListaCambiada =
    "Otro puesto modificó la lista de este manifiesto después de que usted la cargó.\n"
    "¿Reemplazar la lista guardada por la que está en pantalla?";

// Saves like GrabarListaDescarga when the stored lines are still those of `firmaCargada`;
// otherwise asks `preguntar` first and saves only on yes (No: ListaCambiada, nothing written).
// Numbers that would stand twice (NumerosDobles: repeated in the lists, or on a line that
// neither list shows) are asked about the same way (No: Repetidos, nothing written).
ResultadoGrabacion GrabarPreguntandoSiCambio(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                             platform::ListItems& llenos, platform::ListItems& vacios,
                                             const std::string& firmaCargada,
                                             const std::function<bool(const std::string&)>& preguntar);

// The save of "Aceptar": GrabarPreguntandoSiCambio, which first looks for an earlier save whose
// outcome was not known (`incierta`, kept by the editor between its saves). When that save
// stored its lines, they are the editor's own: with the rows unchanged since, the list is
// saved (Grabada, nothing written again); otherwise `firmaCargada` becomes the signature of
// those lines, so that the editor does not ask about them, and the rows are saved.
ResultadoGrabacion GrabarDesdeEditor(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                     platform::ListItems& llenos, platform::ListItems& vacios,
                                     std::string& firmaCargada, GrabacionIncierta& incierta,
                                     const std::function<bool(const std::string&)>& preguntar);

}  // namespace app
