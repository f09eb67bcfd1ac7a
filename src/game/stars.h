// The starfield behind the arena.
#pragma once

#include "game/export.h"

/// Builds the star textures for the current window size (frees old ones first).
VEXA_API void Stars_Init();
/// Draws the starfield for one frame.
VEXA_API void Stars_Draw();
/// Frees the star textures.
VEXA_API void Stars_Quit();
