#pragma once
// The vessel calls: table `navelos`, one call of a named vessel for one voyage, to discharge
// or to load, with the manifest that belongs to it. The table, its index navelosPX and its
// column `recinto` are created when missing.

#include <string>

#include "domain/RowClass.h"
#include "platform/DateTime.h"

namespace domain {

class Armador;
class Servicio;

class Barco : public RowClass {
public:
    int idBarco = 0;
    int IDNombreBarco = 0;     // idNombreBarco of NOMBRESNAVELOS
    int idArmador = 0;         // idArmador of armadores
    int idServicio = 0;        // idServicio of servicios
    std::string Viaje;         // varchar(6)
    platform::TDateTime FchLlegadaEstimada;
    std::string NumCiep;       // varchar(8): year (1-4) and serial (5-8)
    int IDManifiesto = 0;      // id of manifiestos; 0: none
    int status = 0;
    int Tipo = 0;              // 0 discharge, 1 load
    int Recinto = 0;           // codigo of recintos
    std::string ViajeANP;      // varchar(3): the port authority's voyage

    explicit Barco(const std::string& bdeDatabaseName);
    explicit Barco(foundation::TADOConnectionEx& connection);

    bool ExisteTabla();
    void CrearTabla();
    bool ExisteRecinto();
    void AgregarRecinto();

    // Each load clears the record first; a miss leaves `idBarco` 0.
    void Cargar(int key);
    void CargarPorManifiesto(int idManifiesto);
    void CargarPorViaje(int idManifiesto, const std::string& viaje);
    // Every field 0 or empty; the estimated arrival is now.
    void Limpiar();
    // Stores the call; a new one (`idBarco` 0) gets the largest key plus one.
    void Grabar();
    // The distinct voyages of a vessel name, in the database's text order; no keys.
    void LlenarViajes(platform::ComboItems& combo, int idNombreBarco);
    // The 24-character manifest key of the call; "" without CIEP number.
    std::string ClaveManifiesto() const;

    // The vessel listing of the loaded call: five rowset files (full and empty containers
    // grouped by port of loading, their totals, the header) and a print job for the report
    // "ListadoNavelos.fr3" of the current folder, exported as "ListadoNavelos.pdf" there. The
    // shipowner is loaded into `armador`; the service name comes from `servicio`. The print
    // program is started without waiting. Database errors reach the caller.
    void ImprimirListado(const std::string& nombreBarco, const std::string& viaje, Armador& armador,
                         Servicio& servicio);

private:
    void EnsureTable();
};

}  // namespace domain
