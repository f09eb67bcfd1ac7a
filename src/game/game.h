// A game from start to end: the three functions that drive it frame by frame.
#pragma once

#include "game/export.h"

/// Starts a game: world, grid, the mode named by config "ruleset", its init, the controls.
VEXA_API void Game_Init();
/// One frame of the running game; the first call after game_counter became 0 starts the game.
VEXA_API void Game_Loop();
/// Ends the game: frees the field, the particles, the walls and the world, goes to the high scores.
VEXA_API void Game_Over();
