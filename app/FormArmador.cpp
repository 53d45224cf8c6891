/*
 * Shipowner name dialog: the constructor hands the name edit, the OK and Cancel buttons, and a
 * getter for oArmador to TNameDialog. The destructor clears the global form pointer.
 */
#include "app/FormArmador.h"

#include "app/objetos.h"
#include "domain/b_Armador.h"
#include "ui_FormArmador.h"

#include <QLayout>

namespace app {

TfrmArmador* frmArmador = nullptr;

TfrmArmador::TfrmArmador(QWidget* parent) : TNameDialog(parent), ui_(std::make_unique<Ui::frmArmador>()) {
    ui_->setupUi(this);
    // Resizable, with the close box only.
    SetFixedDialogFrame(this);
    Setup(ui_->edtNombre, ui_->BitBtn1, ui_->BitBtn2, [] { return oArmador.get(); });
}

TfrmArmador::~TfrmArmador() {
    if (frmArmador == this) frmArmador = nullptr;
}

}  // namespace app
