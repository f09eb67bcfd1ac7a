// The error report: stderr always, a message box only where it cannot hang an unattended run.
#include "shared/report.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace report {

bool Display_Present() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

bool Dialogs_Allowed() {
    // A modal box blocks forever under a virtual display, so tests and CI turn it off, and
    // with no display at all there is nobody to click it.
    const char* off = std::getenv("PELLDRIFT_NO_DIALOGS");
    if (off && *off && std::strcmp(off, "0") != 0) return false;
    return Display_Present();
}

namespace {

// The length of the well-formed UTF-8 sequence that starts at i, 0 when none does.
size_t Utf8_Length(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
    } else
        return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xbf)) return 0;
    }
    return n;
}

void Escape(unsigned char c, std::string& out) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(c));
    out += hex;
}

} // namespace

std::string Printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                Escape(c, out);
            else
                out += char(c);
            ++i;
            continue;
        }
        // A whole UTF-8 character stays as it is, its continuation bytes too, unless it is one of
        // the C1 controls U+0080 to U+009F; outside such a character a byte 0x80 to 0x9f is a C1
        // control of the 8-bit sets, which terminals also obey.
        size_t n = Utf8_Length(text, i);
        if (n == 0) {
            if (c <= 0x9f)
                Escape(c, out);
            else
                out += char(c);
            ++i;
        } else if (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            Escape(c, out);
            Escape(static_cast<unsigned char>(text[i + 1]), out);
            i += 2;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string Text(const std::string& source, const std::string& function, int line, const std::string& message) {
    return "Error:" + source + ":" + function + ":" + std::to_string(line) + ":\t" + message;
}

void Print(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void Show(const std::string& text) {
    if (Dialogs_Allowed()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "libVorpane! Error", text.c_str(), nullptr);
}

void Error(const std::string& source, const std::string& function, int line, const std::string& message) {
    std::string text = Text(source, function, line, message);
    Print(text);
    Show(text);
}

} // namespace report
