// The turret: construction, frames and graphics.
#include "objects/turret.h"

#include <cmath>

#include "objects/chasers.h"
#include "objects/enemy_shot.h"

namespace objects {
namespace turret {

UNITPAK_KIND_STATICS(turret, "Turret");

namespace {
constexpr double turn_speed = 180; // degrees per second
constexpr double shot_speed = 200; // px per second
constexpr double muzzle = 1.5;     // times the radius from the centre
// Harmless to touch in its first ten frames.
const unitpak::Kind_Row row = {ui_redorange,   500,  20, {}, 1.0, 1.0, category_enemy, 0x0f, "2-bubblingbrew.wav",
                               category_enemy, 0x1df};
} // namespace

turret::turret(float px, float py) : lastShot(0), frameCount(0) {
    unitpak::Kind_Body(*this, nname, px, py, row);
    // Set back by a random part of the interval, so that the turrets of one wave fire apart.
    lastShot = frameCount - static_cast<uint32_t>(game_rand() % shot_interval);
    unitpak::Kind_Ready(*this, row);
}

turret::~turret() { unitpak::Kind_Deleted(nname); }

void turret::ai() {
    unitpak::Kind_Arm(*this, frameCount, row);
    base* t = Mode_Target();
    double aim = angle;
    if (t) aim = unitpak::Kind_Heading_To(*this, *t, angle);

    double a = angle;
    while (a > 360) a -= 360;
    while (a < 0) a += 360;
    if (a != angle) angle = a;

    if (t)
        unitpak::Kind_Turn_Toward(*this, angle, aim, turn_speed);
    else
        angularVelocity = 0; // nothing to aim at: hold the heading, and keep firing along it

    if (static_cast<int32_t>(frameCount - lastShot) >= shot_interval) {
        // Along the present heading, counter-clockwise on the screen, not toward the target.
        const double c = std::cos(angle * rad_per_deg);
        const double s = std::sin((angle + 180) * rad_per_deg);
        unitpak::Fire_Enemy_Bullet(static_cast<float>(x + muzzle * radius * c),
                                   static_cast<float>(y + muzzle * radius * s), shot_speed * c, shot_speed * s);
        lastShot = frameCount;
    }
    ++frameCount;
}

void turret::onDraw() {
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(unitpak::Kind_Quantised_Angle(angle) - 90), 1.0f);
}

UNITPAK_ROTATING_GRAPHICS(turret, "turret.png")

} // namespace turret
} // namespace objects
