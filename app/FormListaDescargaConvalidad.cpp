/*
 * The "Descarga Convalidad" dialog, built by hand: a vessel drop-down and three buttons.
 * FormCreate fills the drop-down from the global oNombreBarco. "HTML" calls PaginaDescarga with
 * the globals oBarco and oNombreBarco and opens the returned file on the desktop. PaginaDescarga
 * reads no control of the dialog, so the page is the same whatever vessel is chosen.
 */
#include "app/FormListaDescargaConvalidad.h"

#include "app/AbrirEscritorio.h"
#include "app/Application.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_NombreBarco.h"
#include "foundation/Funciones.h"
#include "foundation/PageBuffer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

namespace app {

// Set elsewhere. The destructor clears it only when it points at the instance being destroyed.
TfrmListaDescargaConvalidad* frmListaDescargaConvalidad = nullptr;

std::string PaginaDescarga(domain::Barco& barco, domain::NombreBarco& nombreBarco) {
    foundation::TPageBuffer page;
    // A template that is neither on disk nor on the maker's host gives the error page.
    page.LoadPage(kPlantillaDescarga);
    // Must run before the next line, which looks up the name by the IDNombreBarco that this load
    // fills.
    barco.Cargar(1);
    nombreBarco.Cargar(barco.IDNombreBarco);
    page.SetValue("buque", nombreBarco.nombre);
    page.SetValue("viaje", barco.Viaje);
    // The returned path is what btnHTMLClick hands to AbrirEnEscritorio.
    return page.SaveRendered("", ".HTML");
}

TfrmListaDescargaConvalidad::TfrmListaDescargaConvalidad(QWidget* parent) : TDialog(parent) {
    setObjectName("frmListaDescargaConvalidad");
    setWindowTitle(QStringLiteral("Descarga Convalidad"));
    auto* layout = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Buque: "), this);
    cboBuques = new QComboBox(this);
    cboBuques->setObjectName("cboBuques");
    KeepSelectorWidth(cboBuques, 30);
    Label1->setBuddy(cboBuques);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(cboBuques, 0, 1);
    auto* buttons = new QHBoxLayout;
    btnHTML = new QPushButton(QStringLiteral("HTML"), this);
    btnHTML->setObjectName("btnHTML");
    btnExcel = new QPushButton(QStringLiteral("Excel"), this);
    btnExcel->setObjectName("btnExcel");
    btnPDF = new QPushButton(QStringLiteral("PDF"), this);
    btnPDF->setObjectName("btnPDF");
    // None is the default button: Enter in the vessel list opens no page.
    for (QPushButton* button : {btnHTML, btnExcel, btnPDF}) button->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnHTML);
    buttons->addWidget(btnExcel);
    buttons->addWidget(btnPDF);
    layout->addLayout(buttons, 1, 0, 1, 2);
    // Together with SetFixedDialogFrame this keeps the window at the layout's size, so it cannot
    // be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    // Only btnHTML gets a handler; btnExcel and btnPDF stay unconnected.
    connect(btnHTML, &QPushButton::clicked, this, Guarded([this] { btnHTMLClick(); }));
    // Runs last so cboBuques exists. Its logic_error when oNombreBarco is missing leaves the
    // constructor by exception.
    FormCreate();
}

TfrmListaDescargaConvalidad::~TfrmListaDescargaConvalidad() {
    if (frmListaDescargaConvalidad == this) frmListaDescargaConvalidad = nullptr;
}

void TfrmListaDescargaConvalidad::FormCreate() {
    if (!oNombreBarco) throw std::logic_error("Los objetos del sistema no fueron creados");
    platform::ComboItems names;
    oNombreBarco->LlenarCombo(names);
    FillCombo(cboBuques, names);
}

void TfrmListaDescargaConvalidad::btnHTMLClick() {
    // Both globals are dereferenced by PaginaDescarga, so either one missing stops the click
    // before any page is written.
    if (!oBarco || !oNombreBarco) throw std::logic_error("Los objetos del sistema no fueron creados");
    const std::string path = PaginaDescarga(*oBarco, *oNombreBarco);
    AbrirEnEscritorio(path);
}

}  // namespace app
