/*
 * Sends a manifest's container list to the port authority. Choosing a vessel name refills the
 * voyages. "Buscar" loads the list for name, voyage and type and sets listaCargada_, and a later
 * change of any of those three clears it again, so a send only goes on for the list on screen.
 * Sending checks the vessel data and both operating-unit fields, then builds the list document and
 * settles its destination. It then prepares the certificate, signs, optionally dumps, and either
 * calls the list service and reports its answer or mails the signed file as an attachment.
 */
#include "app/formEnvAnp.h"

#include "app/AbrirEscritorio.h"
#include "app/Application.h"
#include "app/CertificadoEnvio.h"
#include "app/FirmaEnvio.h"
#include "app/ListaCargada.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_config.h"
#include "domain/b_listaCnt.h"
#include "foundation/Funciones.h"
#include "foundation/HttpSettings.h"
#include "foundation/Obj_MapiMail.h"
#include "interchange/ListaConvalidadaSoap.h"
#include "interchange/awsconvalidada.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "ui_formEnvAnp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace app {

TfrmEnvioAnp* frmEnvioAnp = nullptr;

namespace {

// Index of "Peso" among the nine columns set up in the constructor, counted from 0 at
// "Contenedor"; its header and every loaded cell are right-aligned.
constexpr int kColumnaPeso = 5;

// Maps one of the fixed Windows-style working paths to the path used on this machine; folder
// creation, the attachment and the error file all go through it.
std::string Ruta(const char* windowsPath) { return platform::MapDrivePath(windowsPath); }

}  // namespace

std::vector<std::string> LineasErroresAnp(const interchange::Resultado& resultado) {
    std::vector<std::string> lineas;
    for (const auto& mensaje : resultado.Mensajes) {
        // A null message is skipped without ending the list; a message with Texto "X", Tipo "E"
        // and Codigo "7" gives the line "X - E - 7".
        if (!mensaje) continue;
        lineas.push_back(mensaje->Texto + " - " + mensaje->Tipo + " - " + mensaje->Codigo);
    }
    return lineas;
}

std::string ArchivoListaFirmada(const std::string& firmado) {
    // The signed text is ISO-8859-1 and has no declaration of its own: without one, a reader
    // would take it for UTF-8. The declaration is not part of what the signature covers.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + firmado + "\r\n";
}

