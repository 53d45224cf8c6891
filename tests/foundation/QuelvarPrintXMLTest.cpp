/*
 * Tests TQuelvarPrintXML. Print writes a parameter file into the temporary folder, optionally
 * after a print dialog, then starts the print program with "/IMPRIMIRPARAMETROS" and that file's
 * path. PrintWorld installs scripted message boxes, a scripted process runner and, on request, a
 * scripted dialog factory, and restores the previous ones on destruction. Without waiting, Print
 * starts the program through the process runner. With waiting, it runs whatever QuelvarPrint it
 * finds on PATH, so those tests put a shell script there. Further tests cover RunAndWait's exit
 * codes, time-out and working directory, and how the template list is found through an ini file
 * and filtered by type.
 */
#include "foundation/QuelvarPrintXML.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "foundation/QuelvarPrintForm.h"
#include "platform/DrivePath.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Program.h"
#include "platform/Shell.h"
#include "support/ListadosSupport.h"
#include "support/OdbcSandbox.h"
#include "support/ProgramNamed.h"

using foundation::PrintChoices;
using foundation::TQuelvarPrintXML;
using testsupport::ReadBytes;

namespace fs = std::filesystem;

namespace {

// Fixtures are read as raw bytes, so parameter files are compared byte for byte with them.
std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(NAVELOS_FIXTURES_DIR) + "/listados/" + name);
}

// A print dialog that answers as the test says and records how it was prepared.
struct ScriptedDialog : foundation::PrintParametersDialog {
    struct Log {
        std::vector<std::string> inits;
        int shown = 0;
    };
    // The log is shared, so the test can still read it after Print has destroyed the dialog the
    // factory made.
    ScriptedDialog(std::shared_ptr<Log> log, bool ok, PrintChoices choices)
        : log_(std::move(log)), ok_(ok), choices_(std::move(choices)) {}
    void Init(const std::string& reportType) override { log_->inits.push_back(reportType); }
    // On OK the scripted choices overwrite the caller's; on cancel the caller's choices stay
    // untouched and false is returned.
    bool Execute(PrintChoices& choices) override {
        ++log_->shown;
        if (ok_) choices = choices_;
        return ok_;
    }
    std::shared_ptr<Log> log_;
    bool ok_;
    PrintChoices choices_;
};

// The world of one print job: sandboxed settings and drive root, a private TMPDIR, scripted
// message boxes and process starts, and a scripted dialog.
struct PrintWorld {
    testsupport::OdbcSandbox sandbox;
    testsupport::TempDirAsTmp tmp;
    std::shared_ptr<platform::ScriptedMessageBoxes> boxes = std::make_shared<platform::ScriptedMessageBoxes>();
    // Declared after boxes, so the swap is given an already built object; the replaced boxes are
    // kept for the destructor.
    std::shared_ptr<platform::MessageBoxes> previousBoxes = platform::SetMessageBoxes(boxes);
    std::shared_ptr<platform::ScriptedProcessRunner> runner;
    std::shared_ptr<platform::ProcessRunner> previousRunner;
    std::shared_ptr<ScriptedDialog::Log> dialogLog = std::make_shared<ScriptedDialog::Log>();
    foundation::PrintDialogFactory previousFactory;

    // runner is declared before previousRunner, so it exists when SetProcessRunner runs; startsOk
    // false makes every start fail.
    explicit PrintWorld(bool startsOk = true)
        : runner(std::make_shared<platform::ScriptedProcessRunner>(startsOk)),
          previousRunner(platform::SetProcessRunner(runner)) {}
    ~PrintWorld() {
        platform::SetMessageBoxes(previousBoxes);
        platform::SetProcessRunner(previousRunner);
        // previousFactory holds what SetPrintDialogFactory returned in DialogAnswers.
        foundation::SetPrintDialogFactory(previousFactory);
    }
    void DialogAnswers(bool ok, PrintChoices choices = {}) {
        auto log = dialogLog;
        // The factory captures the log, the answer and the choices by value, so every dialog it
        // makes writes to the same log.
        previousFactory = foundation::SetPrintDialogFactory([log, ok, choices] {
            return std::make_unique<ScriptedDialog>(log, ok, choices);
        });
    }
};

