#include "app/FormSeleccionarCombo.h"

#include "ui_FormSeleccionarCombo.h"

namespace app {

TfrmSeleccionarCombo* frmSeleccionarCombo = nullptr;

TfrmSeleccionarCombo::TfrmSeleccionarCombo(QWidget* parent)
    : TDialog(parent), ui_(std::make_unique<Ui::frmSeleccionarCombo>()) {
    ui_->setupUi(this);
    KeepSelectorWidth(ui_->cboGenerico, 30);
    BindOkButton(ui_->BitBtn1);
    BindCancelButton(ui_->BitBtn2);
}

TfrmSeleccionarCombo::~TfrmSeleccionarCombo() {
    if (frmSeleccionarCombo == this) frmSeleccionarCombo = nullptr;
}

}  // namespace app
