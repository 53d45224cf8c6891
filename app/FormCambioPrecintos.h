#pragma once
// "Ingreso de Convalidada": the operator types the customs-validated list of a manifest by
// keyboard, container number and two seals per entry; each entry is checked against the
// manifest's lines and the container master table and shown with the picture of its state.
// Rows without a line are corrected through the container line dialog ("Modificar"); "Aceptar"
// stores the seals that differ and closes only when every row is correct.

#include <memory>
#include <string>
#include <vector>

#include "app/CambioPrecintosDatos.h"
#include "app/Dialogs.h"

class QMenu;
class QAction;

namespace Ui {
class frmCambioPrecintos;
}

namespace domain {
class NombreBarco;
class Barco;
class manif;
class ContenedorDescarga;
class MaestroCNT;
class Imo;
}  // namespace domain

namespace app {

// The global instances the validated-list dialogs work on.
struct ObjetosConvalidada {
    domain::NombreBarco& nombreBarco;
    domain::Barco& barco;
    domain::manif& manif;
    domain::ContenedorDescarga& linea;
    domain::MaestroCNT& maestro;
    domain::Imo& imo;  // the line dialog's dangerous-goods codes
};

// The dialogs' instances among the global objects; throws when start-up has not created them.
ObjetosConvalidada ObjetosGlobalesConvalidada();

// The seven pictures of the image list, by index (the row states use 3 to 6).
const std::vector<QIcon>& ImagenesConvalidada();

class TfrmCambioPrecintos : public TDialog {
    Q_OBJECT
public:
    explicit TfrmCambioPrecintos(const ObjetosConvalidada& objetos, QWidget* parent = nullptr);
    ~TfrmCambioPrecintos() override;

    // Handlers.
    void FormCreate();
    void FormActivate();
    void cboNombreBarcoChange();
    void tipoExit();
    void mskNumContenedorKeyPress(int key);
    void mskNumContenedorKeyUp();
    void edtPrecinto1KeyPress(int key);
    void edtPrecinto2KeyPress(int key);
    void btnAgregarClick();
    void Arreglar1Click();
    void Eliminar1Click();
    void Button1Click();

    // Adds the typed entry as a row.
    void AgregarContenedor();

    // The key of the chosen manifest; 0 or less when there is none.
    int ManifiestoSeleccionado = 0;

    std::unique_ptr<Ui::frmCambioPrecintos> ui;
    QMenu* PopupMenu1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The selected row, or -1.
    int FilaSeleccionada() const;
    // Before the next write after a correction whose outcome was not known: looks for it, and
    // when it is stored turns the rows it corrected to "CNT Correcto". Throws while it still
    // cannot be known.
    void BuscarCorreccionIncierta();

    ObjetosConvalidada objetos_;
    CorreccionIncierta incierta_;  // a correction whose outcome is not known yet
};

// "Ingreso de Convalidada": the dialog created afresh on the global objects, shown modally and
// released; everything it stores, it stores itself.
void MostrarCambioPrecintos(QWidget* parent);

// The dialog's global form variable.
extern TfrmCambioPrecintos* frmCambioPrecintos;

}  // namespace app
