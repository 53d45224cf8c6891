#include "app/FormBooking.h"

#include "app/Application.h"
#include "app/FormSeleccionarCombo.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_booking.h"
#include "foundation/Funciones.h"
#include "ui_FormBooking.h"
#include "ui_FormSeleccionarCombo.h"

#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace app {

TfrmBooking* frmBooking = nullptr;

namespace {
const std::vector<ListColumn> kColumnasContenedores = {
    {"Numero", 120}, {"Tipo", 60}, {"Precinto 1", 90}, {"Precinto 2", 90}};

QMenu* MenuDeLista(QTreeWidget* lista, const char* nombreMenu, const char* agregar,
                   const char* eliminar) {
    auto* menu = new QMenu(lista);
    menu->setObjectName(QString::fromUtf8(nombreMenu));
    menu->addAction(QStringLiteral("Agregar"))->setObjectName(QString::fromUtf8(agregar));
    menu->addAction(QStringLiteral("Eliminar"))->setObjectName(QString::fromUtf8(eliminar));
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(lista, &QWidget::customContextMenuRequested, menu,
                     [lista, menu](const QPoint& pos) { menu->popup(lista->viewport()->mapToGlobal(pos)); });
    return menu;
}

QAction* Accion(QMenu* menu, const char* nombre) {
    return menu->findChild<QAction*>(QString::fromUtf8(nombre));
}

// A key that moves the current row of a list (Ctrl with it moves only the focus frame).
bool MueveLaFila(const QKeyEvent& tecla) {
    switch (tecla.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !(tecla.modifiers() & Qt::ControlModifier);
    default:
        return false;
    }
}

// The row with the focus frame becomes the selected one, when it is not already.
void SeleccionarFilaActual(QTreeWidget* lista) {
    QTreeWidgetItem* actual = lista->currentItem();
    if (actual == nullptr || actual->isSelected()) return;
    lista->selectionModel()->select(lista->currentIndex(),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::string ContenedorCambiado(const std::string& numero) {
    return "El contenedor " + numero +
           " cambió o ya no está libre desde que se abrió la lista: no se agregó. "
           "Abra \"Agregar\" de nuevo para ver los contenedores libres.";
}
}  // namespace

TfrmBooking::TfrmBooking(QWidget* parent) : TDialog(parent), ui_(std::make_unique<Ui::frmBooking>()) {
    ui_->setupUi(this);
    KeepSelectorWidth(ui_->cboNombreBarco, 30);
    KeepSelectorWidth(ui_->cboViaje, 10);
    KeepSelectorWidth(ui_->cboBooking, 14);
    SetupListView(ui_->lvLineas, {{"NCM", 100}, {"CBM", 60}, {"IMO", 40}, {"Pod", 70}, {"FD", 70},
                                  {"Cantidad 20", 80}, {"Cantidad 40", 80}, {"Tipo", 60}});
    SetupListView(ui_->lvCuarenta, kColumnasContenedores);
    SetupListView(ui_->lvVeinte, kColumnasContenedores);
    for (QTreeWidget* lista : {ui_->lvLineas, ui_->lvCuarenta, ui_->lvVeinte}) {
        ShowGridLines(lista);
        ShowEveryColumn(lista);
    }
    ui_->lvLineas->viewport()->installEventFilter(this);
    // A navigation key selects the row it lands on (see eventFilter). In the two container lists
    // the row with the focus frame is always the selected one, also the row the list puts the
    // frame on when it takes the focus after a refill: "Eliminar" removes the row shown current.
    for (QTreeWidget* lista : {ui_->lvLineas, ui_->lvCuarenta, ui_->lvVeinte}) lista->installEventFilter(this);
    for (QTreeWidget* lista : {ui_->lvCuarenta, ui_->lvVeinte}) {
        connect(lista, &QTreeWidget::currentItemChanged, this, [lista] { SeleccionarFilaActual(lista); });
    }
    // The current line follows the selection of the line list however it moves (mouse, arrow
    // keys, Home/End, page keys); the refill by "Cargar" chooses no line.
    connect(ui_->lvLineas, &QTreeWidget::itemSelectionChanged, this, Guarded([this] {
                if (!llenandoLineas_) lvLineasClick();
            }));

    pop40_ = MenuDeLista(ui_->lvCuarenta, "Pop40", "Agregar1", "Eliminar1");
    pop20_ = MenuDeLista(ui_->lvVeinte, "Pop20", "Agregar2", "Eliminar2");
    connect(Accion(pop40_, "Agregar1"), &QAction::triggered, this, Guarded([this] { Agregar1Click(); }));
    connect(Accion(pop40_, "Eliminar1"), &QAction::triggered, this, Guarded([this] { Eliminar1Click(); }));
    connect(Accion(pop20_, "Agregar2"), &QAction::triggered, this, Guarded([this] { Agregar2Click(); }));
    connect(Accion(pop20_, "Eliminar2"), &QAction::triggered, this, Guarded([this] { Eliminar2Click(); }));

    connect(ui_->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    connect(ui_->cboViaje, &QComboBox::activated, this, Guarded([this] { cboViajeChange(); }));
    connect(ui_->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    BindOkButton(ui_->BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(ui_->BitBtn2);
    FormCreate();
}

TfrmBooking::~TfrmBooking() {
    if (frmBooking == this) frmBooking = nullptr;
    // The lists go with the form's base: no line choice or key may reach this part of it then.
    for (QTreeWidget* lista : {ui_->lvLineas, ui_->lvCuarenta, ui_->lvVeinte}) {
        disconnect(lista, nullptr, this, nullptr);
        lista->removeEventFilter(this);
    }
    ui_->lvLineas->viewport()->removeEventFilter(this);
}

void TfrmBooking::FormCreate() {
    platform::ComboItems names;
    oNombreBarco->LlenarCombo(names);
    FillCombo(ui_->cboNombreBarco, names);
    LineaActual_ = 0;
}

void TfrmBooking::cboNombreBarcoChange() {
    LlenarViajesDelNombre(*oBarco, ui_->cboNombreBarco, ui_->cboViaje);
}

void TfrmBooking::cboViajeChange() {
    const int manifiesto = oManif->ObtenerId(ComboText(ui_->cboNombreBarco), ComboText(ui_->cboViaje), 1);
    oBarco->CargarPorManifiesto(manifiesto);
    if (oBarco->idBarco <= 0) return;
    platform::ComboItems bookings;
    oBooking->LlenarCombo(bookings, oBarco->idBarco);
    FillCombo(ui_->cboBooking, bookings);
}

void TfrmBooking::Button1Click() {
    const auto id = ComboKey(ui_->cboBooking);
    if (id <= 0) return;
    bookingMostrado_ = false;  // until the load has come through whole
    oBooking->Cargar(static_cast<int>(id));
    bookingMostrado_ = oBooking->ID > 0;
    ui_->edtBooking->setText(QString::fromStdString(oBooking->booking));
    ui_->edtShipper->setText(QString::fromStdString(oBooking->Shipper));
    ui_->edtCommodity->setText(QString::fromStdString(oBooking->Commodity));
    platform::ListItems lineas;
    oBooking->MostrarLineas(lineas);
    // The refill chooses no line: the current line and the container lists stay as they were
    // until the operator chooses a line of the booking now shown.
    const QScopedValueRollback<bool> llenando(llenandoLineas_, true);
    FillList(ui_->lvLineas, lineas);
}

bool TfrmBooking::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && MueveLaFila(*static_cast<QKeyEvent*>(event))) {
        // The list moves the selection only when the key moves the current row: a key that
        // lands on the row that has only the focus frame (Home on the first row, after the list
        // took the focus) would choose nothing. Selecting that row first makes every such key
        // end with the row it lands on selected, and so chosen.
        for (QTreeWidget* lista : {ui_->lvLineas, ui_->lvCuarenta, ui_->lvVeinte}) {
            if (watched == lista) SeleccionarFilaActual(lista);
        }
    }
    if (watched == ui_->lvLineas->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A click away from every row leaves no row selected.
        if (ui_->lvLineas->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == nullptr)
            ui_->lvLineas->clearSelection();
        Guarded([this] { lvLineasClick(); })();
    }
    return TDialog::eventFilter(watched, event);
}

void TfrmBooking::lvLineasClick() {
    const QList<QTreeWidgetItem*> selected = ui_->lvLineas->selectedItems();
    if (selected.isEmpty()) {
        LineaActual_ = 0;
        return;
    }
    LineaActual_ = ui_->lvLineas->indexOfTopLevelItem(selected.front());
    MostrarContenedores();
}

bool TfrmBooking::HayLineaActual() const {
    return bookingMostrado_ && LineaActual_ >= 0 && LineaActual_ < oBooking->Count();
}

void TfrmBooking::MostrarContenedores() {
    if (!HayLineaActual()) return;
    platform::ListItems rows;
    oBooking->MostrarContenedores(rows, LineaActual_, "4");
    FillList(ui_->lvCuarenta, rows);
    oBooking->MostrarContenedores(rows, LineaActual_, "2");
    FillList(ui_->lvVeinte, rows);
}

int TfrmBooking::LineaElegida() const {
    const QList<QTreeWidgetItem*> selected = ui_->lvLineas->selectedItems();
    if (selected.isEmpty() || !HayLineaActual()) return -1;
    return ui_->lvLineas->indexOfTopLevelItem(selected.front()) == LineaActual_ ? LineaActual_ : -1;
}

void TfrmBooking::PedirLinea() {
    foundation::ShowInfo("Elija primero una línea del booking en la lista de líneas.");
    if (ui_->lvLineas->topLevelItemCount() > 0)
        ui_->lvLineas->setFocus(Qt::OtherFocusReason);
    else
        ui_->cboBooking->setFocus(Qt::OtherFocusReason);
}

void TfrmBooking::Agregar(const std::string& prefijo) {
    // A container goes only to the line shown selected, never to a line of another booking or
    // one the operator did not choose.
    const int indiceLinea = LineaElegida();
    if (indiceLinea < 0) {
        PedirLinea();
        return;
    }
    std::unique_ptr<TfrmSeleccionarCombo> picker(new TfrmSeleccionarCombo(this));
    frmSeleccionarCombo = picker.get();
    picker->setWindowTitle(QStringLiteral("Seleccionar"));
    picker->ui()->lblNombre->setText(QStringLiteral("Nombre:"));
    platform::ComboItems libres;
    oContenedorDescarga->LlenarComboLibres(libres, prefijo, 0);
    // A container the booking holds already (added in this opening and not yet saved, on any
    // line) is offered no more: a second copy would show on a line where it is never stored.
    std::erase_if(libres.items, [](const platform::ComboItem& item) { return oBooking->TieneContenedor(item.text); });
    FillCombo(picker->ui()->cboGenerico, libres);
    if (picker->ShowModal() != mrOk) return;
    // OK with no container chosen adds nothing.
    const auto id = ComboKey(picker->ui()->cboGenerico);
    if (id <= 0) return;
    const std::string ofrecido = ComboText(picker->ui()->cboGenerico);
    domain::ContenedorDescarga& linea = *oContenedorDescarga;
    linea.Limpiar();
    linea.Cargar(static_cast<int>(id));
    // While the picker was open another workstation may have saved the list (every line a new
    // key: the key picked may name another container now, or none) or taken the container.
    if (!linea.SigueLibre(ofrecido, prefijo, 0)) {
        foundation::ShowError(ContenedorCambiado(ofrecido));
        return;
    }
    oBooking->AgregarContenedor(indiceLinea, linea.id, linea.indicador ? 1 : 0, linea.numero,
                                linea.tamano, linea.precinto01, linea.precinto02);
    MostrarContenedores();
}

void TfrmBooking::Eliminar1Click() { Eliminar(ui_->lvCuarenta); }
void TfrmBooking::Eliminar2Click() { Eliminar(ui_->lvVeinte); }

void TfrmBooking::Eliminar(QTreeWidget* lista) {
    const QList<QTreeWidgetItem*> selected = lista->selectedItems();
    if (selected.isEmpty()) return;
    // The container lists may still show another line's containers (after "Cargar", or a click
    // away from every row): a container leaves only the line shown selected.
    const int indiceLinea = LineaElegida();
    if (indiceLinea < 0) {
        PedirLinea();
        return;
    }
    const std::string numero = selected.front()->text(0).toStdString();
    delete selected.front();
    oBooking->EliminarContenedor(indiceLinea, numero);
}

void TfrmBooking::BitBtn1Click() {
    // The booking held from an earlier opening is never stored: its keys may name other
    // containers by now. With no booking shown, "Aceptar" closes like "Cancelar".
    if (!bookingMostrado_) return;
    try {
        oBooking->GrabarContenedores();
    } catch (const domain::BookingNoGrabado& refused) {
        Refuse(refused.what(), ui_->Button1);
    }
}

void TfrmBooking::done(int result) {
    if (result != mrOk) DescartarCambios();
    TDialog::done(result);
}

// The booking held goes back to what the database holds for it.
void TfrmBooking::DescartarCambios() {
    try {
        if (oBooking && oBooking->ID > 0) oBooking->Cargar(oBooking->ID);
    } catch (...) {
        ShowException(std::current_exception());
    }
}

}  // namespace app
