/*
 * Sends a manifest's validated container list to customs and records what customs accepted.
 * "Buscar" loads the lines for vessel name, voyage and type into a checkable list and sets
 * listaCargada_, which any change of those three clears. A context menu ticks or unticks every
 * line, and ticking the closing box fills its date and time with the current moment. Sending
 * checks the vessel data and the optional closing moment, selects the ticked lines that have a
 * pending operation, and builds the DAE request from the header and the list's fragments. It signs
 * the request, sends it, and updates the selected lines' states in one transaction only when the
 * answer carries the accepting code.
 */
#include "app/formEnvDna.h"

#include "app/FirmaEnvio.h"

#include "ui_formEnvDna.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/Application.h"
#include "app/CertificadoEnvio.h"
#include "app/ListaCargada.h"
#include "app/objetos.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_config.h"
#include "domain/b_listaCnt.h"
#include "foundation/Funciones.h"
#include "foundation/x509cert.h"
#include "interchange/UtilSoapDNA.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/HttpClient.h"
#include "platform/NumberText.h"
#include "platform/Odbc.h"
#include "platform/XmlRead.h"

namespace app {

TfrmEnvioDna* frmEnvioDna = nullptr;

namespace {

// Ends an element as self-closing with the schema-instance nil attribute; used for a closing
// moment that is absent.
constexpr const char* kXsiNil =
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>";

// Characters (not bytes) from position `from` (0-based) on, at most `count` of them.
std::string Caracteres(const std::string& text, std::size_t from, std::size_t count = std::string::npos) {
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For "ñab", where ñ takes
    // two bytes, next(0) is 2, so Caracteres("ñab", 1) is "ab". A start past the end gives an
    // empty string.
    std::size_t start = 0;
    std::size_t index = 0;
    auto next = [&text](std::size_t at) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        return at;
    };
    while (start < text.size() && index < from) {
        start = next(start);
        ++index;
    }
    std::size_t end = start;
    for (std::size_t n = 0; end < text.size() && n < count; ++n) end = next(end);
    return text.substr(start, end - start);
}

// Writes the element with its moment in FechaHoraDAE form, or as a nil element when there is none,
// so both closing elements always appear in the request.
std::string Cierre(const char* element, const std::optional<platform::TDateTime>& moment) {
    if (!moment) return std::string("<") + element + kXsiNil;
    return std::string("<") + element + ">" + FechaHoraDAE(*moment) + "</" + element + ">";
}

// True only for element nodes with exactly this local name; the namespace is compared separately.
bool Nombre(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool MismoNamespace(xmlNsPtr a, xmlNsPtr b) {
    // Two absent namespaces match, and an absent one never matches a present one; otherwise the
    // namespace URIs are compared as strings.
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(reinterpret_cast<const char*>(a->href), reinterpret_cast<const char*>(b->href)) == 0;
}

// A dump of the exchange, and a line break after it. A dump that cannot be written is passed over:
// it must never keep a list the customs accepted from being recorded.
void VolcarIntercambio(const char* windowsPath, const std::string& bytes) {
    try {
        Volcar(windowsPath, bytes + "\r\n");
    } catch (const std::exception&) {
    }
}

// hh:nn as a time of day; nullopt when it is none.
std::optional<platform::TDateTime> Hora(const std::string& text) {
    // Trims the text, splits it at the first colon and parses each trimmed side. "08:30" gives
    // (8·60+30)/1440 = 510/1440 of a day, about 0.354. No colon, a side that does not parse, an
    // hour over 23 or a minute over 59 gives nullopt.
    const std::string trimmed = TrimText(text);
    const std::size_t colon = trimmed.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto hour = platform::ParseInt(TrimText(trimmed.substr(0, colon)));
    const auto minute = platform::ParseInt(TrimText(trimmed.substr(colon + 1)));
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    return platform::TDateTime((static_cast<double>(*hour) * 60.0 + static_cast<double>(*minute)) / (24.0 * 60.0));
}

}  // namespace

std::string FechaHoraDAE(platform::TDateTime moment) {
    // Date and time joined by "T", with seconds; every moment in the request takes this form.
    return platform::FormatDateTime("yyyy-mm-dd", moment) + "T" + platform::FormatDateTime("hh:nn:ss", moment);
}

std::vector<std::string> LineasSolicitudDAE(const EncabezadoDAE& e, const std::string& fragmentos) {
    using domain::TextoXML;
    // Type 0 is unloading, so the closing moment goes to FechaHoraCierreDeBuque; any other type
    // puts it in FechaHoraCargaDeBuque. The element not chosen is written as nil, and both are nil
    // when there is no closing moment.
    const bool descarga = e.tipo == 0;
    std::optional<platform::TDateTime> cierreDescarga;
    std::optional<platform::TDateTime> cierreCarga;
    if (e.cierre) (descarga ? cierreDescarga : cierreCarga) = e.cierre;
    // Manifiesto joins the CIEP number from its fifth character on with the port voyage.
    // FechaDeArribo is the CIEP's first four characters followed by "0101". With CIEP "WXYZ77" and
    // voyage "5", Manifiesto is "775" and FechaDeArribo is "WXYZ0101". Text values pass through
    // TextoXML, while fragmentos is inserted as given.
    return {
        std::string("<DAE xmlns=\"") + kDaeNamespace + "\">",
        "<TipoDocumento>4</TipoDocumento>",
        "<IdDocumento>" + TextoXML(e.rut) + "</IdDocumento>",
        "<FechaHoraDocumentoElectronico>" + FechaHoraDAE(e.ahora) + "</FechaHoraDocumentoElectronico>",
        "<CodigoIntercambio>WSConvalidada</CodigoIntercambio>",
        "<Objeto>",
        "<Encabezado>",
        "<TipoDeTransporte>1</TipoDeTransporte>",
        "<Manifiesto>" + TextoXML(Caracteres(e.numCiep, 4) + e.viajeAnp) + "</Manifiesto>",
        "<Deposito>" + std::to_string(e.recinto) + "</Deposito>",
        "<FechaDeArribo>" + TextoXML(Caracteres(e.numCiep, 0, 4)) + "0101</FechaDeArribo>",
        Cierre("FechaHoraCierreDeBuque", cierreDescarga),
        Cierre("FechaHoraCargaDeBuque", cierreCarga),
        "</Encabezado>",
        "<ContenedoresConvalidada>",
        fragmentos,
        "</ContenedoresConvalidada>",
        "</Objeto>",
        "</DAE>",
    };
}

std::string TextoLineas(const std::vector<std::string>& lineas) {
    std::string text;
    // Every line ends in CR LF, the last one included; an empty vector gives an empty string.
    for (const std::string& line : lineas) text += line + "\r\n";
    return text;
}

bool RespuestaAceptada(const std::string& respuesta, const std::string& charset) {
    // The answer is parsed with the charset taken from the response's content type; an answer that
    // does not parse, or has no root, counts as not accepted.
    const platform::XmlDocPtr doc = platform::ReadXmlAnswer(respuesta, charset, "respuesta.xml");
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr) return false;
    xmlNodePtr respuestas = nullptr;
    for (xmlNodePtr child = root->children; child != nullptr && respuestas == nullptr; child = child->next) {
        // Takes the first Respuestas child of the root. When the root has a namespace the child
        // must share it; when it has none, any namespace is taken.
        if (Nombre(child, "Respuestas") && (root->ns == nullptr || MismoNamespace(child->ns, root->ns))) {
            respuestas = child;
        }
    }
    if (respuestas == nullptr) return false;
    for (xmlNodePtr entry = respuestas->children; entry != nullptr; entry = entry->next) {
        // A single entry whose Codigo child reads "CN00" makes the whole answer accepted; when no
        // entry has it, the answer is refused.
        if (foundation::ChildNodeText(entry, "Codigo") == "CN00") return true;
    }
    return false;
}

