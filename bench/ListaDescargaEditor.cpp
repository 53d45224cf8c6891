// The container list editor's work on large lists, through the real dialog (offscreen Qt) on the
// embedded default (SQLite through its ODBC driver), with 200,000 lines of other manifests in the
// table. A list of 2,000 and one of 20,000 lines (four fifths full containers, one fifth empty,
// three distinct places in their ports), the dialog shown; per list:
//  - "Pegar Modificaciones" on the full list of a clipboard holding the whole list (every full
//    row changed, the empty containers' lines appended);
//  - "Pegar Adicional" of the same clipboard onto the full list (the new rows and the weight
//    columns' alignment);
//  - "Aceptar": the port check and the save;
// each up to the moment the dialog has handled its pending events (laid out and painted the
// list), the median of several runs with its spread, the lists loaded anew with "Buscar" (not
// timed) before every run, the two sizes taking turns. Then the ratio of each figure at 20,000 to its figure at 2,000 lines
// (goal: at most 12x for the tenfold list), and, for information, the peak memory of "Codeco"
// and of the spreadsheet listing ("Excel") of the 20,000-line list.

#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "BenchWorld.h"
#include "ListaObjects.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/FormListaDescarga.h"
#include "app/objetos.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"
#include "foundation/DBobj.h"
#include "interchange/ob_ediCoarri.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/Odbc.h"
#include "platform/Shell.h"

namespace fs = std::filesystem;

