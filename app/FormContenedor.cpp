/*
 * Edits the master record of one container, held in the shared MaestroCNT object, with Armador
 * supplying the shipowner list. CompletarDatos runs the order the dialog needs: the picker chooses
 * a number, CargarPorDescr loads that record into the shared object, then MostrarMaestro fills the
 * dialog from it. The constructor must already have filled the combos so the shipowner can be
 * selected. BitBtn1Click checks every field before writing any of them into the object, then calls
 * Grabar.
 */
#include "app/FormContenedor.h"

#include "app/Application.h"

#include "ui_FormContenedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "app/FormLineaDescarga.h"
#include "app/FormSeleccionoContenedor.h"
#include "app/LineaDescargaDatos.h"
#include "app/objetos.h"
#include "domain/b_Armador.h"
#include "domain/b_MaestroCNT.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"

namespace app {

TfrmContenedor* frmContenedor = nullptr;

ObjetosContenedor ObjetosGlobalesContenedor() {
    // Gives references to the global instances, so dialogs built from it read and write those
    // objects directly.
    if (!ObjetosCreados()) throw std::logic_error("Los objetos del sistema no fueron creados");
    return ObjetosContenedor{*oArmador, *oMaestroCNT};
}

TfrmContenedor::TfrmContenedor(domain::Armador& armador, domain::MaestroCNT& maestro, QWidget* parent)
    : TDialog(parent), ui(std::make_unique<Ui::frmContenedor>()), armador_(armador), maestro_(maestro) {
    ui->setupUi(this);
    SetupDateEdit(ui->edtFechaManuf);
    FitEditToMask(ui->mskNumContenedor);
    FitEditToMask(ui->edtFechaManuf);
    KeepSelectorWidth(ui->cboArmador, 30);
    KeepSelectorWidth(ui->cboCliente, 30);
    KeepSelectorWidth(ui->cboTipo, 10);
    BindOkButton(ui->BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(ui->BitBtn2);
    FormCreate();
    // The size is fixed only after setupUi and FormCreate have filled the widgets, so the window
    // keeps the size it opens with.
    SetFixedDialogSize(this, size());
    SetFixedDialogFrame(this);
}

TfrmContenedor::~TfrmContenedor() {
    if (frmContenedor == this) frmContenedor = nullptr;
}

namespace {
// Fills a sorted drop-down list (sorted by text, each item keeping its key); nothing selected.
void FillSorted(QComboBox* combo, platform::ComboItems items) {
    // A stable sort keeps items whose texts differ only in case, such as "abc" and "ABC", in the
    // order LlenarCombo produced them.
    std::stable_sort(items.items.begin(), items.items.end(),
                     [](const platform::ComboItem& a, const platform::ComboItem& b) {
                         return QString::fromStdString(a.text).compare(QString::fromStdString(b.text),
                                                                       Qt::CaseInsensitive) < 0;
                     });
    // An index of -1 leaves no entry selected, so a container with no shipowner shows none.
    items.itemIndex = -1;
    FillCombo(combo, items);
}
}  // namespace

void TfrmContenedor::FormCreate() {
    platform::ComboItems shipowners;
    armador_.LlenarCombo(shipowners);
    FillSorted(ui->cboArmador, shipowners);
    platform::ComboItems types;
    maestro_.LlenarTipos(types);
    FillSorted(ui->cboTipo, types);
}

void TfrmContenedor::MostrarMaestro() {
    ui->mskNumContenedor->setText(QString::fromStdString(maestro_.Descr));
    ui->mskNumContenedor->setEnabled(false);
    // Cargar replaces the shared Armador's current record; an id of 0 counts as not found.
    armador_.Cargar(maestro_.armador);
    // A shipowner the list does not hold leaves nothing selected.
    if (armador_.id == 0 || !SelectComboText(ui->cboArmador, armador_.nombre)) ui->cboArmador->setCurrentIndex(-1);
    ui->txtTara->setText(QString::fromStdString(platform::FormatPlain(maestro_.tara)));
    ui->txtWMax->setText(QString::fromStdString(platform::FormatPlain(maestro_.wMax)));
    ui->txtObs->setText(QString::fromStdString(maestro_.obs));
    // A stored value of 10 or less, including the 0 that BitBtn1Click writes for an empty date,
    // leaves the date box empty.
    if (maestro_.fecha_Manufactura > 10.0) {
        ui->edtFechaManuf->setText(QString::fromStdString(
            platform::FormatDateTime("dd/mm/yyyy", platform::TDateTime(maestro_.fecha_Manufactura))));
    }
}

void TfrmContenedor::BitBtn1Click() {
    QLineEdit* number = ui->mskNumContenedor;
    const std::string numero = MaskedText(number);
    if (numero == kNumeroVacio) {
        // When the number box is disabled (a record shown by MostrarMaestro), no widget is passed
        // to take the focus.
        Refuse("Debe especificar número de contenedor.", number->isEnabled() ? number : nullptr);
        return;
    }
    // The check digit is asked about only for a number that can still be edited; a record already
    // loaded keeps its number. Answering No keeps the dialog open on the number.
    if (number->isEnabled()) {
        const DigitoControl digito = ComprobarDigito(numero);
        if (!digito.Verifica() &&
            !platform::CurrentMessageBoxes().Ask(PreguntaDigito(digito), platform::MessageKind::Error)) {
            SetModalResult(mrNone);
            number->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Every refusal returns before the first assignment to maestro_, so a bad tare, weight or date
    // leaves the record as loaded.
    const std::optional<double> tara = platform::ParseDecimal(ui->txtTara->text().toStdString());
    if (!tara) {
        Refuse("Tara incorrecta.", ui->txtTara);
        return;
    }
    const std::optional<double> wMax = platform::ParseDecimal(ui->txtWMax->text().toStdString());
    if (!wMax) {
        Refuse("Peso máximo incorrecto.", ui->txtWMax);
        return;
    }
    // Dates are read day, month, year whatever the locale; an empty date is none (0).
    double fecha = 0.0;
    if (!DateEditIsEmpty(ui->edtFechaManuf)) {
        const std::optional<platform::TDateTime> date = ParseMaskedDate(DateEditText(ui->edtFechaManuf));
        if (!date) {
            Refuse("La fecha de manufactura es incorrecta.", ui->edtFechaManuf);
            return;
        }
        fecha = date->value;
    }
    // With no shipowner selected the record stores 0; otherwise the key is looked up by the
    // selected text.
    maestro_.armador = ui->cboArmador->currentIndex() >= 0 ? armador_.ObtenerId(ComboText(ui->cboArmador)) : 0;
    maestro_.obs = ui->txtObs->text().toStdString();
    maestro_.tara = *tara;
    maestro_.wMax = *wMax;
    maestro_.fecha_Manufactura = fecha;
    maestro_.Grabar();
}

void CompletarDatos(const ObjetosContenedor& objetos, QWidget* parent) {
    std::unique_ptr<TfrmSeleccionoContenedor> picker(
        frmSeleccionoContenedor = new TfrmSeleccionoContenedor(objetos.armador, objetos.maestro, parent));
    // A cancelled picker loads nothing and opens no master dialog.
    if (picker->ShowModal() != mrOk) return;
    // A number without a record leaves the record cleared.
    objetos.maestro.CargarPorDescr(picker->Contenedor());
    std::unique_ptr<TfrmContenedor> dialog(frmContenedor = new TfrmContenedor(objetos.armador, objetos.maestro, parent));
    dialog->MostrarMaestro();
    dialog->ShowModal();
    // The master dialog goes first, then the picker.
    dialog.reset();
}

}  // namespace app
