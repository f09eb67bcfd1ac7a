// The UI palette and the vector-font text routines. Colours are 0xRRGGBBAA, all at alpha 192.
#pragma once

#include <string>

#include "game/export.h"
#include "vorpane/video.h"

constexpr Vorpane::Video::Base::Color ui_white = 0xFFFFFFC0;
constexpr Vorpane::Video::Base::Color ui_green = 0xAAFF00C0;
constexpr Vorpane::Video::Base::Color ui_yellow = 0xFFFF00C0;
constexpr Vorpane::Video::Base::Color ui_orange = 0xFFAA00C0;
constexpr Vorpane::Video::Base::Color ui_redorange = 0xFF5500C0;
constexpr Vorpane::Video::Base::Color ui_redpink = 0xFF0055C0;
constexpr Vorpane::Video::Base::Color ui_pink = 0xFF55AAC0;
constexpr Vorpane::Video::Base::Color ui_blue = 0x0055FFC0;
constexpr Vorpane::Video::Base::Color ui_lightblue = 0x55AAFFC0;
constexpr Vorpane::Video::Base::Color ui_cyan = 0x00AAFFC0;
constexpr Vorpane::Video::Base::Color ui_bluegreen = 0x00FF55C0;

/// Draws text in the built-in vector font: the first glyph box w by h with its top-left corner at
/// (x, y), in design units; glyphs advance by w + w/4, a line end goes down by h + h/4. The line
/// width is in window pixels (the low 16 bits reach the video core). Lower case draws as capitals;
/// a character the font lacks is reported once per run and drawn as `~`. One DrawLines per call.
VEXA_API void ui_linetext(std::string text, short x, short y, short w, short h, int width,
                          Vorpane::Video::Base::Color color);
/// ui_linetext with a line width of 2 to 5 chosen from the glyph size against the window scale
/// (three quarters of that, truncated, on a window below 0.7 of 1360 by 1020).
VEXA_API void ui_linetext_bold(std::string text, short x, short y, short w, short h, Vorpane::Video::Base::Color color);
/// The window scale min(height / 1020, width / 1360) from the video core's settings (absent keys
/// are created and read as 0); 0 without a video core.
VEXA_API double ui_scale();
/// The width of the 1020-unit-high view on the window: width * 1020 / height from the video core's
/// settings; 1360 without a video core.
VEXA_API double ui_view_width();
/// Whether the vector font draws the character (a blank draws as a gap); lower case counts as
/// its capital.
VEXA_API bool ui_drawable(char c);
