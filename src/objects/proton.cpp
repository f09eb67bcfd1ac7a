// The proton: construction, frames and graphics.
#include "objects/chasers.h"

namespace objects {

namespace {
// Worth nothing, and not even sounded when destroyed before its tenth frame.
const unitpak::Kind_Row row = {ui_blue,        0,           18, {}, 1.5, 1.0, 0, category_all, "sound4.wav",
                               category_enemy, category_all};
} // namespace

UNITPAK_KIND_STATICS(proton, "Proton");

proton::proton(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

proton::~proton() { unitpak::Kind_Deleted(nname); }

void proton::ai() {
    unitpak::Kind_Arm(*this, age, row);
    if (age > 10) {
        angularVelocity = 180;
        base* t = Mode_Target();
        const double a = t ? unitpak::Kind_Heading_To(*this, *t, 0) : 180;
        // Turned counter-clockwise on the screen.
        unitpak::Kind_Spiral(*this, a, 90, 90, 90);
    }
    unitpak::Kind_Speed_Limit(*this, 300);
    ++age;
}

void proton::onDraw() {
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(unitpak::Kind_Quantised_Angle(angle) % 120), 1.0f);
}

void proton::loadGraphics() { unitpak::Kind_Load_Predrawn(sprite, "proton.png", 0, 4, 30); }

UNITPAK_LOADED_GRAPHICS(proton)

} // namespace objects
