#pragma once
// The main window: a maximised frame with the main menu; every task is a modal dialog opened
// from a menu handler, created afresh, shown modally and released.
//
// The menu from the keyboard, while the window is active and no dialog is open: F10, or Alt
// pressed and released alone, opens the first menu with its first item marked; the arrows move
// (Left and Right from menu to menu, "Configuracion" and "Novedades" included, which have no
// items), Enter chooses (on "Configuracion" or "Novedades" it runs them), Esc leaves the menu
// bar, from an open menu as well. The captions carry no mnemonics.

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QEvent;
class QKeyEvent;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Esc in a menu of the menu bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the menu may be opened from the keyboard now: the window is active, no dialog is
    // open and no menu is.
    bool MenuPorTecladoPosible() const;
    // Opens the first menu with its first item marked; the menu bar takes the keyboard.
    void AbrirPrimerMenu();

    std::unique_ptr<Ui::Form1> ui;
    // Alt is down, pressed alone while the menu was closed: its release opens the menu.
    bool altSolo_ = false;
};

// The main window's global form variable.
extern TForm1* Form1;

// The release-notes page of a version: base address, "/versiones/navelos/", version, "/".
std::string ReleaseNotesAddress(const std::string& version);

}  // namespace app
