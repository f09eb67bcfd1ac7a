// The asteroids mode.
#include "rulesets/asteroids.h"

#include <cmath>

#include "rulesets/common.h"

namespace rulesets {

int32_t asteroids::difficulty = 0;

void asteroids::init() {
    double width = 1360, height = 1020;
    if (game.videoCore) {
        width = game.videoCore->settings["width"].ToNumber();
        height = game.videoCore->settings["height"].ToNumber();
    }
    // A window without a height has no view to fit: fall back on the design area.
    if (!(height > 0)) width = 1360, height = 1020;
    grid_w = to_short(std::trunc(width * 1020 / height + grid_s));
    grid_h = to_short(std::trunc(grid_s + 1020.0));
    Grid_Init();
    players[0] = Object_Add("player", grid_w / 2, grid_h / 2);
    modes::Play_Music("zero.ogg");
    lives = 3;
    bombs = 3;
    difficulty = 2;
    game_counter = 0;
    grid_color = 0xc04000ff;
    camera_fixed = true;
}

void asteroids::main() {
    modes::Hold_In_Arena();
    const uint32_t g = static_cast<uint32_t>(game_counter);
    if (g % 1800 == 0) {
        if (difficulty <= 9) {
            ++difficulty;
        } else {
            float r = game_rand() / 32767.0f * 10;
            difficulty += r > 1 ? 1 : -1;
        }
    }
    // The difficulty only falls from above 9, so it stays positive; held at 1 all the same.
    const int32_t d = difficulty > 0 ? difficulty : 1;
    uint32_t interval = static_cast<uint32_t>(3600 / d);
    if (interval < 150) interval = 150;
    if (g % interval == 0 || enemyCount == 0) {
        const uint16_t n = static_cast<uint16_t>(game_rand() % (d + 1) + 5);
        for (uint16_t i = 0; i < n; ++i) rand_spawn("asteroid");
    }
    ++game_counter;
}

} // namespace rulesets

rulesets::base* asteroids_pinfo::Create() { return new rulesets::asteroids(); }
