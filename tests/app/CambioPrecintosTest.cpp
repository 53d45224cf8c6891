// The customs-validated list: the state of each typed entry, the keyboard flow of the entry,
// the correction of rows without a line, "Aceptar", the view of a validated list and the seal
// form.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "FlowTestSupport.h"
#include "ListaDescargaDb.h"
#include "Puesto.h"
#include "app/CambioPrecintosDatos.h"
#include "app/FormCambioPrecinto.h"
#include "app/FormCambioPrecintos.h"
#include "app/FormConvalidada.h"
#include "app/FormLineaDescarga.h"

namespace {

using apptest::Child;
using listatest::Numero;

// The vessel name and voyage that SetUp's manifest is stored under. The dialogs' selectors are
// picked with these two texts, so any change here must still match the stored manifest.
const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";

// A key as the keyboard sends it to the widget that has the focus: pressed, then released.
void Key(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key goes to whichever widget holds the focus at that moment, as the keyboard would send
    // it. ASSERT_NE ends only this helper, so a test with no focused widget fails here and still
    // carries on.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    // The focus is read again after the press because the press may move it (Enter in a seal goes
    // on to the next box) or close the dialog. The release then goes to the new focus, or back to
    // the first target when nothing has the focus.
    QWidget* focus = QApplication::focusWidget();  // none when the key closed the dialog
    QApplication::sendEvent(focus != nullptr ? focus : target, &release);
}

void TypeKeys(const std::string& text) {
    for (char c : text) {
        const QChar ch = QChar::fromLatin1(c);
        // Letters are upper-cased and become Qt::Key_A plus their offset from 'A', so 'm' gives
        // Qt::Key_M with text "m". Any other character is taken as a digit, so '7' gives
        // Qt::Key_7. Callers therefore pass only letters and digits, and Enter strips the hyphens
        // first.
        Key(ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : Qt::Key_0 + (c - '0'), QString(ch));
    }
}

std::string FocusName() {
    QWidget* focus = QApplication::focusWidget();
    // An empty name means no widget has the focus, which happens once a key has closed the dialog.
    return focus != nullptr ? focus->objectName().toStdString() : std::string();
}

// The rows of the list: number, seal 1, seal 2, mark and state.
std::vector<std::string> Rows(QTreeWidget* list) {
    std::vector<std::string> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list->topLevelItem(r);
        // Each row reads as "number|seal 1|seal 2|mark|image", for example "…|S1|S2|CAR|3". The
        // mark is the text of column 3: "CAR" while "cargado" is checked and "VAC" otherwise. The
        // state is the image index, so whole rows compare as plain strings.
        rows.push_back(item->text(0).toStdString() + "|" + item->text(1).toStdString() + "|" +
                       item->text(2).toStdString() + "|" + item->text(3).toStdString() + "|" +
                       std::to_string(app::RowImageIndex(list, r)));
    }
    return rows;
}

// A cargo database with one discharge manifest and its lines, and the master table.
class ConvalidadaDb : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::Application();
        manifest_ = db_.AddManifest(kVessel, kVoyage, 0, 7);
        other_ = db_.AddManifest("OTRO", "9", 0, 7);
        AddLine(1, manifest_, Numero("MSCU", 1), "S1", "S2");
        AddLine(2, manifest_, Numero("MSCU", 2), "s3", "S4");  // a seal stored in lower case
        AddLine(3, other_, Numero("MSCU", 3), "S5", "S6");      // another manifest's line
        AddMaster(1, Numero("MSCU", 3), 2150.5, "con golpe");
    }

    void AddLine(int id, int manifest, const std::string& number, const std::string& seal1, const std::string& seal2) {
        // Every line is stored with indicador 1, the value the full list shows, and type 22G1. The
        // number and seals are pasted into the SQL as literals, so they must not contain a quote.
        db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, precinto01, precinto02, tamano) values (" +
                 std::to_string(id) + ", " + std::to_string(manifest) + ", '" + number + "', 1, '" + seal1 + "', '" +
                 seal2 + "', '22G1')");
    }

    void AddMaster(int id, const std::string& number, double tare, const std::string& obs) {
        db_.Exec("insert into cntmaestro (id, descr, armador, tara, wmax, obs) values (" + std::to_string(id) + ", '" +
                 number + "', 7, " + std::to_string(tare) + ", 0, '" + obs + "')");
    }

    app::ObjetosConvalidada Objetos() {
        listatest::Objetos& o = db_.objetos();
        // The six objects go in the order ObjetosConvalidada takes them. Every dialog built from
        // this shares db_'s objects, so anything a dialog stores can be read back through db_.
        return app::ObjetosConvalidada{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo};
    }

    listatest::ListaDb db_;
    // Records the text of each message box in the order shown and answers questions from the
    // answers queued with QueueAnswer. Tests compare Texts() and clear it between cases.
    apptest::ScriptedBoxes boxes_;
    int manifest_ = 0;
    int other_ = 0;
};

// ---- the state of an entry -------------------------------------------------------------------

TEST_F(ConvalidadaDb, EachEntryGetsTheStateOfWhatTheManifestAndTheMasterTableHold) {
    struct Case {
        const char* what;
        std::string number;
        std::string seal1, seal2;
        int state;
    };
    const std::vector<Case> cases = {
        {"seals equal", Numero("MSCU", 1), "S1", "S2", app::kCntCorrecto},
        {"seal 2 differs", Numero("MSCU", 1), "S1", "S9", app::kPrecintosDiferentes},
        {"seal 1 differs", Numero("MSCU", 1), "S0", "S2", app::kPrecintosDiferentes},
        {"stored seal in lower case", Numero("MSCU", 2), "S3", "S4", app::kPrecintosDiferentes},
        {"another manifest's line, master record", Numero("MSCU", 3), "S5", "S6", app::kCntNoEnLista},
        {"nowhere", Numero("MSCU", 4), "S1", "S2", app::kCntNoExiste},
    };
    listatest::Objetos& o = db_.objetos();
    for (const Case& c : cases) {
        // The row is built with the mark true and state 0. JuzgarFila returns the judged state,
        // and the test compares that return value.
        app::FilaConvalidada fila{c.number, c.seal1, c.seal2, true, 0};
        EXPECT_EQ(app::JuzgarFila(o.linea, o.maestro, fila, manifest_), c.state) << c.what;
    }
}

