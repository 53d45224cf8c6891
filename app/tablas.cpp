#include "app/tablas.h"

#include "app/Application.h"
#include "app/objetos.h"
#include "foundation/ADOConnectionEx.h"
#include "foundation/AppSettings.h"
#include "foundation/DBobj.h"
#include "foundation/Funciones.h"
#include "platform/AsciiText.h"
#include "platform/Settings.h"

#include <exception>
#include <filesystem>

namespace app {

Tt* t = nullptr;

namespace {
constexpr const char* kAliasPorOmision = "VORDAL";
constexpr const char* kPassword = "tidewords";

}  // namespace

std::string DetalleFalloConexion(const std::string& alias, const std::string& reason) {
    std::string text = "\n\nOrigen de datos: " + alias;
    const std::string database = foundation::DSNDatabasePath(alias, foundation::IsWow64());
    if (!database.empty()) text += "\nBase de datos: " + database;
    if (!reason.empty()) text += "\nMotivo: " + reason;
    return text;
}

std::optional<std::string> ArchivoBaseVacio(const std::string& alias) {
    const std::string path = foundation::DSNDatabasePath(alias, foundation::IsWow64());
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) != 0 || ec) {
        return std::nullopt;
    }
    return "el archivo " + path + " está vacío: no es una base de datos";
}

TAlias& TAliases::Agregar() {
    items_.push_back(std::make_unique<TAlias>());
    return *items_.back();
}

TAlias& TAliases::Alias(std::size_t index) { return *items_.at(index); }

TAlias* TAliases::Buscar(const std::string& nombre) {
    TAlias* found = nullptr;
    for (auto& item : items_) {
        if (platform::SameTextAscii(item->nombre, nombre)) found = item.get();
    }
    return found;
}

Tt::Tt() : ado(std::make_unique<foundation::TADOConnectionEx>()) { ado->LoginPrompt = false; }

Tt::~Tt() {
    if (t == this) t = nullptr;
}

std::string Tt::AliasDeParametros(const std::vector<std::string>& parameters) {
    std::string alias = kAliasPorOmision;
    for (const auto& parameter : parameters) {
        if (parameter.empty()) break;
        const std::string upper = platform::AsciiUpper(parameter);
        if (foundation::GetToken(upper, 1, '=', false) == "/ALIAS") {
            alias = foundation::GetToken(upper, 2, '=', false);
        }
    }
    return alias;
}

std::string Tt::CadenaConexionADO(const std::string& alias) {
    return std::string("Provider=MSDASQL;Password=") + kPassword +
           ";Persist Security Info=True;User ID=sysdba;Data Source=" + alias;
}

template <class Creation>
void Tt::CrearObjetosGuardado(Creation&& creation) {
    try {
        creation();
    } catch (...) {
        // A constructor or the configuration load failed: the instances made so far are freed
        // and start-up ends as after a failed connection, so nothing reaches a missing instance.
        ShowException(std::current_exception());
        LiberarObjetos();
        fallo = true;
    }
}

