// The container list editor and the container line dialog as the operator drives them.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ListaDescargaDb.h"
#include "app/Dialogs.h"
#include "app/FormLineaDescarga.h"
#include "app/FormListaDescarga.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaGuardada.h"
#include "foundation/DBobj.h"
#include "platform/Shell.h"

namespace {

namespace fs = std::filesystem;
using app::TfrmLineaDescarga;
using app::TfrmListaDescarga;

const std::string kVessel = "MSC ALBA";
const std::string kVoyage = "124E";

// A control of a form by its name.
template <class T>
T* Control(const QWidget* form, const char* name) {
    // findChild searches the whole tree under the form by object name. A missing control records a
    // failure that names it, but the helper still hands back the null to the caller.
    T* control = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Chooses the item of that text in a combo box as the operator does.
void Choose(QComboBox* combo, const std::string& text) {
    // findText gives -1 when no item has that text, and ASSERT_GE then returns from this void
    // helper with the combo unchanged. setCurrentIndex alone does not emit activated, which Qt
    // keeps for a user's choice. Emitting it by hand runs the form's handlers as an operator's
    // pick would.
    const int index = combo->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Reads the text of one cell of a top-level row. The row must exist, since topLevelItem returns
// null past the last row.
std::string Cell(QTreeWidget* list, int row, int column) {
    return list->topLevelItem(row)->text(column).toStdString();
}

// Collects the first column of every top-level row in order, which is the column captioned
// "Contenedor".
std::vector<std::string> Captions(QTreeWidget* list) {
    std::vector<std::string> captions;
    for (int r = 0; r < list->topLevelItemCount(); ++r) captions.push_back(Cell(list, r, 0));
    return captions;
}

// Builds one CRLF-terminated line of sixteen tab-separated fields, with type 22G1, weights 12500
// and 2300, seals S1 and S2, and "NO" last. Only the number, the three ports and the IMO text
// vary. For example, ("TGHU0000013", "UY MVD", "BR SSZ", "AR BUE", "1203") puts the number second,
// the ports in fields eleven to thirteen and 1203 in the fourteenth.
std::string ClipboardLine(const std::string& number, const std::string& pol, const std::string& pod,
                          const std::string& fdest, const std::string& imo = "") {
    return "1\t" + number + "\t22G1\t12500\t2300\tS1\tS2\tCONSIG\tMSC\t\t" + pol + "\t" + pod + "\t" + fdest +
           "\t" + imo + "\tOBS\tNO\r\n";
}

class FormListaDescargaTest : public ::testing::Test {
protected:
    // Order matters here: the runner and TMPDIR are replaced before the form exists, and the rows
    // are inserted before the form is built from the database.
    void SetUp() override {
        apptest::Application();
        // SetProcessRunner returns the runner it replaces, kept for TearDown. The scripted runner
        // records each process the form starts, which the tests read back through started().
        previousRunner_ = platform::SetProcessRunner(runner_);
        // TMPDIR is saved and pointed into the sandbox, so the logcnt.txt the form writes lands
        // where the port tests read it.
        const char* tmp = std::getenv("TMPDIR");
        if (tmp) previousTmp_ = tmp;
        ::setenv("TMPDIR", (db_.sandbox().dir() + "/tmp").c_str(), 1);
        fs::create_directories(db_.sandbox().dir() + "/tmp");
        // A second manifest of the same vessel under voyage 125W can be chosen in the selector.
        // The Buscar test shows that a save after choosing it reports "No se pudo cargar
        // manifiesto".
        manifest_ = db_.AddManifest(kVessel, kVoyage, 0, 7);
        db_.AddManifest(kVessel, "125W", 1, 7);
        // Row 1 has indicador 1, so it loads into the full list, with oversize set, IMO class '3',
        // an empty IMO code and Booking 4. A save stores Booking 0, so a surviving Booking = 4 is
        // how several tests tell that nothing was written.
        db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, pol, pod, fdest, "
                 "sobredimension, imo, CodigoImo, Booking) values (1, " + std::to_string(manifest_) +
                 ", 'MSCU-123456-6', 1, '22G1', 12500, 'UY MVD', 'BR SSZ', 'AR BUE', 1, '3', '', 4)");
        // Row 2 has indicador 0, so it loads into the empty list. It has no IMO data and an empty
        // final destination.
        db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, pol, pod, fdest) "
                 "values (2, " + std::to_string(manifest_) + ", 'CSQU-305438-3', 0, '45G1', 3900, 'UY MVD', 'UY MVD', '')");
        form_ = std::make_unique<TfrmListaDescarga>(Objetos());
    }

    // Reverses SetUp: the form goes first, then the previous runner and TMPDIR come back. The
    // clipboard is cleared so one test's text cannot reach the next paste.
    void TearDown() override {
        form_.reset();
        platform::SetProcessRunner(previousRunner_);
        // An empty saved value means TMPDIR was unset, or set to empty, before the test; either
        // way it is unset afterwards.
        if (previousTmp_.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", previousTmp_.c_str(), 1);
        }
        QGuiApplication::clipboard()->clear();
    }

    // Hands the sandbox database's objects to the editor in the field order ObjetosEditor takes.
    app::ObjetosEditor Objetos() {
        listatest::Objetos& o = db_.objetos();
        return app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri};
    }

    // Chooses vessel, voyage and type in that order, each through an activated signal. Any of
    // these choices clears the loaded state, so Buscar must follow.
    void Select(const std::string& voyage, const std::string& type) {
        Choose(Control<QComboBox>(form_.get(), "cboNombreBarco"), kVessel);
        Choose(Control<QComboBox>(form_.get(), "cboViaje"), voyage);
        Choose(Control<QComboBox>(form_.get(), "tipo"), type);
    }

    void Buscar(const std::string& voyage = kVoyage, const std::string& type = "DESCARGA") {
        Select(voyage, type);
        // SpeedButton1 is the button that loads both lists for the current selection.
        Control<QPushButton>(form_.get(), "SpeedButton1")->click();
    }

    // Presses "Aceptar" without showing the dialog: the modal result tells whether it closes.
    int Aceptar() {
        // The result is reset first so that a result left by an earlier press cannot pass for this
        // one. mrNone afterwards means the form stayed open.
        form_->SetModalResult(app::mrNone);
        Control<QPushButton>(form_.get(), "BitBtn1")->click();
        return form_->ModalResult();
    }

    // Members are destroyed in reverse order, so form_, declared last, would go before the
    // database and the boxes even without TearDown.
    listatest::ListaDb db_;
    int manifest_ = 0;
    // Records every message box the form shows and answers confirmations from a queue of scripted
    // replies.
    apptest::ScriptedBoxes boxes_;
    std::shared_ptr<platform::ScriptedProcessRunner> runner_ = std::make_shared<platform::ScriptedProcessRunner>();
    std::shared_ptr<platform::ProcessRunner> previousRunner_;
    std::string previousTmp_;
    std::unique_ptr<TfrmListaDescarga> form_;
};

