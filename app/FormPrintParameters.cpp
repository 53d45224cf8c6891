/*
 * The print-parameters dialog, built by hand, serving as the foundation::PrintParametersDialog of
 * print jobs. A job first calls Init with its report type; Init fills the template list and the
 * printer list. It then calls Execute, which shows the dialog modally and, on OK, copies every
 * control into a PrintChoices through Choices. Template names go into cboplantilla and their
 * TTemplate records into plantillas_ in the same order, so combo index i is plantillas_[i]. Each
 * group box is switched by a check box kept over its caption by the OverCaption event filter.
 */
#include "app/FormPrintParameters.h"

#include "app/Application.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"
#include "platform/Printers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Read-only, sunken frame for a path; the text can be selected with the mouse so it can be copied.
QLabel* PathLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(320);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
// Keeps a check box over the caption of a group box, just inside its left edge, wherever the
// layout puts the group.
class OverCaption : public QObject {
public:
    // Parented to the box, so the filter is deleted along with the check box.
    OverCaption(QCheckBox* box, QGroupBox* group) : QObject(box), box_(box), group_(group) {
        group->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // These three events cover every change of the group's place or size, so the box follows
        // the group on any relayout.
        if (watched == group_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                  event->type() == QEvent::Show)) {
            box_->adjustSize();
            // Box and group are both children of the dialog, so the group's geometry is already in
            // the box's coordinates. One average character width in lands the box on the blanks
            // left in the caption.
            box_->move(group_->geometry().topLeft() + QPoint(group_->fontMetrics().averageCharWidth(), 0));
            // The group is a sibling, so without raise it could be drawn over the box.
            box_->raise();
        }
        // Always false, so the group still gets every event it watches.
        return false;
    }

private:
    QCheckBox* box_;
    QGroupBox* group_;
};

// The check box that switches a group on and off: a child of the dialog laid over the group's
// caption, its background filled so the caption's text does not show through.
QCheckBox* CaptionCheckBox(const QString& text, QGroupBox* group, QWidget* dialog) {
    auto* box = new QCheckBox(text, dialog);
    box->setAutoFillBackground(true);
    new OverCaption(box, group);
    // Because the box is not inside the group, unchecking it disables the group while the box
    // itself stays clickable.
    QObject::connect(box, &QCheckBox::toggled, group, &QWidget::setEnabled);
    return box;
}
}  // namespace

