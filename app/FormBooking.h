#pragma once
// "Booking": assigns empty 20-foot and 40-foot container lines to the lines of a booking of a
// loading vessel call. "Agregar" and "Eliminar" act on the line shown selected in the line list
// (none selected: they ask for one), and "Agregar" adds a picked container only while it is still
// the free one the picker showed; the picker leaves out the containers the booking holds. The
// booking lives in the global oBooking; "Aceptar" saves the assignments of the booking loaded in
// this opening (none loaded: nothing is saved), and refuses, with the dialog left open, when
// another workstation changed the booking's assignments or a container changed or was taken
// meanwhile; "Cancelar" (and
// any other close) throws away what was added or removed since the last save, so that no later
// "Aceptar" saves changes the operator cancelled.

#include "app/Dialogs.h"

#include <memory>
#include <string>

class QMenu;
class QTreeWidget;

namespace Ui {
class frmBooking;
}

namespace app {

class TfrmBooking : public TDialog {
    Q_OBJECT
public:
    explicit TfrmBooking(QWidget* parent = nullptr);
    ~TfrmBooking() override;

    Ui::frmBooking* ui() const { return ui_.get(); }
    QMenu* Pop40() const { return pop40_; }
    QMenu* Pop20() const { return pop20_; }
    int LineaActual() const { return LineaActual_; }

    void FormCreate();
    void cboNombreBarcoChange();
    void cboViajeChange();
    void Button1Click();
    // A line chosen in the line list (a click, or the selection moved by the keyboard): the
    // selected row becomes the current line and its containers are shown; with no row selected
    // the first line becomes current and the container lists stay as they are. A navigation key
    // in any of the three lists selects the row it lands on, also the row that only had the focus
    // frame (the first key after the list took the focus or after "Cargar").
    void lvLineasClick();
    void Agregar1Click() { Agregar("4"); }
    void Agregar2Click() { Agregar("2"); }
    void Eliminar1Click();
    void Eliminar2Click();
    void BitBtn1Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether LineaActual is the position of a line of the loaded booking.
    bool HayLineaActual() const;
    // The line containers are added to and removed from: the line of the loaded booking shown
    // selected in the line list (always LineaActual then); none (-1) when no row is selected or
    // no booking was loaded in this opening. With none, the operator is told to choose a line.
    int LineaElegida() const;
    void PedirLinea();
    void MostrarContenedores();
    void Agregar(const std::string& prefijo);
    void Eliminar(QTreeWidget* lista);
    void DescartarCambios();

    std::unique_ptr<Ui::frmBooking> ui_;
    QMenu* pop40_ = nullptr;
    QMenu* pop20_ = nullptr;
    int LineaActual_ = 0;
    bool llenandoLineas_ = false;  // "Cargar" refilling the line list
    // A booking was loaded with "Cargar" in this opening and is shown: only such a booking is
    // stored by "Aceptar".
    bool bookingMostrado_ = false;
};

extern TfrmBooking* frmBooking;

}  // namespace app
