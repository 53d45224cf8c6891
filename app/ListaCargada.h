#pragma once
// The rule of the dialogs that act on the lines "Buscar" loaded (the list editor and the senders
// to customs and to the port authority): the lines count as loaded only for the vessel name,
// voyage and type that "Buscar" loaded them for. Before "Buscar" has loaded them, and again as
// soon as any of the three selectors shows another item, the dialog's action shows this message,
// stays open and does nothing until "Buscar" loads the lines of the selection now shown.

namespace app {

inline constexpr const char* kListaNoCargada = "No se ha cargado barco";

}  // namespace app
