/*
 * Converts text between UTF-8 and Windows-1252 or ISO-8859-1 through iconv and decides what
 * replaces what iconv refuses. Converter runs iconv until it stops at a bad sequence; FromUtf8 and
 * ToUtf8 then replace that sequence and resume after it. DecodeUtf8 and AppendUtf8 do the strict
 * UTF-8 reading and writing behind these fallbacks and IsValidUtf8. When iconv refuses the five
 * bytes undefined in Windows-1252, they are carried as the matching C1 code points both ways, so
 * they survive a round trip.
 */
#include "platform/CodePage.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <iconv.h>

#include "platform/NumberText.h"

namespace platform {
namespace {

// These are iconv's names, which differ from the display names that CodePageName gives.
const char* IconvName(CodePage page) {
    return page == CodePage::Windows1252 ? "WINDOWS-1252" : "ISO-8859-1";
}

// One iconv descriptor for the length of one conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open reports failure with (iconv_t)-1, not null, and errno tells why.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(errno, std::generic_category(),
                                    std::string("iconv_open ") + from + " -> " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of `in` as it can, appending to `out`. Stops at the end, or at a
    // sequence iconv refuses (returns false, `in` left at that sequence).
    bool Run(std::string_view& in, std::string& out) {
        // iconv takes a non-const source pointer, but it only reads through it.
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc != static_cast<std::size_t>(-1)) continue;
            // A full buffer (E2BIG) has already been flushed above, so conversion goes on. Any
            // other error, an invalid or incomplete sequence, returns with `in` at that sequence.
            if (errno == E2BIG) continue;
            in = std::string_view(src, srcLeft);
            return false;
        }
        in = {};
        return true;
    }

private:
    iconv_t cd_;
};

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// The strict UTF-8 character at the start of the text, or nullopt when it is malformed.
std::optional<Decoded> DecodeUtf8(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return Decoded{b0, 1};
    std::size_t length;
    char32_t cp;
    char32_t minimum;
    // Lead bytes C0 and C1 are excluded because they could only start overlong forms, and F5 and
    // above would go past U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; cp = b0 & 0x1Fu; minimum = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; cp = b0 & 0x0Fu; minimum = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; cp = b0 & 0x07u; minimum = 0x10000; }
    else return std::nullopt;
    if (s.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0u) != 0x80u) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC, a
        // three-byte character at or above the 0x800 minimum.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), code points past U+10FFFF and
    // UTF-16 surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return Decoded{cp, length};
}

void AppendUtf8(std::string& out, char32_t cp) {
    // The inverse of DecodeUtf8, e.g. 0x81 becomes C2 81.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool UndefinedIn1252(char32_t cp) {
    return cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D;
}

}  // namespace

std::string_view CodePageName(CodePage page) {
    return page == CodePage::Windows1252 ? "windows-1252" : "ISO-8859-1";
}

std::string FromUtf8(std::string_view utf8, CodePage page, Unmappable unmappable) {
    std::string out;
    out.reserve(utf8.size());
    Converter converter(IconvName(page), "UTF-8");
    // Each round resumes iconv after the replaced sequence. A malformed byte costs one '?' and is
    // skipped on its own, so decoding resyncs at the next byte.
    while (!converter.Run(utf8, out)) {
        const auto decoded = DecodeUtf8(utf8);
        if (!decoded) {
            out.push_back('?');
            utf8.remove_prefix(1);
            continue;
        }
        // Written as their own byte, so ToUtf8 gives them back as the same code points.
        if (page == CodePage::Windows1252 && UndefinedIn1252(decoded->codePoint)) {
            out.push_back(static_cast<char>(decoded->codePoint));
        } else if (unmappable == Unmappable::CharacterReference) {
            out += "&#";
            // E.g. U+20AC in ISO-8859-1 becomes "&#8364;".
            out += FormatInt(static_cast<long long>(decoded->codePoint));
            out += ';';
        } else {
            out.push_back('?');
        }
        utf8.remove_prefix(decoded->length);
    }
    return out;
}

std::string ToUtf8(std::string_view bytes, CodePage page) {
    std::string out;
    // Bytes at 0x80 and above grow to two or three UTF-8 bytes, so the reserve adds room for some
    // of them.
    out.reserve(bytes.size() + bytes.size() / 8);
    Converter converter("UTF-8", IconvName(page));
    while (!converter.Run(bytes, out)) {
        // Only Windows-1252's undefined bytes are refused; keep them as C1 controls.
        AppendUtf8(out, static_cast<unsigned char>(bytes.front()));
        bytes.remove_prefix(1);
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    // Empty text is valid.
    while (!text.empty()) {
        const auto decoded = DecodeUtf8(text);
        if (!decoded) return false;
        text.remove_prefix(decoded->length);
    }
    return true;
}

}  // namespace platform
