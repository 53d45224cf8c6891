/*
 * Produces the spreadsheet listing. ArmarCabecera resolves the manifest through the shared domain
 * objects and reads the vessel call's arrival, service and shipowner. EscribirListado opens the
 * template, writes the header cells and the two row tables, and saves them under a new unique name
 * in the temporary folder. PlantillaListado chooses which template to open, and ListadoExcel runs
 * these in order and opens the result.
 */
#include "app/ListaDescargaExcel.h"

#include <filesystem>

#include "app/AbrirEscritorio.h"

#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_Servicio.h"
#include "foundation/Funciones.h"
#include "foundation/OdsSpreadsheet.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Program.h"

namespace app {

namespace {

constexpr int kPrimeraFilaLlenos = 10;
// With one full row the empty table's first row is 15. Each further full row is inserted above it,
// so 3 full rows move the empty table to row 17.
constexpr int kSeparacionTablas = 14;  // the empty table starts at n + 14

void EscribirFilas(foundation::OdsSpreadsheet& hoja, int primera, const platform::ListItems& filas) {
    // Inserting size - 1 rows at the first row keeps the template's one row and pushes everything
    // below it down. For example, 4 rows insert 3 and fill rows 10 to 13. An empty list inserts
    // nothing and writes nothing.
    for (int i = 1; i < static_cast<int>(filas.size()); ++i) hoja.InsertRow(primera);
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const int fila = primera + static_cast<int>(i);
        hoja.SetText(fila, 1, filas[i].caption);
        for (std::size_t j = 0; j < filas[i].subItems.size(); ++j)
            hoja.SetText(fila, 2 + static_cast<int>(j), filas[i].subItems[j]);
    }
}

}  // namespace

CabeceraListado ArmarCabecera(const ObjetosListado& objetos, const SeleccionListado& seleccion) {
    CabeceraListado cabecera;
    cabecera.buque = seleccion.nombreBarco;
    cabecera.viaje = seleccion.viaje;
    const int id = objetos.manif.ObtenerId(seleccion.nombreBarco, seleccion.viaje, seleccion.tipo);
    objetos.barco.CargarPorManifiesto(id);
    cabecera.llegada = platform::FormatDateTime("dd/mm/yyyy", objetos.barco.FchLlegadaEstimada);
    cabecera.servicio = objetos.servicio.ObtenerNombre(objetos.barco.idServicio);
    objetos.armador.Cargar(objetos.barco.idArmador);
    cabecera.armador = objetos.armador.nombre;
    return cabecera;
}

std::string EscribirListado(const std::string& plantilla, const CabeceraListado& cabecera,
                            const platform::ListItems& llenos, const platform::ListItems& vacios) {
    foundation::OdsSpreadsheet hoja(plantilla);
    hoja.SetText(3, 2, cabecera.buque);
    hoja.SetText(4, 2, cabecera.viaje);
    hoja.SetText(5, 2, cabecera.llegada);
    hoja.SetText(3, 6, cabecera.servicio);
    hoja.SetText(4, 6, cabecera.armador);
    EscribirFilas(hoja, kPrimeraFilaLlenos, llenos);
    EscribirFilas(hoja, static_cast<int>(llenos.size()) + kSeparacionTablas, vacios);
    const std::string path = platform::CreateUniqueFile(foundation::TempDir(), "Listado", ".ods");
    try {
        hoja.SaveAs(path);
    } catch (...) {
        // When saving fails, the file at this path is removed before the error goes on, so no
        // unfinished listing stays in the temporary folder.
        std::filesystem::remove(path);
        throw;
    }
    return path;
}

std::string PlantillaListado() {
    // The error_code overloads make a failing folder query read as a missing template instead of
    // throwing, so the search goes on to the program's folder.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error) / kPlantillaListado;
    if (std::filesystem::is_regular_file(here, error)) return here.string();
    const std::filesystem::path beside = std::filesystem::path(platform::ProgramPath()).parent_path() / kPlantillaListado;
    if (std::filesystem::is_regular_file(beside, error)) return beside.string();
    return here.string();  // the error then names the current folder's file
}

std::string ListadoExcel(const ObjetosListado& objetos, const SeleccionListado& seleccion,
                         const platform::ListItems& llenos, const platform::ListItems& vacios) {
    const CabeceraListado cabecera = ArmarCabecera(objetos, seleccion);
    const std::string path = EscribirListado(PlantillaListado(), cabecera, llenos, vacios);
    AbrirEnEscritorio(path);
    return path;
}

}  // namespace app
