// The front end's frame functions and the switch between its screens.
#pragma once

#include <cstdint>
#include <vector>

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
/// The same with these devices: a menu key on a control none of their buttons is (a pad that is
/// not plugged in, an axis, a name no control has) counts as unbound, and back needs one too.
VEXA_API const char* Menu_Keys_Fault(ConfigSection& bindings,
                                     const std::vector<Vorpane::Input::Base::InputDevice>& devices);
/// Puts the menu keys of first_run in place of every menu key for this run when the bindings
/// would leave the menus without a way to move, select or go back with these devices and the
/// first-run keys would not, with one line on stderr; true when it did. Menu_Keys_Stored gives
/// the stored keys back for the store.
VEXA_API bool Menu_Keys_Stand_In(ConfigSection& bindings, ConfigSection first_run,
                                 const std::vector<Vorpane::Input::Base::InputDevice>& devices);
/// The bindings as the store keeps them: a menu key that still holds its stand-in (the player
/// captured none in its place) is the stored key again.
VEXA_API ConfigSection Menu_Keys_Stored(const ConfigSection& bindings);
