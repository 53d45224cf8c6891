#pragma once
// The name dialog "Servicio": one name, checked against oServicio.

#include "app/NameDialog.h"

#include <memory>

namespace Ui {
class frmServicio;
}

namespace app {

class TfrmServicio : public TNameDialog {
    Q_OBJECT
public:
    explicit TfrmServicio(QWidget* parent = nullptr);
    ~TfrmServicio() override;

    Ui::frmServicio* ui() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::frmServicio> ui_;
};

// The dialog's global form variable.
extern TfrmServicio* frmServicio;

}  // namespace app
