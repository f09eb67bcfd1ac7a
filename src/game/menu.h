// The front end's frame functions and the switch between its screens.
#pragma once

#include <cstdint>

#include "game/export.h"

/// One frame of the main menu (outside a game).
VEXA_API void Main_Menu();
/// One frame of the pause menu (a game is paused).
VEXA_API void Pause_Menu();
/// Switches the front end to a menu index; its list is built afresh in the next frame.
VEXA_API void Menu_Goto(uint16_t index);