TfrmEnvioAnp::TfrmEnvioAnp(QWidget* parent) : TDialog(parent), ui_(std::make_unique<Ui::frmEnvioAnp>()) {
    ui_->setupUi(this);
    KeepSelectorWidth(ui_->cboNombreBarco, 30);
    KeepSelectorWidth(ui_->cboViaje, 10);
    KeepSelectorWidth(ui_->tipo, 12);
    KeepSelectorWidth(ui_->via, 12);
    // No type is selected at first, so "Buscar" refuses until one is chosen; the sending way
    // starts at index 0, the list service.
    ui_->tipo->setCurrentIndex(-1);
    ui_->via->setCurrentIndex(0);
    SetupListView(ui_->lista, {{"Contenedor", 120},
                               {"Estado", 60},
                               {"Tipo", 60},
                               {"Origen", 60},
                               {"Destrino", 60},
                               {"Peso", 80},
                               {"Precinto 1", 90},
                               {"Precinto 2", 90},
                               {"Tipo Anp", 60}});
    ui_->lista->headerItem()->setTextAlignment(kColumnaPeso, Qt::AlignRight | Qt::AlignVCenter);
    ui_->lista->setSelectionMode(QAbstractItemView::SingleSelection);
    ShowGridLines(ui_->lista);
    ShowEveryColumn(ui_->lista);
    // The client area of the original, scaled to the font in use.
    SetFixedDialogSize(this, ScaledSize(this, 903, 412));
    SetFixedDialogFrame(this);
    // Enter in an edit must not send the list: only "Enviar a ANP" itself does.
    BindPlainOkButton(ui_->enviar, [this] { enviarClick(); });
    BindCancelButton(ui_->BitBtn2);
    // Only a choice made by the user (activated) refills the voyages for the name and clears the
    // loaded flag.
    connect(ui_->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    // Another voyage or type shown, however it was chosen (mouse, keys, wheel): the list on screen
    // is not that selection's.
    connect(ui_->cboViaje, &QComboBox::currentIndexChanged, this, Guarded([this] { cboViajeChange(); }));
    connect(ui_->tipo, &QComboBox::currentIndexChanged, this, Guarded([this] { tipoChange(); }));
    connect(ui_->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    FormCreate();
}

TfrmEnvioAnp::~TfrmEnvioAnp() {
    if (frmEnvioAnp == this) frmEnvioAnp = nullptr;
}

void TfrmEnvioAnp::FormCreate() {
    listaCargada_ = false;
    platform::ComboItems names;
    oNombreBarco->LlenarCombo(names);
    FillCombo(ui_->cboNombreBarco, names);
}

void TfrmEnvioAnp::cboNombreBarcoChange() {
    listaCargada_ = false;
    LlenarViajesDelNombre(*oBarco, ui_->cboNombreBarco, ui_->cboViaje);
}

void TfrmEnvioAnp::cboViajeChange() { listaCargada_ = false; }

void TfrmEnvioAnp::tipoChange() { listaCargada_ = false; }

int TfrmEnvioAnp::Manifiesto() const {
    // The manifest id for the vessel name, the voyage text and the type index now shown; callers
    // take zero or less to mean no manifest.
    return oManif->ObtenerId(ComboText(ui_->cboNombreBarco), ComboText(ui_->cboViaje), ui_->tipo->currentIndex());
}

void TfrmEnvioAnp::SpeedButton1Click() {
    if (ui_->tipo->currentIndex() < 0) {
        foundation::ShowError("Debe seleccionar tipo de Manifiesto");
        return;
    }
    // Loaded only once the lines of this selection are on screen: a selection without manifest
    // leaves the list as it was, which is not this selection's.
    listaCargada_ = false;
    const int manifiesto = Manifiesto();
    // No manifest: nothing is loaded and the flag stays false, so sending refuses until a later
    // search succeeds.
    if (manifiesto <= 0) return;
    oListaCnt->Cargar(manifiesto);
    platform::ListItems filas;
    oListaCnt->LlenarListaAnp(filas);
    FillList(ui_->lista, filas);
    for (int i = 0; i < ui_->lista->topLevelItemCount(); ++i) {
        ui_->lista->topLevelItem(i)->setTextAlignment(kColumnaPeso, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The send button is enabled only here, once a load has gone through.
    ui_->enviar->setEnabled(true);
    listaCargada_ = true;
}

void TfrmEnvioAnp::enviarClick() {
    // The header comes from the selection and the containers from the list: both must be the
    // same call's.
    if (!listaCargada_) return Refuse(kListaNoCargada, ui_->SpeedButton1);
    std::error_code error;
    // Creates the working folder and any missing parents before anything else. The error-code form
    // lets a failure be turned into a message naming the mapped folder.
    std::filesystem::create_directories(Ruta(kCarpetaEnvioAnp), error);
    if (error) throw std::runtime_error("No se pudo crear la carpeta " + Ruta(kCarpetaEnvioAnp) + ": " + error.message());
    const bool volcar = VolcadoActivado();

    const int manifiesto = Manifiesto();
    if (manifiesto <= 0) return Refuse("No se encontro Manifiesto", nullptr);
    domain::Barco& barco = *oBarco;
    // Loads this manifest's vessel into the shared vessel object. Its CIEP number and port voyage
    // go into the document, and the mail path later reads the vessel name id and voyage from the
    // same object.
    barco.CargarPorManifiesto(manifiesto);
    if (barco.NumCiep.empty()) return Refuse("Nro de Ciep Invalido", nullptr);
    if (barco.ViajeANP.empty()) return Refuse("Nro de Viaje ANP Invalido", nullptr);
    const std::string vacios = ui_->unidad_vacios->text().toStdString();
    const std::string llenos = ui_->unidad_llenos->text().toStdString();
    // Both operating-unit identifiers are checked only for being non-empty; each refusal passes
    // the empty field's widget.
    if (vacios.empty()) {
        return Refuse("Identificador de Unidad Operativa ANP para Vacios invalido", ui_->unidad_vacios);
    }
    if (llenos.empty()) {
        return Refuse("Identificador de Unidad Operativa ANP para Llenos invalido", ui_->unidad_llenos);
    }

    const std::string rut = oConfig->rut;
    const std::string documento =
        oListaCnt->XMLListas(rut, ui_->tipo->currentIndex(), barco.NumCiep, barco.ViajeANP, vacios, llenos);

    // Where the list goes is settled before anything is signed: an address not configured
    // stops here with the setting's name, and the dialog stays open.
    const bool porServicio = ui_->via->currentIndex() == 0;
    const std::string destino = porServicio ? interchange::ListaConvalidadaWsdlUrl()
                                            : foundation::RequiredMachineSetting(kAnpListMailboxSetting);

    if (!PrepararCertificadoFirma(rut)) return;  // the dialog closes

    std::string firmado;
    if (!FirmarDocumento(documento, firmado)) {
        return Refuse("La lista no se pudo firmar: no se envio a ANP.", nullptr);
    }
    if (volcar) Volcar(kVolcadoAnp, ArchivoListaFirmada(firmado));

    if (porServicio) {
        EnviarPorServicio(firmado, destino);
    } else {
        EnviarPorCorreo(firmado, destino);
    }
}

void TfrmEnvioAnp::EnviarPorServicio(const std::string& firmado, const std::string& descripcion) {
    std::unique_ptr<interchange::Resultado> resultado;
    {
        // The busy cursor lasts only for the service call; its scope ends before any message box
        // is shown.
        const CursorOcupado ocupado;
        interchange::TListaConvalidadaSoap soap(descripcion, interchange::ListaConvalidadaHttpOptions());
        // The signed text is Latin-1 bytes and is converted to UTF-8 for the service.
        resultado = soap.Execute(platform::ToUtf8(firmado, platform::CodePage::Latin1));
    }
    // On success nothing is written or opened.
    if (resultado->Exito) {
        foundation::ShowInfo("Ingreso Correcto");
        return;
    }
    foundation::ShowError("Error");
    std::string texto;
    for (const std::string& linea : LineasErroresAnp(*resultado)) texto += linea + "\r\n";
    const std::string ruta = Ruta(kErroresAnp);
    try {
        // The error lines, each ended by CR LF, replace the file whole with owner-only
        // permissions. If the write fails, the reason is shown and the file is not opened.
        platform::WriteFileAtomically(ruta, texto, 0600);
    } catch (const std::exception& fallo) {
        foundation::ShowError(std::string("No se puede guardar lista de errores, ") + fallo.what());
        return;
    }
    AbrirEnEscritorio(ruta);
}

void TfrmEnvioAnp::EnviarPorCorreo(const std::string& firmado, const std::string& buzon) {
    const std::string adjunto = Ruta(kAdjuntoAnp);
    // A failure writing the attachment is not caught here, so it leaves this method before any
    // mail is sent.
    platform::WriteFileAtomically(adjunto, ArchivoListaFirmada(firmado), 0600);
    const std::string cuerpo =
        "Convalidada " + oNombreBarco->ObtenerNombre(oBarco->IDNombreBarco) + " - " + oBarco->Viaje;
    foundation::SendMail("Listas Convalidadas", cuerpo, buzon, adjunto);
}

}  // namespace app
