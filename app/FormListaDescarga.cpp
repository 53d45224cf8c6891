/*
 * Edits the container lines of one manifest in two QTreeWidget lists, full (lvContenedores) and
 * empty (lvVacios). Both lists share the same columns, and each has a popup menu whose actions
 * call the same command methods with that list. Button1Click loads both lists for the chosen
 * vessel name, voyage and type, records what it loaded in firmaCargada_ and sets listaCargada_.
 * Changing any selector clears that flag, and BitBtn1Click refuses to save until the lists are
 * loaded again. Edits live only in the widgets; saving, "Codeco" and "Excel" all read the rows
 * back with ListItemsOf.
 */
#include "app/FormListaDescarga.h"

#include "app/AbrirEscritorio.h"

#include "app/Application.h"

#include "ui_FormListaDescarga.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/FormLineaDescarga.h"
#include "app/LineaDescargaDatos.h"
#include "app/ListaCargada.h"
#include "app/ListaDescargaCodeco.h"
#include "app/ListaDescargaExcel.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "app/ListaDescargaPegar.h"
#include "app/ListaDescargaPuertos.h"
#include "app/ListaGuardada.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "foundation/Funciones.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

namespace app {

// Set by the code that opens the editor; the destructor clears it while it still points here.
TfrmListaDescarga* frmListaDescarga = nullptr;

ObjetosEditor ObjetosGlobalesEditor() {
    // Every global is dereferenced below, so the check must come first.
    if (!ObjetosCreados()) throw std::logic_error("Los objetos del sistema no fueron creados");
    return ObjetosEditor{*oNombreBarco, *oBarco, *oManif, *oContenedorDescarga, *oMaestroCNT,
                         *oImo,         *oArmador, *oCoarri};
}

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Both tables are built once, on the first call. Index 13 is "CodIMO" only while fullColumns keeps
// its order; the two tables differ there alone (55 against 50).
const std::vector<ListColumn>& Columnas(bool full) {
    static const std::vector<ListColumn> fullColumns{
        {"Contenedor", 110}, {"Tipo", 60},          {"Peso", 60},   {"Tara", 60},
        {"Precinto", 80},    {"Precinto 2", 80},    {"Consignatario", 100},
        {"Linea", 50},       {"Oper", 50},          {"P.O.L", 70},  {"P.O.D", 70},
        {"F.DEST", 70},      {"IMO", 50},           {"CodIMO", 55}, {"Observaciones", 180},
        {"Sobredimension", 50}};
    static const std::vector<ListColumn> emptyColumns = [] {
        std::vector<ListColumn> columns = fullColumns;
        columns[13].width = 50;  // "CodIMO" keeps the default width in the empty list
        return columns;
    }();
    return full ? fullColumns : emptyColumns;
}

// Writes one row into a list-view row, as the list fill does.
void PonerFila(QTreeWidgetItem* item, const platform::ListItem& row) {
    // Column k+1 takes sub-item k. Columns past the row's sub-items keep whatever text the item
    // already had. The image index lives under ImageIndexRole on column 0, where PesoDelegate
    // reads it.
    item->setText(0, Q(row.caption));
    for (std::size_t i = 0; i < row.subItems.size(); ++i) {
        item->setText(static_cast<int>(i) + 1, Q(row.subItems[i]));
    }
    item->setData(0, ImageIndexRole, row.imageIndex);
}

// The inverse of PonerFila: columns-1 sub-items after the caption, and -1 when column 0 has no
// image index.
platform::ListItem FilaDe(const QTreeWidgetItem* item, int columns) {
    platform::ListItem row;
    row.caption = item->text(0).toStdString();
    for (int c = 1; c < columns; ++c) row.subItems.push_back(item->text(c).toStdString());
    const QVariant image = item->data(0, ImageIndexRole);
    row.imageIndex = image.isValid() ? image.toInt() : -1;
    return row;
}

// The weights of the full list stand right-aligned: its header and each of its rows. A row gets
// its alignment before it enters the list, where setting it costs nothing; on a row already in the
// list each setting would first search the list for the row.
void AlinearPesos(QTreeWidgetItem& item) {
    const auto alignment = Qt::AlignRight | Qt::AlignVCenter;
    // +1 because column 0 holds the caption, so the sub-item at colPeso sits one column further
    // right.
    item.setTextAlignment(static_cast<int>(colPeso) + 1, alignment);
    item.setTextAlignment(static_cast<int>(colTara) + 1, alignment);
}

// What finishes a new row before it enters the list: the weights' alignment in the full list.
std::function<void(QTreeWidgetItem&)> PrepararFila(const QTreeWidget* list) {
    // The empty list gets an empty function, which callers test before calling it.
    if (!list->property("navelosRightWeights").toBool()) return {};
    return AlinearPesos;
}

// Draws the "Peso" and "Tara" cells without the leading blanks of a pasted weight (right-aligned
// in fifteen characters), which in a column 60 wide would leave little more than an ellipsis.
// Only the drawing changes: the cell keeps its text. Marked rows and grid lines are drawn as the
// list's own handler draws them.
class PesoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base paint draws the stripped text prepared by initStyleOption, then the grid lines
        // are drawn on top.
        QStyledItemDelegate::paint(painter, option, index);
        DrawCellGridLines(painter, option.rect);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A pasted weight such as "          12500" (fifteen characters) is drawn as "12500".
        qsizetype blanks = 0;
        while (blanks < option->text.size() && option->text.at(blanks) == QLatin1Char(' ')) ++blanks;
        option->text.remove(0, blanks);
        // The row's image index sits on column 0. Rows flagged kImagenImoIncorrecto get the
        // warning background in these two cells as well.
        const QVariant image = index.sibling(index.row(), 0).data(ImageIndexRole);
        if (image.isValid() && image.toInt() == kImagenImoIncorrecto) {
            option->backgroundBrush = WarningRowColor();
        }
    }
};

}  // namespace

