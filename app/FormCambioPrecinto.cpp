/*
 * Seal-change dialog for one container line, held by reference. On OK, or Enter in either seal
 * field, each typed seal is compared with the stored one, and any difference must be confirmed. A
 * declined confirmation keeps the focus on that field with no result. Otherwise the result is
 * mrOk, and the third button closes with mrAbort.
 */
#include "app/FormCambioPrecinto.h"

#include "app/Application.h"

#include "ui_FormCambioPrecinto.h"

#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/CambioPrecintosDatos.h"
#include "domain/b_ContenedorDescarga.h"
#include "foundation/Funciones.h"

namespace app {

TfrmCambioPrecinto* frmCambioPrecinto = nullptr;

TfrmCambioPrecinto::TfrmCambioPrecinto(domain::ContenedorDescarga& linea, QWidget* parent)
    : TDialog(parent), ui(std::make_unique<Ui::frmCambioPrecinto>()), linea_(linea) {
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetFixedDialogFrame(this);
    BindOkButton(ui->BitBtn1, [this] { BitBtn1Click(); });
    BindCancelButton(ui->BitBtn2);
    connect(ui->BitBtn3, &QPushButton::clicked, this, [this] { done(mrAbort); });
    ui->edtPrecinto1->installEventFilter(this);
    ui->edtPrecinto2->installEventFilter(this);
}

TfrmCambioPrecinto::~TfrmCambioPrecinto() {
    if (frmCambioPrecinto == this) frmCambioPrecinto = nullptr;
}

void TfrmCambioPrecinto::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    ui->edtPrecinto1->setFocus(Qt::OtherFocusReason);
}

bool TfrmCambioPrecinto::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a seal field runs the check and closes only if the check set a result. The event is
    // consumed so the dialog never handles it as well.
    if (event->type() == QEvent::KeyPress && (watched == ui->edtPrecinto1 || watched == ui->edtPrecinto2)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] {
                VerificarPrecintos();
                if (ModalResult() != mrNone) done(ModalResult());
            })();
            return true;
        }
    }
    return TDialog::eventFilter(watched, event);
}

void TfrmCambioPrecinto::BitBtn1Click() { VerificarPrecintos(); }

void TfrmCambioPrecinto::VerificarPrecintos() {
    const struct {
        QLineEdit* edit;
        // This is a reference into linea_, so the line passed to the constructor must outlive the
        // dialog.
        const std::string& guardado;
        const char* pregunta;
    } precintos[] = {
        {ui->edtPrecinto1, linea_.precinto01,
         "El precinto 1 es diferente al cargado anteriormente, ¿desea cambiarlo?"},
        {ui->edtPrecinto2, linea_.precinto02,
         "El precinto 2 es diferente al cargado anteriormente, ¿desea cambiarlo?"},
    };
    for (const auto& precinto : precintos) {
        // PrecintoTecleado turns the typed text into the form it is compared in; a seal equal to
        // the stored one needs no question.
        if (PrecintoTecleado(precinto.edit->text().toStdString()) == precinto.guardado) continue;
        if (!foundation::AskConfirm(precinto.pregunta)) {
            precinto.edit->setFocus(Qt::OtherFocusReason);
            // A decline stops at that seal, so the second seal is not asked about. mrNone also
            // keeps the Enter path from closing the dialog.
            SetModalResult(mrNone);
            return;
        }
    }
    SetModalResult(mrOk);
}

}  // namespace app
