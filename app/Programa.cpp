#include "app/Programa.h"

#include "app/Application.h"
#include "app/FormArmador.h"
#include "app/FormBooking.h"
#include "app/FormCambioPrecinto.h"
#include "app/FormCambioPrecintos.h"
#include "app/FormContenedor.h"
#include "app/FormConvalidada.h"
#include "app/FormLineaDescarga.h"
#include "app/FormListaDescarga.h"
#include "app/FormSeleccionoContenedor.h"
#include "app/FormListaDescargaConvalidad.h"
#include "app/FormSelectBarco.h"
#include "app/FormSeleccionarCombo.h"
#include "app/FormServicio.h"
#include "app/RunSwitches.h"
#include "app/Unit1.h"
#include "app/formEnvDna.h"
#include "app/objetos.h"
#include "app/tablas.h"
#include "foundation/DBobj.h"
#include "foundation/Obj_MapiMail.h"
#include "interchange/SoapRegistry.h"

#include <QStringList>

#include <string>

namespace app {

namespace {
// A creation handler that fails is shown in an error box and start-up goes on with the next
// dialog: nothing uses these instances.
template <class Dialog, class Make>
void Crear(std::vector<std::unique_ptr<QDialog>>& owned, Dialog*& global, Make make) {
    try {
        std::unique_ptr<Dialog> dialog = make();
        global = dialog.get();
        owned.push_back(std::move(dialog));
    } catch (...) {
        ShowException(std::current_exception());
    }
}

template <class Dialog>
void Crear(std::vector<std::unique_ptr<QDialog>>& owned, Dialog*& global, QWidget* owner) {
    Crear(owned, global, [owner] { return std::make_unique<Dialog>(owner); });
}
}  // namespace

std::vector<std::unique_ptr<QDialog>> CrearFormulariosIniciales(QWidget* owner) {
    std::vector<std::unique_ptr<QDialog>> owned;
    Crear(owned, frmSeleccionarCombo, owner);
    Crear(owned, frmArmador, owner);
    Crear(owned, frmServicio, owner);
    Crear(owned, frmListaDescarga,
          [owner] { return std::make_unique<TfrmListaDescarga>(ObjetosGlobalesEditor(), owner); });
    Crear(owned, frmContenedor, [owner] { return std::make_unique<TfrmContenedor>(*oArmador, *oMaestroCNT, owner); });
    Crear(owned, frmSeleccionoContenedor,
          [owner] { return std::make_unique<TfrmSeleccionoContenedor>(*oArmador, *oMaestroCNT, owner); });
    Crear(owned, frmLineaDescarga, [owner] {
        const ObjetosEditor objetos = ObjetosGlobalesEditor();
        return std::make_unique<TfrmLineaDescarga>(objetos.maestro, objetos.imo, owner);
    });
    Crear(owned, frmSelectBarco, owner);
    Crear(owned, frmConvalidada,
          [owner] { return std::make_unique<TfrmConvalidada>(ObjetosGlobalesConvalidada(), owner); });
    Crear(owned, frmCambioPrecinto, [owner] { return std::make_unique<TfrmCambioPrecinto>(*oContenedorDescarga, owner); });
    Crear(owned, frmBooking, owner);
    Crear(owned, frmCambioPrecintos,
          [owner] { return std::make_unique<TfrmCambioPrecintos>(ObjetosGlobalesConvalidada(), owner); });
    Crear(owned, frmListaDescargaConvalidad, owner);
    Crear(owned, frmEnvioDna, owner);
    return owned;
}

int Programa(int argc, char* argv[]) {
    TApplication application(argc, argv);
    InstallRunServices();
    // The SOAP registrations and the mail client are made before the main window.
    interchange::RegistrarServiciosSoap();
    foundation::CrearClienteCorreo();

    // The main window is created first and becomes the main form; it is shown later.
    auto mainWindow = std::make_unique<TForm1>();
    Form1 = mainWindow.get();

    Tt startup;
    t = &startup;
    // The global objects borrow the start-up form's connection and the global database
    // connections: they go first when the program ends, whatever way it ends.
    struct Teardown {
        ~Teardown() {
            LiberarObjetos();
            foundation::DBCarga().reset();
            foundation::DBAduana().reset();
        }
    } teardown;
    std::vector<std::string> parameters;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) parameters.push_back(arguments[i].toStdString());
    try {
        startup.FormCreate(parameters);
    } catch (...) {
        // Whatever start-up could not finish is shown and ends it like a failed connection.
        ShowException(std::current_exception());
        startup.fallo = true;
    }
    if (startup.codigoSalida != 0) return startup.codigoSalida;
    // After a recorded failure the program ends right after the message box: no dialog is
    // created, so none reaches a global object that does not exist.
    if (startup.terminar || startup.fallo) return 0;

    auto formularios = CrearFormulariosIniciales(mainWindow.get());
    mainWindow->showMaximized();
    ArrangeQuitWhenIdle(mainWindow.get());
    const int code = TApplication::exec();
    formularios.clear();
    mainWindow.reset();
    return code;
}

}  // namespace app
