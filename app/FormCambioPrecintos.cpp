#include "app/FormCambioPrecintos.h"

#include "app/Application.h"

#include "ui_FormCambioPrecintos.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <stdexcept>

#include "app/CambioPrecintosDatos.h"
#include "app/FormLineaDescarga.h"
#include "app/objetos.h"
#include "domain/Utf8Text.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "foundation/Funciones.h"
#include "platform/MessageBox.h"

// The image list lives in the program's resources (a static library: registered by hand).
static void RegistrarImagenesConvalidada() { Q_INIT_RESOURCE(Convalidada); }

namespace app {

TfrmCambioPrecintos* frmCambioPrecintos = nullptr;

ObjetosConvalidada ObjetosGlobalesConvalidada() {
    if (!ObjetosCreados()) throw std::logic_error("Los objetos del sistema no fueron creados");
    return ObjetosConvalidada{*oNombreBarco, *oBarco, *oManif, *oContenedorDescarga, *oMaestroCNT, *oImo};
}

const std::vector<QIcon>& ImagenesConvalidada() {
    static const std::vector<QIcon> images = [] {
        RegistrarImagenesConvalidada();
        std::vector<QIcon> icons;
        for (int i = 0; i < kImagenesConvalidada; ++i) {
            icons.emplace_back(QStringLiteral(":/convalidada/%1.png").arg(i));
        }
        return icons;
    }();
    return images;
}

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool EsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Writes an entry into a list row: texts, picture and the state kept as the image index.
void PonerFila(QTreeWidgetItem* item, const FilaConvalidada& fila) {
    const platform::ListItem row = ItemConvalidada(fila);
    item->setText(0, Q(row.caption));
    for (std::size_t i = 0; i < row.subItems.size(); ++i) item->setText(static_cast<int>(i) + 1, Q(row.subItems[i]));
    item->setData(0, ImageIndexRole, row.imageIndex);
    const auto& images = ImagenesConvalidada();
    item->setIcon(0, row.imageIndex >= 0 && row.imageIndex < kImagenesConvalidada
                         ? images[static_cast<std::size_t>(row.imageIndex)]
                         : QIcon());
}

FilaConvalidada FilaDe(const QTreeWidgetItem* item) {
    platform::ListItem row;
    row.caption = item->text(0).toStdString();
    for (int c = 1; c < 4; ++c) row.subItems.push_back(item->text(c).toStdString());
    const QVariant image = item->data(0, ImageIndexRole);
    row.imageIndex = image.isValid() ? image.toInt() : -1;
    return FilaDeItemConvalidada(row);
}

}  // namespace

