/*
 * Sets up the "Nombre de Barco" name dialog from its generated form and hands its name edit, OK
 * and Cancel buttons to TNameDialog::Setup, together with a getter for oNombreBarco.
 */
#include "app/FormNombreBarco.h"

#include "app/objetos.h"
#include "domain/b_NombreBarco.h"
#include "ui_FormNombreBarco.h"

#include <QLayout>

namespace app {

TfrmNombreBarco* frmNombreBarco = nullptr;

TfrmNombreBarco::TfrmNombreBarco(QWidget* parent) : TNameDialog(parent), ui_(std::make_unique<Ui::frmNombreBarco>()) {
    ui_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    // The lambda reads oNombreBarco each time it is called, not once at construction.
    Setup(ui_->edtNombre, ui_->BitBtn1, ui_->BitBtn2, [] { return oNombreBarco.get(); });
}

TfrmNombreBarco::~TfrmNombreBarco() {
    if (frmNombreBarco == this) frmNombreBarco = nullptr;
}

}  // namespace app
