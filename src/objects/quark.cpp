// The quark: construction, frames and graphics.
#include <cmath>

#include "objects/chasers.h"

namespace objects {

namespace {
constexpr double rad_per_deg = 0.017453292519943295;
// Not scored until it has lived ten frames.
const unitpak::Kind_Row row = {ui_lightblue, 50, 14, {}, 1.5, 1.0, 0, category_all, "sound4.wav"};
} // namespace

std::string quark::nname = "Quark";
unitpak::Sprite* quark::sprite = nullptr;
unitpak::Sound* quark::sounds = nullptr;

quark::quark(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

quark::~quark() { unitpak::Kind_Deleted(nname); }

void quark::ai() {
    if (age > 10) {
        // Set in the field only: the body keeps the filter it was made with.
        categoryBits = category_enemy;
        base* t = Mode_Target();
        const double a = t ? Object_Heading_Float(static_cast<float>(t->x - x), static_cast<float>(y - t->y), 0) : 180;
        ax = 60 * std::cos((a - 90) * rad_per_deg) + 120 * std::cos(a * rad_per_deg);
        ay = -60 * std::sin((a - 90) * rad_per_deg) - 120 * std::sin(a * rad_per_deg);
    }
    unitpak::Kind_Speed_Limit(*this, 400);
    ++age;
}

void quark::onDraw() { unitpak::Kind_Draw(*this, sprite, 0.0f, 1.0f); }

void quark::loadGraphics() { unitpak::Kind_Load_Centred(sprite, "quark.png"); }

UNITPAK_LOADED_GRAPHICS(quark)

} // namespace objects
