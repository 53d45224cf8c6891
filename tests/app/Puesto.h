#pragma once
// A second workstation in a test: its own connection to the data source of the cargo database
// and its own objects on it, as another operator's program meets the first one's database.

#include <memory>
#include <string>

#include "app/ListaDescargaGrabar.h"
#include "app/tablas.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"
#include "foundation/ADOConnectionEx.h"

namespace apptest {

struct Puesto {
    explicit Puesto(const std::string& dsn) : conexion(Open(dsn)) {}
    static std::unique_ptr<foundation::TADOConnectionEx> Open(const std::string& dsn) {
        auto connection = std::make_unique<foundation::TADOConnectionEx>();
        connection->SetConnectionString(app::Tt::CadenaConexionADO(dsn));
        connection->Open();
        return connection;
    }
    // Opened before the objects that borrow it, closed after them.
    std::unique_ptr<foundation::TADOConnectionEx> conexion;
    foundation::TADOConnectionEx& ado = *conexion;
    domain::Armador armador{ado};
    domain::Servicio servicio{ado};
    domain::recintos recintos{ado};
    domain::NombreBarco nombreBarco{ado};
    domain::Barco barco{ado};
    domain::manif manif{ado, armador, servicio, recintos};
    domain::Imo imo{ado};
    domain::ContenedorDescarga linea{ado, imo};
    domain::MaestroCNT maestro{ado};

    app::ObjetosLista Lista() { return app::ObjetosLista{manif, barco, linea, maestro}; }
};

}  // namespace apptest
