// The menu framework's state and the screens it dispatches to. Core-only: the launcher and the
// plug-ins go through menu.h; the core's own tests reach in here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/export.h"

/// One row of a menu. A fresh item has an empty label, target 0, no options and current 0.
struct MenuItem {
    std::string label;
    int32_t target = 0;               ///< menu index that selecting goes to; -1: selecting does nothing
    std::vector<std::string> options; ///< empty for a plain item
    uint16_t current = 0;             ///< the option shown; kept below the option count
};

extern VEXA_API uint16_t menu_index;              // the menu shown; its decimal digits are the path from the main list
extern VEXA_API bool menu_built;                  // the items of menu_index are built
extern VEXA_API bool menu_keep;                   // the next change of index keeps the items (an apply step reads them)
extern VEXA_API std::vector<MenuItem> menu_items; // the rows of the menu, in display order
extern VEXA_API uint16_t menu_selection;          // the selected row
extern VEXA_API bool menu_has_options;            // some row has options: the two-column layout
extern VEXA_API float menu_marker_y;              // where the selection marker is drawn; glides between rows

/// The first decimal digit that names a screen: the index divided by 10 while above 10 (so 10,
/// 100 and 1000 give 10, which names none).
VEXA_API uint16_t Menu_Leading(uint16_t index);
/// One frame of the current menu: its screen, then the keys and the drawing unless it declined.
VEXA_API void Do_Menu();
/// Reads the menu keys once and acts on the first one pressed.
VEXA_API void Menu_Process();
/// Draws the rows, the shown options and the marker.
VEXA_API void Menu_Draw();
/// Brings the selection and every current option into their lists (0 for an empty one).
VEXA_API void Menu_Clamp();
/// A stored setting as an option position: truncated, held to 0 .. count - 1 (NaN gives 0).
VEXA_API uint16_t Menu_Option(double value, size_t count);
/// Whether the first player's control bound to key ("menu.s", ...) was pressed in this frame.
VEXA_API bool Menu_Pressed(const char* key);
/// The item list and flags after leaving a screen by itself: items gone, index set, first row.
VEXA_API void Menu_Leave(uint16_t index);
/// Leaves the pause: the game goes on, its music back at the stored volume.
VEXA_API void Menu_Resume();
/// The largest glyph size up to g (not below 8) at which a text of chars characters is at most
/// room drawing units wide (glyphs advance by g + g/4).
VEXA_API uint16_t Menu_Fit_Glyph(size_t chars, uint16_t g, double room);
/// The width in drawing units of a text of chars characters at glyph size g: g + g/4 a glyph, less
/// the last glyph's gap.
VEXA_API double Menu_Text_Width(size_t chars, int g);

// The screens. Each builds its rows while menu_built is clear and returns true when the
// framework is to process keys and draw the rows in this frame.
VEXA_API bool Menu_Game(uint16_t& index);
VEXA_API bool Menu_Preferences(uint16_t& index);
VEXA_API bool Menu_Highscores(uint16_t& index);
VEXA_API bool Menu_Credits(uint16_t index);
/// The name-entry screen as at program start: the name is taken from "lastname" again and the
/// keyboard from the input core in use.
VEXA_API void Menu_Highscores_Forget();
/// The key capture as at program start: its devices taken again by the next capture screen, no
/// menu key stood in for.
VEXA_API void Menu_Capture_Forget();
/// The main menu's background as at program start: the pulse not yet placed, the burst clock at
/// its first frame.
VEXA_API void Main_Menu_Forget();

/// The six credit lines' music entries and the other credit texts, top to bottom.
VEXA_API std::vector<std::string> Credits_Lines();

/// A colour with its alpha byte replaced.
constexpr uint32_t Menu_Alpha(uint32_t color, uint32_t alpha) { return (color & 0xFFFFFF00u) | (alpha & 0xFFu); }
