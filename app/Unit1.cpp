#include "app/Unit1.h"

#include "app/AbrirEscritorio.h"
#include "app/Application.h"
#include "app/FormArmador.h"
#include "app/FormBooking.h"
#include "app/FormCalculo.h"
#include "app/FormCambioPrecintos.h"
#include "app/FormContenedor.h"
#include "app/FormConvalidada.h"
#include "app/formConfig.h"
#include "app/formEnvAnp.h"
#include "app/formEnvDna.h"
#include "app/FormBarco.h"
#include "app/FormListaDeNavelos.h"
#include "app/FormListaDescarga.h"
#include "app/FormListaDescargaConvalidad.h"
#include "app/FormNombreBarco.h"
#include "app/FormSelectBarco.h"
#include "app/FormSeleccionarCombo.h"
#include "app/FormServicio.h"
#include "app/objetos.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "foundation/AppSettings.h"
#include "interchange/ob_ediCoarri.h"
#include "platform/MessageBox.h"
#include "platform/Odbc.h"
#include "platform/Shell.h"
#include "ui_FormSeleccionarCombo.h"
#include "ui_FormSelectBarco.h"
#include "ui_Unit1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <stdexcept>
#include <utility>

#ifndef NAVELOS_RELEASE_NOTES_BASE
#define NAVELOS_RELEASE_NOTES_BASE "https://www.quelvar.com"
#endif

namespace app {

TForm1* Form1 = nullptr;

std::string ReleaseNotesAddress(const std::string& version) {
    return std::string(NAVELOS_RELEASE_NOTES_BASE) + "/versiones/navelos/" + version + "/";
}

const std::vector<std::string>& TForm1::PendingItems() {
    static const std::vector<std::string> items;
    return items;
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()) {
    ui->setupUi(this);
    // The separators carry their names too.
    int separator = 0;
    for (QMenu* menu : {ui->Navelos1, ui->ListadeDescarga1}) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) action->setObjectName(++separator == 1 ? "N1" : "N2");
        }
    }

    const std::vector<std::pair<QAction*, void (TForm1::*)()>> handlers = {
        {ui->Nuevo1, &TForm1::Nuevo1Click},
        {ui->Modificar4, &TForm1::Modificar4Click},
        {ui->AnalizarNavelos1, &TForm1::AnalizarNavelos1Click},
        {ui->Nuevo2, &TForm1::Nuevo2Click},
        {ui->Modificar1, &TForm1::Modificar1Click},
        {ui->Nuevo3, &TForm1::Nuevo3Click},
        {ui->Modificar2, &TForm1::Modificar2Click},
        {ui->Nuevo4, &TForm1::Nuevo4Click},
        {ui->Modificar3, &TForm1::Modificar3Click},
        {ui->Importar1, &TForm1::ListadeDescarga1Click},
        {ui->CambiosPrecintos1, &TForm1::CambiosPrecintos1Click},
        {ui->ListaConvalidada1, &TForm1::ListaConvalidada1Click},
        {ui->EnviarANP1, &TForm1::EnviarANP1Click},
        {ui->EnviarDNA1, &TForm1::EnviarDNA1Click},
        {ui->Exportar1, &TForm1::Exportar1Click},
        {ui->CompletarDatos1, &TForm1::CompletarDatos1Click},
        {ui->CalculodeCostos1, &TForm1::CalculodeCostos1Click},
        {ui->Administrar1, &TForm1::Administrar1Click},
        {ui->DescargaConvalidada1, &TForm1::DescargaConvalidada1Click},
        {ui->DescargaporArmador1, &TForm1::DescargaporArmador1Click},
        {ui->Configuracion1, &TForm1::Configuracion1Click},
        {ui->Novedades1, &TForm1::Novedades1Click},
    };
    for (const auto& [action, handler] : handlers) {
        connect(action, &QAction::triggered, this,
                Guarded([this, handler = handler] { (this->*handler)(); }));
    }
    for (const auto& name : PendingItems()) {
        if (QAction* action = MenuItem(name)) action->setEnabled(false);
    }
    for (QAction* top : menuBar()->actions()) {
        if (QMenu* menu = top->menu()) menu->installEventFilter(this);
    }
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

QAction* TForm1::MenuItem(const std::string& name) const {
    return findChild<QAction*>(QString::fromStdString(name));
}

