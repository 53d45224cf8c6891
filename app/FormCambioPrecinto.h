#pragma once
// "Cambio Precinto": the two seals of the container line held by the global line object, each
// confirmed when it differs from the stored one. The program creates it at start-up; no menu
// item or button opens it.

#include <memory>

#include "app/Dialogs.h"

namespace Ui {
class frmCambioPrecinto;
}

namespace domain {
class ContenedorDescarga;
}

namespace app {

// The modal result of "&Cerrar" (abort).
inline constexpr int mrAbort = 3;

class TfrmCambioPrecinto : public TDialog {
    Q_OBJECT
public:
    explicit TfrmCambioPrecinto(domain::ContenedorDescarga& linea, QWidget* parent = nullptr);
    ~TfrmCambioPrecinto() override;

    // Handlers.
    void BitBtn1Click();
    // The check of "Aceptar" and of Enter in a seal box: a seal that differs from the stored one
    // is confirmed; No keeps the dialog open on that seal. Sets the modal result.
    void VerificarPrecintos();

    std::unique_ptr<Ui::frmCambioPrecinto> ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    domain::ContenedorDescarga& linea_;
};

// The dialog's global form variable.
extern TfrmCambioPrecinto* frmCambioPrecinto;

}  // namespace app