namespace {

// The customs state a sent line gets when customs accepts it; none for a line without an
// operation to record.
struct EstadoAceptado {
    bool numerado = false;
    std::string operacion;
};
// A line not selected for this send gets nothing. Operations "A" and "M" become numbered with no
// pending operation, and "B" becomes not numbered with pending operation "A"; any other operation
// gets nothing.
std::optional<EstadoAceptado> Aceptado(const domain::TContenedor& item) {
    if (!item.seleccionado) return std::nullopt;
    if (item.operacion == "A" || item.operacion == "M") return EstadoAceptado{true, ""};
    if (item.operacion == "B") return EstadoAceptado{false, "A"};
    return std::nullopt;
}

}  // namespace

void ActualizarAceptadas(domain::ListaCnt& lista) {
    // Every update of the accepted lines goes into one transaction, committed after the loop.
    platform::odbc::Transaction transaction(lista.query.Connection());
    for (int i = 0; i < lista.Count(); ++i) {
        const domain::TContenedor& item = lista.Contenedor(i);
        if (const auto estado = Aceptado(item)) lista.ActualizarOperacion(item.id, estado->numerado, estado->operacion);
    }
    try {
        transaction.Commit();
    } catch (const platform::odbc::CommitOutcomeUnknown& lost) {
        // The lines are read again: each sent line left its state before the marking, so all of
        // them in the accepted state are marked, none of them not marked. Anything else (a line
        // changed meanwhile, or the server still away) is not known.
        int marcadas = 0;
        int enviadas = 0;
        try {
            for (int i = 0; i < lista.Count(); ++i) {
                const domain::TContenedor& item = lista.Contenedor(i);
                const auto estado = Aceptado(item);
                if (!estado) continue;
                ++enviadas;
                if (lista.TieneOperacion(item.id, estado->numerado, estado->operacion)) ++marcadas;
            }
        } catch (const platform::odbc::OdbcError&) {
            // If the re-read itself fails on the database, the unknown-outcome error is thrown
            // again in place of the read's own error.
            throw lost;
        }
        // With three lines sent, finding all three marked means the commit landed and the method
        // returns normally. Finding none marked becomes a lost-connection error saying nothing was
        // saved, and finding one or two rethrows the unknown-outcome error.
        if (marcadas == enviadas) return;
        if (marcadas == 0) throw platform::odbc::LostConnectionError(lost, platform::odbc::LostWork::NotSaved);
        throw;
    }
}