// "Modificar" of a row in state 4 once the manifest holds other lines (other software wrote them
// after the row was typed). A line of the number, whether the list editor shows it or not
// (`indicador` NULL, 2, -1), is the container the entry would find: nothing is stored and the
// row is judged against that line. Lines without a number, or with a blank one, are no such
// line. The lines that were there stay as they were.
TEST_F(ConvalidadaDb, ModificarStoresNoSecondLineOfANumberTheManifestHoldsInAnyForm) {
    // No line and no master record holds this number after SetUp, so the row judged first is
    // kCntNoExiste, as asserted below.
    const std::string n = Numero("TGHU", 5);
    const std::string m = std::to_string(manifest_);
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // (id, manifiesto, numero, indicador, precinto01, precinto02) values
        bool stored;
        int state;
    };
    // The stored cases are those where the manifest holds no line the entry would find. These are
    // a line on another manifest, or lines whose number is NULL, empty, all blanks or the blank
    // mask. In those cases a second line and a master record are written.
    const std::vector<Case> cases = {
        {"hidden line, indicador NULL, the typed seals", {"(10, " + m + ", '" + n + "', NULL, 'A', 'B')"}, false,
         app::kCntCorrecto},
        {"hidden line, indicador 2, other seals", {"(10, " + m + ", '" + n + "', 2, 'X', 'B')"}, false,
         app::kPrecintosDiferentes},
        {"hidden line, indicador -1", {"(10, " + m + ", '" + n + "', -1, 'A', 'B')"}, false, app::kCntCorrecto},
        {"a line of the empty list", {"(10, " + m + ", '" + n + "', 0, 'A', 'Y')"}, false,
         app::kPrecintosDiferentes},
        {"the number on another manifest", {"(10, " + std::to_string(other_) + ", '" + n + "', 1, 'A', 'B')"}, true,
         app::kCntCorrecto},
        {"hidden lines without a number",
         {"(10, " + m + ", NULL, NULL, 'A', 'B')", "(11, " + m + ", '', 2, 'A', 'B')",
          "(12, " + m + ", '             ', -1, 'A', 'B')", "(13, " + m + ", '    -      - ', 1, 'A', 'B')"},
         true, app::kCntCorrecto},
    };
    // Every column of the lines there before, NULL told apart from empty.
    std::vector<std::string> ids;
    // Captures ids by reference, so each call reads the keys gathered after the case's inserts.
    // Each row joins every column with '|', so a single changed column makes the vectors differ.
    const auto lines = [this, &ids] {
        std::vector<std::string> rows;
        for (const std::string& id : ids) {
            std::string row;
            for (const std::string& value : db_.Row("select * from cntdescarga where id = " + id)) row += value + "|";
            rows.push_back(row);
        }
        return rows;
    };
    // Counts only this manifest's lines of the number. In the another-manifest case it therefore
    // goes from 0 to 1 when the new line is stored.
    const std::string ofTheNumber = "from cntdescarga where numero = '" + n + "' and manifiesto = " + m;
    listatest::Objetos& o = db_.objetos();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing every key above 3 and every master record above 1 restores SetUp's three lines
        // and one record. Each case then starts from the same tables, whatever the case before
        // stored.
        db_.Exec("delete from cntdescarga where id > 3");
        db_.Exec("delete from cntmaestro where id > 1");
        app::FilaConvalidada fila{n, "A", "B", true, 0};
        // The row is judged before the case's lines exist, just like a row typed before other
        // software wrote them.
        fila.estado = app::JuzgarFila(o.linea, o.maestro, fila, manifest_);
        ASSERT_EQ(fila.estado, app::kCntNoExiste);
        for (const std::string& values : c.lines) {
            db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, precinto01, precinto02) values " +
                     values);
        }
        ids = db_.Column("select id from cntdescarga order by id");
        const auto before = lines();
        const long long numberBefore = db_.Count(ofTheNumber);
        app::CamposLineaDescarga campos;
        campos.numero = n;
        campos.tipo = "45G1";
        campos.tipoElegido = true;
        campos.precinto1 = "A";
        campos.precinto2 = "B";
        // Returns no message when it stored a line and a master record. Returns a message naming
        // the number when it found a line and stored nothing. In both outcomes fila.estado is
        // expected to hold the case's state afterwards.
        const auto message = app::GrabarCorreccion(o.linea, o.maestro, o.manif, campos, fila, manifest_);
        EXPECT_EQ(fila.estado, c.state);
        // The lines present before keep every column in each case here; a correction only ever
        // adds a line.
        EXPECT_EQ(lines(), before);
        if (c.stored) {
            EXPECT_EQ(message, std::nullopt);
            EXPECT_EQ(db_.Count(ofTheNumber), numberBefore + 1);
            EXPECT_EQ(db_.Count("from cntdescarga"), static_cast<long long>(ids.size()) + 1);
            EXPECT_EQ(db_.Count("from cntmaestro where descr = '" + n + "'"), 1);
        } else {
            EXPECT_EQ(message, "El contenedor " + n + " ya está en el manifiesto; no se grabó otra línea.");
            EXPECT_EQ(db_.Count("from cntdescarga"), static_cast<long long>(ids.size()));
            EXPECT_EQ(db_.Count("from cntmaestro where descr = '" + n + "'"), 0);
        }
    }
}

TEST(ConvalidadaRows, SealsAreTrimmedAndUpperCasedAndNumbersCompleteOnlyWithoutBlanks) {
    // Blanks around the seal are dropped and letters are upper-cased, ñ included.
    EXPECT_EQ(app::PrecintoTecleado("  ab-12ñ "), "AB-12Ñ");
    EXPECT_TRUE(app::NumeroCompleto("MSCU-000001-1"));
    // A blank check digit makes the number incomplete but not "sin completar". NumeroSinCompletar
    // is true for a blank among the prefix or serial digits and false when only the check digit is
    // blank.
    EXPECT_FALSE(app::NumeroCompleto("MSCU-000001- "));
    EXPECT_FALSE(app::NumeroSinCompletar("MSCU-000001- "));
    EXPECT_TRUE(app::NumeroSinCompletar("MSCU-0000 1-1"));
    EXPECT_TRUE(app::NumeroSinCompletar("MSC -000001-1"));
    // A false mark shows as "VAC" and kCntNoEnLista as image 6. Converting the item back gives an
    // equal row, so the number, seals, mark and state all travel in the item.
    const app::FilaConvalidada fila{"MSCU-000001-1", "A", "B", false, app::kCntNoEnLista};
    const platform::ListItem item = app::ItemConvalidada(fila);
    EXPECT_EQ(item.subItems, (std::vector<std::string>{"A", "B", "VAC"}));
    EXPECT_EQ(item.imageIndex, 6);
    EXPECT_EQ(app::FilaDeItemConvalidada(item), fila);
}

// ---- the dialog --------------------------------------------------------------------------------

class CambioPrecintosTest : public ConvalidadaDb {
protected:
    void SetUp() override {
        ConvalidadaDb::SetUp();
        // The dialog is shown, made the active window, and pending events are processed. This
        // makes QApplication::focusWidget() a control of this dialog when Key() sends a key.
        form_ = std::make_unique<app::TfrmCambioPrecintos>(Objetos());
        form_->show();
        form_->activateWindow();
        QApplication::setActiveWindow(form_.get());
        QApplication::processEvents();
    }
    void TearDown() override { form_.reset(); }

    QTreeWidget* List() { return Child<QTreeWidget>(form_.get(), "lvContenedores"); }

