// The heads-up display: life and bomb icons from one atlas, texts in the vector font.
#include "game/hud.h"

#include <algorithm>
#include <cmath>

#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

// The atlas is a column of square cells as wide as the picture: the life icon on top (one row
// short of its cell), the bomb icon below it.
const char* const atlas_name = "icons";

// True while the "icons" entry holds the null that a failed load gave; cleared once the entry is
// gone, so the next video start tries again instead of every frame.
bool atlas_failed = false;

Vorpane::Video::Base::Sprite* Atlas() {
    auto it = sprites.find(atlas_name);
    if (it == sprites.end()) atlas_failed = false;
    if (it == sprites.end() || (!it->second && !atlas_failed)) {
        Vorpane::Video::Base::Sprite* loaded = game.videoCore->LoadSprite(Game_GFXDir("icons.png", false));
        sprites[atlas_name] = loaded;
        atlas_failed = loaded == nullptr;
        return loaded;
    }
    return it->second;
}

} // namespace

void UI_HUD() {
    if (!game.videoCore) return;
    Vorpane::Video::Base::Sprite* atlas = Atlas();

    // Fixed from the first call for the rest of the run, as the HUD was laid out for the window the
    // first game started in.
    static const float icon_size = static_cast<float>(std::round(48 * ui_scale()));
    static const float number_size = static_cast<float>(std::round(48 * ui_scale()));
    static const short left = to_short(std::round(16 * ui_scale()));
    static const short top = to_short(std::round(16 * ui_scale()));

    const double view_width = ui_view_width();
    // An atlas that did not load is an empty picture: no icons then, and the numbers keep the places
    // an atlas drawn at icon size would give them.
    int cell = atlas ? atlas->GetWidth() : 0;
    const bool icons = cell > 0;
    if (!icons) cell = to_int(icon_size);
    const float icon_scale = icons ? icon_size / cell : 0;
    const short glyph_w = to_short(icon_size), glyph_h = to_short(number_size);

    float x = static_cast<float>(view_width * 0.5 - cell * 1.25);
    if (lives > 3) {
        if (icons) atlas->DrawPart(to_int(x), top, 0, 0, cell, cell - 1, 0, icon_scale);
        ui_linetext(itoa(lives, 10), to_short(x - cell - icon_size * 0.25), top, glyph_w, glyph_h, 2, ui_green);
    } else {
        for (int i = 0; i < lives && icons; ++i) {
            atlas->DrawPart(to_int(x), top, 0, 0, cell, cell - 1, 0, icon_scale);
            x -= cell + 1;
        }
    }

    x = static_cast<float>(cell / 4 + view_width * 0.5);
    if (bombs > 3) {
        if (icons) atlas->DrawPart(to_int(x), top, 0, cell, cell, cell, 0, icon_scale);
        ui_linetext(itoa(bombs, 10), to_short(x + cell + icon_size * 0.25), top, glyph_w, glyph_h, 2, ui_green);
    } else {
        for (int i = 0; i < bombs && icons; ++i) {
            atlas->DrawPart(to_int(x), top, 0, cell, cell, cell, 0, icon_scale);
            x += cell + 1;
        }
    }

    ui_linetext("Score:", left, top, to_short(icon_size * 0.5), to_short(number_size * 0.5), 2, ui_green);
    ui_linetext(itoa(total_score, 10), left, to_short(number_size * 0.75 + top), glyph_w, glyph_h, 2, ui_green);
}