TEST_F(FormListaDescargaTest, FormAndMenus) {
    EXPECT_EQ(form_->windowTitle().toStdString(), "Lista de Descarga");
    EXPECT_EQ(Control<QTabWidget>(form_.get(), "PageControl1")->tabText(0).toStdString(), "Contenedores Cargados");
    EXPECT_EQ(Control<QTabWidget>(form_.get(), "PageControl1")->tabText(1).toStdString(), "Contenedores Vacios");
    EXPECT_EQ(Control<QTreeWidget>(form_.get(), "lvContenedores")->columnCount(), 16);
    EXPECT_EQ(Control<QTreeWidget>(form_.get(), "lvContenedores")->headerItem()->text(15).toStdString(), "Sobredimension");
    EXPECT_EQ(Control<QTreeWidget>(form_.get(), "lvContenedores")->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Control<QComboBox>(form_.get(), "cboNombreBarco")->count(), 1);
    EXPECT_EQ(Control<QComboBox>(form_.get(), "cboNombreBarco")->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>(form_.get(), "tipo")->count(), 2);
    // Suffix 1 marks the full list's menu (lvContenedores) and suffix 2 the empty list's
    // (lvVacios), as the Click handlers used below show. Both menus carry the same six actions in
    // the same order.
    for (auto [menu, suffix] : {std::pair{form_->PopupMenu1, "1"}, std::pair{form_->popVacios, "2"}}) {
        std::vector<std::string> items;
        for (QAction* action : menu->actions()) items.push_back(action->objectName().toStdString() + "=" + action->text().toStdString());
        const std::string s = suffix;
        EXPECT_EQ(items, (std::vector<std::string>{"Pegar" + s + "=Pegar", "AgregarLinea" + s + "=Agregar Linea",
                                                   "PegarAdicional" + s + "=Pegar Adicional",
                                                   "PegarModificaciones" + s + "=Pegar Modificaciones",
                                                   "Modificar" + s + "=Modificar", "Eliminar" + s + "=Eliminar"}));
    }
}

// Both lists: the sixteen column captions and their widths (in the original's pixels, scaled to
// the font in use, never narrower than the caption); the empty list's "CodIMO" is narrower.
TEST_F(FormListaDescargaTest, ListColumnsCaptionsAndWidths) {
    // full is the width on lvContenedores and empty the width on lvVacios; only "CodIMO" differs,
    // 55 against 50.
    struct Column {
        const char* caption;
        int full;
        int empty;
    };
    const std::vector<Column> columns{
        {"Contenedor", 110, 110}, {"Tipo", 60, 60},          {"Peso", 60, 60},
        {"Tara", 60, 60},         {"Precinto", 80, 80},      {"Precinto 2", 80, 80},
        {"Consignatario", 100, 100}, {"Linea", 50, 50},      {"Oper", 50, 50},
        {"P.O.L", 70, 70},        {"P.O.D", 70, 70},         {"F.DEST", 70, 70},
        {"IMO", 50, 50},          {"CodIMO", 55, 50},        {"Observaciones", 180, 180},
        {"Sobredimension", 50, 50}};
    for (const char* name : {"lvContenedores", "lvVacios"}) {
        QTreeWidget* list = Control<QTreeWidget>(form_.get(), name);
        ASSERT_EQ(list->columnCount(), 16) << name;
        const bool full = std::string(name) == "lvContenedores";
        for (int c = 0; c < 16; ++c) {
            const Column& want = columns[static_cast<std::size_t>(c)];
            EXPECT_EQ(list->headerItem()->text(c).toStdString(), want.caption) << name << " " << c;
            // The expected width is whichever is larger, the scaled pixel width or the header's
            // size hint. So a long caption such as "Sobredimension" can widen its column past the
            // scaled 50.
            EXPECT_EQ(list->columnWidth(c), std::max(app::ScaledWidth(list, full ? want.full : want.empty),
                                                     list->header()->sectionSizeHint(c)))
                << name << " " << want.caption;
        }
    }
}

// Rows whose dangerous-goods class or code is unknown are painted yellow; the others are not.
TEST_F(FormListaDescargaTest, RowsWithAnUnknownCodeArePaintedYellow) {
    Buscar();
    // The form must be shown so the lists get geometry and paint. processEvents then lets the tab
    // switch lay out before the viewport is grabbed.
    form_->show();
    for (auto [name, yellow] : {std::pair{"lvContenedores", true}, std::pair{"lvVacios", false}}) {
        QTreeWidget* list = Control<QTreeWidget>(form_.get(), name);
        Control<QTabWidget>(form_.get(), "PageControl1")->setCurrentWidget(list->parentWidget());
        QCoreApplication::processEvents();
        const QImage image = list->viewport()->grab().toImage();
        // Sampling the centre of the empty "Oper" cell reads the row's background with no glyph in
        // the way. Row 0 of the full list is the loaded row with class '3' and no code, hence
        // yellow.
        const QRect cell = list->visualRect(list->model()->index(0, 8));  // "Oper": no text
        const QColor color = image.pixelColor(cell.center());
        EXPECT_EQ(color == app::WarningRowColor(), yellow) << name << " " << color.name().toStdString();
    }
}

