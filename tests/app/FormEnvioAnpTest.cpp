// "Enviar ANP": the dialog's checks, the list signed and sent to a loopback port-authority
// service or handed to a stand-in compose window, the error list file, and what stops a send.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Unit1.h"
#include "app/formEnvAnp.h"
#include "app/objetos.h"
#include "domain/b_config.h"
#include "foundation/AppSettings.h"
#include "foundation/Obj_MapiMail.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "support/ListaConvalidadaPeer.h"
#include "support/StandInXdgEmail.h"
#include "support/TestCertificates.h"

namespace {

using apptest::Child;
using apptest::Click;
using apptest::Pick;
using apptest::Type;

// The texts of every element of that name, in document order.
std::vector<std::string> Elementos(const std::string& xml, const std::string& name) {
    // Scans for each bare opening tag and takes the text up to the next closing tag. For example,
    // "<A>1</A><A>2</A>" gives {"1", "2"}. A tag that carries attributes does not match, because
    // only the exact text "<name>" is searched for.
    std::vector<std::string> values;
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    // Each search starts again where the last element's text began, so matches come out in
    // document order.
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        const std::size_t end = xml.find(close, at);
        // An element that is never closed ends the scan, and the values found before it are kept.
        if (end == std::string::npos) break;
        values.push_back(xml.substr(at, end - at));
    }
    return values;
}

// Each test builds all of these anew: a temporary certificate store, a cargo database, scripted
// message boxes that record texts and give queued answers, a loopback service that records what it
// receives, and a scripted process runner that records the programs it is asked to start.
class FormEnvioAnpTest : public ::testing::Test {
protected:
    // The certificate is added first, and the setting written below names it by its subject. The
    // five calls of the one vessel each meet a different check. 124E has both numbers and two
    // containers. 125E lacks NumCiep. 126E lacks ViajeANP. 127E has no manifest (IDManifiesto 0).
    // 128E has a manifest with no containers.
    FormEnvioAnpTest() {
        cert_ = store_.Add("firma.p12", testcerts::Named("Firma Terminal"));
        // The two containers of manifest 10 are the lines that "Buscar" shows for 124E DESCARGA.
        // The first carries a seal with a non-ASCII letter, which is later checked after the
        // code-page round trip.
        db_.Exec(
            "insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (1, 'MSC ALBA');"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (10, 'MSC ALBA', '124E', 0);"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (11, 'MSC ALBA', '125E', 0);"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (12, 'MSC ALBA', '126E', 0);"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (13, 'MSC ALBA', '128E', 0);"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
            "values (1, 1, 7, '124E', 10, 0, '20240315', '123');"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
            "values (2, 1, 7, '125E', 11, 0, '', '124');"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
            "values (3, 1, 7, '126E', 12, 0, '20240316', '');"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
            "values (4, 1, 7, '127E', 0, 0, '20240317', '126');"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
            "values (5, 1, 7, '128E', 13, 0, '20249999', '999');"
            "insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, tara, precinto01, pol, pod) "
            "values (1, 10, 'CSQU-305438-3', 1, '22G1', 12000, 2300, 'SEÑ-01', 'UY MVD', 'BR SSZ');"
            "insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, tara, pol, pod) "
            "values (2, 10, 'MSCU-123456-6', 0, '45G1', 0, 3900, 'UY MVD', 'BR SSZ');");
        // rut_ is both part of the setting that names the signing certificate and the expected
        // OPERUC of the signed list.
        rut_ = app::oConfig->rut;
        // Tests that write another name here make the certificate lookup fail.
        foundation::WriteSetting("CERT" + rut_, "Firma Terminal");
        // The send goes to the loopback service. Tests delete this value to reach the missing-host
        // error.
        SetMachine("AnpWebHost", peer_.base());
        SetMachine("AnpListMailbox", "listas@anp.example");
        // From here on, programs the dialog starts, such as xdg-open, are only recorded. The
        // runner in place before is kept so the destructor can put it back.
        previousRunner_ = platform::SetProcessRunner(runner_);
    }
    // Putting the earlier runner back keeps this fixture's scripted runner out of later tests.
    ~FormEnvioAnpTest() override { platform::SetProcessRunner(previousRunner_); }

    // Writes under the application's settings key in the LocalMachine hive, which is where the
    // host and mailbox are read from.
    static void SetMachine(const std::string& name, const std::string& value) {
        platform::WriteString(platform::Hive::LocalMachine, foundation::SettingsKey(), name, value);
    }
    // Turns the application's drive-style path constants into paths on this machine, so the tests
    // can check the files the dialog writes.
    static std::string Path(const char* windowsPath) { return platform::MapDrivePath(windowsPath); }

    // Chooses vessel, voyage and type, presses "Buscar", types the two operating units.
    static void Prepare(app::TfrmEnvioAnp& d, const std::string& voyage = "124E", const std::string& vacios = "UO-V",
                        const std::string& llenos = "UO-LL") {
        // The order matters: choosing the vessel name fills the voyages, "Buscar" needs both a
        // voyage and a type, and the units are typed after the list is loaded.
        Pick(&d, "cboNombreBarco", "MSC ALBA");
        Pick(&d, "cboViaje", voyage);
        Pick(&d, "tipo", "DESCARGA");
        Click(&d, "SpeedButton1");
        Type(&d, "unidad_vacios", vacios);
        Type(&d, "unidad_llenos", llenos);
    }

