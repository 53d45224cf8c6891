#pragma once
// The design shared by the three name dialogs (vessel names, shipowners, services): one edit box
// of at most 30 characters, "Aceptar" refusing an empty name or a name already stored.

#include "app/Dialogs.h"

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace domain {
class NameTable;
}

namespace app {

// The OK checks in their order: an empty name (after trimming), then a name that exists.
std::optional<CheckFailure> CheckNombre(const std::string& text,
                                        const std::function<bool(const std::string&)>& existe);

class TNameDialog : public TDialog {
    Q_OBJECT
public:
    // The edit box's text without leading and trailing blanks.
    std::string Nombre() const;
    QLineEdit* NameEdit() const { return nameEdit_; }
    // "Nuevo": "Aceptar" stores the name as a new row of the table before the dialog closes, so
    // that a failed save keeps the dialog open with the name. A new name whose earlier save
    // lost the connection before its outcome was known is looked for first: when that save
    // stored it, the dialog closes without storing it again.
    void GrabarNuevoAlAceptar() { grabaNuevo_ = true; }

protected:
    using TDialog::TDialog;
    // Wires the form's controls; `table` is the global instance the duplicate check runs on.
    void Setup(QLineEdit* edtNombre, QAbstractButton* ok, QAbstractButton* cancel,
               std::function<domain::NameTable*()> table);
    void BitBtn1Click();

private:
    QLineEdit* nameEdit_ = nullptr;
    std::function<domain::NameTable*()> table_;
    bool grabaNuevo_ = false;
};

}  // namespace app