TFormPrintParameters::TFormPrintParameters(QWidget* parent) : TDialog(parent) {
    setWindowTitle(Q("Parametros de Impresión"));
    setObjectName("FormPrintParameters");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QFormLayout;
    cboplantilla = new QComboBox(this);
    cboplantilla->setObjectName("cboplantilla");
    path_plantilla = PathLabel(this);
    path_plantilla->setObjectName("path_plantilla");
    path_imagenes = PathLabel(this);
    path_imagenes->setObjectName("path_imagenes");
    top->addRow(Q("Plantilla de Impresión:"), cboplantilla);
    top->addRow(Q("FR Impresión:"), path_plantilla);
    top->addRow(Q("Imagen de Fondo:"), path_imagenes);
    layout->addLayout(top);

    // Each group's caption leaves room (five blanks) for the check box that switches the group
    // on and off; the check box is the dialog's, laid over the caption, so that it stays usable
    // while its group is disabled.
    grpimpresin = new QGroupBox(Q("     Impresión"), this);
    grpimpresin->setObjectName("grpimpresin");
    impresion = CaptionCheckBox(Q("Impresión"), grpimpresin, this);
    impresion->setObjectName("impresion");
    // The group starts enabled, so this emits toggled(true) with no visible change.
    impresion->setChecked(true);
    auto* print = new QFormLayout(grpimpresin);
    impresora = new QComboBox(grpimpresin);
    impresora->setObjectName("impresora");
    preview = new QCheckBox(Q("Vista Previa"), grpimpresin);
    preview->setObjectName("preview");
    cant_copias = new QLineEdit(grpimpresin);
    cant_copias->setObjectName("cant_copias");
    cant_copias->setMaximumWidth(80);
    print->addRow(Q("Impresora:"), impresora);
    print->addRow(QString(), preview);
    print->addRow(Q("Cant. Copias:"), cant_copias);
    layout->addWidget(grpimpresin);

    grpexport = new QGroupBox(Q("     Exportación"), this);
    grpexport->setObjectName("grpexport");
    exportacion = CaptionCheckBox(Q("Exportación"), grpexport, this);
    exportacion->setObjectName("exportacion");
    exportacion->setChecked(false);
    // A new check box is already unchecked, so setChecked(false) emits no toggled. The group has
    // to be disabled by hand to match.
    grpexport->setEnabled(false);
    auto* exportLayout = new QFormLayout(grpexport);
    tipo_exportacion = new QComboBox(grpexport);
    tipo_exportacion->setObjectName("tipo_exportacion");
    // SpeedButton1Click uses the chosen text as the file extension, e.g. "XLS" proposes
    // "Reporte.XLS".
    FillComboTexts(tipo_exportacion, {"PDF", "HTML", "XLS", "TXT", "BMP", "JPG", "TIF"});
    archivo = new QLineEdit(grpexport);
    archivo->setObjectName("archivo");
    SpeedButton1 = new QPushButton(Q("..."), grpexport);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setFlat(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(archivo);
    fileRow->addWidget(SpeedButton1);
    exportLayout->addRow(Q("Tipo:"), tipo_exportacion);
    exportLayout->addRow(Q("Archivo:"), fileRow);
    layout->addWidget(grpexport);

    enviarMail = new QCheckBox(Q("Enviar por Mail"), this);
    enviarMail->setObjectName("enviarMail");
    layout->addWidget(enviarMail);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(Q("Aceptar"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(Q("Cancelar"), this);
    BitBtn2->setObjectName("BitBtn2");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    KeepSelectorWidth(cboplantilla, 30);
    KeepSelectorWidth(impresora, 30);
    KeepSelectorWidth(tipo_exportacion, 6);

    connect(cboplantilla, &QComboBox::activated, this, Guarded([this] { cboplantillaChange(); }));
    // Preview and a named printer exclude each other: with "Vista Previa" checked, the printer
    // cannot be picked.
    connect(preview, &QCheckBox::toggled, impresora, [this](bool on) { impresora->setEnabled(!on); });
    connect(SpeedButton1, &QPushButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    BindOkButton(BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(BitBtn2);
}

void TFormPrintParameters::Init(const std::string& reportType) {
    // An empty optional leaves the template list untouched and skips cboplantillaChange. A loaded
    // but empty list reaches cboplantillaChange, which shows "Debe definir alguna plantilla".
    if (const auto items = foundation::LoadTemplates(reportType)) {
        for (const foundation::TemplateItem& item : *items) {
            cboplantilla->addItem(Q(item.Name));
            plantillas_.push_back(item.Template);
        }
        if (cboplantilla->count() > 0) cboplantilla->setCurrentIndex(0);
        cboplantillaChange();
    }
    impresora->clear();
    // Index 0 is a blank entry meaning no printer; Choices leaves Impresora unset for it.
    impresora->addItem(QString());
    for (const std::string& name : platform::PrinterNames()) impresora->addItem(Q(name));
    impresora->setCurrentIndex(0);
    cant_copias->setText("1");
}

void TFormPrintParameters::cboplantillaChange() {
    if (cboplantilla->count() == 0) {
        foundation::ShowInfo("Debe definir alguna plantilla");
        return;
    }
    const int index = cboplantilla->currentIndex();
    // currentIndex is -1 on an empty combo. Combo and plantillas_ are filled together, so an index
    // in range points at the matching template.
    if (index < 0 || index >= static_cast<int>(plantillas_.size())) return;
    path_plantilla->setText(Q(plantillas_[static_cast<std::size_t>(index)].FilePath));
    path_imagenes->setText(Q(plantillas_[static_cast<std::size_t>(index)].ImagePath));
}

void TFormPrintParameters::BitBtn1Click() {
    if (TrimText(cboplantilla->currentText()).empty()) {
        Refuse("Debe seleccionar la plantilla a utilizar en la impresión", cboplantilla);
        return;
    }
    // Only whether the text parses is checked; the value itself is not range-checked here.
    if (!platform::ParseInt(cant_copias->text().toStdString())) {
        Refuse("Cant de copias incorrecta", cant_copias);
        return;
    }
}

void TFormPrintParameters::SpeedButton1Click() {
    const QString type = tipo_exportacion->currentText();
    // The dialog offers "Reporte." plus the export type, e.g. "Reporte.PDF". Cancelling returns an
    // empty string, which leaves archivo as it was.
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), Q("Reporte.") + type);
    if (!chosen.isEmpty()) archivo->setText(chosen);
}

foundation::PrintChoices TFormPrintParameters::Choices() const {
    foundation::PrintChoices choices;
    const int index = cboplantilla->currentIndex();
    if (index >= 0 && index < static_cast<int>(plantillas_.size()))
        choices.Plantilla = plantillas_[static_cast<std::size_t>(index)];
    choices.Impresion = impresion->isChecked();
    // Unparsable text gives 0 copies rather than an error; BitBtn1Click is what refuses such text
    // on OK.
    choices.Copias = static_cast<int>(platform::ParseInt(cant_copias->text().toStdString()).value_or(0));
    choices.VistaPrevia = preview->isChecked();
    // Index 0 is the blank "no printer" entry, so Impresora keeps its default.
    if (impresora->currentIndex() > 0) choices.Impresora = impresora->currentText().toStdString();
    choices.Exportacion = exportacion->isChecked();
    if (tipo_exportacion->currentIndex() >= 0) choices.TipoExportacion = tipo_exportacion->currentText().toStdString();
    choices.Archivo = archivo->text().toStdString();
    choices.EnviarMail = enviarMail->isChecked();
    return choices;
}

bool TFormPrintParameters::Execute(foundation::PrintChoices& choices) {
    // On anything but OK, choices is left untouched and false is returned.
    if (ShowModal() != mrOk) return false;
    choices = Choices();
    return true;
}

void InstallPrintDialog() {
    // Each job gets a new dialog, parented to the active window, or to none when no window is
    // active.
    foundation::SetPrintDialogFactory([] {
        return std::make_unique<TFormPrintParameters>(QApplication::activeWindow());
    });
}

}  // namespace app
