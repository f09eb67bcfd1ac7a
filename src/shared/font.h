// The built-in vector font's glyph table and layout, shared by the game's text and the updater's
// window; it draws nothing itself and knows nothing of the game.
#pragma once

#include <string>
#include <vector>

namespace vecfont {

/// Appends the segments of text (point pairs 0-1, 2-3, ...) with the first glyph box w by h at
/// (x, y). Glyphs advance by w + w/4, a line end goes down by h + h/4, all in 16-bit arithmetic
/// that wraps. Lower case draws as capitals. A character the font lacks, or one listed in
/// lacking, calls unknown(c) and is drawn as `~`.
void Layout(const std::string& text, short x, short y, short w, short h, std::vector<short>& xs, std::vector<short>& ys,
            void (*unknown)(unsigned char), const char* lacking = "");

/// Whether the font draws c itself (a character it lacks is drawn as `~`); the space has no strokes.
bool Has_Glyph(unsigned char c);

/// The message for a character the font lacks: "unknown character X (code)", the code as a signed
/// byte; control bytes and bytes of multi-byte sequences shown as \xHH so a log line stays whole.
std::string Unknown_Text(unsigned char c);

} // namespace vecfont
