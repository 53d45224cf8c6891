#pragma once
// Hands a file or an address to the desktop ("xdg-open"). When the desktop cannot open it (no
// opener, no program for that kind of file, a missing file) an error box names the file or the
// address, so that the operator can open it by hand. The box comes once the opener has given
// its answer; the caller does not wait for it.

#include <string>

namespace app {

// The text of that box.
std::string MensajeNoSeAbrio(const std::string& target);

void AbrirEnEscritorio(const std::string& target);

}  // namespace app
