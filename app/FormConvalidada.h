#pragma once
// "Lista Convalidada": shows the lines of a manifest with their seals, read only.

#include <memory>

#include "app/Dialogs.h"
#include "app/FormCambioPrecintos.h"

namespace Ui {
class frmConvalidada;
}

namespace app {

class TfrmConvalidada : public TDialog {
    Q_OBJECT
public:
    explicit TfrmConvalidada(const ObjetosConvalidada& objetos, QWidget* parent = nullptr);
    ~TfrmConvalidada() override;

    // Handlers.
    void FormCreate();
    void cboNombreBarcoChange();
    void Button1Click();  // "Buscar"

    std::unique_ptr<Ui::frmConvalidada> ui;

private:
    ObjetosConvalidada objetos_;
};

// "Lista Convalidada": the dialog created afresh on the global objects, shown, released.
void MostrarConvalidada(QWidget* parent);

// The dialog's global form variable.
extern TfrmConvalidada* frmConvalidada;

}  // namespace app