    // Name, voyage and type chosen; the focus then leaves the type.
    void Choose(const std::string& type = "DESCARGA") {
        apptest::Pick(form_.get(), "cboNombreBarco", kVessel);
        apptest::Pick(form_.get(), "cboViaje", kVoyage);
        // The manifest is resolved only when the focus leaves "tipo". So the focus is put on the
        // type before the pick and then moved to the number to make it leave.
        Child<QComboBox>(form_.get(), "tipo")->setFocus(Qt::TabFocusReason);
        apptest::Pick(form_.get(), "tipo", type);
        Child<QLineEdit>(form_.get(), "mskNumContenedor")->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // One entry through the keyboard: the number (without hyphens), Enter or the jump, the seals
    // each followed by Enter.
    void Enter(const std::string& number, const std::string& seal1, const std::string& seal2) {
        Child<QLineEdit>(form_.get(), "mskNumContenedor")->setFocus(Qt::OtherFocusReason);
        // Hyphens are dropped because TypeKeys turns only letters and digits into keys; the mask
        // supplies the rest.
        std::string digits;
        for (char c : number) {
            if (c != '-') digits += c;
        }
        TypeKeys(digits);
        // A complete number jumps to seal 1 by itself, so Return is sent only while the focus is
        // still on the number.
        if (FocusName() == "mskNumContenedor") Key(Qt::Key_Return);
        // Seals are set as text rather than typed. Return in seal 1 moves to seal 2, and Return in
        // seal 2 adds the row.
        Child<QLineEdit>(form_.get(), "edtPrecinto1")->setText(QString::fromStdString(seal1));
        Key(Qt::Key_Return);
        Child<QLineEdit>(form_.get(), "edtPrecinto2")->setText(QString::fromStdString(seal2));
        Key(Qt::Key_Return);
    }

    void Select(int row) {
        // Clearing first leaves exactly one selected row, the one that Eliminar and Modificar act
        // on.
        List()->clearSelection();
        List()->topLevelItem(row)->setSelected(true);
    }

    int Aceptar() {
        // Reset to mrNone so the result read back comes from this click alone. It is mrOk when the
        // list was accepted and mrNone when the dialog stays open.
        form_->SetModalResult(app::mrNone);
        apptest::Click(form_.get(), "BitBtn1");
        return form_->ModalResult();
    }

    std::vector<std::string> Seals(int id) {
        return db_.Row("select precinto01, precinto02, indicador from cntdescarga where id = " + std::to_string(id));
    }

    std::unique_ptr<app::TfrmCambioPrecintos> form_;
};

TEST_F(CambioPrecintosTest, OpensWithTheSelectorsAndAgregarDisabledAndNoDefaultButton) {
    EXPECT_EQ(form_->windowTitle().toStdString(), "Ingreso de Convalidada");
    EXPECT_EQ(FocusName(), "cboNombreBarco");
    EXPECT_EQ(apptest::Items(form_.get(), "tipo"), (std::vector<std::string>{"DESCARGA", "CARGA"}));
    EXPECT_FALSE(Child<QPushButton>(form_.get(), "btnAgregar")->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(form_.get(), "cargado")->isChecked());
    // "cargado" is kept out of the Tab chain. With no default or auto-default button, Enter cannot
    // press a button wherever the focus is.
    EXPECT_FALSE(Child<QCheckBox>(form_.get(), "cargado")->focusPolicy() & Qt::TabFocus);
    for (const char* button : {"btnAgregar", "BitBtn1", "BitBtn2"}) {
        EXPECT_FALSE(Child<QPushButton>(form_.get(), button)->isDefault()) << button;
        EXPECT_FALSE(Child<QPushButton>(form_.get(), button)->autoDefault()) << button;
    }
    // The header text is compared exactly as the dialog spells it, "Precino 2".
    EXPECT_EQ(List()->headerItem()->text(2).toStdString(), "Precino 2");
    EXPECT_EQ(app::ImagenesConvalidada().size(), 7u);
    for (const QIcon& icon : app::ImagenesConvalidada()) {
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
    }
}

TEST_F(CambioPrecintosTest, TheManifestIsResolvedWhenTheFocusLeavesTheType) {
    apptest::Pick(form_.get(), "cboNombreBarco", kVessel);
    apptest::Pick(form_.get(), "cboViaje", kVoyage);
    // Picking the type alone does not resolve the manifest, so Agregar stays disabled.
    apptest::Pick(form_.get(), "tipo", "CARGA");  // chosen, the focus has not left it yet
    EXPECT_FALSE(Child<QPushButton>(form_.get(), "btnAgregar")->isEnabled());
    // The database holds no load manifest for this vessel and voyage, so leaving the type on
    // "CARGA" still leaves Agregar disabled.
    Choose("CARGA");  // no load manifest
    EXPECT_FALSE(Child<QPushButton>(form_.get(), "btnAgregar")->isEnabled());
    Choose("DESCARGA");
    EXPECT_TRUE(Child<QPushButton>(form_.get(), "btnAgregar")->isEnabled());
    EXPECT_EQ(form_->ManifiestoSeleccionado, manifest_);
}

TEST_F(CambioPrecintosTest, EnterChainsTheEntryAndACompleteNumberJumpsToSeal1) {
    Choose();
    QLineEdit* number = Child<QLineEdit>(form_.get(), "mskNumContenedor");
    number->setFocus(Qt::OtherFocusReason);
    // Four letters and five digits leave the serial one digit short. After "1", only the check
    // digit at index 12 of the number is missing, so the focus still stays.
    TypeKeys("mscu00000");
    EXPECT_EQ(FocusName(), "mskNumContenedor");
    TypeKeys("1");
    EXPECT_EQ(FocusName(), "mskNumContenedor");  // the check digit is still missing
    TypeKeys(Numero("MSCU", 1).substr(12));
    EXPECT_EQ(FocusName(), "edtPrecinto1");  // complete: the jump
    TypeKeys("s1");
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), "edtPrecinto2");
    TypeKeys("s2");
    Key(Qt::Key_Enter);
    EXPECT_EQ(FocusName(), "mskNumContenedor");
    EXPECT_EQ(Rows(List()), std::vector<std::string>{Numero("MSCU", 1) + "|S1|S2|CAR|3"});
    // After the row is added, the number goes back to the empty mask and seal 1 is cleared, ready
    // for the next entry.
    EXPECT_EQ(app::MaskedText(number), std::string(app::kNumeroVacio));
    EXPECT_TRUE(apptest::Text(form_.get(), "edtPrecinto1").empty());
    EXPECT_TRUE(form_->isVisible());  // Enter never closes the dialog

    // Enter in the number moves to seal 1 whatever it holds; "cargado" keeps its setting.
    Child<QCheckBox>(form_.get(), "cargado")->setChecked(false);
    number->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusName(), "edtPrecinto1");
    // MSCU 4 is found nowhere (image 4). MSCU 3 is only on the other manifest and has a master
    // record (image 6). Empty seals are accepted, and neither entry shows a message box.
    Enter(Numero("MSCU", 4), "a", "b");
    Enter(Numero("MSCU", 3), "", "");
    EXPECT_EQ(Rows(List()), (std::vector<std::string>{Numero("MSCU", 1) + "|S1|S2|CAR|3",
                                                      Numero("MSCU", 4) + "|A|B|VAC|4",
                                                      Numero("MSCU", 3) + "|||VAC|6"}));
    EXPECT_TRUE(boxes_.Texts().empty());
}

TEST_F(CambioPrecintosTest, WithoutAManifestEnterInSeal2AddsNothingAndReturnsToTheNumber) {
    // No manifest is chosen, so Enter in seal 2 adds nothing and shows no message. The typed texts
    // stay, the focus returns to the number, and the type selector stays enabled.
    Child<QLineEdit>(form_.get(), "mskNumContenedor")->setText(QString::fromStdString(Numero("MSCU", 1)));
    Child<QLineEdit>(form_.get(), "edtPrecinto2")->setFocus(Qt::OtherFocusReason);
    Child<QLineEdit>(form_.get(), "edtPrecinto2")->setText("S2");
    Key(Qt::Key_Return);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(FocusName(), "mskNumContenedor");
    EXPECT_EQ(apptest::Text(form_.get(), "mskNumContenedor"), Numero("MSCU", 1));
    EXPECT_EQ(apptest::Text(form_.get(), "edtPrecinto2"), "S2");
    EXPECT_TRUE(boxes_.Texts().empty());
    EXPECT_TRUE(Child<QComboBox>(form_.get(), "tipo")->isEnabled());
}

