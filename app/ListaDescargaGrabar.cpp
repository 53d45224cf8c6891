#include "app/ListaDescargaGrabar.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/ListaDescargaFilas.h"
#include "app/ListaGuardada.h"
#include "app/ListaDescargaPuertos.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/Utf8Text.h"
#include "platform/AsciiText.h"
#include "platform/NumberText.h"
#include "platform/Odbc.h"

namespace app {
namespace {

// A weight cell read as a number: "." decimals, blanks around allowed, empty reads as 0; a
// negative weight is no weight.
std::optional<double> LeerPeso(const std::string& cell) {
    if (Recortar(cell).empty()) return 0.0;
    const std::optional<double> value = platform::ParseDecimal(cell);
    if (!value || *value < 0.0) return std::nullopt;
    return value;
}

// The weights of every row, read before anything is written; every cell that is not a weight
// gives a line naming its container.
struct Pesos {
    double peso = 0.0;
    double tara = 0.0;
};

void LeerPesos(const platform::ListItems& rows, std::vector<Pesos>& out, std::string& errores) {
    for (const platform::ListItem& row : rows) {
        const std::optional<double> peso = LeerPeso(Celda(row, colPeso));
        if (!peso) errores += "Contenedor: " + row.caption + " Peso invalido: " + Recortar(Celda(row, colPeso)) + "\n";
        const std::optional<double> tara = LeerPeso(Celda(row, colTara));
        if (!tara) errores += "Contenedor: " + row.caption + " Tara invalida: " + Recortar(Celda(row, colTara)) + "\n";
        out.push_back({peso.value_or(0.0), tara.value_or(0.0)});
    }
}

// The stored texts of a row with the width of their columns; the caption is column 0.
struct CampoGuardado {
    std::size_t columna;  // the sub-item, or kCaption
    const char* nombre;   // the list editor's column caption
    int ancho;
};
constexpr std::size_t kCaption = static_cast<std::size_t>(-1);
using Anchos = domain::AnchosCntDescarga;
constexpr CampoGuardado kCamposGuardados[] = {
    {kCaption, "Contenedor", Anchos::numero},
    {colTipo, "Tipo", Anchos::tamano},
    {colPrecinto, "Precinto", Anchos::precinto},
    {colPrecinto2, "Precinto 2", Anchos::precinto},
    {colConsignatario, "Consignatario", Anchos::consignatario},
    {colLinea, "Linea", Anchos::linea},
    {colPOL, "P.O.L", Anchos::puerto},
    {colPOD, "P.O.D", Anchos::puerto},
    {colFDEST, "F.DEST", Anchos::puerto},
    {colIMO, "IMO", Anchos::imo},
    {colCodIMO, "CodIMO", Anchos::codigoImo},
    {colObservaciones, "Observaciones", Anchos::observaciones},
};

void ComprobarAnchos(const platform::ListItems& rows, std::string& errores) {
    for (const platform::ListItem& row : rows) {
        for (const CampoGuardado& campo : kCamposGuardados) {
            // F.DEST is stored trimmed; the rest as they stand.
            const std::string text = campo.columna == kCaption ? row.caption
                                     : campo.columna == colFDEST ? Recortar(Celda(row, colFDEST))
                                                                 : Celda(row, campo.columna);
            // Blanks at the end are cut by the server without complaint.
            const std::size_t end = text.find_last_not_of(' ');
            const std::size_t length = end == std::string::npos ? 0 : domain::CharCount(std::string_view(text).substr(0, end + 1));
            if (length <= static_cast<std::size_t>(campo.ancho)) continue;
            errores += "Contenedor: " + row.caption + " " + campo.nombre + ": " +
                       std::to_string(length) + " caracteres, caben " + std::to_string(campo.ancho) + "\n";
        }
    }
}

// The number as stored: ISO 6346 numbers are upper case.
std::string NumeroGuardado(const std::string& caption) { return platform::AsciiUpper(caption); }

// Two numbers are the same container when these are equal (blanks around, letter case and the
// hyphens of a valid number aside); the validated-list entry compares them so too.
std::string NumeroComparable(const std::string& number) { return domain::ContenedorDescarga::NumeroComparable(number); }

// A number as the lists keep it (a valid one in its form with hyphens).
std::string NumeroDeLista(const std::string& number) { return domain::ContenedorDescarga::NumeroDeLista(number); }

// A number that is empty (a NULL column reads empty) or only blanks and control characters names
// no container. Two such numbers are not the same container: they match nothing, neither in the
// question about numbers that stand twice nor in the look-ups of the save.
bool SinNumero(const std::string& number) { return Recortar(number).empty(); }

// The width of the text column cntdescarga.numero.
constexpr std::size_t kAnchoNumero = 17;

// The numbers written so far in one save. After the manifest's lines are deleted (in the same
// transaction), the look-up of a stored line by number can find only a line written earlier in
// this save; it is skipped for a number that cannot equal any of those.
//
// A number is plain when it is all ASCII and fits the column. Two plain numbers that a
// database's text comparison takes as equal (letter case, trailing blanks, control characters
// that a Unicode collation ignores) have the same ASCII digits in the same order, so the digits
// serve as the key among plain numbers. Any other number may equal a plain one in ways the
// digits do not show: a Unicode collation takes the full-width "１" or the superscript "²" for
// "1" and "2", and a server that does not refuse a text longer than its column stores it cut short.
// A number that is not plain is therefore always looked up, and once one has been written every
// later number is looked up too.
class NumerosEscritos {
public:
    bool PuedeEstar(const std::string& number) const {
        return !todosSimples_ || !Simple(number) || digits_.count(Digitos(number)) > 0;
    }
    void Anotar(const std::string& number) {
        if (!Simple(number)) todosSimples_ = false;
        digits_.insert(Digitos(number));
    }

private:
    static bool Simple(const std::string& number) {
        if (number.size() > kAnchoNumero) return false;
        for (char c : number) {
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        }
        return true;
    }
    static std::string Digitos(const std::string& number) {
        std::string digits;
        for (char c : number) {
            if (c >= '0' && c <= '9') digits += c;
        }
        return digits;
    }
    std::unordered_set<std::string> digits_;
    bool todosSimples_ = true;
};

}  // namespace

std::vector<std::string> VerificarPuertosListas(domain::ContenedorDescarga& linea,
                                                const platform::ListItems& llenos,
                                                const platform::ListItems& vacios) {
    if (!domain::ContenedorDescarga::LugarComprobable()) return {};
    return PuertosInvalidos(llenos, vacios,
                            [&](const std::string& code) { return linea.ExisteLugar(code); });
}

std::vector<std::string> NumerosRepetidos(const platform::ListItems& llenos,
                                          const platform::ListItems& vacios) {
    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> reported;
    std::vector<std::string> repeated;
    for (const platform::ListItems* rows : {&llenos, &vacios}) {
        for (const platform::ListItem& row : *rows) {
            const std::string number = NumeroComparable(row.caption);
            if (SinNumero(number) || seen.insert(number).second) continue;
            if (reported.insert(number).second) repeated.push_back(number);
        }
    }
    return repeated;
}

std::string PreguntaNumerosDobles(const NumerosDobles& dobles) {
    const auto lista = [](const std::vector<std::string>& numbers) {
        constexpr std::size_t kMostrados = 20;
        std::string text;
        for (std::size_t i = 0; i < numbers.size() && i < kMostrados; ++i) text += (i == 0 ? "" : ", ") + numbers[i];
        if (numbers.size() > kMostrados) text += " y " + std::to_string(numbers.size() - kMostrados) + " más";
        return text;
    };
    std::string question;
    if (!dobles.enListas.empty()) {
        question += "Estos contenedores figuran más de una vez en las listas: " + lista(dobles.enListas) +
                    ".\nAl grabar queda una sola línea de cada uno, con los datos de la última.\n\n";
    }
    if (!dobles.fueraDeListas.empty()) {
        question += "Estos contenedores tienen en el manifiesto una línea que las listas no muestran: " +
                    lista(dobles.fueraDeListas) + ".\nAl grabar, esa línea se reemplaza por la fila de la lista.\n\n";
    }
    return question + "¿Desea grabar?";
}

namespace {

// The lines that neither list shows whose number a row of the lists holds: their keys and
// numbers as read, and the numbers that stand twice (NumerosDobles). A line or a row without a
// number matches nothing.
std::vector<std::pair<int, std::string>> LineasReemplazadas(domain::ContenedorDescarga& line, int idManifiesto,
                                                            const platform::ListItems& llenos,
                                                            const platform::ListItems& vacios, NumerosDobles& dobles) {
    std::vector<std::pair<int, std::string>> replaced;
    const std::vector<std::pair<int, std::string>> fuera = line.NumerosFueraDeListas(idManifiesto);
    if (fuera.empty()) return replaced;
    std::unordered_set<std::string> enFilas;
    for (const platform::ListItems* rows : {&llenos, &vacios}) {
        for (const platform::ListItem& row : *rows) {
            if (!SinNumero(row.caption)) enFilas.insert(NumeroComparable(row.caption));
        }
    }
    std::unordered_set<std::string> named;
    for (const auto& [key, stored] : fuera) {
        if (SinNumero(stored)) continue;
        std::string number = NumeroComparable(stored);
        if (enFilas.count(number) == 0) continue;
        replaced.emplace_back(key, stored);
        if (named.insert(number).second) dobles.fueraDeListas.push_back(std::move(number));
    }
    return replaced;
}

// After a commit whose answer was lost: whether everything the save did is stored (Si), or
// something of it is not (No: the transaction was rolled back); NoSeSabe while it cannot be read.
// The lines of the lists alone do not tell: a save that changed nothing writes the lines it
// found, under the keys they had, so a rolled-back save that replaced a line outside the lists,
// or created a master record, leaves the same lines of the lists as a stored one.
enum class Encontrada { Si, No, NoSeSabe };
Encontrada BuscarGrabacion(ObjetosLista& objetos, const GrabacionIncierta& grabacion,
                           std::optional<platform::odbc::OdbcError>& failure) {
    try {
        domain::ContenedorDescarga& line = objetos.linea;
        if (line.LineasDeListas(grabacion.idManifiesto) != grabacion.lineas) return Encontrada::No;
        if (!grabacion.reemplazadas.empty()) {
            // A replaced line stands while a line outside the lists keeps its key and number.
            // Another program may since have taken its key for a line of another number.
            const std::vector<std::pair<int, std::string>> fuera = line.NumerosFueraDeListas(grabacion.idManifiesto);
            const std::set<std::pair<int, std::string>> standing(fuera.begin(), fuera.end());
            for (const auto& replaced : grabacion.reemplazadas) {
                if (standing.count(replaced) > 0) return Encontrada::No;
            }
        }
        for (const std::string& number : grabacion.maestros) {
            if (!objetos.maestro.Existe(number)) return Encontrada::No;
        }
        return Encontrada::Si;
    } catch (const platform::odbc::OdbcError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = platform::odbc::OdbcError("HY000", 0, error.what());
    }
    return Encontrada::NoSeSabe;
}

ResultadoGrabacion GrabarUnaVez(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                platform::ListItems& llenos, platform::ListItems& vacios,
                                const std::string* firmaEsperada, GrabacionIncierta* incierta,
                                const NumerosDobles* aceptados) {
    ResultadoGrabacion result;
    const int key = objetos.manif.ObtenerId(seleccion.nombreBarco, seleccion.viaje, seleccion.tipo);
    objetos.barco.CargarPorViaje(key, seleccion.viaje);
    if (key <= 0) {
        result.estado = EstadoGrabacion::SinManifiesto;
        result.mensaje = "No se pudo cargar manifiesto";
        return result;
    }
    result.idManifiesto = key;

    std::vector<Pesos> pesosLlenos;
    std::vector<Pesos> pesosVacios;
    std::string invalid;
    LeerPesos(llenos, pesosLlenos, invalid);
    LeerPesos(vacios, pesosVacios, invalid);
    if (!invalid.empty()) {
        result.estado = EstadoGrabacion::PesoInvalido;
        result.mensaje = invalid + "Pesos y taras son números no negativos; los decimales se escriben con punto (12500.5).";
        return result;
    }
    ComprobarAnchos(llenos, invalid);
    ComprobarAnchos(vacios, invalid);
    if (!invalid.empty()) {
        result.estado = EstadoGrabacion::DatoLargo;
        result.mensaje = "Datos más largos que lo que la base de datos admite:\n" + invalid +
                         "Corríjalos y vuelva a grabar.";
        return result;
    }

    const bool placesCheckable = domain::ContenedorDescarga::LugarComprobable();
    const int shipowner = objetos.barco.idArmador;
    domain::ContenedorDescarga& line = objetos.linea;
    domain::MaestroCNT& master = objetos.maestro;
    // Rows whose F.DEST the customs place table does not hold: their cells are emptied once the
    // save has committed, so a failed save leaves every row as the operator had it.
    std::vector<platform::ListItem*> unknownDestination;

    NumerosEscritos written;
    std::map<int, std::string> escritas;  // key and Contenido of every line written
    platform::odbc::Transaction transaction(line.query.Connection());
    if (firmaEsperada != nullptr && !ListaSinCambios(objetos, key, *firmaEsperada, result)) return result;
    // Lines that neither list shows (an `indicador` other than 0 and 1) are not the editor's:
    // they stay as stored, but for those whose number a row holds, which the row replaces.
    NumerosDobles dobles;
    std::vector<std::pair<int, std::string>> reemplazadas = LineasReemplazadas(line, key, llenos, vacios, dobles);
    if (aceptados != nullptr) {
        dobles.enListas = NumerosRepetidos(llenos, vacios);
        if (!dobles.empty() && dobles != *aceptados) {
            result.estado = EstadoGrabacion::Repetidos;
            result.mensaje = PreguntaNumerosDobles(dobles);
            result.dobles = std::move(dobles);
            return result;
        }
    }
    line.BorrarLineasDeListas(key);
    std::vector<int> replacedKeys;
    replacedKeys.reserve(reemplazadas.size());
    for (const auto& replaced : reemplazadas) replacedKeys.push_back(replaced.first);
    line.BorrarLineas(replacedKeys);
    std::vector<std::string> maestros;  // the numbers whose master record this save creates
    // The line written for each container (NumeroDeLista of its row), so that a row of a number
    // written with hyphens and one written without them give one line, as the question says.
    std::unordered_map<std::string, int> porContenedor;
    const auto write = [&](platform::ListItems& rows, const std::vector<Pesos>& weights, bool full) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            platform::ListItem& row = rows[r];
            // After the deletion this finds a line of the lists only when the number was written
            // earlier in this save: the row then overwrites it. A row without a number is a line
            // of its own, and no row overwrites a line without a number, whatever the database's
            // comparison takes as equal to it.
            const std::string number = NumeroGuardado(row.caption);
            const std::string contenedor = SinNumero(number) ? std::string() : NumeroDeLista(number);
            const auto same = contenedor.empty() ? porContenedor.end() : porContenedor.find(contenedor);
            if (same != porContenedor.end()) {
                line.Limpiar();
                line.Cargar(same->second);
            } else if (!SinNumero(number) && written.PuedeEstar(number)) {
                line.CargarPorNumeroDeListas(number, key);
                if (line.id != 0 && SinNumero(line.numero)) line.Limpiar();
            } else {
                line.Limpiar();
            }
            line.indicador = full;
            line.numero = number;
            line.tamano = Celda(row, colTipo);
            line.pesobruto = weights[r].peso;
            line.tara = weights[r].tara;
            line.precinto01 = Celda(row, colPrecinto);
            line.precinto02 = Celda(row, colPrecinto2);
            line.consignatario = Celda(row, colConsignatario);
            line.linea = Celda(row, colLinea);
            line.pol = Celda(row, colPOL);
            line.pod = Celda(row, colPOD);
            const std::string& destination = Celda(row, colFDEST);
            line.fdest = Recortar(destination);
            line.imo = Celda(row, colIMO);
            line.CodigoImo = Celda(row, colCodIMO);
            line.observaciones = Celda(row, colObservaciones);
            line.sobredimension = SobredimensionSi(row) ? 1 : 0;
            // A blank-only F.DEST is no place either: stored empty, its cell emptied.
            const bool unknown = placesCheckable && (line.fdest.empty() ? !destination.empty()
                                                                        : !line.ExisteLugar(line.fdest));
            if (unknown) {
                line.fdest.clear();
                unknownDestination.push_back(&row);
            }
            line.transito = !line.pod.empty() && !line.fdest.empty() && line.pod != line.fdest ? 1 : 0;
            line.manifiesto = key;
            line.Grabar();
            escritas[line.id] = line.Contenido();
            written.Anotar(line.numero);
            if (!contenedor.empty()) porContenedor[contenedor] = line.id;
            if (!master.Existe(line.numero)) {
                master.Limpiar();
                master.Descr = line.numero;
                master.armador = shipowner;
                master.Grabar();
                maestros.push_back(line.numero);
            }
        }
    };
    write(llenos, pesosLlenos, true);
    write(vacios, pesosVacios, false);
    try {
        transaction.Commit();
    } catch (const platform::odbc::CommitOutcomeUnknown& lost) {
        using platform::odbc::LostWork;
        GrabacionIncierta hecha{key, {escritas.begin(), escritas.end()}, FirmaFilas(llenos, vacios),
                                std::move(reemplazadas), std::move(maestros)};
        std::optional<platform::odbc::OdbcError> failure;
        switch (BuscarGrabacion(objetos, hecha, failure)) {
            case Encontrada::Si:
                break;  // stored: as after any save
            case Encontrada::No:
                throw platform::odbc::LostConnectionError(lost, LostWork::NotSaved);
            case Encontrada::NoSeSabe:
                if (incierta == nullptr) throw platform::odbc::LostConnectionError(lost, LostWork::Unknown);
                *incierta = std::move(hecha);
                throw platform::odbc::LostConnectionError(lost, LostWork::Unchecked);
        }
    }

