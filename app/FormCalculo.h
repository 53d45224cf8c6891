#pragma once
// "Calculo de Gastos": what the terminal charges for one container of a manifest, from the
// tariff table, as one row per tariff and a total. Nothing is stored or printed.

#include "app/Dialogs.h"

#include <memory>

namespace Ui {
class frmCalculo;
}

namespace app {

class TfrmCalculo : public TDialog {
    Q_OBJECT
public:
    explicit TfrmCalculo(QWidget* parent = nullptr);
    ~TfrmCalculo() override;

    Ui::frmCalculo* ui() const { return ui_.get(); }

    void FormCreate();
    void cboNombreBarcoChange();
    void cboViajeChange();
    void tipoChange();
    void CargarContenedores();
    // "Calcular": a withdrawal date or a CIF value that cannot be read is refused with a
    // message and the focus on its field; nothing is computed then. An empty CIF is 0.
    void BitBtn1Click();

private:
    std::unique_ptr<Ui::frmCalculo> ui_;
};

extern TfrmCalculo* frmCalculo;

}  // namespace app