TfrmCambioPrecintos::TfrmCambioPrecintos(const ObjetosConvalidada& objetos, QWidget* parent)
    : TDialog(parent), ui(std::make_unique<Ui::frmCambioPrecintos>()), objetos_(objetos) {
    ui->setupUi(this);
    KeepSelectorWidth(ui->cboNombreBarco, 30);
    KeepSelectorWidth(ui->cboViaje, 10);
    KeepSelectorWidth(ui->tipo, 12);
    FillComboTexts(ui->tipo, {"DESCARGA", "CARGA"});

    // Columns (in the original's pixels) for a whole number with its picture, and for a seal.
    SetupListView(ui->lvContenedores, {{"Numero", 130}, {"Precinto 1", 90}, {"Precino 2", 90}, {"Estado", 50}});
    ui->lvContenedores->setIconSize(QSize(16, 16));
    ShowGridLines(ui->lvContenedores);
    ShowEveryColumn(ui->lvContenedores);

    const auto& images = ImagenesConvalidada();
    for (auto [label, index] : {std::pair{ui->Image3, 3}, std::pair{ui->Image6, 6}, std::pair{ui->Image4, 4},
                                std::pair{ui->Image5, 5}}) {
        label->setPixmap(images[static_cast<std::size_t>(index)].pixmap(16, 16));
        label->setFixedSize(16, 16);
    }
    FitEditToMask(ui->mskNumContenedor);
    for (QLineEdit* edit : {ui->edtPrecinto1, ui->edtPrecinto2}) edit->setMinimumWidth(ui->mskNumContenedor->minimumWidth());

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* arreglar = PopupMenu1->addAction(QStringLiteral("Modificar"));
    arreglar->setObjectName("Arreglar1");
    QAction* eliminar = PopupMenu1->addAction(QStringLiteral("Eliminar"));
    eliminar->setObjectName("Eliminar1");
    connect(arreglar, &QAction::triggered, this, Guarded([this] { Arreglar1Click(); }));
    connect(eliminar, &QAction::triggered, this, Guarded([this] { Eliminar1Click(); }));
    connect(ui->lvContenedores, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1->popup(ui->lvContenedores->viewport()->mapToGlobal(pos));
    });

    connect(ui->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    connect(ui->btnAgregar, &QPushButton::clicked, this, Guarded([this] { btnAgregarClick(); }));
    // No button is the default one, and Enter presses neither "Aceptar" nor "Cancelar", not even
    // while it has the focus: the operator types numbers and seals with Enter between them, and
    // an Enter on a button reached by Tab must not close the dialog (nor drop the rows typed so
    // far). Enter moves through the entry; Esc presses "Cancelar"; "Agregar" takes Enter.
    BindPlainOkButton(ui->BitBtn1, [this] { Button1Click(); });
    BindCancelButton(ui->BitBtn2);
    IgnoreEnter(ui->BitBtn2);
    for (QWidget* watched : {static_cast<QWidget*>(ui->mskNumContenedor), static_cast<QWidget*>(ui->edtPrecinto1),
                             static_cast<QWidget*>(ui->edtPrecinto2), static_cast<QWidget*>(ui->tipo)}) {
        watched->installEventFilter(this);
    }
    FormCreate();
}

void MostrarCambioPrecintos(QWidget* parent) {
    std::unique_ptr<TfrmCambioPrecintos> dialog(
        frmCambioPrecintos = new TfrmCambioPrecintos(ObjetosGlobalesConvalidada(), parent));
    dialog->ShowModal();
}

TfrmCambioPrecintos::~TfrmCambioPrecintos() {
    if (frmCambioPrecintos == this) frmCambioPrecintos = nullptr;
}

bool TfrmCambioPrecintos::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false;
    Guarded([&] {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (!EsEnter(key)) return;
            if (watched == ui->mskNumContenedor) {
                mskNumContenedorKeyPress(key);
                handled = true;
            } else if (watched == ui->edtPrecinto1) {
                edtPrecinto1KeyPress(key);
                handled = true;
            } else if (watched == ui->edtPrecinto2) {
                edtPrecinto2KeyPress(key);
                handled = true;
            }
        } else if (event->type() == QEvent::KeyRelease && watched == ui->mskNumContenedor) {
            // The release of an Enter pressed in seal 2 lands here once the entry is done; it
            // leaves the focus on the number (Enter pressed here has moved it already).
            if (!EsEnter(static_cast<QKeyEvent*>(event)->key())) mskNumContenedorKeyUp();
        } else if (event->type() == QEvent::FocusOut && watched == ui->tipo &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Opening the type's own list does not leave it.
            tipoExit();
        }
    })();
    return handled || TDialog::eventFilter(watched, event);
}

void TfrmCambioPrecintos::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    FormActivate();
}

void TfrmCambioPrecintos::FormCreate() {
    platform::ComboItems names;
    objetos_.nombreBarco.LlenarCombo(names);
    FillCombo(ui->cboNombreBarco, names);
}

void TfrmCambioPrecintos::FormActivate() { ui->cboNombreBarco->setFocus(Qt::OtherFocusReason); }

void TfrmCambioPrecintos::cboNombreBarcoChange() {
    LlenarViajesDelNombre(objetos_.barco, ui->cboNombreBarco, ui->cboViaje);
}