TEST_F(CambioPrecintosTest, AnEmptyNumberIsRefused) {
    Choose();
    // The first click has the number empty and the second has only part of it. Both get the same
    // message, so a partial number is refused as if it were empty.
    apptest::Click(form_.get(), "btnAgregar");
    Child<QLineEdit>(form_.get(), "mskNumContenedor")->setText("MSCU12");  // typed in part
    apptest::Click(form_.get(), "btnAgregar");
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>(2, "Es necesario ingresar el numero de contenedor")));
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(FocusName(), "mskNumContenedor");
    EXPECT_TRUE(Child<QComboBox>(form_.get(), "cboNombreBarco")->isEnabled());
}

TEST_F(CambioPrecintosTest, TheCheckDigitQuestionAnsweredNoLeavesTheNumberForRetypingAndOkAddsIt) {
    Choose();
    // The check digit is replaced by 9, or by 0 when it already is 9, so the typed digit always
    // differs from the computed one.
    const std::string wrong = Numero("MSCU", 1).substr(0, 12) + (Numero("MSCU", 1)[12] == '9' ? "0" : "9");
    boxes_.boxes().QueueAnswer(false);
    Child<QLineEdit>(form_.get(), "mskNumContenedor")->setText(QString::fromStdString(wrong));
    apptest::Click(form_.get(), "btnAgregar");
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(boxes_.Texts()[0], "Atencion: Digito control no verifica!! Continua? Digito Ingresado: " +
                                     wrong.substr(12) + " - Digito Calculado: " + Numero("MSCU", 1).substr(12));
    EXPECT_EQ(boxes_.boxes().shown()[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    // After No, the check-digit position is blanked so only that digit needs retyping; the masked
    // text ends with a blank.
    EXPECT_EQ(app::MaskedText(Child<QLineEdit>(form_.get(), "mskNumContenedor")), Numero("MSCU", 1).substr(0, 12) + " ");
    // The selectors are locked already.
    for (const char* selector : {"cboNombreBarco", "cboViaje", "tipo"}) {
        EXPECT_FALSE(Child<QComboBox>(form_.get(), selector)->isEnabled()) << selector;
    }

    // The blank check digit reads 0; OK keeps the number as typed.
    boxes_.boxes().QueueAnswer(true);
    apptest::Click(form_.get(), "btnAgregar");
    ASSERT_EQ(boxes_.Texts().size(), 2u);
    EXPECT_NE(boxes_.Texts()[1].find("Digito Ingresado: 0 -"), std::string::npos);
    EXPECT_EQ(Rows(List()), std::vector<std::string>{Numero("MSCU", 1).substr(0, 12) + " |||CAR|4"});
}

// The keyboard flow: a wrong check digit typed, Enter through the seals, "No" to the question;
// the digit typed next fills the blank position, the complete number jumps to seal 1 and the
// entry goes in with the right number.
TEST_F(CambioPrecintosTest, TheCheckDigitTypedAfterNoIsTaken) {
    Choose();
    const std::string right = Numero("MSCU", 1);
    const std::string wrong = right.substr(0, 12) + (right[12] == '9' ? "0" : "9");
    boxes_.boxes().QueueAnswer(false);
    // Enter jumps from the complete, wrong number to the seals. Return in seal 2 then tries to add
    // the row, which asks the question answered No.
    Enter(wrong, "S1", "S2");
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    QLineEdit* number = Child<QLineEdit>(form_.get(), "mskNumContenedor");
    EXPECT_EQ(FocusName(), "mskNumContenedor");
    EXPECT_EQ(app::MaskedText(number), right.substr(0, 12) + " ");

    // The retyped digit fills the blanked position. The seals typed before the question are still
    // in their boxes, so two Returns add the row.
    TypeKeys(right.substr(12));
    EXPECT_EQ(app::MaskedText(number), right);
    EXPECT_EQ(FocusName(), "edtPrecinto1");  // complete: the jump
    Key(Qt::Key_Return);  // the seals typed before the question are still there
    Key(Qt::Key_Return);
    EXPECT_EQ(Rows(List()), std::vector<std::string>{right + "|S1|S2|CAR|3"});
    EXPECT_EQ(boxes_.Texts().size(), 1u);  // no second question
}

TEST_F(CambioPrecintosTest, TheSelectorsAreLockedAfterTheFirstEntryAndDuplicatesAreJudgedEachByItself) {
    Choose();
    Enter(Numero("MSCU", 1), "S1", "S9");
    for (const char* selector : {"cboNombreBarco", "cboViaje", "tipo"}) {
        EXPECT_FALSE(Child<QComboBox>(form_.get(), selector)->isEnabled()) << selector;
    }
    Enter(Numero("MSCU", 1), "S1", "S2");
    Enter(Numero("MSCU", 1), "S7", "S8");
    EXPECT_EQ(Rows(List()), (std::vector<std::string>{Numero("MSCU", 1) + "|S1|S9|CAR|5",
                                                      Numero("MSCU", 1) + "|S1|S2|CAR|3",
                                                      Numero("MSCU", 1) + "|S7|S8|CAR|5"}));
    // "Aceptar" stores the first, then the last, which wins.
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(Seals(1), (std::vector<std::string>{"S7", "S8", "1"}));
    EXPECT_EQ(Rows(List())[2], Numero("MSCU", 1) + "|S7|S8|CAR|3");
}

TEST_F(CambioPrecintosTest, AceptarStoresTheRowsBeforeTheFirstRowInErrorAndStaysOpenOnIt) {
    Choose();
    Child<QCheckBox>(form_.get(), "cargado")->setChecked(false);
    Enter(Numero("MSCU", 2), "S3", "S4");  // stored in lower case: differs
    Child<QCheckBox>(form_.get(), "cargado")->setChecked(true);
    Enter(Numero("MSCU", 4), "X", "Y");  // nowhere
    Enter(Numero("MSCU", 1), "N1", "N2");  // differs, after the row in error
    // Aceptar stops at the first row in error, MSCU 4, which is found nowhere. The row after it is
    // not stored, and the dialog stays open with the row in error selected and the list focused.
    EXPECT_EQ(Aceptar(), app::mrNone);
    EXPECT_EQ(boxes_.Texts(),
              std::vector<std::string>{"Hay elementos con error en la lista debe solucionarlos antes de continuar."});
    // Row 0 was added with "cargado" unchecked, so its line's indicador becomes 0 along with the
    // upper-cased seals, although the line held 1.
    EXPECT_EQ(Seals(2), (std::vector<std::string>{"S3", "S4", "0"}));  // upper case, empty
    EXPECT_EQ(Seals(1), (std::vector<std::string>{"S1", "S2", "1"}));  // not looked at
    EXPECT_EQ(Rows(List()), (std::vector<std::string>{Numero("MSCU", 2) + "|S3|S4|VAC|3",
                                                      Numero("MSCU", 4) + "|X|Y|CAR|4",
                                                      Numero("MSCU", 1) + "|N1|N2|CAR|5"}));
    ASSERT_EQ(List()->selectedItems().size(), 1);
    EXPECT_EQ(List()->indexOfTopLevelItem(List()->selectedItems()[0]), 1);
    EXPECT_EQ(FocusName(), "lvContenedores");

    // Removed, the list is accepted.
    Select(1);
    // Eliminar1Click removes the selected row from the list only; the next Aceptar stores the
    // remaining rows.
    form_->Eliminar1Click();
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(Seals(1), (std::vector<std::string>{"N1", "N2", "1"}));
}

// Lines other software stored: a number held by a hidden line (indicador 2, stored first) and by
// the full list's line, and a line of the empty list stored in lower case. Typed as the office
// types them, each entry is judged against the line the lists show, and "Aceptar" stores the new
// seals there; the hidden line stays as it was.
TEST_F(CambioPrecintosTest, EntriesAreJudgedAndStoredOnTheLineTheListsShow) {
    const std::string n = Numero("MSCU", 101);
    std::string lower = Numero("TGHU", 7);
    // Lower-cases the whole number, so the stored line differs in case from the number as typed
    // and shown.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string m = std::to_string(manifest_);
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, precinto01, precinto02) values "
             "(2000, " + m + ", '" + n + "', 2, 'HX', 'HY'), (2001, " + m + ", '" + n + "', 1, 'LA', 'LB'), "
             "(2002, " + m + ", '" + lower + "', 0, 'LC', 'LD')");
    Choose();
    Enter(n, "la", "lb");
    Enter(n, "NA", "NB");
    Enter(lower, "LC", "LD");
    Enter(lower, "NC", "ND");
    EXPECT_EQ(Rows(List()), (std::vector<std::string>{n + "|LA|LB|CAR|3", n + "|NA|NB|CAR|5",
                                                      Numero("TGHU", 7) + "|LC|LD|CAR|3",
                                                      Numero("TGHU", 7) + "|NC|ND|CAR|5"}));
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_TRUE(boxes_.Texts().empty());
    EXPECT_EQ(Seals(2001), (std::vector<std::string>{"NA", "NB", "1"}));
    EXPECT_EQ(Seals(2000), (std::vector<std::string>{"HX", "HY", "2"}));
    EXPECT_EQ(Seals(2002), (std::vector<std::string>{"NC", "ND", "1"}));
    EXPECT_EQ(db_.Count("from cntdescarga"), 6);
}