std::optional<std::string> TextoPortapapeles() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Reads QClipboard::Clipboard, never the X11 selection. With no clipboard or no text, the
    // result is nullopt.
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (data == nullptr || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

TfrmListaDescarga::TfrmListaDescarga(const ObjetosEditor& objetos, QWidget* parent)
    : TDialog(parent), ui(std::make_unique<Ui::frmListaDescarga>()), objetos_(objetos) {
    ui->setupUi(this);
    ui->Memo->setVisible(false);
    KeepSelectorWidth(ui->cboNombreBarco, 30);
    KeepSelectorWidth(ui->cboViaje, 10);
    KeepSelectorWidth(ui->tipo, 12);
    FillComboTexts(ui->tipo, {"DESCARGA", "CARGA"});
    // true only for the full list, which gets right-aligned weights.
    PrepararLista(ui->lvContenedores, true);
    PrepararLista(ui->lvVacios, false);
    const std::vector<QIcon> tabImages = ColorImages({QColor(0, 90, 160), QColor(170, 170, 170)});
    ui->PageControl1->setTabIcon(0, tabImages[0]);
    ui->PageControl1->setTabIcon(1, tabImages[1]);
    // Suffixes "1" and "2" give the two menus' actions distinct object names, such as "Pegar1" and
    // "Pegar2".
    PopupMenu1 = CrearMenu(ui->lvContenedores, "1");
    popVacios = CrearMenu(ui->lvVacios, "2");

    connect(ui->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    connect(ui->cboViaje, &QComboBox::activated, this, Guarded([this] { cboViajeChange(); }));
    connect(ui->tipo, &QComboBox::activated, this, Guarded([this] { tipoChange(); }));
    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->codeco, &QPushButton::clicked, this, Guarded([this] { codecoClick(); }));
    connect(ui->SpeedButton2, &QPushButton::clicked, this, Guarded([this] { SpeedButton2Click(); }));
    connect(ui->btnExcel, &QPushButton::clicked, this, Guarded([this] { btnExcelClick(); }));
    BindOkButton(ui->BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(ui->BitBtn2);
    // Runs after the connections, with listaCargada_ starting false.
    FormCreate();
}

TfrmListaDescarga::~TfrmListaDescarga() {
    if (frmListaDescarga == this) frmListaDescarga = nullptr;
}

void TfrmListaDescarga::PrepararLista(QTreeWidget* list, bool rightAlignedWeights) {
    SetupListView(list, Columnas(rightAlignedWeights));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stored on the widget so PrepararFila can later tell which list a new row is going into.
    list->setProperty("navelosRightWeights", rightAlignedWeights);
    PaintImage3Yellow(list);
    ShowGridLines(list);
    // One delegate serves both weight columns. It is parented to the list, which owns and deletes
    // it.
    auto* weights = new PesoDelegate(list);
    list->setItemDelegateForColumn(static_cast<int>(colPeso) + 1, weights);
    list->setItemDelegateForColumn(static_cast<int>(colTara) + 1, weights);
    // The header item is aligned like the rows.
    if (rightAlignedWeights) AlinearPesos(*list->headerItem());
}

QMenu* TfrmListaDescarga::CrearMenu(QTreeWidget* list, const char* suffix) {
    auto* menu = new QMenu(this);
    menu->setObjectName(list == ui->lvContenedores ? "PopupMenu1" : "popVacios");
    const bool full = list == ui->lvContenedores;
    struct Item {
        const char* name;
        const char* caption;
        void (TfrmListaDescarga::*handler)();
    };
    // Both menus have the same six entries; only the handler changes with the list, using the 1
    // variants for the full list and the 2 variants for the empty one.
    const std::vector<Item> items{
        {"Pegar", "Pegar", full ? &TfrmListaDescarga::Pegar1Click : &TfrmListaDescarga::Pegar2Click},
        {"AgregarLinea", "Agregar Linea",
         full ? &TfrmListaDescarga::AgregarLinea1Click : &TfrmListaDescarga::AgregarLinea2Click},
        {"PegarAdicional", "Pegar Adicional",
         full ? &TfrmListaDescarga::PegarAdicional1Click : &TfrmListaDescarga::PegarAdicional2Click},
        {"PegarModificaciones", "Pegar Modificaciones",
         full ? &TfrmListaDescarga::PegarModificaciones1Click
              : &TfrmListaDescarga::PegarModificaciones2Click},
        {"Modificar", "Modificar", full ? &TfrmListaDescarga::Modificar1Click : &TfrmListaDescarga::Modificar2Click},
        {"Eliminar", "Eliminar", full ? &TfrmListaDescarga::Eliminar1Click : &TfrmListaDescarga::Eliminar2Click},
    };
    for (const Item& item : items) {
        QAction* action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromUtf8(item.name) + QString::fromUtf8(suffix));
        connect(action, &QAction::triggered, this,
                Guarded([this, handler = item.handler] { (this->*handler)(); }));
    }
    // Item views report the position in viewport coordinates, so the viewport maps it to the
    // screen.
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, menu](const QPoint& pos) { menu->popup(list->viewport()->mapToGlobal(pos)); });
    return menu;
}

