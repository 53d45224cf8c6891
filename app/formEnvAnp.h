#pragma once
// "Envio de Convalidada a ANP": the container list of a manifest, signed, to the port
// authority's list service or by mail to its list mailbox. Nothing is marked in the database.

#include "app/Dialogs.h"
#include "app/FirmaEnvio.h"

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class frmEnvioAnp;
}

namespace interchange {
class Resultado;
}

namespace app {

// Working files, all in "c:\temp".
inline constexpr const char* kCarpetaEnvioAnp = "c:\\temp";
inline constexpr const char* kVolcadoAnp = "c:\\temp\\convalidadaANP.xml";
inline constexpr const char* kAdjuntoAnp = "c:\\temp\\listas.xml";
inline constexpr const char* kErroresAnp = "c:\\temp\\respconvanp.txt";

// The machine setting that holds the port authority's list mailbox.
inline constexpr const char* kAnpListMailboxSetting = "AnpListMailbox";

// The lines of the error list of a refused list: "Texto - Tipo - Codigo" per message, in order.
std::vector<std::string> LineasErroresAnp(const interchange::Resultado& resultado);

// The signed list as a file of its own (listas.xml, the dump): the declaration names the code
// page of the signed text, then the text and a line break.
std::string ArchivoListaFirmada(const std::string& firmado);

class TfrmEnvioAnp : public TDialog {
    Q_OBJECT
public:
    explicit TfrmEnvioAnp(QWidget* parent = nullptr);
    ~TfrmEnvioAnp() override;

    Ui::frmEnvioAnp* ui() const { return ui_.get(); }

    void FormCreate();
    void cboNombreBarcoChange();
    void cboViajeChange();
    void tipoChange();
    void SpeedButton1Click();
    void enviarClick();

    // True when the list was loaded with "Buscar" for the vessel name, voyage and type now shown
    // (see ListaCargada.h); "Enviar a ANP" sends nothing otherwise.
    bool ListaCargada() const { return listaCargada_; }

private:
    int Manifiesto() const;
    // descripcion: the address of the service description.
    void EnviarPorServicio(const std::string& firmado, const std::string& descripcion);
    void EnviarPorCorreo(const std::string& firmado, const std::string& buzon);

    std::unique_ptr<Ui::frmEnvioAnp> ui_;
    bool listaCargada_ = false;
};

extern TfrmEnvioAnp* frmEnvioAnp;

}  // namespace app
