/*
 * Builds the COARRI interchange for the selected manifest and both container lists, writes it as a
 * Windows-1252 file and opens it. ArmarCodeco loads the manifest, its vessel call and the
 * shipowner's name into the shared domain objects, converts every text the message takes to what
 * the code page holds, and fills the shared message. ContenidoArchivoCodeco turns the rendered
 * text into file bytes, EscribirArchivoCodeco places them, and GenerarCodeco runs the three in
 * that order.
 */
#include "app/ListaDescargaCodeco.h"

#include "app/AbrirEscritorio.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/Files.h"
#include "platform/Shell.h"

namespace app {
namespace {

constexpr auto kPagina = platform::CodePage::Windows1252;

// The text as the file can hold it: what Windows-1252 lacks (and bytes that are not UTF-8)
// becomes "?".
std::string Representable(const std::string& text) {
    // Converting to the code page and back keeps the text in UTF-8 for the message while leaving
    // only characters the file can encode.
    return platform::ToUtf8(platform::FromUtf8(text, kPagina), kPagina);
}

// Takes the rows by value, so the converted copies go into the message and the caller's lists keep
// what the operator typed.
platform::ListItems Representables(platform::ListItems rows) {
    for (platform::ListItem& row : rows) {
        row.caption = Representable(row.caption);
        for (std::string& sub : row.subItems) sub = Representable(sub);
    }
    return rows;
}

}  // namespace

std::string ArmarCodeco(const ObjetosCodeco& objetos, const SeleccionCodeco& seleccion,
                        const platform::ListItems& llenos, const platform::ListItems& vacios,
                        platform::TDateTime now, const interchange::CoarriSample& muestra) {
    const int id = objetos.manif.ObtenerId(seleccion.nombreBarco, seleccion.viaje, seleccion.tipo);
    // A selection without a manifest gives an id of 0 or less; clamping it to 0 keeps a negative
    // id from wrapping to a large unsigned key.
    objetos.manif.Cargar(static_cast<std::uint32_t>(id > 0 ? id : 0));
    objetos.barco.CargarPorManifiesto(id);
    const std::string armador = objetos.armador.ObtenerNombre(objetos.barco.idArmador);

    const interchange::CoarriCall escala{Representable(seleccion.nombreBarco), seleccion.tipo,
                                         Representable(armador)};
    interchange::FillCoarri(objetos.coarri, escala, Representables(llenos), Representables(vacios),
                            now, muestra);
    return objetos.coarri.RenderMessage();
}

std::string ContenidoArchivoCodeco(const std::string& interchange) {
    return platform::FromUtf8(interchange + "\r\n", kPagina);
}

std::string EscribirArchivoCodeco(const std::string& windowsPath, const std::string& bytes) {
    const std::string path = platform::MapDrivePath(windowsPath);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // The error_code overload reports a failure instead of throwing, and a folder that already
    // exists is not a failure.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("No se pudo crear la carpeta " + folder.string() + ": " +
                                 error.message());
    }

    // Created like any new file of the user's, so other programs open it as they would his own.
    platform::WriteFileAtomically(path, bytes, platform::kModeFromUmask);
    return path;
}

std::string GenerarCodeco(const ObjetosCodeco& objetos, const SeleccionCodeco& seleccion,
                          const platform::ListItems& llenos, const platform::ListItems& vacios,
                          platform::TDateTime now, const interchange::CoarriSample& muestra) {
    const std::string texto = ArmarCodeco(objetos, seleccion, llenos, vacios, now, muestra);
    const std::string path = EscribirArchivoCodeco(kArchivoCodeco, ContenidoArchivoCodeco(texto));
    AbrirEnEscritorio(path);
    return path;
}

}  // namespace app
