#pragma once
// Master data of a container: one row of cntmaestro (number, shipowner, client, type, tare,
// maximum weight, observation, manufacture date). The table is created with the container
// lines (b_ContenedorDescarga); this class neither probes nor creates it.

#include <string>

#include "domain/RowClass.h"

namespace domain {

class MaestroCNT : public RowClass {
public:
    explicit MaestroCNT(const std::string& databaseName);
    explicit MaestroCNT(foundation::TADOConnectionEx& connection);

    // Clears the row, then loads the row of that key.
    void Cargar(int key);
    void Limpiar();
    // Stores the row; a new row (`id` 0) gets the largest key plus one. A new row whose commit
    // loses its answer is looked for as RowClass::SaveRow says: found, the save ends as any
    // other; while it cannot be looked for, the next save of a new row looks first and writes
    // nothing when that row holds the record.
    void Grabar();
    // Every column a save writes but the key, as one text: of the fields, or of the row the
    // query stands on. Equal texts: the row holds what the fields would write.
    std::string Contenido() const;
    std::string ContenidoLeido() const;
    // Whether a row holds exactly that container number (the database's comparison).
    bool Existe(const std::string& numero);
    // The key of the row holding that number, or 0.
    int ObtenerId(const std::string& numero);
    // Cargar of ObtenerId: the row is cleared when the number is not stored.
    void CargarPorDescr(const std::string& numero);
    // The container numbers that pass the filters (0: no filter), in number order, each item
    // carrying its key; nothing selected.
    void LlenarCombo(platform::ComboItems& combo, int clienteFiltro, int tipoFiltro,
                     int armadorFiltro);
    // The external container type codes of tipo_cont, in order, without keys.
    void LlenarTipos(platform::ComboItems& combo);

    int id = 0;
    std::string Descr;
    int armador = 0;
    int cliente = 0;
    int tipo = 0;
    double tara = 0.0;
    double wMax = 0.0;
    std::string obs;
    double fecha_Manufactura = 0.0;  // serial date (days since 30 December 1899), 0 = none
};

}  // namespace domain
