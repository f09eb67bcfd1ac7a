// The diamond: construction, frames and graphics.
#include "objects/chasers.h"

namespace objects {

UNITPAK_KIND_STATICS(diamond, "Diamond");

namespace {
// Not scored until its tenth frame: its category field is empty.
const unitpak::Kind_Row row = {ui_cyan,     100,
                               0,           {b2Vec2(-20, 0), b2Vec2(0, -20), b2Vec2(20, 0), b2Vec2(0, 20)},
                               1.0,         1.0,
                               0,           category_all,
                               "beep2.wav", category_enemy,
                               category_all};
} // namespace

diamond::diamond(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

diamond::~diamond() { unitpak::Kind_Deleted(nname); }

void diamond::ai() {
    // Arming gives it the enemy category, so from here it can be hit and scored.
    unitpak::Kind_Arm(*this, age, row);
    // Steering starts only after arming, from age 11, and only when the mode has a target.
    if (base* t = age > 10 ? Mode_Target() : nullptr) {
        // Each frame adds 0.75 toward the target, so from rest the clamp below caps it at 10 on
        // the fourteenth frame.
        ax = unitpak::Kind_Steer(ax, x, t->x, 0.75);
        ay = unitpak::Kind_Steer(ay, y, t->y, 0.75);
    }
    angularVelocity = 0;
    angle = 0;
    ax = unitpak::Kind_Clamp(ax, 10);
    ay = unitpak::Kind_Clamp(ay, 10);
    unitpak::Kind_Speed_Limit(*this, 100);
    ++age;
}

void diamond::onDraw() {
    // The wave runs 0 to 44, so the x scale goes from 1 down to about 0.756 while y rises from
    // 0.75 to about 0.994; the two always sum to 1.75.
    const double s = 1 - unitpak::Kind_Triangle(age, 45) / 180.0;
    unitpak::Kind_Draw_Scaled(*this, sprite, 0.0f, static_cast<float>(s), static_cast<float>(1.75 - s));
}

void diamond::loadGraphics() {
    unitpak::Kind_Load_Centred(sprite, "diamond.png");
    if (!sprite) return;
    // These are the 45 scale pairs onDraw uses, drawn once at (-w, -h) outside the window.
    for (int i = 0; i <= 44; ++i) {
        const double s = 1 - i / 180.0;
        sprite->DrawScaled(-sprite->GetWidth(), -sprite->GetHeight(), 0.0f, static_cast<float>(s),
                           static_cast<float>(1.75 - s));
    }
}

UNITPAK_LOADED_GRAPHICS(diamond)

} // namespace objects
