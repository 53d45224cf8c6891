/*
 * Builds the database side of a container list test. It registers sandboxed data sources, either
 * SQLite files or names on the MariaDB test server, and opens them as the program's global cargo
 * and customs connections. It then runs the schema and seed scripts into both, and only after that
 * builds the domain objects on the cargo database's name. The destructor undoes this in reverse,
 * dropping the objects before the globals. The other helpers run plain SQL on the cargo
 * connection, add a manifest with its vessel call, and build list rows and check-digit container
 * numbers.
 */
#include "ListaDescargaDb.h"

#include <filesystem>
#include <stdexcept>

#include "app/ListaDescargaFilas.h"
#include "foundation/DBobj.h"
#include "foundation/Funciones.h"
#include "platform/NumberText.h"
#include "support/SqlQueries.h"

namespace listatest {
namespace {

// Replaces whatever the global slot held; a failed connect throws and leaves the new, unconnected
// object in the slot.
void Open(std::unique_ptr<foundation::DBConn>& slot, const std::string& alias) {
    slot = foundation::DBConn::Create();
    slot->SetAlias(alias);
    if (!slot->Connect("")) throw std::runtime_error("cannot open " + alias);
}

}  // namespace

// Members are built in declaration order, which puts armador, servicio and recintos before manif,
// and imo before linea, so each object handed to them already exists.
Objetos::Objetos(const std::string& cargo)
    : armador(cargo),
      servicio(cargo),
      recintos(cargo),
      nombreBarco(cargo),
      barco(cargo),
      manif(cargo, armador, servicio, recintos),
      imo(cargo),
      linea(cargo, imo),
      maestro(cargo) {}

void OpenGlobalDatabases(bool withCustoms, const std::string& cargo, const std::string& customs) {
    Open(foundation::DBCarga(), cargo);
    if (withCustoms) Open(foundation::DBAduana(), customs);
}

// With withCustoms false the customs slot is already empty, and this reset does nothing.
void CloseGlobalDatabases() {
    foundation::DBAduana().reset();
    foundation::DBCarga().reset();
}

// The customs database is always created and seeded, even without withCustoms; only its global is
// released afterwards.
ListaDb::ListaDb(bool withCustoms, bool mariaDb) : mariaDb_(mariaDb) {
    std::string cargoDsn = "VORDAL";
    std::string customs = "aduana";
    if (mariaDb) {
        // Names of their own: the driver manager keeps the definitions it has read, so an SQLite
        // fixture's "VORDAL" earlier in the process would be reached again.
        static int serial = 0;
        ++serial;
        // The first MariaDB fixture of a process gets VORDALM1 and aduanaM1, the second VORDALM2
        // and aduanaM2.
        cargoDsn += "M" + std::to_string(serial);
        customs += "M" + std::to_string(serial);
        sandbox_.AddMariaDbDsn(cargoDsn);
        sandbox_.AddMariaDbDsn(customs);
    } else {
        // Only the SQLite path records the cargo file; on MariaDB cargoFile_ stays empty.
        cargoFile_ = sandbox_.AddSqliteDsn(cargoDsn);
        sandbox_.AddSqliteDsn(customs);
    }
    cargoDsn_ = cargoDsn;
    OpenGlobalDatabases(true, cargoDsn, customs);
    RunScript(cargo(), "cargo-schema.sql");
    RunScript(cargo(), "cargo-seed.sql");
    RunScript(*foundation::DBAduana()->Connection(), "aduana-schema.sql");
    RunScript(*foundation::DBAduana()->Connection(), "aduana-seed.sql");
    if (!withCustoms) foundation::DBAduana().reset();
    objetos_ = std::make_unique<Objetos>(foundation::DBCarga()->DatabaseName());
}

ListaDb::~ListaDb() {
    // The objects go before the connections they were built on.
    objetos_.reset();
    CloseGlobalDatabases();
}

platform::odbc::Connection& ListaDb::cargo() { return *foundation::DBCarga()->Connection(); }

void ListaDb::Exec(const std::string& sql) { cargo().Execute(sql); }

std::vector<std::string> ListaDb::Column(const std::string& sql) {
    return testsupport::QueryColumn(cargo(), sql);
}

std::vector<std::string> ListaDb::Row(const std::string& sql) { return testsupport::QueryRow(cargo(), sql); }

// The caller's text must start with the from clause. An empty result, or a first value that does
// not parse, gives -1, which no real count can be.
long long ListaDb::Count(const std::string& sqlFromWhere) {
    const auto values = Column("select count(*) " + sqlFromWhere);
    return values.empty() ? -1 : platform::ParseInt(values.front()).value_or(-1);
}

// Reuses the key of a vessel name already in NOMBRESNAVELOS, or else saves a new name. The
// manifest row goes in by SQL and its id is read back through manif. A vessel call then ties
// together the name, shipowner, voyage, manifest and type.
int ListaDb::AddManifest(const std::string& vessel, const std::string& voyage, int type,
                         int shipowner) {
    Objetos& o = *objetos_;
    int vesselKey = 0;
    const auto keys = Column("select idNombreBarco from NOMBRESNAVELOS where NombreBarco = '" + vessel + "'");
    if (keys.empty()) {
        o.nombreBarco.Limpiar();
        o.nombreBarco.nombre = vessel;
        o.nombreBarco.Grabar();
        vesselKey = o.nombreBarco.id;
    } else {
        // A key that does not parse becomes 0.
        vesselKey = static_cast<int>(platform::ParseInt(keys.front()).value_or(0));
    }
    Exec("insert into manifiestos (nombre, nroviaje, tipo) values ('" + vessel + "', '" + voyage +
         "', " + platform::FormatInt(type) + ")");
    const int id = o.manif.ObtenerId(vessel, voyage, type);
    o.barco.Limpiar();
    o.barco.IDNombreBarco = vesselKey;
    o.barco.idArmador = shipowner;
    o.barco.Viaje = voyage;
    o.barco.IDManifiesto = id;
    o.barco.Tipo = type;
    o.barco.Grabar();
    return id;
}

void ListaDb::RunScript(platform::odbc::Connection& connection, const std::string& file) {
    // The shared server takes the embedded default's seed data where it has none of its own.
    std::string path = std::string(NAVELOS_SOURCE_DIR) + (mariaDb_ ? "/db/mariadb/" : "/db/sqlite/") + file;
    if (mariaDb_ && !std::filesystem::exists(path)) path = std::string(NAVELOS_SOURCE_DIR) + "/db/sqlite/" + file;
    testsupport::RunSqlScript(connection, path);
}

// Starts from the empty row so every cell has a value. Sub-items past kSubItemsLinea are dropped,
// and cells not given keep the empty row's values.
platform::ListItem Fila(const std::string& number, const std::vector<std::string>& subItems) {
    platform::ListItem row = app::FilaVacia();
    row.caption = number;
    for (std::size_t i = 0; i < subItems.size() && i < app::kSubItemsLinea; ++i) row.subItems[i] = subItems[i];
    return row;
}

// Pads the serial to six digits: serial 42 gives 000042, and so LLNU-000042- followed by the check
// digit computed from owner and digits.
std::string Numero(const std::string& owner, int serial) {
    std::string digits = platform::FormatInt(serial);
    digits.insert(0, 6 - digits.size(), '0');
    return owner + "-" + digits + "-" + platform::FormatInt(foundation::ContainerCheckDigit(owner, digits));
}

}  // namespace listatest
