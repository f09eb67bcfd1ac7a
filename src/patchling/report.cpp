/*
 * Builds an error line, writes it to stderr and shows it in a blocking SDL box when a display is
 * named and dialogs are not switched off; a helper escapes control bytes in outside text.
 */
#include "patchling/report.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace patchling {

bool Display_Present() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as absent.
    return (x && *x) || (wl && *wl);
}

bool Report_DialogsAllowed() {
    // A modal box blocks forever under a virtual display, so tests turn it off.
    const char* off = std::getenv("PELLDRIFT_NO_DIALOGS");
    // Any non-empty value but exactly "0" switches dialogs off, "00" included.
    if (off && *off && std::strcmp(off, "0") != 0) return false;
    return Display_Present();
}

std::string Report_Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Bytes from 0x80 up pass unchanged, so UTF-8 stays intact; ESC becomes \x1b.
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

std::string Report_Text(const std::string& source, const std::string& function, int line,
                        const std::string& message) {
    return "Error:" + source + ":" + function + ":" + std::to_string(line) + ":\t" + message;
}

void Report_Error(const std::string& source, const std::string& function, int line, const std::string& message) {
    std::string text = Report_Text(source, function, line, message);
    std::fprintf(stderr, "%s\n", text.c_str());
    // Flushed first, because the box blocks until it is dismissed.
    std::fflush(stderr);
    if (Report_DialogsAllowed())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "libVorpane! Error", text.c_str(), nullptr);
}

} // namespace patchling
