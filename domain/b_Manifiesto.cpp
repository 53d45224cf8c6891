#include "domain/b_Manifiesto.h"

#include "domain/ClaveNueva.h"
#include "domain/Utf8Text.h"
#include "domain/b_Armador.h"
#include "domain/b_Servicio.h"
#include "domain/ob_recintos.h"
#include "platform/AsciiText.h"
#include "platform/NumberText.h"

#include <array>
#include <charconv>
#include <utility>

namespace domain {
namespace {

std::string SqlUnsigned(std::uint32_t value) { return SqlInt(static_cast<long long>(value)); }

// A double as the shortest text that reads back as the same double.
std::string ExactFloat(double value) {
    std::array<char, 64> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    std::string text = ec == std::errc() ? std::string(buf.data(), end) : std::string("0");
    return text == "-0" ? "0" : text;
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

manif::manif(const std::string& bdeDatabaseName, Armador& armador, Servicio& servicio,
             recintos& areas)
    : RowClass(bdeDatabaseName), armador_(armador), servicio_(servicio), recintos_(areas) {}

manif::manif(foundation::TADOConnectionEx& connection, Armador& armador, Servicio& servicio,
             recintos& areas)
    : RowClass(connection), armador_(armador), servicio_(servicio), recintos_(areas) {}

bool manif::Cargar(std::uint32_t key) {
    if (!OpenLines({"select * from manifiestos where id=" + SqlUnsigned(key)})) return false;
    // Read first: a manifest whose id is refused leaves the record as it was.
    id = static_cast<std::uint32_t>(ClaveLeida(Field("id")));
    clave = Field("clave").AsString();
    transportista = Field("transportista").AsString();
    nombre = Field("nombre").AsString();
    partida = Field("partida").AsString();
    destino = Field("destino").AsString();
    frontera = Field("frontera").AsDateTime();
    nroviaje = Field("nroviaje").AsString();
    matricula = platform::AsciiUpper(Field("matricula").AsString());
    pais = Field("pais").AsInteger();
    llegada = Field("llegada").AsDateTime();
    observacion = Field("observacion").AsString();
    estado = Field("estado").AsString();
    numerado = Field("numerado").AsLargeInt() != 0;
    operacion = Field("operacion").AsString();
    arribo = Field("arribo").AsDateTime();
    opera = Field("opera").AsInteger();
    oficial = Field("oficial").AsInteger();
    mensaje = Field("mensaje").AsLargeInt();
    tipo = LeadingNumber(CharSlice(clave, 4, 1));
    tipoTransporte = LeadingNumber(CharSlice(clave, 1, 3));
    recinto = LeadingNumber(CharSlice(clave, 13, 4));
    archivado = Field("archivado").AsLargeInt() == 1;
    ult_puerto = Field("ult_puerto").AsString();
    fin_descarga = Field("fin_descarga").AsFloat();
    tipo_oper = Field("tipo_oper").AsString();
    idcapitan = Field("idcapitan").AsInteger();
    llegada_pdestino = Field("llegada_pdestino").AsDateTime();
    salida_pdestino = Field("salida_pdestino").AsDateTime();
    puerto_escala = Field("puerto_escala").AsLargeInt() > 0;
    // Every column with the SQL value its field was loaded as: what still reads so at the save
    // was not changed by the program.
    cargado_ = {};
    cargado_.id = id;
    for (auto& [column, value] : Columnas()) cargado_.valores.emplace(column, std::move(value));
    Close();
    return true;
}

bool manif::BuscarClave(const std::string& key) {
    if (!OpenLines({"select * from manifiestos where clave=" + Quote(key)})) return false;
    return Cargar(static_cast<std::uint32_t>(ClaveLeida(Field("id"))));
}

void manif::Reservar(int key) {
    ExecLines({"update manifiestos set id = id", "where id = " + SqlInt(key)});
}

int manif::ObtenerId(const std::string& nombreBarco, const std::string& viaje,
                     int tipoManifiesto) {
    // The id is read as a key: one past the key range is refused, never taken for another manifest.
    int result = 0;
    if (OpenLines({"select id", "from manifiestos", "where Nombre=" + Quote(nombreBarco),
                   "and NroViaje = " + Quote(viaje), "and tipo= " + SqlInt(tipoManifiesto)})) {
        result = ClaveLeida(Field("id"));
    }
    return result;
}

int manif::ContarPorNombre(const std::string& nombreBarco) {
    return LookupInt({"select count(*) as n", "from manifiestos", "where Nombre=" + Quote(nombreBarco)},
                     "n");
}

void manif::Limpiar() {
    cargado_ = {};
    id = 0;
    clave.clear();
    transportista.clear();
    nombre.clear();
    partida.clear();
    destino.clear();
    frontera = platform::TDateTime();
    nroviaje.clear();
    matricula.clear();
    pais = 0;
    llegada = platform::TDateTime();
    observacion.clear();
    numerado = false;
    estado.clear();
    operacion.clear();
    arribo = platform::TDateTime();
    opera = 0;
    mensaje = 0;
    oficial = tipo = tipoTransporte = recinto = 0;
    archivado = false;
    ult_puerto.clear();
    fin_descarga = 0.0;
    tipo_oper.clear();
    llegada_pdestino = platform::TDateTime();
    salida_pdestino = platform::TDateTime();
    idcapitan = 0;
    puerto_escala = false;
    estado = "0";
}

void manif::Grabar() {
    if (OpenLines({"select * from manifiestos where id=" + SqlUnsigned(id)})) {
        Update();
        return;
    }
    // A new manifest: the insert, the read-back of its id and the update run in one
    // transaction, so a failing update leaves no half-written manifest behind.
    Close();
    const std::uint32_t previousId = id;
    // The new row holds only what the insert wrote: every column is written from its field,
    // even where the database gives back the id of a manifest loaded before and since deleted.
    Cargado previousLoad = std::exchange(cargado_, Cargado{});
    platform::odbc::Transaction transaction(query.Connection());
    try {
        Insert();
        Update();
        transaction.Commit();
    } catch (...) {
        id = previousId;
        cargado_ = std::move(previousLoad);
        throw;
    }
}

void manif::Insert() {
    // The database gives the id, and the program, `navelos` and `cntdescarga` keep it in a
    // 32-bit integer: an id past 2147483647 would be read as a negative number, and the call and
    // its lines would refer to no manifest. As with every other key, a table whose largest id
    // is already the last one takes no new row.
    const RowTable tabla{"manifiestos", "id"};
    NextKey(tabla);
    try {
        ExecLines({"insert into manifiestos (clave,numerado,nombre,nroviaje,tipo) values (" + Quote(clave) + ",0," +
                   Quote(nombre) + "," + Quote(nroviaje) + "," + SqlInt(tipo) + ")"});
    } catch (const platform::odbc::OdbcError& error) {
        // The server's counter has passed the column's range (rows at the top since deleted).
        if (error.sqlstate() == "22003") throw ClaveFueraDeRango::DadaPorLaBase(tabla.table, 0);
        throw;
    }
    if (OpenLines({"select * from manifiestos", "where nombre=" + Quote(nombre), "and nroviaje=" + Quote(nroviaje),
                   "and tipo=" + SqlInt(tipo)})) {
        // SQLite goes on past the range (its counter, or a largest id since deleted).
        const long long given = Field("id").AsLargeInt();
        if (!ClaveEnRango(given)) throw ClaveFueraDeRango::DadaPorLaBase(tabla.table, given);
        id = static_cast<std::uint32_t>(given);
    }
}

std::vector<std::pair<std::string, std::string>> manif::Columnas() const {
    return {{"clave", Quote(clave)},
            {"transportista", Quote(transportista)},
            {"nombre", Quote(nombre)},
            {"partida", Quote(partida)},
            {"destino", Quote(destino)},
            {"frontera", DateLiteral(frontera)},
            {"nroviaje", Quote(nroviaje)},
            {"matricula", Quote(matricula)},
            {"pais", SqlInt(pais)},
            {"llegada", DateLiteral(llegada)},
            {"observacion", Quote(observacion)},
            {"numerado", numerado ? "1" : "0"},
            {"arribo", DateLiteral(arribo)},
            {"fin_descarga", ExactFloat(fin_descarga)},
            {"ult_puerto", Quote(ult_puerto)},
            {"tipo_oper", Quote(tipo_oper)},
            {"opera", SqlInt(opera)},
            {"mensaje", SqlInt(mensaje)},
            {"estado", Quote(estado)},
            {"oficial", SqlInt(oficial)},
            {"idcapitan", SqlInt(idcapitan)},
            {"llegada_pdestino", DateLiteral(llegada_pdestino)},
            {"salida_pdestino", DateLiteral(salida_pdestino)},
            {"puerto_escala", SqlFlag(puerto_escala)},
            {"archivado", archivado ? "1" : "0"},
            {"operacion", Quote(operacion)}};
}

void manif::Update() {
    if (IsBlank(tipo_oper)) tipo_oper = "N";
    // The table belongs to other software: a column whose field the program left as it was
    // loaded is left as stored ("column=column"), whatever the field could write for it: NULL,
    // a double with more digits than the driver reads, a date-time with fractions of a second
    // or stored as text in another form, a date the server keeps that a date-time cannot hold
    // (MariaDB's '0000-00-00 00:00:00'), a flag or a registration other than the program's own
    // form.
    const bool loaded = cargado_.id != 0 && id == cargado_.id;
    SqlLines lines{"update manifiestos set "};
    const auto columns = Columnas();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& [column, value] = columns[i];
        std::string written = value;
        const auto kept = loaded ? cargado_.valores.find(column) : cargado_.valores.end();
        if (kept != cargado_.valores.end() && kept->second == value) written = column;
        lines.push_back(column + "=" + written + (i + 1 < columns.size() ? "," : ""));
    }
    lines.push_back("where id=" + SqlUnsigned(id));
    ExecLines(lines);
}

void manif::LlenarLista(platform::ListItems& list, const std::string& nombreBarco,
                        const std::string& viaje) {
    SqlLines lines{"select *, m.tipo as tipoM, b.tipo as tipoB", "from navelos b, manifiestos m",
                   "where b.idmanifiesto = m.id"};
    if (!nombreBarco.empty()) lines.push_back("and nombre = " + Quote(nombreBarco));
    if (!viaje.empty()) lines.push_back("and NroViaje = " + Quote(viaje));
    lines.push_back("order by nombre, viaje, llegada");
    FillList(list, lines, [&] {
        platform::ListItem item;
        item.caption = Field("nombre").AsString();
        const std::int64_t tipoM = Field("tipoM").AsLargeInt();
        std::string areaName;
        recintos_.ObtenerNombre(Field("recinto").AsInteger(), areaName);
        item.subItems = {Field("viaje").AsString(),
                         armador_.ObtenerNombre(Field("idarmador").AsInteger()),
                         servicio_.ObtenerNombre(Field("idservicio").AsInteger()),
                         platform::FormatDateTime("dd/mm/yyyy", Field("llegada").AsDateTime()),
                         Field("numCiep").AsString(),
                         tipoM != 0 ? "CARGA" : "DESCARGA",
                         Field("viajeANP").AsString(),
                         areaName};
        item.imageIndex = tipoM == Field("tipoB").AsLargeInt() ? 1 : 0;
        return item;
    });
}

}  // namespace domain