TEST_F(FormListaDescargaTest, BuscarFillsBothListsAndSelectorChangesNeedItAgain) {
    // Before any Buscar a press of Aceptar is refused with a box, and nothing is saved.
    EXPECT_EQ(Aceptar(), app::mrNone);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se ha cargado barco"});

    Buscar();
    EXPECT_TRUE(form_->ListaCargada());
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"MSCU-123456-6"});
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvVacios")), std::vector<std::string>{"CSQU-305438-3"});
    EXPECT_EQ(Cell(Control<QTreeWidget>(form_.get(), "lvContenedores"), 0, 2), "12500");
    // Only the bit for right alignment is compared, so vertical alignment flags do not matter.
    EXPECT_EQ(Control<QTreeWidget>(form_.get(), "lvContenedores")->topLevelItem(0)->textAlignment(2) & Qt::AlignRight, Qt::AlignRight);
    // The stored sobredimension 1 shows as "SI", and the class without a code gives the row the
    // incorrect-IMO image.
    EXPECT_EQ(Cell(Control<QTreeWidget>(form_.get(), "lvContenedores"), 0, 15), "SI");
    EXPECT_EQ(app::RowImageIndex(Control<QTreeWidget>(form_.get(), "lvContenedores"), 0), app::kImagenImoIncorrecto);

    // Any of the three selectors changed: the lists must be loaded again before a save.
    Choose(Control<QComboBox>(form_.get(), "cboNombreBarco"), kVessel);
    EXPECT_FALSE(form_->ListaCargada());
    Buscar();
    Choose(Control<QComboBox>(form_.get(), "cboViaje"), kVoyage);
    EXPECT_FALSE(form_->ListaCargada());
    Buscar();
    Choose(Control<QComboBox>(form_.get(), "tipo"), "CARGA");
    EXPECT_FALSE(form_->ListaCargada());
    // Clearing the recorded boxes lets the next check see only the box of this press.
    boxes_.boxes().Clear();
    EXPECT_EQ(Aceptar(), app::mrNone);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se ha cargado barco"});

    // A selection without a manifest leaves the lists as they were but counts as loaded.
    Buscar("125W", "DESCARGA");
    EXPECT_TRUE(form_->ListaCargada());
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"MSCU-123456-6"});
    boxes_.boxes().Clear();
    EXPECT_EQ(Aceptar(), app::mrNone);  // kept open: the edits are not thrown away
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"No se pudo cargar manifiesto"});
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"MSCU-123456-6"});
    // Both stored lines are still there: the failed save deleted nothing.
    EXPECT_EQ(db_.Count("from cntdescarga"), 2);
}

TEST_F(FormListaDescargaTest, PasteFromTheClipboardIntoTheListWhoseMenuWasUsed) {
    Buscar();
    QGuiApplication::clipboard()->clear();
    form_->Pegar1Click();  // no text: nothing happens
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"MSCU-123456-6"});

    // Pegar2Click replaces the empty list's rows with the clipboard's. The loaded CSQU row
    // therefore goes, and the numbers gain their hyphens.
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        ClipboardLine("TGHU0000013", "UY MVD", "BR SSZ", "AR BUE", "1203") +
        ClipboardLine("HLXU1111119", "UY MVD", "BR SSZ", "", "CLASE 3")));
    form_->Pegar2Click();
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"MSCU-123456-6"});
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvVacios")), (std::vector<std::string>{"TGHU-000001-3", "HLXU-111111-9"}));
    // The pasted weight 12500 is shown padded to a fixed width with three decimals.
    EXPECT_EQ(Cell(Control<QTreeWidget>(form_.get(), "lvVacios"), 0, 2), "      12500.000");
    EXPECT_EQ(Cell(Control<QTreeWidget>(form_.get(), "lvVacios"), 0, 13), "1203");
    // The second line's IMO text "CLASE 3" has no code, so that row gets the incorrect-IMO image.
    EXPECT_EQ(app::RowImageIndex(Control<QTreeWidget>(form_.get(), "lvVacios"), 1), app::kImagenImoIncorrecto);
    // The weight cells keep the pasted text but are drawn without its leading blanks.
    for (int column : {2, 3}) {
        QTreeWidget* vacios = Control<QTreeWidget>(form_.get(), "lvVacios");
        const QModelIndex weight = vacios->model()->index(0, column);
        QStyleOptionViewItem option;
        option.initFrom(vacios);
        QStyledItemDelegate plain;
        // Compares the list's own delegate with a plain QStyledItemDelegate on the same cell: the
        // narrower hint shows the leading blanks are not measured.
        EXPECT_LT(vacios->itemDelegateForIndex(weight)->sizeHint(option, weight).width(),
                  plain.sizeHint(option, weight).width())
            << column;
    }

    // "Pegar Adicional" appends to the full list, after its loaded row, without touching it.
    form_->PegarAdicional1Click();  // the numbers take their hyphens
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")),
              (std::vector<std::string>{"MSCU-123456-6", "TGHU-000001-3", "HLXU-111111-9"}));
    // Both numbers match rows already in the list, so the row count stays at three.
    form_->PegarModificaciones1Click();  // the numbers without hyphens find those rows
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")),
              (std::vector<std::string>{"MSCU-123456-6", "TGHU-000001-3", "HLXU-111111-9"}));
    // No box so far: every pasted number passed its check digit.
    EXPECT_TRUE(boxes_.Texts().empty());

    // A number whose check digit fails is asked about in a box with the information icon.
    QGuiApplication::clipboard()->setText(QString::fromStdString(ClipboardLine("MSCU1234567", "UY MVD", "BR SSZ", "")));
    // The queued Yes answers the check-digit question. Pegar1Click replaces the whole full list,
    // so only the doubtful row is left, kept without hyphens.
    boxes_.boxes().QueueAnswer(true);
    form_->Pegar1Click();
    ASSERT_EQ(boxes_.boxes().shown().size(), 1u);
    EXPECT_EQ(boxes_.boxes().shown()[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"MSCU1234567"});
}

TEST_F(FormListaDescargaTest, AceptarSavesBothListsAndCloses) {
    Buscar();
    QGuiApplication::clipboard()->setText(QString::fromStdString(ClipboardLine("TGHU0000013", "UY MVD", "BR SSZ", "AR BUE")));
    // Appends one row to the empty list, so the save has three rows to store, two from the empty
    // list and one from the full list.
    form_->PegarAdicional2Click();
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_TRUE(boxes_.Texts().empty());
    // Each row is stored with the indicador of its list, 1 for full and 0 for empty, and Booking
    // 0, including row 1 that had Booking 4.
    EXPECT_EQ(db_.Column("select numero || ':' || indicador || ':' || Booking from cntdescarga order by numero"),
              (std::vector<std::string>{"CSQU-305438-3:0:0", "MSCU-123456-6:1:0", "TGHU-000001-3:0:0"}));
    EXPECT_EQ(db_.Count("from cntmaestro where armador = 7"), 3);
    // No process was started: with all ports known, no log is opened.
    EXPECT_TRUE(runner_->started().empty());
}

