#pragma once
// "Envio de Convalidada a Aduanas": the lines of a manifest with their pending customs operation
// ("Alta", "Modificacion", "Baja"), ticked where there is one. "Enviar a DNA" builds the DAE
// request around the container fragments of the ticked lines, signs it, posts it to the gateway
// service "CONVALIDADA" and, when customs accepts it, records the new state of the sent lines.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "platform/DateTime.h"

class QMenu;

namespace Ui {
class frmEnvioDna;
}

namespace domain {
class ListaCnt;
}

namespace app {

// The customs DAE namespace (the default namespace of the request).
inline constexpr const char* kDaeNamespace = "http://www.aduanas.gub.uy/LUCIA/DAE";

// The header values of a DAE request.
struct EncabezadoDAE {
    std::string rut;       // the company tax number
    std::string numCiep;   // the vessel call's CIEP number (year, then serial)
    std::string viajeAnp;  // the port authority's voyage
    int recinto = 0;       // the bonded area
    int tipo = 0;          // the call's type: 0 discharge, else load
    std::optional<platform::TDateTime> cierre;  // the closing moment, when it is sent
    platform::TDateTime ahora;                  // the document's moment
};

// The request's lines: the header, the container fragments as one entry (empty when no line is
// sent) and the closing lines. The tax number, CIEP number and voyage are XML-escaped.
std::vector<std::string> LineasSolicitudDAE(const EncabezadoDAE& encabezado,
                                            const std::string& fragmentos);
// The lines joined, each followed by CR LF.
std::string TextoLineas(const std::vector<std::string>& lineas);

// The date-time form of the request: 2024-03-05T14:07:09.
std::string FechaHoraDAE(platform::TDateTime moment);

// How customs answered: accepted when a child of "Respuestas" has the "Codigo" "CN00". An empty
// answer, one that is not well-formed XML or one without "Respuestas" is not accepted. The
// answer's bytes are read as their byte-order mark shows, else in `charset` (the charset of its
// Content-Type) when one is given, else as the answer declares, else as UTF-8 or, when they are
// not UTF-8, Windows-1252 (platform::ReadXmlAnswer). Parsed without network access and without
// entity expansion.
bool RespuestaAceptada(const std::string& respuesta, const std::string& charset = {});

// Records the accepted state of the sent items (seleccionado) in one transaction: an alta or a
// modificacion becomes registered with no pending operation, a baja unregistered with a pending
// alta. A failure rolls every update back and is thrown. When the answer to the commit is lost
// with the connection, the sent lines are read again: all of them marked, it returns as after
// any marking; none of them, it throws that nothing was saved; otherwise (or while they cannot
// be read) it throws platform::odbc::CommitOutcomeUnknown.
void ActualizarAceptadas(domain::ListaCnt& lista);
// The message after customs accepted the list and ActualizarAceptadas failed with `error`: no
// line was marked, or, for a platform::odbc::CommitOutcomeUnknown, that it is not known whether
// they were, and how the operator finds out.
std::string MensajeRegistroFallido(const std::exception& error);

class TfrmEnvioDna : public TDialog {
    Q_OBJECT
public:
    explicit TfrmEnvioDna(QWidget* parent = nullptr);
    ~TfrmEnvioDna() override;

    // Handlers.
    void FormCreate();
    void cboNombreBarcoChange();
    void cboViajeChange();
    void tipoChange();
    void SpeedButton1Click();
    void cierreClick();
    void MarcarTodos1Click();
    void DesmarcarTodos1Click();
    void MarcarLista(bool marcado);
    void enviarClick();

    // True when the list was loaded with "Buscar" for the vessel name, voyage and type now shown
    // (see ListaCargada.h); "Enviar a DNA" sends nothing otherwise.
    bool ListaCargada() const { return listaCargada_; }

    std::unique_ptr<Ui::frmEnvioDna> ui;
    QMenu* PopupMenu1 = nullptr;

private:
    int ManifiestoElegido() const;

    bool listaCargada_ = false;
};

// The dialog's global form variable.
extern TfrmEnvioDna* frmEnvioDna;

}  // namespace app