    // The list posted to the service, back in the signer's code page.
    std::string PostedLista() const {
        // Anything other than exactly one post returns a text such as "(0 posts)". That text fails
        // every later find() and shows the count in the failure message.
        const auto posts = peer_.Posts();
        if (posts.size() != 1) return "(" + std::to_string(posts.size()) + " posts)";
        // The list comes out of the envelope as UTF-8. It is turned back into Latin-1 so that byte
        // checks such as the seal's letter compare as the signer wrote them.
        return platform::FromUtf8(testsupport::ReadPostedLista(posts[0].body).lista, platform::CodePage::Latin1);
    }

    testcerts::TempStore store_;
    X509* cert_ = nullptr;
    apptest::CargoDatabase db_;
    apptest::ScriptedBoxes boxes_;
    testsupport::ListaConvalidadaPeer peer_;
    // Some tests replace runner_ and install the new one themselves, so that started() lists only
    // their own launch.
    std::shared_ptr<platform::ScriptedProcessRunner> runner_ = std::make_shared<platform::ScriptedProcessRunner>();
    std::shared_ptr<platform::ProcessRunner> previousRunner_;
    std::string rut_;
};

// The menu item runs the dialog modally. The lambda given to DriveModal checks and drives that
// dialog and closes it, which lets trigger() return.
TEST_F(FormEnvioAnpTest, TheMenuItemOpensTheDialogAndBuscarShowsTheLines) {
    app::TForm1 window;
    QAction* item = window.MenuItem("EnviarANP1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    const auto drive = apptest::DriveModal({[](QWidget* d) {
        EXPECT_EQ(d->objectName().toStdString(), "frmEnvioAnp");
        EXPECT_EQ(d->windowTitle().toStdString(), "Envio de Convalidada a ANP");
        EXPECT_EQ(apptest::Items(d, "via"), (std::vector<std::string>{"WebService", "Email"}));
        EXPECT_EQ(apptest::Selected(d, "via"), 0);
        // No type is chosen at first, and sending stays disabled until "Buscar" has loaded a list.
        EXPECT_EQ(apptest::Selected(d, "tipo"), -1);
        EXPECT_FALSE(Child<QPushButton>(d, "enviar")->isEnabled());
        Pick(d, "cboNombreBarco", "MSC ALBA");
        // The five voyages are the five calls seeded for the vessel.
        EXPECT_EQ(apptest::Items(d, "cboViaje").size(), 5u);
        Pick(d, "cboViaje", "124E");
        Pick(d, "tipo", "DESCARGA");
        Click(d, "SpeedButton1");
        auto* lista = Child<QTreeWidget>(d, "lista");
        // These are the two containers of manifest 10, in the order they were inserted.
        ASSERT_EQ(lista->topLevelItemCount(), 2);
        EXPECT_EQ(lista->topLevelItem(0)->text(0).toStdString(), "CSQU-305438-3");
        // Column 8 shows a size text that the dialog derives from the stored code '22G1', not the
        // code itself.
        EXPECT_EQ(lista->topLevelItem(0)->text(8).toStdString(), "20DV");
        EXPECT_EQ(lista->headerItem()->text(4).toStdString(), "Destrino");
        EXPECT_TRUE(Child<QPushButton>(d, "enviar")->isEnabled());
        // Closing with BitBtn2 sends nothing and raises no box, which the check after trigger()
        // confirms.
        Click(d, "BitBtn2");
    }});
    item->trigger();
    EXPECT_TRUE(boxes_.Texts().empty());
}

// Every caption fits its control at the font in use (NAVELOS_SCREENSHOT_DIR: the dialog is also
// saved there as a picture, to be looked at).
TEST_F(FormEnvioAnpTest, EveryCaptionFitsItsControl) {
    app::TfrmEnvioAnp d;
    d.show();
    Prepare(d);
    QApplication::processEvents();
    // The original's client area at least, grown with the font; fixed.
    EXPECT_GE(d.width(), 903);
    EXPECT_GE(d.height(), 412);
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // Only controls that show a caption are measured. Hidden ones are skipped because their
        // size says nothing about what is seen.
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w)) continue;
        if (!w->isVisible()) continue;
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    }
    auto* lista = Child<QTreeWidget>(&d, "lista");
    EXPECT_EQ(lista->columnCount(), 9);
    // The picture is saved only when the variable is set, so normal runs write nothing.
    if (const char* dir = std::getenv("NAVELOS_SCREENSHOT_DIR")) {
        d.grab().save(QString::fromUtf8(dir) + "/frmEnvioAnp.png");
    }
}

// Without a type, "Buscar" only warns. On a call without a manifest it stays silent. Either way no
// list is loaded and sending stays disabled.
TEST_F(FormEnvioAnpTest, BuscarWithoutTypeOrManifestLeavesTheListAsItWas) {
    app::TfrmEnvioAnp d;
    Pick(&d, "cboNombreBarco", "MSC ALBA");
    Pick(&d, "cboViaje", "124E");
    Click(&d, "SpeedButton1");
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Debe seleccionar tipo de Manifiesto"});
    Pick(&d, "cboViaje", "127E");  // a call without manifest: no message
    Pick(&d, "tipo", "DESCARGA");
    Click(&d, "SpeedButton1");
    // The count stays at one, so the 127E search raised no second box.
    EXPECT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(Child<QTreeWidget>(&d, "lista")->topLevelItemCount(), 0);
    EXPECT_FALSE(Child<QPushButton>(&d, "enviar")->isEnabled());
}