// The save keeps one line per number: repeated numbers are asked about first, No keeps every row.
TEST_F(FormListaDescargaTest, RepeatedNumbersAreAskedAboutBeforeTheSave) {
    Buscar();
    // "mscu-123456-6" matches the loaded MSCU-123456-6 of the full list once upper-cased, and
    // TGHU0000013 is pasted twice, which gives two repeated numbers across the lists.
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        ClipboardLine("mscu-123456-6", "UY MVD", "BR SSZ", "AR BUE") + ClipboardLine("TGHU0000013", "UY MVD", "BR SSZ", "") +
        ClipboardLine("TGHU0000013", "UY MVD", "BR SSZ", "")));
    form_->PegarAdicional2Click();
    // The scripted boxes have no queued answer here, and the test expects the No outcome: the
    // dialog stays open.
    EXPECT_EQ(Aceptar(), app::mrNone);  // answered No
    ASSERT_EQ(boxes_.boxes().shown().size(), 1u);
    EXPECT_EQ(boxes_.boxes().shown()[0].kind, platform::MessageKind::Confirmation);
    // Each repeated number is named once, in its hyphenated form.
    EXPECT_EQ(boxes_.Texts()[0], "Estos contenedores figuran más de una vez en las listas: MSCU-123456-6, TGHU-000001-3.\n"
                                 "Al grabar queda una sola línea de cada uno, con los datos de la última.\n\n¿Desea grabar?");
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvVacios")),
              (std::vector<std::string>{"CSQU-305438-3", "MSCU-123456-6", "TGHU-000001-3", "TGHU-000001-3"}));
    EXPECT_EQ(db_.Count("from cntdescarga where Booking = 4"), 1);  // nothing written

    boxes_.boxes().Clear();
    boxes_.boxes().QueueAnswer(true);
    // With Yes, MSCU-123456-6 ends with indicador 0: its last row is the one pasted into the empty
    // list, as the question announced.
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(db_.Column("select numero || ':' || indicador from cntdescarga order by numero"),
              (std::vector<std::string>{"CSQU-305438-3:0", "MSCU-123456-6:0", "TGHU-000001-3:0"}));
}

// A row whose number a line of the manifest outside the lists holds (an `indicador` other than
// 0 and 1) is asked about in the same question; No keeps the dialog open and writes nothing, Sí
// replaces that line with the row.
// The line outside the lists as other software stored it: with the hyphens of its number, or
// (older lines) without them. "Pegar Adicional" gives the row the form with hyphens either way.
class LineaFueraDeListasTest : public FormListaDescargaTest, public ::testing::WithParamInterface<const char*> {};

// Runs the test once with the stored number hyphenated and once without, naming the two cases by
// index.
INSTANTIATE_TEST_SUITE_P(ComoSeGuardo, LineaFueraDeListasTest, ::testing::Values("TGHU-000001-3", "TGHU0000013"),
                         [](const ::testing::TestParamInfo<const char*>& stored) {
                             return std::string(stored.index == 0 ? "ConGuiones" : "SinGuiones");
                         });

TEST_P(LineaFueraDeListasTest, ARowOfTheNumberOfALineOutsideTheListsIsAskedAbout) {
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano) values (3, " +
             std::to_string(manifest_) + ", '" + GetParam() + "', 2, '22G1')");
    Buscar();
    QGuiApplication::clipboard()->setText(QString::fromStdString(ClipboardLine("tghu0000013", "UY MVD", "BR SSZ", "")));
    form_->PegarAdicional2Click();
    EXPECT_EQ(Aceptar(), app::mrNone);  // answered No
    ASSERT_EQ(boxes_.boxes().shown().size(), 1u);
    EXPECT_EQ(boxes_.boxes().shown()[0].kind, platform::MessageKind::Confirmation);
    EXPECT_EQ(boxes_.Texts()[0], "Estos contenedores tienen en el manifiesto una línea que las listas no muestran: "
                                 "TGHU-000001-3.\nAl grabar, esa línea se reemplaza por la fila de la lista.\n\n"
                                 "¿Desea grabar?");
    EXPECT_EQ(db_.Column("select id || ':' || numero || ':' || indicador from cntdescarga order by id"),
              (std::vector<std::string>{"1:MSCU-123456-6:1", "2:CSQU-305438-3:0", std::string("3:") + GetParam() + ":2"}));

    boxes_.boxes().Clear();
    boxes_.boxes().QueueAnswer(true);
    EXPECT_EQ(Aceptar(), app::mrOk);
    // Only the one question of this press was recorded, since the boxes were cleared just before.
    EXPECT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(db_.Column("select numero || ':' || indicador from cntdescarga order by numero"),
              (std::vector<std::string>{"CSQU-305438-3:0", "MSCU-123456-6:1", "TGHU-000001-3:0"}));
}

// "Pegar Adicional" of a clipboard whose lines have a blank number field gives rows without a
// number; the manifest holds lines outside the lists without a number, one with a booking
// assignment and seals. "Aceptar" asks nothing, stores each row as a line of its own and leaves
// those lines as they were.
TEST_F(FormListaDescargaTest, RowsAndLinesWithoutANumberAreNotAskedAbout) {
    const std::string m = std::to_string(manifest_);
    db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, precinto01, Booking, numerado) "
             "values (3, " + m + ", NULL, 2, '22G1', 'S3', 8, 1), (4, " + m + ", '', NULL, '45G1', 'S4', 9, 1)");
    // Selects the lines outside the lists, a NULL indicador included, since "not in" alone would
    // drop the NULL.
    const std::string outside = "select id || ':' || ifnull(numero, 'NULL') || ':' || ifnull(indicador, 'NULL') || "
                                "':' || precinto01 || ':' || Booking || ':' || numerado from cntdescarga "
                                "where indicador is null or indicador not in (0, 1) "
                                "order by id";
    const std::vector<std::string> before = db_.Column(outside);
    ASSERT_EQ(before, (std::vector<std::string>{"3:NULL:2:S3:8:1", "4::NULL:S4:9:1"}));
    Buscar();
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(ClipboardLine("", "UY MVD", "BR SSZ", "") + ClipboardLine("  ", "UY MVD", "BR SSZ", "")));
    form_->PegarAdicional1Click();
    ASSERT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")),
              (std::vector<std::string>{"MSCU-123456-6", "", "  "}));

    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
    EXPECT_EQ(db_.Column(outside), before);
    // Both rows without a number are stored with indicador 1. Ordering by id puts the full list's
    // rows ahead of the empty list's CSQU row.
    EXPECT_EQ(db_.Column("select numero || ':' || indicador from cntdescarga where indicador in (0, 1) order by id"),
              (std::vector<std::string>{"MSCU-123456-6:1", ":1", "  :1", "CSQU-305438-3:0"}));
}

