#pragma once
// The container list editor "Lista de Descarga": the container lines of one manifest in two
// lists (full and empty containers), loaded with "Buscar", edited in memory (paste, add,
// modify, delete) and saved by "Aceptar" after the port check.

#include <memory>
#include <optional>
#include <string>

#include "app/Dialogs.h"
#include "app/ListaDescargaGrabar.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class frmListaDescarga;
}

namespace domain {
class NombreBarco;
class Barco;
class manif;
class ContenedorDescarga;
class MaestroCNT;
class Imo;
class Armador;
}  // namespace domain

namespace interchange {
class coarri;
}  // namespace interchange

namespace app {

// The global instances the editor works on.
struct ObjetosEditor {
    domain::NombreBarco& nombreBarco;
    domain::Barco& barco;
    domain::manif& manif;
    domain::ContenedorDescarga& linea;
    domain::MaestroCNT& maestro;
    domain::Imo& imo;
    domain::Armador& armador;     // "Codeco": the name of the call's shipowner
    interchange::coarri& coarri;  // "Codeco": the message it fills and renders
};

// The editor's instances among the global objects; throws when start-up has not created them.
ObjetosEditor ObjetosGlobalesEditor();

class TfrmListaDescarga : public TDialog {
    Q_OBJECT
public:
    explicit TfrmListaDescarga(const ObjetosEditor& objetos, QWidget* parent = nullptr);
    ~TfrmListaDescarga() override;

    // Handlers.
    void FormCreate();
    void cboNombreBarcoChange();
    void cboViajeChange();
    void tipoChange();
    void Button1Click();
    void Pegar1Click();
    void Pegar2Click();
    void AgregarLinea1Click();
    void AgregarLinea2Click();
    void PegarAdicional1Click();
    void PegarAdicional2Click();
    void PegarModificaciones1Click();
    void PegarModificaciones2Click();
    void Modificar1Click();
    void Modificar2Click();
    void Eliminar1Click();
    void Eliminar2Click();
    void BitBtn1Click();
    void codecoClick();
    void SpeedButton2Click();
    void btnExcelClick();

    // The commands, each on the list whose popup menu was used.
    void PegarLista(QTreeWidget* list);
    void PegarAdicional(QTreeWidget* list);
    void PegarModificaciones(QTreeWidget* list);
    void AgregarLinea(QTreeWidget* list);
    void ModificarLinea(QTreeWidget* list);
    void EliminarLineas(QTreeWidget* list);

    // The port check: true when every port is known; otherwise "logcnt.txt" is written and
    // opened.
    bool VerificarPuertos();

    // True when the lists were loaded with "Buscar" for the selectors now shown.
    bool ListaCargada() const { return listaCargada_; }

    std::unique_ptr<Ui::frmListaDescarga> ui;
    QMenu* PopupMenu1 = nullptr;
    QMenu* popVacios = nullptr;

private:
    void PrepararLista(QTreeWidget* list, bool rightAlignedWeights);
    QMenu* CrearMenu(QTreeWidget* list, const char* suffix);
    void Rellenar(QTreeWidget* list, const platform::ListItems& rows);

    ObjetosEditor objetos_;
    bool listaCargada_ = false;
    std::string firmaCargada_;  // the stored lines as "Buscar" loaded them (FirmaCargada)
    GrabacionIncierta incierta_;  // a save whose outcome is not known yet
};

// The dialog's global form variable.
extern TfrmListaDescarga* frmListaDescarga;

// The clipboard's plain text (never the selection); nullopt when it holds no text.
std::optional<std::string> TextoPortapapeles();

}  // namespace app