// Return in an edit must not act as a default button: the dialog stays open, and nothing is posted
// or shown.
TEST_F(FormEnvioAnpTest, EnterInAnEditSendsNothing) {
    app::TfrmEnvioAnp d;
    d.show();
    Prepare(d);
    auto* edit = Child<QLineEdit>(&d, "unidad_llenos");
    edit->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(peer_.Requests().empty());
    EXPECT_TRUE(boxes_.Texts().empty());
}

// The checks of "Enviar a ANP" in their order: each keeps the dialog open, nothing is sent.
TEST_F(FormEnvioAnpTest, TheChecksRunInOrderAndKeepTheDialogOpen) {
    // Each case passes every earlier check and fails only its own one, because the dialog stops at
    // the first failing check.
    struct Case {
        std::string voyage, vacios, llenos;
        std::string message;
        std::string focus;
        bool manifestGone = false;  // deleted by another workstation after "Buscar"
    };
    // 125E fails on its empty NumCiep. 126E has a Ciep but an empty ViajeANP. 124E passes both and
    // then fails on the units in turn. The last case fails only because the manifest is gone.
    const std::vector<Case> cases = {
        {"125E", "", "", "Nro de Ciep Invalido", ""},
        {"126E", "", "", "Nro de Viaje ANP Invalido", ""},
        {"124E", "", "", "Identificador de Unidad Operativa ANP para Vacios invalido", "unidad_vacios"},
        {"124E", "UO-V", "", "Identificador de Unidad Operativa ANP para Llenos invalido", "unidad_llenos"},
        {"124E", "UO-V", "UO-LL", "No se encontro Manifiesto", "", true},
    };
    for (const auto& c : cases) {
        app::TfrmEnvioAnp d;
        d.show();
        Prepare(d, c.voyage, c.vacios, c.llenos);  // "Buscar" loads that call's list
        // Making sure the list is loaded means the message comes from the send checks, not from
        // the not-loaded guard.
        ASSERT_TRUE(d.ListaCargada()) << c.message;
        // The row is deleted after "Buscar", so only the lookup made at send time can miss it. It
        // is the last case, so no other case depends on manifest 10.
        if (c.manifestGone) db_.Exec("delete from manifiestos where id = 10");
        // The boxes build up across cases, so each case counts only what it added.
        const auto before = boxes_.Texts().size();
        Click(&d, "enviar");
        const auto texts = boxes_.Texts();
        ASSERT_EQ(texts.size(), before + 1) << c.message;
        EXPECT_EQ(texts.back(), c.message);
        // mrNone keeps the dialog open so the operator can correct the field. Where a case names a
        // control, focus is put there.
        EXPECT_EQ(d.ModalResult(), app::mrNone) << c.message;
        if (!c.focus.empty()) {
            EXPECT_EQ(apptest::Focused(&d), c.focus);
        }
    }
    EXPECT_TRUE(peer_.Requests().empty());
}

// Accepted: the signed list, taken out of the posted envelope, verifies with xmlsec1; operating
// units of blanks pass; the header and the containers are those of the call "Buscar" loaded.
TEST_F(FormEnvioAnpTest, AnAcceptedListIsSignedPostedAndReported) {
    app::TfrmEnvioAnp d;
    // Two blanks pass the check on empty units and reach the list unchanged, as the UNIOP check
    // below shows.
    Prepare(d, "124E", "  ", "UO-LL");
    Click(&d, "enviar");
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Ingreso Correcto"});
    EXPECT_EQ(d.ModalResult(), app::mrOk);

    const std::string lista = PostedLista();
    std::string log;
    EXPECT_TRUE(testcerts::XmlsecVerifies(lista, cert_, &log)) << log << "\n" << lista;
    // ESCALA comes from the call's NumCiep, VIAJE from its ViajeANP, and OPERUC from the
    // configured RUT.
    EXPECT_NE(lista.find("<ESCALA>20240315</ESCALA>"), std::string::npos) << lista;
    EXPECT_NE(lista.find("<VIAJE>123</VIAJE>"), std::string::npos);
    EXPECT_NE(lista.find("<OPERUC>" + rut_ + "</OPERUC>"), std::string::npos);
    // CONNRO holds the middle group of each container number: "CSQU-305438-3" gives "305438".
    EXPECT_EQ(Elementos(lista, "CONNRO"), (std::vector<std::string>{"305438", "123456"}));
    EXPECT_NE(lista.find("<CONPRE1>SE\xD1-01</CONPRE1>"), std::string::npos);  // ISO-8859-1 again
    EXPECT_NE(lista.find("<UNIOP>  </UNIOP>"), std::string::npos);
    // The dump is written only when the marker file exists, as a later test shows.
    EXPECT_FALSE(std::filesystem::exists(Path(app::kVolcadoAnp)));  // no marker, no dump
}

