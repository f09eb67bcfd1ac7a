// The spinner: construction, frames and graphics.
#include <cmath>

#include "objects/chasers.h"

namespace objects {
namespace spinner {

UNITPAK_KIND_STATICS(spinner, "Spiner");

namespace {
// Deadly and scored from its first frame.
const unitpak::Kind_Row row = {
    0xaa0000ff,     100,         24, {}, 1.0, 1.0, category_enemy, category_all, "2-subwooferbomb.wav",
    category_enemy, category_all};
} // namespace

spinner::spinner(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

spinner::~spinner() { unitpak::Kind_Deleted(nname); }

void spinner::ai() {
    unitpak::Kind_Arm(*this, age, row);
    if (age >= 11) {
        if (base* p = First_Player()) {
            ax = unitpak::Kind_Steer(ax, x, p->x, 0.25);
            ay = unitpak::Kind_Steer(ay, y, p->y, 0.25);
        }
    }
    unitpak::Kind_Accel_Limit(*this, 100);
    const float s = static_cast<float>(std::sqrt(vx * vx + vy * vy));
    if (s > 500) {
        vx *= 500 / s;
        vy *= 500 / s;
    }
    // The spin follows the speed measured before the limit.
    angularVelocity = -s;
    ++age;
}

void spinner::onDraw() {
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(unitpak::Kind_Quantised_Angle(angle) % 90), 1.0f);
}

UNITPAK_ROTATING_GRAPHICS(spinner, "spinner.png")

} // namespace spinner
} // namespace objects