void TfrmCambioPrecintos::tipoExit() {
    // A manifest that is refused (an id past the key range) leaves none chosen, not the one before.
    ManifiestoSeleccionado = 0;
    ui->btnAgregar->setEnabled(false);
    ManifiestoSeleccionado = objetos_.manif.ObtenerId(ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje),
                                                      ui->tipo->currentIndex());
    ui->btnAgregar->setEnabled(ManifiestoSeleccionado >= 1);
}

void TfrmCambioPrecintos::mskNumContenedorKeyPress(int key) {
    if (EsEnter(key)) ui->edtPrecinto1->setFocus(Qt::OtherFocusReason);
}

void TfrmCambioPrecintos::mskNumContenedorKeyUp() {
    if (NumeroCompleto(MaskedText(ui->mskNumContenedor))) ui->edtPrecinto1->setFocus(Qt::OtherFocusReason);
}

void TfrmCambioPrecintos::edtPrecinto1KeyPress(int key) {
    if (EsEnter(key)) ui->edtPrecinto2->setFocus(Qt::OtherFocusReason);
}

void TfrmCambioPrecintos::edtPrecinto2KeyPress(int key) {
    if (!EsEnter(key)) return;
    // The number takes the focus again whatever the entry gave, a failure included.
    struct Refocus {
        QLineEdit* number;
        ~Refocus() { number->setFocus(Qt::OtherFocusReason); }
    } refocus{ui->mskNumContenedor};
    AgregarContenedor();
}

void TfrmCambioPrecintos::btnAgregarClick() { AgregarContenedor(); }

void TfrmCambioPrecintos::AgregarContenedor() {
    const std::string numero = MaskedText(ui->mskNumContenedor);
    // A number typed only in part counts as none: its owner code or serial cannot be checked.
    if (numero == kNumeroVacio || NumeroSinCompletar(numero)) {
        foundation::ShowError("Es necesario ingresar el numero de contenedor");
        ui->mskNumContenedor->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!ui->btnAgregar->isEnabled()) return;
    // Every entry of one dialog belongs to one manifest.
    for (QComboBox* selector : {ui->cboNombreBarco, ui->cboViaje, ui->tipo}) selector->setEnabled(false);

    const DigitoControl digito = ComprobarDigito(numero);
    if (!digito.Verifica() &&
        !platform::CurrentMessageBoxes().Ask(PreguntaDigito(digito), platform::MessageKind::Error)) {
        // The check digit is left blank for retyping, with the cursor on it: the digit typed next
        // fills it (the masked edit puts the cursor after the blank position otherwise).
        ui->mskNumContenedor->setText(Q(domain::CharSlice(numero, 1, 11)));
        ui->mskNumContenedor->setFocus(Qt::OtherFocusReason);
        ui->mskNumContenedor->setCursorPosition(12);
        return;
    }

    FilaConvalidada fila;
    fila.numero = numero;
    fila.precinto1 = PrecintoTecleado(ui->edtPrecinto1->text().toStdString());
    fila.precinto2 = PrecintoTecleado(ui->edtPrecinto2->text().toStdString());
    fila.cargado = ui->cargado->isChecked();
    fila.estado = JuzgarFila(objetos_.linea, objetos_.maestro, fila, ManifiestoSeleccionado);
    auto* item = new QTreeWidgetItem;
    PonerFila(item, fila);
    ui->lvContenedores->addTopLevelItem(item);
    ui->lvContenedores->scrollToItem(item);

    ui->mskNumContenedor->clear();
    ui->edtPrecinto1->clear();
    ui->edtPrecinto2->clear();
}

int TfrmCambioPrecintos::FilaSeleccionada() const {
    for (int r = 0; r < ui->lvContenedores->topLevelItemCount(); ++r) {
        if (ui->lvContenedores->topLevelItem(r)->isSelected()) return r;
    }
    return -1;
}

