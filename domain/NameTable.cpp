/*
 * Implements a name master table on RowClass. The constructors make sure the table and its unique
 * key index exist. Cargar and Grabar move the one row between the fields `id` and `nombre` and the
 * database, and the lookups and the combo filler read through the names in `names_`. Every
 * statement is built from `names_`, a reference, so the NameTableNames given to the constructor
 * must outlive the object.
 */
#include "domain/NameTable.h"

namespace domain {

NameTable::NameTable(const NameTableNames& names, const std::string& bdeDatabaseName)
    : RowClass(bdeDatabaseName), names_(names) {
    EnsureTable();
}

NameTable::NameTable(const NameTableNames& names, foundation::TADOConnectionEx& connection)
    : RowClass(connection), names_(names) {
    EnsureTable();
}

void NameTable::EnsureTable() {
    // A table just created already has its index from CreateTableWithIndex, so only an existing
    // table, which may lack it, is checked.
    if (!ExisteTabla())
        CrearTabla();
    else
        EnsureKeyIndex(names_.table);
}

bool NameTable::ExisteTabla() { return ProbeTable(names_.table); }

void NameTable::CrearTabla() {
    const RowTable& t = names_.table;
    CreateTableWithIndex(t, {"create table " + t.table + "(", t.key + " integer not null",
                             ", " + names_.nameColumn + " varchar(30));"});
}

void NameTable::Cargar(int key) {
    // The fields are cleared first, so a key that no row holds leaves id 0 and an empty name
    // instead of the previous row's values.
    Limpiar();
    if (OpenByKey(names_.table, key)) {
        id = Field(names_.table.key).AsInteger();
        nombre = Field(names_.nameColumn).AsString();
    }
}

void NameTable::Limpiar() {
    id = 0;
    nombre.clear();
}

void NameTable::Grabar() {
    // The update lambda reads `id` when SaveRow runs it, after a new row's key is assigned.
    // StoredAsWritten lets a lost commit be confirmed by comparing the stored name with `nombre`.
    SaveRow(names_.table, id, [this] {
        return SqlLines{"update " + names_.table.table + " set " + names_.nameColumn + " = " +
                            Quote(nombre),
                        "where " + names_.table.key + " = " + SqlInt(id)};
    }, [this] { return StoredAsWritten(); });
}

bool NameTable::StoredAsWritten() const { return Field(names_.nameColumn).AsString() == nombre; }

// Only a new row (id 0) can follow an uncertain save. FoundUncertainRow writes the found key into
// `id`.
bool NameTable::GuardadoAntes() { return id == 0 && FoundUncertainRow([this] { return StoredAsWritten(); }, id); }

bool NameTable::Existe(const std::string& name) {
    return RowExists(names_.table, names_.nameColumn, name);
}

void NameTable::LlenarCombo(platform::ComboItems& combo) {
    FillCombo(combo, {"select * from " + names_.table.table, names_.comboOrderLine},
              names_.nameColumn, names_.table.key);
}

std::string NameTable::ObtenerNombre(int key) {
    return LookupText({names_.nameSelectLine, "where " + names_.table.key + " = " + SqlInt(key)},
                      names_.nameColumn);
}

}  // namespace domain
