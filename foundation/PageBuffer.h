#pragma once
// HTML page templates: a template holds placeholders "<#name>" (any letter case); the caller
// sets a value per name and the rendered page is written to the temporary folder for the
// browser. A template missing on disk is fetched once from the maker's web host (machine
// setting kTemplatesHostSetting) under "/html/<program>/<file name>" and kept under the path
// asked for; when that fails too, a small error page naming the path takes its place.
// Templates and pages are Windows-1252 text with CR LF line ends.

#include <string>
#include <utility>
#include <vector>

namespace foundation {

// The maker's web host for templates: a base address such as "http://host:port".
inline constexpr const char* kTemplatesHostSetting = "TemplatesHost";

class TPageBuffer {
public:
    std::vector<std::string> PageLines;                             // UTF-8
    std::vector<std::pair<std::string, std::string>> PageValues;    // in the order first set
    std::string TagOpen = "<#";
    std::string TagClose = ">";

    // True when the template was read from disk or fetched; false when the error page stands
    // in. Only an error while saving a fetched template reaches the caller.
    bool LoadPage(const std::string& path);
    // Names compare without regard to case; an empty value is kept as one blank.
    void SetValue(const std::string& name, const std::string& value);
    // The lines joined with CR LF after each, every set placeholder replaced (one name after
    // the other, on the text produced so far) by its value trimmed of blanks and control
    // characters; placeholders never set stay as they are.
    std::string Render() const;
    // Writes the rendered page to the temporary folder: "<file name><extension>" when a file
    // name is given, else TempFileName(extension). Returns the path.
    std::string SaveRendered(const std::string& fileName, const std::string& extension) const;
};

// A new, empty file "GES<unique>.tmp" in the temporary folder, created by the system; returns
// its path with the suffix appended (the empty file stays beside it).
std::string TempFileName(const std::string& suffix);

// The error page's lines for a template path.
std::vector<std::string> ErrorPageLines(const std::string& path);

}  // namespace foundation
