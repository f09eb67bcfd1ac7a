// The window of the engine's OpenGL core that the GL tests and the benchmarks draw on. Free of
// gtest, so that the benchmarks include it too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "vorpane/backends.h"

namespace testkit {

/// Gives a video core the settings of a window w by h pixels, not full screen, with the title in
/// its bar; the sprites' quality (0 to 3) only when one is given, else it stays as it was.
inline void Window_Settings(Vorpane::Video::Base::Core& core, int w, int h, const std::string& title,
                            int quality = -1) {
    core.settings["width"].AssignNumber(w);
    core.settings["height"].AssignNumber(h);
    core.settings["fullscreen"].AssignNumber(0);
    if (quality >= 0) core.settings["quality"].AssignNumber(quality);
    core.settings["title"].AssignString(title);
}

/// A new OpenGL video core with the settings of Window_Settings, owned by the caller, not yet
/// started.
inline std::unique_ptr<Vorpane::Video::Base::Core> New_GL_Window(int w, int h, const std::string& title,
                                                                 int quality = -1) {
    std::unique_ptr<Vorpane::Video::Base::Core> core(Vorpane::Backends::NewOpenGLVideo());
    Window_Settings(*core, w, h, title, quality);
    return core;
}

/// Starts a video core for a program that has no use without a window (a benchmark): when no
/// window opens, the program ends with status 1 and says why on stderr.
inline void Start_Or_Exit(Vorpane::Video::Base::Core& core) {
    if (core.Init()) return;
    std::fprintf(stderr, "no window: this program needs a display\n");
    std::exit(1);
}

} // namespace testkit
