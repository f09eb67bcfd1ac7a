// The "ini" configuration back end: every section in one text file, rewritten whole and
// atomically on each SetSection and at Quit, so a crash leaves the old or the new store.
//
// The file, one entry a line (LF ends a line; a CR before it and a UTF-8 byte-order mark are
// ignored):
//   # text  or  ; text     a comment; blank lines are ignored as well
//   [name]                 starts a section: the keys below belong to it
//   name = value           a key of the current section
// A value is a decimal number ("800", "-0.5", "1e+300"; inf, nan and numbers out of range
// read as 0), a text in double quotes, or the word unset: a key the game looked up but never
// gave a value, kept so that the section still carries it. A name is written bare when it is
// plain printable text without the bytes below, else in double quotes like a text.
// Inside quotes the escapes \" \\ \[ \] \= \; \# \n \r \t and \xHH (two hex digits, for every
// other control byte and DEL) stand for those bytes, which never appear raw; bytes from 0x80 up
// (UTF-8) are written as they are. A comment may end any line after # or ;.
// A line that does not read, or that is longer than kMaxLine, is skipped with one report on
// stderr naming the line; the keys under a section header that did not read go with it.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config_local.h"
#include "vorpane/backends.h"

namespace Vorpane {
namespace {

using Config::Base::ConfigKey;
using Config::Base::Section;
typedef std::map<std::string, Section> Store;

// Settings lines are short; the bound keeps a garbage file without line ends from being read
// into one huge line. The writer keeps to it too, so nothing it writes is refused on reading.
constexpr size_t kMaxLine = size_t(1) << 20;
// A file of random bytes would otherwise flood the log with a report for every line.
constexpr int kMaxReports = 50;
const char kDefaultFile[] = "pelldrift.ini";

bool IsSpecial(unsigned char c) {
    return c == '"' || c == '\\' || c == '[' || c == ']' || c == '=' || c == ';' || c == '#';
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendQuoted(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (IsSpecial(c)) {
            out += '\\';
            out += char(c);
        } else if (IsControl(c)) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

bool IsBareName(const std::string& name) {
    // Spaces at either end would be trimmed away on reading.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    for (unsigned char c : name)
        if (IsControl(c) || IsSpecial(c)) return false;
    return true;
}

void AppendName(std::string& out, const std::string& name) {
    if (IsBareName(name))
        out += name;
    else
        AppendQuoted(out, name);
}

void AppendValue(std::string& out, const ConfigKey& key) {
    switch (key.GetKind()) {
    case ConfigKey::Number: {
        double value = key.ToNumber();
        // An infinity or NaN would read back as 0 anyway; writing 0 keeps the file plain numbers.
        out += Config::NumberText(std::isfinite(value) ? value : 0.0);
        break;
    }
    case ConfigKey::String:
        AppendQuoted(out, key.ToString());
        break;
    default:
        out += "unset";
        break;
    }
}

// One line being read; every Read* returns null on success, else why the line does not read.
struct Cursor {
    const char* p;
    const char* end;

    void SkipSpace() {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
    }
    // True when only spaces and perhaps a comment remain.
    bool Finished() {
        SkipSpace();
        return p == end || *p == '#' || *p == ';';
    }
};

const char* ReadQuoted(Cursor& c, std::string& out) {
    ++c.p; // the opening quote
    while (c.p < c.end) {
        unsigned char ch = static_cast<unsigned char>(*c.p++);
        if (ch == '"') return nullptr;
        if (ch == '\\') {
            if (c.p == c.end) break;
            unsigned char e = static_cast<unsigned char>(*c.p++);
            if (e == 'n') {
                out += '\n';
            } else if (e == 'r') {
                out += '\r';
            } else if (e == 't') {
                out += '\t';
            } else if (e == 'x') {
                int hi = c.end - c.p >= 2 ? HexDigit(static_cast<unsigned char>(c.p[0])) : -1;
                int lo = hi >= 0 ? HexDigit(static_cast<unsigned char>(c.p[1])) : -1;
                if (lo < 0) return "a \\x escape without two hex digits";
                out += char(hi * 16 + lo);
                c.p += 2;
            } else if (IsSpecial(e)) {
                out += char(e);
            } else {
                return "an unknown escape in a quoted text";
            }
        } else if (IsControl(ch) && ch != '\t') {
            // A tab typed by hand is harmless; any other raw control byte means damage.
            return "a control byte inside a quoted text";
        } else {
            out += char(ch);
        }
    }
    return "a quoted text without its closing quote";
}

const char* ReadName(Cursor& c, std::string& out) {
    c.SkipSpace();
    if (c.p < c.end && *c.p == '"') return ReadQuoted(c, out);
    const char* start = c.p;
    while (c.p < c.end && !IsSpecial(static_cast<unsigned char>(*c.p)) &&
           !IsControl(static_cast<unsigned char>(*c.p)))
        ++c.p;
    const char* last = c.p;
    while (last > start && last[-1] == ' ') --last;
    if (last == start) return "a missing name";
    out.assign(start, last);
    return nullptr;
}

const char* ReadValue(Cursor& c, ConfigKey& key) {
    c.SkipSpace();
    if (c.p < c.end && *c.p == '"') {
        std::string text;
        if (const char* why = ReadQuoted(c, text)) return why;
        key.AssignString(text);
        return nullptr;
    }
    const char* start = c.p;
    while (c.p < c.end && *c.p != ' ' && *c.p != '\t' && *c.p != '#' && *c.p != ';') ++c.p;
    std::string_view token(start, size_t(c.p - start));
    if (token == "unset") return nullptr;
    double value = 0;
    if (token.empty() || !Config::ParseNumber(token, value))
        return "a value that is neither a number, a quoted text nor unset";
    key.AssignNumber(value);
    return nullptr;
}

// Reads the store file into sections, reporting each line it skips.
class Loader {
public:
    Loader(const std::string& path, Store& store) : path(path), store(store) {}

    // False when the file exists but could not be read to its end.
    bool Run() {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            if (errno == ENOENT) return true;
            std::fprintf(stderr, "%s: cannot read the settings (%s); they will not be saved this run\n",
                         path.c_str(), std::strerror(errno));
            std::fflush(stderr);
            return false;
        }
        std::vector<char> buffer(size_t(1) << 16);
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
            const char* p = buffer.data();
            const char* end = p + n;
            while (p < end) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                const char* stop = nl ? nl : end;
                Append(p, stop);
                if (nl) EndLine();
                p = nl ? nl + 1 : end;
            }
        }
        bool ok = !std::ferror(file);
        int read_errno = errno;
        std::fclose(file);
        // A last line without its line end is read like any other.
        if (!line.empty() || overlong) EndLine();
        if (suppressed > 0) {
            std::fprintf(stderr, "%s: %ld more lines skipped\n", path.c_str(), suppressed);
            std::fflush(stderr);
        }
        if (!ok) {
            std::fprintf(stderr, "%s: cannot read the settings (%s); they will not be saved this run\n",
                         path.c_str(), std::strerror(read_errno));
            std::fflush(stderr);
        }
        return ok;
    }

private:
    void Append(const char* p, const char* stop) {
        if (overlong) return;
        if (line.size() + size_t(stop - p) > kMaxLine) {
            overlong = true;
            line.clear();
            return;
        }
        line.append(p, stop);
    }

