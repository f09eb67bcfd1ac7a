// The HUD icons in glowing line art: a small ship for a life and a burst ring for a bomb.
#include "hud.h"

#include <cmath>
#include <cstring>

#include "sprite.h"

namespace assetgen {

namespace {

const float pi = 3.14159265358979f;

// Pointing up like every picture with a heading; a notched tail and a cockpit line.
Sprite LifeIcon() {
    const Rgba hull{0.55f, 0.9f, 1.0f, 1.0f};
    const Rgba trim{1.0f, 1.0f, 1.0f, 0.9f};
    Sprite s;
    s.name = "life";
    s.width = s.height = hud_cell;
    s.shapes = {
        Outline({{0.5f, 0.12f}, {0.8f, 0.84f}, {0.5f, 0.68f}, {0.2f, 0.84f}}, 2.5f, hull),
        Line({{0.5f, 0.3f}, {0.5f, 0.56f}}, 1.5f, trim),
    };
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
