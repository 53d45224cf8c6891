#pragma once
// The terminal's configuration: the one-row table `configterminal` with the operator's tax
// number `rut` (varchar(20)), created when missing (no key, no index).

#include <string>

#include "domain/RowClass.h"

namespace domain {

class Config : public RowClass {
public:
    // Stands in for a configuration never stored; `Cargar` stores it on an empty table.
    static constexpr const char* kRutPorOmision = "219999990012";
    // Width of the column `rut`, in characters.
    static constexpr std::size_t kLargoRut = 20;

    std::string rut;

    explicit Config(const std::string& bdeDatabaseName);
    explicit Config(foundation::TADOConnectionEx& connection);

    bool ExisteTabla();
    void CrearTabla();
    // Loads `rut` from the first row; an empty table receives the default, stored at once.
    void Cargar();
    // Replaces the table's contents by one row holding `rut`, in one transaction. A tax number
    // longer than the column is refused (std::length_error) before anything is changed.
    void Grabar();
};

}  // namespace domain
