#pragma once
// The customs-validated list without its widgets: the rows the operator types (number, two
// seals, full or empty), the state of each row against the manifest's lines and the container
// master table, the correction of a row whose line is missing, and the storing of the seals
// when the list is accepted.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/LineaDescargaDatos.h"
#include "platform/Items.h"

namespace domain {
class ContenedorDescarga;
class MaestroCNT;
class manif;
}  // namespace domain

namespace app {

// The state of a row: the index of its picture in the list's image list.
enum EstadoConvalidada : int {
    kCntCorrecto = 3,          // "CNT Correcto": the manifest's line has both seals, or corrected
    kCntNoExiste = 4,          // "Contenedor No Existe": neither a line nor a master record
    kPrecintosDiferentes = 5,  // "Precintos diferentes": the line has other seals
    kCntNoEnLista = 6,         // "CNT no en lista": no line, but a master record
};

// The pictures of the image list and the legend.
inline constexpr int kImagenesConvalidada = 7;

// One typed entry of the list.
struct FilaConvalidada {
    std::string numero;     // as typed: 13 characters with the hyphens
    std::string precinto1;  // without blanks around, in upper case
    std::string precinto2;
    bool cargado = true;  // "CAR" when full, "VAC" when empty
    int estado = kCntCorrecto;
    friend bool operator==(const FilaConvalidada&, const FilaConvalidada&) = default;
};

// The list row of an entry (caption the number; seal 1, seal 2, "CAR"/"VAC"; picture the
// state) and back.
platform::ListItem ItemConvalidada(const FilaConvalidada& fila);
FilaConvalidada FilaDeItemConvalidada(const platform::ListItem& item);

// A seal as the row keeps it: blanks around removed, letters in upper case.
std::string PrecintoTecleado(std::string_view texto);

// The number is complete: 13 characters, none of them a blank.
bool NumeroCompleto(std::string_view numero);
// The owner code or the serial still has a blank: the number cannot be checked. (A blank check
// digit is no such gap: it reads 0.)
bool NumeroSinCompletar(std::string_view numero);

// The state of an entry from what the look-ups found. The stored seals are compared with the
// typed ones exactly, letter case included.
int EstadoSegun(bool lineaEncontrada, const std::string& guardado1, const std::string& guardado2,
                const FilaConvalidada& fila, bool enMaestro);

// The check of one entry: the manifest's line of that number, else the master record. Of
// several lines of the number the one the list editor's lists show is taken; numbers are
// compared as the list editor compares them (ContenedorDescarga::CargarPorNumeroPrefiriendoListas).
int JuzgarFila(domain::ContenedorDescarga& linea, domain::MaestroCNT& maestro,
               const FilaConvalidada& fila, int idManifiesto);

// "Aceptar": walks the rows from the first. A row in state 5 gets its seals and full/empty flag
// stored in its line (the one JuzgarFila judges it against) and becomes state 3; the walk stops
// at the first row that is not in state 3 then. What the walk stored is committed as one
// transaction; only after the commit do the stored rows change to state 3. A failure of the
// database rolls the whole walk back, leaves every row in its state and propagates.
struct ResultadoAceptar {
    std::optional<std::size_t> filaConError;  // the row the walk stopped at; none: all in state 3
};
ResultadoAceptar AceptarConvalidada(domain::ContenedorDescarga& linea, std::vector<FilaConvalidada>& filas,
                                    int idManifiesto);

// "Modificar": the fields the line dialog opens with for a row in state 6 (from the container's
// master record) or 4 (the typed number).
CamposLineaDescarga CamposCorreccion(domain::MaestroCNT& maestro, const FilaConvalidada& fila);

// "Modificar": the check the line dialog's "Aceptar" adds when it corrects a row. The tare and the
// weight must read as numbers ("." decimals, blanks around allowed, empty reads 0). The failure
// focuses the first of them that does not, in the dialog's order (tare, weight), and its message
// names each one, a line for each.
std::optional<ControlFallido> ValidarPesos(const CamposLineaDescarga& campos);

// A correction whose commit lost its answer and whose line could not be looked for yet: what it
// wrote, looked for before the next write of the dialog (CorreccionInciertaHecha).
struct CorreccionIncierta {
    int idLinea = 0;       // 0: nothing to look for
    std::string contenido;  // Contenido of the line written
    FilaConvalidada fila;   // the row it corrected, as it was then
};

// "Modificar" after the line dialog's OK: stores the line in the manifest and, for a row in state
// 4, a master record holding only the number, in one transaction. A weight or tare that is not a
// number (ValidarPesos) stores nothing and gives the message to show. A failure of the database
// stores nothing and propagates. On success the row is in state 3.
//
// The transaction first takes the manifest's row (`manifiestos`, on the line's connection), so
// that two workstations repairing one manifest store one after the other. When the manifest
// then holds a line of the number (compared as the entry compares it, JuzgarFila; lines neither
// list of the editor shows count too), nothing is stored: the row is judged again as a new entry
// is and the message to show says that the container is already there.
//
// When the answer to the commit is lost with the connection, the line is looked for under its
// key once the connection is back (the master record went in the same transaction: the line
// stands for both): holding every column it was written with, the correction is stored and ends
// as any other; otherwise nothing was stored and the error says so. While it cannot be looked
// for, the error says that it is not known whether it was saved, and `incierta` (when given)
// keeps what was written, to be looked for before the next write.
std::optional<std::string> GrabarCorreccion(domain::ContenedorDescarga& linea, domain::MaestroCNT& maestro,
                                            domain::manif& manifiestos, const CamposLineaDescarga& campos,
                                            FilaConvalidada& fila, int idManifiesto,
                                            CorreccionIncierta* incierta = nullptr);

// Looks for the line of a correction whose outcome was not known: true when it is stored as that
// correction wrote it. Afterwards there is nothing more to look for. While it cannot be read it
// throws, saying that it is still not known, and keeps `incierta`.
bool CorreccionInciertaHecha(domain::ContenedorDescarga& linea, CorreccionIncierta& incierta);

}  // namespace app
