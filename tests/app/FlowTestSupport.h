#pragma once
// Small hands for driving dialogs by their controls' object names.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace apptest {

template <class T>
T* Child(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QString::fromUtf8(name));
    if (child == nullptr) ADD_FAILURE() << "no control " << name;
    return child;
}

inline void Type(QWidget* dialog, const char* edit, const std::string& text) {
    if (auto* e = Child<QLineEdit>(dialog, edit)) e->setText(QString::fromStdString(text));
}

inline std::string Text(QWidget* dialog, const char* edit) {
    auto* e = Child<QLineEdit>(dialog, edit);
    return e != nullptr ? e->text().toStdString() : std::string();
}

// Chooses the item with the text as the user would (the "activated" handlers run).
inline void Pick(QWidget* dialog, const char* combo, const std::string& text) {
    auto* c = Child<QComboBox>(dialog, combo);
    if (c == nullptr) return;
    const int index = c->findText(QString::fromStdString(text), Qt::MatchFixedString);
    if (index < 0) ADD_FAILURE() << combo << " has no item " << text;
    c->setCurrentIndex(index);
    emit c->activated(index);
}

inline std::vector<std::string> Items(QWidget* dialog, const char* combo) {
    std::vector<std::string> items;
    if (auto* c = Child<QComboBox>(dialog, combo)) {
        for (int i = 0; i < c->count(); ++i) items.push_back(c->itemText(i).toStdString());
    }
    return items;
}

inline int Selected(QWidget* dialog, const char* combo) {
    auto* c = Child<QComboBox>(dialog, combo);
    return c != nullptr ? c->currentIndex() : -2;
}

inline void Click(QWidget* dialog, const char* button) {
    if (auto* b = Child<QAbstractButton>(dialog, button)) b->click();
}

inline std::string Focused(QWidget* dialog) {
    QWidget* focus = dialog->focusWidget();
    return focus != nullptr ? focus->objectName().toStdString() : std::string();
}

// A vessel call as the tests enter it in "Navelos" > "Nuevo" (shipowner MSC, service SAEC).
struct EscalaNueva {
    std::string nombre = "MSC ALFA";
    std::string viaje = "V01";
    std::string fecha = "15/03/2024";
    std::string ciep = "20100123";
    std::string tipo = "DESCARGA";
    std::string anp = "45";
    std::string recinto = "MONTECON";  // code 1002
};

// Fills the vessel-call dialog with that call, as the operator would, without accepting it.
inline void LlenarEscala(QWidget* dialog, const EscalaNueva& e) {
    Pick(dialog, "cboNombreBarco", e.nombre);
    Type(dialog, "edtViaje", e.viaje);
    Pick(dialog, "cboArmador", "MSC");
    Pick(dialog, "cboServicio", "SAEC");
    Type(dialog, "edtFecha", e.fecha);
    Type(dialog, "edtNumCiep", e.ciep);
    Pick(dialog, "cboTipo", e.tipo);
    Type(dialog, "edtViajeANP", e.anp);
    Pick(dialog, "recintos", e.recinto);
}

}  // namespace apptest
