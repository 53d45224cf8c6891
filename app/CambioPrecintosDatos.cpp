#include "app/CambioPrecintosDatos.h"

#include "app/ListaDescargaFilas.h"
#include "domain/Utf8Text.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "platform/NumberText.h"
#include "platform/Odbc.h"

namespace app {
namespace {

constexpr const char* kCargado = "CAR";
constexpr const char* kVacio = "VAC";

// A weight box read as a number: "." decimals, blanks around allowed, empty reads 0.
std::optional<double> LeerNumero(const std::string& text) {
    if (Recortar(text).empty()) return 0.0;
    return platform::ParseDecimal(text);
}

// A number with nothing typed names no container: it matches no line.
bool SinNumero(const std::string& numero) { return Recortar(numero).empty() || numero == kNumeroVacio; }

std::string MensajeYaEnManifiesto(const std::string& numero) {
    return "El contenedor " + numero + " ya está en el manifiesto; no se grabó otra línea.";
}

}  // namespace

platform::ListItem ItemConvalidada(const FilaConvalidada& fila) {
    platform::ListItem item;
    item.caption = fila.numero;
    item.subItems = {fila.precinto1, fila.precinto2, fila.cargado ? kCargado : kVacio};
    item.imageIndex = fila.estado;
    return item;
}

FilaConvalidada FilaDeItemConvalidada(const platform::ListItem& item) {
    FilaConvalidada fila;
    fila.numero = item.caption;
    const auto sub = [&item](std::size_t i) { return i < item.subItems.size() ? item.subItems[i] : std::string(); };
    fila.precinto1 = sub(0);
    fila.precinto2 = sub(1);
    fila.cargado = sub(2) != kVacio;
    fila.estado = item.imageIndex;
    return fila;
}

std::string PrecintoTecleado(std::string_view texto) { return Mayusculas(Recortar(texto)); }

bool NumeroCompleto(std::string_view numero) {
    if (domain::CharCount(numero) != 13) return false;
    for (std::size_t p = 1; p <= 13; ++p) {
        if (domain::CharSlice(numero, p, 1) == " ") return false;
    }
    return true;
}

bool NumeroSinCompletar(std::string_view numero) {
    for (std::size_t p = 1; p <= 11; ++p) {
        if (p == 5) continue;
        const std::string c = domain::CharSlice(numero, p, 1);
        if (c.empty() || c == " ") return true;
    }
    return false;
}

int EstadoSegun(bool lineaEncontrada, const std::string& guardado1, const std::string& guardado2,
                const FilaConvalidada& fila, bool enMaestro) {
    if (lineaEncontrada) {
        return guardado1 == fila.precinto1 && guardado2 == fila.precinto2 ? kCntCorrecto : kPrecintosDiferentes;
    }
    return enMaestro ? kCntNoEnLista : kCntNoExiste;
}

int JuzgarFila(domain::ContenedorDescarga& linea, domain::MaestroCNT& maestro, const FilaConvalidada& fila,
               int idManifiesto) {
    // The line the lists show when the manifest holds the number more than once.
    linea.CargarPorNumeroPrefiriendoListas(fila.numero, idManifiesto);
    if (linea.id != 0) return EstadoSegun(true, linea.precinto01, linea.precinto02, fila, false);
    return EstadoSegun(false, {}, {}, fila, maestro.Existe(fila.numero));
}

ResultadoAceptar AceptarConvalidada(domain::ContenedorDescarga& linea, std::vector<FilaConvalidada>& filas,
                                    int idManifiesto) {
    ResultadoAceptar resultado;
    std::vector<std::size_t> grabadas;
    platform::odbc::Transaction transaction(linea.query.Connection());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const FilaConvalidada& fila = filas[i];
        if (fila.estado == kPrecintosDiferentes) {
            // A line that has left the manifest meanwhile keeps the row in error.
            if (linea.GrabarPrecintos(fila.numero, idManifiesto, fila.precinto1, fila.precinto2, fila.cargado)) {
                grabadas.push_back(i);
                continue;
            }
        }
        if (fila.estado == kCntCorrecto) continue;
        resultado.filaConError = i;
        break;
    }
    transaction.Commit();
    for (std::size_t i : grabadas) filas[i].estado = kCntCorrecto;
    return resultado;
}

CamposLineaDescarga CamposCorreccion(domain::MaestroCNT& maestro, const FilaConvalidada& fila) {
    CamposLineaDescarga campos;
    if (fila.estado == kCntNoEnLista) {
        maestro.CargarPorDescr(fila.numero);
        campos.numero = maestro.Descr;
        campos.tara = platform::FormatPlain(maestro.tara);
        campos.obs = maestro.obs;
    } else {
        campos.numero = fila.numero;
    }
    campos.precinto1 = fila.precinto1;
    campos.precinto2 = fila.precinto2;
    return campos;
}

