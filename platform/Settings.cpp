#include "platform/Settings.h"

#include "platform/AsciiText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/OdbcConfig.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

char Lower(char c) { return AsciiLower(c); }

std::string LowerText(std::string_view s) { return AsciiLower(s); }

std::vector<std::string> SplitKey(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= key.size()) {
        std::size_t end = key.find('\\', pos);
        if (end == std::string_view::npos) end = key.size();
        if (end > pos) parts.emplace_back(key.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::string JoinKey(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

void SortNoCase(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LowerText(a) < LowerText(b); });
}

std::string EnvOr(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : "";
}

// ----- the files ------------------------------------------------------------------------------

// The deepest key the store takes, as deep as the registry's, in a write, a delete or a file. A
// write gives every missing key above the new one a section of its own, so a far deeper key
// would make a file as large as the square of its depth.
constexpr std::size_t kMaxKeyDepth = 512;

// How many names a key path holds, counted no further than one past `limit`; nothing is copied.
std::size_t KeyDepth(std::string_view key, std::size_t limit) {
    std::size_t depth = 0;
    bool inName = false;
    for (char c : key) {
        if (c == '\\') {
            inName = false;
        } else if (!inName) {
            inName = true;
            if (++depth > limit) break;
        }
    }
    return depth;
}

// A hive file is kept as its lines. Every line the program does not change is written back
// byte for byte: comments, blank lines, hand-edited values, line endings. The lines are:
//   blank, or a comment starting with ";" or "#"
//   [Key\Path]                      a section: the values below belong to that key
//   "name"="text"                   a string
//   "name"=int:number               an integer
//   "name"=hex:48,6f,6c,61          a string of those bytes (written for texts holding
//                                   control characters, which a line cannot hold)
// In a quoted text the program writes "\\" for "\" and "\"" for a quote. A text written by hand
// that does not follow that rule (single backslashes as in c:\temp, quotes left bare) is taken
// as it stands, from the first quote to the last one on the line; a text without its closing
// quote runs to the end of the line.
// A file holding a line of none of these shapes, or a section whose key is deeper than
// kMaxKeyDepth, is damaged: reads take what they understand (not that section nor its values),
// writes refuse it, so that nothing the program does not understand is ever lost.
// A UTF-8 byte-order mark at the start of the file (Windows editors save one) is no part of its
// first line, and stays at the start of the file when it is written again.

struct Value {
    std::string name;
    SettingType type = SettingType::String;
    std::string text;
    std::int64_t integer = 0;
    bool readable = true;  // false: a number or bytes that do not read
};

struct Key {
    std::vector<Value> values;       // in file order; a later line of the same name wins
    std::unordered_map<std::string, std::size_t> byName;  // lower-case name -> last of that name
};

// The keys of a file as a tree: every key and every key above one is a node that holds its own
// name only (as first written), so the index takes memory in proportion to the file, whatever
// the depth of its keys and the length of their names. A node is found from its parent and its
// name (compared without regard to case) in one hash table.
constexpr std::uint32_t kNoNode = static_cast<std::uint32_t>(-1);

struct KeyNode {
    std::uint32_t parent = kNoNode;  // kNoNode for the top, whose path is empty
    std::uint32_t firstChild = kNoNode;  // the subkeys in no particular order
    std::uint32_t nextSibling = kNoNode;
    std::uint32_t key = kNoNode;     // its entry in keys when the file has a section of it
    std::uint32_t nameAt = 0;        // its name in the names text
    std::uint32_t nameSize = 0;
};

// The names of a key path ("a\b\\c" holds a, b and c), as views into the path.
template <typename Each>
void ForEachName(std::string_view path, Each each) {
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('\\', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos && !each(path.substr(pos, end - pos))) return;
        pos = end + 1;
    }
}

class KeyTree {
public:
    KeyTree() { Clear(); }

    void Clear() {
        nodes_.assign(1, KeyNode{});
        names_.clear();
        slots_.clear();
    }

