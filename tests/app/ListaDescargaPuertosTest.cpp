// The port check of the container list editor and its file "logcnt.txt".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaPuertos.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Builds a row whose caption is the container number and whose P.O.L, P.O.D and F.DEST cells are
// set through FijarCelda, with the other cells as FilaVacia made them.
platform::ListItem Fila(const std::string& number, const std::string& pol, const std::string& pod,
                        const std::string& fdest) {
    platform::ListItem row = FilaVacia();
    row.caption = number;
    FijarCelda(row, colPOL, pol);
    FijarCelda(row, colPOD, pod);
    FijarCelda(row, colFDEST, fdest);
    return row;
}

// These are the only codes the lookup stub accepts, so a code with surrounding spaces, such as "
// UY MVD", counts as unknown.
const std::set<std::string> kLugares{"UY MVD", "BR SSZ", "AR BUE"};

TEST(PuertosInvalidos, OrderOfRowsAndPorts) {
    std::vector<std::string> looked;
    // Records every code PuertosInvalidos asks about, so the counts below show which cells were
    // looked up and in what form.
    const auto existe = [&](const std::string& code) {
        looked.push_back(code);
        return kLugares.count(code) > 0;
    };
    const platform::ListItems full{
        Fila("A1", "UY MVD", "BR SSZ", ""),        // all known, empty F.DEST not looked up
        Fila("A2", "", "XX YYY", " AR BUE "),      // empty P.O.L reported; F.DEST looked up trimmed
        Fila("A3", " UY MVD", "BR SSZ", "ZZ ZZZ"),  // P.O.L looked up untrimmed
    };
    // Every port of B1 is unknown, and its three lines come after all of the full list's lines in
    // the port order carga, destino, destino final.
    const platform::ListItems empty{Fila("B1", "XX XXX", "XX XXX", "XX XXX")};
    const std::vector<std::string> lines = PuertosInvalidos(full, empty, existe);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Contenedor: A2 Puerto de Carga Invalido",
                         "Contenedor: A2 Puerto de Destino Invalido",
                         "Contenedor: A3 Puerto de Carga Invalido",
                         "Contenedor: A3 Puerto de Destino Final Invalido",
                         "Contenedor: B1 Puerto de Carga Invalido",
                         "Contenedor: B1 Puerto de Destino Invalido",
                         "Contenedor: B1 Puerto de Destino Final Invalido",
                     }));
    // "AR BUE" occurs only in A2's padded F.DEST, so one lookup of it shows the trimming; the one
    // lookup of the empty string is A2's P.O.L, so A1's empty F.DEST was skipped.
    EXPECT_EQ(std::count(looked.begin(), looked.end(), "AR BUE"), 1);
    EXPECT_EQ(std::count(looked.begin(), looked.end(), " UY MVD"), 1);
    EXPECT_EQ(std::count(looked.begin(), looked.end(), ""), 1);

    // A row whose ports are all known, with an empty second list, gives no lines.
    EXPECT_TRUE(PuertosInvalidos(platform::ListItems{full[0]}, {}, existe).empty());
}

TEST(EscribirArchivoPuertos, ReplacesTheFileWithCrLfLines) {
    const fs::path dir = fs::temp_directory_path() / ("navelos-ports-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // Longer than the new text, so any bytes left over from writing in place would show in the
        // comparison below.
        std::ofstream old(dir / "logcnt.txt");
        old << "old content that is longer than the new one\n";
    }
    const std::string path = EscribirArchivoPuertos(dir.string(), {"Contenedor: A Puerto de Carga Invalido",
                                                                   "Contenedor: B Puerto de Destino Invalido"});
    EXPECT_EQ(fs::path(path), dir / "logcnt.txt");
    // Read in binary and to the file's full size, so the CRLF endings reach the string
    // untranslated.
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(fs::file_size(path)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    EXPECT_EQ(text, "Contenedor: A Puerto de Carga Invalido\r\nContenedor: B Puerto de Destino Invalido\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);

    // The directory was just removed, so the target folder does not exist and the write must
    // throw.
    EXPECT_THROW(EscribirArchivoPuertos((dir / "missing").string(), {"x"}), std::runtime_error);
}

}  // namespace
}  // namespace app
