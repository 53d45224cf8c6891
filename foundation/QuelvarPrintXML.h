#pragma once
// Print jobs for the external print program QuelvarPrint. Listings are not laid out inside the
// program: a job names a report template, the rowset data files that feed it and what to do
// with the result (copies, printer or preview, an export file, mailing). The job is written as
// a print parameter file in the temporary folder and handed to the print program:
//   QuelvarPrint /IMPRIMIRPARAMETROS <parameter file>
// (argument vector, never a shell: the path is one argument whatever blanks it holds).

#include <optional>
#include <string>
#include <vector>

namespace foundation {

struct TDataFile {
    std::string DataName;  // the name the report template knows the data by
    std::string DataPath;  // the file's path, unchanged
};

class TDataFiles {
public:
    TDataFile& AddData(const std::string& dataName, const std::string& path);
    TDataFile& Add();
    TDataFile& GetItem(std::size_t index);
    const TDataFile& GetItem(std::size_t index) const;
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<TDataFile> items_;
};

// One entry of the template list: the report template and its background picture.
struct TTemplate {
    std::string FilePath;
    std::string ImagePath;
};

// An entry as the print dialog lists it: the NAME text and the template.
struct TemplateItem {
    std::string Name;
    TTemplate Template;
};

// The print program on PATH (jobs that wait for it) and at its drive path (jobs that do not).
inline constexpr const char* kQuelvarPrintProgram = "QuelvarPrint";
inline constexpr const char* kQuelvarPrintPath = "c:\\exes\\QuelvarPrint.exe";
inline constexpr const char* kImprimirParametros = "/IMPRIMIRPARAMETROS";
inline constexpr int kPrintWaitSeconds = 60;

class TQuelvarPrintXML {
public:
    std::string TemplateFile;
    std::string PicturePath;
    int Copies = 0;
    std::string Printers;    // "-2" preview, "0" default printer, else a printer name
    std::string ExportFile;
    bool SendByMail = false;
    TDataFiles DataFiles;

    // Optionally asks the print dialog (the report type lists its templates), writes the
    // parameter file and starts the print program: with wait, the one on PATH, waited for up
    // to 60 seconds; without, the one at c:\exes\QuelvarPrint.exe, not waited for. A print
    // program that cannot be started is shown in an error box naming what was tried. Cancel in
    // the dialog keeps the job's values and still prints.
    void Print(const std::string& reportType, bool showDialog, bool wait);

    // The parameter file's text (UTF-8, "\r\n" line ends), attribute values XML-escaped.
    std::string ParameterText() const;
    // The bytes written: ISO-8859-1, characters it lacks as character references.
    std::string ParameterBytes() const;

    // The parameter file of the last Print (empty before).
    const std::string& LastParameterFile() const { return lastParameterFile_; }

private:
    std::string lastParameterFile_;
};

// A value of an INI file, or "" when the key is missing. An empty file name stands for the
// program's own INI file. A value of exactly "%" reads as empty and values are cut to 199
// characters, as the private-profile reading with a 200-character buffer gives them.
std::string ReadPrivateIni(const std::string& fileName, const std::string& section, const std::string& key);

// The template list file: FOLDER of section TEMPLATES in "QuelvarPrint.ini" + "\" + the program
// name cut before its first "." + ".QPTemplates.xml", as a mapped drive path.
std::string TemplateListPath();

// The entries of the report type in the template list file, in document order; nullopt when the
// file does not exist. A file that is not well-formed XML is an error (std::runtime_error).
std::optional<std::vector<TemplateItem>> LoadTemplates(const std::string& reportType);

// Starts the program (argv[0] looked up on PATH) and waits up to the seconds; one that runs
// longer is killed. True when it ended in time with exit status 0. `showWindow` has no meaning
// for the programs started here and is accepted for the callers' sake.
bool RunAndWait(const std::vector<std::string>& argv, bool showWindow, int seconds,
                const std::string& workingDirectory = {});

}  // namespace foundation