    // Room for that many more keys and bytes of names, so that building the tree does not copy
    // it again and again as it grows.
    void Reserve(std::size_t keys, std::size_t nameBytes) {
        nodes_.reserve(nodes_.size() + keys);
        names_.reserve(names_.size() + nameBytes);
        std::size_t size = 64;
        while (size < 2 * (nodes_.size() + keys)) size *= 2;
        if (size > slots_.size()) Rehash(size);
    }

    // Gives back what Reserve took beyond the keys the file has.
    void Fit() {
        if (nodes_.capacity() > 2 * nodes_.size()) nodes_.shrink_to_fit();
        if (names_.capacity() > 2 * names_.size()) names_.shrink_to_fit();
        std::size_t size = 64;
        while (size < 2 * nodes_.size()) size *= 2;
        if (size * 2 <= slots_.size()) Rehash(size);
    }

    std::string_view Name(std::uint32_t node) const {
        return std::string_view(names_).substr(nodes_[node].nameAt, nodes_[node].nameSize);
    }
    const KeyNode& operator[](std::uint32_t node) const { return nodes_[node]; }
    KeyNode& operator[](std::uint32_t node) { return nodes_[node]; }

    std::uint32_t Child(std::uint32_t parent, std::string_view name) const {
        if (slots_.empty()) return kNoNode;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = HashOf(parent, name) & mask;; i = (i + 1) & mask) {
            const std::uint32_t node = slots_[i];
            if (node == kNoNode) return kNoNode;
            if (nodes_[node].parent == parent && SameTextAscii(Name(node), name)) return node;
        }
    }

    // The child of that name, added (with the name as given) when missing.
    std::uint32_t AddChild(std::uint32_t parent, std::string_view name) {
        const std::uint32_t found = Child(parent, name);
        if (found != kNoNode) return found;
        constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max() - 1;
        if (nodes_.size() >= kMost || names_.size() + name.size() > kMost) throw std::bad_alloc();
        KeyNode node;
        node.parent = parent;
        node.nameAt = static_cast<std::uint32_t>(names_.size());
        node.nameSize = static_cast<std::uint32_t>(name.size());
        names_.append(name);
        const auto id = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(node);
        nodes_.back().nextSibling = nodes_[parent].firstChild;
        nodes_[parent].firstChild = id;
        if (nodes_.size() * 2 > slots_.size()) {
            Rehash(std::max<std::size_t>(64, slots_.size() * 2));
        } else {
            Place(id);
        }
        return id;
    }

    // The node of a key path; kNoNode when the file has no such key.
    std::uint32_t Find(std::string_view path) const {
        std::uint32_t node = 0;
        ForEachName(path, [&](std::string_view name) {
            node = Child(node, name);
            return node != kNoNode;
        });
        return node;
    }

private:
    static std::size_t HashOf(std::uint32_t parent, std::string_view name) {
        std::uint64_t h = 1469598103934665603ull ^ parent;
        for (char c : name) {
            h ^= static_cast<unsigned char>(Lower(c));
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void Place(std::uint32_t node) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = HashOf(nodes_[node].parent, Name(node)) & mask;
        while (slots_[i] != kNoNode) i = (i + 1) & mask;
        slots_[i] = node;
    }

    void Rehash(std::size_t size) {
        slots_.assign(size, kNoNode);
        for (std::uint32_t node = 1; node < nodes_.size(); ++node) Place(node);
    }

    std::vector<KeyNode> nodes_;      // node 0 is the top
    std::string names_;               // every node's name, one after the other
    std::vector<std::uint32_t> slots_;  // open addressing; a power of two, at most half full
};

// One hive file as read: its lines and an index of keys and values.
struct HiveFile {
    std::vector<std::string> lines;  // without their "\n" (a "\r" before it stays)
    bool finalNewline = true;
    bool byteOrderMark = false;      // the file starts with the UTF-8 byte-order mark
    std::string problem;             // why the file cannot be rewritten; empty when sound
    std::vector<Key> keys;
    // Every key that has a section and every key above one.
    KeyTree tree;

