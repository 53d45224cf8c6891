#pragma once
// "Codeco" of the container list editor: a COARRI interchange built from the two container
// lists on screen, written to "c:\temp\edi.txt" and opened for the operator to read.
//
// The file is written in Windows-1252: the interchange declares syntax level UNOA, an 8-bit
// text file is what the programs that read these files expect, and UTF-8 stays inside the
// program. Characters that Windows-1252 lacks become "?" before the message is filled, so the
// rendering releases them like any other question mark and no substitute can land in front of a
// separator.

#include <string>

#include "interchange/ob_ediCoarri.h"
#include "platform/DateTime.h"
#include "platform/Items.h"

namespace domain {
class Armador;
class Barco;
class manif;
}  // namespace domain

namespace app {

// Where "Codeco" writes its file (a path of the drive-path mapping).
inline constexpr const char* kArchivoCodeco = "c:\\temp\\edi.txt";

// The instances "Codeco" works on.
struct ObjetosCodeco {
    domain::manif& manif;
    domain::Barco& barco;
    domain::Armador& armador;
    interchange::coarri& coarri;
};

// The editor's choice as it stands: the texts of the vessel-name and voyage selectors and the
// item index of the manifest type (0 discharge, 1 load, -1 none).
struct SeleccionCodeco {
    std::string nombreBarco;
    std::string viaje;
    int tipo = -1;
};

// Loads the manifest of the choice into `manif` and its vessel call into `barco` (a choice
// without a manifest leaves them empty: nothing is checked), fills the message afresh from the
// full containers and then the empty ones at `now`, and returns the rendered interchange.
std::string ArmarCodeco(const ObjetosCodeco& objetos, const SeleccionCodeco& seleccion,
                        const platform::ListItems& llenos, const platform::ListItems& vacios,
                        platform::TDateTime now, const interchange::CoarriSample& muestra = {});

// The file's bytes: the interchange and one more line break (the file ends with an empty line),
// in Windows-1252.
std::string ContenidoArchivoCodeco(const std::string& interchange);

// Writes the bytes to the mapped place of a Windows path, creating its folder when missing,
// through a temporary file in that folder renamed over any earlier file. Returns the mapped
// path; throws std::runtime_error naming the path when the folder or the file cannot be made.
std::string EscribirArchivoCodeco(const std::string& windowsPath, const std::string& bytes);

// The whole command: builds the interchange, writes kArchivoCodeco and opens it with the
// desktop's "open" action (a failure to open it is not reported). Returns the written path.
std::string GenerarCodeco(const ObjetosCodeco& objetos, const SeleccionCodeco& seleccion,
                          const platform::ListItems& llenos, const platform::ListItems& vacios,
                          platform::TDateTime now, const interchange::CoarriSample& muestra = {});

}  // namespace app
