/*
 * Lists the manifests of one vessel name and voyage. Callers must call LlenarNombres to fill the
 * name combo, because the constructor does not. Choosing a name fills the voyage combo through
 * LlenarViajesDelNombre, and "Buscar" asks oManif for the rows and shows them with the two status
 * icons. The handlers dereference the globals oNombreBarco, oBarco and oManif, so those must exist
 * before any of them runs.
 */
#include "app/FormListaDeNavelos.h"

#include "app/Application.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "ui_FormListaDeNavelos.h"

#include <QComboBox>
#include <QStyle>
#include <QToolButton>

namespace app {

// Cleared by the destructor while it still points to that dialog.
TfrmListaManif* frmListaManif = nullptr;

TfrmListaManif::TfrmListaManif(QWidget* parent)
    : TDialog(parent), ui_(std::make_unique<Ui::frmListaManif>()) {
    ui_->setupUi(this);
    KeepSelectorWidth(ui_->cboNombreBarco, 30);
    KeepSelectorWidth(ui_->cboViaje, 10);
    // Turns the dialog into a plain top-level window.
    setWindowFlags(Qt::Window);
    // Image 0: the manifest's type differs from the call's; image 1: they agree.
    ImageList1 = ColorImages({QColor(220, 60, 40), QColor(40, 160, 60)});
    // Nine columns. Each row's caption fills "Barco" and its sub-items fill the rest in order.
    SetupListView(ui_->lista, {{"Barco", 150}, {"Viaje", 80}, {"Armador", 180}, {"Servicio", 150},
                               {"Fecha Estimada", 90}, {"CIEP", 80}, {"Tipo", 90}, {"ANP", 90},
                               {"Recinto", 170}});
    ShowGridLines(ui_->lista);
    ui_->btnBuscar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(ui_->cboNombreBarco, &QComboBox::activated, this,
            Guarded([this] { cboNombreBarcoChange(); }));
    connect(ui_->btnBuscar, &QToolButton::clicked, this, Guarded([this] { btnBuscarClick(); }));
}

TfrmListaManif::~TfrmListaManif() {
    if (frmListaManif == this) frmListaManif = nullptr;
}

void TfrmListaManif::LlenarNombres() {
    platform::ComboItems names;
    oNombreBarco->LlenarCombo(names);
    FillCombo(ui_->cboNombreBarco, names);
}

void TfrmListaManif::cboNombreBarcoChange() {
    LlenarViajesDelNombre(*oBarco, ui_->cboNombreBarco, ui_->cboViaje);
}

void TfrmListaManif::btnBuscarClick() {
    platform::ListItems rows;
    oManif->LlenarLista(rows, ComboText(ui_->cboNombreBarco), ComboText(ui_->cboViaje));
    // Each row's image index picks one of the two icons in ImageList1.
    FillList(ui_->lista, rows, ImageList1);
}

}  // namespace app