    const Key* Find(std::string_view path) const {
        const std::uint32_t node = tree.Find(path);
        if (node == kNoNode || tree[node].key == kNoNode) return nullptr;
        return &keys[tree[node].key];
    }
    const Value* FindValue(std::string_view path, std::string_view name) const {
        const Key* k = Find(path);
        if (!k) return nullptr;
        auto it = k->byName.find(LowerText(name));
        return it == k->byName.end() ? nullptr : &k->values[it->second];
    }
    bool Exists(std::string_view path) const { return tree.Find(path) != kNoNode; }
    // The direct subkeys' names as first written.
    std::vector<std::string> Children(std::string_view path) const {
        std::vector<std::string> out;
        const std::uint32_t node = tree.Find(path);
        if (node == kNoNode) return out;
        for (std::uint32_t c = tree[node].firstChild; c != kNoNode; c = tree[c].nextSibling) {
            out.emplace_back(tree.Name(c));
        }
        return out;
    }
};

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The text of a quoted value as the program wrote it, or as it stands when it was written by
// hand (see above).
std::string QuotedText(std::string_view raw) {
    std::string decoded;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') return std::string(raw);  // a bare quote: written by hand
        if (c == '\\') {
            if (i + 1 < raw.size() && (raw[i + 1] == '\\' || raw[i + 1] == '"')) {
                decoded += raw[++i];
                continue;
            }
            return std::string(raw);  // a single backslash: written by hand
        }
        decoded += c;
    }
    return decoded;
}

// The name at the start of a value line ("name"); pos moves past its closing quote.
bool ReadName(std::string_view line, std::size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') return true;
        if (c == '\\' && pos < line.size() && (line[pos] == '\\' || line[pos] == '"')) {
            out += line[pos++];
        } else {
            out += c;
        }
    }
    return false;
}

std::optional<std::string> HexBytes(std::string_view text) {
    std::string out;
    text = TrimRight(TrimLeft(text));
    if (text.empty()) return out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = TrimRight(TrimLeft(text.substr(pos, end - pos)));
        if (item.empty() || item.size() > 2) return std::nullopt;
        int value = 0;
        for (char c : item) {
            value *= 16;
            if (c >= '0' && c <= '9') value += c - '0';
            else if (c >= 'a' && c <= 'f') value += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') value += c - 'A' + 10;
            else return std::nullopt;
        }
        out += static_cast<char>(value);
        pos = end + 1;
    }
    return out;
}

// Reads the value part of a line (after "="); false when it has none of the shapes.
bool ReadValue(std::string_view rest, Value& v) {
    rest = TrimLeft(rest);
    if (rest.compare(0, 4, "int:") == 0) {
        const auto n = ParseInt(TrimRight(rest.substr(4)));
        v.type = SettingType::Integer;
        v.readable = n.has_value();
        v.integer = n.value_or(0);
        return n.has_value();
    }
    if (rest.compare(0, 4, "hex:") == 0) {
        const auto bytes = HexBytes(rest.substr(4));
        v.text = bytes.value_or(std::string());
        v.readable = bytes.has_value();
        return bytes.has_value();
    }
    if (rest.empty() || rest.front() != '"') return false;
    const std::string_view body = TrimRight(rest).substr(1);
    const std::size_t last = body.rfind('"');
    v.text = QuotedText(last == std::string_view::npos ? body : body.substr(0, last));
    return true;
}

