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

std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(c));
            out += hex;
        } else {
            out += char(c);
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
