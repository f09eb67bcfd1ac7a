// The quark: construction, frames and graphics.
#include "objects/chasers.h"

namespace objects {

namespace {
// Not scored until it has lived ten frames.
const unitpak::Kind_Row row = {ui_lightblue, 50, 14, {}, 1.5, 1.0, 0, category_all, "sound4.wav"};
} // namespace

UNITPAK_KIND_STATICS(quark, "Quark");

quark::quark(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

quark::~quark() { unitpak::Kind_Deleted(nname); }

void quark::ai() {
    if (age > 10) {
        // Set in the field only: the body keeps the filter it was made with.
        categoryBits = category_enemy;
        base* t = Mode_Target();
        const double a = t ? unitpak::Kind_Heading_To(*this, *t, 0) : 180;
        // Turned clockwise on the screen.
        unitpak::Kind_Spiral(*this, a, 120, 60, -90);
    }
    unitpak::Kind_Speed_Limit(*this, 400);
    ++age;
}

void quark::onDraw() { unitpak::Kind_Draw(*this, sprite, 0.0f, 1.0f); }

void quark::loadGraphics() { unitpak::Kind_Load_Centred(sprite, "quark.png"); }

UNITPAK_LOADED_GRAPHICS(quark)

} // namespace objects
