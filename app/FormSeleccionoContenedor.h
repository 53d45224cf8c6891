#pragma once
// "Seleccionar Contenedor": picks a container of the master table by shipowner; the number can
// also be typed.

#include <memory>
#include <string>

#include "app/Dialogs.h"

namespace Ui {
class frmSeleccionoContenedor;
}

namespace domain {
class Armador;
class MaestroCNT;
}  // namespace domain

namespace app {

class TfrmSeleccionoContenedor : public TDialog {
    Q_OBJECT
public:
    TfrmSeleccionoContenedor(domain::Armador& armador, domain::MaestroCNT& maestro, QWidget* parent = nullptr);
    ~TfrmSeleccionoContenedor() override;

    // Handlers.
    void FormCreate();
    void cboArmadorChange();
    // Refills the container numbers by the client and shipowner chosen (none chosen: no filter
    // by it); until a shipowner is chosen the list stays empty.
    void FiltrarContenedores();

    // The container's text, chosen from the list or typed.
    std::string Contenedor() const;

    std::unique_ptr<Ui::frmSeleccionoContenedor> ui;

private:
    domain::Armador& armador_;
    domain::MaestroCNT& maestro_;
};

// The dialog's global form variable.
extern TfrmSeleccionoContenedor* frmSeleccionoContenedor;

}  // namespace app
