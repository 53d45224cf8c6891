#pragma once
// The print dialog "Parametros de Impresión" of a print job: the template of the report type,
// printing (printer or preview, copies), export (type and file) and mailing. The job reaches it
// through foundation::PrintParametersDialog; InstallPrintDialog makes this window that dialog.

#include "app/Dialogs.h"
#include "foundation/QuelvarPrintForm.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class TFormPrintParameters : public TDialog, public foundation::PrintParametersDialog {
    Q_OBJECT
public:
    explicit TFormPrintParameters(QWidget* parent = nullptr);

    void Init(const std::string& reportType) override;
    bool Execute(foundation::PrintChoices& choices) override;

    void cboplantillaChange();
    void BitBtn1Click();
    void SpeedButton1Click();
    // The choices as the controls hold them.
    foundation::PrintChoices Choices() const;

    QComboBox* cboplantilla;
    QLabel* path_plantilla;
    QLabel* path_imagenes;
    QCheckBox* impresion;     // "Impresión": switches grpimpresin on and off
    QGroupBox* grpimpresin;
    QComboBox* impresora;
    QCheckBox* preview;
    QLineEdit* cant_copias;
    QCheckBox* exportacion;   // "Exportación": switches grpexport on and off
    QGroupBox* grpexport;
    QComboBox* tipo_exportacion;
    QLineEdit* archivo;
    QPushButton* SpeedButton1;
    QCheckBox* enviarMail;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    std::vector<foundation::TTemplate> plantillas_;
};

// Makes print jobs that ask for the dialog show this window.
void InstallPrintDialog();

}  // namespace app