bool TForm1::MenuPorTecladoPosible() const {
    return isActiveWindow() && QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

void TForm1::AbrirPrimerMenu() {
    QMenuBar* bar = menuBar();
    QAction* first = nullptr;
    for (QAction* action : bar->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            first = action;
            break;
        }
    }
    if (first == nullptr) return;
    // With the keyboard on the menu bar, Left and Right reach the items without a menu as well,
    // and Enter there runs them.
    bar->setFocus(Qt::MenuBarFocusReason);
    bar->setActiveAction(first);
    QMenu* menu = first->menu();
    if (menu == nullptr) return;
    for (QAction* item : menu->actions()) {
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            menu->setActiveAction(item);
            break;
        }
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Alt) {
        altSolo_ = false;  // a key pressed while Alt is down: a combination, not Alt alone
    } else if (!event->isAutoRepeat()) {
        altSolo_ = (event->modifiers() & ~Qt::AltModifier) == 0 && menuBar()->activeAction() == nullptr &&
                   MenuPorTecladoPosible();
    }
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier && MenuPorTecladoPosible()) {
        event->accept();
        AbrirPrimerMenu();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt && !event->isAutoRepeat() && altSolo_) {
        altSolo_ = false;
        // The menu bar's own Alt handling has put the keyboard on the bar with its first item
        // marked, or nothing (whichever way, the first menu opens now), unless a menu is open.
        if (QGuiApplication::mouseButtons() == Qt::NoButton && MenuPorTecladoPosible()) {
            event->accept();
            AbrirPrimerMenu();
            return;
        }
    }
    QMainWindow::keyReleaseEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Esc in an open menu leaves the menu bar at once. (Left to itself the menu bar would keep the
    // keyboard with the menu's title marked, which the style draws like any other title: the
    // operator could not tell where the keys go.)
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu != nullptr && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            menu->hide();
            // Losing the focus takes the keyboard off the menu bar.
            if (menuBar()->hasFocus()) menuBar()->clearFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
        altSolo_ = false;
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

namespace {

// A dialog created afresh into its global form variable and released when the flow ends,
// whatever way it ends.
template <class Dialog>
class Created {
public:
    Created(Dialog*& global, QWidget* parent) : dialog_(new Dialog(parent)) { global = dialog_.get(); }
    Dialog* operator->() const { return dialog_.get(); }
    Dialog& operator*() const { return *dialog_; }

private:
    std::unique_ptr<Dialog> dialog_;
};

// No menu action may reach a global instance that start-up did not create.
void ExigirObjetos() {
    if (!ObjetosCreados()) throw std::logic_error("Los objetos del sistema no fueron creados");
}

// New name: clear the instance, ask for the name; the dialog's "Aceptar" stores it under a new
// key and stays open when the save fails. A cancelled dialog leaves the instance cleared, also
// after a save that failed with the typed name in it.
template <class Dialog, class Table>
void NuevoNombre(QWidget* parent, const std::unique_ptr<Table>& instance, Dialog*& global) {
    ExigirObjetos();
    domain::NameTable& table = *instance;
    table.Limpiar();
    Created<Dialog> dialog(global, parent);
    dialog->GrabarNuevoAlAceptar();
    if (dialog->ShowModal() != mrOk) table.Limpiar();
}

// Asked before a rename is stored: false keeps the old name.
using ConfirmarCambio = std::function<bool(const std::string& anterior, const std::string& nuevo)>;

// Rename: pick an entry, load it, ask for the new name, store it under the same key.
template <class Dialog, class Table>
void ModificarNombre(QWidget* parent, const std::unique_ptr<Table>& instance, Dialog*& global,
                     const char* label, const char* caption, const ConfirmarCambio& confirmar = {}) {
    ExigirObjetos();
    domain::NameTable& table = *instance;
    Created<TfrmSeleccionarCombo> picker(frmSeleccionarCombo, parent);
    picker->ui()->lblNombre->setText(QString::fromUtf8(label));
    platform::ComboItems items;
    table.LlenarCombo(items);
    FillCombo(picker->ui()->cboGenerico, items);
    picker->setWindowTitle(QString::fromUtf8(caption));
    if (picker->ShowModal() != mrOk) return;
    const auto key = ComboKey(picker->ui()->cboGenerico);
    if (key <= 0) return;
    table.Cargar(static_cast<int>(key));
    Created<Dialog> dialog(global, parent);
    dialog->NameEdit()->setText(QString::fromStdString(table.nombre));
    if (dialog->ShowModal() == mrOk) {
        const std::string nuevo = dialog->Nombre();
        if (confirmar && !confirmar(table.nombre, nuevo)) return;
        table.nombre = nuevo;
        table.Grabar();
    }
}

// Manifests keep the vessel name as text and every dialog finds them by it: a rename leaves
// them under the old name. Tables of other software are not rewritten, so the operator is told
// how many would no longer be found and decides.
bool ConfirmarCambioNombreBarco(const std::string& anterior, const std::string& nuevo) {
    const int n = oManif->ContarPorNombre(anterior);
    if (n <= 0) return true;
    const std::string cuantos = n == 1 ? "Hay 1 manifiesto que usa" : "Hay " + std::to_string(n) + " manifiestos que usan";
    const std::string conservan = n == 1 ? "Lo conservará y no se encontrará" : "Lo conservarán y no se encontrarán";
    return platform::CurrentMessageBoxes().Ask(cuantos + " el nombre \"" + anterior + "\". " + conservan +
                                               " bajo el nombre \"" + nuevo +
                                               "\".\n\n¿Desea cambiar el nombre de todos modos?");
}

// The manifest of a new vessel call, saved before the call. When the answer to the commit of a
// new manifest is lost, it is looked for by vessel name, voyage and type, as "Nuevo" finds the
// manifest a call joins: found, it is loaded and the call goes on; not found, nothing was stored.
// While it cannot be looked for, the error says what is known: the call was not stored, and
// "Nuevo" again completes it, with that manifest when it was stored.
void GrabarManifiestoDeEscala(domain::manif& manifiesto) {
    try {
        manifiesto.Grabar();
    } catch (const platform::odbc::CommitOutcomeUnknown& lost) {
        int id = 0;
        try {
            id = manifiesto.ObtenerId(manifiesto.nombre, manifiesto.nroviaje, manifiesto.tipo);
        } catch (const platform::odbc::OdbcError& error) {
            throw platform::odbc::OdbcError(
                "Se perdió la conexión con la base de datos; la escala no se guardó y no se sabe si su manifiesto "
                "se guardó (todavía no se puede comprobar). Cuando vuelva la conexión, \"Nuevo\" con los mismos "
                "datos completa la escala, con ese manifiesto si quedó guardado.",
                error);
        }
        if (id <= 0) throw platform::odbc::LostConnectionError(lost, platform::odbc::LostWork::NotSaved);
        manifiesto.Cargar(static_cast<std::uint32_t>(id));
    }
}

// The new call after its manifest was saved: a lost connection leaves the manifest stored, and
// the error says so and that "Nuevo" again completes the call with it.
void GrabarEscalaDeManifiestoGuardado(domain::Barco& barco) {
    try {
        barco.Grabar();
    } catch (const platform::odbc::OdbcError& error) {
        if (!platform::odbc::IsConnectionLost(error)) throw;
        throw platform::odbc::OdbcError(
            barco.UncertainSave()
                ? "Se perdió la conexión con la base de datos; su manifiesto se guardó, pero no se sabe si la escala "
                  "se guardó y todavía no se puede comprobar. Se comprobará antes de volver a grabar: \"Nuevo\" con "
                  "los mismos datos completa la escala sin grabarla dos veces."
                : "Se perdió la conexión con la base de datos; la escala no se guardó, pero su manifiesto sí. "
                  "\"Nuevo\" con los mismos datos completa la escala con ese manifiesto.",
            error);
    }
}

}  // namespace

void TForm1::Nuevo1Click() {
    ExigirObjetos();
    Created<TfrmNavelos> dialog(frmNavelos, this);
    dialog->LlenarCombos();
    if (dialog->ShowModal() != mrOk) return;
    domain::Barco& barco = *oBarco;
    domain::manif& manifiesto = *oManif;
    barco.Limpiar();
    dialog->LeerEn(barco, true);
    oNombreBarco->Cargar(barco.IDNombreBarco);
    const int h = manifiesto.ObtenerId(oNombreBarco->nombre, barco.Viaje, barco.Tipo);
    if (h > 0) {
        // The call joins the manifest of its name, voyage and type, which stays as it is.
        barco.IDManifiesto = h;
    } else {
        const std::string clave = barco.ClaveManifiesto();
        const bool porClave = manifiesto.BuscarClave(clave);
        if (!porClave) manifiesto.Limpiar();
        manifiesto.nombre = oNombreBarco->nombre;
        manifiesto.nroviaje = barco.Viaje;
        manifiesto.tipo = barco.Tipo;
        if (porClave) {
            std::string partida;
            std::string destino;
            oContenedorDescarga->PuertosTransbordo(partida, destino, static_cast<int>(manifiesto.id));
            manifiesto.partida = partida;
            manifiesto.destino = destino;
        }
        manifiesto.clave = clave;
        manifiesto.frontera = barco.FchLlegadaEstimada;
        manifiesto.llegada = barco.FchLlegadaEstimada;
        manifiesto.arribo = barco.FchLlegadaEstimada;
        GrabarManifiestoDeEscala(manifiesto);
        barco.IDManifiesto = static_cast<int>(manifiesto.id);
        GrabarEscalaDeManifiestoGuardado(barco);
        return;
    }
    barco.Grabar();
}

void TForm1::Modificar4Click() {
    ExigirObjetos();
    Created<TfrmSelectBarco> picker(frmSelectBarco, this);
    if (picker->ShowModal() != mrOk) return;
    domain::Barco& barco = *oBarco;
    domain::manif& manifiesto = *oManif;
    barco.CargarPorViaje(picker->ManifiestoSeleccionado, ComboText(picker->ui()->cboViaje));
    if (barco.idBarco <= 0) return;
    Created<TfrmNavelos> dialog(frmNavelos, this);
    dialog->LlenarCombos();
    dialog->MostrarBarco(barco);
    if (dialog->ShowModal() != mrOk) return;
    dialog->LeerEn(barco, false);
    const int m = manifiesto.ObtenerId(oNombreBarco->nombre, barco.Viaje, barco.Tipo);
    if (m > 0) {
        std::string partida;
        std::string destino;
        oContenedorDescarga->PuertosTransbordo(partida, destino, m);
        manifiesto.Cargar(static_cast<std::uint32_t>(m));
        manifiesto.partida = partida;
        manifiesto.destino = destino;
        manifiesto.clave = barco.ClaveManifiesto();
        manifiesto.frontera = barco.FchLlegadaEstimada;
        manifiesto.llegada = barco.FchLlegadaEstimada;
        manifiesto.arribo = barco.FchLlegadaEstimada;
        manifiesto.Grabar();
        barco.IDManifiesto = m;
    }
    barco.Grabar();
}

void TForm1::AnalizarNavelos1Click() {
    ExigirObjetos();
    Created<TfrmListaManif> dialog(frmListaManif, this);
    dialog->LlenarNombres();
    dialog->ShowModal();
}

void TForm1::Nuevo2Click() { NuevoNombre(this, oNombreBarco, frmNombreBarco); }
void TForm1::Modificar1Click() {
    ModificarNombre(this, oNombreBarco, frmNombreBarco, "Nom. Barco", "Seleccionar Nombre Barco",
                    ConfirmarCambioNombreBarco);
}
void TForm1::Nuevo3Click() { NuevoNombre(this, oArmador, frmArmador); }
void TForm1::Modificar2Click() {
    ModificarNombre(this, oArmador, frmArmador, "Armador", "Seleccionar Armador");
}
void TForm1::Nuevo4Click() { NuevoNombre(this, oServicio, frmServicio); }
void TForm1::Modificar3Click() {
    ModificarNombre(this, oServicio, frmServicio, "Servicio", "Seleccionar Servicio");
}
void TForm1::ListadeDescarga1Click() {
    ExigirObjetos();
    std::unique_ptr<TfrmListaDescarga> dialog(new TfrmListaDescarga(ObjetosGlobalesEditor(), this));
    frmListaDescarga = dialog.get();
    dialog->ShowModal();
}
void TForm1::CambiosPrecintos1Click() { MostrarCambioPrecintos(this); }
void TForm1::ListaConvalidada1Click() { MostrarConvalidada(this); }
void TForm1::EnviarANP1Click() {
    ExigirObjetos();
    Created<TfrmEnvioAnp> dialog(frmEnvioAnp, this);
    dialog->ShowModal();
}
void TForm1::EnviarDNA1Click() {
    ExigirObjetos();
    Created<TfrmEnvioDna> dialog(frmEnvioDna, this);
    dialog->ShowModal();
}
void TForm1::Exportar1Click() {}
void TForm1::CompletarDatos1Click() { CompletarDatos(ObjetosGlobalesContenedor(), this); }
void TForm1::CalculodeCostos1Click() {
    ExigirObjetos();
    Created<TfrmCalculo> dialog(frmCalculo, this);
    dialog->ShowModal();
}
void TForm1::Administrar1Click() {
    ExigirObjetos();
    Created<TfrmBooking> dialog(frmBooking, this);
    dialog->ShowModal();
}
void TForm1::DescargaConvalidada1Click() {
    ExigirObjetos();
    Created<TfrmListaDescargaConvalidad> dialog(frmListaDescargaConvalidad, this);
    dialog->ShowModal();
}
void TForm1::DescargaporArmador1Click() {
    ExigirObjetos();
    Created<TfrmSelectBarco> picker(frmSelectBarco, this);
    if (picker->ShowModal() != mrOk) return;
    const std::string viaje = ComboText(picker->ui()->cboViaje);
    oBarco->CargarPorViaje(picker->ManifiestoSeleccionado, viaje);
    if (oBarco->idBarco <= 0) return;
    oBarco->ImprimirListado(ComboText(picker->ui()->cboNombreBarco), viaje, *oArmador, *oServicio);
}
void TForm1::Configuracion1Click() {
    ExigirObjetos();
    Created<TfrmConfig> dialog(frmConfig, this);
    dialog->CargarConfiguracion();
    dialog->ShowModal();
}
void TForm1::Novedades1Click() {
    AbrirEnEscritorio(ReleaseNotesAddress(foundation::FileVersionText(4)));
}

}  // namespace app
