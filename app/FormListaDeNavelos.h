#pragma once
// "Lista de Manifiestos": the vessel calls with their manifests, filtered by vessel name and
// voyage.

#include "app/Dialogs.h"

#include <memory>

namespace Ui {
class frmListaManif;
}

namespace app {

class TfrmListaManif : public TDialog {
    Q_OBJECT
public:
    explicit TfrmListaManif(QWidget* parent = nullptr);
    ~TfrmListaManif() override;

    Ui::frmListaManif* ui() const { return ui_.get(); }

    void LlenarNombres();
    void cboNombreBarcoChange();
    void btnBuscarClick();

private:
    std::unique_ptr<Ui::frmListaManif> ui_;
    std::vector<QIcon> ImageList1;
};

extern TfrmListaManif* frmListaManif;

}  // namespace app