// The values that produce printparameters.ixml when printed without the dialog.
TQuelvarPrintXML ListingJob() {
    TQuelvarPrintXML job;
    job.ExportFile = "/c/ListadoNavelos.pdf";
    job.TemplateFile = "/c/ListadoNavelos.fr3";
    job.Printers = "-3";
    job.DataFiles.AddData("XMLLenoBarco", "/tmp/Llenos.xml1.xml");
    job.DataFiles.AddData("XMLVacioBarco", "/tmp/Vacios.xml2.xml");
    return job;
}

TEST(QuelvarPrintXML, AJobWithoutTheDialogWritesTheGoldenFileAndStartsTheProgramAtItsDrivePath) {
    PrintWorld world;
    TQuelvarPrintXML job = ListingJob();
    job.SendByMail = true;  // always written "NO" without the dialog
    // Second argument false skips the dialog; third argument false starts the program through the
    // runner instead of waiting for it.
    job.Print("BARCO", false, false);

    const std::string path = job.LastParameterFile();
    EXPECT_EQ(ReadBytes(path), Fixture("printparameters.ixml"));
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind("printparameters", 0), 0u) << name;
    EXPECT_EQ(fs::path(path).extension(), ".ixml");
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(world.tmp.path()));

    ASSERT_EQ(world.runner->started().size(), 1u);
    // The program path is the drive path mapped onto this file system.
    EXPECT_EQ(world.runner->started()[0].program, platform::MapDrivePath("c:\\exes\\QuelvarPrint.exe"));
    EXPECT_EQ(world.runner->started()[0].arguments, (std::vector<std::string>{"/IMPRIMIRPARAMETROS", path}));
    EXPECT_TRUE(world.boxes->shown().empty());
    EXPECT_EQ(world.dialogLog->shown, 0);
}

TEST(QuelvarPrintXML, TheDialogsChoicesGoIntoTheFileWithSpecialCharactersEscaped) {
    PrintWorld world;
    PrintChoices choices;
    // The blanks around the image path are trimmed, as picture_path reads back below; "&", quotes
    // and "<" must survive escaping.
    choices.Plantilla = {"  c:\\plantillas\\Barco&Cia.fr3 ", " c:\\fondos\\logo <1>.bmp"};
    choices.Copias = 2;
    choices.Impresora = "Oficina & \"Puerto\"";
    choices.Exportacion = true;
    choices.TipoExportacion = "PDF";
    choices.Archivo = "c:\\informes\\reporte.txt";
    choices.EnviarMail = true;
    world.DialogAnswers(true, choices);

    TQuelvarPrintXML job;
    job.DataFiles.AddData("XMLCabezalBarco", "/tmp/Barco.xml1.xml");
    job.Print("BARCO", true, false);
    // The dialog is prepared with the report type passed to Print.
    EXPECT_EQ(world.dialogLog->inits, std::vector<std::string>{"BARCO"});
    const std::string bytes = ReadBytes(job.LastParameterFile());
    EXPECT_EQ(bytes, Fixture("printparameters-dialog.ixml"));

    // An independent parser reads the values back as they were chosen.
    auto doc = testsupport::ParseXml(bytes);
    ASSERT_TRUE(doc);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    EXPECT_EQ(testsupport::Attribute(root, "printers"), "Oficina & \"Puerto\"");
    EXPECT_EQ(testsupport::Attribute(root, "picture_path"), "c:\\fondos\\logo <1>.bmp");
}

