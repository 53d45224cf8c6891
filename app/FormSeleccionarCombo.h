#pragma once
// The generic picker "Seleccionar": one drop-down list whose label, caption and items the caller
// sets. It has no handlers of its own: "Aceptar" closes it with OK whether or not an item is
// chosen.

#include "app/Dialogs.h"

#include <memory>

namespace Ui {
class frmSeleccionarCombo;
}

namespace app {

class TfrmSeleccionarCombo : public TDialog {
    Q_OBJECT
public:
    explicit TfrmSeleccionarCombo(QWidget* parent = nullptr);
    ~TfrmSeleccionarCombo() override;

    Ui::frmSeleccionarCombo* ui() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::frmSeleccionarCombo> ui_;
};

extern TfrmSeleccionarCombo* frmSeleccionarCombo;

}  // namespace app
