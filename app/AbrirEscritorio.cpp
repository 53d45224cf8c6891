/*
 * Opens a file or address with the desktop and shows an error box naming it when that fails. A
 * start that fails is reported at once. A nonzero status from the opener is posted to the
 * application's event loop, because its callback may run on another thread.
 */
#include "app/AbrirEscritorio.h"

#include "app/Application.h"
#include "foundation/Funciones.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace app {
namespace {

// Errors raised while showing the box go to ShowException instead of escaping into the opener's
// callback or the event loop.
void Avisar(const std::string& target) {
    try {
        foundation::ShowError(MensajeNoSeAbrio(target));
    } catch (...) {
        ShowException(std::current_exception());
    }
}

}  // namespace

std::string MensajeNoSeAbrio(const std::string& target) {
    const bool address = target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0;
    return std::string(address ? "No se pudo abrir la dirección" : "No se pudo abrir el archivo") + "\n" +
           target + "\n" + (address ? "Ábrala" : "Ábralo") + " a mano.";
}

void AbrirEnEscritorio(const std::string& target) {
    const bool started = platform::ShellOpen(target, [target](int status) {
        if (status == 0) return;
        // The opener's answer may come on another thread: the box is shown by the event loop.
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) return;
        QMetaObject::invokeMethod(application, [target] { Avisar(target); }, Qt::QueuedConnection);
    });
    if (!started) Avisar(target);
}

}  // namespace app
