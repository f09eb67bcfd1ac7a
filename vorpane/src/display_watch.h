// Watching the X display under the OpenGL video back end; private to vorpane/src.
#pragma once

#include <SDL.h>

namespace Vorpane {
namespace Video {
namespace GL {

/// Before the video system connects to an X display: a lost connection from here on ends the
/// process with the game's line (also when it makes the driver fault), and a refused request is
/// told once and passed over. Harmless when no X display is in use. Called again once the video
/// system is connected, over the handler it put in place and for a watch the display refused.
void Display_Watch_Begin();
/// Once the window and its context exist: the watch over the handlers the video system set
/// meanwhile, and a full-screen window placed at its display's origin where no window manager
/// does so.
void Display_Watch_Window(SDL_Window* window, bool fullscreen);
/// True when the display the watch reached has gone since.
bool Display_Watch_Broken();
/// True once the display is gone: from then on nothing may talk to it.
bool Display_Lost();
/// Ends the process as a lost display does: the line, the program's handler, status 1.
[[noreturn]] void Display_End();
void Display_Lost_Handler(void (*handler)());

} // namespace GL
} // namespace Video
} // namespace Vorpane