TEST(QuelvarPrintXML, DialogChoicesByCase) {
    struct Case {
        const char* what;
        PrintChoices choices;
        int copies;
        std::string printers;
        std::string exportFile;
    };
    PrintChoices preview;
    preview.VistaPrevia = true;
    preview.Impresora = "Laser";
    preview.Copias = 3;
    PrintChoices printer;
    printer.Impresora = "Laser";
    PrintChoices noPrint;
    noPrint.Impresion = false;
    noPrint.Copias = 7;
    noPrint.Impresora = "Laser";
    PrintChoices exportNoType;
    exportNoType.Exportacion = true;
    exportNoType.Archivo = "c:\\x\\r.txt";
    PrintChoices exportNoExtension;
    exportNoExtension.Exportacion = true;
    exportNoExtension.TipoExportacion = "XLS";
    exportNoExtension.Archivo = "c:\\x.y\\reporte";
    // Each case starts from ExportFile "keep" and Printers "-3". By default the printer is "0"
    // with one copy. Preview gives "-2" and keeps its copies, even with a printer named. With
    // printing off, copies drop to 1 and the printer is empty. Export with no type gives ".". An
    // export name with no extension gains ".XLS", though its folder has a dot. ExportFile changes
    // only when exporting.
    const Case cases[] = {
        {"default printer", PrintChoices{}, 1, "0", "keep"},
        {"preview wins over the printer", preview, 3, "-2", "keep"},
        {"a chosen printer", printer, 1, "Laser", "keep"},
        {"no printing: one copy, no printer", noPrint, 1, "", "keep"},
        {"export with no type gives a lone dot", exportNoType, 1, "0", "."},
        {"extension appended to a name without one", exportNoExtension, 1, "0", "c:\\x.y\\reporte.XLS"},
    };
    for (const Case& c : cases) {
        TQuelvarPrintXML job;
        job.ExportFile = "keep";
        job.Printers = "-3";
        foundation::ApplyPrintChoices(job, c.choices);
        EXPECT_EQ(job.Copies, c.copies) << c.what;
        EXPECT_EQ(job.Printers, c.printers) << c.what;
        EXPECT_EQ(job.ExportFile, c.exportFile) << c.what;
    }
}

TEST(QuelvarPrintXML, CancelKeepsTheJobsValuesAndStillPrints) {
    PrintWorld world;
    // A cancelled dialog leaves the job's own values, so the file still matches the no-dialog
    // fixture and the program is still started.
    world.DialogAnswers(false);
    TQuelvarPrintXML job = ListingJob();
    job.Print("BARCO", true, false);
    EXPECT_EQ(world.dialogLog->shown, 1);
    EXPECT_EQ(ReadBytes(job.LastParameterFile()), Fixture("printparameters.ixml"));
    EXPECT_EQ(world.runner->started().size(), 1u);
}

TEST(QuelvarPrintXML, ATemporaryFolderWithBlanksIsOneArgument) {
    PrintWorld world;
    const std::string blanks = world.tmp.path() + "/mis documentos temporales";
    fs::create_directory(blanks);
    ::setenv("TMPDIR", blanks.c_str(), 1);
    TQuelvarPrintXML job = ListingJob();
    job.Print("BARCO", false, false);
    ASSERT_EQ(world.runner->started().size(), 1u);
    const auto& arguments = world.runner->started()[0].arguments;
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(fs::path(arguments[1]).parent_path(), fs::path(blanks));
    EXPECT_TRUE(fs::exists(arguments[1]));
}

TEST(QuelvarPrintXML, TwoQuickJobsGetTwoParameterFiles) {
    PrintWorld world;
    // Two jobs printed back to back get distinct parameter files, and both files remain.
    TQuelvarPrintXML first = ListingJob(), second = ListingJob();
    first.Print("BARCO", false, false);
    second.Print("BARCO", false, false);
    EXPECT_NE(first.LastParameterFile(), second.LastParameterFile());
    EXPECT_TRUE(fs::exists(first.LastParameterFile()));
    EXPECT_TRUE(fs::exists(second.LastParameterFile()));
}

TEST(QuelvarPrintXML, APrintProgramThatCannotBeStartedIsReportedNamingThePath) {
    // Every start fails here; one error box must name the mapped program path.
    PrintWorld world(false);
    TQuelvarPrintXML job = ListingJob();
    job.Print("BARCO", false, false);
    ASSERT_EQ(world.boxes->shown().size(), 1u);
    EXPECT_EQ(world.boxes->shown()[0].kind, platform::MessageKind::Error);
    EXPECT_NE(world.boxes->shown()[0].text.find(platform::MapDrivePath("c:\\exes\\QuelvarPrint.exe")),
              std::string::npos)
        << world.boxes->shown()[0].text;
}