std::string MensajeRegistroFallido(const std::exception& error) {
    // The unknown-outcome case tells the operator to search again and appends the driver's text;
    // any other error says no line was marked, followed by its message.
    if (const auto* lost = dynamic_cast<const platform::odbc::CommitOutcomeUnknown*>(&error)) {
        return "La DNA acepto la lista, pero se perdio la conexion con la base de datos local al registrarla: "
               "no se sabe si las lineas enviadas quedaron marcadas. Pulse \"Buscar\" antes de volver a enviar: "
               "las lineas que sigan con la misma operacion pendiente que se envio no quedaron marcadas.\n" +
               lost->DriverText();
    }
    return std::string("La DNA acepto la lista, pero no se pudo registrar en la base de datos local; "
                       "ninguna linea quedo marcada: ") +
           error.what();
}

TfrmEnvioDna::TfrmEnvioDna(QWidget* parent) : TDialog(parent), ui(std::make_unique<Ui::frmEnvioDna>()) {
    // The dialog is not built before the shared system objects exist, because its combos and
    // handlers read them.
    if (!ObjetosCreados()) throw std::logic_error("Los objetos del sistema no fueron creados");
    ui->setupUi(this);
    KeepSelectorWidth(ui->cboNombreBarco, 30);
    KeepSelectorWidth(ui->cboViaje, 10);
    KeepSelectorWidth(ui->tipo, 12);
    SetupListView(ui->lista, {{"Contenedor", 140},
                              {"Estado", 60},
                              {"Tipo", 50},
                              {"Origen", 60},
                              {"Destrino", 60},
                              {"Peso", 80},
                              {"Precinto 1", 90},
                              {"Precinto 2", 90},
                              {"Tipo Dna", 60},
                              {"Imo", 120},
                              {"Imo DNA", 60},
                              {"Operacion", 90}});
    ShowEveryColumn(ui->lista);
    ui->lista->setProperty("navelosCheckBoxes", true);
    ui->lista->headerItem()->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    ShowGridLines(ui->lista);
    SetupDateEdit(ui->fechacierre);
    // The hour edit takes exactly the hh:nn shape, with '_' in empty places; sending parses the
    // displayed text with Hora.
    ui->horacierre->setInputMask(QStringLiteral("99:99;_"));
    ui->horacierre->setMaxLength(5);
    FitEditToMask(ui->fechacierre);
    FitEditToMask(ui->horacierre);
    // The client area of the original, scaled to the font in use.
    SetFixedDialogSize(this, ScaledSize(this, 1006, 411));
    SetFixedDialogFrame(this);

    // The context menu belongs to the dialog; its two items tick or untick the first column of
    // every row.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* marcar = PopupMenu1->addAction(QStringLiteral("Marcar Todos"));
    marcar->setObjectName("MarcarTodos1");
    QAction* desmarcar = PopupMenu1->addAction(QStringLiteral("Desmarcar Todos"));
    desmarcar->setObjectName("DesmarcarTodos1");
    connect(marcar, &QAction::triggered, this, Guarded([this] { MarcarTodos1Click(); }));
    connect(desmarcar, &QAction::triggered, this, Guarded([this] { DesmarcarTodos1Click(); }));
    // The request position comes in viewport coordinates and is mapped to global coordinates for
    // the popup.
    connect(ui->lista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ui->lista->viewport()->mapToGlobal(pos)); });

    // Only a choice made by the user (activated) refills the voyages and clears the loaded flag.
    connect(ui->cboNombreBarco, &QComboBox::activated, this, Guarded([this] { cboNombreBarcoChange(); }));
    // Another voyage or type shown, however it was chosen (mouse, keys, wheel): the list on screen
    // is not that selection's.
    connect(ui->cboViaje, &QComboBox::currentIndexChanged, this, Guarded([this] { cboViajeChange(); }));
    connect(ui->tipo, &QComboBox::currentIndexChanged, this, Guarded([this] { tipoChange(); }));
    connect(ui->SpeedButton1, &QPushButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    connect(ui->cierre, &QCheckBox::clicked, this, Guarded([this] { cierreClick(); }));
    // Enter in an edit or on the list must not send the list: only "Enviar a DNA" itself does.
    BindPlainOkButton(ui->enviar, [this] { enviarClick(); });
    BindCancelButton(ui->BitBtn2);
    FormCreate();
}

