/*
 * Builds the per-test cargo database for the container-line tests. The constructor registers a new
 * data source in the ODBC sandbox, opens the test's own connection on it and runs the cargo and
 * booking schema files there. Only after that does it connect the process-wide DBCarga slot that
 * the domain classes use. Ejecutar, Valor and the index checks go through the own connection, so
 * their statements never reach the recorder, which watches only the DBCarga connection. The
 * destructor removes the recorder and empties both global slots before closing the own connection.
 */
#include "LineasDb.h"

#include <stdexcept>

#include "foundation/DBobj.h"
#include "support/OdbcSandbox.h"
#include "support/SqlQueries.h"

namespace lineastest {
namespace {

// Chooses the db/ subdirectory of the schema files; any motor other than SQLite maps to mariadb.
std::string Producto(Motor motor) { return motor == Motor::SQLite ? "sqlite" : "mariadb"; }

// A data-source name no earlier fixture of the process used: the driver manager keeps the
// definitions it has read, so a name used again could reach the previous fixture's database.
std::string NombreNuevo(const std::string& base) {
    // One counter serves every caller, so cargo and customs names never repeat within the process:
    // a first fixture gets VORDAL1, its AbrirAduana gets aduana2, and the next fixture gets
    // VORDAL3.
    static int serial = 0;
    return base + std::to_string(++serial);
}

std::unique_ptr<foundation::DBConn> Conectar(const std::string& alias) {
    auto conn = foundation::DBConn::Create();
    conn->SetAlias(alias);
    // Throws before returning, so the caller's slot is never assigned an unconnected object.
    if (!conn->Connect(alias)) throw std::runtime_error("cannot connect to " + alias);
    return conn;
}

}  // namespace

void PrintTo(Motor motor, std::ostream* out) {
    *out << (motor == Motor::SQLite ? "SQLite" : "MariaDB");
}

std::string Lineas(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\n";
        out += lines[i];
    }
    return out;
}

struct LineasDb::Impl {
    testsupport::OdbcSandbox sandbox;
    platform::odbc::Connection propia;  // the test's own connection to the cargo database
    std::vector<std::string> grabadas;
};

LineasDb::LineasDb(Motor motor) : motor_(motor), impl_(std::make_unique<Impl>()) {
    const std::string dsn = NombreNuevo("VORDAL");
    dsn_ = dsn;
    if (motor == Motor::SQLite) impl_->sandbox.AddSqliteDsn(dsn);
    else impl_->sandbox.AddMariaDbDsn(dsn);
    impl_->propia.Open(dsn, "", "");
    EjecutarArchivo("cargo-schema.sql");
    EjecutarArchivo("booking-schema.sql");

    // Connected only after the schema scripts ran on the own connection; Nombre() then reports
    // this connection's database name for the domain constructors.
    foundation::DBCarga() = Conectar(dsn);
    nombre_ = foundation::DBCarga()->DatabaseName();
}

LineasDb::~LineasDb() {
    // The observer installed by Grabadora captures this and writes into impl_->grabadas, so it is
    // removed before the object and its Impl go away.
    if (foundation::DBCarga() && foundation::DBCarga()->Connection())
        foundation::DBCarga()->Connection()->SetStatementObserver({});
    foundation::DBAduana().reset();
    foundation::DBCarga().reset();
    impl_->propia.Close();
}

platform::odbc::Connection& LineasDb::Conexion() { return *foundation::DBCarga()->Connection(); }

void LineasDb::Ejecutar(const std::string& sql) { impl_->propia.Execute(sql); }

void LineasDb::EjecutarArchivo(const std::string& archivo) {
    const std::string path =
        std::string(NAVELOS_SOURCE_DIR) + "/db/" + Producto(motor_) + "/" + archivo;
    testsupport::RunSqlScript(impl_->propia, path);
}

std::string LineasDb::Valor(const std::string& sql) {
    platform::odbc::Statement st(impl_->propia);
    st.Execute(sql);
    // No row and a NULL value both give an empty string; any type other than integer or text
    // throws, naming the query.
    if (!st.Fetch()) return "";
    const auto& v = st.row().at(0);
    switch (v.kind) {
        case platform::odbc::Value::Kind::Null: return "";
        case platform::odbc::Value::Kind::Integer: return std::to_string(v.integer);
        case platform::odbc::Value::Kind::Text: return v.text;
        default: throw std::runtime_error("unexpected column type in " + sql);
    }
}

// Prefixing 0 turns an empty result into 0 and leaves digits unchanged: "12" becomes "012", read
// as 12.
long long LineasDb::Entero(const std::string& sql) { return std::stoll("0" + Valor(sql)); }

bool LineasDb::TieneIndice(const std::string& tabla, const std::string& indice) {
    if (motor_ == Motor::SQLite)
        return Entero("select count(*) from sqlite_master where type = 'index' and tbl_name = '" +
                      tabla + "' and name = '" + indice + "'") > 0;
    return Entero("select count(*) from information_schema.statistics where table_schema = "
                  "database() and table_name = '" + tabla + "' and index_name = '" + indice +
                  "'") > 0;
}

void LineasDb::AbrirAduana() {
    const std::string dsn = NombreNuevo("aduana");
    if (motor_ == Motor::SQLite) impl_->sandbox.AddSqliteDsn(dsn);
    else impl_->sandbox.AddMariaDbDsn(dsn);
    {
        platform::odbc::Connection aduana;
        aduana.Open(dsn, "", "");
        const std::string dir = std::string(NAVELOS_SOURCE_DIR) + "/db/";
        testsupport::RunSqlScript(aduana, dir + Producto(motor_) + "/aduana-schema.sql");
        testsupport::RunSqlScript(aduana, dir + "sqlite/aduana-seed.sql");
        aduana.Close();
    }
    foundation::DBAduana() = Conectar(dsn);
}

std::vector<std::string>& LineasDb::Grabadora() {
    impl_->grabadas.clear();
    // Each call empties the list and replaces any earlier observer; the returned vector is always
    // the same object, so a reference taken earlier also sees the reset.
    Conexion().SetStatementObserver([this](const std::string& sql) {
        impl_->grabadas.push_back(sql);
    });
    return impl_->grabadas;
}

void LineasDb::DetenerGrabadora() { Conexion().SetStatementObserver({}); }

}  // namespace lineastest
