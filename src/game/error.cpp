// The error report: stderr always, a message box only where it cannot hang an unattended run.
#include "game/error.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

ErrorSink& sink() {
    static ErrorSink s;
    return s;
}

bool Dialogs_Allowed() {
    // A modal box blocks forever under a virtual display, so tests and CI turn it off, and
    // with no display at all there is nobody to click it.
    const char* off = std::getenv("PELLDRIFT_NO_DIALOGS");
    if (off && *off && std::strcmp(off, "0") != 0) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

} // namespace

std::string Error_Text(const std::string& source, const std::string& function, int line,
                       const std::string& message) {
    return "Error:" + source + ":" + function + ":" + std::to_string(line) + ":\t" + message;
}

void Error_Report(const std::string& source, const std::string& function, int line,
                  const std::string& message) {
    std::string text = Error_Text(source, function, line, message);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (sink()) sink()(text);
    if (Dialogs_Allowed())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "libVorpane! Error", text.c_str(), nullptr);
}

ErrorSink Error_SetSink(ErrorSink s) {
    ErrorSink old = sink();
    sink() = std::move(s);
    return old;
}
