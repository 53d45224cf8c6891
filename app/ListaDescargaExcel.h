#pragma once
// "Excel" of the container list editor: the vessel call and both container lists, exactly as
// the lists show them, written into a copy of the spreadsheet template "ListadoBase.ods" and
// opened with the desktop's default program for the operator to print or save.
//
// Layout of the template's first sheet (rows and columns from 1): vessel name (3, 2), voyage
// (4, 2), estimated arrival (5, 2), service (3, 6), shipowner (4, 6); the full containers from
// row 10, the empty ones from row n + 14 (n full rows). With n rows, n - 1 rows are inserted at
// row 10; with m empty rows, m - 1 at row n + 14. A row holds the container number in column 1
// and its fifteen cells in columns 2 to 16. Every value is a text cell.

#include <string>

#include "platform/Items.h"

namespace domain {
class Armador;
class Barco;
class manif;
class Servicio;
}  // namespace domain

namespace app {

inline constexpr const char* kPlantillaListado = "ListadoBase.ods";

// The header cells of the listing.
struct CabeceraListado {
    std::string buque;
    std::string viaje;
    std::string llegada;  // dd/mm/yyyy
    std::string servicio;
    std::string armador;
};

struct ObjetosListado {
    domain::manif& manif;
    domain::Barco& barco;
    domain::Servicio& servicio;
    domain::Armador& armador;
};

// The selectors' texts as they stand and the manifest type index (0, 1, -1 none).
struct SeleccionListado {
    std::string nombreBarco;
    std::string viaje;
    int tipo = -1;
};

// Resolves the manifest of the selectors, loads its vessel call into `barco` (a cleared call
// when there is none) and its shipowner into `armador`, and gives the header.
CabeceraListado ArmarCabecera(const ObjetosListado& objetos, const SeleccionListado& seleccion);

// Fills a copy of the template and writes it as a new file in the private temporary folder;
// returns its path. The template or the file failing is an error naming the path.
std::string EscribirListado(const std::string& plantilla, const CabeceraListado& cabecera,
                            const platform::ListItems& llenos, const platform::ListItems& vacios);

// The template: "ListadoBase.ods" of the current folder, else the one beside the program.
std::string PlantillaListado();

// The whole command: header, file, and the desktop's default program on it. A file the desktop
// cannot open is reported in an error box naming it. Returns the file's path.
std::string ListadoExcel(const ObjetosListado& objetos, const SeleccionListado& seleccion,
                         const platform::ListItems& llenos, const platform::ListItems& vacios);

}  // namespace app
