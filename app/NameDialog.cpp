/*
 * Checks the name typed into the shared name dialog and, in "Nuevo" mode, stores it in the table
 * the dialog was set up with.
 */
#include "app/NameDialog.h"

#include "domain/NameTable.h"

#include <QLineEdit>

namespace app {

// The empty check comes first, so `existe` is never called with an empty name; it always receives
// the trimmed text.
std::optional<CheckFailure> CheckNombre(const std::string& text,
                                        const std::function<bool(const std::string&)>& existe) {
    const std::string name = TrimText(text);
    if (name.empty()) return CheckFailure{"Debe especificar un nombre.", "edtNombre"};
    if (existe(name)) return CheckFailure{"El nombre ya existe.", "edtNombre"};
    return std::nullopt;
}

std::string TNameDialog::Nombre() const { return TrimText(nameEdit_->text()); }

void TNameDialog::Setup(QLineEdit* edtNombre, QAbstractButton* ok, QAbstractButton* cancel,
                        std::function<domain::NameTable*()> table) {
    nameEdit_ = edtNombre;
    nameEdit_->setMaxLength(30);
    // Wide enough to show a name of the full 30 capitals without scrolling.
    nameEdit_->setMinimumWidth(nameEdit_->fontMetrics().horizontalAdvance(QString(30, QChar('A'))) + 16);
    table_ = std::move(table);
    BindOkButton(ok, [this] { BitBtn1Click(); });
    BindCancelButton(cancel);
}

void TNameDialog::BitBtn1Click() {
    domain::NameTable* table = table_();
    const std::string name = Nombre();
    // An earlier save whose outcome was unknown is settled before the duplicate check. Otherwise a
    // name that save did store would be refused as already existing. When it was stored, the
    // handler returns without refusing and without saving again.
    if (grabaNuevo_ && table != nullptr && !name.empty() && table->UncertainSave()) {
        table->nombre = name;
        if (table->GuardadoAntes()) return;
    }
    // The raw text is passed because CheckNombre trims it itself. With no table, `existe` is false
    // and no duplicate is found.
    const auto failure = CheckNombre(nameEdit_->text().toStdString(), [table](const std::string& candidate) {
        return table != nullptr && table->Existe(candidate);
    });
    if (failure) {
        Refuse(failure->message, nameEdit_);
        return;
    }
    // Without "Nuevo" the check is the only step; the caller reads Nombre() and stores the name
    // itself.
    if (grabaNuevo_ && table != nullptr) {
        table->nombre = name;
        table->Grabar();
    }
}

}  // namespace app