// Another workstation stored the manifest's lines after "Buscar": "Aceptar" asks before it
// replaces them; No keeps the dialog open with the operator's rows and the other's lines stored.
TEST_F(FormListaDescargaTest, AceptarAsksBeforeReplacingLinesStoredMeanwhile) {
    Buscar();
    // Changes a stored line after the lists were loaded, as a save from elsewhere would.
    db_.Exec("update cntdescarga set precinto01 = 'OTRO' where id = 2");
    EXPECT_EQ(Aceptar(), app::mrNone);
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(boxes_.Texts()[0], app::kPreguntaListaCambiada);
    EXPECT_EQ(db_.Column("select id || ':' || ifnull(precinto01, '') from cntdescarga order by id"),
              (std::vector<std::string>{"1:", "2:OTRO"}));
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvVacios")), std::vector<std::string>{"CSQU-305438-3"});

    // With Yes, the operator's rows overwrite the line, and CSQU's seal goes back to empty. Two
    // boxes in all: the earlier question and this one.
    boxes_.boxes().QueueAnswer(true);
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(boxes_.Texts().size(), 2u);
    EXPECT_EQ(db_.Column("select numero || ':' || ifnull(precinto01, '') from cntdescarga order by numero"),
              (std::vector<std::string>{"CSQU-305438-3:", "MSCU-123456-6:"}));

    // Loaded again, the list saves without a question.
    Buscar();
    EXPECT_EQ(Aceptar(), app::mrOk);
    EXPECT_EQ(boxes_.Texts().size(), 2u);
}

TEST_F(FormListaDescargaTest, UnknownPortsAreListedInLogcntAndOpened) {
    Buscar();
    // TGHU has an empty loading port, an unknown destination and a final destination padded with
    // blanks, which gives three log lines. The HLXU line's ports are known and log nothing.
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        ClipboardLine("TGHU0000013", "", "XX XXX", " ZZ ZZZ ") + ClipboardLine("HLXU1111119", "UY MVD", "BR SSZ", "")));
    form_->PegarAdicional1Click();
    EXPECT_EQ(Aceptar(), app::mrNone);
    const std::string path = db_.sandbox().dir() + "/tmp/logcnt.txt";
    std::ifstream in(path, std::ios::binary);
    // The file is read whole in binary, so the CRLF endings are compared as written.
    std::string text(static_cast<std::size_t>(fs::file_size(path)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    EXPECT_EQ(text,
              "Contenedor: TGHU-000001-3 Puerto de Carga Invalido\r\n"
              "Contenedor: TGHU-000001-3 Puerto de Destino Invalido\r\n"
              "Contenedor: TGHU-000001-3 Puerto de Destino Final Invalido\r\n");
    ASSERT_EQ(runner_->started().size(), 1u);
    // The form starts a single process whose last argument is the log's path, so the operator sees
    // the list.
    EXPECT_EQ(runner_->started()[0].arguments.back(), path);
    EXPECT_EQ(db_.Count("from cntdescarga where Booking = 4"), 1);  // nothing written
}

// "Aceptar" asks the customs master about each place once, however many rows carry it and the
// save's second look at F.DEST included, and lists the places it does not hold as before. The
// next "Aceptar" asks again: a place the customs master gained meanwhile is known then.
TEST_F(FormListaDescargaTest, AceptarAsksTheCustomsMasterOncePerPlace) {
    Buscar();  // the loaded rows carry UY MVD, BR SSZ and AR BUE
    std::string text;
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        const std::string number = listatest::Numero("TGHU", i);
        // Even rows carry " AR BUE " with blanks, which count as the known AR BUE. Odd rows carry
        // the unknown ZZ ZZZ, so their expected log gains a final-destination line.
        text += ClipboardLine(number, "XX XXX", "BR SSZ", i % 2 == 0 ? " AR BUE " : "ZZ ZZZ");
        expected += "Contenedor: " + number + " Puerto de Carga Invalido\r\n";
        if (i % 2 == 1) expected += "Contenedor: " + number + " Puerto de Destino Final Invalido\r\n";
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    form_->PegarAdicional1Click();

    std::vector<std::string> asked;
    platform::odbc::Connection& customs = *foundation::DBAduana()->Connection();
    // The observer records every statement run on the customs connection, so each lookup of a
    // place can be counted.
    customs.SetStatementObserver([&asked](const std::string& sql) { asked.push_back(sql); });
    // Counts the statements that query dua00132 for that exact pais and lugar.
    const auto askedAbout = [&asked](const std::string& pais, const std::string& lugar) {
        return std::count_if(asked.begin(), asked.end(), [&](const std::string& sql) {
            return sql.find("dua00132") != std::string::npos && sql.find("pais = '" + pais + "'") != std::string::npos &&
                   sql.find("lugar = '" + lugar + "'") != std::string::npos;
        });
    };
    // Five distinct places in all: three from the loaded rows and two pasted, although six rows
    // carry XX XXX.
    const std::vector<std::pair<std::string, std::string>> places{
        {"UY", "MVD"}, {"BR", "SSZ"}, {"AR", "BUE"}, {"XX", "XXX"}, {"ZZ", "ZZZ"}};

    EXPECT_EQ(Aceptar(), app::mrNone);
    const std::string path = db_.sandbox().dir() + "/tmp/logcnt.txt";
    {
        std::ifstream in(path, std::ios::binary);
        std::string written(static_cast<std::size_t>(fs::file_size(path)), '\0');
        in.read(written.data(), static_cast<std::streamsize>(written.size()));
        EXPECT_EQ(written, expected);
    }
    // Five statements for five places shows that no place was looked up twice within the press.
    EXPECT_EQ(asked.size(), places.size());
    for (const auto& [pais, lugar] : places) EXPECT_EQ(askedAbout(pais, lugar), 1) << pais << " " << lugar;

    // Makes both unknown places known in the customs master, so the second press must find them.
    customs.Execute("insert into dua00132 (pais, lugar, nombre) values ('XX', 'XXX', 'PRUEBA')");
    customs.Execute("insert into dua00132 (pais, lugar, nombre) values ('ZZ', 'ZZZ', 'PRUEBA')");
    asked.clear();
    EXPECT_EQ(Aceptar(), app::mrOk);
    customs.SetStatementObserver({});
    // Each place is looked up once again, so no answer was kept from the earlier press.
    EXPECT_EQ(asked.size(), places.size());
    for (const auto& [pais, lugar] : places) EXPECT_EQ(askedAbout(pais, lugar), 1) << pais << " " << lugar;
    std::vector<std::string> stored;
    for (int i = 0; i < 6; ++i) {
        // The final destination is stored trimmed: " AR BUE " becomes "AR BUE".
        stored.push_back(listatest::Numero("TGHU", i) + ":XX XXX:" + (i % 2 == 0 ? "AR BUE" : "ZZ ZZZ") + ":1");
    }
    EXPECT_EQ(db_.Column("select numero || ':' || pol || ':' || fdest || ':' || transito from cntdescarga "
                         "where numero like 'TGHU%' order by numero"),
              stored);
}

TEST_F(FormListaDescargaTest, AFailingSaveIsShownRolledBackAndTheRowsStay) {
    Buscar();
    // The trigger aborts any update that would write CSQU-305438-3, so the save fails partway,
    // when it reaches the empty list's row.
    db_.Exec("create trigger refuse before update on cntdescarga when new.numero = 'CSQU-305438-3' "
             "begin select raise(abort, 'refused'); end");
    EXPECT_EQ(Aceptar(), app::mrNone);
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    // The box carries the database's own message.
    EXPECT_NE(boxes_.Texts()[0].find("refused"), std::string::npos);
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvVacios")), std::vector<std::string>{"CSQU-305438-3"});
    // Row 1 still has Booking 4, which a save would have set to 0, so the whole save was rolled
    // back.
    EXPECT_EQ(db_.Column("select id || ':' || ifnull(Booking, '-') from cntdescarga order by id"),
              (std::vector<std::string>{"1:4", "2:-"}));
}

TEST_F(FormListaDescargaTest, EliminarDeletesTheSelectedRowsOnly) {
    // No Buscar first: pasting into an unloaded list is allowed.
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        ClipboardLine("A", "", "", "") + ClipboardLine("B", "", "", "") + ClipboardLine("C", "", "", "")));
    form_->PegarAdicional1Click();
    form_->Eliminar1Click();  // no selection
    EXPECT_EQ(Control<QTreeWidget>(form_.get(), "lvContenedores")->topLevelItemCount(), 3);
    Control<QTreeWidget>(form_.get(), "lvContenedores")->topLevelItem(0)->setSelected(true);
    Control<QTreeWidget>(form_.get(), "lvContenedores")->topLevelItem(2)->setSelected(true);
    // The selection lies in the full list, so the empty list's "Eliminar" removes nothing.
    form_->Eliminar2Click();  // the other list's menu
    EXPECT_EQ(Control<QTreeWidget>(form_.get(), "lvContenedores")->topLevelItemCount(), 3);
    form_->Eliminar1Click();
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"B"});
}

