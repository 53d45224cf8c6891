/*
 * Shows the lines of one manifest with their seals, read only. The manifest comes from the ship
 * name, voyage and type combos. Choosing a name refills the voyages, and "Buscar" resolves the
 * manifest key and fills the list from the shared line object.
 */
#include "app/FormConvalidada.h"

#include "app/Application.h"

#include "ui_FormConvalidada.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"

namespace app {

TfrmConvalidada* frmConvalidada = nullptr;

TfrmConvalidada::TfrmConvalidada(const ObjetosConvalidada& objetos, QWidget* parent)
    : TDialog(parent), ui(std::make_unique<Ui::frmConvalidada>()), objetos_(objetos) {
    ui->setupUi(this);
    KeepSelectorWidth(ui->cboNombreBarco, 30);
    KeepSelectorWidth(ui->cboViaje, 10);
    KeepSelectorWidth(ui->tipo, 12);
    FillComboTexts(ui->tipo, {"DESCARGA", "CARGA"});
    // Widths in the original's pixels, as the list editor's columns of the same fields.
    SetupListView(ui->lvContenedores, {{"Contenedor", 110},
                                       {"Tipo", 60},
                                       {"P.O.L", 70},
                                       {"P.O.D", 70},
                                       {"F.DEST", 70},
                                       {"Estado", 50},
                                       {"Precinto 1", 90},
                                       {"Precinto 2", 90},
                                       {"IMO", 50}});
    ShowGridLines(ui->lvContenedores);
    ShowEveryColumn(ui->lvContenedores);
    // The voyages are refilled only when the operator picks a name, not when code sets the combo.
    connect(ui->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    FormCreate();
    // A dialog-style window: its size stays as it opens, at least the original's client area
    // scaled to the font in use.
    SetFixedDialogSize(this, ScaledSize(this, 950, 442));
    SetFixedDialogFrame(this);
}

void MostrarConvalidada(QWidget* parent) {
    // If the global objects were never created this throws before any dialog exists, and the
    // global pointer stays unset.
    std::unique_ptr<TfrmConvalidada> dialog(frmConvalidada = new TfrmConvalidada(ObjetosGlobalesConvalidada(), parent));
    dialog->ShowModal();
}

TfrmConvalidada::~TfrmConvalidada() {
    // The pointer is cleared only while it still points here, so it is never cleared for a
    // different dialog.
    if (frmConvalidada == this) frmConvalidada = nullptr;
}

void TfrmConvalidada::FormCreate() {
    platform::ComboItems names;
    objetos_.nombreBarco.LlenarCombo(names);
    FillCombo(ui->cboNombreBarco, names);
}

void TfrmConvalidada::cboNombreBarcoChange() {
    LlenarViajesDelNombre(objetos_.barco, ui->cboNombreBarco, ui->cboViaje);
}

void TfrmConvalidada::Button1Click() {
    // The type is passed as its combo index, 0 for "DESCARGA" and 1 for "CARGA", or -1 when none
    // is chosen.
    const int manifiesto = objetos_.manif.ObtenerId(ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje),
                                                    ui->tipo->currentIndex());
    // Without a manifest the list keeps the rows it has.
    if (manifiesto <= 0) return;
    platform::ListItems rows;
    objetos_.linea.LlenarListaConvalidada(rows, manifiesto);
    FillList(ui->lvContenedores, rows);
}

}  // namespace app
