// The frame functions of the game and its screens that the launcher calls each frame.
#pragma once

#include <cstdint>

#include "game/export.h"

/// One frame of the running game; the first call after game_counter became 0 starts the game.
VEXA_API void Game_Loop();
/// One frame of the main menu (outside a game).
VEXA_API void Main_Menu();
/// One frame of the pause menu (a game is paused).
VEXA_API void Pause_Menu();
/// Switches the front end to a menu index; its list is built afresh in the next frame.
VEXA_API void Menu_Goto(uint16_t index);
/// One step of the stepwise preloading of the object kinds' graphics.
VEXA_API void Object_Preload();
/// Loads every plug-in of the installation's plugins folder; they register what they provide.
VEXA_API void Plugin_Read_Dir();
/// Builds the starfield for the current window size.
VEXA_API void Stars_Init();
/// Releases the starfield.
VEXA_API void Stars_Quit();
/// Prepares the glow pass (or turns the setting "glow" off where the hardware cannot).
VEXA_API void Effects_Init();
/// Opens the glow pass of a frame.
VEXA_API void Effects_Begin();
/// Closes the glow pass and puts the frame on the window.
VEXA_API void Effects_End();
/// Releases the glow pass.
VEXA_API void Effects_Quit();
