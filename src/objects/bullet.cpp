// The bullet: construction, frames and graphics.
#include "objects/bullet.h"

#include <cmath>
#include <iostream>

namespace objects {

UNITPAK_KIND_STATICS(bullet, "Bullet");

bullet::bullet(float px, float py) {
    name = nname;
    spawnId = 0;
    categoryBits = category_bullet;
    maskBits = 0x12f;
    headingSet = false;
    initPhysics(px, py, {b2Vec2(6, 0), b2Vec2(-8, 6), b2Vec2(-8, -6)}, 10.0, 0);
    unitpak::Kind_Load_Sound(sounds, "bullet1.wav");
    if (!sprite) loadGraphics();
    unitpak::Kind_Play(sounds);
}

bullet::~bullet() {}

void bullet::ai() {
    const float u = static_cast<float>(vx);
    const float v = static_cast<float>(vy);
    const double g = Object_Heading_Float(u, v, 0);
    // The maker's angle is replaced by the flight's own heading, clockwise on the screen.
    if (!headingSet) {
        angle = g;
        headingSet = true;
    }
    // A plain difference: a flight that drifts across 0 degrees counts as turned.
    if (std::fabs(g - angle) > 2) {
        std::cout << "Velocity angle of " << g << " does not match initial angle of " << angle << '\n';
        dead = true;
    }
    if (!(std::sqrt(vx * vx + vy * vy) >= 2)) dead = true;
    if (static_cast<uint32_t>(age) > 500) dead = true;
    ++age;
}

void bullet::onDraw() { unitpak::Kind_Draw(*this, sprite, static_cast<float>(270 - angle), 1.0f); }

void bullet::onCollision(short category, base*) {
    if (!(category & category_bullet)) dead = true;
}

void bullet::loadGraphics() { unitpak::Kind_Load_Predrawn(sprite, "bullet.png", 270, -4, 90); }

UNITPAK_LOADED_GRAPHICS(bullet)

} // namespace objects
