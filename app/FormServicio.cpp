/*
 * Sets up the "Servicio" name dialog from its generated form and hands its edit and buttons to
 * TNameDialog::Setup with a getter that reads oServicio on each call.
 */
#include "app/FormServicio.h"

#include "app/objetos.h"
#include "domain/b_Servicio.h"
#include "ui_FormServicio.h"

#include <QLayout>

namespace app {

TfrmServicio* frmServicio = nullptr;

TfrmServicio::TfrmServicio(QWidget* parent) : TNameDialog(parent), ui_(std::make_unique<Ui::frmServicio>()) {
    ui_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    Setup(ui_->edtNombre, ui_->BitBtn1, ui_->BitBtn2, [] { return oServicio.get(); });
}

TfrmServicio::~TfrmServicio() {
    if (frmServicio == this) frmServicio = nullptr;
}

}  // namespace app