// The key path of a section line "[Key\Path]" (trimmed); nullopt for a line that is no section.
// Every reading of the file's sections goes through here and takes the path's names as
// ForEachName does, so that a key of any depth is one key to the index and to every change.
std::optional<std::string_view> SectionKey(std::string_view line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

// The lower-case path of a section line, its names joined by one "\"; nullopt for a line that
// is no section.
std::optional<std::string> SectionPath(std::string_view line) {
    const auto key = SectionKey(line);
    if (!key) return std::nullopt;
    std::string out;
    ForEachName(*key, [&](std::string_view name) {
        if (!out.empty()) out += '\\';
        for (char c : name) out += Lower(c);
        return true;
    });
    return out;
}

void Index(HiveFile& file) {
    file.keys.clear();
    file.tree.Clear();
    file.problem.clear();
    {
        // At most one key for each name of a section line.
        std::size_t names = 0;
        std::size_t bytes = 0;
        for (const std::string& raw : file.lines) {
            const auto key = SectionKey(TrimRight(TrimLeft(raw)));
            if (!key) continue;
            names += KeyDepth(*key, kMaxKeyDepth);
            bytes += key->size();
        }
        file.tree.Reserve(names, bytes);
    }
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;  // the key of the section the lines belong to
    for (std::size_t n = 0; n < file.lines.size(); ++n) {
        const std::string& raw = file.lines[n];
        const std::string_view line = TrimRight(TrimLeft(raw));
        const auto bad = [&](std::string_view why) {
            if (file.problem.empty()) file.problem = "línea " + std::to_string(n + 1) + ": " + std::string(why);
        };
        if (raw.find('\0') != std::string::npos) {
            bad("contiene bytes nulos");
            continue;
        }
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A key deeper than the store takes is counted before it is taken apart, without
            // copying anything.
            if (line.back() == ']' && KeyDepth(line.substr(1, line.size() - 2), kMaxKeyDepth) > kMaxKeyDepth) {
                bad("clave de más de " + std::to_string(kMaxKeyDepth) + " niveles");
                current = kNone;
                continue;
            }
            const auto sectionKey = SectionKey(line);
            if (!sectionKey) {
                bad("sección sin cerrar");
                current = kNone;
                continue;
            }
            std::uint32_t node = 0;
            ForEachName(*sectionKey, [&](std::string_view name) {
                node = file.tree.AddChild(node, name);
                return true;
            });
            if (node == 0) {
                current = kNone;
                continue;
            }
            if (file.tree[node].key == kNoNode) {
                file.keys.emplace_back();
                file.tree[node].key = static_cast<std::uint32_t>(file.keys.size() - 1);
            }
            current = file.tree[node].key;
            continue;
        }
        std::size_t pos = 0;
        Value v;
        if (!ReadName(line, pos, v.name) || pos >= line.size() || line[pos] != '=') {
            bad("no es una sección ni un valor");
            continue;
        }
        if (!ReadValue(line.substr(pos + 1), v)) bad("valor no válido");
        if (current == kNone) {
            bad("valor fuera de una sección");
            continue;
        }
        Key& key = file.keys[current];
        key.byName[LowerText(v.name)] = key.values.size();
        key.values.push_back(std::move(v));
    }
    file.tree.Fit();
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

HiveFile Parse(const std::string& text) {
    HiveFile file;
    std::size_t pos = 0;
    if (text.starts_with(kByteOrderMark)) {
        file.byteOrderMark = true;
        pos = kByteOrderMark.size();
    }
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            file.lines.push_back(text.substr(pos));
            file.finalNewline = false;
            break;
        }
        file.lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    Index(file);
    return file;
}

std::string Render(const HiveFile& file) {
    std::string out(file.byteOrderMark ? kByteOrderMark : std::string_view());
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        out += file.lines[i];
        if (i + 1 < file.lines.size() || file.finalNewline) out += '\n';
    }
    return out;
}

// ----- reading, once per change of the file -----------------------------------------------------

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    std::int64_t mtime = 0;
    std::int64_t ctime = 0;
    bool operator==(const FileStamp&) const = default;
};

struct Loaded {
    std::shared_ptr<const HiveFile> file;  // an empty file when missing or unreadable
    std::string error;                      // why it could not be read; empty when it could
    bool missing = false;
};

