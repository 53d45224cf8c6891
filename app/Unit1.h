#pragma once
// The main window: a maximised frame with the main menu; every task is a modal dialog opened
// from a menu handler, created afresh, shown modally and released.

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;

namespace Ui {
class Form1;
}

namespace app {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The menu item (a QAction) of the given name; nullptr when there is none.
    QAction* MenuItem(const std::string& name) const;

    // Menu handlers (the sender is the menu item that was chosen).
    void Nuevo1Click();
    void Modificar4Click();
    void AnalizarNavelos1Click();
    void Nuevo2Click();
    void Modificar1Click();
    void Nuevo3Click();
    void Modificar2Click();
    void Nuevo4Click();
    void Modificar3Click();
    void ListadeDescarga1Click();
    void CambiosPrecintos1Click();
    void ListaConvalidada1Click();
    void EnviarANP1Click();
    void EnviarDNA1Click();
    void Exportar1Click();
    void CompletarDatos1Click();
    void CalculodeCostos1Click();
    void Administrar1Click();
    void DescargaConvalidada1Click();
    void DescargaporArmador1Click();
    void Configuracion1Click();
    void Novedades1Click();

    // The names of the menu items whose dialogs are not part of the program yet: present and
    // disabled. A dialog that joins the program takes its item off this list and fills in the
    // item's handler (create the dialog afresh into its global form variable, show it modally,
    // release it; see TDialog in app/Dialogs.h).
    static const std::vector<std::string>& PendingItems();

private:
    std::unique_ptr<Ui::Form1> ui;
};

// The main window's global form variable.
extern TForm1* Form1;

// The release-notes page of a version: base address, "/versiones/navelos/", version, "/".
std::string ReleaseNotesAddress(const std::string& version);

}  // namespace app
