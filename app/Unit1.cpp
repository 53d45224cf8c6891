#include "app/Unit1.h"

#include "ui_Unit1.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <utility>

#ifndef NAVELOS_RELEASE_NOTES_BASE
#define NAVELOS_RELEASE_NOTES_BASE "https://www.quelvar.com"
#endif

namespace app {

TForm1* Form1 = nullptr;

std::string ReleaseNotesAddress(const std::string& version) {
    return std::string(NAVELOS_RELEASE_NOTES_BASE) + "/versiones/navelos/" + version + "/";
}

const std::vector<std::string>& TForm1::PendingItems() {
    static const std::vector<std::string> items = {
        "Nuevo1", "Modificar4", "AnalizarNavelos1", "Nuevo2", "Modificar1", "Nuevo3",
        "Modificar2", "Nuevo4", "Modificar3",
        "Importar1", "CambiosPrecintos1", "ListaConvalidada1", "EnviarANP1", "EnviarDNA1",
        "CompletarDatos1", "CalculodeCostos1", "Administrar1", "DescargaConvalidada1",
        "DescargaporArmador1", "Configuracion1", "Novedades1"};
    return items;
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::Form1>()) {
    ui->setupUi(this);
    // The separators carry their names too.
    int separator = 0;
    for (QMenu* menu : {ui->Navelos1, ui->ListadeDescarga1}) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) action->setObjectName(++separator == 1 ? "N1" : "N2");
        }
    }

    const std::vector<std::pair<QAction*, void (TForm1::*)()>> handlers = {
        {ui->Nuevo1, &TForm1::Nuevo1Click},
        {ui->Modificar4, &TForm1::Modificar4Click},
        {ui->AnalizarNavelos1, &TForm1::AnalizarNavelos1Click},
        {ui->Nuevo2, &TForm1::Nuevo2Click},
        {ui->Modificar1, &TForm1::Modificar1Click},
        {ui->Nuevo3, &TForm1::Nuevo3Click},
        {ui->Modificar2, &TForm1::Modificar2Click},
        {ui->Nuevo4, &TForm1::Nuevo4Click},
        {ui->Modificar3, &TForm1::Modificar3Click},
        {ui->Importar1, &TForm1::ListadeDescarga1Click},
        {ui->CambiosPrecintos1, &TForm1::CambiosPrecintos1Click},
        {ui->ListaConvalidada1, &TForm1::ListaConvalidada1Click},
        {ui->EnviarANP1, &TForm1::EnviarANP1Click},
        {ui->EnviarDNA1, &TForm1::EnviarDNA1Click},
        {ui->Exportar1, &TForm1::Exportar1Click},
        {ui->CompletarDatos1, &TForm1::CompletarDatos1Click},
        {ui->CalculodeCostos1, &TForm1::CalculodeCostos1Click},
        {ui->Administrar1, &TForm1::Administrar1Click},
        {ui->DescargaConvalidada1, &TForm1::DescargaConvalidada1Click},
        {ui->DescargaporArmador1, &TForm1::DescargaporArmador1Click},
        {ui->Configuracion1, &TForm1::Configuracion1Click},
        {ui->Novedades1, &TForm1::Novedades1Click},
    };
    for (const auto& [action, handler] : handlers) {
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    }
    for (const auto& name : PendingItems()) {
        if (QAction* action = MenuItem(name)) action->setEnabled(false);
    }
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

QAction* TForm1::MenuItem(const std::string& name) const {
    return findChild<QAction*>(QString::fromStdString(name));
}

void TForm1::Nuevo1Click() {}
void TForm1::Modificar4Click() {}
void TForm1::AnalizarNavelos1Click() {}
void TForm1::Nuevo2Click() {}
void TForm1::Modificar1Click() {}
void TForm1::Nuevo3Click() {}
void TForm1::Modificar2Click() {}
void TForm1::Nuevo4Click() {}
void TForm1::Modificar3Click() {}
void TForm1::ListadeDescarga1Click() {}
void TForm1::CambiosPrecintos1Click() {}
void TForm1::ListaConvalidada1Click() {}
void TForm1::EnviarANP1Click() {}
void TForm1::EnviarDNA1Click() {}
void TForm1::Exportar1Click() {}
void TForm1::CompletarDatos1Click() {}
void TForm1::CalculodeCostos1Click() {}
void TForm1::Administrar1Click() {}
void TForm1::DescargaConvalidada1Click() {}
void TForm1::DescargaporArmador1Click() {}
void TForm1::Configuracion1Click() {}
void TForm1::Novedades1Click() {}

}  // namespace app
