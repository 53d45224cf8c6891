#pragma once
// The small routines every part of the program calls: the three standard message boxes,
// splitting texts into pieces, number and flag texts for SQL, the temporary and Windows
// folders, quoted SQL texts, child elements of XML nodes by local name; the container number
// check digit; INI values, the proxy settings and form encoding for the HTTP clients.
// Text is UTF-8; "upper-case" means ASCII upper-case (only a-z change).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

namespace foundation {

// ---- Message boxes (through platform::CurrentMessageBoxes()) ----

void ShowError(const std::string& message);  // title "Error", one button OK
void ShowInfo(const std::string& message);   // title "Information", one button OK
// Title "Confirm", buttons No and OK (OK the default); true only when the user chose OK.
bool AskConfirm(const std::string& message);

// ---- Texts ----

// Appends the pieces of `text` to `list` (which is not cleared) and returns it.
// A double quote toggles an inside-quotes state; the separator cuts the text only outside
// quotes. Every piece before a cut is appended with its double quotes removed, untrimmed,
// also when empty; the rest after the last cut (the whole text when there is none) likewise,
// but only when it is not blank. An empty text adds nothing.
std::vector<std::string>& SplitText(std::vector<std::string>& list, std::string_view text,
                                    char separator);
std::vector<std::string> SplitText(std::string_view text, char separator);

// Piece n (counted from 1) of SplitText, or empty when there are fewer pieces; with trim,
// leading and trailing blanks and control characters are removed.
std::string GetToken(std::string_view text, int n, char separator, bool trim);

// The text without leading and trailing blanks and control characters (every byte up to and
// including the blank).
std::string TrimBlanks(std::string_view text);

// The text without any occurrence of c.
std::string RemoveChar(std::string_view text, char c);

// Fixed point with exactly three decimals and "." whatever the locale: 1.5 -> "1.500".
std::string FloatToText3(double value);

// 1 for true, 0 for false (flags written into SQL text).
int BoolToInt(bool value);

// The user's temporary folder with a trailing "/": $TMPDIR when set, else a private folder
// (mode 0700, owned by the user) under /tmp, created when missing.
std::string TempDir();

// The Windows folder of the drive root ("<drive root>/windows"), without a trailing "/".
std::string WindowsDir();

// A text literal in single quotes: back-quotes and apostrophes removed; with blankQuotes,
// double quotes become blanks; with trim, leading and trailing blanks and control characters
// go unless that leaves nothing (a text of blanks stays as it is).
std::string QuoteSQLText(std::string_view text, bool blankQuotes, bool trim);

// Text for XML element content or HTML: "&", "<" and ">" written as entities, the rest as it is.
std::string XmlText(std::string_view text);

// The part of an XML name after its prefix: "ns:Codigo" -> "Codigo", "a:b:c" -> "b".
std::string LocalName(std::string_view name);

// The last child of `node` whose node name's local part, upper-cased, equals the upper-cased
// `name`; nullptr when none. Node names are the DOM's: an element's qualified name, "#text",
// "#cdata-section", "#comment", a processing instruction's target.
xmlNodePtr FindChildNode(xmlNodePtr node, std::string_view name);

// The text of FindChildNode(node, name), trimmed of blanks and control characters; empty when
// there is no such child or it holds anything but one text (elements, comments).
std::string ChildNodeText(xmlNodePtr node, std::string_view name);

// ---- Container numbers (ISO 6346: owner code, six-digit serial, check digit) ----

// A=10, B=12 ... Z=38, skipping multiples of 11; 0 for anything but one letter A-Z.
int ContainerLetterValue(std::string_view letter);

// The check digit of an owner code (4 letters) and serial (6 digits). Missing characters and
// characters that are not the expected letters or digits count 0; a remainder of 10 gives 0.
int ContainerCheckDigit(std::string_view ownerCode, std::string_view serial);

inline constexpr std::string_view kContainerWrongLength = "Cantidad de letras y/o numeros invalida";
inline constexpr std::string_view kContainerWrongDigit = "Digito Verificador invalido";

struct ContainerNumberCheck {
    std::string message;    // empty when the number is valid
    std::string formatted;  // AAAA-NNNNNN-C when valid, else empty
};

// Validates a typed container number: hyphens anywhere are ignored and letters a-z are taken
// as A-Z (the numbers are upper case); the rest must be four letters A-Z and seven digits
// (kContainerWrongLength otherwise), the last being the check digit (kContainerWrongDigit
// otherwise). The formatted number is upper case.
ContainerNumberCheck CheckContainerNumber(std::string_view text);

// ---- INI values, proxy settings, form encoding ----

// One value of an INI file: the rest of the first line under "[section]" whose part before
// "=" equals the key (section and key in any letter case; the value untrimmed). The search
// ends at the next section line. An existing fileName is used as given (its name in any letter
// case, as Windows finds files); otherwise its name (folder dropped) in WindowsDir(), in any
// letter case. With an empty fileName, the program's own INI file
// ("<program>.ini") from the current folder, else from WindowsDir(). Empty when the file,
// section or key is missing. CR LF line ends read like LF.
std::string ReadIniValue(std::string_view fileName, std::string_view section,
                         std::string_view key);

// The proxy an HTTP client is to use.
struct ProxySettings {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    friend bool operator==(const ProxySettings&, const ProxySettings&) = default;
};

// Section PROXY of the program's INI file, or of "PROXY.INI" when the program's file has no
// HOST; the file that gives HOST gives USER, PASS and PORT (as read, untrimmed). None when
// there is no HOST or PORT is not an integer from 1 to 65535.
std::optional<ProxySettings> ReadProxySettings();

// Encodes like an HTML form: A-Z a-z 0-9 ! $ ' ( ) * - . @ _ stay, a blank becomes "+",
// every other byte "%XX" (upper-case hex). A NUL byte ends the text.
std::string URLEncode(std::string_view text);

}  // namespace foundation
