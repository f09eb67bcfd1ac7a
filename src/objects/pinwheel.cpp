// The pinwheel: construction, frames and graphics.
#include <cmath>

#include "objects/chasers.h"

namespace objects {

// A drifting enemy. It spins at -135 from birth, and on the frame Kind_Arm returns true it takes
// one random velocity that nothing later changes.
UNITPAK_KIND_STATICS(pinwheel, "Pinwheel");

namespace {
// Harmless to touch until it starts to drift: its mask field leaves out the player.
const unitpak::Kind_Row row = {ui_pink,
                               50,
                               0,
                               {b2Vec2(-18, -18), b2Vec2(18, -18), b2Vec2(18, 18), b2Vec2(-18, 18)},
                               1.0,
                               1.0,
                               category_enemy,
                               0x0f,
                               "beep1.wav",
                               category_enemy,
                               0x1df};
} // namespace

pinwheel::pinwheel(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

pinwheel::~pinwheel() { unitpak::Kind_Deleted(nname); }

void pinwheel::ai() {
    if (unitpak::Kind_Arm(*this, age, row)) {
        const int r1 = game_rand();
        const int r2 = game_rand();
        // A draw of 32767 maps to a full turn. Because the sine goes on x, theta 0 drifts along
        // +y, and a draw of 8192 (about pi/2) drifts along +x.
        const float theta = static_cast<float>(r1 / 32767.0 * 6.283185307179586);
        // Gives speeds from 50 to 110 px/s for a non-negative draw.
        const int v = r2 % 61 + 50;
        vx = v * std::sin(theta);
        vy = v * std::cos(theta);
    }
    angularVelocity = -135;
    ++age;
}

void pinwheel::onDraw() {
    const int q = unitpak::Kind_Quantised_Angle(angle);
    // Gives draw angles of 271 to 360 degrees; a quantised angle of 100 gives 360 - 10 = 350.
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(360 - q % 90), 1.0f);
}

UNITPAK_ROTATING_GRAPHICS(pinwheel, "pinwheel.png")

} // namespace objects
