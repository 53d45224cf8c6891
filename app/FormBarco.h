#pragma once
// The vessel-call dialog "Barco": vessel name, voyage, shipowner, service, estimated arrival,
// CIEP number, type, port-authority voyage and bonded area of one call.

#include "app/Dialogs.h"

#include <memory>
#include <optional>
#include <string>

namespace Ui {
class frmNavelos;
}

namespace domain {
class Barco;
}

namespace app {

// What the OK checks look at, in the dialog's terms.
struct NavelosEntrada {
    bool nombre = false;     // a vessel name is selected
    std::string viaje;
    bool armador = false;
    bool servicio = false;
    std::string fecha;       // the arrival as typed, unfilled places as blanks ("  /  /    ")
    std::string numCiep;
    bool tipo = false;
    std::string viajeANP;
    bool recinto = false;
};

// The OK checks in their order; the first that fails, with its message and control.
std::optional<CheckFailure> CheckNavelos(const NavelosEntrada& entrada);

class TfrmNavelos : public TDialog {
    Q_OBJECT
public:
    explicit TfrmNavelos(QWidget* parent = nullptr);
    ~TfrmNavelos() override;

    Ui::frmNavelos* ui() const { return ui_.get(); }

    // Fills the shipowners, the services and the vessel names, in this order.
    void LlenarCombos();
    // The values of the dialog as the checks see them.
    NavelosEntrada Entrada() const;
    // Reads the dialog into the vessel call: shipowner, service, CIEP number, bonded area,
    // port-authority voyage, arrival and type; with `nombreYViaje` also vessel name and voyage.
    void LeerEn(domain::Barco& barco, bool nombreYViaje) const;
    // Prefills the dialog from a loaded vessel call (the change flow).
    void MostrarBarco(domain::Barco& barco);

    void FormCreate();
    void BitBtn1Click();

private:
    std::unique_ptr<Ui::frmNavelos> ui_;
};

extern TfrmNavelos* frmNavelos;

}  // namespace app
