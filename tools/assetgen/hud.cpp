// The HUD icons in glowing line art: the ship for a life and a burst ring for a bomb.
#include "hud.h"

#include <cmath>
#include <cstring>

#include "assets.h"

namespace assetgen {

namespace {

const float pi = 3.14159265358979f;

// A life is a spare ship, so its icon is the ship's own figure, nose up, in its colours and halo.
// The HUD steps the lives one cell apart but draws the cells bigger on bigger windows; the figure
// is a fifth smaller than the ship flies, so that the lives still stand apart at 1600 by 1200.
Sprite LifeIcon() {
    const float size = 0.8f;
    Sprite s = PlayerShip();
    s.name = "life";
    s.width = s.height = hud_cell;
    for (Shape& shape : s.shapes) shape = Placed(shape, {0.5f, 0.5f}, size, 0);
    return s;
}

// A ring with eight sparks around it: the blast that clears the arena.
Sprite BombIcon() {
    const Rgba shell{1.0f, 0.62f, 0.12f, 1.0f};
    const Rgba spark{1.0f, 0.9f, 0.45f, 1.0f};
    Sprite s;
    s.name = "bomb";
    s.width = s.height = hud_cell;
    s.shapes.push_back(Ring({0.5f, 0.5f}, 0.2f, 2.5f, shell));
    s.shapes.push_back(Ring({0.5f, 0.5f}, 0.06f, 2.0f, spark));
    for (int i = 0; i < 8; ++i) {
        float a = i * pi / 4;
        float c = std::cos(a), n = std::sin(a);
        float r0 = i % 2 ? 0.28f : 0.27f, r1 = i % 2 ? 0.36f : 0.4f;
        s.shapes.push_back(Line({{0.5f + r0 * c, 0.5f - r0 * n}, {0.5f + r1 * c, 0.5f - r1 * n}}, 1.8f, spark));
    }
    return s;
}

} // namespace

Image HudAtlas() {
    // The HUD is drawn over the field whatever the quality, so it carries its own baked halo.
    const Look& look = LookFor("high/");
    Image life = RenderSprite(LifeIcon(), look).ToImage();
    Image bomb = RenderSprite(BombIcon(), look).ToImage();
    Image atlas(hud_cell, 2 * hud_cell);
    const size_t row = static_cast<size_t>(hud_cell) * 4;
    for (int y = 0; y < hud_cell - 1; ++y) std::memcpy(&atlas.rgba[y * row], &life.rgba[y * row], row);
    for (int y = 0; y < hud_cell; ++y) std::memcpy(&atlas.rgba[(hud_cell + y) * row], &bomb.rgba[y * row], row);
    return atlas;
}

bool PutHudAtlas(Writer& out) { return out.PutPng("gfx/icons.png", HudAtlas()); }

} // namespace assetgen