TEST_F(FormListaDescargaTest, AgregarLineaAppendsWhatTheDialogAccepted) {
    Buscar();
    // DriveModal runs the callback once the modal dialog appears. The returned driver must stay
    // alive until the dialog has run.
    auto driver = apptest::DriveModal({[](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmLineaDescarga*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Agregar Linea");
        // The default type does not show the oversize box.
        EXPECT_FALSE(Control<QCheckBox>(dialog, "chkSobredimension")->isVisible());
        Control<QLineEdit>(dialog, "mskNumContenedor")->setText("tghu0000013");
        Choose(Control<QComboBox>(dialog, "cboTipoCNT"), "40FR");
        EXPECT_TRUE(Control<QCheckBox>(dialog, "chkSobredimension")->isVisible());
        Control<QCheckBox>(dialog, "chkSobredimension")->setChecked(true);
        // Going back to 22G1 hides the box but keeps its tick, which the saved row's "SI" below
        // shows.
        Choose(Control<QComboBox>(dialog, "cboTipoCNT"), "22G1");
        EXPECT_FALSE(Control<QCheckBox>(dialog, "chkSobredimension")->isVisible());
        Control<QLineEdit>(dialog, "edtPrecinto1")->setText("abc");
        // POL is trimmed and split after its country code: " UYMVD " becomes "UY MVD".
        Control<QLineEdit>(dialog, "edtPOL")->setText(" UYMVD ");
        Control<QLineEdit>(dialog, "edtPOD")->setText("BRSSZ");
        Control<QLineEdit>(dialog, "edtFDEST")->setText("ar bue");
        Control<QLineEdit>(dialog, "edtIMO")->setText("3");
        Control<QPushButton>(dialog, "BitBtn1")->click();
    }});
    form_->AgregarLinea2Click();
    ASSERT_EQ(Control<QTreeWidget>(form_.get(), "lvVacios")->topLevelItemCount(), 2);
    QTreeWidget* list = Control<QTreeWidget>(form_.get(), "lvVacios");
    EXPECT_EQ(Cell(list, 1, 0), "TGHU-000001-3");
    EXPECT_EQ(Cell(list, 1, 1), "22G1");
    // The seal typed "abc" is stored upper-cased when a line is added.
    EXPECT_EQ(Cell(list, 1, 4), "ABC");
    EXPECT_EQ(Cell(list, 1, 9), "UY MVD");
    EXPECT_EQ(Cell(list, 1, 10), "BR SSZ");
    EXPECT_EQ(Cell(list, 1, 11), "AR BUE");  // F.DEST upper-cased
    EXPECT_EQ(Cell(list, 1, 15), "SI");
    // IMO class "3" without a code gives the incorrect-IMO image.
    EXPECT_EQ(app::RowImageIndex(list, 1), app::kImagenImoIncorrecto);

    // BitBtn2 cancels, and a cancelled dialog adds no row.
    auto cancelDriver = apptest::DriveModal({[](QWidget* modal) { Control<QPushButton>(modal, "BitBtn2")->click(); }});
    form_->AgregarLinea2Click();
    EXPECT_EQ(Control<QTreeWidget>(form_.get(), "lvVacios")->topLevelItemCount(), 2);
}

