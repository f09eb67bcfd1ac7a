// The dodger: construction, frames and graphics.
#include "objects/chasers.h"

namespace objects {

// An enemy that spins at a fixed 90. Once past its tenth frame it either leaps away from a nearby
// bullet or steers toward the mode's target. The leap ends with a speed limit of 300 and the chase
// with one of 100.
UNITPAK_KIND_STATICS(dodger, "Dodger");

namespace {
// Not scored until its tenth frame.
const unitpak::Kind_Row row = {ui_bluegreen,   100,         20, {}, 1.0, 1.0, 0, category_all, "sound2.wav",
                               category_enemy, category_all};
} // namespace

dodger::dodger(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

dodger::~dodger() { unitpak::Kind_Deleted(nname); }

void dodger::ai() {
    unitpak::Kind_Arm(*this, age, row);
    angularVelocity = 90;
    if (age > 10) {
        for (size_t i = 0; i < obj.size(); ++i) {
            base* b = obj[i];
            if (!b || !(b->categoryBits & category_bullet)) continue;
            const float dx = static_cast<float>(b->x - x), dy = static_cast<float>(b->y - y);
            const float d2 = dx * dx + dy * dy;
            // Only bullets closer than 50 px count. The first such one found in obj decides the
            // leap.
            if (!(d2 < 2500)) continue;
            // A bullet exactly on its centre gives no direction to jump in.
            const double c = d2 > 0 ? 192000 / d2 : 0;
            // Each axis is pushed away from the bullet by 192000 over the squared distance. A
            // bullet 40 px off gives 192000 / 1600 = 120.
            if (x < b->x) ax -= c;
            if (x > b->x) ax += c;
            if (y < b->y) ay -= c;
            if (y > b->y) ay += c;
            unitpak::Kind_Speed_Limit(*this, 300);
            // The early return skips both the steering and the final count, so age is advanced
            // here.
            ++age;
            return;
        }
        if (base* t = Mode_Target()) {
            ax = unitpak::Kind_Steer(ax, x, t->x, 0.75);
            ay = unitpak::Kind_Steer(ay, y, t->y, 0.75);
        }
        ax = unitpak::Kind_Clamp(ax, 10);
        ay = unitpak::Kind_Clamp(ay, 10);
        unitpak::Kind_Speed_Limit(*this, 100);
    }
    ++age;
}

void dodger::onDraw() {
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(unitpak::Kind_Quantised_Angle(angle)), 1.0f);
}

void dodger::loadGraphics() { unitpak::Kind_Load_Predrawn(sprite, "dodger.png", 0, 4, 90); }

UNITPAK_LOADED_GRAPHICS(dodger)

} // namespace objects