TEST_F(CambioPrecintosTest, ARowWhoseLineLeftTheManifestIsInError) {
    Choose();
    Enter(Numero("MSCU", 1), "N1", "N2");
    // The line is deleted after the row was judged. Aceptar then finds no line for the row and
    // refuses the list, and the row keeps the image it got at entry.
    db_.Exec("delete from cntdescarga where id = 1");
    EXPECT_EQ(Aceptar(), app::mrNone);
    EXPECT_EQ(Rows(List()), std::vector<std::string>{Numero("MSCU", 1) + "|N1|N2|CAR|5"});
}

TEST_F(CambioPrecintosTest, AnEmptyListIsAcceptedAtOnce) { EXPECT_EQ(Aceptar(), app::mrOk); }

TEST_F(CambioPrecintosTest, AFailingAceptarStoresNothingOfThePassAndTheRowsKeepTheirStates) {
    Choose();
    Enter(Numero("MSCU", 1), "N1", "N2");
    Enter(Numero("MSCU", 2), "N3", "N4");
    db_.Exec("create trigger refuse before update on cntdescarga when new.id = 2 "
             "begin select raise(abort, 'refused'); end");
    EXPECT_EQ(Aceptar(), app::mrNone);
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_NE(boxes_.Texts()[0].find("refused"), std::string::npos);
    EXPECT_EQ(Seals(1), (std::vector<std::string>{"S1", "S2", "1"}));
    EXPECT_EQ(Rows(List()), (std::vector<std::string>{Numero("MSCU", 1) + "|N1|N2|CAR|5",
                                                      Numero("MSCU", 2) + "|N3|N4|CAR|5"}));
    db_.Exec("drop trigger refuse");
    // Without the trigger, the same rows are accepted and both lines are stored.
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(Seals(2), (std::vector<std::string>{"N3", "N4", "1"}));
}

TEST_F(CambioPrecintosTest, ModificarOfARowNotInTheListStoresTheLineFromTheMasterRecord) {
    Choose();
    Child<QCheckBox>(form_.get(), "cargado")->setChecked(false);
    // MSCU 3, added with "cargado" unchecked, is only on the other manifest (image 6). MSCU 1 with
    // its stored seals matches (image 3).
    Enter(Numero("MSCU", 3), "p1", "p2");
    Enter(Numero("MSCU", 1), "S1", "S2");
    Select(1);
    // Modificar on the matching row opens no dialog.
    apptest::ExpectNoModalDialog([this] { form_->Arreglar1Click(); });  // state 3: nothing happens

    // The line dialog opens with the number, the master record's tare and observations, and the
    // upper-cased seals. The script then fills in the type, weight, places and IMO and presses
    // Aceptar.
    auto driver = apptest::DriveModal({[](QWidget* modal) {
        auto* dialog = qobject_cast<app::TfrmLineaDescarga*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(apptest::Text(dialog, "mskNumContenedor"), Numero("MSCU", 3));
        EXPECT_EQ(apptest::Text(dialog, "txtTara"), "2150.5");
        EXPECT_EQ(apptest::Text(dialog, "edtObs"), "con golpe");
        EXPECT_EQ(apptest::Text(dialog, "edtPrecinto1"), "P1");
        EXPECT_EQ(apptest::Text(dialog, "edtPrecinto2"), "P2");
        apptest::Pick(dialog, "cboTipoCNT", "22G1");
        apptest::Type(dialog, "txtWMax", "12500.5");
        apptest::Type(dialog, "edtPOD", "UYMVD");
        apptest::Type(dialog, "edtFDEST", "ARBUE");
        apptest::Type(dialog, "edtIMO", " 3 ");
        apptest::Pick(dialog, "cboIMO", "1090");
        apptest::Click(dialog, "BitBtn1");
    }});
    Select(0);
    form_->Arreglar1Click();
    EXPECT_EQ(Rows(List())[0], Numero("MSCU", 3) + "|P1|P2|VAC|3");
    // Typed places are stored with a blank after the country, so "UYMVD" becomes "UY MVD". " 3 "
    // is stored as "3", indicador 0 follows the unchecked mark, and the new line takes key 4 after
    // SetUp's three.
    EXPECT_EQ(db_.Row("select numero, manifiesto, tamano, pesobruto, tara, precinto01, precinto02, pod, fdest, "
                      "transito, indicador, imo, CodigoImo, observaciones from cntdescarga where id = 4"),
              (std::vector<std::string>{Numero("MSCU", 3), std::to_string(manifest_), "22G1", "12500.5", "2150.5", "P1",
                                        "P2", "UY MVD", "AR BUE", "1", "0", "3", "1090", "con golpe"}));
    // MSCU 3 already had master record 1, so no record is added.
    EXPECT_EQ(db_.Count("from cntmaestro"), 1);  // the container had its record
}