// The weights of the full list stand right-aligned in every row, however the row came there
// (loaded, pasted, appended, changed, added with the line dialog); the empty list's do not.
TEST_F(FormListaDescargaTest, WeightsOfTheFullListStandRightAlignedInEveryRow) {
    QTreeWidget* full = Control<QTreeWidget>(form_.get(), "lvContenedores");
    QTreeWidget* empty = Control<QTreeWidget>(form_.get(), "lvVacios");
    // Per row: both weight cells right-aligned.
    const auto rightAligned = [](QTreeWidget* list) {
        std::vector<bool> rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = list->topLevelItem(r);
            rows.push_back((item->textAlignment(2) & Qt::AlignRight) != 0 && (item->textAlignment(3) & Qt::AlignRight) != 0);
        }
        return rows;
    };
    const auto addLine = [](const char* number) {
        return apptest::DriveModal({[number](QWidget* modal) {
            Control<QLineEdit>(modal, "mskNumContenedor")->setText(number);
            Choose(Control<QComboBox>(modal, "cboTipoCNT"), "22G1");
            Control<QLineEdit>(modal, "edtPOL")->setText("UYMVD");
            Control<QLineEdit>(modal, "edtPOD")->setText("BRSSZ");
            Control<QPushButton>(modal, "BitBtn1")->click();
        }});
    };
    EXPECT_NE(full->headerItem()->textAlignment(2) & Qt::AlignRight, 0);
    EXPECT_NE(full->headerItem()->textAlignment(3) & Qt::AlignRight, 0);
    EXPECT_EQ(empty->headerItem()->textAlignment(2) & Qt::AlignRight, 0);

    Buscar();
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        ClipboardLine("MSCU-123456-6", "UY MVD", "BR SSZ", "") + ClipboardLine("TGHU0000013", "UY MVD", "BR SSZ", "")));
    // MSCU-123456-6 matches the loaded row, which takes the pasted data; TGHU matches nothing and
    // is appended. Counts so far: full 2, empty 1.
    form_->PegarModificaciones1Click();  // the loaded row changed, one appended
    // Neither number is in the empty list, so both are appended beside CSQU, which makes 3 rows.
    form_->PegarModificaciones2Click();
    form_->PegarAdicional1Click();
    form_->PegarAdicional2Click();
    {
        auto driver = addLine("hlxu1111119");
        // With both pastes and one added line each, the lists reach 5 and 6 rows, the counts the
        // checks below expect.
        form_->AgregarLinea1Click();
    }
    {
        auto driver = addLine("hlxu1111119");
        form_->AgregarLinea2Click();
    }
    EXPECT_EQ(Cell(full, 0, 2), "      12500.000");  // changed by the paste
    EXPECT_EQ(Captions(full).back(), "HLXU-111111-9");
    EXPECT_EQ(rightAligned(full), std::vector<bool>(5, true));
    EXPECT_EQ(rightAligned(empty), std::vector<bool>(6, false));

    // Pegar replaces a list's rows with the clipboard's two lines, and the alignment rule still
    // holds for the new rows.
    form_->Pegar1Click();
    EXPECT_EQ(Captions(full), (std::vector<std::string>{"MSCU-123456-6", "TGHU-000001-3"}));
    EXPECT_EQ(rightAligned(full), std::vector<bool>(2, true));
    form_->Pegar2Click();
    EXPECT_EQ(rightAligned(empty), std::vector<bool>(2, false));
}

// The seed's container types include the terminal's own codes of special containers, whose
// oversize the line dialog asks for; the ISO codes do not show the box.
TEST_F(FormListaDescargaTest, SeedTypesOfSpecialContainersShowTheOversizeBox) {
    // The dialog is built and shown directly, since isVisible is false for any child of a hidden
    // window.
    TfrmLineaDescarga dialog(db_.objetos().maestro, db_.objetos().imo);
    dialog.show();
    auto* types = Control<QComboBox>(&dialog, "cboTipoCNT");
    const std::vector<std::pair<std::string, bool>> cases{
        {"20FR", true}, {"40FR", true}, {"20OT", true}, {"40OT", true}, {"40PL", true},
        {"22G1", false}, {"45R1", false}, {"22U1", false}};
    for (const auto& [type, oversize] : cases) {
        Choose(types, type);
        EXPECT_EQ(Control<QCheckBox>(&dialog, "chkSobredimension")->isVisible(), oversize) << type;
    }
}

// The line dialog's edits take no more than the columns they are stored in.
TEST_F(FormListaDescargaTest, LineDialogEditsAreLimitedToTheirColumns) {
    TfrmLineaDescarga dialog(db_.objetos().maestro, db_.objetos().imo);
    const std::vector<std::pair<const char*, int>> widths{
        {"edtPrecinto1", 20}, {"edtPrecinto2", 20}, {"edtConsignatario", 100}, {"edtLinea", 10},
        {"edtObs", 200},      {"edtPOL", 10},       {"edtPOD", 10},            {"edtFDEST", 10},
        {"edtIMO", 15}};
    for (const auto& [name, width] : widths) {
        auto* edit = Control<QLineEdit>(&dialog, name);
        // Three hundred copies of one non-ASCII character show that the limit counts characters,
        // not bytes.
        edit->setText(QString(300, QChar(0x00D1)));  // "Ñ": the width counts characters
        EXPECT_EQ(edit->text().size(), width) << name;
    }
}

