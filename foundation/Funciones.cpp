/*
 * Helpers shared across the program. It covers message boxes through the current box provider,
 * quote-aware text splitting, and quoting of text for SQL, XML and URL forms. It also finds
 * children in libxml2 trees by local name and checks container numbers. Finally it reads INI
 * files, which it finds by the same letter-case-blind search Windows uses; the proxy settings are
 * read this way. Temporary files go to TMPDIR, or else to a per-user folder that is chosen once
 * per process.
 */
#include "foundation/Funciones.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/DrivePath.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/Program.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;

// Blanks and control characters: every byte up to and including the blank.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Returns a view into the caller's text, so the result must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string TrimBlanks(std::string_view text) { return std::string(Trim(text)); }

namespace {

std::string WithoutQuotes(std::string_view piece) { return RemoveChar(piece, '"'); }

// lstat reports a symbolic link itself, so a link at the path fails S_ISDIR. The 077 mask requires
// that neither group nor others have any access.
bool IsDirectoryOwnedPrivately(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

// A private folder under /tmp for the life of the process: /tmp/navelos-<uid> when it is ours
// alone (or can be made so), else a fresh one of our own.
std::string PrivateTempFolder() {
    static std::once_flag once;
    static std::string folder;
    // call_once runs the choice once; threads that call at the same moment wait and all receive
    // the same folder.
    std::call_once(once, [] {
        const std::string fixed = "/tmp/navelos-" + platform::FormatInt(getuid());
        // mkdir succeeds only for a new folder. An existing one is accepted only if it is our own
        // private directory.
        if (mkdir(fixed.c_str(), 0700) == 0 || IsDirectoryOwnedPrivately(fixed)) {
            folder = fixed;
            return;
        }
        std::string pattern = fixed + "-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so `pattern` becomes the new folder's name.
        if (mkdtemp(pattern.data())) folder = pattern;
        else folder = fixed;  // nothing safer to offer; file creation will report the failure
    });
    return folder;
}

// The file name without its folder, whichever separator the folder used.
std::string_view FileNameOnly(std::string_view name) {
    const auto cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The file of this name in the folder: the exact name, else (as Windows finds it) the first
// name in sorted order that differs from it in letter case only. Empty when there is none.
std::string FindInFolder(const std::string& folder, std::string_view name) {
    // The exact name wins. Otherwise the smallest matching name in byte order is kept, so
    // "APP.INI" is chosen over "App.ini" because 'P' sorts before 'p'. A directory read error ends
    // the scan.
    if (name.empty()) return {};
    std::error_code ec;
    const fs::path exact = fs::path(folder) / std::string(name);
    if (fs::is_regular_file(exact, ec)) return exact.string();
    const std::string wanted = platform::AsciiUpper(name);
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (platform::AsciiUpper(candidate) != wanted || !it->is_regular_file(ec)) continue;
        if (found.empty() || candidate < fs::path(found).filename().string())
            found = it->path().string();
    }
    return found;
}

// The INI file ReadIniValue reads; empty when there is none.
std::string ChooseIniFile(std::string_view fileName) {
    // With no name, the file is the program's name plus ".ini", looked for in the current folder
    // and then in WindowsDir. A given name is first mapped as a drive path, then tried exactly,
    // then in any letter case in its own folder, and finally by its bare name in WindowsDir.
    if (fileName.empty()) {
        // P, the program's name as every setting of the program sees it.
        const std::string program = platform::ProgramName();
        if (program.empty()) return {};
        const std::string own = program + ".ini";
        std::string found = FindInFolder(".", own);
        return found.empty() ? FindInFolder(WindowsDir(), own) : found;
    }
    std::error_code ec;
    const std::string given = platform::MapDrivePath(fileName);
    if (fs::is_regular_file(given, ec)) return given;
    // The given name in any letter case in its own folder, as Windows finds it there.
    const fs::path givenPath(given);
    const std::string inFolder = FindInFolder(
        givenPath.has_parent_path() ? givenPath.parent_path().string() : std::string("."),
        givenPath.filename().string());
    if (!inFolder.empty()) return inFolder;
    return FindInFolder(WindowsDir(), FileNameOnly(fileName));
}

bool IsSectionLine(std::string_view line) {
    line = Trim(line);
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Reads an integer as the platform's conversion does for the proxy port: leading blanks
// skipped, an optional sign, digits, and nothing after them.
std::optional<long long> ReadPortNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Trailing blanks or tabs are refused here; ParseInt decides everything else.
    if (text.empty() || text.back() == ' ' || text.back() == '\t') return std::nullopt;
    return platform::ParseInt(text);
}

}  // namespace

// ---- Message boxes ----

void ShowError(const std::string& message) {
    platform::CurrentMessageBoxes().Show(platform::MessageKind::Error, message);
}

void ShowInfo(const std::string& message) {
    platform::CurrentMessageBoxes().Show(platform::MessageKind::Information, message);
}

bool AskConfirm(const std::string& message) {
    return platform::CurrentMessageBoxes().Ask(message);
}

// ---- Texts ----

std::vector<std::string>& SplitText(std::vector<std::string>& list, std::string_view text,
                                    char separator) {
    // Appends to `list` without clearing it. Quotes switch separator handling off and on and are
    // removed from each piece. Empty middle pieces are kept, but a blank last piece is dropped.
    // Example with ',': a,"b,c",,d gives a | b,c | "" | d, while "a," gives only a.
    if (text.empty()) return list;
    bool insideQuotes = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            insideQuotes = !insideQuotes;
        } else if (c == separator && !insideQuotes) {
            list.push_back(WithoutQuotes(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    std::string rest = WithoutQuotes(text.substr(start));
    if (!Trim(rest).empty()) list.push_back(std::move(rest));
    return list;
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> list;
    SplitText(list, text, separator);
    return list;
}

std::string GetToken(std::string_view text, int n, char separator, bool trim) {
    // n counts from 1. Because the trailing blank piece is dropped, GetToken("a;", 2, ';') gives
    // empty.
    if (text.empty() || n < 1) return {};
    const auto pieces = SplitText(text, separator);
    if (pieces.size() < static_cast<std::size_t>(n)) return {};
    const std::string& piece = pieces[static_cast<std::size_t>(n) - 1];
    return trim ? std::string(Trim(piece)) : piece;
}

std::string RemoveChar(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text)
        if (ch != c) out.push_back(ch);
    return out;
}

std::string FloatToText3(double value) { return platform::FormatFixed(value, 3); }

int BoolToInt(bool value) { return value ? 1 : 0; }

std::string TempDir() {
    const char* env = std::getenv("TMPDIR");
    std::string dir = (env && *env) ? std::string(env) : PrivateTempFolder();
    // The folder is never empty here, since PrivateTempFolder always returns a name; the result
    // always ends in '/'.
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string WindowsDir() { return platform::DriveRoot() + "/windows"; }

std::string QuoteSQLText(std::string_view text, bool blankQuotes, bool trim) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        // Backquotes and single quotes are removed rather than doubled. Example: O'Neil gives
        // 'ONeil'.
        if (c == '`' || c == '\'') continue;
        out.push_back(blankQuotes && c == '"' ? ' ' : c);
    }
    if (trim) {
        const std::string_view trimmed = Trim(out);
        // Text that trims to nothing keeps its blanks, so "   " gives '   '.
        if (!trimmed.empty()) out = std::string(trimmed);
    }
    return "'" + out + "'";
}

std::string XmlText(std::string_view text) {
    // Only &, < and > are escaped; quotes and apostrophes pass through unchanged.
    if (text.find_first_of("&<>") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string LocalName(std::string_view name) {
    // Example: "soap:Body" gives "Body". With more than one colon only the second piece is kept,
    // so "a:b:c" gives "b".
    if (name.find(':') == std::string_view::npos) return std::string(name);
    return GetToken(name, 2, ':', false);
}

namespace {

// Elements and attributes get their prefixed name (prefix:name); other node types get the DOM's
// fixed names such as "#text".
std::string DomNodeName(const xmlNode* node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
        std::string name = node->name ? reinterpret_cast<const char*>(node->name) : "";
        if (node->ns && node->ns->prefix)
            name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
        return name;
    }
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return node->name ? reinterpret_cast<const char*>(node->name) : "";
    }
}

}  // namespace

xmlNodePtr FindChildNode(xmlNodePtr node, std::string_view name) {
    if (!node) return nullptr;
    const std::string wanted = platform::AsciiUpper(name);
    xmlNodePtr found = nullptr;
    for (xmlNodePtr child = node->children; child; child = child->next)
        if (platform::AsciiUpper(LocalName(DomNodeName(child))) == wanted) found = child;
    return found;
}

std::string ChildNodeText(xmlNodePtr node, std::string_view name) {
    const xmlNode* child = FindChildNode(node, name);
    if (!child) return {};
    const xmlChar* text = nullptr;
    switch (child->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        text = child->content;
        break;
    case XML_ELEMENT_NODE: {
        // An element gives its text only when it holds nothing or one text.
        const xmlNode* inner = child->children;
        if (!inner) return {};
        // An element with several children, or with one child that is not text, gives empty.
        if (inner->next ||
            (inner->type != XML_TEXT_NODE && inner->type != XML_CDATA_SECTION_NODE))
            return {};
        text = inner->content;
        break;
    }
    default:
        return {};
    }
    if (!text) return {};
    return std::string(Trim(reinterpret_cast<const char*>(text)));
}

// ---- Container numbers ----

int ContainerLetterValue(std::string_view letter) {
    // Letters count up from A=10, skipping every multiple of 11: A=10, B=12, ..., K=21, L=23.
    // Anything other than one capital letter gives 0.
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') return 0;
    int value = 10;
    for (char c = 'A'; c < letter[0]; ++c) {
        ++value;
        if (value % 11 == 0) ++value;
    }
    return value;
}

int ContainerCheckDigit(std::string_view ownerCode, std::string_view serial) {
    int sum = 0;
    int weight = 1;
    // Position p has weight 2^p, from 1 up to 512. Missing characters and non-digits count as 0,
    // and a remainder of 10 becomes 0.
    for (std::size_t p = 0; p < 10; ++p, weight *= 2) {
        int value = 0;
        if (p < 4) {
            if (p < ownerCode.size()) value = ContainerLetterValue(ownerCode.substr(p, 1));
        } else if (p - 4 < serial.size()) {
            const char c = serial[p - 4];
            if (c >= '0' && c <= '9') value = c - '0';
        }
        sum += value * weight;
    }
    const int remainder = sum % 11;
    return remainder == 10 ? 0 : remainder;
}

ContainerNumberCheck CheckContainerNumber(std::string_view text) {
    // Dashes are removed and letters upper-cased first. The number must then have four letters
    // followed by seven digits, the last being the check digit. Example: abcu1234567 is formatted
    // ABCU-123456-7 when the digit matches.
    const std::string number = platform::AsciiUpper(RemoveChar(text, '-'));
    bool wellFormed = number.size() == 11;
    for (std::size_t i = 0; wellFormed && i < number.size(); ++i) {
        const char c = number[i];
        wellFormed = i < 4 ? (c >= 'A' && c <= 'Z') : (c >= '0' && c <= '9');
    }
    if (!wellFormed) return {std::string(kContainerWrongLength), {}};
    const std::string_view digits(number);
    if (ContainerCheckDigit(digits.substr(0, 4), digits.substr(4, 6)) != number[10] - '0')
        return {std::string(kContainerWrongDigit), {}};
    return {{}, number.substr(0, 4) + "-" + number.substr(4, 6) + "-" + number.substr(10, 1)};
}

// ---- INI values, proxy settings, form encoding ----

std::string ReadIniValue(std::string_view fileName, std::string_view section,
                         std::string_view key) {
    const std::string path = ChooseIniFile(fileName);
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};

