#include "app/Application.h"

#include "platform/MessageBox.h"
#include "platform/Odbc.h"

#include <stdexcept>
#include <string>

namespace app {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

void ShowException(std::exception_ptr error) {
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const platform::odbc::OdbcError& e) {
        text = e.what();
        // Another program kept the embedded database's write lock past the wait.
        if (platform::odbc::IsDatabaseBusy(e)) {
            text = "La base de datos está en uso por otro programa y la operación no se pudo hacer. "
                   "Vuelva a intentarlo en unos momentos.\n\n" + text;
        }
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "Error desconocido";
    }
    try {
        platform::CurrentMessageBoxes().Show(platform::MessageKind::Error, text);
    } catch (...) {
        // A failing message box must not take the event loop down with it.
    }
}

}  // namespace app
