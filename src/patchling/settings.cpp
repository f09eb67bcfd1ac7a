// A reader for the one section the updater needs, in the settings file's own syntax: [name]
// headers, name = value lines, values numbers or quoted texts with backslash escapes.
#include "patchling/settings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace patchling {

// The host that Settings keeps when the section names none or an empty one.
const char default_host[] = "updates.pelldrift.invalid";

namespace {

std::string Trim(const std::string& text) {
    // Stripping \r as well lets CRLF files parse; an all-blank line becomes empty.
    size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted text from its opening quote; false when it does not close.
bool Unquote(const std::string& text, std::string& out) {
    out.clear();
    // Starts after the opening quote and stops at the first unescaped one; anything after it is
    // ignored.
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the text unclosed; apart from n, r, t and x, an
        // escaped character stands for itself, as in \" or \\.
        if (++i == text.size()) return false;
        char e = text[i];
        if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e == 't')
            out += '\t';
        else if (e == 'x' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            // \x needs two hex digits and one more character after them; otherwise the x is kept
            // as a letter, so "\x4" gives x4.
            out += char(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else
            out += e;
    }
    return false;
}

bool Number(const std::string& value, int low, int high, int& out) {
    char* end = nullptr;
    double d = std::strtod(value.c_str(), &end);
    // Only the start must parse, so "8080abc" gives 8080; NaN and infinities are refused, and the
    // range is checked before truncation.
    if (end == value.c_str() || !std::isfinite(d) || d < low || d > high) return false;
    // Truncates toward zero: "2.9" gives 2. A failure leaves out untouched, which is how the
    // defaults survive.
    out = int(d);
    return true;
}

} // namespace

Settings Settings_Load(const std::string& path) {
    Settings settings;
    // A missing file makes the first getline fail, so every default stays.
    std::ifstream file(path, std::ios::binary);
    std::map<std::string, std::string> texts, numbers;
    std::string line;
    bool inside = false;
    while (std::getline(file, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // A header without ']' takes the rest of the line as its name; the name is trimmed, so
            // "[ patchling ]" matches.
            inside = Trim(line.substr(1, line.find(']') - 1)) == "patchling";
            continue;
        }
        size_t eq = line.find('=');
        if (!inside || eq == std::string::npos) continue;
        std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        std::string text;
        if (!value.empty() && value[0] == '"') {
            // An unclosed quote drops the line; a later line with the same name replaces an
            // earlier one.
            if (Unquote(value, text)) texts[name] = text;
        } else {
            // Unquoted values are only parsed as numbers below, so a quoted port is never read.
            numbers[name] = value;
        }
    }
    if (!texts["host"].empty()) settings.host = texts["host"];
    Number(numbers["port"], 1, 65535, settings.port);
    Number(numbers["timeout"], 1, 3600, settings.timeout_s);
    int pause = 0;
    // warnpause is given in seconds: 3 becomes 3000 ms.
    if (Number(numbers["warnpause"], 0, 60, pause)) settings.warn_pause_ms = pause * 1000;
    return settings;
}

} // namespace patchling