// The vessel name, voyage or type changed after "Buscar", by mouse or by keys: "Enviar a ANP"
// says the list is not loaded, stays open and neither signs, posts nor writes anything, by
// either way. "Buscar" again loads the call now shown, and the list then goes with that call's
// header and containers.
TEST_F(FormEnvioAnpTest, AfterTheSelectionChangedNothingIsSentUntilBuscar) {
    // Added data: a second vessel with call 7W on manifest 14, a CARGA call for 124E on manifest
    // 15, and one container each on manifests 13, 14 and 15. That gives every call used below a
    // line of its own to identify it.
    db_.Exec(
        "insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (2, 'MSC BETA');"
        "insert into manifiestos (id, nombre, nroviaje, tipo) values (14, 'MSC BETA', '7W', 0);"
        "insert into manifiestos (id, nombre, nroviaje, tipo) values (15, 'MSC ALBA', '124E', 1);"
        "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
        "values (6, 2, 7, '7W', 14, 0, '20245555', '555');"
        "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
        "values (7, 1, 7, '124E', 15, 1, '20247777', '777');"
        "insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, tara, pol, pod) "
        "values (3, 13, 'TCLU-128001-0', 1, '22G1', 9000, 2200, 'UY MVD', 'BR SSZ');"
        "insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, tara, pol, pod) "
        "values (4, 14, 'TCLU-700001-0', 1, '22G1', 9000, 2200, 'UY MVD', 'BR SSZ');"
        "insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, tara, pol, pod) "
        "values (5, 15, 'TCLU-124001-0', 0, '22G1', 0, 2200, 'UY MVD', 'BR SSZ');");
    // Focuses the combo box and presses a key, to change the selection without the mouse. End on
    // the voyages lands on the last one, 128E.
    const auto key = [](app::TfrmEnvioAnp& d, const char* combo, Qt::Key k) {
        auto* c = Child<QComboBox>(&d, combo);
        c->setFocus();
        QTest::keyClick(c, k);
    };
    // escala, viaje, tposer and containers are what the list must hold after "Buscar" is pressed
    // again on the selection the change left.
    struct Case {
        const char* what;
        std::function<void(app::TfrmEnvioAnp&)> change;
        const char* via;
        std::string escala, viaje, tposer;
        std::vector<std::string> containers;
    };
    // The expected TPOSER follows the type: 81 for the DESCARGA calls and 82 for the CARGA call.
    const std::vector<Case> cases = {
        {"voyage picked", [](app::TfrmEnvioAnp& d) { Pick(&d, "cboViaje", "128E"); }, "WebService", "20249999", "999",
         "81", {"128001"}},
        {"voyage by the End key", [&](app::TfrmEnvioAnp& d) { key(d, "cboViaje", Qt::Key_End); }, "WebService",
         "20249999", "999", "81", {"128001"}},
        {"type picked", [](app::TfrmEnvioAnp& d) { Pick(&d, "tipo", "CARGA"); }, "WebService", "20247777", "777", "82",
         {"124001"}},
        {"type by typing its first letter",
         [](app::TfrmEnvioAnp& d) {
             auto* tipo = Child<QComboBox>(&d, "tipo");
             tipo->setFocus();
             QTest::keyClicks(tipo, "C");
         },
         "WebService", "20247777", "777", "82", {"124001"}},
        {"vessel name and voyage picked",
         [](app::TfrmEnvioAnp& d) {
             Pick(&d, "cboNombreBarco", "MSC BETA");
             Pick(&d, "cboViaje", "7W");
         },
         "WebService", "20245555", "555", "81", {"700001"}},
        {"vessel name and voyage by the Down key",
         [&](app::TfrmEnvioAnp& d) {
             key(d, "cboNombreBarco", Qt::Key_Down);
             key(d, "cboViaje", Qt::Key_Down);
         },
         "WebService", "20245555", "555", "81", {"700001"}},
        {"voyage picked, the mail way", [](app::TfrmEnvioAnp& d) { Pick(&d, "cboViaje", "128E"); }, "Email",
         "20249999", "999", "81", {"128001"}},
        // The same vessel name chosen again refills the voyages: the voyage must be chosen again,
        // and even the very call loaded before needs "Buscar".
        {"the same vessel name and voyage chosen again",
         [](app::TfrmEnvioAnp& d) {
             Pick(&d, "cboNombreBarco", "MSC ALBA");
             Pick(&d, "cboViaje", "124E");
         },
         "WebService", "20240315", "123", "81", {"305438", "123456"}},
    };
    // A mail client key is registered and the global mail client is rebuilt from it, so the mail
    // way launches the recording email tool instead of failing for lack of a client.
    testsupport::StandInXdgEmail tool;
    platform::CreateKey(platform::Hive::LocalMachine, std::string(foundation::kMailClientsKey) + "\\Evolution");
    foundation::oMailClient.reset();
    foundation::CrearClienteCorreo();
    // The tool lives through all the cases, so its call count is checked against a running total.
    int mails = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's service already holds nothing, but a fresh one per case, with the host
        // setting moved to it, keeps each case's post apart.
        testsupport::ListaConvalidadaPeer peer;  // a peer of its own: it records only this case
        SetMachine("AnpWebHost", peer.base());
        // The flag is cleared so the check after the refused send shows that certificate set-up
        // was never reached.
        app::oFirmaPreparada = false;
        boxes_.boxes().Clear();
        // The attachment is removed so that its absence after the refused send is this case's own
        // result.
        std::filesystem::remove(Path(app::kAdjuntoAnp));
        app::TfrmEnvioAnp d;
        d.show();
        Prepare(d);  // MSC ALBA 124E DESCARGA
        Pick(&d, "via", c.via);
        c.change(d);
        EXPECT_FALSE(d.ListaCargada());
        // The result is cleared before the click, so the value read afterwards is the one the send
        // set.
        d.SetModalResult(app::mrNone);
        Click(&d, "enviar");
        EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se ha cargado barco"});
        EXPECT_EQ(d.ModalResult(), app::mrNone);
        EXPECT_TRUE(d.isVisible());
        // Focus is moved to "Buscar", so pressing Return next reloads the call that is shown.
        EXPECT_EQ(apptest::Focused(&d), "SpeedButton1");  // "Buscar" is the way on
        EXPECT_TRUE(peer.Requests().empty());
        EXPECT_EQ(tool.Calls(), mails);
        EXPECT_FALSE(std::filesystem::exists(Path(app::kAdjuntoAnp)));
        EXPECT_FALSE(app::oFirmaPreparada);  // stopped before the certificate set-up

        // Second half: "Buscar" loads the call now shown, and that same dialog then sends it.
        boxes_.boxes().Clear();
        Click(&d, "SpeedButton1");
        EXPECT_TRUE(d.ListaCargada());
        Click(&d, "enviar");
        EXPECT_EQ(d.ModalResult(), app::mrOk);
        std::string lista;
        // The mail way shows no box and leaves the list in the attachment file. The web way
        // reports "Ingreso Correcto" and the list is taken from the single post.
        if (std::string(c.via) == "Email") {
            EXPECT_TRUE(boxes_.Texts().empty());
            EXPECT_EQ(tool.Calls(), ++mails);
            lista = testcerts::ReadFile(Path(app::kAdjuntoAnp));
        } else {
            EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Ingreso Correcto"});
            const auto posts = peer.Posts();
            EXPECT_EQ(posts.size(), 1u);
            if (!posts.empty()) {
                lista = platform::FromUtf8(testsupport::ReadPostedLista(posts[0].body).lista,
                                           platform::CodePage::Latin1);
            }
        }
        EXPECT_NE(lista.find("<ESCALA>" + c.escala + "</ESCALA>"), std::string::npos) << lista;
        EXPECT_NE(lista.find("<VIAJE>" + c.viaje + "</VIAJE>"), std::string::npos) << lista;
        EXPECT_NE(lista.find("<TPOSER>" + c.tposer + "</TPOSER>"), std::string::npos) << lista;
        EXPECT_EQ(Elementos(lista, "CONNRO"), c.containers);
    }
    // The global mail client is dropped so later tests build their own.
    foundation::oMailClient.reset();
}

