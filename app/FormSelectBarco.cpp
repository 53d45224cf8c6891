/*
 * The "Seleccione Barco" picker: FormCreate fills vessel names from oNombreBarco, and choosing a
 * name refills the voyages through oBarco. "Aceptar" runs CheckSelectBarco and then resolves name,
 * voyage and type to a manifest id through oManif, storing it in ManifiestoSeleccionado.
 */
#include "app/FormSelectBarco.h"

#include "app/Application.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "ui_FormSelectBarco.h"

#include <QComboBox>
#include <QLayout>

namespace app {

TfrmSelectBarco* frmSelectBarco = nullptr;

// The first missing field wins. E.g. name set and voyage missing gives "Debe especificar viaje."
// with control "cboViaje", whatever the type.
std::optional<CheckFailure> CheckSelectBarco(bool nombre, bool viaje, bool tipo) {
    if (!nombre) return CheckFailure{"Debe especificar nombre de barco.", "cboNombreBarco"};
    if (!viaje) return CheckFailure{"Debe especificar viaje.", "cboViaje"};
    if (!tipo) return CheckFailure{"Debe especificar tipo.", "tipo"};
    return std::nullopt;
}

TfrmSelectBarco::TfrmSelectBarco(QWidget* parent)
    : TDialog(parent), ui_(std::make_unique<Ui::frmSelectBarco>()) {
    ui_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    KeepSelectorWidth(ui_->cboNombreBarco, 30);
    KeepSelectorWidth(ui_->cboViaje, 10);
    KeepSelectorWidth(ui_->tipo, 12);
    // Starts with no type, so CheckSelectBarco fails on "tipo" until the user picks one.
    ui_->tipo->setCurrentIndex(-1);
    BindOkButton(ui_->BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(ui_->BitBtn2);
    connect(ui_->cboNombreBarco, &QComboBox::activated, this,
            Guarded([this] { cboNombreBarcoChange(); }));
    FormCreate();
}

TfrmSelectBarco::~TfrmSelectBarco() {
    if (frmSelectBarco == this) frmSelectBarco = nullptr;
}

void TfrmSelectBarco::FormCreate() {
    platform::ComboItems names;
    oNombreBarco->LlenarCombo(names);
    FillCombo(ui_->cboNombreBarco, names);
    // Reset so a fresh form reports no manifest.
    ManifiestoSeleccionado = 0;
}

void TfrmSelectBarco::cboNombreBarcoChange() {
    LlenarViajesDelNombre(*oBarco, ui_->cboNombreBarco, ui_->cboViaje);
}

void TfrmSelectBarco::BitBtn1Click() {
    if (const auto failure = CheckSelectBarco(ui_->cboNombreBarco->currentIndex() >= 0,
                                              ui_->cboViaje->currentIndex() >= 0,
                                              ui_->tipo->currentIndex() >= 0)) {
        // The failure names a control by objectName; findChild turns it into the widget to focus.
        Refuse(failure->message, findChild<QWidget*>(QString::fromStdString(failure->control)));
        return;
    }
    // The type is passed as its position in the tipo list, not as its text.
    ManifiestoSeleccionado = oManif->ObtenerId(ComboText(ui_->cboNombreBarco),
                                               ComboText(ui_->cboViaje), ui_->tipo->currentIndex());
    // A result below 1 is refused, and ManifiestoSeleccionado keeps that value.
    if (ManifiestoSeleccionado < 1) {
        Refuse("No se encuentra manifiesto para los datos ingresados.", ui_->tipo);
    }
}

}  // namespace app