    void EndLine() {
        ++number;
        if (overlong) {
            Skip("longer than the longest line a settings file may hold");
        } else {
            std::string_view text(line);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
            Parse(text);
        }
        line.clear();
        overlong = false;
    }

    void Parse(std::string_view text) {
        Cursor c{text.data(), text.data() + text.size()};
        if (c.Finished()) return;
        if (*c.p == '[') {
            ++c.p;
            std::string name;
            const char* why = ReadName(c, name);
            if (!why) {
                c.SkipSpace();
                if (c.p < c.end && *c.p == ']') {
                    ++c.p;
                    if (!c.Finished()) why = "something after a section header";
                } else {
                    why = "a section header without its closing bracket";
                }
            }
            if (why) {
                // Its keys would otherwise land in whatever section came before.
                current = nullptr;
                orphaned = true;
                Skip(why, " (and the keys under it)");
                return;
            }
            current = &store[name];
            orphaned = false;
            return;
        }
        std::string name;
        ConfigKey key;
        const char* why = ReadName(c, name);
        if (!why) {
            c.SkipSpace();
            if (c.p < c.end && *c.p == '=') {
                ++c.p;
                why = ReadValue(c, key);
                if (!why && !c.Finished()) why = "something after the value";
            } else {
                why = "neither a section header, a key = value nor a comment";
            }
        }
        if (!why && !current) {
            if (orphaned) return;
            why = "a key before any section header";
        }
        if (why) {
            Skip(why);
            return;
        }
        (*current)[name] = key;
    }

    void Skip(const char* why, const char* more = "") {
        if (reports >= kMaxReports) {
            ++suppressed;
            return;
        }
        ++reports;
        std::fprintf(stderr, "%s:%ld: skipped a line: %s%s\n", path.c_str(), number, why, more);
        std::fflush(stderr);
    }