// Reads the whole file. A missing file is an empty hive; any other failure is reported.
Loaded ReadHive(const std::string& path) {
    Loaded result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            result.missing = true;
        } else {
            result.error = std::strerror(errno);
        }
        result.file = std::make_shared<HiveFile>();
        return result;
    }
    // A file too large for the memory there is, to hold or to index, is one that cannot be read:
    // reads find it empty, writes and the file's check name it.
    const std::string noMemory = "no hay memoria suficiente para leerlo";
    std::string text;
    try {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                result.error = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        result.error = noMemory;
    }
    ::close(fd);
    if (result.error.empty()) {
        try {
            result.file = std::make_shared<HiveFile>(Parse(text));
        } catch (const std::bad_alloc&) {
            result.error = noMemory;
        }
    }
    if (!result.file) result.file = std::make_shared<HiveFile>();
    return result;
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// The hive as it stands: read again only when the file changed since it was last read.
Loaded Current(const std::string& path) {
    struct Entry {
        std::optional<FileStamp> stamp;
        Loaded loaded;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Entry> cache;
    const std::optional<FileStamp> stamp = StampOf(path);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(path);
        if (stamp && it != cache.end() && it->second.stamp == stamp) return it->second.loaded;
    }
    Loaded loaded = ReadHive(path);
    // Only a file read whole and unchanged meanwhile is kept for the next read.
    if (stamp && loaded.error.empty() && StampOf(path) == stamp) {
        std::lock_guard<std::mutex> lock(mutex);
        cache[path] = Entry{stamp, loaded};
    }
    return loaded;
}

const HiveFile& FileOf(const Loaded& loaded) { return *loaded.file; }

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

std::string ValueLine(const Value& v) {
    std::string line = Quoted(v.name) + "=";
    if (v.type == SettingType::Integer) return line + "int:" + FormatInt(v.integer);
    if (!HasControl(v.text)) return line + Quoted(v.text);
    static const char* digits = "0123456789abcdef";
    line += "hex:";
    for (std::size_t i = 0; i < v.text.size(); ++i) {
        const auto u = static_cast<unsigned char>(v.text[i]);
        if (i) line += ',';
        line += digits[u >> 4];
        line += digits[u & 15];
    }
    return line;
}

// ----- writing --------------------------------------------------------------------------------

// The lines of a hive being changed; each change keeps every line it does not touch.
class Editor {
public:
    explicit Editor(HiveFile& file) : file_(file) {
        // New lines end like the file's first line (a file written on Windows keeps its "\r\n").
        if (!file_.lines.empty() && !file_.lines.front().empty() && file_.lines.front().back() == '\r') cr_ = "\r";
    }

