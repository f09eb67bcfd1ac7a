// The maze button: construction, frames and graphics.
#include "game/button.h"

#include "objects/common.h"

namespace objects {

std::string button::nname = "Button";
unitpak::Sprite* button::sprite = nullptr;

button::button(float px, float py) {
    unitpak::Kind_Constructed(*this, nname);
    score = 0;
    categoryBits = category_button;
    initPhysics(px, py, 24, 1.0, 1.0);
    // It reports touches but pushes nothing; and, by its mask field, cannot hurt the player.
    setSensor(true);
    maskBits = 0x1f;
    if (!sprite) loadGraphics();
}

button::~button() {}

void button::ai() {}

void button::onDraw() { unitpak::Kind_Draw(*this, sprite, 0.0f, 1.0f); }

void button::onCollision(short category, base* other) {
    const uint16_t walls = category_wall_left | category_wall_right | category_wall_top | category_wall_bottom;
    if ((category & walls) || !other || !ruleset) return;
    ruleset->onButton(category, other, this);
}

void button::loadGraphics() { unitpak::Kind_Load_Centred(sprite, "button.png"); }

UNITPAK_LOADED_GRAPHICS(button)

} // namespace objects
