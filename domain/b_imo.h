#pragma once
// The dangerous-goods codes of table `merc_peli` (column `codigo`), kept by other software:
// read only, never created.

#include <string>

#include "domain/RowClass.h"

namespace domain {

class Imo : public RowClass {
public:
    explicit Imo(const std::string& bdeDatabaseName);
    explicit Imo(foundation::TADOConnectionEx& connection);

    // An empty first item, then every code in ascending order; the items carry no key.
    void LlenarCombo(platform::ComboItems& combo);
    // True when a row holds exactly that code (used unchanged: callers trim where they must).
    bool Existe(const std::string& codigo);
};

}  // namespace domain
