/*
 * Checks the load, discharge and final destination ports of each row of both lists against a
 * lookup callback, collecting one message per unknown port, and writes the messages to a file.
 * PuertosInvalidos checks the full rows before the empty ones, so their messages come first.
 */
#include "app/ListaDescargaPuertos.h"

#include "app/ListaDescargaFilas.h"
#include "platform/Files.h"

namespace app {
namespace {

void RevisarFilas(const platform::ListItems& rows,
                  const std::function<bool(const std::string&)>& existeLugar,
                  std::vector<std::string>& lines) {
    // With no callback set, every port counts as unknown, so each row reports at least two lines.
    const auto known = [&](const std::string& code) { return existeLugar && existeLugar(code); };
    for (const platform::ListItem& row : rows) {
        const std::string& number = row.caption;
        if (!known(Celda(row, colPOL))) {
            lines.push_back("Contenedor: " + number + " Puerto de Carga Invalido");
        }
        if (!known(Celda(row, colPOD))) {
            lines.push_back("Contenedor: " + number + " Puerto de Destino Invalido");
        }
        // Only the final destination is trimmed and skipped when empty; an empty POL or POD still
        // goes to the callback.
        const std::string destination = Recortar(Celda(row, colFDEST));
        if (!destination.empty() && !known(destination)) {
            lines.push_back("Contenedor: " + number + " Puerto de Destino Final Invalido");
        }
    }
}

}  // namespace

std::vector<std::string> PuertosInvalidos(const platform::ListItems& llenos,
                                          const platform::ListItems& vacios,
                                          const std::function<bool(const std::string&)>& existeLugar) {
    std::vector<std::string> lines;
    RevisarFilas(llenos, existeLugar, lines);
    RevisarFilas(vacios, existeLugar, lines);
    return lines;
}

std::string EscribirArchivoPuertos(const std::string& folder, const std::vector<std::string>& lines) {
    std::string base = folder;
    // An empty folder leaves the file name as a relative path.
    if (!base.empty() && base.back() != '/') base += '/';
    const std::string path = base + kArchivoPuertos;
    std::string text;
    // Each line ends with CR LF, the last included; no lines give an empty file.
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    platform::WriteFileAtomically(path, text, 0600);
    return path;
}

}  // namespace app