namespace {

using bench::Exec;
using bench::Number;
using bench::ReadFile;

constexpr int kHistory = 200000;
constexpr int kRuns = 7;
const std::string kVessel = "BENCH";

struct Objects : bench::ListaObjects {
    using ListaObjects::ListaObjects;
    interchange::coarri coarri;
};

// The voyage of the list of `lines` lines.
std::string Voyage(int lines) { return "V" + platform::FormatInt(lines); }

// The number of line `i` of the list of `lines` lines: every other one a container of the history.
std::string ListNumber(int lines, int i) {
    return i % 2 == 0 ? Number("HSTU", i) : Number(lines < 10000 ? "NEWU" : "NXTU", i);
}

// The manifest and vessel call of the list of `lines` lines, and its lines: four fifths full.
void AddList(sqlite3* db, domain::manif& manif, int lines) {
    const std::string voyage = Voyage(lines);
    Exec(db, "insert into manifiestos (nombre, nroviaje, tipo) values ('" + kVessel + "', '" + voyage + "', 0)");
    const int manifest = manif.ObtenerId(kVessel, voyage, 0);
    Exec(db, "insert into navelos (idBarco, IDNombreBarco, idArmador, Viaje, IDManifiesto, Tipo) values (" +
                 platform::FormatInt(lines) + ", 1, 5, '" + voyage + "', " + platform::FormatInt(manifest) + ", 0)");
    Exec(db, "begin");
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into cntdescarga (id, manifiesto, numero, tamano, indicador, pesobruto, tara, "
                       "precinto01, precinto02, consignatario, linea, pol, pod, fdest, numerado, Booking, "
                       "LineaBooking, sobredimension, imo, CodigoImo, observaciones) values "
                       "(?, ?, ?, '22G1', ?, 12500.5, 2300, ?, '', 'CONSIGNATARIO', 'MSC', 'UY MVD', 'BR SSZ', "
                       "?, 0, 0, 0, 0, '', '', '')",
                       -1, &line, nullptr);
    for (int i = 0; i < lines; ++i) {
        const std::string number = ListNumber(lines, i);
        const std::string seal = "S" + platform::FormatInt(i);
        sqlite3_bind_int(line, 1, 1000000 + lines * 2 + i);
        sqlite3_bind_int(line, 2, manifest);
        sqlite3_bind_text(line, 3, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(line, 4, i % 5 == 4 ? 0 : 1);
        sqlite3_bind_text(line, 5, seal.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 6, i % 3 == 0 ? "" : "AR BUE", -1, SQLITE_STATIC);
        sqlite3_step(line);
        sqlite3_reset(line);
    }
    sqlite3_finalize(line);
    Exec(db, "commit");
}

// The whole list as a spreadsheet copies it: new seals and weights.
std::string Clipboard(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "1\t" + ListNumber(lines, i) + "\t22G1\t13000.25\t2310\tN" + platform::FormatInt(i) +
                "\t\tCONSIGNATARIO\tMSC\t\tUY MVD\tBR SSZ\t" + (i % 3 == 0 ? "" : "AR BUE") + "\t\tOBS\tNO\r\n";
    }
    return text;
}

template <class T>
T* Control(QWidget* form, const char* name) {
    T* control = form->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return control;
}

void Choose(QComboBox* combo, const std::string& text) {
    const int index = combo->findText(QString::fromStdString(text));
    if (index < 0) throw std::runtime_error("no item " + text);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Lets the dialog handle what the command left pending: the list's layout, its painting.
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// "Buscar" for the list of `lines` lines, the dialog shown ("Aceptar" closes it).
void Buscar(app::TfrmListaDescarga& form, int lines) {
    if (!form.isVisible()) form.show();
    Choose(Control<QComboBox>(&form, "cboNombreBarco"), kVessel);
    Choose(Control<QComboBox>(&form, "cboViaje"), Voyage(lines));
    Choose(Control<QComboBox>(&form, "tipo"), "DESCARGA");
    Control<QPushButton>(&form, "SpeedButton1")->click();
    const int shown = Control<QTreeWidget>(&form, "lvContenedores")->topLevelItemCount() +
                      Control<QTreeWidget>(&form, "lvVacios")->topLevelItemCount();
    if (shown != lines) throw std::runtime_error("Buscar showed " + std::to_string(shown) + " lines");
    Settle();
}

void Aceptar(app::TfrmListaDescarga& form, platform::ScriptedMessageBoxes& boxes) {
    form.SetModalResult(app::mrNone);
    Control<QPushButton>(&form, "BitBtn1")->click();
    Settle();
    if (form.ModalResult() != app::mrOk) {
        std::string shown;
        for (const auto& box : boxes.shown()) shown += box.text + "; ";
        throw std::runtime_error("Aceptar did not save: " + shown);
    }
}

struct Figures {
    bench::Figure modificaciones;
    bench::Figure adicional;
    bench::Figure aceptar;
    std::size_t customsStatements = 0;
};

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// The peak resident size during `run` above the size before it, in kB (-1 when the kernel does
// not let the peak be reset): freed memory is handed back first, the peak set to the present size.
long PeakKb(const std::function<void()>& run) {
    malloc_trim(0);
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        if (!reset) return -1;
    }
    const long before = StatusKb("VmRSS");
    if (StatusKb("VmHWM") > before + 64) return -1;  // the reset did not take
    run();
    return StatusKb("VmHWM") - before;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        const bench::BenchWorld world({"VORDAL", "aduana"});
        fs::create_directories(world.Dir() / "runtime");
        fs::permissions(world.Dir() / "runtime", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (world.Dir() / "runtime").c_str(), 1);
        const fs::path source = NAVELOS_SOURCE_DIR;
        bench::OpenEmbeddedDefault(world);
        app::TApplication application(argc, argv);
        auto boxes = std::make_shared<platform::ScriptedMessageBoxes>();
        platform::SetMessageBoxes(boxes);
        platform::SetProcessRunner(std::make_shared<platform::ScriptedProcessRunner>());
        fs::create_directories(world.Dir() / "work");
        fs::copy_file(source / "templates/ListadoBase.ods", world.Dir() / "work/ListadoBase.ods");
        fs::current_path(world.Dir() / "work");

        const std::string cargoName = foundation::DBCarga()->DatabaseName();
        auto objects = std::make_unique<Objects>(cargoName);  // creates the line tables
        app::oServicio = std::make_unique<domain::Servicio>(cargoName);  // "Excel" names the service
        const std::vector<int> sizes{2000, 20000};
        {
            sqlite3* db = nullptr;
            sqlite3_open(world.Database("VORDAL").c_str(), &db);
            sqlite3_busy_timeout(db, 5000);
            bench::FillLineHistory(db, kHistory, 2000, kVessel);  // kHistory lines over kHistory/4 containers
            for (int lines : sizes) AddList(db, objects->manif, lines);
            Exec(db, "analyze");
            sqlite3_close(db);
        }
        Objects& o = *objects;
        app::TfrmListaDescarga form(
            app::ObjetosEditor{o.nombreBarco, o.barco, o.manif, o.linea, o.maestro, o.imo, o.armador, o.coarri});
        platform::odbc::Connection& customs = *foundation::DBAduana()->Connection();

        std::printf("Container list editor through the dialog, %d lines of history (offscreen, SQLite)\n", kHistory);
        // The first save of each list writes its new containers' master records; the timed ones
        // write none. The second is the one whose statements to the customs master are counted.
        std::vector<Figures> figures(sizes.size());
        std::vector<std::string> clipboards;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            clipboards.push_back(Clipboard(sizes[k]));
            Buscar(form, sizes[k]);
            Aceptar(form, *boxes);
            std::size_t statements = 0;
            customs.SetStatementObserver([&](const std::string&) { ++statements; });
            Buscar(form, sizes[k]);
            Aceptar(form, *boxes);
            customs.SetStatementObserver(nullptr);
            figures[k].customsStatements = statements;
        }
        // The sizes take turns run by run, so that a change in the machine's load falls on both.
        std::vector<std::vector<double>> modificaciones(sizes.size()), adicional(sizes.size()), aceptar(sizes.size());
        for (int run = 0; run < kRuns; ++run) {
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                const auto buscar = [&] { Buscar(form, sizes[k]); };
                QGuiApplication::clipboard()->setText(QString::fromStdString(clipboards[k]));
                modificaciones[k].push_back(bench::Time(1, [&] { form.PegarModificaciones1Click(); Settle(); }, buscar).median);
                adicional[k].push_back(bench::Time(1, [&] { form.PegarAdicional1Click(); Settle(); }, buscar).median);
                aceptar[k].push_back(bench::Time(1, [&] { Aceptar(form, *boxes); }, buscar).median);
            }
        }
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            Figures& f = figures[k];
            const int lines = sizes[k];
            f.modificaciones = bench::FigureOf(modificaciones[k]);
            f.adicional = bench::FigureOf(adicional[k]);
            f.aceptar = bench::FigureOf(aceptar[k]);
            std::printf("list of %d lines (%d full, %d empty):\n", lines, lines - lines / 5, lines / 5);
            std::printf("  Pegar Modificaciones   %s\n", bench::Text(f.modificaciones).c_str());
            std::printf("  Pegar Adicional        %s\n", bench::Text(f.adicional).c_str());
            std::printf("  Aceptar                %s (%zu statements to the customs master)\n",
                        bench::Text(f.aceptar).c_str(), f.customsStatements);
        }
        const Figures& small = figures[0];
        const Figures& large = figures[1];
        std::printf("\n20,000 / 2,000 lines (median of every run against every run, smallest-largest), goal at most 12x:\n");
        std::printf("  Pegar Modificaciones   %s\n", bench::RatioText(bench::Ratio(large.modificaciones, small.modificaciones)).c_str());
        std::printf("  Pegar Adicional        %s\n", bench::RatioText(bench::Ratio(large.adicional, small.adicional)).c_str());
        std::printf("  Aceptar                %s\n", bench::RatioText(bench::Ratio(large.aceptar, small.aceptar)).c_str());

        // Memory, for information: the 20,000-line list on screen.
        Buscar(form, 20000);
        const long codeco = PeakKb([&] { form.codecoClick(); });
        const long excel = PeakKb([&] { form.btnExcelClick(); });
        std::printf("\nPeak memory above the resting size, list of 20,000 lines (one run each):\n");
        if (codeco < 0 || excel < 0) {
            std::printf("  not measured: the kernel does not let the peak resident size be reset\n");
        } else {
            std::printf("  Codeco                 %.1f MB (%.1f KB a container)\n", codeco / 1024.0, codeco / 20000.0);
            std::printf("  Excel                  %.1f MB (%.1f KB a container)\n", excel / 1024.0, excel / 20000.0);
        }
        if (!boxes->shown().empty()) throw std::runtime_error("a message box was shown: " + boxes->shown().back().text);
        app::oServicio.reset();
        objects.reset();
        foundation::DBAduana().reset();
        foundation::DBCarga().reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