void TfrmListaDescarga::Rellenar(QTreeWidget* list, const platform::ListItems& rows) {
    // Replaces the whole list with rows and no icon list, finishing each row as PrepararFila says.
    FillList(list, rows, {}, PrepararFila(list));
}

void TfrmListaDescarga::FormCreate() {
    // A reopened or reset form must be loaded with "Buscar" again before "Aceptar" will save.
    listaCargada_ = false;
    platform::ComboItems names;
    objetos_.nombreBarco.LlenarCombo(names);
    FillCombo(ui->cboNombreBarco, names);
}

void TfrmListaDescarga::cboNombreBarcoChange() {
    LlenarViajesDelNombre(objetos_.barco, ui->cboNombreBarco, ui->cboViaje);
    // A new name means new voyages, so the lists no longer match the selectors.
    listaCargada_ = false;
}

void TfrmListaDescarga::cboViajeChange() { listaCargada_ = false; }

void TfrmListaDescarga::tipoChange() { listaCargada_ = false; }

// The key comes from the name, voyage and type index. Only a positive key refills the lists: a
// last argument of 1 fetches the full containers and 0 the empty ones. Either way, the signature
// is taken and the lists count as loaded.
void TfrmListaDescarga::Button1Click() {
    const int key = objetos_.manif.ObtenerId(ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje),
                                             ui->tipo->currentIndex());
    platform::ListItems rows;
    platform::ListItems emptyRows;
    if (key > 0) {
        objetos_.linea.LlenarLista(rows, key, 1);
        Rellenar(ui->lvContenedores, rows);
        objetos_.linea.LlenarLista(emptyRows, key, 0);
        Rellenar(ui->lvVacios, emptyRows);
    }
    firmaCargada_ = FirmaCargada(objetos_.linea, key, rows, emptyRows);  // what "Aceptar" expects to find
    listaCargada_ = true;
}

