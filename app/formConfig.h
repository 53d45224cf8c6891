#pragma once
// The configuration dialog "Configuracion": the company's tax number (the terminal
// configuration) and the signing certificate chosen for it, kept as the per-user setting
// "CERT" followed by the tax number.

#include "app/Dialogs.h"
#include "platform/CertStore.h"

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class frmConfig;
}

namespace app {

// The one warning naming the certificate files of the store that could not be read.
std::string MensajeCertificadosIlegibles(const std::vector<platform::UnreadableCertificate>& unreadable);

class TfrmConfig : public TDialog {
    Q_OBJECT
public:
    // Lists the certificates of the user's store that are valid now and have a private key; a
    // file that cannot be read is left out and named in one warning.
    explicit TfrmConfig(QWidget* parent = nullptr);
    ~TfrmConfig() override;

    // Shows the stored tax number and selects its stored certificate (none when not listed).
    void CargarConfiguracion();

    Ui::frmConfig* ui() const { return ui_.get(); }

private:
    void FormCreate();
    // Stores the tax number and, under it, the chosen certificate name (empty when none).
    void okClick();

    std::unique_ptr<Ui::frmConfig> ui_;
};

// The dialog's global form variable.
extern TfrmConfig* frmConfig;

}  // namespace app
