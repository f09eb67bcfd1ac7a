// The chain-reaction mode.
#include "rulesets/chainreaction.h"

#include <cmath>

#include "rulesets/common.h"

namespace rulesets_chainreaction {

Vorpane::Video::Base::Color Pulse_Color(uint32_t g) {
    // The phase repeats every 300 frames and starts at π: for g = 0, t = 150·2π/300 = π, sin t = 0
    // and cos π = −1, so the factor is 0 and v = 85.
    const double t = (static_cast<double>(g) + 150) * 2 * pi / 300;
    const uint32_t v = static_cast<uint32_t>(std::trunc(85 - (std::cos(std::sin(t) + t) * 0.5 + 0.5) * 85));
    // v fills the green and blue bytes, while the red byte 0x55 and the alpha 0xc0 stay fixed.
    return 0x550000c0u | v << 16 | v << 8;
}

rulesets::base* chainreaction::create() { return new chainreaction(); }

void chainreaction::init() {
    modes::Open_Arena(0x555555c0, "chaozdevotion.ogg", 3, 0);
    state = 0;
    counter = 0;
    ringDistance = 200;
    patternLimit = 300;
}

void chainreaction::square() {
    double px, py;
    modes::Player_Position(px, py);
    const double d = ringDistance;
    // The four sign pairs of dx and dy give the square's four corners.
    for (const double dx : {-d, d})
        for (const double dy : {-d, d})
            spawn("bomb", static_cast<int>(std::trunc(px + dx)), static_cast<int>(std::trunc(py + dy)));
}

void chainreaction::main() {
    modes::Hold_In_Arena();
    grid_color = Pulse_Color(static_cast<uint32_t>(game_counter));

    // Each transition starts the next state at counter 0 and ends the frame.
    auto next = [this](uint32_t s) {
        state = s;
        counter = 0;
    };
    switch (state) {
    case 0:
        if (counter == 0) spawn("bomb", grid_w / 2 - 100, grid_h / 2);
        // Returning skips the increment at the end, so the next state's first frame sees counter 0
        // and spawns.
        if (enemyCount == 0) return next(1);
        break;
    case 2:
        if (counter == 0) square();
        if (enemyCount == 0) return next(3);
        break;
    case 1:
    case 3:
        // Each pause runs 210 frames, counter 0 to 209, before it moves on to the next state.
        if (counter >= 210) return next(state + 1);
        break;
    default:
        if (counter == 0) {
            // Of the eight residues, six give a square, 3 gives four random bombs and 4 gives a
            // turret.
            const int k = game_rand() % 8;
            if (k == 3) {
                for (int i = 0; i < 4; ++i) rand_spawn("bomb");
            } else if (k == 4) {
                rand_spawn("turret");
            } else {
                square();
            }
        }
        // Counter 0 makes the next frame start a new pattern. The ring tightens by one pixel per
        // pattern, so it takes 140 patterns to go from 200 to 60.
        if (enemyCount == 0 || counter > patternLimit) {
            counter = 0;
            if (ringDistance > 60) --ringDistance;
            if (patternLimit > 120) --patternLimit;
            return;
        }
        break;
    }
    ++counter;
}

} // namespace rulesets_chainreaction
