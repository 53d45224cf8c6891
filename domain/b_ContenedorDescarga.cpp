/*
 * Keeps the container lines of manifests in table cntdescarga and creates the container master
 * table cntmaestro beside it. Each constructor runs Iniciar, which creates or completes the tables
 * and their indexes. Lines with indicador 0 (empty) or 1 (full) are the ones the lists show; the
 * FueraDeListas methods list the others. Number look-ups prefer a list line and fall back on the
 * list editor's way of comparing numbers. Saves go through SaveRow, which is checked by comparing
 * Contenido with ContenidoLeido, both built from one set of column tables. ComprobarLugar checks
 * place codes against the customs database and caches answers while a LugaresRecordados is alive.
 */
#include "domain/b_ContenedorDescarga.h"

#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/Utf8Text.h"
#include "domain/b_imo.h"
#include "foundation/DBobj.h"
#include "foundation/Funciones.h"
#include "platform/AsciiText.h"

namespace domain {
namespace {

// kTabla serves the key index, saves and row look-ups; kMaestro serves only its key index.
const RowTable kTabla{"cntdescarga", "id"};
const RowTable kMaestro{"cntmaestro", "id"};

std::string Recortar(const std::string& s) { return foundation::TrimBlanks(s); }

// Either name counts when it appears anywhere in the DBMS name the connection reports.
bool EsServidor(const std::string& dbms) {
    return dbms.find("MariaDB") != std::string::npos || dbms.find("MySQL") != std::string::npos;
}

}  // namespace

ContenedorDescarga::ContenedorDescarga(const std::string& databaseName, Imo& imos)
    : RowClass(databaseName), query2(databaseName), imos_(imos) {
    Iniciar();
}

ContenedorDescarga::ContenedorDescarga(foundation::TADOConnectionEx& connection, Imo& imos)
    : RowClass(connection), query2(connection, false), imos_(imos) {
    Iniciar();
}

void ContenedorDescarga::Iniciar() {
    // One probe guards both tables: they are created together. A first start cut off half-way
    // may have left the master table or a unique key index out: the next start makes them.
    if (!ExisteTabla()) {
        CrearTablas();
        // CrearTablas already makes the master table and both look-up indexes, so AgregarIndices
        // is not needed here.
        return;
    }
    EnsureKeyIndex(kTabla);
    // The master table is probed on its own: if it is missing, it is created with its key index;
    // if present, that index is checked.
    if (!ProbeLines({"select * from cntmaestro"}, "id"))
        CrearTablaMaestro();
    else
        EnsureKeyIndex(kMaestro);
    // Runs on every later start, so a database that predates the look-up indexes gets them.
    AgregarIndices();
}

bool ContenedorDescarga::ExisteTabla() {
    return ProbeLines({"select * from cntdescarga"}, "ID");
}

// The shared server's float is single precision; the weights and the manufacture date need the
// double precision the fields hold.
std::string ContenedorDescarga::TipoReal() {
    return EsServidor(query.Connection().DbmsName()) ? " double" : " float";
}

void ContenedorDescarga::CrearTablas() {
    const std::string real = TipoReal();

    // Columns follow the table's declared order; `real` gives the weight and tare columns the
    // floating type that suits the server.
    SqlLines tabla{"create table cntdescarga(", "Id integer NOT NULL",      ", Manifiesto integer",
                   ", Numero varchar(17)",      ", Calificador varchar(3)", ", Tamano varchar(10)",
                   ", PesoBruto" + real};
    // Precinto1..Precinto9 are varchar(10). The precinto01..precinto09 columns added further on,
    // varchar(20), are the ones Cargar and Grabar use.
    for (int i = 1; i <= 9; ++i) tabla.push_back(", Precinto" + SqlInt(i) + " varchar(10)");
    for (const char* columna :
         {", Estado integer", ", operacion varchar(1)", ", minima integer", ", maxima integer",
          ", condicion varchar(2)", ", transito integer", ", mensaje integer", ", opera integer"})
        tabla.emplace_back(columna);
    for (int i = 1; i <= 9; ++i) tabla.push_back(", precinto0" + SqlInt(i) + " varchar(20)");
    tabla.insert(tabla.end(),
                 {", numerado integer", ", indicador integer", ", tara" + real,
                  ", consignatario varchar(100)", ", linea varchar(10)", ", pol varchar(10)",
                  ", pod varchar(10)", ", fdest varchar(10)", ", observaciones varchar(200)",
                  ", Booking integer", ", LineaBooking integer", ", imo varchar(15)",
                  ", sobredimension integer", ", CodigoImo varchar(20)", ");"});
    ExecLines(tabla);
    // The unique index on id backs the single-row reads by key.
    ExecLines({"create unique index cntdescargaPX on cntdescarga (id)"});
    CrearTablaMaestro();

    // The look-ups of a manifest's lines and of a container number.
    ExecLines({"create index cntdescargaManifiesto on cntdescarga (manifiesto, numero)"});
    ExecLines({"create index cntmaestroDescr on cntmaestro (descr)"});
}

void ContenedorDescarga::CrearTablaMaestro() {
    const std::string real = TipoReal();
    ExecLines({"create table cntmaestro(", "id integer", ", descr  varchar(13)",
               ", armador integer", ", cliente integer", ", tipo integer", ", tara" + real,
               ", wmax" + real, ", obs varchar(100)", ", Fecha_manufactura" + real, ");"});
    ExecLines({"create unique index cntmaestroPX on cntmaestro (id)"});
}

void ContenedorDescarga::AgregarIndices() {
    // A database created before these indexes existed gets them once. SQLite and the shared
    // server skip an index that is already there; elsewhere the failing create says the same.
    const std::string dbms = query.Connection().DbmsName();
    const bool siNoExiste = EsServidor(dbms) || dbms.find("SQLite") != std::string::npos;
    const std::string crear = siNoExiste ? "create index if not exists " : "create index ";
    for (const char* indice : {"cntdescargaManifiesto on cntdescarga (manifiesto, numero)",
                               "cntmaestroDescr on cntmaestro (descr)"}) {
        try {
            // Each index is tried separately, so a failure on the first does not skip the second.
            ExecLines({crear + indice});
        } catch (...) {
            // An index that cannot be added only costs speed.
        }
    }
}

// Cargar does not clear first. A key with no row leaves every field as it was, which is why the
// callers below run Limpiar before it.
void ContenedorDescarga::Cargar(int key) {
    if (!OpenLines({"select * from cntdescarga where id=" + SqlInt(key)})) return;
    id = Field("id").AsInteger();
    manifiesto = Field("manifiesto").AsInteger();
    numero = Field("numero").AsString();
    calificador = Field("calificador").AsString();
    tamano = Field("tamano").AsString();
    // Any nonzero stored value is true, for indicador and numerado alike.
    indicador = Field("indicador").AsLargeInt() != 0;
    precinto01 = Field("precinto01").AsString();
    precinto02 = Field("precinto02").AsString();
    precinto03 = Field("precinto03").AsString();
    precinto04 = Field("precinto04").AsString();
    precinto05 = Field("precinto05").AsString();
    precinto06 = Field("precinto06").AsString();
    precinto07 = Field("precinto07").AsString();
    precinto08 = Field("precinto08").AsString();
    precinto09 = Field("precinto09").AsString();
    numerado = Field("numerado").AsLargeInt() != 0;
    pesobruto = Field("pesobruto").AsFloat();
    estado = Field("estado").AsInteger();
    operacion = Field("operacion").AsString();
    minima = Field("minima").AsFloat();
    maxima = Field("maxima").AsFloat();
    condicion = Field("condicion").AsString();
    transito = Field("transito").AsInteger();
    opera = Field("opera").AsInteger();
    consignatario = Field("consignatario").AsString();
    linea = Field("linea").AsString();
    pol = Field("pol").AsString();
    pod = Field("pod").AsString();
    fdest = Field("fdest").AsString();
    observaciones = Field("observaciones").AsString();
    tara = Field("tara").AsFloat();
    imo = Field("imo").AsString();
    Booking = Field("Booking").AsInteger();
    LineaBooking = Field("LineaBooking").AsInteger();
    sobredimension = Field("sobredimension").AsInteger();
    CodigoImo = Field("CodigoImo").AsString();
}

void ContenedorDescarga::CargarPorNumero(const std::string& numeroContenedor, int idManifiesto) {
    Limpiar();
    // Matches the number as the database compares it, with no list condition, so a line outside
    // the lists can be loaded too; its key then goes to Cargar, which reads the row again.
    if (!OpenLines({"select * from cntdescarga where numero=" + Quote(numeroContenedor),
                    "and manifiesto=" + SqlInt(idManifiesto)}))
        return;
    Cargar(Field("id").AsInteger());
}

// Only list lines count (indicador 0 or 1); nullopt when there is none. With duplicates, the row
// the query stands on gives the key.
std::optional<int> ContenedorDescarga::ClaveDeListas(const std::string& numeroContenedor, int idManifiesto) {
    if (!OpenLines({"select id from cntdescarga where numero=" + Quote(numeroContenedor),
                    "and manifiesto=" + SqlInt(idManifiesto), "and indicador in (0, 1)"}))
        return std::nullopt;
    return Field("id").AsInteger();
}

void ContenedorDescarga::CargarPorNumeroDeListas(const std::string& numeroContenedor, int idManifiesto) {
    Limpiar();
    if (const std::optional<int> key = ClaveDeListas(numeroContenedor, idManifiesto)) Cargar(*key);
}

std::string ContenedorDescarga::NumeroDeLista(std::string_view numero) {
    // A number that CheckContainerNumber can format comes back in that form; any other falls back
    // to its ASCII upper case.
    std::string formatted = foundation::CheckContainerNumber(numero).formatted;
    return formatted.empty() ? platform::AsciiUpper(numero) : formatted;
}

std::string ContenedorDescarga::NumeroComparable(std::string_view numero) {
    // TrimBlanks runs first, so surrounding blanks do not change the comparable form.
    return NumeroDeLista(foundation::TrimBlanks(numero));
}

namespace {

// The beginnings a stored number that the list editor takes for `comparable` (NumeroComparable)
// can have when no blank stands before it: its first four characters in every letter case (fewer
// when a character that is not printable ASCII comes sooner). Empty when the number begins with
// such a character.
std::vector<std::string> ComienzosPosibles(const std::string& comparable) {
    // Starts from one empty beginning and extends every beginning by each character; an upper-case
    // letter doubles the set with its lower-case form, so "MSCU1234567" gives 16 beginnings of
    // four letters.
    std::vector<std::string> comienzos{""};
    for (std::size_t i = 0; i < comparable.size() && i < 4; ++i) {
        const char c = comparable[i];
        // A byte of 0x7F or more ends the beginnings at the characters taken so far.
        if (static_cast<unsigned char>(c) >= 0x7F) break;
        std::vector<std::string> siguientes;
        for (const std::string& comienzo : comienzos) {
            siguientes.push_back(comienzo + c);
            if (c >= 'A' && c <= 'Z') siguientes.push_back(comienzo + platform::AsciiLower(c));
        }
        comienzos = std::move(siguientes);
    }
    // Only a first character that stops the loop leaves the one empty beginning, which would bound
    // nothing, so the result is emptied.
    if (comienzos.front().empty()) comienzos.clear();
    return comienzos;
}

}  // namespace

std::optional<int> ContenedorDescarga::ClavePrefiriendoListas(const std::string& numeroContenedor,
                                                              int idManifiesto) {
    const std::string comparable = NumeroComparable(numeroContenedor);
    // A number of blanks alone trims to nothing and gives no key.
    if (comparable.empty()) return std::nullopt;  // names no container
    // The usual case, through the index on manifest and number: a line of the lists holds the
    // number as given.
    if (std::optional<int> key = ClaveDeListas(numeroContenedor, idManifiesto)) return key;
    // Otherwise the manifest's lines whose number may be it, each range read through the same
    // index: equal to it as the database compares, beginning with a blank or a control character
    // (they sort before "!"), or beginning as it does in any letter case. Of those, the ones whose
    // number is the same as the list editor compares numbers; the first is the one of the lowest
    // key.
    const std::string igual = "numero = " + Quote(numeroContenedor);
    // Each row carries two flags, whether it is a list line and whether it equals the given number
    // as the database compares, so the loop needs no second query.
    SqlLines sql{"select id, numero, case when indicador in (0, 1) then 1 else 0 end as enlistas,",
                 "case when " + igual + " then 1 else 0 end as exacto",
                 "from cntdescarga where manifiesto = " + SqlInt(idManifiesto)};
    const std::vector<std::string> comienzos = ComienzosPosibles(comparable);
    // With no beginnings the query has no number condition: every line of the manifest is read and
    // checked in the loop.
    if (!comienzos.empty()) {
        // numero < '!' takes the numbers that begin with a blank or a control character; each
        // beginning then adds a half-open range, "MSCU" reading numero >= 'MSCU' and numero <
        // 'MSCV'.
        sql.push_back("and (" + igual + " or numero < '!'");
        for (const std::string& comienzo : comienzos) {
            std::string hasta = comienzo;
            // The last character is below 0x7F, so the increment gives at most 0x7F and the bound
            // stays ASCII.
            ++hasta.back();  // ASCII: the next character
            sql.push_back("or (numero >= " + Quote(comienzo) + " and numero < " + Quote(hasta) + ")");
        }
        // Closes the parenthesis opened by "and (", so the ranges join the manifest condition as
        // one group.
        sql.back() += ")";
    }
    std::optional<int> deListas;  // a line of the lists
    std::optional<int> oculta;    // a line neither list shows, stored as given
    std::optional<int> parecida;  // a line neither list shows, stored otherwise
    // Keeps the smallest key seen for each kind of match.
    const auto anotar = [](std::optional<int>& first, int key) {
        if (!first || key < *first) first = key;
    };
    ForEachRow(sql, [&] {
        const bool exacto = Field("exacto").AsInteger() == 1;
        // Rows let in by the ranges that the editor would not take for the same number are
        // skipped; an exact match is kept without that check.
        if (!exacto && NumeroComparable(Field("numero").AsString()) != comparable) return;
        const int key = Field("id").AsInteger();
        if (Field("enlistas").AsInteger() == 1) {
            anotar(deListas, key);
        } else {
            anotar(exacto ? oculta : parecida, key);
        }
    });
    Close();
    // Priority: a list line, then a hidden line stored as given, then a hidden line that only
    // compares equal; nullopt when none matched.
    if (deListas) return deListas;
    if (oculta) return oculta;
    return parecida;
}

void ContenedorDescarga::CargarPorNumeroPrefiriendoListas(const std::string& numeroContenedor, int idManifiesto) {
    Limpiar();
    if (const std::optional<int> key = ClavePrefiriendoListas(numeroContenedor, idManifiesto)) Cargar(*key);
}

bool ContenedorDescarga::GrabarPrecintos(const std::string& numeroContenedor, int idManifiesto,
                                         const std::string& sello1, const std::string& sello2, bool lleno) {
    // Goes through the same preference as the loads, so a number typed in another case or with
    // blanks still finds its line.
    const std::optional<int> key = ClavePrefiriendoListas(numeroContenedor, idManifiesto);
    if (!key) return false;
    // Writes only the first two seals and the full or empty flag; when no line matches, the method
    // returns false before writing anything.
    ExecLines({"update cntdescarga set", "precinto01 = " + Quote(sello1), ", precinto02 = " + Quote(sello2),
               lleno ? ", indicador = 1" : ", indicador = 0", "where id = " + SqlInt(*key)});
    return true;
}

void ContenedorDescarga::Limpiar() {
    id = manifiesto = estado = transito = opera = Booking = LineaBooking = sobredimension = 0;
    pesobruto = minima = maxima = tara = 0.0;
    indicador = numerado = false;
    for (std::string* s :
         {&numero,     &calificador,   &tamano,        &precinto01, &precinto02, &precinto03,
          &precinto04, &precinto05,    &precinto06,    &precinto07, &precinto08, &precinto09,
          &operacion,  &condicion,     &consignatario, &linea,      &pol,        &pod,
          &fdest,      &observaciones, &imo,           &CodigoImo})
        s->clear();
}

void ContenedorDescarga::Grabar() {
    // The update sets exactly the columns of the tables below, so the check lambda covers every
    // written value.
    SaveRow(kTabla, id, [this] {
        SqlLines sql{
            "update cntdescarga set",      "manifiesto = " + SqlInt(manifiesto),
            ", numero = " + Quote(numero), ", calificador = " + Quote(calificador),
            ", tamano = " + Quote(tamano), indicador ? ", indicador = 1" : ", indicador = 0"};
        const std::string* precintos[] = {&precinto01, &precinto02, &precinto03,
                                          &precinto04, &precinto05, &precinto06,
                                          &precinto07, &precinto08, &precinto09};
        for (int i = 0; i < 9; ++i)
            sql.push_back(", precinto0" + SqlInt(i + 1) + " = " + Quote(*precintos[i]));
        sql.insert(sql.end(), {numerado ? ", numerado = 1" : ", numerado = 0",
                               ", pesobruto = " + SqlFloat(pesobruto),
                               ", estado = " + SqlInt(estado),
                               ", operacion = " + Quote(operacion),
                               ", minima = " + SqlFloat(minima),
                               ", maxima = " + SqlFloat(maxima),
                               ", condicion = " + Quote(condicion),
                               ", transito = " + SqlInt(transito),
                               ", opera = " + SqlInt(opera),
                               ", consignatario = " + Quote(consignatario),
                               ", linea = " + Quote(linea),
                               ", pol = " + Quote(pol),
                               ", pod = " + Quote(pod),
                               ", fdest = " + Quote(fdest),
                               ", observaciones = " + Quote(observaciones),
                               ", tara = " + SqlFloat(tara),
                               ", imo = " + Quote(imo),
                               ", Booking = " + SqlInt(Booking),
                               ", LineaBooking = " + SqlInt(LineaBooking),
                               ", sobredimension = " + SqlInt(sobredimension),
                               ", CodigoImo = " + Quote(CodigoImo),
                               "where id = " + SqlInt(id)});
        return sql;
    }, [this] { return ContenidoLeido() == Contenido(); });
}

namespace {

// The columns of cntdescarga a save writes, but the key, by kind.
struct ColumnaTexto {
    const char* nombre;
    // Pointer to the member holding the column's value, read as this->*campo.
    std::string ContenedorDescarga::*campo;
};
struct ColumnaEntera {
    const char* nombre;
    int ContenedorDescarga::*campo;
};
struct ColumnaMarca {
    const char* nombre;
    bool ContenedorDescarga::*campo;
};
struct ColumnaReal {
    const char* nombre;
    double ContenedorDescarga::*campo;
};
using CD = ContenedorDescarga;
// The 22 text columns; with the 7 integer, 2 flag and 4 real ones these are the 35 columns the
// update sets.
constexpr ColumnaTexto kTextos[] = {
    {"numero", &CD::numero},           {"calificador", &CD::calificador},
    {"tamano", &CD::tamano},           {"precinto01", &CD::precinto01},
    {"precinto02", &CD::precinto02},   {"precinto03", &CD::precinto03},
    {"precinto04", &CD::precinto04},   {"precinto05", &CD::precinto05},
    {"precinto06", &CD::precinto06},   {"precinto07", &CD::precinto07},
    {"precinto08", &CD::precinto08},   {"precinto09", &CD::precinto09},
    {"operacion", &CD::operacion},     {"condicion", &CD::condicion},
    {"consignatario", &CD::consignatario}, {"linea", &CD::linea},
    {"pol", &CD::pol},                 {"pod", &CD::pod},
    {"fdest", &CD::fdest},             {"observaciones", &CD::observaciones},
    {"imo", &CD::imo},                 {"CodigoImo", &CD::CodigoImo},
};
constexpr ColumnaEntera kEnteros[] = {
    {"manifiesto", &CD::manifiesto}, {"estado", &CD::estado},   {"transito", &CD::transito},
    {"opera", &CD::opera},           {"Booking", &CD::Booking}, {"LineaBooking", &CD::LineaBooking},
    {"sobredimension", &CD::sobredimension},
};
constexpr ColumnaMarca kMarcas[] = {{"indicador", &CD::indicador}, {"numerado", &CD::numerado}};
constexpr ColumnaReal kReales[] = {
    {"pesobruto", &CD::pesobruto}, {"minima", &CD::minima}, {"maxima", &CD::maxima}, {"tara", &CD::tara}};

}  // namespace

// Writes the members in table order, each turned into text as the update writes it; ContenidoLeido
// builds the same sequence from the current row, so equal strings mean the row holds what a save
// writes.
std::string ContenedorDescarga::Contenido() const {
    std::string texto;
    for (const auto& c : kTextos) AppendContent(texto, this->*c.campo);
    for (const auto& c : kEnteros) AppendContent(texto, SqlInt(this->*c.campo));
    for (const auto& c : kMarcas) AppendContent(texto, SqlFlag(this->*c.campo));
    for (const auto& c : kReales) AppendContent(texto, SqlFloat(this->*c.campo));
    return texto;
}

std::string ContenedorDescarga::ContenidoLeido() const {
    std::string texto;
    for (const auto& c : kTextos) AppendContent(texto, Field(c.nombre).AsString());
    // Stored integers go through AsLargeInt and then SqlInt, so both sides print numbers alike.
    for (const auto& c : kEnteros) AppendContent(texto, SqlInt(Field(c.nombre).AsLargeInt()));
    for (const auto& c : kMarcas) AppendContent(texto, SqlFlag(Field(c.nombre).AsLargeInt() != 0));
    for (const auto& c : kReales) AppendContent(texto, SqlFloat(Field(c.nombre).AsFloat()));
    return texto;
}

RowClass::Lookup ContenedorDescarga::BuscarEscrita(int key, const std::string& contenido,
                                                  std::optional<platform::odbc::OdbcError>& failure) {
    // The row under key counts only when its content equals contenido; whatever LookForRow reports
    // is returned unchanged.
    return LookForRow(kTabla, key, [&] { return ContenidoLeido() == contenido; }, failure);
}

// The key and content of each list line of the manifest, in key order, comparable with Contenido
// strings.
std::vector<std::pair<int, std::string>> ContenedorDescarga::LineasDeListas(int idManifiesto) {
    std::vector<std::pair<int, std::string>> lineas;
    ForEachRow({"select * from cntdescarga", "where manifiesto = " + SqlInt(idManifiesto),
                "and indicador in (0, 1)", "order by id"},
               [&] { lineas.emplace_back(Field("id").AsInteger(), ContenidoLeido()); });
    Close();
    return lineas;
}

bool ContenedorDescarga::LugarComprobable() {
    const auto& aduana = foundation::DBAduana();
    return aduana != nullptr && aduana->Connection() != nullptr;
}

EstadoLugar ContenedorDescarga::ComprobarLugar(const std::string& codigo) {
    // Without a customs connection the answer is NoComprobable, before any cache is consulted.
    if (!LugarComprobable()) return EstadoLugar::NoComprobable;
    // Two characters of country, one separator that is not looked at, three of place.
    std::string pais = CharSlice(codigo, 1, 2);
    std::string lugar = CharSlice(codigo, 4, 3);
    // The cache is used only while a LugaresRecordados is installed on this line.
    if (lugaresRecordados_ != nullptr) {
        const auto known = lugaresRecordados_->lugares_.find({pais, lugar});
        if (known != lugaresRecordados_->lugares_.end()) return known->second;
    }
    foundation::TImpQuery aduana(*foundation::DBAduana());
    aduana.SQL().Add("select nombre from dua00132");
    aduana.SQL().Add("where pais = " + Quote(pais));
    aduana.SQL().Add("and lugar = " + Quote(lugar));
    aduana.SetActive(true);
    // Any row means the place exists; the name itself is not read.
    const EstadoLugar respuesta = aduana.Eof() ? EstadoLugar::NoExiste : EstadoLugar::Existe;
    if (lugaresRecordados_ != nullptr) {
        // Both answers are remembered, so a missing place is not asked again either.
        lugaresRecordados_->lugares_.emplace(std::pair{std::move(pais), std::move(lugar)}, respuesta);
    }
    return respuesta;
}

// Installs itself as the line's cache and keeps the previous one, so nested instances restore in
// reverse order; each must end before the line it points at.
ContenedorDescarga::LugaresRecordados::LugaresRecordados(ContenedorDescarga& linea)
    : linea_(linea), anterior_(linea.lugaresRecordados_) {
    linea_.lugaresRecordados_ = this;
}

ContenedorDescarga::LugaresRecordados::~LugaresRecordados() { linea_.lugaresRecordados_ = anterior_; }

bool ContenedorDescarga::ExisteLugar(const std::string& codigo) {
    return ComprobarLugar(codigo) == EstadoLugar::Existe;
}

namespace {
// A line as the list editor's rows show it: caption the number, the fifteen sub-items of its
// columns (the shape LlenarLista gives).
platform::ListItem FilaDeLista(const foundation::TImpQuery& q, std::string clase, const std::string& codigo) {
    // Reads from the query it is given, so every caller's row source uses the same column order.
    const auto field = [&](std::string_view name) { return q.FieldByName(name); };
    platform::ListItem item;
    item.caption = field("numero").AsString();
    item.subItems = {field("tamano").AsString(),
                     SqlFloat(field("pesobruto").AsFloat()),
                     SqlFloat(field("tara").AsFloat()),
                     field("precinto01").AsString(),
                     field("precinto02").AsString(),
                     field("consignatario").AsString(),
                     field("linea").AsString(),
                     std::string(),
                     field("pol").AsString(),
                     field("pod").AsString(),
                     field("fdest").AsString(),
                     std::move(clase),
                     codigo,
                     field("observaciones").AsString(),
                     field("sobredimension").AsLargeInt() == 1 ? "SI" : "NO"};
    item.imageIndex = 0;
    // The state shows the stored indicador.
    item.stateIndex = field("indicador").AsInteger();
    return item;
}
}  // namespace

void ContenedorDescarga::LlenarLineasFueraDeListas(platform::ListItems& lista, int idManifiesto) {
    FillList(lista,
             {"select * from cntdescarga", "where manifiesto = " + SqlInt(idManifiesto),
              "and (indicador is null or indicador not in (0, 1))", "order by id"},
             [&] {
                 platform::ListItem item = FilaDeLista(query, Recortar(Field("imo").AsString()),
                                                       Field("CodigoImo").AsString());
                 // Rows outside the lists get a sixteenth sub-item with their stored indicador,
                 // "NULL" when it has none.
                 const foundation::TField indicadorGuardado = Field("indicador");
                 item.subItems.push_back(indicadorGuardado.IsNull() ? "NULL" : indicadorGuardado.AsString());
                 return item;
             });
    Close();
}

std::vector<std::pair<int, std::string>> ContenedorDescarga::NumerosFueraDeListas(int idManifiesto) {
    std::vector<std::pair<int, std::string>> lineas;
    ForEachRow({"select id, numero from cntdescarga", "where manifiesto = " + SqlInt(idManifiesto),
                "and (indicador is null or indicador not in (0, 1))", "order by id"},
               [&] { lineas.emplace_back(Field("id").AsInteger(), Field("numero").AsString()); });
    Close();
    return lineas;
}

void ContenedorDescarga::LlenarLista(platform::ListItems& lista, int idManifiesto, int lleno) {
    std::vector<std::string> codigos;  // CodigoImo of each row, checked once the rows are read
    std::vector<bool> marcable;        // the row carries a dangerous-goods class or code
    // Rows are ordered by number, and only the requested indicador value is shown.
    FillList(lista,
             {"select * from cntdescarga", "where manifiesto = " + SqlInt(idManifiesto),
              "and indicador = " + SqlInt(lleno), "order by numero"},
             [&] {
                 std::string clase = Recortar(Field("imo").AsString());
                 std::string codigo = Field("CodigoImo").AsString();
                 marcable.push_back(!codigo.empty() || !clase.empty());
                 platform::ListItem item = FilaDeLista(query, std::move(clase), codigo);
                 codigos.push_back(std::move(codigo));
                 return item;
             });
    Close();

    // A class or code that merc_peli does not know is marked; each code is asked once.
    std::map<std::string, bool> conocido;
    // The codes are checked only after the rows are read and the query is closed; a row with
    // neither class nor code is never asked about.
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (!marcable[i]) continue;
        auto found = conocido.find(codigos[i]);
        if (found == conocido.end())
            found = conocido.emplace(codigos[i], imos_.Existe(codigos[i])).first;
        // imageIndex 3 marks an unknown code; the other rows keep the 0 from FilaDeLista.
        if (!found->second) lista[i].imageIndex = 3;
    }
}

