// The glow post-process: a frame drawn offscreen, then put on the window with a blurred halo.
#pragma once

#include "game/export.h"

/// Prepares the pass for the window size, or sets config "glow" to 0 where the hardware cannot.
VEXA_API void Effects_Init();
/// Sends the frame's drawing to the offscreen target while the glow is on.
VEXA_API void Effects_Begin();
/// Puts the frame and its halo on the window.
VEXA_API void Effects_End();
/// Releases the pass.
VEXA_API void Effects_Quit();