TEST_F(FormListaDescargaTest, LineDialogChecksTheNumberAndTheType) {
    // Answers are used in order: No for the first check-digit question and Yes for the second. The
    // third is queued inside the callback, just before the last click.
    boxes_.boxes().QueueAnswer(false);  // the check-digit question: No, then OK
    boxes_.boxes().QueueAnswer(true);
    auto driver = apptest::DriveModal({[this](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmLineaDescarga*>(modal);
        Control<QPushButton>(dialog, "BitBtn1")->click();  // nothing typed
        // A rejected click leaves the dialog open for another try.
        EXPECT_TRUE(dialog->isVisible());
        Control<QLineEdit>(dialog, "mskNumContenedor")->setText("MSCU1234567");
        Control<QPushButton>(dialog, "BitBtn1")->click();  // wrong digit, No
        EXPECT_TRUE(dialog->isVisible());
        Control<QPushButton>(dialog, "BitBtn1")->click();  // wrong digit, OK; no type
        EXPECT_TRUE(dialog->isVisible());
        Choose(Control<QComboBox>(dialog, "cboTipoCNT"), "45G1");
        boxes_.boxes().QueueAnswer(true);
        Control<QPushButton>(dialog, "BitBtn1")->click();
    }});
    form_->AgregarLinea1Click();
    // The question states the typed digit 7 against the computed 6. It is asked on each press,
    // even after a Yes.
    EXPECT_EQ(boxes_.Texts(),
              (std::vector<std::string>{
                  "Debe especificar número de contenedor.",
                  "Atencion: Digito control no verifica!! Continua? Digito Ingresado: 7 - Digito Calculado: 6",
                  "Atencion: Digito control no verifica!! Continua? Digito Ingresado: 7 - Digito Calculado: 6",
                  "Debe especificar un tipo de contenedor.",
                  "Atencion: Digito control no verifica!! Continua? Digito Ingresado: 7 - Digito Calculado: 6"}));
    // The errors and the check-digit question alike show the error icon.
    for (const auto& box : boxes_.boxes().shown()) EXPECT_EQ(box.kind, platform::MessageKind::Error) << box.text;
    // The row keeps the typed digit 7, hyphenated as MSCU-123456-7.
    EXPECT_EQ(Captions(Control<QTreeWidget>(form_.get(), "lvContenedores")), std::vector<std::string>{"MSCU-123456-7"});
}

// "Modificar" shows the oversize box when the row's type is one of the oversize types, ticked as
// the row has it; other types keep it hidden.
TEST_F(FormListaDescargaTest, ModificarShowsTheOversizeBoxForTheRowsType) {
    // Two rows with only type, weights and the last field "SI" filled: 40FR, which shows the
    // oversize box, and 22G1, which does not.
    QGuiApplication::clipboard()->setText(QString::fromStdString(
        "1\tMSCU1234566\t40FR\t1\t1\t\t\t\t\t\t\t\t\t\t\tSI\r\n"
        "1\tCSQU3054383\t22G1\t1\t1\t\t\t\t\t\t\t\t\t\t\tSI\r\n"));
    form_->Pegar1Click();
    QTreeWidget* list = Control<QTreeWidget>(form_.get(), "lvContenedores");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (auto [row, shown] : {std::pair{0, true}, std::pair{1, false}}) {
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
        // The flag starts opposite to the expected value, so a dialog that never opened fails the
        // check instead of passing by default.
        bool visible = !shown;
        bool ticked = false;
        // A new driver for each row, since each press of "Modificar" opens its own dialog.
        auto driver = apptest::DriveModal({[&](QWidget* modal) {
            visible = Control<QCheckBox>(modal, "chkSobredimension")->isVisible();
            ticked = Control<QCheckBox>(modal, "chkSobredimension")->isChecked();
            Control<QPushButton>(modal, "BitBtn2")->click();
        }});
        form_->Modificar1Click();
        EXPECT_EQ(visible, shown) << row;
        EXPECT_TRUE(ticked) << row;  // the row's "SI", whether shown or not
    }
}

TEST_F(FormListaDescargaTest, ModificarChangesTheFirstSelectedRowAsTyped) {
    Buscar();
    QTreeWidget* list = Control<QTreeWidget>(form_.get(), "lvContenedores");
    // The handler turns repainting off while it works; updatesEnabled shows it is turned back on
    // even when it returns early.
    form_->Modificar1Click();  // nothing selected: nothing happens, the list repaints again
    EXPECT_TRUE(list->updatesEnabled());

    list->topLevelItem(0)->setSelected(true);
    auto driver = apptest::DriveModal({[](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmLineaDescarga*>(modal);
        // The dialog shows the row's number with its hyphens and its type, weight and oversize
        // tick.
        EXPECT_EQ(app::MaskedText(Control<QLineEdit>(dialog, "mskNumContenedor")), "MSCU-123456-6");
        EXPECT_EQ(app::ComboText(Control<QComboBox>(dialog, "cboTipoCNT")), "22G1");
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtWMax")->text().toStdString(), "12500");
        EXPECT_TRUE(Control<QCheckBox>(dialog, "chkSobredimension")->isChecked());
        Control<QLineEdit>(dialog, "edtPrecinto1")->setText("lower");
        Control<QLineEdit>(dialog, "edtFDEST")->setText("ESVLC");
        // Clearing the IMO text and choosing code 1203 gives the row a known code, hence the
        // normal image below.
        Control<QLineEdit>(dialog, "edtIMO")->setText("");
        Choose(Control<QComboBox>(dialog, "cboIMO"), "1203");
        Control<QCheckBox>(dialog, "chkSobredimension")->setChecked(false);
        Control<QPushButton>(dialog, "BitBtn1")->click();
    }});
    form_->Modificar1Click();
    EXPECT_TRUE(list->updatesEnabled());
    // Unlike "Agregar Linea", a change keeps the seal as typed, in lower case.
    EXPECT_EQ(Cell(list, 0, 4), "lower");
    // The typed "ESVLC" is stored split after its country code.
    EXPECT_EQ(Cell(list, 0, 11), "ES VLC");
    EXPECT_EQ(Cell(list, 0, 13), "1203");
    EXPECT_EQ(Cell(list, 0, 15), "NO");
    EXPECT_EQ(app::RowImageIndex(list, 0), app::kImagenNormal);
}

}  // namespace

namespace {

TEST_F(FormListaDescargaTest, ButtonAndMenuHandlersThatFailShowTheErrorAndTheDialogGoesOn) {
    Buscar();
    boxes_.boxes().Clear();
    // Dropping the table makes the next read of the lines fail.
    db_.Exec("drop table cntdescarga");
    // "Buscar" through its button: the list read fails inside Qt's click handling.
    EXPECT_NO_THROW(Buscar());
    ASSERT_FALSE(boxes_.boxes().shown().empty());
    EXPECT_EQ(boxes_.boxes().shown().back().kind, platform::MessageKind::Error);
    // The error text names the table, cntdescarga, whose read failed.
    EXPECT_NE(boxes_.boxes().shown().back().text.find("cntdescarga"), std::string::npos)
        << boxes_.boxes().shown().back().text;
}

}  // namespace