    for (platform::ListItem* row : unknownDestination) FijarCelda(*row, colFDEST, std::string());
    return result;
}

}  // namespace

ResultadoGrabacion GrabarListaDescarga(ObjetosLista& objetos, const SeleccionManifiesto& seleccion,
                                       platform::ListItems& llenos, platform::ListItems& vacios,
                                       const std::string* firmaEsperada, GrabacionIncierta* incierta,
                                       const NumerosDobles* aceptados) {
    // A save that another workstation's transaction made a deadlock victim runs again whole.
    ResultadoGrabacion result;
    platform::odbc::RunRetryingConflicts(objetos.linea.query.Connection(), [&] {
        result = GrabarUnaVez(objetos, seleccion, llenos, vacios, firmaEsperada, incierta, aceptados);
    });
    return result;
}

bool GrabacionInciertaHecha(ObjetosLista& objetos, GrabacionIncierta& incierta) {
    if (incierta.idManifiesto <= 0) return false;
    std::optional<platform::odbc::OdbcError> failure;
    const Encontrada found = BuscarGrabacion(objetos, incierta, failure);
    if (found == Encontrada::NoSeSabe) {
        throw platform::odbc::LostConnectionError(*failure, platform::odbc::LostWork::Unchecked);
    }
    incierta = GrabacionIncierta{};
    return found == Encontrada::Si;
}

}  // namespace app
