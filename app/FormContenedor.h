#pragma once
// "Contenedor": the master record of one container (tare, maximum weight, observation,
// manufacture date, shipowner), checked and saved by "Aceptar". The menu item "Completar Datos"
// picks the container first ("Seleccionar Contenedor").

#include <memory>

#include "app/Dialogs.h"

namespace Ui {
class frmContenedor;
}

namespace domain {
class Armador;
class MaestroCNT;
}  // namespace domain

namespace app {

// The global instances the container master dialogs work on.
struct ObjetosContenedor {
    domain::Armador& armador;
    domain::MaestroCNT& maestro;
};

// The dialogs' instances among the global objects; throws when start-up has not created them.
ObjetosContenedor ObjetosGlobalesContenedor();

class TfrmContenedor : public TDialog {
    Q_OBJECT
public:
    TfrmContenedor(domain::Armador& armador, domain::MaestroCNT& maestro, QWidget* parent = nullptr);
    ~TfrmContenedor() override;

    // Handlers.
    void FormCreate();
    void BitBtn1Click();

    // Shows the master record as it stands in the object: the number (not editable), the
    // shipowner, tare and maximum weight in "." decimals, the observation and, when there is
    // one, the manufacture date.
    void MostrarMaestro();

    std::unique_ptr<Ui::frmContenedor> ui;

private:
    domain::Armador& armador_;
    domain::MaestroCNT& maestro_;
};

// "Completar Datos": the picker, then the master record of the container picked or typed,
// which the master dialog saves itself.
void CompletarDatos(const ObjetosContenedor& objetos, QWidget* parent);

// The dialog's global form variable.
extern TfrmContenedor* frmContenedor;

}  // namespace app
