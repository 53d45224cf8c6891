/*
 * Cost-calculation dialog: choosing a vessel name fills its voyages. Choosing a manifest type, or
 * a new voyage once a type is chosen, loads that manifest's containers into oListaCnt and the
 * container combo. The calculate button checks the type, the withdrawal date and the CIF value. It
 * then passes the global vessel and container objects, the manifest id, the container number, the
 * date and the CIF to CalcularCostos, and lists one row per concept plus a total.
 */
#include "app/FormCalculo.h"

#include "app/Application.h"
#include "app/objetos.h"
#include "domain/CalculoCostos.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_listaCnt.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"
#include "ui_FormCalculo.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

namespace app {

TfrmCalculo* frmCalculo = nullptr;

TfrmCalculo::TfrmCalculo(QWidget* parent) : TDialog(parent), ui_(std::make_unique<Ui::frmCalculo>()) {
    ui_->setupUi(this);
    KeepSelectorWidth(ui_->cboNombreBarco, 30);
    KeepSelectorWidth(ui_->cboViaje, 10);
    KeepSelectorWidth(ui_->tipo, 12);
    KeepSelectorWidth(ui_->contenedores, 14);
    ui_->tipo->setCurrentIndex(-1);
    SetupDateEdit(ui_->fecha);
    SetupListView(ui_->lista, {{"Concepto", 400}, {"Importe", 120}});
    ui_->lista->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ui_->lista->setSelectionMode(QAbstractItemView::SingleSelection);
    ShowGridLines(ui_->lista);
    ShowEveryColumn(ui_->lista);
    // A dialog border: the size it opens with, at least the form's own scaled to the font.
    SetFixedDialogSize(this, ScaledSize(this, 580, 420));
    SetFixedDialogFrame(this);
    // BitBtn2 is the default button and runs BitBtn1Click, so Enter in the dialog runs the
    // calculation.
    ui_->BitBtn2->setDefault(true);
    connect(ui_->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    connect(ui_->cboViaje, &QComboBox::activated, this, Guarded([this] { cboViajeChange(); }));
    connect(ui_->tipo, &QComboBox::activated, this, Guarded([this] { tipoChange(); }));
    connect(ui_->BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    FormCreate();
}

TfrmCalculo::~TfrmCalculo() {
    if (frmCalculo == this) frmCalculo = nullptr;
}

void TfrmCalculo::FormCreate() {
    platform::ComboItems names;
    oNombreBarco->LlenarCombo(names);
    FillCombo(ui_->cboNombreBarco, names);
    ui_->fecha->setText(QString::fromStdString(platform::FormatDateTime("dd/mm/yyyy", platform::Date())));
}

void TfrmCalculo::cboNombreBarcoChange() {
    LlenarViajesDelNombre(*oBarco, ui_->cboNombreBarco, ui_->cboViaje);
}

// Another voyage with the type already chosen: its containers, so that the list never offers
// the containers of a voyage no longer chosen.
void TfrmCalculo::cboViajeChange() {
    // Without a type nothing is loaded, so picking a voyage before a type shows no error message.
    if (ui_->tipo->currentIndex() >= 0) CargarContenedores();
}

void TfrmCalculo::tipoChange() { CargarContenedores(); }

void TfrmCalculo::CargarContenedores() {
    if (ui_->tipo->currentIndex() < 0) {
        foundation::ShowError("Debe seleccionar tipo de Manifiesto");
        return;
    }
    const int id = oManif->ObtenerId(ComboText(ui_->cboNombreBarco), ComboText(ui_->cboViaje),
                                     ui_->tipo->currentIndex());
    if (id <= 0) return;
    oListaCnt->Cargar(id);
    platform::ComboItems numbers;
    oListaCnt->LlenarCombo(numbers);
    FillCombo(ui_->contenedores, numbers);
}

void TfrmCalculo::BitBtn1Click() {
    const int tipo = ui_->tipo->currentIndex();
    if (tipo < 0) {
        foundation::ShowError("Debe seleccionar tipo de Manifiesto");
        return;
    }
    // The list is cleared before the date and CIF checks, so refused input leaves it empty instead
    // of showing the previous result.
    ui_->lista->clear();
    const auto retiro = ParseMaskedDate(DateEditText(ui_->fecha));
    if (!retiro) {
        foundation::ShowError("Fecha de retiro invalida");
        ui_->fecha->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty box is a CIF of 0: the tariffs that take no share of it are still charged.
    const std::string cifTexto = TrimText(ui_->valorcif->text());
    // A blank or whitespace-only box becomes a zero Monto; any other text must be readable by
    // LeerMonto. Text that reads as a negative amount is refused just like unreadable text. For
    // example, "  " trims to empty and gives 0.
    const auto cif = cifTexto.empty() ? std::optional<domain::Monto>(domain::Monto{}) : domain::LeerMonto(cifTexto);
    if (!cif || cif->unidades < 0) {
        foundation::ShowError("Valor Cif invalido");
        ui_->valorcif->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The manifest id is not checked here: CalcularCostos receives it as found, along with the
    // chosen container number and the parsed date and CIF.
    const int id = oManif->ObtenerId(ComboText(ui_->cboNombreBarco), ComboText(ui_->cboViaje), tipo);
    const domain::ResultadoCosto resultado = domain::CalcularCostos(
        *oBarco, *oContenedorDescarga, id, tipo, ComboText(ui_->contenedores), *retiro, *cif);

    platform::ListItems rows;
    for (const auto& concepto : resultado.conceptos)
        rows.push_back({concepto.nombre, {domain::TextoCentavos(concepto.centavos)}});
    // The total row is taken from the result's own total and comes after every concept row.
    rows.push_back({"Total", {domain::TextoCentavos(resultado.total)}});
    FillList(ui_->lista, rows);
    // FillList creates new rows, so the right alignment of the amount column is set on each row
    // after filling.
    for (int i = 0; i < ui_->lista->topLevelItemCount(); ++i)
        ui_->lista->topLevelItem(i)->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace app
