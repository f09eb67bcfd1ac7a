// The engine's back ends by kind, for Game's constructor and for tests and benchmarks that
// build a core directly. Each returns a new core, owned by the caller, not yet started.
#pragma once

#include "vorpane/audio.h"
#include "vorpane/config.h"
#include "vorpane/export.h"
#include "vorpane/input.h"
#include "vorpane/video.h"

namespace Vorpane {
namespace Backends {

/// SDL2 window with an OpenGL 2.1 compatibility context, immediate-mode drawing.
VORPANE_API Video::Base::Core* NewOpenGLVideo();
/// The GL context that the running OpenGL video core made current at its Init: a number never
/// given to another context in this process; 0 while no such core runs.
VORPANE_API unsigned OpenGLContextId();
/// What the program does when the OpenGL core's display goes away (its server ended, its
/// connection broke): called once, on the thread that noticed, with no drawing possible any
/// more. The engine has said so on stderr already and ends the process with status 1 when the
/// handler returns, without any teardown that would talk to the display. Null: none.
VORPANE_API void SetDisplayLostHandler(void (*handler)());
/// Ends the process as a lost display does, for a program that finds itself without one (no
/// window can be opened again): the line on stderr, the handler, status 1.
[[noreturn]] VORPANE_API void EndAsDisplayLost();
/// Draws nothing; sprites are empty; ReadScreenPixels gives a black frame of the settings' size.
VORPANE_API Video::Base::Core* NewNullVideo();
/// SDL2_mixer: 44.1 kHz stereo, 32 channels; silent when no device opens.
VORPANE_API Audio::Base::Core* NewMixerAudio();
/// Plays nothing.
VORPANE_API Audio::Base::Core* NewNullAudio();
/// SDL2 events: keyboard, mouse, joysticks.
VORPANE_API Input::Base::Core* NewSDLInput();
/// No input; Running stays true.
VORPANE_API Input::Base::Core* NewNullInput();
/// A text file (setting "file", default "pelldrift.ini", relative to the current folder),
/// written atomically on every SetSection and at Quit.
VORPANE_API Config::Base::Core* NewIniConfig();
/// Sections kept in memory only.
VORPANE_API Config::Base::Core* NewMemoryConfig();

} // namespace Backends
} // namespace Vorpane