    // The key, created with every key above it when missing (keys that exist keep their
    // spelling); the index of the last line of its last section.
    std::size_t Create(const std::vector<std::string>& parts) {
        std::string spelled;  // the key's spelling: a key already in the file keeps its own
        std::uint32_t node = 0;  // the key of the path so far, kNoNode once the file has none
        bool added = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            if (i) spelled += '\\';
            node = node == kNoNode ? kNoNode : file_.tree.Child(node, parts[i]);
            if (node != kNoNode) {
                spelled += file_.tree.Name(node);
                if (!last || file_.tree[node].key != kNoNode) continue;
            } else {
                spelled += parts[i];
            }
            if (!file_.lines.empty() && !TrimRight(file_.lines.back()).empty()) file_.lines.push_back(cr_);
            file_.lines.push_back("[" + spelled + "]" + cr_);
            file_.finalNewline = true;
            added = true;
        }
        if (added) Index(file_);
        return SectionEnd(LowerText(JoinKey(parts, parts.size())));
    }

    void Put(const std::vector<std::string>& parts, Value value) {
        const std::string path = JoinKey(parts, parts.size());
        if (const Key* k = file_.Find(path)) {
            auto it = k->byName.find(LowerText(value.name));
            if (it != k->byName.end()) {
                value.name = k->values[it->second].name;  // the name keeps its spelling
                const std::vector<std::size_t> lines = LineOf(path, value.name);
                if (lines.empty()) {
                    throw SettingsError("No se encontró la línea del valor " + value.name + " en " + path);
                }
                std::string& line = file_.lines[lines.back()];
                const bool cr = !line.empty() && line.back() == '\r';
                line = ValueLine(value) + (cr ? "\r" : "");
                Index(file_);
                return;
            }
        }
        const std::size_t end = Create(parts);
        file_.lines.insert(file_.lines.begin() + static_cast<std::ptrdiff_t>(end) + 1, ValueLine(value) + cr_);
        Index(file_);
    }

    // Removes the value's lines; false when there are none.
    bool Erase(std::string_view path, std::string_view name) {
        auto lines = LineOf(path, name);
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            file_.lines.erase(file_.lines.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        Index(file_);
        return !lines.empty();
    }

    // Removes the sections of the key and of every key below it; false when there are none.
    bool EraseKey(std::string_view path) {
        const std::string lower = LowerText(path);
        const std::string prefix = lower + "\\";
        std::vector<std::string> kept;
        bool dropping = false;
        for (const std::string& raw : file_.lines) {
            if (const auto section = SectionPath(TrimRight(TrimLeft(raw)))) {
                dropping = *section == lower || section->starts_with(prefix);
            }
            if (!dropping) kept.push_back(raw);
        }
        const bool erased = kept.size() != file_.lines.size();
        file_.lines = std::move(kept);
        Index(file_);
        return erased;
    }

private:
    // For every line, whether it belongs to a section of the key (lower-case path). Each section
    // line's path is made once and dropped, so a long path costs its length, not that times the
    // number of lines below it.
    std::vector<bool> LinesOfKey(std::string_view lower) const {
        std::vector<bool> out(file_.lines.size());
        bool inKey = false;
        for (std::size_t n = 0; n < file_.lines.size(); ++n) {
            if (const auto section = SectionPath(TrimRight(TrimLeft(file_.lines[n])))) inKey = *section == lower;
            out[n] = inKey;
        }
        return out;
    }

    // The value lines of that name in the key's sections, in file order.
    std::vector<std::size_t> LineOf(std::string_view path, std::string_view name) const {
        const std::vector<bool> inKey = LinesOfKey(LowerText(path));
        std::vector<std::size_t> out;
        for (std::size_t n = 0; n < file_.lines.size(); ++n) {
            if (!inKey[n]) continue;
            const std::string_view line = TrimLeft(file_.lines[n]);
            std::size_t pos = 0;
            std::string lineName;
            if (ReadName(line, pos, lineName) && pos < line.size() && line[pos] == '=' && SameTextAscii(lineName, name)) {
                out.push_back(n);
            }
        }
        return out;
    }

    // The last line of the key's last section that is not blank.
    std::size_t SectionEnd(std::string_view lower) const {
        const std::vector<bool> inKey = LinesOfKey(lower);
        std::size_t end = 0;
        for (std::size_t n = 0; n < file_.lines.size(); ++n) {
            if (inKey[n] && !TrimRight(TrimLeft(file_.lines[n])).empty()) end = n;
        }
        return end;
    }

    HiveFile& file_;
    std::string cr_;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what, int err) {
    throw SettingsError("No se pudo guardar la configuración en " + path + ": " + what +
                        (err ? std::string(" (") + std::strerror(err) + ")" : std::string()));
}

// Runs a change on the hive's file: read it, change its lines, write a temporary file, rename it
// over. A file that cannot be read or understood is left as it is and the write fails. The
// change answers whether it changed anything; when it did not, the file is not written. The
// result is the change's answer.
template <typename Change>
bool Modify(Hive hive, Change change) {
    const std::string path = HiveFilePath(hive);
    const fs::path dir = fs::path(path).parent_path();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (ec) Fail(path, "no se pudo crear la carpeta", ec.value());

    const std::string lockPath = path + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) Fail(path, "no se pudo bloquear", errno);
    ::flock(lock, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock() {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } unlock{lock};

    const Loaded loaded = ReadHive(path);
    if (!loaded.error.empty()) Fail(path, "no se pudo leer el archivo: " + loaded.error, 0);
    HiveFile data = *loaded.file;
    if (!data.problem.empty()) Fail(path, "el archivo no se entiende (" + data.problem + ")", 0);
    Editor editor(data);
    if (!change(editor)) return false;
    const std::string text = Render(data);

    // The file keeps its permissions; a new one is an ordinary file.
    struct stat st {};
    const unsigned mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    try {
        WriteFileAtomically(path, text, mode);
    } catch (const std::runtime_error& error) {
        throw SettingsError(std::string("No se pudo guardar la configuración: ") + error.what());
    }
    return true;
}

// ----- the ODBC view --------------------------------------------------------------------------

struct OdbcPath {
    bool inView = false;
    std::size_t depth = 0;   // parts after "Software\ODBC": 0 "ODBC", 1 "ODBC.INI", 2 its subkey
    std::string subkey;      // "ODBC Data Sources" or a data source name
};