// The list on screen is another call's while the selection names none that "Buscar" loaded:
// another vessel name chosen (its voyages listed, none chosen), or "Buscar" on a voyage without
// manifest (the list stays as it was). "Enviar a ANP" sends nothing either way.
TEST_F(FormEnvioAnpTest, ASelectionThatBuscarDidNotLoadSendsNothing) {
    // MSC BETA gets a single call, 7W, with no manifest. After choosing that vessel name, no
    // voyage is selected.
    db_.Exec("insert into NOMBRESNAVELOS (idNombreBarco, NombreBarco) values (2, 'MSC BETA');"
             "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo, NumCiep, ViajeANP) "
             "values (6, 2, 7, '7W', 0, 0, '20245555', '555');");
    struct Case {
        const char* what;
        std::function<void(app::TfrmEnvioAnp&)> change;
    };
    // In both cases the lines on screen still belong to 124E, but the selection no longer names
    // what "Buscar" loaded.
    const std::vector<Case> cases = {
        {"another vessel name alone", [](app::TfrmEnvioAnp& d) { Pick(&d, "cboNombreBarco", "MSC BETA"); }},
        {"Buscar on a voyage without manifest",
         [](app::TfrmEnvioAnp& d) {
             Pick(&d, "cboViaje", "127E");
             Click(&d, "SpeedButton1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.boxes().Clear();
        app::TfrmEnvioAnp d;
        Prepare(d);
        c.change(d);
        // The old lines stay visible, yet sending is refused.
        EXPECT_EQ(Child<QTreeWidget>(&d, "lista")->topLevelItemCount(), 2);  // 124E's lines still shown
        Click(&d, "enviar");
        EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se ha cargado barco"});
        EXPECT_EQ(d.ModalResult(), app::mrNone);
    }
    EXPECT_TRUE(peer_.Requests().empty());
}

// The operator's way without a mouse: after a change, the space bar on "Enviar a ANP" gives the
// box and leaves the focus on "Buscar"; Enter there loads the call shown, and the space bar on
// "Enviar a ANP" sends it.
TEST_F(FormEnvioAnpTest, ByKeysAlone) {
    app::TfrmEnvioAnp d;
    d.show();
    d.activateWindow();
    Prepare(d);
    auto* viaje = Child<QComboBox>(&d, "cboViaje");
    viaje->setFocus();
    // End selects 128E, the last voyage in the list.
    QTest::keyClick(viaje, Qt::Key_End);  // 128E
    auto* enviar = Child<QPushButton>(&d, "enviar");
    enviar->setFocus();
    QTest::keyClick(enviar, Qt::Key_Space);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se ha cargado barco"});
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(peer_.Requests().empty());
    // This is an ASSERT because the next key goes to whatever widget has focus.
    ASSERT_EQ(apptest::Focused(&d), "SpeedButton1");
    if (const char* dir = std::getenv("NAVELOS_SCREENSHOT_DIR")) {  // to be looked at
        d.grab().save(QString::fromUtf8(dir) + "/frmEnvioAnp-NoCargado.png");
    }
    // Return on the focused "Buscar" loads 128E.
    QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(d.ListaCargada());
    // In this fixture's data 128E has no containers, yet it counts as loaded, and the send that
    // follows succeeds.
    EXPECT_EQ(Child<QTreeWidget>(&d, "lista")->topLevelItemCount(), 0);  // 128E has no lines
    enviar->setFocus();
    QTest::keyClick(enviar, Qt::Key_Space);
    // The boxes build up in this test, so the earlier refusal comes first.
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"No se ha cargado barco", "Ingreso Correcto"}));
    EXPECT_NE(PostedLista().find("<ESCALA>20249999</ESCALA>"), std::string::npos);
    // A successful send closes the dialog with mrOk, which hides it.
    EXPECT_FALSE(d.isVisible());
}

