// The bomb: construction, frames and graphics.
#include "objects/bomb.h"

#include <cmath>

#include "objects/enemy_shot.h"

namespace objects {
namespace bomb {

UNITPAK_KIND_STATICS(bomb, "Bomb");

namespace {

constexpr double ring_speed = 300; // px per second along each spoke
constexpr double muzzle = 1.5;     // times the radius from the centre

// The ring in the order its bullets are made: screen directions and their clockwise angles.
struct Spoke {
    int dx, dy;
    double degrees;
};
constexpr Spoke ring[8] = {{-1, -1, 225}, {-1, 0, 180}, {-1, 1, 135}, {0, -1, 270},
                           {0, 1, 90},    {1, -1, 315}, {1, 0, 0},    {1, 1, 45}};

// Harmless to touch until it is armed.
const unitpak::Kind_Row row = {ui_redorange,   500,  20, {}, 1.0, 1.0, category_enemy, 0x0f, "2-subwooferbomb.wav",
                               category_enemy, 0x1df};

} // namespace

bomb::bomb(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

bomb::~bomb() {
    if (killed) {
        for (const Spoke& s : ring) {
            const double d = s.degrees * rad_per_deg;
            // The diagonals keep the speed of the straight spokes.
            const double k = s.dx && s.dy ? ring_speed / 1.4142135623730951 : ring_speed;
            unitpak::Fire_Enemy_Bullet(static_cast<float>(x + muzzle * radius * std::cos(d)),
                                       static_cast<float>(y + muzzle * radius * std::sin(d)), k * s.dx, k * s.dy);
        }
    }
    unitpak::Kind_Deleted(nname);
}

void bomb::ai() {
    // Armed: deadly to touch, and spinning to show it.
    if (unitpak::Kind_Arm(*this, age, row)) angularVelocity = 135;
    ++age;
}

void bomb::onDraw() {
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(unitpak::Kind_Quantised_Angle(angle) % 90), 1.0f);
}

UNITPAK_ROTATING_GRAPHICS(bomb, "bomb.png")

} // namespace bomb
} // namespace objects
