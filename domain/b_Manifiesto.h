#pragma once
// The manifests: table `manifiestos`, kept by other software and shared with it (never created
// or altered here; `id` is assigned by the database). Every column below is read and written
// back unchanged; `tipo`, `tipoTransporte` and `recinto` come from the key `clave`.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "domain/RowClass.h"
#include "platform/DateTime.h"

namespace domain {

class Armador;
class Servicio;
class recintos;

class manif : public RowClass {
public:
    std::uint32_t id = 0;
    std::string clave;
    std::string transportista;
    std::string nombre;              // vessel name (text, not its key)
    std::string partida;
    std::string destino;
    platform::TDateTime frontera;
    std::string nroviaje;
    std::string matricula;           // letters a-z upper-cased on load
    int pais = 0;
    platform::TDateTime llegada;
    std::string observacion;
    bool numerado = false;
    std::string estado;
    std::string operacion;
    platform::TDateTime arribo;
    int opera = 0;
    std::int64_t mensaje = 0;        // signed 64-bit: any stored value is written back unchanged
    int oficial = 0;
    int tipo = 0;                    // 0 discharge, 1 load: position 4 of the key
    int tipoTransporte = 0;          // positions 1-3 of the key
    int recinto = 0;                 // positions 13-16 of the key
    bool archivado = false;
    std::string ult_puerto;
    double fin_descarga = 0.0;
    std::string tipo_oper;
    platform::TDateTime llegada_pdestino;
    platform::TDateTime salida_pdestino;
    int idcapitan = 0;
    bool puerto_escala = false;

    // The list filler reads shipowner, service and bonded-area names through these instances.
    manif(const std::string& bdeDatabaseName, Armador& armador, Servicio& servicio,
          recintos& areas);
    manif(foundation::TADOConnectionEx& connection, Armador& armador, Servicio& servicio,
          recintos& areas);

    // True and the manifest loaded when the row exists; false and the record unchanged otherwise.
    // Here, in BuscarClave and in ObtenerId, an id outside the key range (1 to 2147483647, which
    // other software can store on SQLite) is refused (ClaveFueraDeRango::Leida, the record
    // unchanged): the program keeps ids in 32-bit integers (`navelos.IDManifiesto`,
    // `cntdescarga.manifiesto`), where it would stand for another manifest or a negative one.
    bool Cargar(std::uint32_t key);
    // True and the manifest loaded when a row has this key text.
    bool BuscarClave(const std::string& key);
    // Takes the manifest's row for the open transaction (a write that changes nothing): another
    // workstation that takes it waits until this transaction ends, and then reads what it wrote.
    void Reservar(int key);
    // The id of the manifest with this vessel name, voyage and type; 0 when there is none.
    int ObtenerId(const std::string& nombreBarco, const std::string& viaje, int tipoManifiesto);
    // How many manifests carry this vessel name (compared as ObtenerId compares it).
    int ContarPorNombre(const std::string& nombreBarco);
    // Every field 0, empty, false or the zero date; `estado` "0".
    void Limpiar();
    // Inserts the manifest when its id has no row (the database assigns the id), then updates
    // every column but `tipo`; a new manifest is written in one transaction. A new manifest
    // whose id would not fit a 32-bit integer is refused (ClaveFueraDeRango, nothing stored,
    // the record as it was). A blank `tipo_oper`
    // becomes "N". A column whose field still holds what this manifest was loaded with keeps
    // its stored value as it stands (NULL, dates with fractions of a second or in another
    // form, zero dates); a changed column is written from its field, `fin_descarga` at full
    // precision.
    void Grabar();
    // One item per vessel call with its manifest, filtered by vessel name and voyage when given.
    void LlenarLista(platform::ListItems& list, const std::string& nombreBarco,
                     const std::string& viaje);

private:
    // The insert of a new manifest and the read-back of the id the database gave it.
    void Insert();
    void Update();
    // The columns the update writes, with the SQL value of their fields.
    std::vector<std::pair<std::string, std::string>> Columnas() const;

    // What Cargar read: the manifest's id, and for every column the SQL value its field was
    // loaded as. Cleared by Limpiar.
    struct Cargado {
        std::uint32_t id = 0;
        std::map<std::string, std::string> valores;
    };
    Cargado cargado_;

    Armador& armador_;
    Servicio& servicio_;
    recintos& recintos_;
};

}  // namespace domain
