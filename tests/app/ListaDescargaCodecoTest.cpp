// "Codeco" of the container list editor: the COARRI file written from the lists on screen, and
// "Coparn", which does nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ListaDescargaDb.h"
#include "app/FormListaDescarga.h"
#include "app/ListaDescargaCodeco.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Shell.h"
#include "support/EdifactSyntaxChecker.h"

namespace {

namespace fs = std::filesystem;
using listatest::Fila;

// 15 March 2024, 14:05.
const platform::TDateTime kNow = *platform::EncodeDateTime({2024, 3, 15, 14, 5, 0, 0});

// Binary mode keeps the CR LF pairs exactly as written, so the byte comparisons see them.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file's lines (its text split at CR LF; the file's own last line break gives a final "").
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each search starts just past the two-byte separator; the rest after the last CR LF becomes
    // the final element.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    lines.push_back(bytes.substr(start));
    return lines;
}

// The checker returns the problems it found; an empty list means the interchange parses cleanly.
// The list is printed when it is not empty.
void ExpectWellFormed(const std::string& bytes) {
    const std::vector<std::string> faults = edifactcheck::CheckInterchange(bytes);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// A cargo database with one discharge manifest whose call belongs to a shipowner with a name
// outside ASCII, an isolated drive root and a scripted shell.
class CodecoTest : public ::testing::Test {
protected:
    // The scripted runner records the processes started instead of launching them; TearDown puts
    // the previous runner back. The shipowner's UTF-8 name is saved before the manifest that
    // points to it is added.
    void SetUp() override {
        previousRunner_ = platform::SetProcessRunner(runner_);
        listatest::Objetos& o = db_.objetos();
        o.armador.Limpiar();
        o.armador.nombre = "NAVIERA \xC3\x91" "AND\xC3\x9A S.A.";  // NAVIERA ÑANDÚ S.A.
        o.armador.Grabar();
        shipowner_ = o.armador.id;
        manifest_ = db_.AddManifest("MAR DEL PLATA", "024S", 0, shipowner_);
    }
    void TearDown() override { platform::SetProcessRunner(previousRunner_); }

    // The same objects that GenerarCodeco loads are inspected after a run.
    app::ObjetosCodeco Objetos() {
        listatest::Objetos& o = db_.objetos();
        return app::ObjetosCodeco{o.manif, o.barco, o.armador, o.coarri};
    }
    // Every run writes to this one path under the sandbox's drive root.
    std::string EdiPath() { return db_.sandbox().driveRoot() + "/temp/edi.txt"; }
    // Something that is no folder stands where the work folder goes.
    void PlaceAFileAsTheWorkFolder() {
        // A regular file named temp makes creating the work folder fail.
        fs::create_directories(db_.sandbox().driveRoot());
        std::ofstream(db_.sandbox().driveRoot() + "/temp") << "x";
        ASSERT_TRUE(fs::is_regular_file(db_.sandbox().driveRoot() + "/temp"));
    }

    listatest::ListaDb db_;
    int shipowner_ = 0;
    int manifest_ = 0;
    std::shared_ptr<platform::ScriptedProcessRunner> runner_ = std::make_shared<platform::ScriptedProcessRunner>();
    std::shared_ptr<platform::ProcessRunner> previousRunner_;
};

// Three full containers, each written with status 5, its weight in MEA and the current time in
// DTM.
const platform::ListItems kFull = {
    Fila("ABCU-123456-7", {"22G1", "24000", "2200"}),
    Fila("MSKU-765432-1", {"45G1", "28500.5", "3900"}),
    Fila("TGHU-111111-0", {"22G1", "18000", "2250"}),
};
// The weight cell is empty, and the file carries the tare in MEA, status 4 and a fixed DTM instead
// of the current time.
const platform::ListItems kEmpty = {
    Fila("CAIU-222222-3", {"22G1", "", "2230"}),
    Fila("TCLU-333333-4", {"42G1", "", "3800"}),
};

// Worked count: UNT counts UNH through UNT. That is 6 header segments, 5 per container times 5
// containers (25), then CNT and UNT, which makes 33. CNT+16:5 counts the containers. The number
// loses its dashes in EQD, and UNB and DTM+137 take their time from kNow.
TEST_F(CodecoTest, FileOfThreeFullAndTwoEmptyContainers) {
    // The work folder does not exist yet, so GenerarCodeco must create it.
    ASSERT_FALSE(fs::exists(db_.sandbox().driveRoot() + "/temp"));

    const std::string path =
        app::GenerarCodeco(Objetos(), {"MAR DEL PLATA", "024S", 0}, kFull, kEmpty, kNow);

    EXPECT_EQ(path, EdiPath());
    const std::string bytes = ReadBytes(EdiPath());
    // Windows-1252: the shipowner's N with tilde and U with acute are one byte each.
    EXPECT_EQ(bytes,
              "UNB+UNOA:2+NAVELOS:ZZ+NAVIERA \xD1" "AND\xDA S.A.:ZZ+240315:1405+2403150001'\r\n"
              "UNH+2403150001+COARRI:D:95B:UN:SMDG20'\r\n"
              "BGM+270+2403150001+9'\r\n"
              "DTM+137:202403151405:203'\r\n"
              "TDT+20+001N+1++CARR:172:87+++9000001:103::MAR DEL PLATA'\r\n"
              "LOC+9+ZZTRM:139:6'\r\n"
              "NAD+CA+CARR:160:ZZZ'\r\n"
              "EQD+CN+ABCU1234567+22G1++3+5'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:24000'\r\n"
              "DTM+203:202403151405:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+MSKU7654321+45G1++3+5'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:28500.5'\r\n"
              "DTM+203:202403151405:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+TGHU1111110+22G1++3+5'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:18000'\r\n"
              "DTM+203:202403151405:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+CAIU2222223+22G1++3+4'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:2230'\r\n"
              "DTM+203:202401010800:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "EQD+CN+TCLU3333334+42G1++3+4'\r\n"
              "RFF+BN:BK0000001'\r\n"
              "MEA+AAE+G+KGM:3800'\r\n"
              "DTM+203:202401010800:203'\r\n"
              "SEL+SL0000001+CA'\r\n"
              "CNT+16:5'\r\n"
              "UNT+33+2403150001'\r\n"
              "UNZ+1+2403150001'\r\n"
              "\r\n");
    // The exact bytes must also parse as a well-formed interchange.
    ExpectWellFormed(bytes);

    // Opened with the desktop's "open" action, once.
    ASSERT_EQ(runner_->started().size(), 1U);
    // The file is opened with xdg-open, and its path is the only argument.
    EXPECT_EQ(runner_->started()[0], (platform::ScriptedProcessRunner::Started{"xdg-open", {EdiPath()}}));

    // The manifest and its call of the choice stay loaded; no temporary file is left behind.
    listatest::Objetos& o = db_.objetos();
    // After the run the loaded manifest, ship call and shipowner are the ones of the choice.
    EXPECT_EQ(static_cast<int>(o.manif.id), manifest_);
    EXPECT_EQ(o.barco.IDManifiesto, manifest_);
    EXPECT_EQ(o.barco.idArmador, shipowner_);
    // Only edi.txt is left in the folder.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(db_.sandbox().driveRoot() + "/temp"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"edi.txt"});
}

// The bytes end in CR LF followed by an empty line, so Lines yields two empty strings after UNZ.
TEST_F(CodecoTest, BothListsEmptyGiveTheHeaderTheCountZeroAndTheTrailer) {
    app::GenerarCodeco(Objetos(), {"MAR DEL PLATA", "024S", 0}, {}, {}, kNow);
    const std::string bytes = ReadBytes(EdiPath());
    std::vector<std::string> tags;
    for (const std::string& line : Lines(bytes)) tags.push_back(line.substr(0, 3));
    EXPECT_EQ(tags, (std::vector<std::string>{"UNB", "UNH", "BGM", "DTM", "TDT", "LOC", "NAD", "CNT",
                                              "UNT", "UNZ", "", ""}));
    // With no containers, UNT counts the 6 header segments plus CNT and UNT, which gives 8.
    EXPECT_NE(bytes.find("CNT+16:0'\r\nUNT+8+2403150001'\r\n"), std::string::npos);
    ExpectWellFormed(bytes);
}

// The second run has a later time, 1 as its third value and a single full container, and it must
// overwrite the first file completely.
TEST_F(CodecoTest, ASecondRunReplacesTheFileAndKeepsNothingOfTheFirst) {
    app::GenerarCodeco(Objetos(), {"MAR DEL PLATA", "024S", 0}, kFull, kEmpty, kNow);
    const std::string first = ReadBytes(EdiPath());
    const platform::TDateTime later = *platform::EncodeDateTime({2024, 3, 16, 9, 30, 0, 0});
    app::GenerarCodeco(Objetos(), {"MAR DEL PLATA", "024S", 1}, {kFull[1]}, {}, later);
    const std::string second = ReadBytes(EdiPath());
    EXPECT_LT(second.size(), first.size());
    EXPECT_EQ(second.find("ABCU1234567"), std::string::npos);
    EXPECT_EQ(second.find("CAIU2222223"), std::string::npos);
    EXPECT_NE(second.find("UNB+UNOA:2+NAVELOS:ZZ+"), std::string::npos);
    // Load type: export status; the call is none the database holds, so no shipowner name.
    EXPECT_NE(second.find("UNB+UNOA:2+NAVELOS:ZZ+:ZZ+240316:0930+2403150001'"), std::string::npos);
    // With 1 as the third value, the full container's status is 2 instead of 3.
    EXPECT_NE(second.find("EQD+CN+MSKU7654321+45G1++2+5'"), std::string::npos);
    EXPECT_NE(second.find("CNT+16:1'"), std::string::npos);
    ExpectWellFormed(second);
    // One opening per run.
    EXPECT_EQ(runner_->started().size(), 2U);
}

// A character Windows-1252 lacks becomes a question mark before the message is filled, so it is
// released like any other; written afterwards, a question mark in front of the segment
// terminator would release it and run the vessel's segment into the next.
TEST_F(CodecoTest, CharactersTheCodePageLacksBecomeReleasedQuestionMarks) {
    // Ł and Ź have no Windows-1252 byte, while Ó does.
    const std::string vessel = "\xC5\x81\xC3\x93" "D\xC5\xB9";  // ŁÓDŹ: Ó is in Windows-1252
    // The type cell ends in a character that Windows-1252 lacks.
    const platform::ListItems full = {Fila("ABCU-123456-7", {"22G1\xE2\x80\x83", "24000", "2200"})};  // em space
    app::GenerarCodeco(Objetos(), {vessel, "024S", 0}, full, {}, kNow);
    const std::string bytes = ReadBytes(EdiPath());
    EXPECT_NE(bytes.find("TDT+20+001N+1++CARR:172:87+++9000001:103::??\xD3" "D??" "'\r\nLOC+"), std::string::npos);
    EXPECT_NE(bytes.find("EQD+CN+ABCU1234567+22G1??++3+5'"), std::string::npos);
    ExpectWellFormed(bytes);
    // Index 4 is TDT, because UNB, UNH, BGM and DTM come before it. Component 3 of element 7,
    // released characters resolved, reads as the vessel with plain question marks.
    const edifactcheck::Tokens tokens = edifactcheck::Tokenise(bytes);
    ASSERT_GE(tokens.segments.size(), 5U);
    EXPECT_EQ(tokens.segments[4].tag, "TDT");
    EXPECT_EQ(tokens.segments[4].At(7, 3), "?\xD3" "D?");
}

// Creating the folder fails, so the run throws, and nothing has been started.
TEST_F(CodecoTest, AFileThatCannotBeWrittenStopsBeforeAnythingIsOpened) {
    PlaceAFileAsTheWorkFolder();
    EXPECT_THROW(app::GenerarCodeco(Objetos(), {"MAR DEL PLATA", "024S", 0}, kFull, kEmpty, kNow),
                 std::runtime_error);
    EXPECT_TRUE(runner_->started().empty());

    // A folder where the file goes: the rename fails, the temporary file is removed.
    fs::remove(db_.sandbox().driveRoot() + "/temp");
    fs::create_directories(EdiPath() + "/inside");
    try {
        app::GenerarCodeco(Objetos(), {"MAR DEL PLATA", "024S", 0}, kFull, kEmpty, kNow);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // The error text names the target path.
        EXPECT_NE(std::string(e.what()).find(EdiPath()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(runner_->started().empty());
    // Only the folder at edi.txt remains; no temporary file is left next to it.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(db_.sandbox().driveRoot() + "/temp"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"edi.txt"});
}

// The editor's buttons, driven as the operator does, with a fixed clock.
class CodecoFormTest : public CodecoTest {
protected:
    // The clock is fixed at kNow. Two containers are inserted for the manifest, one with indicador
    // 1 and weight 12500 and one with indicador 0 and weight 0; after the search they fill the
    // full list and the empty list, one row each.
    void SetUp() override {
        CodecoTest::SetUp();
        apptest::Application();
        previousClock_ = platform::SetClock(clock_);
        db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, tara, pol, pod) "
                 "values (1, " + std::to_string(manifest_) + ", 'MSCU-123456-6', 1, '22G1', 12500, 2300, 'UY MVD', 'BR SSZ')");
        db_.Exec("insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pesobruto, tara, pol, pod) "
                 "values (2, " + std::to_string(manifest_) + ", 'CSQU-305438-3', 0, '45G1', 0, 3900, 'UY MVD', 'UY MVD')");
        listatest::Objetos& o = db_.objetos();
        form_ = std::make_unique<app::TfrmListaDescarga>(
            app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri});
    }
    // The form is destroyed before the clock and the runner it may use are restored.
    void TearDown() override {
        form_.reset();
        platform::SetClock(previousClock_);
        CodecoTest::TearDown();
    }

    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand to run the form's handlers.
    void Choose(const char* name, const std::string& text) {
        auto* combo = form_->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(combo, nullptr) << name;
        const int index = combo->findText(QString::fromStdString(text));
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QPushButton* Button(const char* name) { return form_->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // Chooses vessel, voyage and DESCARGA in that order, then clicks the search button.
    void Buscar() {
        Choose("cboNombreBarco", "MAR DEL PLATA");
        Choose("cboViaje", "024S");
        Choose("tipo", "DESCARGA");
        Button("SpeedButton1")->click();
    }

    std::shared_ptr<platform::FixedClock> clock_ = std::make_shared<platform::FixedClock>(kNow);
    std::shared_ptr<platform::Clock> previousClock_;
    std::unique_ptr<app::TfrmListaDescarga> form_;
};

// The file comes from the loaded lists. MSCU is full with status 5 and CSQU is empty with status
// 4.
TEST_F(CodecoFormTest, CodecoWritesTheListsOnScreenAndOpensTheFile) {
    Buscar();
    ASSERT_TRUE(Button("codeco")->isEnabled());
    Button("codeco")->click();
    const std::string bytes = ReadBytes(EdiPath());
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[0], "UNB+UNOA:2+NAVELOS:ZZ+NAVIERA \xD1" "AND\xDA S.A.:ZZ+240315:1405+2403150001'");
    EXPECT_NE(bytes.find("DTM+137:202403151405:203'\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("EQD+CN+MSCU1234566+22G1++3+5'\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("EQD+CN+CSQU3054383+45G1++3+4'\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("CNT+16:2'\r\n"), std::string::npos);
    ExpectWellFormed(bytes);
    ASSERT_EQ(runner_->started().size(), 1U);
    EXPECT_EQ(runner_->started()[0].arguments, std::vector<std::string>{EdiPath()});

    // An edit on screen shows in the next file: the lists as they stand, not as saved.
    auto* full = form_->findChild<QTreeWidget*>("lvContenedores");
    full->topLevelItem(0)->setSelected(true);
    // Deleting the items takes them off the tree without saving anything.
    qDeleteAll(full->selectedItems());
    // The new time must show in the next file's UNB.
    clock_->Set(*platform::EncodeDateTime({2024, 12, 31, 23, 59, 0, 0}));
    Button("codeco")->click();
    const std::string again = ReadBytes(EdiPath());
    EXPECT_EQ(again.find("MSCU1234566"), std::string::npos);
    EXPECT_NE(again.find("+241231:2359+"), std::string::npos);
    EXPECT_NE(again.find("CNT+16:1'\r\n"), std::string::npos);
    ExpectWellFormed(again);
}

// "Pegar" and "Pegar Modificaciones" leave the weight cells right-aligned in 15 characters; the
// numeric weight of the interchange is the cell without those blanks, its digits as they stand.
TEST_F(CodecoFormTest, PastedWeightsAreWrittenWithoutTheirPadding) {
    // The tab-separated rows are pasted into the full list by one action and into the empty list
    // by the other, and the clipboard is cleared afterwards.
    Buscar();
    auto* full = form_->findChild<QTreeWidget*>("lvContenedores");
    auto* empty = form_->findChild<QTreeWidget*>("lvVacios");
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "1\tMSCU1234566\t22G1\t25000.5\t2300\tS1\t\t\tMSC\t\tUY MVD\tBR SSZ\t\t\t\tNO\n"));
    form_->findChild<QAction*>("Pegar1")->trigger();
    QGuiApplication::clipboard()->setText(QStringLiteral(
        "1\tCSQU-305438-3\t45G1\t0\t3900.25\t\t\t\tMSC\t\tUY MVD\tUY MVD\t\t\t\tNO\n"));
    form_->findChild<QAction*>("PegarModificaciones2")->trigger();
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(full->topLevelItemCount(), 1);
    ASSERT_EQ(empty->topLevelItemCount(), 1);
    // The cells keep their padding on screen.
    EXPECT_EQ(full->topLevelItem(0)->text(2).toStdString(), "      25000.500");
    EXPECT_EQ(empty->topLevelItem(0)->text(3).toStdString(), "       3900.250");

    Button("codeco")->click();
    const std::string bytes = ReadBytes(EdiPath());
    // MEA carries the trimmed full weight, and for the empty container the trimmed tare, each
    // followed by its own DTM.
    EXPECT_NE(bytes.find("MEA+AAE+G+KGM:25000.500'\r\nDTM+203:202403151405:203'"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("MEA+AAE+G+KGM:3900.250'\r\nDTM+203:202401010800:203'"), std::string::npos) << bytes;
    ExpectWellFormed(bytes);
}

// The button is enabled after the search, yet its click creates no folder, opens nothing and
// leaves both lists as they were.
TEST_F(CodecoFormTest, CoparnDoesNothing) {
    Buscar();
    ASSERT_TRUE(Button("SpeedButton2")->isEnabled());
    Button("SpeedButton2")->click();
    EXPECT_FALSE(fs::exists(db_.sandbox().driveRoot() + "/temp"));
    EXPECT_TRUE(runner_->started().empty());
    EXPECT_EQ(form_->findChild<QTreeWidget*>("lvContenedores")->topLevelItemCount(), 1);
    EXPECT_EQ(form_->findChild<QTreeWidget*>("lvVacios")->topLevelItemCount(), 1);
}

// Through the event loop, a file that cannot be written ends in the error box with its reason,
// and nothing is opened.
TEST_F(CodecoFormTest, AWriteFailureShowsTheErrorBox) {
    // The box calls are recorded instead of being shown.
    apptest::ScriptedBoxes boxes;
    Buscar();
    // The work folder cannot be created, which gives the folder-creation message.
    PlaceAFileAsTheWorkFolder();
    QPushButton* codeco = Button("codeco");
    // The click is queued and the loop is stopped 20 ms later, so the failure passes through the
    // event loop before the boxes are checked.
    QTimer::singleShot(0, codeco, [codeco] { codeco->click(); });
    QTimer::singleShot(20, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    ASSERT_EQ(boxes.boxes().shown().size(), 1U);
    EXPECT_EQ(boxes.boxes().shown()[0].kind, platform::MessageKind::Error);
    EXPECT_NE(boxes.boxes().shown()[0].text.find("No se pudo crear la carpeta"), std::string::npos)
        << boxes.boxes().shown()[0].text;
    EXPECT_TRUE(runner_->started().empty());
}

}  // namespace
