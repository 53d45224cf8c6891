#pragma once
// The name dialog "Nombre de Barco": one name, checked against oNombreBarco.

#include "app/NameDialog.h"

#include <memory>

namespace Ui {
class frmNombreBarco;
}

namespace app {

class TfrmNombreBarco : public TNameDialog {
    Q_OBJECT
public:
    explicit TfrmNombreBarco(QWidget* parent = nullptr);
    ~TfrmNombreBarco() override;

    Ui::frmNombreBarco* ui() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::frmNombreBarco> ui_;
};

// The dialog's global form variable.
extern TfrmNombreBarco* frmNombreBarco;

}  // namespace app
