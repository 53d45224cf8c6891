/*
 * Writes a print job as a parameter file and starts the print program on it, and reads the
 * template list the print dialog offers. Print may run the dialog first, then serializes the job
 * with ParameterText, encodes it with ParameterBytes and writes it to a unique temporary file. The
 * template list's path comes from an INI value through ReadPrivateIni and TemplateListPath, and
 * LoadTemplates filters the list by report type.
 */
#include "foundation/QuelvarPrintXML.h"

#include <libxml/tree.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "foundation/Funciones.h"
#include "foundation/QuelvarPrintForm.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Program.h"
#include "platform/Shell.h"
#include "platform/XmlRead.h"

namespace foundation {

namespace {

// An attribute value between double quotes: the characters that would end or break it are
// written as entities; any other value stays as it is.
std::string AttributeValue(const std::string& value) {
    // Only "&", the double quote and "<" are replaced, and ">" and apostrophes are legal inside a
    // double-quoted attribute, so a&"b becomes a&amp;&quot;b.
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Attr(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + AttributeValue(value) + "\"";
}

}  // namespace

TDataFile& TDataFiles::AddData(const std::string& dataName, const std::string& path) {
    // The reference points into the vector and stays valid only until the next Add or AddData,
    // which may reallocate.
    return items_.emplace_back(TDataFile{dataName, path});
}
TDataFile& TDataFiles::Add() { return items_.emplace_back(); }
TDataFile& TDataFiles::GetItem(std::size_t index) { return items_.at(index); }
const TDataFile& TDataFiles::GetItem(std::size_t index) const { return items_.at(index); }

std::string TQuelvarPrintXML::ParameterText() const {
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
    // deleteafterprint is always "SI"; an empty Printers or ExportFile is still written, as an
    // empty attribute.
    text += "<PARAMETERS" + Attr("copies", std::to_string(Copies)) + Attr("printers", Printers) +
            Attr("savetofile", ExportFile) + Attr("picture_path", PicturePath) + Attr("deleteafterprint", "SI") +
            Attr("send_mail", SendByMail ? "SI" : "NO") + " >\r\n";
    text += "\t<TEMPLATES>\r\n";
    text += "\t\t<TEMPLATE file=\"" + AttributeValue(TemplateFile) + "\">\r\n";
    // Data files appear in the order they were added, all under the one template.
    for (std::size_t i = 0; i < DataFiles.Count(); ++i) {
        const TDataFile& data = DataFiles.GetItem(i);
        text += "\t\t        <DATA name=\"" + AttributeValue(data.DataName) + "\" file=\"" +
                AttributeValue(data.DataPath) + "\" />\r\n";
    }
    text += "\t\t</TEMPLATE>\r\n";
    text += "\t</TEMPLATES>\r\n";
    text += "</PARAMETERS>\r\n";
    return text;
}

std::string TQuelvarPrintXML::ParameterBytes() const {
    // Matches the iso-8859-1 of the XML declaration; a character outside it, such as "€", becomes
    // a numeric reference that an XML parser reads back as the character.
    return platform::FromUtf8(ParameterText(), platform::CodePage::Latin1, platform::Unmappable::CharacterReference);
}

void TQuelvarPrintXML::Print(const std::string& reportType, bool showDialog, bool wait) {
    // Cleared first because ApplyPrintChoices only ever sets it, so a mail choice from an earlier
    // Print would otherwise stay.
    SendByMail = false;
    if (showDialog) {
        std::unique_ptr<PrintParametersDialog> dialog = CreatePrintDialog();
        dialog->Init(reportType);
        PrintChoices choices;
        if (dialog->Execute(choices)) ApplyPrintChoices(*this, choices);
    }
    // The file is written whether the dialog was confirmed, cancelled or not shown.
    lastParameterFile_ = platform::WriteUniqueFile(TempDir(), "printparameters", ".ixml", ParameterBytes());

    if (wait) {
        const platform::ProcessOutcome outcome = platform::RunAndWait(
            {kQuelvarPrintProgram, kImprimirParametros, lastParameterFile_}, std::chrono::seconds(kPrintWaitSeconds));
        // Only a program that never started is reported; a time-out or a non-zero exit status
        // shows nothing.
        if (outcome.state == platform::ProcessOutcome::State::NotStarted) {
            ShowError("No se pudo iniciar el programa de impresión \"" + std::string(kQuelvarPrintProgram) +
                      "\" (buscado en PATH): " + outcome.error);
        }
        return;
    }
    const std::string program = platform::MapDrivePath(kQuelvarPrintPath);
    if (!platform::CurrentProcessRunner().Start(program, {kImprimirParametros, lastParameterFile_})) {
        ShowError("No se pudo iniciar el programa de impresión " + program);
    }
}

std::string ReadPrivateIni(const std::string& fileName, const std::string& section, const std::string& key) {
    std::string value = ReadIniValue(fileName, section, key);
    if (value == "%") return {};
    if (value.size() > 199) value.resize(199);
    return value;
}

std::string TemplateListPath() {
    const std::string folder = ReadPrivateIni("QuelvarPrint.ini", "TEMPLATES", "FOLDER");
    std::string name = platform::ProgramName();
    // "Ventas.exe" gives "Ventas"; a name without a dot is kept whole, as find returns npos.
    name = name.substr(0, name.find('.'));
    return platform::MapDrivePath(folder + "\\" + name + ".QPTemplates.xml");
}

std::optional<std::vector<TemplateItem>> LoadTemplates(const std::string& reportType) {
    const std::string path = TemplateListPath();
    std::error_code error;
    // With the error_code overload a missing or unreadable path does not throw; anything that is
    // not a regular file counts as no list.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const platform::XmlDocPtr doc = platform::ReadXmlFile(path);
    if (!doc) throw std::runtime_error("El archivo de plantillas " + path + " no es un XML válido");
    std::vector<TemplateItem> items;
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // Only element children of the root are entries, and a document without a root gives an empty
    // list; TYPE must equal the report type exactly, letter case included.
    for (xmlNodePtr entry = root ? root->children : nullptr; entry; entry = entry->next) {
        if (entry->type != XML_ELEMENT_NODE) continue;
        if (ChildNodeText(entry, "TYPE") != reportType) continue;
        items.push_back({ChildNodeText(entry, "NAME"),
                         TTemplate{ChildNodeText(entry, "FILE"), ChildNodeText(entry, "IMAGE")}});
    }
    return items;
}

bool RunAndWait(const std::vector<std::string>& argv, bool /*showWindow*/, int seconds,
                const std::string& workingDirectory) {
    return platform::RunAndWait(argv, std::chrono::seconds(seconds), workingDirectory).Succeeded();
}

}  // namespace foundation