OdbcPath ClassifyOdbc(const std::vector<std::string>& parts) {
    OdbcPath p;
    if (parts.size() < 2 || !SameTextAscii(parts[0], "Software") || !SameTextAscii(parts[1], "ODBC")) return p;
    if (parts.size() >= 3 && !SameTextAscii(parts[2], "ODBC.INI")) return p;
    if (parts.size() > 4) {
        p.inView = true;
        p.depth = 99;
        return p;
    }
    p.inView = true;
    p.depth = parts.size() - 2;
    if (parts.size() == 4) p.subkey = parts[3];
    return p;
}

odbc::DsnScope ScopeOf(Hive hive) {
    return hive == Hive::CurrentUser ? odbc::DsnScope::User : odbc::DsnScope::System;
}

bool IsDataSourceList(std::string_view name) { return SameTextAscii(name, "ODBC Data Sources"); }

void RefuseOdbcWrite(const std::vector<std::string>& parts) {
    if (ClassifyOdbc(parts).inView) {
        throw SettingsError("Las claves ODBC se configuran con odbcinst, no desde el programa");
    }
}

// A key to write: not empty, no deeper than kMaxKeyDepth, and no control characters (a line
// break would split the file's section line).
std::vector<std::string> CheckedKey(std::string_view key) {
    auto parts = SplitKey(key);
    if (parts.empty()) throw SettingsError("Clave de configuración vacía");
    if (parts.size() > kMaxKeyDepth) {
        throw SettingsError("Clave de configuración de " + std::to_string(parts.size()) + " niveles; se admiten hasta " +
                            std::to_string(kMaxKeyDepth) + ": " + parts.front() + "\\...\\" + parts.back());
    }
    for (char c : key) {
        if (static_cast<unsigned char>(c) < 0x20) {
            throw SettingsError("Clave de configuración no válida: " + std::string(key));
        }
    }
    return parts;
}

}  // namespace

std::string HiveFilePath(Hive hive) {
    if (hive == Hive::CurrentUser) {
        std::string p = EnvOr("NAVELOS_USER_SETTINGS");
        if (!p.empty()) return p;
        std::string base = EnvOr("XDG_CONFIG_HOME");
        if (base.empty()) base = EnvOr("HOME") + "/.config";
        return base + "/Quelvar/user.reg";
    }
    std::string p = EnvOr("NAVELOS_MACHINE_SETTINGS");
    if (!p.empty()) return p;
    return "/etc/Quelvar/machine.reg";
}

std::optional<std::string> HiveFileProblem(Hive hive) {
    const std::string path = HiveFilePath(hive);
    const Loaded loaded = Current(path);
    if (!loaded.error.empty()) return "No se puede leer el archivo de configuración " + path + ": " + loaded.error;
    if (!loaded.file->problem.empty()) {
        return "El archivo de configuración " + path + " está dañado (" + loaded.file->problem + ")";
    }
    return std::nullopt;
}

bool KeyExists(Hive hive, std::string_view key) {
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth < 2) return true;
            if (odbcPath.depth > 2) return false;
            if (IsDataSourceList(odbcPath.subkey)) return true;
            return odbc::DataSourceDriver(ScopeOf(hive), odbcPath.subkey).has_value();
        }
        if (parts.size() == 1 && SameTextAscii(parts[0], "Software")) return true;
        return FileOf(Current(HiveFilePath(hive))).Exists(JoinKey(parts, parts.size()));
    } catch (...) {
        return false;
    }
}

