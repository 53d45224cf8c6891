#pragma once
// The name dialog "Armador": one name, checked against oArmador.

#include "app/NameDialog.h"

#include <memory>

namespace Ui {
class frmArmador;
}

namespace app {

class TfrmArmador : public TNameDialog {
    Q_OBJECT
public:
    explicit TfrmArmador(QWidget* parent = nullptr);
    ~TfrmArmador() override;

    Ui::frmArmador* ui() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::frmArmador> ui_;
};

// The dialog's global form variable.
extern TfrmArmador* frmArmador;

}  // namespace app
