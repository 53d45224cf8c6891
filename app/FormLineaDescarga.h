#pragma once
// The container line dialog "Agregar Linea": one container line for entry or change. It checks
// the container number and its check digit, requires a type and puts five-character port codes
// into the six-character form. It writes nothing: callers read its fields after OK.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Dialogs.h"
#include "app/LineaDescargaDatos.h"

namespace Ui {
class frmLineaDescarga;
}

namespace domain {
class MaestroCNT;
class Imo;
}  // namespace domain

namespace app {

class TfrmLineaDescarga : public TDialog {
    Q_OBJECT
public:
    // FormCreate fills the type list (tipo_cont) and the dangerous-goods code list.
    TfrmLineaDescarga(domain::MaestroCNT& maestro, domain::Imo& imo, QWidget* parent = nullptr);
    ~TfrmLineaDescarga() override;

    // The fields as the operator left them (the number in its mask form, blanks unfilled).
    CamposLineaDescarga Campos() const;
    // Fills the fields: the type and the code select the entries equal to them, ignoring case
    // (none selected when there is no such entry).
    void FijarCampos(const CamposLineaDescarga& campos);
    // A further check of "Aceptar", run once the dialog's own checks have passed; its failure
    // keeps the dialog open with what was typed, shows the message and focuses the control it
    // names.
    using Comprobacion = std::function<std::optional<ControlFallido>(const CamposLineaDescarga&)>;
    void AgregarComprobacion(Comprobacion comprobacion) { comprobacion_ = std::move(comprobacion); }

    // Handlers.
    void FormCreate();
    void cboTipoCNTChange();
    void BitBtn1Click();

    std::unique_ptr<Ui::frmLineaDescarga> ui;

private:
    domain::MaestroCNT& maestro_;
    domain::Imo& imo_;
    Comprobacion comprobacion_;
};

// The dialog's global form variable.
extern TfrmLineaDescarga* frmLineaDescarga;

// The text of a masked edit with a blank in every position not typed yet (literals kept).
std::string MaskedText(const QLineEdit* edit);

}  // namespace app
