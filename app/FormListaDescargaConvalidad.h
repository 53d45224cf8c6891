#pragma once
// "Descarga Convalidad": the HTML listing. "HTML" fills the template "descarga.html" of the
// current folder (fetched from the maker's web host when missing) with the vessel and voyage
// of the vessel call with key 1, writes the page to the temporary folder and opens it with the
// desktop's default program. "Excel" and "PDF" do nothing.

#include "app/Dialogs.h"

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace domain {
class Barco;
class NombreBarco;
}  // namespace domain

namespace app {

inline constexpr const char* kPlantillaDescarga = "descarga.html";

// The page of "HTML": loads the call with key 1 into `barco` and its vessel name into
// `nombreBarco`, and writes the filled template; returns the page's path.
std::string PaginaDescarga(domain::Barco& barco, domain::NombreBarco& nombreBarco);

class TfrmListaDescargaConvalidad : public TDialog {
    Q_OBJECT
public:
    explicit TfrmListaDescargaConvalidad(QWidget* parent = nullptr);
    ~TfrmListaDescargaConvalidad() override;

    void FormCreate();
    void btnHTMLClick();

    QLabel* Label1;
    QComboBox* cboBuques;
    QPushButton* btnHTML;
    QPushButton* btnExcel;
    QPushButton* btnPDF;
};

extern TfrmListaDescargaConvalidad* frmListaDescargaConvalidad;

}  // namespace app
