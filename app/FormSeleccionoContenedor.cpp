/*
 * The container picker: the constructor fills the shipowner list through armador_, and choosing a
 * shipowner refills the number list through maestro_. Picking a number copies it into the edit,
 * where it can also be typed; Contenedor returns that edit's text.
 */
#include "app/FormSeleccionoContenedor.h"

#include "app/Application.h"

#include "ui_FormSeleccionoContenedor.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "domain/b_Armador.h"
#include "domain/b_MaestroCNT.h"

namespace app {

TfrmSeleccionoContenedor* frmSeleccionoContenedor = nullptr;

TfrmSeleccionoContenedor::TfrmSeleccionoContenedor(domain::Armador& armador, domain::MaestroCNT& maestro,
                                                   QWidget* parent)
    : TDialog(parent), ui(std::make_unique<Ui::frmSeleccionoContenedor>()), armador_(armador), maestro_(maestro) {
    ui->setupUi(this);
    KeepSelectorWidth(ui->cboCliente, 30);
    KeepSelectorWidth(ui->cboTipo, 10);
    KeepSelectorWidth(ui->cboArmador, 30);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    BindOkButton(ui->BitBtn1);
    BindCancelButton(ui->BitBtn2);
    connect(ui->cboArmador, &QComboBox::activated, this, Guarded([this] { cboArmadorChange(); }));
    // The number list stays open under the edit; the current entry is the edit's text.
    connect(ui->lstContenedores, &QListWidget::currentTextChanged, this,
            [this](const QString& text) { ui->cboContenedor->setText(text); });
    FormCreate();
}

TfrmSeleccionoContenedor::~TfrmSeleccionoContenedor() {
    if (frmSeleccionoContenedor == this) frmSeleccionoContenedor = nullptr;
}

void TfrmSeleccionoContenedor::FormCreate() {
    platform::ComboItems shipowners;
    armador_.LlenarCombo(shipowners);
    FillCombo(ui->cboArmador, shipowners);
}

void TfrmSeleccionoContenedor::cboArmadorChange() { FiltrarContenedores(); }

void TfrmSeleccionoContenedor::FiltrarContenedores() {
    const int cliente = static_cast<int>(ComboKey(ui->cboCliente));
    // No shipowner chosen gives 0, which the next lines treat as "load nothing".
    const int armador = ui->cboArmador->currentIndex() >= 0 ? armador_.ObtenerId(ComboText(ui->cboArmador)) : 0;
    platform::ComboItems numbers;
    // Until a shipowner is chosen the list stays empty.
    if (armador > 0) maestro_.LlenarCombo(numbers, cliente, 0, armador);
    // Without the blocker, clear() would emit currentTextChanged with an empty text and wipe what
    // is in the edit.
    const QSignalBlocker blocker(ui->lstContenedores);
    ui->lstContenedores->clear();
    for (const auto& item : numbers.items) {
        auto* row = new QListWidgetItem(QString::fromStdString(item.text), ui->lstContenedores);
        // The row keeps the container's key under KeyRole next to its number.
        row->setData(KeyRole, QVariant::fromValue<qlonglong>(item.key));
    }
}

// The edit's text, so a typed number that is not in the list is returned as is.
std::string TfrmSeleccionoContenedor::Contenedor() const { return ui->cboContenedor->text().toStdString(); }

}  // namespace app
