// The game's text: the vector font's segments of a whole text drawn with one DrawLines.
#include "game/ui.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/error.h"
#include "game/font.h"
#include "game/state.h"

namespace {

// Texts are drawn every frame and some come from the player (typed names, key names), so each
// missing character is reported once per run, not once per frame.
void Report_Unknown(unsigned char c) {
    static std::bitset<256> reported;
    if (reported[c]) return;
    reported[c] = true;
    Error_Report("../src/game/ui",
                 "void ui_linetext(std::string, short int, short int, short int, short int, int, "
                 "Vorpane::Video::Color)",
                 520, vecfont::Unknown_Text(c));
}

} // namespace

void ui_linetext(std::string text, short x, short y, short w, short h, int width,
                 Vorpane::Video::Base::Color color) {
    std::vector<short> xs, ys;
    vecfont::Layout(text, x, y, w, h, xs, ys, Report_Unknown);
    if (game.videoCore) game.videoCore->DrawLines(xs, ys, color, static_cast<unsigned short>(width));
}

void ui_linetext_bold(std::string text, short x, short y, short w, short h,
                      Vorpane::Video::Base::Color color) {
    if (!game.videoCore) return;
    Vorpane::Config::Base::Section& settings = game.videoCore->settings;
    // Read afresh for every comparison: absent keys are created and read as 0.
    auto scale = [&settings]() {
        return std::min(settings["height"].ToNumber() / 1020.0, settings["width"].ToNumber() / 1360.0);
    };
    float line;
    if (w <= 16 * scale() || h <= 16 * scale())
        line = 2;
    else if (w <= 24 * scale() || h <= 24 * scale())
        line = 3;
    else if (w <= 48 * scale() || h <= 48 * scale())
        line = 4;
    else
        line = 5;
    // Thick strokes crowd the glyphs on a small window.
    if (scale() < 0.7) line *= 0.75f;
    ui_linetext(text, x, y, w, h, static_cast<int>(line), color);
}

bool ui_drawable(char c) {
    return c == ' ' || vecfont::Has_Glyph(static_cast<unsigned char>(c));
}
