#pragma once
// A master table of names: an integer key and a name of 30 characters (vessel names, shipowners,
// services). The three classes are this one over their own table and column names.

#include <string>

#include "domain/RowClass.h"

namespace domain {

// The names one name table writes into its statements.
struct NameTableNames {
    RowTable table;              // table and key column
    std::string nameColumn;      // the name column
    std::string comboOrderLine;  // last line of the combo select, e.g. "order by nombrebarco"
    std::string nameSelectLine;  // first line of the name lookup
};

class NameTable : public RowClass {
public:
    // The row: `id` is the key column (0: not stored yet), `nombre` the name column.
    int id = 0;
    std::string nombre;

    bool ExisteTabla();
    void CrearTabla();
    // Clears the row, then loads the row of that key; a key no row holds leaves `id` 0.
    void Cargar(int key);
    void Limpiar();
    // Stores the row under its key; a new row (`id` 0) gets the largest key plus one.
    void Grabar();
    // For a new row (`id` 0) after a save whose outcome could not be known (UncertainSave): true,
    // with `id` set, when that save stored this name; nothing is to be written then. Throws
    // while it still cannot be found out.
    bool GuardadoAntes();
    // True when a row holds exactly that name (the database's comparison; nothing trimmed).
    bool Existe(const std::string& name);
    // One item per row, in name order, carrying its key; nothing selected.
    void LlenarCombo(platform::ComboItems& combo);
    // The name of that key, or "" when no row holds it.
    std::string ObtenerNombre(int key);

protected:
    // Both constructors create the table with its index when the probe does not find it.
    NameTable(const NameTableNames& names, const std::string& bdeDatabaseName);
    NameTable(const NameTableNames& names, foundation::TADOConnectionEx& connection);
    ~NameTable() = default;

    const NameTableNames& names_;

private:
    void EnsureTable();
    // The query stands on a row holding this row's name.
    bool StoredAsWritten() const;
};

}  // namespace domain
