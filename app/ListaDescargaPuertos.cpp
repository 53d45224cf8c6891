#include "app/ListaDescargaPuertos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/ListaDescargaFilas.h"

namespace app {
namespace {

void RevisarFilas(const platform::ListItems& rows,
                  const std::function<bool(const std::string&)>& existeLugar,
                  std::vector<std::string>& lines) {
    const auto known = [&](const std::string& code) { return existeLugar && existeLugar(code); };
    for (const platform::ListItem& row : rows) {
        const std::string& number = row.caption;
        if (!known(Celda(row, colPOL))) {
            lines.push_back("Contenedor: " + number + " Puerto de Carga Invalido");
        }
        if (!known(Celda(row, colPOD))) {
            lines.push_back("Contenedor: " + number + " Puerto de Destino Invalido");
        }
        const std::string destination = Recortar(Celda(row, colFDEST));
        if (!destination.empty() && !known(destination)) {
            lines.push_back("Contenedor: " + number + " Puerto de Destino Final Invalido");
        }
    }
}

[[noreturn]] void Fallo(const std::string& what, const std::string& path) {
    throw std::runtime_error("No se pudo escribir " + path + ": " + what + " (" +
                             std::strerror(errno) + ")");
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
    if (!base.empty() && base.back() != '/') base += '/';
    const std::string path = base + kArchivoPuertos;
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) Fallo("mkstemp", path);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(pattern.c_str());
            Fallo("write", path);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    const bool synced = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced) {
        ::unlink(pattern.c_str());
        Fallo("close", path);
    }
    if (std::rename(pattern.c_str(), path.c_str()) != 0) {
        ::unlink(pattern.c_str());
        Fallo("rename", path);
    }
    return path;
}

}  // namespace app