// A stand-in print program on PATH that records its arguments, one per line.
struct StandInOnPath {
    std::string dir;
    // PATH is read when this member is initialised, before the constructor body prepends dir, so
    // the destructor restores the original value.
    std::string previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    explicit StandInOnPath(const std::string& folder, const std::string& body) : dir(folder + "/bin") {
        fs::create_directories(dir);
        const std::string program = dir + "/QuelvarPrint";
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        // owner_all includes execute permission, which the shell script needs to run.
        fs::permissions(program, fs::perms::owner_all);
        ::setenv("PATH", (dir + ":" + previousPath).c_str(), 1);
    }
    ~StandInOnPath() { ::setenv("PATH", previousPath.c_str(), 1); }
};

TEST(QuelvarPrintXML, WithWaitTheProgramOnPathGetsTheParameterFileAsOneArgument) {
    PrintWorld world;
    const std::string blanks = world.tmp.path() + "/con blancos";
    fs::create_directory(blanks);
    ::setenv("TMPDIR", blanks.c_str(), 1);
    const std::string record = world.tmp.path() + "/args.txt";
    // The script appends each argument it receives to record, one per line.
    StandInOnPath standIn(world.tmp.path(), "for a in \"$@\"; do echo \"$a\" >> '" + record + "'; done");
    TQuelvarPrintXML job = ListingJob();
    job.Print("BARCO", false, true);
    // Two lines, the flag and the full path with its blanks, show the path was passed as one
    // argument.
    EXPECT_EQ(ReadBytes(record), "/IMPRIMIRPARAMETROS\n" + job.LastParameterFile() + "\n");
    EXPECT_TRUE(world.boxes->shown().empty());
    EXPECT_TRUE(world.runner->started().empty());
}

TEST(QuelvarPrintXML, WithWaitAMissingProgramIsReported) {
    PrintWorld world;
    const char* previous = std::getenv("PATH");
    const std::string saved = previous ? previous : "";
    ::setenv("PATH", world.tmp.path().c_str(), 1);
    TQuelvarPrintXML job = ListingJob();
    job.Print("BARCO", false, true);
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(world.boxes->shown().size(), 1u);
    EXPECT_NE(world.boxes->shown()[0].text.find("QuelvarPrint"), std::string::npos);
}

TEST(RunAndWait, ExitStatusTimeOutAndMissingProgram) {
    using clock = std::chrono::steady_clock;
    // The foundation wrapper answers true only for exit code 0, and false for a program that
    // cannot be started.
    EXPECT_TRUE(foundation::RunAndWait({"sh", "-c", "exit 0"}, false, 5));
    EXPECT_FALSE(foundation::RunAndWait({"sh", "-c", "exit 3"}, false, 5));
    EXPECT_FALSE(foundation::RunAndWait({"/nonexistent/QuelvarPrint"}, false, 5));

    // The platform call reports the state and the exit code, here Exited with 3.
    const auto outcome3 = platform::RunAndWait({"sh", "-c", "exit 3"}, std::chrono::seconds(5));
    EXPECT_EQ(outcome3.state, platform::ProcessOutcome::State::Exited);
    EXPECT_EQ(outcome3.exitCode, 3);

    const auto start = clock::now();
    // A 300 ms limit on a 30-second sleep must end in Killed, well under five seconds.
    const auto slow = platform::RunAndWait({"sleep", "30"}, std::chrono::milliseconds(300));
    const auto took = clock::now() - start;
    EXPECT_EQ(slow.state, platform::ProcessOutcome::State::Killed);
    EXPECT_LT(took, std::chrono::seconds(5));
    ASSERT_GT(slow.pid, 0);
    // Killed and reaped: the pid is gone.
    EXPECT_NE(::kill(slow.pid, 0), 0);
    // The wrapper answers false when its time limit ends the process.
    EXPECT_FALSE(foundation::RunAndWait({"sleep", "30"}, false, 1));
}

