// The text format of the "ini" settings store.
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
// other control byte and DEL) stand for those bytes, which are never written raw; bytes from 0x80
// up (UTF-8) are written as they are. A comment may end any line after # or ;.
//
// What is read is what gets written back, and a line may come back longer than it was read (a
// raw tab in quotes, "k=1", "1e9"). So the line bound is judged on the line as it will be
// written: anything read fits when written, and anything written reads back the same.
#include "vorpane/ini_format.h"

#include <cmath>
#include <cstring>

#include "config_local.h"

namespace Vorpane {
namespace Config {
namespace Ini {
namespace {

using Base::ConfigKey;
using Base::Section;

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
    case ConfigKey::String: AppendQuoted(out, key.ToString()); break;
    default: out += "unset"; break;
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
    while (c.p < c.end && !IsSpecial(static_cast<unsigned char>(*c.p)) && !IsControl(static_cast<unsigned char>(*c.p)))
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

std::string KeyLine(const std::string& name, const ConfigKey& key) {
    std::string line;
    AppendName(line, name);
    line += " = ";
    AppendValue(line, key);
    return line;
}

std::string HeaderLine(const std::string& name) {
    std::string line = "[";
    AppendName(line, name);
    line += "]";
    return line;
}

class Reader {
public:
    Reader(Store& store, const SkipReport& skipped, size_t max_line)
        : store(store), skipped(skipped), max_line(max_line) {}

    void Run(std::string_view bytes) {
        // A raw line may hold spaces and a comment that are not written back; beyond twice the
        // bound it is taken for garbage without a line end and not looked at.
        const size_t raw_bound = 2 * max_line;
        size_t at = 0;
        while (at < bytes.size()) {
            size_t nl = bytes.find('\n', at);
            size_t stop = nl == std::string_view::npos ? bytes.size() : nl;
            ++number;
            if (stop - at > raw_bound)
                Overlong(bytes.substr(at, stop - at));
            else
                Line(bytes.substr(at, stop - at));
            at = stop + 1;
        }
    }

private:
    void Overlong(std::string_view text) {
        size_t first = text.find_first_not_of(" \t");
        if (first != std::string_view::npos && text[first] == '[') {
            // A section header all the same: its keys must not land in the section before it.
            current = nullptr;
            orphaned = true;
            Skip("longer than the longest line a settings file may hold", " (and the keys under it)");
            return;
        }
        Skip("longer than the longest line a settings file may hold");
    }

    void Line(std::string_view text) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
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
            if (!why && HeaderLine(name).size() > max_line) why = "a section name too long to be written back";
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
        if (!why && KeyLine(name, key).size() > max_line) why = "longer than the longest line a settings file may hold";
        if (why) {
            Skip(why);
            return;
        }
        (*current)[name] = key;
    }

    void Skip(const char* why, const char* more = "") {
        if (!skipped) return;
        if (*more) {
            std::string text = std::string(why) + more;
            skipped(number, text.c_str());
        } else {
            skipped(number, why);
        }
    }

    Store& store;
    const SkipReport& skipped;
    size_t max_line;
    long number = 0;
    Section* current = nullptr;
    bool orphaned = false;
};

const ConfigKey* Find(const Store* store, const std::string& section, const std::string& key) {
    if (!store) return nullptr;
    auto s = store->find(section);
    if (s == store->end()) return nullptr;
    auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

} // namespace

void Read(std::string_view bytes, Store& store, const SkipReport& skipped, size_t max_line) {
    Reader(store, skipped, max_line).Run(bytes);
}

std::string NameText(const std::string& name) {
    std::string text;
    AppendName(text, name);
    return text;
}

std::string Write(const Store& store, const Store* saved, const RefuseReport& refused, size_t max_line) {
    std::string out = "# Pell Drift settings, rewritten by the game on every change.\n";
    for (const auto& section : store) {
        std::string header = HeaderLine(section.first);
        if (header.size() > max_line) {
            if (refused) refused(section.first, nullptr, false);
            continue;
        }
        out += '\n';
        out += header;
        out += '\n';
        for (const auto& key : section.second) {
            std::string line = KeyLine(key.first, key.second);
            if (line.size() > max_line) {
                // The file keeps what it held for this key: a value that cannot be written must
                // not cost the one written before it.
                const ConfigKey* before = Find(saved, section.first, key.first);
                std::string kept = before ? KeyLine(key.first, *before) : std::string();
                bool keep = before && kept.size() <= max_line;
                if (refused) refused(section.first, &key.first, keep);
                if (!keep) continue;
                line.swap(kept);
            }
            out += line;
            out += '\n';
        }
    }
    return out;
}

} // namespace Ini
} // namespace Config
} // namespace Vorpane
