// The in-game heads-up display: lives and bombs at the top centre of the view, the score at the
// top left. Part of the game core; the frame loop calls it.
#pragma once

#include "game/export.h"

/// Draws the HUD for this frame from `lives`, `bombs` and `total_score`, in design units. Loads the
/// icon atlas "icons" into `sprites` when the table lacks it; the sizes and margins are fixed from
/// the window scale at the first call. Without a usable atlas only the texts are drawn.
VEXA_API void UI_HUD();