std::optional<std::string> ReadString(Hive hive, std::string_view key, std::string_view name) {
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth != 2) return std::nullopt;
            if (IsDataSourceList(odbcPath.subkey)) return odbc::DataSourceDriver(ScopeOf(hive), name);
            return odbc::DataSourceAttribute(ScopeOf(hive), odbcPath.subkey, name);
        }
        const Loaded loaded = Current(HiveFilePath(hive));
        const Value* v = FileOf(loaded).FindValue(JoinKey(parts, parts.size()), name);
        if (v && v->type == SettingType::String && v->readable) return v->text;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::int64_t> ReadInteger(Hive hive, std::string_view key, std::string_view name) {
    try {
        const auto parts = SplitKey(key);
        if (ClassifyOdbc(parts).inView) return std::nullopt;
        const Loaded loaded = Current(HiveFilePath(hive));
        const Value* v = FileOf(loaded).FindValue(JoinKey(parts, parts.size()), name);
        if (v && v->type == SettingType::Integer && v->readable) return v->integer;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<SettingType> ValueType(Hive hive, std::string_view key, std::string_view name) {
    if (ReadString(hive, key, name)) return SettingType::String;
    if (ReadInteger(hive, key, name)) return SettingType::Integer;
    return std::nullopt;
}

std::vector<std::string> SubKeys(Hive hive, std::string_view key) {
    std::vector<std::string> out;
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth == 0) out.push_back("ODBC.INI");
            if (odbcPath.depth == 1) {
                out.push_back("ODBC Data Sources");
                for (auto& ds : odbc::ListDataSources(ScopeOf(hive))) out.push_back(std::move(ds.name));
            }
            SortNoCase(out);
            return out;
        }
        const Loaded loaded = Current(HiveFilePath(hive));
        const HiveFile& file = FileOf(loaded);
        out = file.Children(JoinKey(parts, parts.size()));
        if (parts.size() == 1 && SameTextAscii(parts[0], "Software") &&
            !std::any_of(out.begin(), out.end(), [](const std::string& o) { return SameTextAscii(o, "ODBC"); })) {
            out.push_back("ODBC");
        }
        SortNoCase(out);
    } catch (...) {
    }
    return out;
}

std::vector<std::string> ValueNames(Hive hive, std::string_view key) {
    std::vector<std::string> out;
    try {
        const auto parts = SplitKey(key);
        const OdbcPath odbcPath = ClassifyOdbc(parts);
        if (odbcPath.inView) {
            if (odbcPath.depth != 2) return out;
            if (IsDataSourceList(odbcPath.subkey)) {
                for (auto& ds : odbc::ListDataSources(ScopeOf(hive))) out.push_back(std::move(ds.name));
            } else if (auto entries = odbc::DataSourceEntries(ScopeOf(hive), odbcPath.subkey)) {
                out = std::move(*entries);
            }
            SortNoCase(out);
            return out;
        }
        const Loaded loaded = Current(HiveFilePath(hive));
        if (const Key* k = FileOf(loaded).Find(JoinKey(parts, parts.size()))) {
            for (const auto& [lower, index] : k->byName) out.push_back(k->values[index].name);
        }
        SortNoCase(out);
    } catch (...) {
    }
    return out;
}

void CreateKey(Hive hive, std::string_view key) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    Modify(hive, [&](Editor& editor) {
        editor.Create(parts);
        return true;
    });
}

namespace {
// A value name to write: no control characters (a line break would split its line).
void CheckName(std::string_view name) {
    if (HasControl(name)) throw SettingsError("Nombre de valor no válido: " + std::string(name));
}

void Put(Hive hive, std::string_view key, Value value) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    CheckName(value.name);
    Modify(hive, [&](Editor& editor) {
        editor.Put(parts, std::move(value));
        return true;
    });
}
}  // namespace

void WriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    Put(hive, key, Value{std::string(name), SettingType::String, std::string(value), 0});
}

void WriteInteger(Hive hive, std::string_view key, std::string_view name, std::int64_t value) {
    Put(hive, key, Value{std::string(name), SettingType::Integer, {}, value});
}

bool DeleteValue(Hive hive, std::string_view key, std::string_view name) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    return Modify(hive, [&](Editor& editor) { return editor.Erase(JoinKey(parts, parts.size()), name); });
}

bool DeleteKey(Hive hive, std::string_view key) {
    const auto parts = CheckedKey(key);
    RefuseOdbcWrite(parts);
    const std::string path = JoinKey(parts, parts.size());
    return Modify(hive, [&](Editor& editor) { return editor.EraseKey(path); });
}

}  // namespace platform
