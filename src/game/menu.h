// The front end's frame functions and the switch between its screens.
#pragma once

#include <cstdint>

#include "game/export.h"
#include "game/state.h"

/// One frame of the main menu (outside a game).
VEXA_API void Main_Menu();
/// One frame of the pause menu (a game is paused).
VEXA_API void Pause_Menu();
/// Switches the front end to a menu index; its list is built afresh in the next frame.
VEXA_API void Menu_Goto(uint16_t index);
/// A run that ends during the name entry for a new high score keeps it: the name as typed so far
/// (the prefilled one when nothing was typed) goes into "lastname" and the mode's table, as Return
/// would put it. Draws nothing; does nothing on any other screen.
VEXA_API void Menu_Highscores_Commit();
/// Why these bindings would leave the menus unusable (select without a key of its own, or no
/// move key apart from back and the pause), or null when they work.
VEXA_API const char* Menu_Keys_Fault(ConfigSection& bindings);
