#pragma once
// The print dialog of a print job, as the job sees it: the window itself lives in the user
// interface, which installs a factory at start-up. The job prepares it for a report type, shows
// it, and on OK takes the operator's choices.

#include <functional>
#include <memory>
#include <string>

#include "foundation/QuelvarPrintXML.h"

namespace foundation {

// What the operator chose, as the dialog's controls hold it after a validated OK.
struct PrintChoices {
    TTemplate Plantilla;            // the chosen entry's paths
    bool Impresion = true;          // "Impresión" ticked
    int Copias = 1;                 // "Cant. Copias:" read as an integer
    bool VistaPrevia = false;       // "Vista Previa" ticked
    std::string Impresora;          // the chosen printer; empty: the first (empty) item
    bool Exportacion = false;       // "Exportación" ticked
    std::string TipoExportacion;    // "PDF", "HTML", ...; empty: none chosen
    std::string Archivo;            // the export file name typed or chosen
    bool EnviarMail = false;        // "Enviar por Mail" ticked
};

class PrintParametersDialog {
public:
    virtual ~PrintParametersDialog() = default;
    // Fills the template list for the report type and the printers, copies "1".
    virtual void Init(const std::string& reportType) = 0;
    // Shows the dialog modally; true on OK with the choices filled in.
    virtual bool Execute(PrintChoices& choices) = 0;
};

using PrintDialogFactory = std::function<std::unique_ptr<PrintParametersDialog>()>;

// Installs the factory for the rest of the process; returns the previous one.
PrintDialogFactory SetPrintDialogFactory(PrintDialogFactory factory);
// A new dialog; std::logic_error when no user interface installed a factory.
std::unique_ptr<PrintParametersDialog> CreatePrintDialog();

// Takes the choices into the job, as OK in the dialog does.
void ApplyPrintChoices(TQuelvarPrintXML& job, const PrintChoices& choices);

// "c:\x\reporte.txt" with ".PDF" -> "c:\x\reporte.PDF"; a name without extension gets it
// appended ("" -> ".PDF"); only the last name of the path is looked at.
std::string ChangeFileExt(const std::string& path, const std::string& extension);

}  // namespace foundation