    // The section line must equal "[SECTION]" exactly after upper-casing; a line with blanks
    // around it does not match.
    const std::string sectionLine = "[" + platform::AsciiUpper(section) + "]";
    const std::string wantedKey = platform::AsciiUpper(key);
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inSection) {
            inSection = platform::AsciiUpper(line) == sectionLine;
            continue;
        }
        // The next section header ends the search without a value.
        if (IsSectionLine(line)) return {};
        // The key is the text before the first '=', untrimmed, so "HOST = x" does not match HOST.
        // The value is everything after "KEY=", and the first match wins.
        if (platform::AsciiUpper(GetToken(line, 1, '=', false)) == wantedKey) {
            const std::size_t from = wantedKey.size() + 1;
            return from < line.size() ? line.substr(from) : std::string();
        }
    }
    return {};
}

std::optional<ProxySettings> ReadProxySettings() {
    std::string file;  // the program's own INI file
    // An empty name means the program's own INI. If it has no host, PROXY.INI is searched instead,
    // and port, user and password are then read from whichever file supplied the host.
    std::string host = ReadIniValue(file, "PROXY", "HOST");
    if (host.empty()) {
        file = "PROXY.INI";
        host = ReadIniValue(file, "PROXY", "HOST");
    }
    if (host.empty()) return std::nullopt;
    const auto port = ReadPortNumber(ReadIniValue(file, "PROXY", "PORT"));
    // A missing, malformed or out-of-range port (outside 1 to 65535) discards the proxy settings
    // entirely.
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    return ProxySettings{host, static_cast<int>(*port), ReadIniValue(file, "PROXY", "USER"),
                         ReadIniValue(file, "PROXY", "PASS")};
}

std::string URLEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Encoding stops at the first NUL byte. A space becomes '+', and any byte not kept becomes
        // %XX in upper-case hex, so "a b&c" gives "a+b%26c".
        if (c == '\0') break;
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '!' || c == '$' || c == '\'' ||
                          c == '(' || c == ')' || c == '*' || c == '-' || c == '.' ||
                          c == '@' || c == '_';
        if (kept) {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

}  // namespace foundation
