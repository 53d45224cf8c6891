#pragma once
// The databases of a container list test: the cargo database "VORDAL" and the customs master
// "aduana" (on the MariaDB test server, names of their own), each a fresh SQLite file opened in
// BDE mode as the program opens them, with the
// schemas and seed data of db/ and the global instances the list editor works on.

#include <memory>
#include <string>
#include <vector>

#include "app/ListaDescargaGrabar.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"
#include "interchange/ob_ediCoarri.h"
#include "platform/Odbc.h"
#include "support/OdbcSandbox.h"

namespace listatest {

struct Objetos {
    explicit Objetos(const std::string& cargo);
    domain::Armador armador;
    domain::Servicio servicio;
    domain::recintos recintos;
    domain::NombreBarco nombreBarco;
    domain::Barco barco;
    domain::manif manif;
    domain::Imo imo;
    domain::ContenedorDescarga linea;
    domain::MaestroCNT maestro;
    interchange::coarri coarri;

    app::ObjetosLista Lista() { return app::ObjetosLista{manif, barco, linea, maestro}; }
};

class ListaDb {
public:
    // withCustoms false: the customs master is not opened (the ADO access kind's situation).
    // mariaDb: both databases on the MariaDB test server instead of SQLite files.
    explicit ListaDb(bool withCustoms = true, bool mariaDb = false);
    ~ListaDb();

    platform::odbc::Connection& cargo();
    Objetos& objetos() { return *objetos_; }
    const std::string& cargoFile() const { return cargoFile_; }
    // The data source name of the cargo database (a name of its own on MariaDB).
    const std::string& cargoDsn() const { return cargoDsn_; }
    testsupport::OdbcSandbox& sandbox() { return sandbox_; }

    void Exec(const std::string& sql);
    std::vector<std::string> Column(const std::string& sql);
    std::vector<std::string> Row(const std::string& sql);
    long long Count(const std::string& sqlFromWhere);  // "select count(*) " + the text

    // A vessel name, a vessel call of `voyage` for it with the shipowner, and its manifest of
    // that type; returns the manifest id.
    int AddManifest(const std::string& vessel, const std::string& voyage, int type, int shipowner);

private:
    void RunScript(platform::odbc::Connection& connection, const std::string& file);

    bool mariaDb_ = false;

    testsupport::OdbcSandbox sandbox_;
    std::string cargoFile_;
    std::string cargoDsn_;
    std::unique_ptr<Objetos> objetos_;
};

// Opens the cargo (and customs) databases of an existing sandbox environment as globals.
void OpenGlobalDatabases(bool withCustoms, const std::string& cargo = "VORDAL",
                         const std::string& customs = "aduana");
void CloseGlobalDatabases();

// The fifteen sub-items of a row, from the caption's point of view.
platform::ListItem Fila(const std::string& number, const std::vector<std::string>& subItems);

// A container number AAAA-NNNNNN-C with its check digit for a serial.
std::string Numero(const std::string& owner, int serial);

}  // namespace listatest