std::optional<ControlFallido> ValidarPesos(const CamposLineaDescarga& campos) {
    std::optional<ControlFallido> failure;
    const auto check = [&](const std::string& text, const char* control, const char* what) {
        if (LeerNumero(text)) return;
        if (!failure) {
            failure = ControlFallido{control, ""};
        } else {
            failure->mensaje += "\n";
        }
        failure->mensaje += "Contenedor: " + campos.numero + " " + what + ": " + text;
    };
    check(campos.tara, "txtTara", "Tara invalida");
    check(campos.peso, "txtWMax", "Peso invalido");
    return failure;
}

std::optional<std::string> GrabarCorreccion(domain::ContenedorDescarga& linea, domain::MaestroCNT& maestro,
                                            domain::manif& manifiestos, const CamposLineaDescarga& campos,
                                            FilaConvalidada& fila, int idManifiesto,
                                            CorreccionIncierta* incierta) {
    if (const auto failure = ValidarPesos(campos)) return failure->mensaje;
    const std::optional<double> peso = LeerNumero(campos.peso);
    const std::optional<double> tara = LeerNumero(campos.tara);

    platform::odbc::Transaction transaction(linea.query.Connection());
    // The manifest is taken first: another workstation repairing or saving the same manifest
    // waits until this transaction ends, and then finds what it stored.
    manifiestos.Reservar(idManifiesto);
    // A line of that number stored since the row was judged (a row of the same number repaired
    // before, another workstation, other software, in whatever letter case or with blanks
    // around) gets no second line: the row is judged again as a new entry is, against that line.
    if (!SinNumero(campos.numero)) {
        linea.CargarPorNumeroPrefiriendoListas(campos.numero, idManifiesto);
        if (linea.id != 0) {
            fila.estado = JuzgarFila(linea, maestro, fila, idManifiesto);
            linea.Limpiar();
            return MensajeYaEnManifiesto(campos.numero);
        }
    }
    linea.Limpiar();
    linea.numero = campos.numero;
    linea.tamano = campos.tipo;
    linea.pesobruto = *peso;
    linea.tara = *tara;
    linea.precinto01 = campos.precinto1;
    linea.precinto02 = campos.precinto2;
    linea.consignatario = campos.consignatario;
    linea.linea = campos.linea;
    linea.pol = campos.pol;
    linea.pod = campos.pod;
    // A final destination that the customs places do not hold is dropped; without a customs
    // master connection places cannot be checked and it is kept, as the list editor keeps it.
    linea.fdest = Recortar(campos.fdest);
    if (!linea.fdest.empty() && linea.ComprobarLugar(linea.fdest) == domain::EstadoLugar::NoExiste) {
        linea.fdest.clear();
    }
    linea.transito = !linea.pod.empty() && !linea.fdest.empty() && linea.pod != linea.fdest ? 1 : 0;
    linea.observaciones = campos.obs;
    linea.manifiesto = idManifiesto;
    linea.imo = Recortar(campos.imo);
    linea.CodigoImo = Recortar(campos.codImo);
    linea.sobredimension = campos.sobredimension ? 1 : 0;
    linea.indicador = fila.cargado;
    bool maestroNuevo = false;
    // Nothing was stored: the keys the objects were given are not in the tables.
    const auto olvidarClaves = [&] {
        linea.id = 0;
        if (maestroNuevo) maestro.id = 0;
    };
    try {
        linea.Grabar();
        // The container gets a master record holding its number, unless one has been made
        // meanwhile (the same number corrected twice).
        if (fila.estado == kCntNoExiste && !maestro.Existe(linea.numero)) {
            maestroNuevo = true;
            maestro.Limpiar();
            maestro.Descr = linea.numero;
            maestro.Grabar();
        }
        transaction.Commit();
    } catch (const platform::odbc::CommitOutcomeUnknown& lost) {
        using platform::odbc::LostWork;
        const CorreccionIncierta escrita{linea.id, linea.Contenido(), fila};
        std::optional<platform::odbc::OdbcError> failure;
        switch (linea.BuscarEscrita(escrita.idLinea, escrita.contenido, failure)) {
            case domain::RowClass::Lookup::Found:
                break;  // stored: as after any save
            case domain::RowClass::Lookup::NotFound:
                olvidarClaves();
                throw platform::odbc::LostConnectionError(lost, LostWork::NotSaved);
            case domain::RowClass::Lookup::Unknown:
                olvidarClaves();
                if (incierta == nullptr) throw platform::odbc::LostConnectionError(lost, LostWork::Unknown);
                *incierta = escrita;
                throw platform::odbc::LostConnectionError(lost, LostWork::Unchecked);
        }
    } catch (...) {
        olvidarClaves();
        throw;
    }
    fila.estado = kCntCorrecto;
    return std::nullopt;
}

bool CorreccionInciertaHecha(domain::ContenedorDescarga& linea, CorreccionIncierta& incierta) {
    if (incierta.idLinea <= 0) return false;
    std::optional<platform::odbc::OdbcError> failure;
    const auto found = linea.BuscarEscrita(incierta.idLinea, incierta.contenido, failure);
    if (found == domain::RowClass::Lookup::Unknown) {
        throw platform::odbc::LostConnectionError(*failure, platform::odbc::LostWork::Unchecked);
    }
    incierta = CorreccionIncierta{};
    return found == domain::RowClass::Lookup::Found;
}

}  // namespace app