void TfrmListaDescarga::Pegar1Click() { PegarLista(ui->lvContenedores); }
void TfrmListaDescarga::Pegar2Click() { PegarLista(ui->lvVacios); }
void TfrmListaDescarga::AgregarLinea1Click() { AgregarLinea(ui->lvContenedores); }
void TfrmListaDescarga::AgregarLinea2Click() { AgregarLinea(ui->lvVacios); }
void TfrmListaDescarga::PegarAdicional1Click() { PegarAdicional(ui->lvContenedores); }
void TfrmListaDescarga::PegarAdicional2Click() { PegarAdicional(ui->lvVacios); }
void TfrmListaDescarga::PegarModificaciones1Click() { PegarModificaciones(ui->lvContenedores); }
void TfrmListaDescarga::PegarModificaciones2Click() { PegarModificaciones(ui->lvVacios); }
void TfrmListaDescarga::Modificar1Click() { ModificarLinea(ui->lvContenedores); }
void TfrmListaDescarga::Modificar2Click() { ModificarLinea(ui->lvVacios); }
void TfrmListaDescarga::Eliminar1Click() { EliminarLineas(ui->lvContenedores); }
void TfrmListaDescarga::Eliminar2Click() { EliminarLineas(ui->lvVacios); }

namespace {

// Questions are shown as information boxes; IMO codes are checked against the dangerous-goods
// table. imo is captured by reference, so the callbacks must not outlive it.
PegarCallbacks Callbacks(domain::Imo& imo) {
    return PegarCallbacks{
        [](const std::string& question) {
            return platform::CurrentMessageBoxes().Ask(question, platform::MessageKind::Information);
        },
        [&imo](const std::string& code) { return imo.Existe(code); }};
}

}  // namespace

// The list is rebuilt only when the paste changed the rows. A clipboard without text or a declined
// question leaves the widget as it was.
void TfrmListaDescarga::PegarLista(QTreeWidget* list) {
    platform::ListItems rows = ListItemsOf(list);
    const platform::ListItems before = rows;
    app::PegarLista(rows, TextoPortapapeles(), Callbacks(objetos_.imo));
    if (rows != before) Rellenar(list, rows);
}

void TfrmListaDescarga::PegarAdicional(QTreeWidget* list) {
    // The pasted lines become rows after the list's own, which stay as they are.
    platform::ListItems added;
    app::PegarAdicional(added, TextoPortapapeles(), Callbacks(objetos_.imo));
    // AppendToList adds after the existing items and leaves them untouched.
    if (!added.empty()) AppendToList(list, added, {}, PrepararFila(list));
}

void TfrmListaDescarga::PegarModificaciones(QTreeWidget* list) {
    platform::ListItems rows = ListItemsOf(list);
    const platform::ListItems before = rows;
    app::PegarModificaciones(rows, TextoPortapapeles(), Callbacks(objetos_.imo));
    if (rows != before) Rellenar(list, rows);
}

void TfrmListaDescarga::AgregarLinea(QTreeWidget* list) {
    // The global points at the dialog while it is open. The unique_ptr deletes it on return, and
    // its destructor then clears the global.
    frmLineaDescarga = new TfrmLineaDescarga(objetos_.maestro, objetos_.imo, this);
    std::unique_ptr<TfrmLineaDescarga> dialog(frmLineaDescarga);
    if (dialog->ShowModal() != mrOk) return;
    const platform::ListItem row = FilaAgregada(
        dialog->Campos(), [this](const std::string& code) { return objetos_.imo.Existe(code); });
    auto* item = new QTreeWidgetItem;
    PonerFila(item, row);
    // The row is aligned before it enters the list, where alignment is cheap.
    if (const auto prepare = PrepararFila(list)) prepare(*item);
    list->addTopLevelItem(item);
}

void TfrmListaDescarga::ModificarLinea(QTreeWidget* list) {
    // Repainting stays off while the dialog is open and the row is rewritten.
    list->setUpdatesEnabled(false);
    // Repainting resumes on every path, an exception included.
    struct Resume {
        TfrmListaDescarga* form;
        QTreeWidget* list;
        ~Resume() {
            list->setUpdatesEnabled(true);
            QApplication::processEvents();
            form->update();
        }
    } resume{this, list};

    QTreeWidgetItem* item = nullptr;
    // Takes the first selected row in list order; any other selected rows are ignored.
    for (int r = 0; r < list->topLevelItemCount() && item == nullptr; ++r) {
        if (list->topLevelItem(r)->isSelected()) item = list->topLevelItem(r);
    }
    if (item == nullptr) return;

    platform::ListItem row = FilaDe(item, list->columnCount());
    frmLineaDescarga = new TfrmLineaDescarga(objetos_.maestro, objetos_.imo, this);
    std::unique_ptr<TfrmLineaDescarga> dialog(frmLineaDescarga);
    dialog->FijarCampos(CamposDeFila(row));
    // Shows the oversize box for an oversize type, since selecting the type in code does not fire
    // activated.
    dialog->cboTipoCNTChange();
    if (dialog->ShowModal() != mrOk) return;
    ModificarFila(row, dialog->Campos(), [this](const std::string& code) { return objetos_.imo.Existe(code); });
    // Rewrites the same item, so it keeps its position, selection and alignment.
    PonerFila(item, row);
}

