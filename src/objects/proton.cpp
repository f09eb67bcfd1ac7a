// The proton: construction, frames and graphics.
#include <cmath>

#include "objects/chasers.h"

namespace objects {

namespace {
constexpr double rad_per_deg = 0.017453292519943295;
// Worth nothing, and not even sounded when destroyed before its tenth frame.
const unitpak::Kind_Row row = {ui_blue, 0, 18, {}, 1.5, 1.0, 0, category_all, "sound4.wav"};
} // namespace

std::string proton::nname = "Proton";
unitpak::Sprite* proton::sprite = nullptr;
unitpak::Sound* proton::sounds = nullptr;

proton::proton(float px, float py) { unitpak::Kind_Build(*this, px, py, row); }

proton::~proton() { unitpak::Kind_Deleted(nname); }

void proton::ai() {
    if (age == 10) {
        categoryBits = category_enemy;
        refilter();
    }
    if (age > 10) {
        angularVelocity = 180;
        base* t = Mode_Target();
        const double a = t ? Object_Heading_Float(static_cast<float>(t->x - x), static_cast<float>(y - t->y), 0) : 180;
        ax = 90 * std::cos((a + 90) * rad_per_deg) + 90 * std::cos(a * rad_per_deg);
        ay = -90 * std::sin((a + 90) * rad_per_deg) - 90 * std::sin(a * rad_per_deg);
    }
    unitpak::Kind_Speed_Limit(*this, 300);
    ++age;
}

void proton::onDraw() {
    unitpak::Kind_Draw(*this, sprite, static_cast<float>(unitpak::Kind_Quantised_Angle(angle) % 120), 1.0f);
}

void proton::loadGraphics() {
    unitpak::Kind_Load_Predrawn(sprite, "proton.png", 0, 4, 30);
}

UNITPAK_LOADED_GRAPHICS(proton)

} // namespace objects