    const std::string& path;
    Store& store;
    std::string line;
    bool overlong = false;
    long number = 0;
    Section* current = nullptr;
    bool orphaned = false;
    int reports = 0;
    long suppressed = 0;
};

// Names in reports are written as in the file, so a newline in one cannot split the report.
std::string Shown(const std::string& name) {
    std::string shown;
    AppendName(shown, name);
    return shown.size() > 80 ? shown.substr(0, 80) + "..." : shown;
}

std::string Serialize(const Store& store, const std::string& path) {
    std::string out = "# Pell Drift settings, rewritten by the game on every change.\n";
    for (const auto& section : store) {
        std::string header = "[";
        AppendName(header, section.first);
        header += "]\n";
        if (header.size() > kMaxLine) {
            std::fprintf(stderr, "%s: section %s not saved: its name is too long\n", path.c_str(),
                         Shown(section.first).c_str());
            std::fflush(stderr);
            continue;
        }
        out += '\n';
        out += header;
        for (const auto& key : section.second) {
            std::string line;
            AppendName(line, key.first);
            line += " = ";
            AppendValue(line, key.second);
            if (line.size() + 1 > kMaxLine) {
                std::fprintf(stderr, "%s: key %s of section %s not saved: too long\n", path.c_str(),
                             Shown(key.first).c_str(), Shown(section.first).c_str());
                std::fflush(stderr);
                continue;
            }
            out += line;
            out += '\n';
        }
    }
    return out;
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Failure(const char* what, const std::string& name) {
    return std::string(what) + " " + name + ": " + std::strerror(errno);
}

// Replaces path by data so that the file is always either the old or the new content, whole.
// On failure returns false with the reason in failure and leaves the old file untouched.
bool WriteAtomically(const std::string& path, const std::string& data, std::string& failure) {
    const std::string tmp = path + ".tmp";
    int fd = -1;
    // The temporary file doubles as the lock that keeps two running games from writing it at
    // once. A writer that waited for the lock may find the file it opened already renamed into
    // place by the other one; then it must start over on a fresh temporary file.
    for (int attempt = 0;; ++attempt) {
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            failure = Failure("cannot create", tmp);
            return false;
        }
        int locked;
        do locked = flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat opened, named;
        // Where locks are not supported, go on without one rather than not save at all.
        if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
            failure = Failure("cannot lock", tmp);
            close(fd);
            return false;
        }
        if (fstat(fd, &opened) == 0 && stat(tmp.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            break;
        close(fd);
        if (attempt >= 8) {
            failure = "another program keeps replacing " + tmp;
            return false;
        }
    }

    auto fail = [&](const char* what, const std::string& name) {
        failure = Failure(what, name);
        unlink(tmp.c_str());
        close(fd);
        return false;
    };

    struct stat old;
    if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    if (ftruncate(fd, 0) != 0) return fail("cannot empty", tmp);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", tmp);
        }
        p += n;
        left -= size_t(n);
    }
    if (fsync(fd) != 0) return fail("cannot flush", tmp);
    // The rename happens while the lock is still held: released earlier, another writer could
    // empty the temporary file between our flush and our rename.
    if (rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
    close(fd);
    // Makes the rename itself survive a power cut; the content is already on disk.
    int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string AbsolutePath(const std::string& name) {
    std::string path = name;
    if (name.empty() || name[0] != '/') {
        std::string cwd(PATH_MAX, '\0');
        if (getcwd(&cwd[0], cwd.size())) {
            cwd.resize(std::strlen(cwd.c_str()));
            path = (cwd == "/" ? cwd : cwd + "/") + name;
        }
    }
    // A settings file kept as a link elsewhere stays a link: the new content goes to its target.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            path = real;
            free(real);
        }
    }
    return path;
}

class IniConfig : public Config::Base::Core {
public:
    // Reads the file named by the setting "file" in the current folder; again on a second Init.
    // A store that exists but cannot be read is left alone: this run keeps its settings in memory.
    bool Init() override {
        std::string name = kDefaultFile;
        auto it = settings.find("file");
        if (it != settings.end() && !it->second.ToString().empty()) name = it->second.ToString();
        path = AbsolutePath(name);
        sections.clear();
        writable = Loader(path, sections).Run();
        return true;
    }

    void Loop() override {}

    void Quit() override { Save(); }

    Section GetSection(std::string name) override {
        auto it = sections.find(name);
        return it == sections.end() ? Section() : it->second;
    }

    void SetSection(std::string name, const Section& section) override {
        sections[name] = section;
        Save();
    }

private:
    void Save() {
        // Before Init there is no file yet, only the sections in memory.
        if (path.empty() || !writable) return;
        std::string failure;
        if (!WriteAtomically(path, Serialize(sections, path), failure)) {
            std::fprintf(stderr, "settings not saved, %s keeps its last saved content: %s\n", path.c_str(),
                         failure.c_str());
            std::fflush(stderr);
        }
    }

    Store sections;
    std::string path; // absolute, fixed at Init so a later change of folder does not move the file
    bool writable = false;
};

} // namespace

namespace Backends {

Config::Base::Core* NewIniConfig() { return new IniConfig; }

} // namespace Backends
} // namespace Vorpane
