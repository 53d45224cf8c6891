/*
 * Sets up the generic "Seleccionar" picker from its generated form: fixed size, a kept width for
 * cboGenerico, and OK and Cancel bound with no checks of their own.
 */
#include "app/FormSeleccionarCombo.h"

#include "ui_FormSeleccionarCombo.h"

#include <QLayout>

namespace app {

TfrmSeleccionarCombo* frmSeleccionarCombo = nullptr;

TfrmSeleccionarCombo::TfrmSeleccionarCombo(QWidget* parent)
    : TDialog(parent), ui_(std::make_unique<Ui::frmSeleccionarCombo>()) {
    ui_->setupUi(this);
    KeepSelectorWidth(ui_->cboGenerico, 30);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    BindOkButton(ui_->BitBtn1);
    BindCancelButton(ui_->BitBtn2);
}

TfrmSeleccionarCombo::~TfrmSeleccionarCombo() {
    if (frmSeleccionarCombo == this) frmSeleccionarCombo = nullptr;
}

}  // namespace app