TEST(RunAndWait, RunsInTheGivenWorkingDirectory) {
    testsupport::TempDir dir;
    // The fourth argument is the working directory, so "touch here" creates the file inside dir.
    EXPECT_TRUE(foundation::RunAndWait({"sh", "-c", "touch here"}, false, 5, dir.path()));
    EXPECT_TRUE(fs::exists(dir.path() + "/here"));
}

// ---- template list ----

struct TemplateWorld {
    testsupport::OdbcSandbox sandbox;
    // With program name "terminal.v2", the list file is named "terminal.QPTemplates.xml".
    testsupport::ProgramNamed programName{"terminal.v2"};
    void Ini(const std::string& text) {
        // The ini file lives in the mapped c:\windows folder.
        fs::create_directories(platform::MapDrivePath("c:\\windows"));
        std::ofstream(platform::MapDrivePath("c:\\windows\\QuelvarPrint.ini")) << text;
    }
};

TEST(QuelvarPrintTemplates, TheListFileIsFoundThroughTheIniAndEntriesAreSelectedByType) {
    TemplateWorld world;
    world.Ini("[TEMPLATES]\r\nFOLDER=c:\\plantillas\r\n");
    const std::string path = foundation::TemplateListPath();
    EXPECT_EQ(path, platform::MapDrivePath("c:\\plantillas\\terminal.QPTemplates.xml"));
    // A missing list file gives no value at all, which differs from an empty list.
    EXPECT_FALSE(foundation::LoadTemplates("BARCO").has_value()) << "a missing file lists nothing";

    fs::create_directories(fs::path(path).parent_path());
    // Entries are picked by their TYPE child whatever their element is named, t or x. An empty or
    // self-closed IMAGE reads as "", and "Ñ" comes back as UTF-8.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lista>\n"
                           "<t><TYPE>BARCO</TYPE><FILE>c:\\a.fr3</FILE><IMAGE>c:\\a.bmp</IMAGE><NAME>Listado A</NAME></t>\n"
                           "<t><TYPE>OTRO</TYPE><FILE>c:\\o.fr3</FILE><IMAGE/><NAME>Otro</NAME></t>\n"
                           "<x><TYPE>BARCO</TYPE><FILE>c:\\b.fr3</FILE><IMAGE></IMAGE><NAME>Listado Ñ</NAME></x>\n"
                           "</lista>\n";
    const auto barco = foundation::LoadTemplates("BARCO");
    ASSERT_TRUE(barco.has_value());
    ASSERT_EQ(barco->size(), 2u);
    EXPECT_EQ((*barco)[0].Name, "Listado A");
    EXPECT_EQ((*barco)[0].Template.FilePath, "c:\\a.fr3");
    EXPECT_EQ((*barco)[0].Template.ImagePath, "c:\\a.bmp");
    EXPECT_EQ((*barco)[1].Name, "Listado Ñ");
    EXPECT_EQ((*barco)[1].Template.ImagePath, "");
    // A readable file with no entry of that type gives an empty list.
    const auto none = foundation::LoadTemplates("NINGUNO");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(QuelvarPrintTemplates, ReadPrivateIniMissingPercentAndLongValues) {
    TemplateWorld world;
    // Traced below: OK reads back as "c:\p"; "%" and a missing key read as ""; the 250-character
    // value is cut to 199.
    world.Ini("[TEMPLATES]\nPCT=%\nLONG=" + std::string(250, 'x') + "\nOK=c:\\p\n");
    EXPECT_EQ(foundation::ReadPrivateIni("QuelvarPrint.ini", "TEMPLATES", "OK"), "c:\\p");
    EXPECT_EQ(foundation::ReadPrivateIni("QuelvarPrint.ini", "TEMPLATES", "PCT"), "");
    EXPECT_EQ(foundation::ReadPrivateIni("QuelvarPrint.ini", "TEMPLATES", "NADA"), "");
    EXPECT_EQ(foundation::ReadPrivateIni("QuelvarPrint.ini", "TEMPLATES", "LONG"), std::string(199, 'x'));
    // A missing key gives an empty folder: the list file is looked for under the drive's root.
    world.Ini("[TEMPLATES]\n");
    EXPECT_EQ(foundation::TemplateListPath(), platform::MapDrivePath("\\terminal.QPTemplates.xml"));
}

}  // namespace