TEST_F(FormEnvioAnpTest, WithTheMarkerFileTheSignedListIsAlsoSaved) {
    // The marker file in the send folder makes a successful send also save the signed list to
    // kVolcadoAnp.
    std::filesystem::create_directories(Path(app::kCarpetaEnvioAnp));
    testcerts::WriteFile(Path(app::kMarcaVolcado), "");
    app::TfrmEnvioAnp d;
    Prepare(d);
    Click(&d, "enviar");
    const std::string dump = testcerts::ReadFile(Path(app::kVolcadoAnp));
    // The saved file is exactly what ArchivoListaFirmada makes from the list that was posted.
    EXPECT_EQ(dump, app::ArchivoListaFirmada(PostedLista()));
    testcerts::TempDir dir;
    testcerts::WriteCertPem(dir / "cert.pem", cert_);
    // xmlsec1 exits with 0 when the file's signature verifies against the PEM given as trusted.
    EXPECT_EQ(testcerts::Run({"xmlsec1", "--verify", "--trusted-pem", dir / "cert.pem", Path(app::kVolcadoAnp)}), 0);
}

// A refused answer makes the dialog show "Error", write each message on a line as "text - code -
// number" ending in CRLF, and open the file with xdg-open.
TEST_F(FormEnvioAnpTest, ARefusedListWritesItsMessagesToTheErrorFileAndOpensIt) {
    struct Case {
        std::vector<testsupport::MensajeAnp> mensajes;
        std::string file;
    };
    const std::vector<Case> cases = {
        {{{"Contenedor sin precinto", "E", "101"}, {"Peso fuera de rango", "A", "7"}},
         "Contenedor sin precinto - E - 101\r\nPeso fuera de rango - A - 7\r\n"},
        {{}, ""},  // no messages: an empty file, opened all the same
    };
    for (const auto& c : cases) {
        // The service answers HTTP 200 with a refused result, so the refusal is read from the
        // answer body, not from the status.
        peer_.Answer(200, testsupport::ExecuteAnswer(false, c.mensajes));
        // A new runner per case means started() lists only this case's launch.
        runner_ = std::make_shared<platform::ScriptedProcessRunner>();
        platform::SetProcessRunner(runner_);
        const auto before = boxes_.Texts().size();
        app::TfrmEnvioAnp d;
        Prepare(d);
        Click(&d, "enviar");
        ASSERT_EQ(boxes_.Texts().size(), before + 1);
        EXPECT_EQ(boxes_.Texts().back(), "Error");
        const std::string path = Path(app::kErroresAnp);
        EXPECT_EQ(testcerts::ReadFile(path), c.file);
        // Even with no messages, the empty file is still written and opened.
        EXPECT_EQ(runner_->started(), (std::vector<platform::ScriptedProcessRunner::Started>{{"xdg-open", {path}}}));
    }
}

TEST_F(FormEnvioAnpTest, AnErrorFileTheDesktopCannotOpenIsNamedInABox) {
    peer_.Answer(200, testsupport::ExecuteAnswer(false, {{"Contenedor sin precinto", "E", "101"}}));
    // This runner is built so that the launch fails, which is what the test exercises.
    runner_ = std::make_shared<platform::ScriptedProcessRunner>(true, 3);
    platform::SetProcessRunner(runner_);
    app::TfrmEnvioAnp d;
    Prepare(d);
    Click(&d, "enviar");
    QCoreApplication::processEvents();
    const std::string path = Path(app::kErroresAnp);
    // The box after "Error" gives the full path of the file, so the operator can open it by hand.
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Error", "No se pudo abrir el archivo\n" + path + "\nÁbralo a mano."}));
}

