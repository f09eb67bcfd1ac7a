// The asteroid: construction, frames and graphics.
#include "objects/asteroid.h"

#include <cmath>

namespace objects {

std::string asteroid::nname = "Asteroid";
unitpak::Sprite* asteroid::sprites[3] = {nullptr, nullptr, nullptr};
unitpak::Sound* asteroid::sounds = nullptr;

namespace {

const char* const rock_files[3] = {"asteroid1.png", "asteroid2.png", "asteroid3.png"};
constexpr float piece_scales[3] = {1.0f, 0.6666667f, 0.33333334f};
// Each piece flies this much faster than its parent, this many degrees off its course.
constexpr double piece_speedup = 1.2;
constexpr double piece_turns[2] = {15, -15};

} // namespace

asteroid::asteroid(float px, float py) : imageIndex(0), sizeClass(0) {
    unitpak::Kind_Constructed(*this, nname);
    color = 0xffffffc0;
    score = 50;
    // Passes through everything until it has drifted clear of where it appeared.
    categoryBits = category_enemy;
    maskBits = 0;
    initPhysics(px, py, 31, 1.0, 1.0);
    imageIndex = static_cast<uint8_t>(game_rand() % 3);
    unitpak::Kind_Load_Sound(sounds, "beep1.wav");
    if (!sprites[0] || !sprites[1] || !sprites[2]) loadGraphics();
    unitpak::Kind_Play(sounds);
}

asteroid::~asteroid() {
    unitpak::Kind_Deleted(nname);
    if (!killed || sizeClass >= 2) return;
    preProcess();
    const double f = std::sqrt(vx * vx + vy * vy);
    const double g = Object_Heading(vx, vy, 0);
    for (double turn : piece_turns) {
        // Only a piece of this kind can carry a size; whatever else answers to the id is left be.
        asteroid* piece = dynamic_cast<asteroid*>(Object_Add("asteroid", static_cast<float>(x), static_cast<float>(y)));
        if (!piece) continue;
        piece->categoryBits = categoryBits;
        piece->maskBits = maskBits;
        piece->sizeClass = static_cast<uint8_t>(sizeClass + 1);
        piece->vx = piece_speedup * f * std::cos((g + turn) * rad_per_deg);
        piece->vy = piece_speedup * f * std::sin((g + turn) * rad_per_deg);
        piece->postProcess();
    }
}

void asteroid::ai() {
    if (age == 0) {
        // A piece takes its size now, with the filter its parent gave it.
        if (sizeClass == 1) {
            updatePhysics(20.666666666666668, 1.0, 10.0);
        } else if (sizeClass == 2) {
            updatePhysics(10.333333333333334, 1.0, 10.0);
        } else {
            const int r1 = game_rand();
            const int r2 = game_rand();
            const float theta = static_cast<float>(r1 / 32767.0 * 6.283185307179586);
            const float v = static_cast<float>(r2 / 32767.0 * 80 + 70);
            vx = std::cos(theta) * v;
            vy = v * std::sin(theta);
        }
    }
    if (age == 30) {
        // The player and bullets only: asteroids never meet walls or each other.
        maskBits = category_player | category_bullet;
        refilter();
    }
    const double r = radius;
    if (y < -r) y = grid_h + r / 2;
    if (y > grid_h + r) y = -r / 2;
    if (x < -r) x = grid_w + r / 2;
    if (x > grid_w + r) x = -r / 2;
    ++age;
}

void asteroid::onDraw() {
    const int size = sizeClass < 3 ? sizeClass : 2;
    unitpak::Kind_Draw(*this, sprites[imageIndex % 3], static_cast<float>(unitpak::Kind_Quantised_Angle(angle)),
                       piece_scales[size]);
}

void asteroid::loadGraphics() {
    for (int i = 0; i < 3; ++i) {
        unitpak::Kind_Load_Predrawn(sprites[i], rock_files[i], 0, 4, 90);
    }
}

bool asteroid::preload(int) { return true; }

void asteroid::resetGraphics() {
    for (unitpak::Sprite*& s : sprites) unitpak::Kind_Free_Sprite(s);
}

} // namespace objects