void Tt::FormCreate(const std::vector<std::string>& parameters) {
    terminar = false;
    fallo = false;
    const std::string alias = AliasDeParametros(parameters);
    aliasActual.clear();
    CargarAliases(alias);
    // A machine settings file that cannot be read would read as no settings at all, and so
    // silently as another access kind: start-up says so and ends with exit code 1, as when the
    // customs master database cannot be opened, so that a script that starts the program sees it.
    if (const auto problem = platform::HiveFileProblem(platform::Hive::LocalMachine)) {
        foundation::DBobj::ShowError(*problem);
        codigoSalida = 1;
        return;
    }
    tipoAcceso = foundation::DBAccessMode();

    if (tipoAcceso == "BDE") {
        auto& aduana = foundation::DBAduana();
        aduana = foundation::DBConn::Create();
        aduana->SetAlias("aduana");
        aduana->SetPassword(kPassword);
        aduana->SetUsuario("SYSDBA");
        const std::optional<std::string> vacio = ArchivoBaseVacio(aduana->alias());
        if (vacio || !aduana->Connect("__aduana_dua")) {
            foundation::ShowError(kMensajeFalloAduana +
                                  DetalleFalloConexion(aduana->alias(), vacio ? *vacio : aduana->LastError()));
            codigoSalida = 1;
            return;
        }
        auto& carga = foundation::DBCarga();
        carga = foundation::DBConn::Create();
        carga->SetUsuario("sysdba");
        carga->SetPassword(kPassword);
        if (ConectarCargaDB("BDE", alias)) {
            CrearObjetosGuardado([] {
                CrearObjetos(foundation::DBCarga()->DatabaseName(),
                             foundation::DBAduana()->DatabaseName());
            });
        } else {
            foundation::DBobj::ShowError(kMensajeFalloCarga + DetalleFalloConexion(alias, motivoFallo));
            fallo = true;
        }
    } else if (tipoAcceso == "ADO") {
        if (ConectarCargaDB("ADO", alias)) {
            CrearObjetosGuardado([this] { CrearObjetosADO(*ado); });
        } else {
            foundation::DBobj::ShowError(kMensajeFalloCarga + DetalleFalloConexion(alias, motivoFallo));
            fallo = true;
        }
    } else {
        // An access kind that is neither opens nothing: start-up ends as after a failed
        // connection, so no dialog reaches a global object that does not exist.
        foundation::DBobj::ShowError(kMensajeFalloCarga);
        fallo = true;
    }
}

bool Tt::ConectarCargaDB(const std::string& kind, const std::string& alias) {
    bool result = false;
    motivoFallo.clear();
    // A database file of zero bytes would be taken for a new database and filled with the
    // program's tables before the first query found the other software's missing.
    if (const auto vacio = ArchivoBaseVacio(alias); vacio && (kind == "BDE" || kind == "ADO")) {
        motivoFallo = *vacio;
        return false;
    }
    if (kind == "BDE") {
        auto& carga = foundation::DBCarga();
        if (!carga) carga = foundation::DBConn::Create();
        carga->SetAlias(alias);
        carga->SetUsuario("sysdba");
        carga->SetPassword(kPassword);
        result = carga->Connect("__data_vordal");
        if (!result) motivoFallo = carga->LastError();
    } else if (kind == "ADO") {
        if (ado->Connected()) ado->Close();
        ado->SetConnectionString(CadenaConexionADO(alias));
        try {
            ado->Open();
        } catch (const std::exception& error) {
            // A failed connect counts as not connected; its reason goes into the message.
            motivoFallo = error.what();
        } catch (...) {
        }
        result = ado->Connected();
    }
    return result;
}

void Tt::CargarAliases(const std::string& alias) {
    aliases = std::make_unique<TAliases>();
    const std::string key = foundation::SettingsKey() + "\\aliases";
    try {
        if (platform::KeyExists(platform::Hive::CurrentUser, key)) {
            for (const auto& name : platform::SubKeys(platform::Hive::CurrentUser, key)) {
                aliases->Agregar().nombre = name;
            }
            for (std::size_t i = 0; i < aliases->Count(); ++i) {
                TAlias& item = aliases->Alias(i);
                item.empresa = foundation::ReadRegistryString(platform::Hive::CurrentUser,
                                                              key + "\\" + item.nombre, "empresa");
            }
        }
    } catch (const platform::SettingsError&) {
        // An unreadable settings store lists no aliases.
    }
    if (TAlias* found = aliases->Buscar(alias)) {
        found->seleccionado = true;
    } else {
        TAlias& item = aliases->Agregar();
        item.nombre = alias;
        item.empresa = "No Registrado";
        item.seleccionado = true;
    }
    aliasActual = alias;
}

}  // namespace app
