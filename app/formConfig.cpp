#include "app/formConfig.h"

#include "app/objetos.h"
#include "domain/b_config.h"
#include "foundation/AppSettings.h"
#include "foundation/x509cert.h"
#include "ui_formConfig.h"

namespace app {

TfrmConfig* frmConfig = nullptr;

TfrmConfig::TfrmConfig(QWidget* parent) : TDialog(parent), ui_(std::make_unique<Ui::frmConfig>()) {
    ui_->setupUi(this);
    BindOkButton(ui_->ok, [this] { okClick(); });
    BindCancelButton(ui_->CancelBtn);
    FormCreate();
}

TfrmConfig::~TfrmConfig() {
    if (frmConfig == this) frmConfig = nullptr;
}

void TfrmConfig::FormCreate() {
    platform::ComboItems items;
    oX509Certificate->FillCombo(items, true, true);
    FillCombo(ui_->certificados, items);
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
    foundation::WriteSetting("CERT" + rut, ComboText(ui_->certificados));
}

}  // namespace app
