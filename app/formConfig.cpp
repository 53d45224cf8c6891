/*
 * Builds the configuration dialog and fills its certificate selector from the store once, at
 * construction, reporting any unreadable files in one message. The opener calls
 * CargarConfiguracion to show the stored tax number and select its certificate. On OK the typed
 * tax number goes to the terminal configuration, which is saved, and the selector's text is
 * written under a setting key made from that tax number.
 */
#include "app/formConfig.h"

#include "app/CertificadoEnvio.h"
#include "app/objetos.h"
#include "domain/b_config.h"
#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "foundation/x509cert.h"
#include "ui_formConfig.h"

#include <QComboBox>
#include <QLayout>

namespace app {

TfrmConfig* frmConfig = nullptr;

TfrmConfig::TfrmConfig(QWidget* parent) : TDialog(parent), ui_(std::make_unique<Ui::frmConfig>()) {
    ui_->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    KeepSelectorWidth(ui_->certificados, 40);
    BindOkButton(ui_->ok, [this] { okClick(); });
    BindCancelButton(ui_->CancelBtn);
    FormCreate();
}

TfrmConfig::~TfrmConfig() {
    // Clears the global form variable only while it still points at this dialog, so a released
    // dialog leaves no stale pointer behind.
    if (frmConfig == this) frmConfig = nullptr;
}

std::string MensajeCertificadosIlegibles(const std::vector<platform::UnreadableCertificate>& unreadable) {
    return ArchivosCertificadoIlegibles(unreadable,
                                        "No se pudo leer este archivo de certificado; no figura en la lista:",
                                        "No se pudieron leer estos archivos de certificado; no figuran en la lista:");
}

void TfrmConfig::FormCreate() {
    platform::ComboItems items;
    std::vector<platform::UnreadableCertificate> unreadable;
    oX509Certificate->FillCombo(items, true, true, unreadable);
    FillCombo(ui_->certificados, items);
    if (!unreadable.empty()) foundation::ShowInfo(MensajeCertificadosIlegibles(unreadable));
}

void TfrmConfig::CargarConfiguracion() {
    const std::string rut = oConfig->rut;
    ui_->rut->setText(QString::fromStdString(rut));
    SelectComboText(ui_->certificados, foundation::ReadSetting("CERT" + rut));
}

void TfrmConfig::okClick() {
    const std::string rut = ui_->rut->text().toStdString();
    oConfig->rut = rut;
    oConfig->Grabar();
    // The key follows the tax number just typed: with "R1" the name is stored under "CERTR1", and
    // a setting stored under an earlier tax number stays as it was.
    foundation::WriteSetting("CERT" + rut, ComboText(ui_->certificados));
}

}  // namespace app
