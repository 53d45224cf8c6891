/*
 * Keeps the process-wide print dialog factory and turns the dialog's choices into a print job. The
 * factory is a function-local static, and CreatePrintDialog works only after SetPrintDialogFactory
 * has installed a non-empty one.
 */
#include "foundation/QuelvarPrintForm.h"

#include <stdexcept>
#include <utility>

#include "foundation/Funciones.h"

namespace foundation {

namespace {
PrintDialogFactory& Factory() {
    static PrintDialogFactory factory;
    return factory;
}
}  // namespace

PrintDialogFactory SetPrintDialogFactory(PrintDialogFactory factory) {
    return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<PrintParametersDialog> CreatePrintDialog() {
    if (!Factory()) throw std::logic_error("No hay diálogo de impresión instalado");
    return Factory()();
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
    const auto slash = path.find_last_of("\\/:");
    const auto dot = path.rfind('.');
    // The dot counts only after the last separator: "c:\x.d\reporte" becomes "c:\x.d\reporte.PDF".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

void ApplyPrintChoices(TQuelvarPrintXML& job, const PrintChoices& choices) {
    job.TemplateFile = TrimBlanks(choices.Plantilla.FilePath);
    job.PicturePath = TrimBlanks(choices.Plantilla.ImagePath);
    // Without "Impresión" the job keeps one copy and an empty printer list.
    job.Copies = 1;
    job.Printers.clear();
    if (choices.Impresion) {
        job.Copies = choices.Copias;
        if (choices.VistaPrevia) job.Printers = "-2";
        else if (!choices.Impresora.empty()) job.Printers = choices.Impresora;
        else job.Printers = "0";
    }
    if (choices.Exportacion) {
        job.ExportFile = choices.TipoExportacion.empty() ? std::string() : choices.Archivo;
        // An existing extension is replaced by the type: "reporte.txt" with "PDF" becomes
        // "reporte.PDF".
        job.ExportFile = ChangeFileExt(job.ExportFile, "." + choices.TipoExportacion);
    }
    if (choices.EnviarMail) job.SendByMail = true;
}

}  // namespace foundation
