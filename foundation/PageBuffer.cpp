/*
 * Loads an HTML template as lines, replaces placeholders whatever their letter case, and writes
 * the page as a temporary file. LoadPage fills PageLines from disk, from the web host (saving the
 * fetched text under the same path first) or from the error page, and resets the tag delimiters.
 * SetValue collects the pairs, Render applies them in order, and SaveRendered encodes the result
 * back to Windows-1252.
 */
#include "foundation/PageBuffer.h"

#include <optional>
#include <stdexcept>

#include "foundation/Funciones.h"
#include "foundation/HttpSettings.h"
#include "platform/CodePage.h"
#include "platform/DrivePath.h"
#include "platform/Files.h"
#include "platform/HttpClient.h"
#include "platform/Program.h"

namespace foundation {

namespace {

// Splits on CR LF, a lone CR or a lone LF; a final line end adds no empty line, but blank lines
// inside are kept, so "a\r\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Only ASCII A-Z change, so the length stays the same and positions found in the lowered copy are
// valid in the original; bytes of multibyte UTF-8 characters pass through.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string FileNamePart(const std::string& path) {
    // "c:\web\pedido.htm" gives "pedido.htm"; a path with no separator is returned whole.
    const auto slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The template from the maker's web host; nullopt when the host is not configured or the
// fetch fails.
std::optional<std::string> Fetch(const std::string& path) {
    try {
        const std::string url = MachineSettingBaseUrl(kTemplatesHostSetting, "") + "/html/" + platform::ProgramName() + "/" + FileNamePart(path);
        return platform::HttpGet(url, HttpOptionsFromSettings()).body;
    } catch (const std::runtime_error&) {  // HttpError, or the setting missing
        return std::nullopt;
    }
}

}  // namespace

std::vector<std::string> ErrorPageLines(const std::string& path) {
    return {"<html>",
            "<head>",
            "<title>Documento no se encuentra</title>",
            "</head>",
            "<body>",
            "<p style=\"font-size:12px; padding:0 0 0 5px; font-weight:bold\">No se pudo obtener archivo " +
                XmlText(path) + "<br />",
            "</body>",
            "</html>"};
}

bool TPageBuffer::LoadPage(const std::string& path) {
    PageLines.clear();
    // Reset on every load, so delimiters changed for an earlier page do not carry over.
    TagOpen = "<#";
    TagClose = ">";
    const std::string file = platform::MapDrivePath(path);
    std::string bytes;
    if (platform::ReadWholeFile(file, bytes)) {
        PageLines = SplitLines(platform::ToUtf8(bytes, platform::CodePage::Windows1252));
        return true;
    }
    if (const auto body = Fetch(path)) {
        // Through a temporary file renamed into place: a failed write never leaves half a
        // template that would be read from then on.
        platform::WriteFileAtomically(file, *body + "\r\n");
        // The saved file is read back and decoded like one found on disk, so a fetched template
        // gives the same lines now as on later loads.
        if (!platform::ReadWholeFile(file, bytes)) throw std::runtime_error("No se pudo leer " + file);
        PageLines = SplitLines(platform::ToUtf8(bytes, platform::CodePage::Windows1252));
        return true;
    }
    PageLines = ErrorPageLines(path);
    return false;
}

void TPageBuffer::SetValue(const std::string& name, const std::string& value) {
    // Render trims values, so a value stored as one blank still renders as nothing.
    const std::string stored = value.empty() ? " " : value;
    const std::string key = Lower(name);
    for (auto& [existing, old] : PageValues) {
        // A later call with the same name in another case replaces the value but keeps the name as
        // first spelled.
        if (Lower(existing) == key) {
            old = stored;
            return;
        }
    }
    PageValues.emplace_back(name, stored);
}

std::string TPageBuffer::Render() const {
    std::string text;
    for (const std::string& line : PageLines) {
        text += line;
        text += "\r\n";
    }
    for (const auto& [name, value] : PageValues) {
        const std::string needle = Lower(TagOpen + name + TagClose);
        const std::string replacement = TrimBlanks(value);
        if (needle.empty()) continue;
        const std::string lower = Lower(text);
        std::string out;
        std::size_t from = 0;
        // Positions come from the lowered copy and the pieces from the original, so the text
        // outside placeholders keeps its case; "Hola <#NOMBRE>" with "nombre" set to " Ana "
        // becomes "Hola Ana". Each name works on the text built so far, so a later name can
        // replace a placeholder that an earlier value brought in.
        for (std::size_t at = lower.find(needle); at != std::string::npos; at = lower.find(needle, from)) {
            out.append(text, from, at - from);
            out += replacement;
            from = at + needle.size();
        }
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    return text;
}

std::string TPageBuffer::SaveRendered(const std::string& fileName, const std::string& extension) const {
    const std::string path = fileName.empty() ? TempFileName(extension) : TempDir() + fileName + extension;
    platform::WriteFileAtomically(path, platform::FromUtf8(Render(), platform::CodePage::Windows1252));
    return path;
}

std::string TempFileName(const std::string& suffix) {
    return platform::CreateUniqueFile(TempDir(), "GES", ".tmp") + suffix;
}

}  // namespace foundation