TfrmEnvioDna::~TfrmEnvioDna() {
    if (frmEnvioDna == this) frmEnvioDna = nullptr;
}

void TfrmEnvioDna::FormCreate() {
    listaCargada_ = false;
    platform::ComboItems names;
    oNombreBarco->LlenarCombo(names);
    FillCombo(ui->cboNombreBarco, names);
    // Index 0 is DESCARGA and 1 is CARGA; the lookup of the manifest receives this index.
    FillComboTexts(ui->tipo, {"DESCARGA", "CARGA"});
}

void TfrmEnvioDna::cboNombreBarcoChange() {
    listaCargada_ = false;
    LlenarViajesDelNombre(*oBarco, ui->cboNombreBarco, ui->cboViaje);
}

void TfrmEnvioDna::cboViajeChange() { listaCargada_ = false; }

void TfrmEnvioDna::tipoChange() { listaCargada_ = false; }

int TfrmEnvioDna::ManifiestoElegido() const {
    return oManif->ObtenerId(ComboText(ui->cboNombreBarco), ComboText(ui->cboViaje), ui->tipo->currentIndex());
}

void TfrmEnvioDna::SpeedButton1Click() {
    if (ui->tipo->currentIndex() < 0) {
        foundation::ShowError("Debe seleccionar tipo de Manifiesto");
        return;
    }
    // Loaded only once the lines of this selection are on screen: a selection without manifest
    // leaves the list as it was, which is not this selection's.
    listaCargada_ = false;
    const int manifiesto = ManifiestoElegido();
    // No manifest: nothing is loaded and the flag stays false, so sending refuses until a later
    // search succeeds.
    if (manifiesto <= 0) return;
    oListaCnt->Cargar(manifiesto);
    platform::ListItems rows;
    oListaCnt->LlenarListaDna(rows);
    FillList(ui->lista, rows);
    for (int r = 0; r < ui->lista->topLevelItemCount(); ++r) {
        ui->lista->topLevelItem(r)->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    }
    ui->enviar->setEnabled(true);
    listaCargada_ = true;
}

void TfrmEnvioDna::cierreClick() {
    // Ticking fills in the current date and time; unticking leaves the texts in place, and sending
    // ignores them while the box is unticked.
    if (!ui->cierre->isChecked()) return;
    const platform::TDateTime now = platform::CurrentClock().Now();
    ui->fechacierre->setText(QString::fromStdString(platform::FormatDateTime("dd/mm/yyyy", now)));
    ui->horacierre->setText(QString::fromStdString(platform::FormatDateTime("hh:nn", now)));
}

void TfrmEnvioDna::MarcarTodos1Click() { MarcarLista(true); }
void TfrmEnvioDna::DesmarcarTodos1Click() { MarcarLista(false); }

