#pragma once
// The save of the container list editor, as a function of the domain objects and the rows of
// its two lists: it deletes every line of the manifest and writes every row again, and creates
// a container master record for each number that has none, all in one transaction.

#include <string>
#include <utility>
#include <vector>

#include "platform/Items.h"

namespace domain {
class manif;
class Barco;
class ContenedorDescarga;
class MaestroCNT;
}  // namespace domain

namespace app {

// The global instances the save works with.
struct ObjetosLista {
    domain::manif& manif;
    domain::Barco& barco;
    domain::ContenedorDescarga& linea;
    domain::MaestroCNT& maestro;
};

// The three selectors of the editor.
struct SeleccionManifiesto {
    std::string nombreBarco;
    std::string viaje;
    int tipo = 0;  // 0 discharge, 1 load
};

enum class EstadoGrabacion {
    Grabada,        // every row written, the transaction committed
    SinManifiesto,  // no manifest for the selectors: nothing written
    PesoInvalido,   // a "Peso" or "Tara" cell is not a number or is negative: nothing written
    DatoLargo,      // a cell is longer than the column it is stored in: nothing written
    ListaCambiada,  // the stored lines are not the ones expected: nothing written
    Repetidos,      // numbers that would stand twice, not agreed to (NumerosDobles): nothing written
};

// The numbers a save keeps one line of although they stand more than once: in the two lists
// together, and on a list row and a line of the manifest that neither list shows. Each once, as
// stored (letter case and surrounding blanks aside).
struct NumerosDobles {
    std::vector<std::string> enListas;       // NumerosRepetidos
    std::vector<std::string> fueraDeListas;  // in the key order of those lines
    bool empty() const { return enListas.empty() && fueraDeListas.empty(); }
    bool operator==(const NumerosDobles&) const = default;
};

// The question asked before such a save: the numbers (up to twenty of each kind) and what the
// save does with them.
std::string PreguntaNumerosDobles(const NumerosDobles& dobles);

struct ResultadoGrabacion {
    EstadoGrabacion estado = EstadoGrabacion::Grabada;
    std::string mensaje;  // the error to show, or the question; empty when saved
    int idManifiesto = 0;
    std::string firmaGuardada;  // ListaCambiada: the stored lines as found (FirmaFilas)
    NumerosDobles dobles;       // Repetidos: the numbers found
};

// What a save did, to be looked for when the answer to its commit was lost with the connection;
// kept while it could not be looked for yet, and looked for before the next save
// (GrabarListaDescarga).
struct GrabacionIncierta {
    int idManifiesto = 0;                             // 0: nothing to look for
    std::vector<std::pair<int, std::string>> lineas;  // key and Contenido of each line written
    std::string filas;                                // FirmaFilas of the rows it saved
    // Key and number (as read) of each line outside the lists that a row replaced: deleted.
    std::vector<std::pair<int, std::string>> reemplazadas;
    std::vector<std::string> maestros;  // the numbers whose master record it created
};

// The port check before the save: the lines of "logcnt.txt" for the two lists (empty when every
// port is known). When no customs master connection is open the places cannot be checked and
// the check passes.
std::vector<std::string> VerificarPuertosListas(domain::ContenedorDescarga& linea,
                                                const platform::ListItems& llenos,
                                                const platform::ListItems& vacios);

// The container numbers that occur more than once in the two lists together (letter case and
// surrounding blanks aside, rows without a number left out), each once, in the order they first
// repeat. The save keeps one line per number, so the editor asks before saving such lists.
std::vector<std::string> NumerosRepetidos(const platform::ListItems& llenos,
                                          const platform::ListItems& vacios);

// Saves both lists into the manifest of the selectors: rows of `llenos` with indicador 1, then
// rows of `vacios` with indicador 0. Numbers are stored with their letters a-z upper-cased. A
// number that occurs more than once is stored once, with its last values. Lines that neither
// list shows stay as stored, but for those whose number a row holds: the row replaces them, so
// that the manifest keeps one line per number. A number that is empty (NULL read as empty) or
// only blanks and control characters names no container: it matches nothing, so the save
// neither asks about it nor replaces a line for it, and each row without a number is stored as
// a line of its own. With `aceptados` (the numbers the operator agreed to), a save that finds
// other such numbers (NumerosDobles) writes nothing and the result is Repetidos with the
// numbers found and the question to ask. Before anything is
// written, every weight that is not a non-negative number with "." decimals (PesoInvalido) and
// then every cell longer than its column (DatoLargo) is named in the message, with its container. F.DEST is stored trimmed, and emptied (in the row too) when the customs place
// table does not hold it; with no customs master connection it is kept. Any exception of the
// data layer rolls the whole save back, leaves the rows untouched and propagates.
//
// With `firmaEsperada`, the save first takes the manifest (another workstation saving it waits)
// and compares its stored lines with that signature (FirmaCargada of the lists as loaded); when
// they differ nothing is written and the result is ListaCambiada with the signature found.
//
// When the answer to the commit is lost with the connection, every effect of the save is looked
// for once the connection is back: the lines of the lists of the manifest are the lines this
// save wrote (keys and every column), none of the lines outside the lists that it replaced
// stands any more, and every master record it created is there. Only when all of it is found
// is the list stored and the result Grabada as after any save (a save that changed nothing
// writes the very lines it found, so the lines alone cannot tell); otherwise nothing was
// stored and the error says so. When they cannot be read (the server is still away), the error
// says that it is not known whether the list was saved, and `incierta` (when given) keeps what
// the save did for GrabarDesdeEditor to look for before the next save.
ResultadoGrabacion GrabarListaDescarga(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                       platform::ListItems& llenos, platform::ListItems& vacios,
                                       const std::string* firmaEsperada = nullptr,
                                       GrabacionIncierta* incierta = nullptr,
                                       const NumerosDobles* aceptados = nullptr);

// Looks for what a save whose outcome was not known (`incierta`) did: true when all of it is
// stored, as GrabarListaDescarga looks after a lost answer. Afterwards there is nothing more to
// look for. While it cannot be read it throws, saying that it is still not known, and keeps
// `incierta`.
bool GrabacionInciertaHecha(ObjetosLista& objetos, GrabacionIncierta& incierta);

}  // namespace app