void TfrmListaDescarga::EliminarLineas(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return;
    list->setUpdatesEnabled(false);
    // Deleting a QTreeWidgetItem removes it from its tree; updates are off so the list repaints
    // once.
    qDeleteAll(selected);
    list->setUpdatesEnabled(true);
}

bool TfrmListaDescarga::VerificarPuertos() {
    // Each returned line describes a port that could not be checked. When there are none, the save
    // may go on.
    const std::vector<std::string> lines = VerificarPuertosListas(
        objetos_.linea, ListItemsOf(ui->lvContenedores), ListItemsOf(ui->lvVacios));
    if (lines.empty()) return true;
    // The lines go to a file in the temporary folder, which is then opened on the desktop, and the
    // save stops.
    const std::string path = EscribirArchivoPuertos(foundation::TempDir(), lines);
    AbrirEnEscritorio(path);
    return false;
}

void TfrmListaDescarga::BitBtn1Click() {
    // Without a "Buscar" for the current selectors, the save is refused with kListaNoCargada.
    if (!listaCargada_) {
        Refuse(kListaNoCargada, nullptr);
        return;
    }
    // The port check and the save ask the customs master about each place once.
    domain::ContenedorDescarga::LugaresRecordados lugares(objetos_.linea);
    if (!VerificarPuertos()) {
        // mrNone keeps the editor open with its rows so the ports can be corrected.
        SetModalResult(mrNone);
        return;
    }
    platform::ListItems full = ListItemsOf(ui->lvContenedores);
    platform::ListItems empty = ListItemsOf(ui->lvVacios);
    ObjetosLista objetos{objetos_.manif, objetos_.barco, objetos_.linea, objetos_.maestro};
    const SeleccionManifiesto seleccion{ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje),
                                        ui->tipo->currentIndex()};
    // A failure of the data layer rolls the save back and reaches the OK button's guard, which
    // shows it and keeps the dialog open with the rows as they are. Lines that another
    // workstation stored since they were loaded are replaced only when the operator says so,
    // and so are numbers that would stand twice (repeated in the lists, or on a line that
    // neither list shows): the save keeps one line of each. A save whose answer was lost with
    // the connection is looked for before anything is written again.
    const ResultadoGrabacion result = GrabarDesdeEditor(
        objetos, seleccion, full, empty, firmaCargada_, incierta_,
        [](const std::string& question) { return platform::CurrentMessageBoxes().Ask(question); });
    // A changed list or repeated numbers that the operator chose not to replace keep the dialog
    // open without a message. Any other result apart from Grabada shows its message. incierta_ is
    // a member, so a save with an unknown outcome is still known on the next attempt.
    if (result.estado == EstadoGrabacion::ListaCambiada || result.estado == EstadoGrabacion::Repetidos) {
        SetModalResult(mrNone);
    } else if (result.estado != EstadoGrabacion::Grabada) {
        Refuse(result.mensaje, nullptr);
    }
}

// "Codeco": the COARRI file of the lists as they stand on screen (see ListaDescargaCodeco.h).
// A file that cannot be written reaches the event loop's guard, which shows it.
void TfrmListaDescarga::codecoClick() {
    const ObjetosCodeco objetos{objetos_.manif, objetos_.barco, objetos_.armador, objetos_.coarri};
    const SeleccionCodeco seleccion{ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje),
                                    ui->tipo->currentIndex()};
    // The current time from the platform clock is passed along with the rows.
    GenerarCodeco(objetos, seleccion, ListItemsOf(ui->lvContenedores), ListItemsOf(ui->lvVacios),
                  platform::CurrentClock().Now());
}

// "Excel": the listing of the lists as they stand on screen (see ListaDescargaExcel.h).
void TfrmListaDescarga::btnExcelClick() {
    // oServicio is not part of ObjetosEditor, so it is checked here before it is dereferenced.
    if (!oServicio) throw std::logic_error("Los objetos del sistema no fueron creados");
    const ObjetosListado objetos{objetos_.manif, objetos_.barco, *oServicio, objetos_.armador};
    const SeleccionListado seleccion{ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje),
                                     ui->tipo->currentIndex()};
    ListadoExcel(objetos, seleccion, ListItemsOf(ui->lvContenedores), ListItemsOf(ui->lvVacios));
}

// "Coparn" does nothing.
void TfrmListaDescarga::SpeedButton2Click() {}

}  // namespace app