TEST_F(FormEnvioAnpTest, AMissingHostOrAFaultIsAnErrorNamingItAndTheDialogStaysOpen) {
    // Without the host setting, the send stops before any certificate work. The box names the
    // missing setting, and the dialog stays open.
    platform::DeleteValue(platform::Hive::LocalMachine, foundation::SettingsKey(), "AnpWebHost");
    {
        app::TfrmEnvioAnp d;
        Prepare(d);
        Click(&d, "enviar");
        ASSERT_EQ(boxes_.Texts().size(), 1u);
        EXPECT_NE(boxes_.Texts()[0].find("AnpWebHost"), std::string::npos) << boxes_.Texts()[0];
        EXPECT_EQ(d.ModalResult(), app::mrNone);
        EXPECT_TRUE(peer_.Requests().empty());
        EXPECT_FALSE(app::oFirmaPreparada);  // stopped before the certificate set-up
    }
    SetMachine("AnpWebHost", peer_.base());
    // An HTTP 500 with a SOAP fault is an error. The box carries the fault string and the address
    // that was called.
    peer_.Answer(500, testsupport::SoapFault("soap:Server", "Escala inexistente"));
    app::TfrmEnvioAnp d;
    Prepare(d);
    Click(&d, "enviar");
    ASSERT_EQ(boxes_.Texts().size(), 2u);
    EXPECT_NE(boxes_.Texts()[1].find("Escala inexistente"), std::string::npos) << boxes_.Texts()[1];
    EXPECT_NE(boxes_.Texts()[1].find(peer_.address()), std::string::npos) << boxes_.Texts()[1];
    EXPECT_EQ(d.ModalResult(), app::mrNone);
    // A fault writes and opens no error file, unlike a refusal.
    EXPECT_TRUE(runner_->started().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone after a failure too
}

TEST_F(FormEnvioAnpTest, AFailedSignatureStopsTheSendWhicheverTheWay) {
    // The flag marks set-up as done even though the signer holds no certificate, so signing itself
    // fails for both ways.
    app::oFirmaPreparada = true;  // taken as set up, but the signer has no certificate
    testsupport::StandInXdgEmail tool;
    platform::CreateKey(platform::Hive::LocalMachine, std::string(foundation::kMailClientsKey) + "\\Evolution");
    foundation::oMailClient.reset();
    foundation::CrearClienteCorreo();
    for (const char* via : {"WebService", "Email"}) {
        app::TfrmEnvioAnp d;
        Prepare(d);
        Pick(&d, "via", via);
        const auto before = boxes_.Texts().size();
        Click(&d, "enviar");
        const auto texts = boxes_.Texts();
        // Each attempt adds three boxes: the exception class, a middle box left unchecked here,
        // and the message that the list was not sent.
        ASSERT_EQ(texts.size(), before + 3) << via;
        EXPECT_EQ(texts[before], "Exception class name = ESignatureError");
        EXPECT_EQ(texts[before + 2], "La lista no se pudo firmar: no se envio a ANP.");
        EXPECT_EQ(d.ModalResult(), app::mrNone);
    }
    // A failed signature stops the send before anything is posted, composed or attached.
    EXPECT_TRUE(peer_.Requests().empty());
    EXPECT_EQ(tool.Calls(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path(app::kAdjuntoAnp)));
    foundation::oMailClient.reset();
}

TEST_F(FormEnvioAnpTest, AMissingCertificateClosesTheDialogWithoutSending) {
    // The setting names a certificate that is not in the store. The box names it, and the dialog
    // closes with mrOk without sending.
    foundation::WriteSetting("CERT" + rut_, "Otra Firma");
    app::TfrmEnvioAnp d;
    Prepare(d);
    Click(&d, "enviar");
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se encontro certificado Digital de Otra Firma"});
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_TRUE(peer_.Requests().empty());
}

// A password-protected file beside the chosen certificate is named whether or not the chosen
// certificate is found: before signing with it, or after "No se encontro ...".
TEST_F(FormEnvioAnpTest, AProtectedFileInTheStoreIsNamedWhetherOrNotTheCertificateIsFound) {
    // This file cannot be read without its password. Both the first box and the
    // certificate-missing box must name it.
    store_.AddProtected("0.pfx", testcerts::Named("Firma Exportada"));
    const std::string ilegible = "No se pudo leer este archivo de certificado:\n0.pfx: tiene contraseña o está dañado.";
    {
        // The queued yes answers the question and lets signing with the readable certificate go
        // on.
        boxes_.boxes().QueueAnswer(true);
        app::TfrmEnvioAnp d;
        Prepare(d);
        Click(&d, "enviar");
        const auto texts = boxes_.Texts();
        ASSERT_EQ(texts.size(), 2u);
        // Only the prefix is compared, found with rfind at position 0, because the validity date
        // after "válido hasta " depends on the generated certificate.
        EXPECT_EQ(texts[0].rfind(ilegible + "\n\nSe firmará con el certificado Firma Terminal del archivo firma.p12, "
                                            "válido hasta ",
                                 0),
                  0u)
            << texts[0];
        EXPECT_EQ(texts[1], "Ingreso Correcto");
        std::string log;
        EXPECT_TRUE(testcerts::XmlsecVerifies(PostedLista(), cert_, &log)) << log;
    }

    // Clearing the flag makes the next send set up the certificates again, so the store is read
    // with the new setting.
    app::oFirmaPreparada = false;  // a fresh run
    // Now the chosen certificate exists only in the protected file. The missing-certificate
    // message then carries the unreadable-file text on the lines after it.
    foundation::WriteSetting("CERT" + rut_, "Firma Exportada");
    boxes_.boxes().Clear();
    app::TfrmEnvioAnp d;
    Prepare(d);
    Click(&d, "enviar");
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se encontro certificado Digital de Firma Exportada\n" + ilegible});
    // The second send posts nothing, so only the first send's post is recorded.
    EXPECT_EQ(peer_.Posts().size(), 1u);  // only the first send
}

// The old certificate in a readable file, its renewal in a password-protected one: before
// anything is signed the operator is told which file could not be read and which certificate
// would sign (its file and last day). No sends nothing, by either way; OK signs with the old one
// and sends.
TEST_F(FormEnvioAnpTest, ARenewedCertificateInAnUnreadableFileIsNamedBeforeSigning) {
    testcerts::CertFields vieja = testcerts::Named("Firma");
    // timegm reads the fields as UTC: years count from 1900 and months from 0. These values give
    // 31 January 2027 at 12:00, shown as 31/01/2027.
    std::tm fin{};
    fin.tm_year = 2027 - 1900;
    fin.tm_mon = 0;
    fin.tm_mday = 31;
    fin.tm_hour = 12;
    vieja.notAfter = timegm(&fin);
    X509* viejo = store_.Add("0.p12", vieja);
    // The renewal has the same name as the old certificate, so only the old, readable one can be
    // used to sign.
    store_.AddProtected("1.pfx", testcerts::Named("Firma"));
    foundation::WriteSetting("CERT" + rut_, "Firma");
    const std::string pregunta =
        "No se pudo leer este archivo de certificado:\n"
        "1.pfx: tiene contraseña o está dañado.\n\n"
        "Se firmará con el certificado Firma del archivo 0.p12, válido hasta 31/01/2027.\n"
        "¿Desea firmar con él?";

    testsupport::StandInXdgEmail tool;
    platform::CreateKey(platform::Hive::LocalMachine, std::string(foundation::kMailClientsKey) + "\\Evolution");
    foundation::oMailClient.reset();
    foundation::CrearClienteCorreo();
    for (const char* via : {"WebService", "Email"}) {
        SCOPED_TRACE(via);
        boxes_.boxes().Clear();
        app::TfrmEnvioAnp d;
        Prepare(d);
        Pick(&d, "via", via);
        // Closing with mrOk and leaving the flag false show that answering No stops before set-up
        // finishes, for both ways.
        Click(&d, "enviar");  // nothing queued: the box is answered No
        EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{pregunta});
        EXPECT_EQ(d.ModalResult(), app::mrOk);  // the dialog closes, as after a certificate message
        EXPECT_FALSE(app::oFirmaPreparada);
    }
    EXPECT_TRUE(peer_.Requests().empty());
    EXPECT_EQ(tool.Calls(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path(app::kAdjuntoAnp)));
    foundation::oMailClient.reset();

    boxes_.boxes().Clear();
    // Answering yes signs with the old certificate, which is the one the posted list must verify
    // against.
    boxes_.boxes().QueueAnswer(true);
    app::TfrmEnvioAnp d;
    Prepare(d);
    Click(&d, "enviar");
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{pregunta, "Ingreso Correcto"}));
    std::string log;
    EXPECT_TRUE(testcerts::XmlsecVerifies(PostedLista(), viejo, &log)) << log;
}