void TfrmCambioPrecintos::BuscarCorreccionIncierta() {
    const FilaConvalidada corregida = incierta_.fila;
    if (!CorreccionInciertaHecha(objetos_.linea, incierta_)) return;
    for (int r = 0; r < ui->lvContenedores->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = ui->lvContenedores->topLevelItem(r);
        FilaConvalidada fila = FilaDe(item);
        if (fila.numero != corregida.numero || fila.precinto1 != corregida.precinto1 ||
            fila.precinto2 != corregida.precinto2 || fila.cargado != corregida.cargado ||
            (fila.estado != kCntNoEnLista && fila.estado != kCntNoExiste)) {
            continue;
        }
        fila.estado = kCntCorrecto;
        PonerFila(item, fila);
    }
}

void TfrmCambioPrecintos::Arreglar1Click() {
    const int r = FilaSeleccionada();
    if (r < 0) return;
    QTreeWidgetItem* item = ui->lvContenedores->topLevelItem(r);
    if (const int estado = FilaDe(item).estado; estado != kCntNoEnLista && estado != kCntNoExiste) return;
    // A correction of this row stored though its answer was lost needs no other.
    BuscarCorreccionIncierta();
    FilaConvalidada fila = FilaDe(item);
    if (fila.estado == kCntCorrecto) {
        foundation::ShowInfo("La corrección anterior del contenedor " + fila.numero + " quedó guardada.");
        return;
    }

    objetos_.linea.Limpiar();
    const CamposLineaDescarga campos = CamposCorreccion(objetos_.maestro, fila);
    frmLineaDescarga = new TfrmLineaDescarga(objetos_.maestro, objetos_.imo, this);
    std::unique_ptr<TfrmLineaDescarga> dialog(frmLineaDescarga);
    dialog->FijarCampos(campos);
    // A weight or tare that is not a number is refused while what was typed is still there.
    dialog->AgregarComprobacion(ValidarPesos);
    if (dialog->ShowModal() != mrOk) return;
    // A failing save stores nothing and leaves the row as it was (the guard shows the error). A
    // container the manifest holds by now is stored no second time: the row shows what it was
    // judged again.
    const auto aviso = GrabarCorreccion(objetos_.linea, objetos_.maestro, objetos_.manif, dialog->Campos(), fila,
                                        ManifiestoSeleccionado, &incierta_);
    PonerFila(item, fila);
    if (aviso) foundation::ShowError(*aviso);
}

void TfrmCambioPrecintos::Eliminar1Click() {
    const int r = FilaSeleccionada();
    if (r >= 0) delete ui->lvContenedores->takeTopLevelItem(r);
}

void TfrmCambioPrecintos::Button1Click() {
    QTreeWidget* list = ui->lvContenedores;
    BuscarCorreccionIncierta();
    std::vector<FilaConvalidada> filas;
    for (int r = 0; r < list->topLevelItemCount(); ++r) filas.push_back(FilaDe(list->topLevelItem(r)));
    // A failure of the database stores nothing of this pass and reaches the OK button's guard,
    // which shows it and keeps the dialog open with the rows as they were.
    const ResultadoAceptar resultado = AceptarConvalidada(objetos_.linea, filas, ManifiestoSeleccionado);
    for (int r = 0; r < list->topLevelItemCount(); ++r) PonerFila(list->topLevelItem(r), filas[static_cast<std::size_t>(r)]);
    if (!resultado.filaConError) return;
    foundation::ShowError("Hay elementos con error en la lista debe solucionarlos antes de continuar.");
    QTreeWidgetItem* error = list->topLevelItem(static_cast<int>(*resultado.filaConError));
    list->clearSelection();
    error->setSelected(true);
    list->setCurrentItem(error);
    list->scrollToItem(error);
    SetModalResult(mrNone);
    list->setFocus(Qt::OtherFocusReason);
}

}  // namespace app
