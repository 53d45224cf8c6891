#pragma once
// The start-up form: picks the cargo database alias, reads the access kind, opens the databases
// and has the global objects created. It is never shown; it holds the ADO connection of the
// cargo database and the start-up state until the process ends.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
class TADOConnectionEx;
}

namespace app {

// A registered database alias.
class TAlias {
public:
    std::string nombre;
    std::string empresa;
    bool seleccionado = false;
};

// The registered aliases, in the order the settings store lists them.
class TAliases {
public:
    TAlias& Agregar();
    TAlias& Alias(std::size_t index);
    std::size_t Count() const { return items_.size(); }
    // The item whose name equals the name regardless of letter case (the last when several do);
    // nullptr when none does.
    TAlias* Buscar(const std::string& nombre);

private:
    std::vector<std::unique_ptr<TAlias>> items_;
};

class Tt {
public:
    Tt();
    ~Tt();

    std::unique_ptr<foundation::TADOConnectionEx> ado;  // cargo database in ADO mode
    std::string tipoAcceso;
    bool terminar = false;
    bool fallo = false;
    std::unique_ptr<TAliases> aliases;
    std::string aliasActual;
    // Not 0: the process stops at once with this exit code (the machine settings file could not
    // be used, or the customs master database could not be opened).
    int codigoSalida = 0;

    // The creation handler: `parameters` are the command-line parameters after the program.
    void FormCreate(const std::vector<std::string>& parameters);
    void CargarAliases(const std::string& alias);
    bool ConectarCargaDB(const std::string& kind, const std::string& alias);
    // Why the last ConectarCargaDB gave false (the driver's reason); empty after a success.
    std::string motivoFallo;

    // The alias that the parameters choose: "VORDAL", or the value of the last "/ALIAS=",
    // upper-cased; the scan stops at the first empty parameter.
    static std::string AliasDeParametros(const std::vector<std::string>& parameters);
    // The ADO connection string for an alias.
    static std::string CadenaConexionADO(const std::string& alias);

private:
    // Creates the global objects; a failure is shown and recorded like a failed connection.
    template <class Creation>
    void CrearObjetosGuardado(Creation&& creation);
};

// The start-up form's global form variable.
extern Tt* t;

// What a failed connection is followed by in its message: the data source, its database (the
// file of an embedded database) and the reason.
std::string DetalleFalloConexion(const std::string& alias, const std::string& reason);

// The data source's database file when it is a file of zero bytes: such a file is no database
// of the program's (an embedded engine would take it for a new, empty one).
std::optional<std::string> ArchivoBaseVacio(const std::string& alias);

inline constexpr const char* kMensajeFalloCarga = "No se Pudo conectar a Base de datos de Vordal";
inline constexpr const char* kMensajeFalloAduana =
    "No se pudo conectar a base de datos Maestra de Aduanas";

}  // namespace app