// The tare taken from the master record is shown in plain digits, however large or small, so
// "Aceptar" takes back what was stored.
TEST_F(CambioPrecintosTest, AMasterTareOfAnySizeIsShownInPlainDigitsAndAccepted) {
    struct Case {
        std::string stored;  // as the SQL literal of the master record
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"1e15", "1000000000000000"}, {"1e20", "100000000000000000000"}, {"0.00001", "0.00001"}};
    Choose();
    std::vector<std::function<void(QWidget*)>> steps;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case gets its own number and master record, with keys 10, 11 and 12, so each row's
        // dialog reads that record's tare.
        const std::string number = Numero("TGHU", 20 + static_cast<int>(i));
        db_.Exec("insert into cntmaestro (id, descr, armador, tara, wmax, obs) values (" + std::to_string(10 + i) +
                 ", '" + number + "', 7, " + cases[i].stored + ", 0, '')");
        Enter(number, "A", "B");
        steps.push_back([shown = cases[i].shown](QWidget* modal) {
            EXPECT_EQ(apptest::Text(modal, "txtTara"), shown);
            apptest::Pick(modal, "cboTipoCNT", "45G1");
            apptest::Click(modal, "BitBtn1");
        });
    }
    // DriveModal runs one step per modal dialog in order, so the i-th Modificar meets the i-th
    // step.
    auto driver = apptest::DriveModal(steps);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Select(static_cast<int>(i));
        form_->Arreglar1Click();
    }
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string number = Numero("TGHU", 20 + static_cast<int>(i));
        EXPECT_EQ(db_.Count("from cntdescarga where numero = '" + number + "' and tara = " + cases[i].stored), 1)
            << number;
    }
}

TEST_F(CambioPrecintosTest, ModificarOfAContainerThatDoesNotExistCreatesItsLineAndAMasterRecord) {
    Choose();
    Enter(Numero("TGHU", 5), "A", "B");
    auto driver = apptest::DriveModal({[](QWidget* modal) {
        EXPECT_EQ(apptest::Text(modal, "mskNumContenedor"), Numero("TGHU", 5));
        // The number has no master record, so the tare starts at 0.
        EXPECT_EQ(apptest::Text(modal, "txtTara"), "0");
        apptest::Pick(modal, "cboTipoCNT", "45G1");
        apptest::Type(modal, "edtPOD", "BR SSZ");
        apptest::Type(modal, "edtFDEST", "ZZ ZZZ");  // not a place
        apptest::Click(modal, "BitBtn1");
    }});
    Select(0);
    form_->Arreglar1Click();
    EXPECT_EQ(Rows(List()), std::vector<std::string>{Numero("TGHU", 5) + "|A|B|CAR|3"});
    // The unknown destination "ZZ ZZZ" is stored empty. transito 0, indicador 1 from the checked
    // mark, and the chosen manifest go into the single line.
    EXPECT_EQ(db_.Column("select fdest || ':' || transito || ':' || indicador || ':' || manifiesto from cntdescarga "
                         "where numero = '" + Numero("TGHU", 5) + "' order by id"),
              std::vector<std::string>{":0:1:" + std::to_string(manifest_)});
    // A master record is created for the number with armador 0, tare 0.0 and empty observations.
    EXPECT_EQ(db_.Column("select descr || ':' || armador || ':' || tara || ':' || obs from cntmaestro where id > 1"),
              std::vector<std::string>{Numero("TGHU", 5) + ":0:0.0:"});
    EXPECT_TRUE(boxes_.Texts().empty());
}

// One number may be entered as several rows, each judged by itself; once "Modificar" has stored
// its line, "Modificar" of another of those rows stores no second line and no second master
// record: the row is judged as a new entry would be (its seals against the stored ones) and the
// operator is told. "Aceptar" then stores the seals of the row that differs.
TEST_F(CambioPrecintosTest, TheSameNumberEnteredTwiceIsStoredOnceAndItsOtherRowsAreJudgedAgain) {
    const std::string n = Numero("TGHU", 5);
    Choose();
    Enter(n, "A", "B");
    Enter(n, "C", "D");
    Enter(n, "A", "B");
    // All three rows are kCntNoExiste at entry, shown as image 4.
    ASSERT_EQ(Rows(List()), (std::vector<std::string>{n + "|A|B|CAR|4", n + "|C|D|CAR|4", n + "|A|B|CAR|4"}));
    const auto fill = [](QWidget* modal) {
        apptest::Pick(modal, "cboTipoCNT", "45G1");
        apptest::Type(modal, "txtWMax", "20000");
        apptest::Click(modal, "BitBtn1");
    };
    // The line dialog opens for each of the three Modificar clicks and is filled the same way.
    // Whether the line already exists is checked when the dialog saves.
    auto driver = apptest::DriveModal({fill, fill, fill});
    for (int r = 0; r < 3; ++r) {
        Select(r);
        form_->Arreglar1Click();
    }
    const std::string told = "El contenedor " + n + " ya está en el manifiesto; no se grabó otra línea.";
    // The second and third saves find the line the first one stored, tell the operator, and store
    // nothing.
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{told, told}));
    // Rows 0 and 2 match the stored A/B (image 3); row 1 with C/D now differs (image 5).
    EXPECT_EQ(Rows(List()), (std::vector<std::string>{n + "|A|B|CAR|3", n + "|C|D|CAR|5", n + "|A|B|CAR|3"}));
    EXPECT_EQ(db_.Column("select precinto01 || precinto02 from cntdescarga where numero = '" + n + "'"),
              std::vector<std::string>{"AB"});
    EXPECT_EQ(db_.Count("from cntmaestro where descr = '" + n + "'"), 1);

    // Aceptar leaves the line at C/D, so row 2, which already matched, did not write A/B back
    // after row 1.
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(db_.Column("select precinto01 || precinto02 from cntdescarga where numero = '" + n + "'"),
              std::vector<std::string>{"CD"});
}

// Another workstation (its own connection and objects on the same database file) repairs the
// same container while this one has it in its list: this one's "Modificar" stores nothing.
TEST_F(CambioPrecintosTest, AContainerAnotherWorkstationRepairedIsNotStoredAgain) {
    const std::string n = Numero("TGHU", 5);
    // A second workstation with its own connection to the same database. Its dialog is driven by
    // calling the handlers directly, with tipoExit standing for the focus leaving the type.
    apptest::Puesto otro(db_.cargoDsn());
    app::TfrmCambioPrecintos otroForm(
        app::ObjetosConvalidada{otro.nombreBarco, otro.barco, otro.manif, otro.linea, otro.maestro, otro.imo});
    Choose();
    Enter(n, "A", "B");
    apptest::Pick(&otroForm, "cboNombreBarco", kVessel);
    apptest::Pick(&otroForm, "cboViaje", kVoyage);
    apptest::Pick(&otroForm, "tipo", "DESCARGA");
    otroForm.tipoExit();
    apptest::Type(&otroForm, "mskNumContenedor", n);
    apptest::Type(&otroForm, "edtPrecinto1", "A");
    apptest::Type(&otroForm, "edtPrecinto2", "B");
    otroForm.btnAgregarClick();
    QTreeWidget* otraLista = Child<QTreeWidget>(&otroForm, "lvContenedores");
    ASSERT_EQ(Rows(otraLista), std::vector<std::string>{n + "|A|B|CAR|4"});

    const auto fill = [](QWidget* modal) {
        apptest::Pick(modal, "cboTipoCNT", "45G1");
        apptest::Click(modal, "BitBtn1");
    };
    // Two steps, one for each workstation's line dialog, the other workstation's first.
    auto driver = apptest::DriveModal({fill, fill});
    otraLista->topLevelItem(0)->setSelected(true);
    otroForm.Arreglar1Click();
    ASSERT_EQ(Rows(otraLista), std::vector<std::string>{n + "|A|B|CAR|3"});
    Select(0);
    // This workstation's save finds the line the other one stored. It tells the operator, stores
    // nothing, and judges its row as matching.
    form_->Arreglar1Click();
    EXPECT_EQ(boxes_.Texts(),
              std::vector<std::string>{"El contenedor " + n + " ya está en el manifiesto; no se grabó otra línea."});
    EXPECT_EQ(Rows(List()), std::vector<std::string>{n + "|A|B|CAR|3"});
    EXPECT_EQ(db_.Count("from cntdescarga where numero = '" + n + "'"), 1);
    EXPECT_EQ(db_.Count("from cntmaestro where descr = '" + n + "'"), 1);
}

