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
#include "game/state.h"
#include "shared/font.h"

namespace {

// The report number of a character the font lacks: fixed, so a report reads the same in every
// build.
constexpr int line_unknown_character = 520;

// Texts are drawn every frame and some come from the player (typed names, key names), so each
// missing character is reported once per run, not once per frame.
void Report_Unknown(unsigned char c) {
    static std::bitset<256> reported;
    if (reported[c]) return;
    reported[c] = true;
    Error_Report("../src/game/ui",
                 "void ui_linetext(std::string, short int, short int, short int, short int, int, "
                 "Vorpane::Video::Color)",
                 line_unknown_character, vecfont::Unknown_Text(c));
}

} // namespace

void ui_linetext(std::string text, short x, short y, short w, short h, int width, Vorpane::Video::Base::Color color) {
    std::vector<short> xs, ys;
    vecfont::Layout(text, x, y, w, h, xs, ys, Report_Unknown);
    if (game.videoCore) game.videoCore->DrawLines(xs, ys, color, static_cast<unsigned short>(width));
}

void ui_linetext_bold(std::string text, short x, short y, short w, short h, Vorpane::Video::Base::Color color) {
    if (!game.videoCore) return;
    const double s = ui_scale();
    float line;
    if (w <= 16 * s || h <= 16 * s)
        line = 2;
    else if (w <= 24 * s || h <= 24 * s)
        line = 3;
    else if (w <= 48 * s || h <= 48 * s)
        line = 4;
    else
        line = 5;
    // Thick strokes crowd the glyphs on a small window.
    if (s < 0.7) line *= 0.75f;
    ui_linetext(text, x, y, w, h, static_cast<int>(line), color);
}

double ui_scale() {
    if (!game.videoCore) return 0.0;
    Vorpane::Config::Base::Section& settings = game.videoCore->settings;
    return std::min(settings["height"].ToNumber() / 1020.0, settings["width"].ToNumber() / 1360.0);
}

double ui_view_width() {
    if (!game.videoCore) return 1360.0;
    Vorpane::Config::Base::Section& settings = game.videoCore->settings;
    return settings["width"].ToNumber() * 1020.0 / settings["height"].ToNumber();
}

bool ui_drawable(char c) { return c == ' ' || vecfont::Has_Glyph(static_cast<unsigned char>(c)); }