void TfrmEnvioDna::MarcarLista(bool marcado) {
    for (int r = 0; r < ui->lista->topLevelItemCount(); ++r) {
        // Only column 0's check changes, and that is the state sending reads.
        ui->lista->topLevelItem(r)->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmEnvioDna::enviarClick() {
    // The header comes from the selection and the containers from the list: both must be the
    // same call's.
    if (!listaCargada_) return Refuse(kListaNoCargada, ui->SpeedButton1);
    const bool volcar = VolcadoActivado();

    const int manifiesto = ManifiestoElegido();
    if (manifiesto <= 0) return Refuse("No se encontro Manifiesto", nullptr);
    domain::Barco& barco = *oBarco;
    barco.CargarPorManifiesto(manifiesto);
    if (barco.NumCiep.empty()) return Refuse("Nro de Ciep Invalido", nullptr);
    if (barco.ViajeANP.empty()) return Refuse("Nro de Viaje ANP Invalido", nullptr);

    std::optional<platform::TDateTime> cierre;
    if (ui->cierre->isChecked()) {
        const auto fecha = ParseMaskedDate(DateEditText(ui->fechacierre));
        // The date and the time are each refused when they do not parse or are zero, so a closing
        // time of 00:00 is refused. The closing moment is their sum, for example the date's value
        // plus 510/1440 for 08:30.
        if (!fecha || fecha->value == 0) return Refuse("Fecha de Cierre Invalida", ui->fechacierre);
        const auto hora = Hora(ui->horacierre->displayText().toStdString());
        if (!hora || hora->value == 0) return Refuse("Hora de Cierre Invalida", ui->horacierre);
        cierre = platform::TDateTime(fecha->value + hora->value);
    }

    const std::string rut = oConfig->rut;
    if (!PrepararCertificadoFirma(rut)) return;  // the dialog closes

    platform::Clock& clock = platform::CurrentClock();
    // The header takes the vessel's CIEP number, port voyage, site and type, together with the
    // current moment as the document time.
    EncabezadoDAE encabezado{rut, barco.NumCiep, barco.ViajeANP, barco.Recinto, barco.Tipo, cierre, clock.Now()};

    // The lines to send: ticked, with a pending operation.
    domain::ListaCnt& lista = *oListaCnt;
    // Rows and list entries are matched by position, since Buscar filled the rows from these same
    // entries. A missing row, an unticked row or an empty operation leaves the entry unselected.
    // Every entry, selected or not, gets the same unloading moment.
    const platform::TDateTime ahora = clock.Now();
    for (int i = 0; i < lista.Count(); ++i) {
        domain::TContenedor& item = lista.Contenedor(i);
        const QTreeWidgetItem* row = ui->lista->topLevelItem(i);
        item.seleccionado = row != nullptr && row->checkState(0) == Qt::Checked && !item.operacion.empty();
        item.fechaDescarga = ahora;
    }
    // XMLConvalidada supplies the container fragments; the request is joined with CR LF line ends
    // before it is signed.
    const std::string solicitud = TextoLineas(LineasSolicitudDAE(encabezado, lista.XMLConvalidada()));

    std::string firmada;
    if (!FirmarDocumento(solicitud, firmada)) {
        // Nothing goes out unsigned; the signer has said why.
        return Refuse("No se pudo firmar la lista: no se envio a la DNA", nullptr);
    }
    if (volcar) VolcarIntercambio("c:\\temp\\convalidadaDNA.xml", firmada);

    // The signed Latin-1 text is converted to UTF-8 and sent as the only data item.
    std::vector<std::string> datos{platform::ToUtf8(firmada, platform::CodePage::Latin1)};
    std::string respuesta;
    try {
        // The busy cursor lasts only for the call; a failed call is refused with its message and
        // nothing is updated.
        CursorOcupado ocupado;
        oSoapDNA->Send("CONVALIDADA", datos, "", "", respuesta);
    } catch (const std::exception& error) {
        return Refuse(error.what(), nullptr);  // nothing was updated; the operator may retry
    }
    // The answer is dumped before it is judged, so a refused answer can also be inspected.
    if (volcar) VolcarIntercambio("c:\\temp\\convalidadaDNAResp.xml", respuesta);

    // A refused or unreadable answer leaves every line unmarked, so the list can be corrected and
    // sent again.
    if (!RespuestaAceptada(respuesta, platform::HttpCharset(oSoapDNA->LastContentType()))) {
        foundation::ShowError("Con errores a Dna");
        return;
    }
    try {
        // The sent lines' states are written only now that customs has accepted; a failure here is
        // reported as accepted but not recorded.
        ActualizarAceptadas(lista);
    } catch (const std::exception& error) {
        foundation::ShowError(MensajeRegistroFallido(error));
        return;
    }
    foundation::ShowInfo("Ingreso a DNA Ok");
}

}  // namespace app
