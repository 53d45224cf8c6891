/*
 * Vessel-call dialog: Entrada builds a NavelosEntrada snapshot of the widgets, and CheckNavelos
 * runs the OK checks on it. On the first failure, the OK click refuses with that failure's message
 * and looks up its control by object name. The constructor fills only the bonded-area list;
 * LlenarCombos fills the shipowner, service and name lists. MostrarBarco prefills the dialog from
 * a stored call and locks the name, voyage and type. LeerEn writes the dialog back into a Barco,
 * including the name and voyage only when asked.
 */
#include "app/FormBarco.h"

#include "app/objetos.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/ob_recintos.h"
#include "platform/NumberText.h"
#include "ui_FormBarco.h"

#include <QComboBox>
#include <QLayout>

#include <stdexcept>

namespace app {

TfrmNavelos* frmNavelos = nullptr;

// The checks run in a fixed order and only the first failure is returned. Each control string must
// match a widget's object name, because the OK click finds the control with findChild.
std::optional<CheckFailure> CheckNavelos(const NavelosEntrada& e) {
    if (!e.nombre) return CheckFailure{"Debe seleccionar el nombre del barco", "cboNombreBarco"};
    if (TrimText(e.viaje).empty()) return CheckFailure{"Debe ingresar el numero de viaje", "edtViaje"};
    if (!e.armador) return CheckFailure{"Debe seleccionar el Armador", "cboArmador"};
    if (!e.servicio) return CheckFailure{"Debe seleccionar el Servicio", "cboServicio"};
    // An untouched mask holds only slashes and blanks, so this tells an empty field apart from a
    // partly typed or impossible date, which the next check rejects.
    if (e.fecha == "  /  /    ") return CheckFailure{"Debe ingresar una Fecha Estimada", "edtFecha"};
    // A date that does not exist is refused here, before anything is written.
    if (!ParseMaskedDate(e.fecha)) {
        return CheckFailure{"La Fecha Estimada no es una fecha valida", "edtFecha"};
    }
    if (TrimText(e.numCiep).empty()) return CheckFailure{"Debe ingresar el numero de CIEP", "edtNumCiep"};
    if (!e.tipo) return CheckFailure{"Debe seleccionar el Tipo de Barco", "cboTipo"};
    if (TrimText(e.viajeANP).empty()) {
        return CheckFailure{"Debe ingresar el numero del Viaje ANP", "edtViajeANP"};
    }
    if (!e.recinto) return CheckFailure{"Debe seleccionar Recinto de la Escala", "recintos"};
    return std::nullopt;
}

TfrmNavelos::TfrmNavelos(QWidget* parent) : TDialog(parent), ui_(std::make_unique<Ui::frmNavelos>()) {
    ui_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    for (QComboBox* selector : {ui_->cboNombreBarco, ui_->cboArmador, ui_->cboServicio}) {
        KeepSelectorWidth(selector, 30);
    }
    KeepSelectorWidth(ui_->recintos, 40);  // the bonded areas' names are longer
    KeepSelectorWidth(ui_->cboTipo, 12);
    // The dialog starts with no type selected, so the type check fails until the operator picks
    // one.
    ui_->cboTipo->setCurrentIndex(-1);
    SetupDateEdit(ui_->edtFecha);
    // The widths of the columns the texts are stored in.
    ui_->edtViaje->setMaxLength(6);
    ui_->edtNumCiep->setMaxLength(8);
    ui_->edtViajeANP->setMaxLength(3);
    BindOkButton(ui_->BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(ui_->BitBtn2);
    FormCreate();
}

TfrmNavelos::~TfrmNavelos() {
    if (frmNavelos == this) frmNavelos = nullptr;
}

void TfrmNavelos::FormCreate() {
    platform::ComboItems areas;
    oRecintos->LlenarCombo(areas, 0, false);
    FillCombo(ui_->recintos, areas);
}

void TfrmNavelos::LlenarCombos() {
    platform::ComboItems items;
    oArmador->LlenarCombo(items);
    FillCombo(ui_->cboArmador, items);
    items.Clear();
    oServicio->LlenarCombo(items);
    FillCombo(ui_->cboServicio, items);
    items.Clear();
    oNombreBarco->LlenarCombo(items);
    FillCombo(ui_->cboNombreBarco, items);
}

NavelosEntrada TfrmNavelos::Entrada() const {
    NavelosEntrada e;
    // A combo with no selection has index -1, so only an actual selection counts, whatever text
    // the combo shows.
    e.nombre = ui_->cboNombreBarco->currentIndex() >= 0;
    e.viaje = ui_->edtViaje->text().toStdString();
    e.armador = ui_->cboArmador->currentIndex() >= 0;
    e.servicio = ui_->cboServicio->currentIndex() >= 0;
    e.fecha = DateEditText(ui_->edtFecha);
    e.numCiep = ui_->edtNumCiep->text().toStdString();
    e.tipo = ui_->cboTipo->currentIndex() >= 0;
    e.viajeANP = ui_->edtViajeANP->text().toStdString();
    e.recinto = ui_->recintos->currentIndex() >= 0;
    return e;
}

void TfrmNavelos::BitBtn1Click() {
    const auto failure = CheckNavelos(Entrada());
    // With no failure, nothing more happens here. On a failure, the control passed along is the
    // child with the failure's object name, or null when no child has that name.
    if (!failure) return;
    Refuse(failure->message, findChild<QWidget*>(QString::fromStdString(failure->control)));
}

void TfrmNavelos::LeerEn(domain::Barco& barco, bool nombreYViaje) const {
    // The date is parsed before any field is assigned, so an invalid date throws and leaves the
    // Barco unchanged.
    const auto fecha = ParseMaskedDate(DateEditText(ui_->edtFecha));
    if (!fecha) throw std::invalid_argument("La Fecha Estimada no es una fecha valida");
    barco.idArmador = static_cast<int>(ComboKey(ui_->cboArmador));
    if (nombreYViaje) barco.IDNombreBarco = static_cast<int>(ComboKey(ui_->cboNombreBarco));
    barco.idServicio = static_cast<int>(ComboKey(ui_->cboServicio));
    barco.NumCiep = ui_->edtNumCiep->text().toStdString();
    if (nombreYViaje) barco.Viaje = ui_->edtViaje->text().toStdString();
    barco.Recinto = oRecintos->ObtenerCodigo(ComboText(ui_->recintos));
    barco.ViajeANP = ui_->edtViajeANP->text().toStdString();
    barco.FchLlegadaEstimada = *fecha;
    // The type is stored as the combo position, which is -1 when no type is selected.
    barco.Tipo = ui_->cboTipo->currentIndex();
}

void TfrmNavelos::MostrarBarco(domain::Barco& barco) {
    ui_->edtViaje->setText(QString::fromStdString(barco.Viaje));
    ui_->edtViaje->setEnabled(false);
    // Each lookup loads the record into its global object and then selects the combo entry with
    // that object's name, so the match is made by text, not by key.
    oNombreBarco->Cargar(barco.IDNombreBarco);
    SelectComboText(ui_->cboNombreBarco, oNombreBarco->nombre);
    ui_->cboNombreBarco->setEnabled(false);
    oArmador->Cargar(barco.idArmador);
    SelectComboText(ui_->cboArmador, oArmador->nombre);
    std::string area;
    oRecintos->ObtenerNombre(barco.Recinto, area);
    SelectComboText(ui_->recintos, area);
    oServicio->Cargar(barco.idServicio);
    SelectComboText(ui_->cboServicio, oServicio->nombre);
    ui_->edtFecha->setText(QString::fromStdString(platform::FormatDateTime("dd/mm/yyyy", barco.FchLlegadaEstimada)));
    ui_->edtNumCiep->setText(QString::fromStdString(barco.NumCiep));
    // Only 0 and 1 are shown as a type; any other stored value leaves the type unselected.
    ui_->cboTipo->setCurrentIndex(barco.Tipo == 0 || barco.Tipo == 1 ? barco.Tipo : -1);
    ui_->cboTipo->setEnabled(false);
    ui_->edtViajeANP->setText(QString::fromStdString(barco.ViajeANP));
}

}  // namespace app
