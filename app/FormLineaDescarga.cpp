/*
 * The dialog for one container line. The constructor limits each edit to its column width, makes
 * the three port edits upper case, fills the type and dangerous-goods combos through FormCreate
 * and hides the oversize box, which cboTipoCNTChange shows again for types TipoSobredimension
 * accepts. Campos reads the widgets into a CamposLineaDescarga and FijarCampos writes one back.
 * BitBtn1Click runs ValidarLineaDescarga and then the caller's extra check, keeping the dialog
 * open on a failure. On success it writes the port codes from campos back to the edits.
 */
#include "app/FormLineaDescarga.h"

#include "app/Application.h"

#include "ui_FormLineaDescarga.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_imo.h"
#include "platform/MessageBox.h"

namespace app {

// Callers set this before showing the dialog; the destructor clears it.
TfrmLineaDescarga* frmLineaDescarga = nullptr;

namespace {

// Turns every letter typed into an edit to upper case.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Letters are upper-cased in place and every input is accepted, so typing is never blocked;
    // only the case changes.
    State validate(QString& input, int& /*pos*/) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

// The blank character is the one after the last ';' of the input mask; with no such character a
// space is assumed. For a mask ending in ";_" and a display text "ABCU12_____", the result is
// "ABCU12" followed by five spaces.
std::string MaskedText(const QLineEdit* edit) {
    std::string text = S(edit->displayText());
    const QString mask = edit->inputMask();
    const int semicolon = mask.lastIndexOf(QLatin1Char(';'));
    const char blank = semicolon >= 0 && semicolon + 1 < mask.size()
                           ? static_cast<char>(mask.at(semicolon + 1).toLatin1())
                           : ' ';
    for (char& c : text) {
        if (c == blank) c = ' ';
    }
    return text;
}

TfrmLineaDescarga::TfrmLineaDescarga(domain::MaestroCNT& maestro, domain::Imo& imo, QWidget* parent)
    : TDialog(parent), ui(std::make_unique<Ui::frmLineaDescarga>()), maestro_(maestro), imo_(imo) {
    ui->setupUi(this);
    // Each edit takes no more than the column it is stored in holds.
    using Anchos = domain::AnchosCntDescarga;
    // Widths come from domain::AnchosCntDescarga; the two seals share one width, and so do the
    // three ports.
    const std::pair<QLineEdit*, int> widths[] = {
        {ui->edtPrecinto1, Anchos::precinto}, {ui->edtPrecinto2, Anchos::precinto},
        {ui->edtConsignatario, Anchos::consignatario}, {ui->edtLinea, Anchos::linea},
        {ui->edtObs, Anchos::observaciones}, {ui->edtPOL, Anchos::puerto},
        {ui->edtPOD, Anchos::puerto}, {ui->edtFDEST, Anchos::puerto}, {ui->edtIMO, Anchos::imo}};
    for (const auto& [edit, width] : widths) edit->setMaxLength(width);
    KeepSelectorWidth(ui->cboTipoCNT, 10);
    KeepSelectorWidth(ui->cboIMO, 20);
    // Fixes the dialog at the size setupUi gave it.
    SetFixedDialogSize(this, size());
    SetFixedDialogFrame(this);
    for (QLineEdit* edit : {ui->edtPOL, ui->edtPOD, ui->edtFDEST}) {
        // The validator is parented to its edit, so it is deleted with the edit.
        edit->setValidator(new UpperCaseValidator(edit));
    }
    // Hidden until cboTipoCNTChange finds an oversize type.
    ui->chkSobredimension->setVisible(false);
    BindOkButton(ui->BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(ui->BitBtn2);
    // QComboBox::activated fires only on a choice the user makes, not on a selection made in code,
    // so code that selects a type must call cboTipoCNTChange itself.
    connect(ui->cboTipoCNT, &QComboBox::activated, this, Guarded([this] { cboTipoCNTChange(); }));
    FormCreate();
    ui->mskNumContenedor->setFocus();
}

TfrmLineaDescarga::~TfrmLineaDescarga() {
    // Cleared only while it still points here, so a newer dialog stored in the global is not
    // forgotten.
    if (frmLineaDescarga == this) frmLineaDescarga = nullptr;
}

void TfrmLineaDescarga::FormCreate() {
    platform::ComboItems types;
    maestro_.LlenarTipos(types);
    FillCombo(ui->cboTipoCNT, types);
    platform::ComboItems codes;
    imo_.LlenarCombo(codes);
    FillCombo(ui->cboIMO, codes);
}

void TfrmLineaDescarga::cboTipoCNTChange() {
    // Hiding the box keeps its tick.
    ui->chkSobredimension->setVisible(TipoSobredimension(ComboText(ui->cboTipoCNT)));
}

CamposLineaDescarga TfrmLineaDescarga::Campos() const {
    CamposLineaDescarga c;
    c.numero = MaskedText(ui->mskNumContenedor);
    // currentIndex is -1 when no type is selected; a typed text alone does not count as a choice.
    c.tipoElegido = ui->cboTipoCNT->currentIndex() >= 0;
    c.tipo = ComboText(ui->cboTipoCNT);
    c.tara = S(ui->txtTara->text());
    c.peso = S(ui->txtWMax->text());
    c.precinto1 = S(ui->edtPrecinto1->text());
    c.precinto2 = S(ui->edtPrecinto2->text());
    c.consignatario = S(ui->edtConsignatario->text());
    c.linea = S(ui->edtLinea->text());
    c.obs = S(ui->edtObs->text());
    c.pol = S(ui->edtPOL->text());
    c.pod = S(ui->edtPOD->text());
    c.fdest = S(ui->edtFDEST->text());
    c.sobredimension = ui->chkSobredimension->isChecked();
    c.codImo = ComboText(ui->cboIMO);
    c.imo = S(ui->edtIMO->text());
    return c;
}

// The oversize box's visibility is left alone here; callers run cboTipoCNTChange afterwards so a
// box that is ticked is also shown.
void TfrmLineaDescarga::FijarCampos(const CamposLineaDescarga& c) {
    ui->mskNumContenedor->setText(Q(c.numero));
    SelectComboText(ui->cboTipoCNT, c.tipo);
    ui->txtWMax->setText(Q(c.peso));
    ui->txtTara->setText(Q(c.tara));
    ui->edtPrecinto1->setText(Q(c.precinto1));
    ui->edtPrecinto2->setText(Q(c.precinto2));
    ui->edtConsignatario->setText(Q(c.consignatario));
    ui->edtLinea->setText(Q(c.linea));
    ui->edtPOL->setText(Q(c.pol));
    ui->edtPOD->setText(Q(c.pod));
    ui->edtFDEST->setText(Q(c.fdest));
    ui->edtIMO->setText(Q(c.imo));
    SelectComboText(ui->cboIMO, c.codImo);
    ui->edtObs->setText(Q(c.obs));
    ui->chkSobredimension->setChecked(c.sobredimension);
}

// Only the dialog's own validation may ask the operator questions, shown as error boxes. The extra
// check runs only after that validation passes.
void TfrmLineaDescarga::BitBtn1Click() {
    CamposLineaDescarga campos = Campos();
    std::optional<ControlFallido> failure = ValidarLineaDescarga(campos, [](const std::string& question) {
        return platform::CurrentMessageBoxes().Ask(question, platform::MessageKind::Error);
    });
    if (!failure && comprobacion_) failure = comprobacion_(campos);
    if (failure) {
        // The failing control is looked up by object name. A name that matches no child falls back
        // to the number edit.
        auto* control = findChild<QWidget*>(QString::fromStdString(failure->control));
        if (control == nullptr) control = ui->mskNumContenedor;
        // An empty message refuses silently: mrNone keeps the dialog open and only moves the
        // focus.
        if (failure->mensaje.empty()) {
            SetModalResult(mrNone);
            control->setFocus(Qt::OtherFocusReason);
        } else {
            Refuse(failure->mensaje, control);
        }
        return;
    }
    // Shows the port codes as campos now holds them after validation.
    ui->edtPOL->setText(Q(campos.pol));
    ui->edtPOD->setText(Q(campos.pod));
    ui->edtFDEST->setText(Q(campos.fdest));
}

}  // namespace app
