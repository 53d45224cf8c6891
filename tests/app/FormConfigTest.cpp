// "Configuracion": the tax number and the signing certificate chosen for it.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Unit1.h"
#include "app/formConfig.h"
#include "app/objetos.h"
#include "domain/b_config.h"
#include "foundation/AppSettings.h"
#include "foundation/x509cert.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <fstream>

namespace {

using apptest::Click;
using apptest::Items;
using apptest::Pick;
using apptest::Selected;
using apptest::Text;
using apptest::Type;

// Each test gets its own store of certificate files, a cargo database, scripted message boxes and
// the main window. Members are built in declaration order, so the store exists before the window.
class FormConfigTest : public ::testing::Test {
protected:
    FormConfigTest() {
        // The validity windows are set against the current time. "Firma Vencida" ended an hour ago
        // and "Firma Futura" starts in an hour, so neither is valid while the test runs.
        const std::time_t now = std::time(nullptr);
        store.Add("1.p12", testcerts::Named("Firma Terminal"));
        store.Add("2.p12", testcerts::Named("alfa firma"));
        testcerts::CertFields expired = testcerts::Named("Firma Vencida");
        expired.notBefore = now - 10 * 86400;
        expired.notAfter = now - 3600;
        store.Add("3.p12", expired);
        testcerts::CertFields future = testcerts::Named("Firma Futura");
        future.notBefore = now + 3600;
        store.Add("4.p12", future);
        store.Add("5.p12", testcerts::Named("Sin Clave"), 0, /*withKey=*/false);
        // A second file with a duplicate name tests whether equal names are both listed.
        store.Add("6.p12", testcerts::Named("Firma Terminal"));  // the same name again
    }

    // Reads the tax number straight from the configterminal table, so the tests can check what was
    // saved and not only the in-memory copy.
    std::string StoredRut() const { return db.Value("select rut from configterminal"); }

    testcerts::TempStore store;
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
};

// Only the certificates that are valid now and have a key are listed. They are sorted without
// regard to case, and duplicates are kept. The stored name under "CERT" + rut picks index 1 even
// though its case differs.
TEST_F(FormConfigTest, ListsValidCertificatesWithKeySortedAndSelectsTheStoredOne) {
    const std::string rut = app::oConfig->rut;
    // A non-empty number keeps the setting key apart from the plain "CERT" used when the number is
    // empty.
    ASSERT_FALSE(rut.empty());
    foundation::WriteSetting("CERT" + rut, "FIRMA TERMINAL");  // letter case does not matter

    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->objectName().toStdString(), "frmConfig");
        EXPECT_EQ(d->windowTitle().toStdString(), "Configuracion");
        EXPECT_EQ(apptest::Child<QLabel>(d, "Label1")->text().toStdString(), "Rut de la Empresa:");
        EXPECT_EQ(apptest::Child<QLabel>(d, "Label16")->text().toStdString(), "Cert. Firma:");
        // The combo cannot be edited, so only a listed name can be chosen.
        EXPECT_FALSE(apptest::Child<QComboBox>(d, "certificados")->isEditable());
        EXPECT_EQ(Text(d, "rut"), rut);
        EXPECT_EQ(Items(d, "certificados"),
                  (std::vector<std::string>{"alfa firma", "Firma Terminal", "Firma Terminal"}));
        // Index 1 is the first "Firma Terminal", the first entry whose name matches the stored
        // setting.
        EXPECT_EQ(Selected(d, "certificados"), 1);
        Click(d, "CancelBtn");
    }});
    window.Configuracion1Click();
    EXPECT_TRUE(boxes.Texts().empty());
}

// A file of the store that cannot be read no longer keeps the dialog from opening: it is left
// out and named, with the others, in one warning.
TEST_F(FormConfigTest, UnreadableCertificateFilesAreLeftOutAndNamedInOneWarning) {
    // The file is rewritten under the password "secreto", so the dialog cannot open it without
    // that password.
    X509* protectedCert = store.Add("0.p12", testcerts::Named("Con Clave"));
    testcerts::WriteP12(store.file("0.p12"), protectedCert, testcerts::SharedKey(0), {}, "",
                        testcerts::P12Cipher::Modern, "secreto");
    {
        // The file is closed at the end of this block, before the dialog reads the store.
        std::ofstream damaged(store.file("9.pfx"), std::ios::binary);
        damaged << "no es un certificado";
    }
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(Items(d, "certificados"),
                  (std::vector<std::string>{"alfa firma", "Firma Terminal", "Firma Terminal"}));
        Click(d, "CancelBtn");
    }});
    window.Configuracion1Click();
    // A single Information box lists every unreadable file, in name order, each with its own
    // reason. The valid certificates are still listed.
    ASSERT_EQ(boxes.boxes().shown().size(), 1U);
    EXPECT_EQ(boxes.boxes().shown()[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(boxes.Texts()[0],
              "No se pudieron leer estos archivos de certificado; no figuran en la lista:\n"
              "0.p12: tiene contraseña o está dañado.\n"
              "9.pfx: no es un archivo PKCS#12.");
    // With only one file the heading is in the singular.
    EXPECT_EQ(app::MensajeCertificadosIlegibles({{"a.p12", "no contiene ningún certificado", ""}}),
              "No se pudo leer este archivo de certificado; no figura en la lista:\n"
              "a.p12: no contiene ningún certificado.");
}

// Accepting the dialog updates three places: the in-memory config, the table, and the setting
// keyed by the new number. The key of the old number keeps its value.
TEST_F(FormConfigTest, AcceptStoresTheTaxNumberAndTheCertificateUnderIt) {
    const std::string oldRut = app::oConfig->rut;
    foundation::WriteSetting("CERT" + oldRut, "alfa firma");
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        Type(d, "rut", "210000000017");
        Pick(d, "certificados", "Firma Terminal");
        Click(d, "ok");
    }});
    window.Configuracion1Click();
    EXPECT_EQ(app::oConfig->rut, "210000000017");
    EXPECT_EQ(StoredRut(), "210000000017");
    EXPECT_EQ(foundation::ReadSetting("CERT210000000017"), "Firma Terminal");
    EXPECT_EQ(foundation::ReadSetting("CERT" + oldRut), "alfa firma");  // left as it was

    // Reopened, it shows both.
    driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(Text(d, "rut"), "210000000017");
        EXPECT_EQ(Selected(d, "certificados"), 1);
        Click(d, "CancelBtn");
    }});
    window.Configuracion1Click();
}