void ContenedorDescarga::PuertosTransbordo(std::string& polOut, std::string& podOut,
                                           int idManifiesto) {
    // Both outputs are cleared first, so a manifest with no such line returns two empty strings.
    polOut.clear();
    podOut.clear();
    // The ports come from the first line whose final destination is set and differs from its port
    // of discharge.
    if (!OpenLines({"select pol, pod from cntdescarga",
                    "where manifiesto = " + SqlInt(idManifiesto),
                    "and pod <> fdest and fdest <> ''"}))
        return;
    polOut = Field("pol").AsString();
    podOut = Field("pod").AsString();
}

void ContenedorDescarga::LlenarListaConvalidada(platform::ListItems& lista, int idManifiesto) {
    FillList(lista,
             {"select * from cntdescarga", "where manifiesto = " + SqlInt(idManifiesto),
              "order by numero"},
             [&] {
                 platform::ListItem item;
                 // Here stateIndex holds the line's key, not its indicador.
                 item.stateIndex = Field("id").AsInteger();
                 item.caption = Field("numero").AsString();
                 item.subItems = {Field("tamano").AsString(),
                                  Field("pol").AsString(),
                                  Field("pod").AsString(),
                                  Field("fdest").AsString(),
                                  Field("indicador").AsLargeInt() == 1 ? "CAR" : "VAC",
                                  Field("precinto01").AsString(),
                                  Field("precinto02").AsString(),
                                  Field("imo").AsString()};
                 return item;
             });
}