TEST_F(CambioPrecintosTest, AModificarWhoseSaveFailsLeavesTheRowAndTheTablesAsTheyWere) {
    Choose();
    Enter(Numero("TGHU", 5), "A", "B");
    // The trigger refuses any update of cntmaestro, which makes the save throw out of
    // Arreglar1Click.
    db_.Exec("create trigger refuse before update on cntmaestro begin select raise(abort, 'refused'); end");
    auto driver = apptest::DriveModal({[](QWidget* modal) {
        apptest::Pick(modal, "cboTipoCNT", "45G1");
        apptest::Click(modal, "BitBtn1");
    }});
    Select(0);
    EXPECT_ANY_THROW(form_->Arreglar1Click());
    // After the exception the row stays at image 4 and both tables are back at SetUp's counts; no
    // line and no master record of the number remain.
    EXPECT_EQ(Rows(List()), std::vector<std::string>{Numero("TGHU", 5) + "|A|B|CAR|4"});
    EXPECT_EQ(db_.Count("from cntdescarga"), 3);
    EXPECT_EQ(db_.Count("from cntmaestro"), 1);
}

// A tare or weight that is not a number is refused by the line dialog's "Aceptar": the dialog
// stays open with what was typed, the focus on the first bad box and every bad box named; once
// they are numbers the line is stored.
TEST_F(CambioPrecintosTest, ModificarRefusesATareOrWeightThatIsNotANumberWithTheLineDialogOpen) {
    const std::string n = Numero("TGHU", 5);
    struct Case {
        const char* what;
        std::string tara, peso;
        std::string message;
        std::string focus;
    };
    const std::vector<Case> cases = {
        {"weight with a decimal comma", "0", "12,5", "Contenedor: " + n + " Peso invalido: 12,5", "txtWMax"},
        {"tare of letters", "abc", "100", "Contenedor: " + n + " Tara invalida: abc", "txtTara"},
        {"both", "1.2.3", "12,5",
         "Contenedor: " + n + " Tara invalida: 1.2.3\nContenedor: " + n + " Peso invalido: 12,5", "txtTara"},
    };
    Choose();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The line dialog of the previous case was the active window. The form is made active
        // again so the keys sent by Enter reach it.
        QApplication::setActiveWindow(form_.get());  // back from the line dialog of the case before
        QApplication::processEvents();
        Enter(n, "A", "B");
        // Clearing the box texts leaves only this case's message to compare.
        boxes_.boxes().Clear();
        QPointer<QWidget> first;
        // The first step types bad values and presses Aceptar. The second step runs with the same
        // dialog still open: it checks the message, the focus and the kept texts, then corrects
        // the tare and weight and saves.
        auto driver = apptest::DriveModal({[&](QWidget* modal) {
                                               first = modal;
                                               apptest::Pick(modal, "cboTipoCNT", "45G1");
                                               apptest::Type(modal, "txtTara", c.tara);
                                               apptest::Type(modal, "txtWMax", c.peso);
                                               apptest::Type(modal, "edtPOD", "BRSSZ");
                                               apptest::Type(modal, "edtObs", "abollado");
                                               apptest::Click(modal, "BitBtn1");
                                           },
                                           [&](QWidget* modal) {
                                               EXPECT_EQ(modal, first.data());  // still open
                                               EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{c.message});
                                               EXPECT_EQ(apptest::Focused(modal), c.focus);
                                               EXPECT_EQ(apptest::Text(modal, "txtTara"), c.tara);
                                               EXPECT_EQ(apptest::Text(modal, "txtWMax"), c.peso);
                                               EXPECT_EQ(apptest::Text(modal, "edtPOD"), "BRSSZ");
                                               EXPECT_EQ(apptest::Text(modal, "edtObs"), "abollado");
                                               EXPECT_EQ(apptest::Selected(modal, "cboTipoCNT") >= 0, true);
                                               EXPECT_EQ(db_.Count("from cntdescarga"), 3);
                                               apptest::Type(modal, "txtTara", "3900");
                                               apptest::Type(modal, "txtWMax", "12.5");
                                               apptest::Click(modal, "BitBtn1");
                                           }});
        Select(static_cast<int>(i));
        form_->Arreglar1Click();
        EXPECT_EQ(boxes_.Texts().size(), 1u);
        // Row i is the one entered for this case; after the save it matches, shown as image 3.
        EXPECT_EQ(Rows(List())[i], n + "|A|B|CAR|3");
        EXPECT_EQ(db_.Column("select pesobruto || ':' || tara || ':' || pod || ':' || observaciones from cntdescarga "
                             "where numero = '" + n + "'"),
                  std::vector<std::string>{"12.5:3900.0:BR SSZ:abollado"});
        // Removing the number's line and record makes the next case's new row kCntNoExiste again.
        db_.Exec("delete from cntdescarga where numero = '" + n + "'");
        db_.Exec("delete from cntmaestro where descr = '" + n + "'");
    }
}

// Empty boxes read 0 and blanks around a number are allowed; anything else is named.
TEST(ValidarPesos, RefusesOnlyWhatDoesNotReadAsANumber) {
    app::CamposLineaDescarga campos;
    campos.numero = "TGHU-000005-0";
    EXPECT_EQ(app::ValidarPesos(campos), std::nullopt);
    campos.tara = "  ";
    campos.peso = " 12.5 ";
    EXPECT_EQ(app::ValidarPesos(campos), std::nullopt);  // empty reads 0, blanks around allowed
    campos.peso = "12.5kg";
    // The failure names the control to focus together with the message that names the number and
    // the bad text.
    EXPECT_EQ(app::ValidarPesos(campos),
              (app::ControlFallido{"txtWMax", "Contenedor: TGHU-000005-0 Peso invalido: 12.5kg"}));
}

TEST_F(CambioPrecintosTest, TheMenuItemsOfTheListActOnTheSelectedRow) {
    Choose();
    Enter(Numero("MSCU", 4), "A", "B");
    Enter(Numero("MSCU", 1), "S1", "S2");
    auto* eliminar = form_->PopupMenu1->findChild<QAction*>("Eliminar1");
    ASSERT_NE(eliminar, nullptr);
    EXPECT_EQ(form_->PopupMenu1->findChild<QAction*>("Arreglar1")->text().toStdString(), "Modificar");
    List()->clearSelection();
    // With nothing selected, Eliminar removes no row.
    eliminar->trigger();  // nothing selected
    EXPECT_EQ(List()->topLevelItemCount(), 2);
    Select(0);
    eliminar->trigger();
    EXPECT_EQ(Rows(List()), std::vector<std::string>{Numero("MSCU", 1) + "|S1|S2|CAR|3"});
    // Removing a row changes only the list; the table keeps SetUp's three lines.
    EXPECT_EQ(db_.Count("from cntdescarga"), 3);
}