// An expired stored name matches no listed entry, so nothing is selected. OK then stores an empty
// name but keeps the tax number.
TEST_F(FormConfigTest, ExpiredStoredCertificateShowsNoSelectionAndAcceptStoresEmpty) {
    const std::string rut = app::oConfig->rut;
    foundation::WriteSetting("CERT" + rut, "Firma Vencida");
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(Selected(d, "certificados"), -1);
        Click(d, "ok");
    }});
    window.Configuracion1Click();
    EXPECT_EQ(foundation::ReadSetting("CERT" + rut), "");
    EXPECT_EQ(StoredRut(), rut);
}

// Cancel discards the typed number and the picked name: no table row, no setting under either
// number.
TEST_F(FormConfigTest, CancelChangesNothing) {
    const std::string rut = app::oConfig->rut;
    foundation::WriteSetting("CERT" + rut, "alfa firma");
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        Type(d, "rut", "999");
        Pick(d, "certificados", "Firma Terminal");
        Click(d, "CancelBtn");
    }});
    window.Configuracion1Click();
    EXPECT_EQ(app::oConfig->rut, rut);
    EXPECT_EQ(StoredRut(), rut);
    EXPECT_EQ(foundation::ReadSetting("CERT" + rut), "alfa firma");
    EXPECT_EQ(foundation::ReadSetting("CERT999"), "");
}

// setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so the test
// emits it to act like a user pick. Only the name is stored, so either duplicate gives the same
// setting.
TEST_F(FormConfigTest, EitherOfTwoEqualNamesStoresTheName) {
    const std::string rut = app::oConfig->rut;
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        auto* combo = apptest::Child<QComboBox>(d, "certificados");
        combo->setCurrentIndex(2);  // the second "Firma Terminal"
        emit combo->activated(2);
        Click(d, "ok");
    }});
    window.Configuracion1Click();
    EXPECT_EQ(foundation::ReadSetting("CERT" + rut), "Firma Terminal");
}

// An empty number is saved as it is, and the setting key becomes "CERT" with nothing after it.
TEST_F(FormConfigTest, EmptyTaxNumberIsStoredAndTheSettingIsNamedCertAlone) {
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        Type(d, "rut", "");
        Pick(d, "certificados", "alfa firma");
        Click(d, "ok");
    }});
    window.Configuracion1Click();
    EXPECT_EQ(StoredRut(), "");
    EXPECT_EQ(foundation::ReadSetting("CERT"), "alfa firma");
}

// The column holds 20 characters: the edit takes no more, so the save cannot fail on length.
TEST_F(FormConfigTest, TaxNumberIsLimitedToItsColumn) {
    // The edit's maxLength matches kLargoRut, and QLineEdit::insert obeys it. Of 25 sevens only 20
    // reach the box, and 20 are saved without an error box.
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        auto* edit = apptest::Child<QLineEdit>(d, "rut");
        EXPECT_EQ(edit->maxLength(), static_cast<int>(domain::Config::kLargoRut));
        edit->clear();
        edit->insert(QString::fromStdString(std::string(25, '7')));
        Click(d, "ok");
    }});
    window.Configuracion1Click();
    EXPECT_EQ(StoredRut(), std::string(20, '7'));
    EXPECT_TRUE(boxes.Texts().empty());
}

// Start-up creates the signer and certificate objects, and the certificate starts with an empty
// serial.
TEST_F(FormConfigTest, SigningInstancesExistAfterStartUp) {
    ASSERT_NE(app::oX509Signer, nullptr);
    ASSERT_NE(app::oX509Certificate, nullptr);
    EXPECT_EQ(app::oX509Certificate->SerialHex, "");
}

}  // namespace