void ContenedorDescarga::LlenarComboLibres(platform::ComboItems& combo, const std::string& prefijo,
                                           int lleno) {
    // LIKE with the prefix followed by %, so % or _ inside prefijo also act as wildcards; the
    // combo gets each number with its key.
    FillCombo(
        combo,
        {"select id, numero from cntdescarga", "where tamano like " + Quote(prefijo + "%"),
         "and (booking=0 or booking is null)", "and indicador=" + SqlInt(lleno), "order by numero"},
        "numero", "id");
}

bool ContenedorDescarga::SigueLibre(const std::string& numeroOfrecido, const std::string& prefijo,
                                    int lleno) const {
    // Rechecks the loaded line against the conditions of LlenarComboLibres plus the offered
    // number; an unloaded record (id 0) is never free.
    return id > 0 && EsLibre(numero, tamano, indicador ? 1 : 0, Booking, numeroOfrecido, prefijo, lleno);
}

bool ContenedorDescarga::EsLibre(const std::string& numero, const std::string& tamano, int indicador, int booking,
                                 const std::string& numeroOfrecido, const std::string& prefijo, int lleno) {
    // The size must start with the prefix, any nonzero indicador counts as 1, and the booking must
    // be 0.
    return numero == numeroOfrecido && tamano.compare(0, prefijo.size(), prefijo) == 0 &&
           (indicador != 0 ? 1 : 0) == lleno && booking == 0;
}

