// The splitter and the small splitter: construction, frames and graphics.
#include "objects/splitter.h"

#include <cmath>

#include "objects/chasers.h"

namespace objects {

UNITPAK_KIND_STATICS(splitter, "Splitter");
float splitter::wobble = -1;

std::string splitter_small::nname = "Small Splitter";
unitpak::Sprite* splitter_small::sprite = nullptr;
float splitter_small::wobble = -1;

namespace {

constexpr float splitter_step = 0.14959966f;       // pi / 21: one wobble in 42 frames
constexpr float splitter_small_step = 0.07479983f; // pi / 42: one in 84 frames

// Homes in on the target by small steps on each axis and circles about the course; the wobble's
// amplitude grows with the body and with the square of the angular step.
void Steer(base& o, float& steerX, float& steerY, float& wobble, float m, float k) {
    if (base* t = Mode_Target()) {
        steerX = static_cast<float>(unitpak::Kind_Steer(steerX, o.x, t->x, 0.75));
        steerY = static_cast<float>(unitpak::Kind_Steer(steerY, o.y, t->y, 0.75));
    }
    steerX = static_cast<float>(unitpak::Kind_Clamp(steerX, 15));
    steerY = static_cast<float>(unitpak::Kind_Clamp(steerY, 15));
    if (wobble < 0) wobble = static_cast<float>(o.radius * m * k * k);
    const float e = static_cast<float>(o.age) * k;
    o.ax = wobble * std::cos(e) + steerX;
    o.ay = wobble * std::sin(e) + steerY;
}

// Rocks between -20 and 19 degrees, back and forth every 80 frames.
float Rocking(int32_t age) { return static_cast<float>(unitpak::Kind_Triangle(age, 40) - 20); }

void Load_Rocking(unitpak::Sprite*& s, const char* file) { unitpak::Kind_Load_Predrawn(s, file, -20, 1, 40); }

// Neither scored nor sounded until it has lived a little.
const unitpak::Kind_Row splitter_row = {ui_redpink, 0, 18, {}, 1.0, 1.0, 0, category_all, "sound1.wav"};
// Never scored: the splitter's kill was the reward. It has no sound.
const unitpak::Kind_Row splitter_small_row = {ui_redpink, 50, 10, {}, 1.0, 1.0, 0, category_all, nullptr};

} // namespace

splitter::splitter(float px, float py) { unitpak::Kind_Build(*this, px, py, splitter_row); }

splitter::~splitter() {
    unitpak::Kind_Deleted(nname);
    if (!killed) return;
    for (int i = 0; i < 2; ++i) {
        const int r1 = game_rand();
        const int r2 = game_rand();
        base* piece = Object_Add("splitter_small", static_cast<float>(x + (r2 % 81) - 40),
                                 static_cast<float>(y + (r1 % 81) - 40));
        if (!piece) continue;
        // A splitter at a wall would put a half beyond it, out of the arena for good.
        Object_Clamp(piece);
        piece->postProcess();
    }
}

void splitter::ai() {
    if (age > 10) {
        categoryBits = category_enemy;
        Steer(*this, steerX, steerY, wobble, 9, splitter_step);
    }
    unitpak::Kind_Speed_Limit(*this, 150);
    ++age;
}

void splitter::onDraw() { unitpak::Kind_Draw(*this, sprite, Rocking(age), 1.0f); }

void splitter::loadGraphics() { Load_Rocking(sprite, "splitter.png"); }

UNITPAK_LOADED_GRAPHICS(splitter)

splitter_small::splitter_small(float px, float py) {
    unitpak::Kind_Body(*this, nname, px, py, splitter_small_row);
    if (!sprite) loadGraphics();
}

splitter_small::~splitter_small() { unitpak::Kind_Deleted(nname); }

void splitter_small::ai() {
    if (age > 5) Steer(*this, steerX, steerY, wobble, 20, splitter_small_step);
    unitpak::Kind_Speed_Limit(*this, 150);
    ++age;
}

void splitter_small::onDraw() { unitpak::Kind_Draw(*this, sprite, Rocking(age), 1.0f); }

void splitter_small::loadGraphics() { Load_Rocking(sprite, "splitter2.png"); }

UNITPAK_LOADED_GRAPHICS(splitter_small)

} // namespace objects
