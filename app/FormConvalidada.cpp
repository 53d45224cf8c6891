#include "app/FormConvalidada.h"

#include "app/Application.h"

#include "ui_FormConvalidada.h"

#include <QComboBox>
#include <QFontMetrics>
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
    FillComboTexts(ui->tipo, {"DESCARGA", "CARGA"});
    // Widths for a whole number, a type code, a place code and a seal at the font in use.
    const QFontMetrics metrics(ui->lvContenedores->font());
    const auto width = [&metrics](const char* sample) {
        return metrics.horizontalAdvance(QString::fromLatin1(sample)) + 16;
    };
    const int place = width("F.DEST WW");
    const int seal = width("WWW888888888");
    SetupListView(ui->lvContenedores, {{"Contenedor", width("WWWW-888888-8")},
                                       {"Tipo", width("88WW")},
                                       {"P.O.L", place},
                                       {"P.O.D", place},
                                       {"F.DEST", place},
                                       {"Estado", width("Estado")},
                                       {"Precinto 1", seal},
                                       {"Precinto 2", seal},
                                       {"IMO", width("IMO 8.8")}});
    ShowGridLines(ui->lvContenedores);
    connect(ui->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    FormCreate();
    // A dialog-style window: its size stays as it opens.
    setFixedSize(sizeHint().expandedTo(QSize(950, 442)));
}

void MostrarConvalidada(QWidget* parent) {
    std::unique_ptr<TfrmConvalidada> dialog(frmConvalidada = new TfrmConvalidada(ObjetosGlobalesConvalidada(), parent));
    dialog->ShowModal();
}

TfrmConvalidada::~TfrmConvalidada() {
    if (frmConvalidada == this) frmConvalidada = nullptr;
}

void TfrmConvalidada::FormCreate() {
    platform::ComboItems names;
    objetos_.nombreBarco.LlenarCombo(names);
    FillCombo(ui->cboNombreBarco, names);
}

void TfrmConvalidada::cboNombreBarcoChange() {
    platform::ComboItems voyages;
    objetos_.barco.LlenarViajes(voyages, static_cast<int>(ComboKey(ui->cboNombreBarco)));
    FillCombo(ui->cboViaje, voyages);
}

void TfrmConvalidada::Button1Click() {
    const int manifiesto = objetos_.manif.ObtenerId(ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje),
                                                    ui->tipo->currentIndex());
    // Without a manifest the list keeps the rows it has.
    if (manifiesto <= 0) return;
    platform::ListItems rows;
    objetos_.linea.LlenarListaConvalidada(rows, manifiesto);
    FillList(ui->lvContenedores, rows);
}

}  // namespace app
