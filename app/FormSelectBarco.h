#pragma once
// The vessel picker "Seleccione Barco": vessel name, voyage and type resolved to a manifest id.

#include "app/Dialogs.h"

#include <memory>
#include <optional>

namespace Ui {
class frmSelectBarco;
}

namespace app {

// The checks before the manifest look-up, in their order.
std::optional<CheckFailure> CheckSelectBarco(bool nombre, bool viaje, bool tipo);

class TfrmSelectBarco : public TDialog {
    Q_OBJECT
public:
    explicit TfrmSelectBarco(QWidget* parent = nullptr);
    ~TfrmSelectBarco() override;

    Ui::frmSelectBarco* ui() const { return ui_.get(); }

    // The manifest id resolved by "Aceptar"; 0 after creation.
    int ManifiestoSeleccionado = 0;

    void FormCreate();
    void cboNombreBarcoChange();
    void BitBtn1Click();

private:
    std::unique_ptr<Ui::frmSelectBarco> ui_;
};

extern TfrmSelectBarco* frmSelectBarco;

}  // namespace app