std::string ContenedorDescarga::CodigoAnp(const std::string& codigoExterno) {
    // Maps an external type code to its port-authority code through tipo_cont.
    return LookupText({"select cod_anp from tipo_cont", "where cod_ext=" + Quote(codigoExterno)},
                      "cod_anp");
}

std::string ContenedorDescarga::CodigoTipo(const std::string& codigoExterno) {
    // The same lookup in tipo_cont, returning the internal code instead.
    return LookupText({"select codigo from tipo_cont", "where cod_ext=" + Quote(codigoExterno)},
                      "codigo");
}

void ContenedorDescarga::BorrarManifiesto(int idManifiesto) {
    // Deletes every line of the manifest, in or out of the lists.
    ExecLines({"delete from cntdescarga", "where manifiesto=" + SqlInt(idManifiesto)});
}

void ContenedorDescarga::BorrarLineasDeListas(int idManifiesto) {
    // Deletes only list lines; the lines outside the lists stay.
    ExecLines({"delete from cntdescarga", "where manifiesto=" + SqlInt(idManifiesto), "and indicador in (0, 1)"});
}

void ContenedorDescarga::BorrarLineas(const std::vector<int>& keys) {
    // A bounded number of keys per statement, however many there are.
    constexpr std::size_t kPorSentencia = 500;
    // 1200 keys give statements of 500, 500 and 200; an empty vector runs no statement.
    for (std::size_t first = 0; first < keys.size(); first += kPorSentencia) {
        std::string list;
        for (std::size_t i = first; i < keys.size() && i < first + kPorSentencia; ++i) {
            list += (i == first ? "" : ", ") + SqlInt(keys[i]);
        }
        ExecLines({"delete from cntdescarga", "where id in (" + list + ")"});
    }
}

}  // namespace domain