// A refusal whose message is ISO-8859-15, said by the charset of its Content-Type and by no
// declaration: "Error", and the message in the error file as every text of it is written (UTF-8).
// Its euro sign is the byte A4, which Windows-1252 (the reading of bytes that are not UTF-8 and
// name no encoding) would take for the currency sign "¤".
TEST_F(FormEnvioAnpTest, ARefusalInTheCharsetOfItsContentTypeIsListedReadRight) {
    std::string answer = testsupport::ExecuteAnswer(false, {{"Tasa inválida: 12 EURO", "E", "12"}});
    // Everything up to and including the closing "?>" of the declaration is erased, so only the
    // Content-Type charset can name the encoding.
    answer.erase(0, answer.find("?>") + 2);  // no declaration
    // The answer is turned into single bytes first, so that the one-byte euro sign put in next
    // sits among bytes of the same kind.
    std::string bytes = platform::FromUtf8(answer, platform::CodePage::Latin1);
    bytes.replace(bytes.find("EURO"), 4, "\xA4");  // the euro sign of ISO-8859-15
    peer_.Answer(200, bytes, "text/xml; charset=ISO-8859-15");
    app::TfrmEnvioAnp d;
    Prepare(d);
    Click(&d, "enviar");
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Error"});
    const std::string path = Path(app::kErroresAnp);
    // The file holds the message in UTF-8: the accented letter as C3 A1 and the euro sign as E2 82
    // AC.
    EXPECT_EQ(testcerts::ReadFile(path), "Tasa inv\xC3\xA1lida: 12 \xE2\x82\xAC - E - 12\r\n");
    EXPECT_EQ(runner_->started(), (std::vector<platform::ScriptedProcessRunner::Started>{{"xdg-open", {path}}}));
}

// The mail way writes the signed list to kAdjuntoAnp and composes a mail with it attached,
// addressed to the AnpListMailbox setting. The service gets no request.
TEST_F(FormEnvioAnpTest, TheMailWayAttachesTheSignedListForTheListMailbox) {
    testsupport::StandInXdgEmail tool;
    platform::CreateKey(platform::Hive::LocalMachine, std::string(foundation::kMailClientsKey) + "\\Evolution");
    foundation::oMailClient.reset();
    foundation::CrearClienteCorreo();
    app::TfrmEnvioAnp d;
    Prepare(d);
    Pick(&d, "via", "Email");
    Click(&d, "enviar");
    EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    ASSERT_EQ(tool.Calls(), 1);
    EXPECT_EQ(tool.Values("--subject"), std::vector<std::string>{"Listas Convalidadas"});
    // The body names the vessel and voyage loaded by "Buscar" and ends in CRLF.
    EXPECT_EQ(tool.Values("--body"), std::vector<std::string>{"Convalidada MSC ALBA - 124E\r\n"});
    EXPECT_EQ(tool.Values("--to"), std::vector<std::string>{"listas@anp.example"});
    const std::string attachment = Path(app::kAdjuntoAnp);
    EXPECT_EQ(tool.Values("--attach"), std::vector<std::string>{attachment});
    testcerts::TempDir dir;
    testcerts::WriteCertPem(dir / "cert.pem", cert_);
    std::string log = dir / "log.txt";
    // The xmlsec1 output goes to a log file, which is shown only if verification fails.
    EXPECT_EQ(testcerts::Run({"xmlsec1", "--verify", "--trusted-pem", dir / "cert.pem", attachment}, log), 0)
        << testcerts::ReadFile(log);
    EXPECT_TRUE(peer_.Requests().empty());

    // Without the mailbox configured: an error naming the setting, nothing composed.
    platform::DeleteValue(platform::Hive::LocalMachine, foundation::SettingsKey(), "AnpListMailbox");
    app::TfrmEnvioAnp again;
    Prepare(again);
    Pick(&again, "via", "Email");
    Click(&again, "enviar");
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_NE(boxes_.Texts()[0].find("AnpListMailbox"), std::string::npos) << boxes_.Texts()[0];
    EXPECT_EQ(again.ModalResult(), app::mrNone);
    EXPECT_EQ(tool.Calls(), 1);
    foundation::oMailClient.reset();
}

}  // namespace