// Enter never closes the dialog, whatever control has the focus ("Cancelar" and "Aceptar"
// reached with Tab among them), and the rows typed so far stay; Esc presses "Cancelar". The
// dialog runs modally as the menu opens it; the keys go to the control that has the focus.
TEST_F(ConvalidadaDb, EnterNeverClosesTheDialogAndEscPressesCancelar) {
    app::TfrmCambioPrecintos dialog(Objetos());
    // Seals that differ from the stored ones: "Aceptar" would store them and close.
    const std::string typed = Numero("MSCU", 1) + "|N1|N2|CAR|5";
    int result = -1;
    // The step runs inside ShowModal's event loop, so the dialog is modal, as when the menu opens
    // it.
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        ASSERT_EQ(d, &dialog);
        QApplication::setActiveWindow(d);  // as the window manager makes it
        apptest::Pick(d, "cboNombreBarco", kVessel);
        apptest::Pick(d, "cboViaje", kVoyage);
        Child<QComboBox>(d, "tipo")->setFocus(Qt::TabFocusReason);
        apptest::Pick(d, "tipo", "DESCARGA");
        Child<QLineEdit>(d, "mskNumContenedor")->setFocus(Qt::TabFocusReason);  // the manifest is chosen
        apptest::Type(d, "mskNumContenedor", Numero("MSCU", 1));
        apptest::Type(d, "edtPrecinto1", "N1");
        apptest::Type(d, "edtPrecinto2", "N2");
        apptest::Click(d, "btnAgregar");
        ASSERT_EQ(Rows(Child<QTreeWidget>(d, "lvContenedores")), std::vector<std::string>{typed});

        // "Cancelar" and "Aceptar" as Tab reaches them backwards from the number (the selectors
        // are locked now), then every other control.
        for (const char* name : {"BitBtn2", "BitBtn1", "lvContenedores", "btnAgregar", "cargado", "mskNumContenedor",
                                 "edtPrecinto1", "edtPrecinto2"}) {
            SCOPED_TRACE(name);
            const std::string control = name;
            // Cancelar is one Backtab from the number and Aceptar two, because the locked
            // selectors no longer take the focus.
            if (control == "BitBtn2" || control == "BitBtn1") {
                Child<QWidget>(d, "mskNumContenedor")->setFocus(Qt::OtherFocusReason);
                Key(Qt::Key_Backtab);
                if (control == "BitBtn1") Key(Qt::Key_Backtab);
            } else {
                Child<QWidget>(d, name)->setFocus(Qt::OtherFocusReason);
            }
            ASSERT_EQ(FocusName(), control);
            // Both Return and the keypad's Enter, which arrives with KeypadModifier, are tried on
            // each control.
            for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::NoModifier)},
                                                 std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
                Key(key, {}, modifiers);
                EXPECT_TRUE(d->isVisible()) << "key " << key;
                // mrNone after each key means no button was pressed; the typed row stays first in
                // the list.
                EXPECT_EQ(dialog.ModalResult(), app::mrNone) << "key " << key;
            }
            EXPECT_EQ(Rows(Child<QTreeWidget>(d, "lvContenedores")).front(), typed);
        }
        Child<QWidget>(d, "BitBtn2")->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_Escape);
    }});
    result = dialog.ShowModal();
    EXPECT_EQ(result, app::mrCancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(db_.Row("select precinto01, precinto02 from cntdescarga where id = 1"),
              (std::vector<std::string>{"S1", "S2"}));
}

// ---- the view ----------------------------------------------------------------------------------

TEST_F(ConvalidadaDb, TheViewShowsTheManifestsLinesAndKeepsThemWhenNoManifestIsFound) {
    app::TfrmConvalidada view(Objetos());
    EXPECT_EQ(view.windowTitle().toStdString(), "Lista Convalidada");
    QTreeWidget* list = Child<QTreeWidget>(&view, "lvContenedores");
    std::vector<std::string> headers;
    for (int c = 0; c < list->columnCount(); ++c) headers.push_back(list->headerItem()->text(c).toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"Contenedor", "Tipo", "P.O.L", "P.O.D", "F.DEST", "Estado",
                                                 "Precinto 1", "Precinto 2", "IMO"}));
    apptest::Pick(&view, "cboNombreBarco", kVessel);
    apptest::Pick(&view, "cboViaje", kVoyage);
    apptest::Pick(&view, "tipo", "DESCARGA");
    apptest::Click(&view, "SpeedButton1");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), Numero("MSCU", 2));
    EXPECT_EQ(list->topLevelItem(1)->text(5).toStdString(), "CAR");
    // The view shows the seal exactly as stored, in lower case, and "CAR" for a line with
    // indicador 1. The state is held in the item's StateIndexRole data.
    EXPECT_EQ(list->topLevelItem(1)->text(6).toStdString(), "s3");
    EXPECT_EQ(list->topLevelItem(1)->data(0, app::StateIndexRole).toInt(), 2);
    apptest::Pick(&view, "tipo", "CARGA");
    apptest::Click(&view, "SpeedButton1");
    // No load manifest is found, so the list keeps the lines it already showed.
    EXPECT_EQ(list->topLevelItemCount(), 2);
}

// ---- the seal form -----------------------------------------------------------------------------

TEST_F(ConvalidadaDb, TheSealFormConfirmsEachSealThatDiffers) {
    listatest::Objetos& o = db_.objetos();
    o.linea.CargarPorNumero(Numero("MSCU", 1), manifest_);
    app::TfrmCambioPrecinto form(o.linea);
    EXPECT_EQ(form.windowTitle().toStdString(), "Cambio Precinto");
    // " s1 " is trimmed and upper-cased before the comparison, so it matches S1 and no question is
    // asked.
    apptest::Type(&form, "edtPrecinto1", " s1 ");
    apptest::Type(&form, "edtPrecinto2", "S2");
    form.VerificarPrecintos();
    EXPECT_EQ(form.ModalResult(), app::mrOk);
    EXPECT_TRUE(boxes_.Texts().empty());

    apptest::Type(&form, "edtPrecinto1", "X1");
    apptest::Type(&form, "edtPrecinto2", "X2");
    // Answers are used one per question, in order. No on seal 1 stops there with the focus on seal
    // 1, and seal 2 is not asked about.
    boxes_.boxes().QueueAnswer(false);
    form.VerificarPrecintos();
    EXPECT_EQ(form.ModalResult(), app::mrNone);
    EXPECT_EQ(form.focusWidget()->objectName().toStdString(), "edtPrecinto1");
    // Yes on seal 1 and No on seal 2 leaves the focus on seal 2 and keeps the dialog open.
    boxes_.boxes().QueueAnswer(true);
    boxes_.boxes().QueueAnswer(false);
    form.VerificarPrecintos();
    EXPECT_EQ(form.ModalResult(), app::mrNone);
    EXPECT_EQ(form.focusWidget()->objectName().toStdString(), "edtPrecinto2");
    boxes_.boxes().QueueAnswer(true);
    boxes_.boxes().QueueAnswer(true);
    form.VerificarPrecintos();
    EXPECT_EQ(form.ModalResult(), app::mrOk);
    // Five questions in all: one from the first No, two from Yes then No, and two from Yes then
    // Yes.
    EXPECT_EQ(boxes_.Texts(),
              (std::vector<std::string>{"El precinto 1 es diferente al cargado anteriormente, ¿desea cambiarlo?",
                                        "El precinto 1 es diferente al cargado anteriormente, ¿desea cambiarlo?",
                                        "El precinto 2 es diferente al cargado anteriormente, ¿desea cambiarlo?",
                                        "El precinto 1 es diferente al cargado anteriormente, ¿desea cambiarlo?",
                                        "El precinto 2 es diferente al cargado anteriormente, ¿desea cambiarlo?"}));
}

}  // namespace
