// The default mode.
#include "rulesets/default.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "rulesets/common.h"

namespace rulesets {

uint8_t multiplier = 1;
uint8_t extra_lives = 1;
int32_t last_score = 0;
uint8_t def::difficulty = 0;
uint8_t def::wave = 0;
int32_t def::last_spawn = 300;
sweep def::pinwheel_sweep;
sweep def::diamond_sweep;

namespace {

const char* const multiplier_file = "amber2.wav";
const char* const extra_life_file = "amber.wav";

// Held at 255: a wrap to 0 would divide the wave interval by zero.
void Harder() {
    if (def::difficulty < 255) ++def::difficulty;
}

// Burst rule: a step past the trigger T starts a new burst; inside the window W every k-th frame
// steps again. Returns whether to step; c becomes 0 at a trigger.
bool Burst(uint32_t L, uint32_t T, int W, uint32_t k, uint32_t& c) {
    if (L > T) {
        c = 0;
        return true;
    }
    return W >= 0 && L <= static_cast<uint32_t>(W) && L % k == 0;
}

// Where round i of a burst starts, as an offset into the arena from its corner. Rounds made on
// one spot press into each other and into both walls, and the physics step then grows with the
// square of the pile: a dense wave froze the game. So each round leaves from its corner on a point
// of its own, on a 44 px lattice (a diamond's width and a little) that grows from the corner
// point by point, nearest first, within the corner's quarter of the arena. A burst too big for
// the quarter fills it again, each new layer shifted within the lattice's cell.
void Corner_Lattice(int i, int& dx, int& dy) {
    constexpr int step = 44;
    // The layers' shifts in quarters of a cell, each as far as can be from the layers before.
    static const int shifts[16][2] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}, {1, 3},
                                      {1, 0}, {3, 2}, {3, 0}, {1, 2}, {0, 1}, {2, 3}, {2, 1}, {0, 3}};
    const int columns = std::max(1, (grid_w / 2 - 20) / step), rows = std::max(1, (grid_h / 2 - 20) / step);
    const int layer = i / (columns * rows);
    int k = i % (columns * rows), a = 0, b = 0;
    // Shell m holds the points whose farther coordinate is m: its column, then its row.
    for (int m = 0;; ++m) {
        const int down = m < columns ? std::min(m, rows - 1) + 1 : 0;
        const int across = m < rows ? std::min(m, columns) : 0;
        if (k < down) {
            a = m, b = k;
            break;
        }
        k -= down;
        if (k < across) {
            a = k, b = m;
            break;
        }
        k -= across;
    }
    const int nudge = layer / 16; // whole pixels, past sixteen layers
    dx = step * a + step / 4 * shifts[layer % 16][0] + nudge;
    dy = step * b + step / 4 * shifts[layer % 16][1] + nudge;
}

// Whether v > 10^e, in whole numbers: log10 of an exact power of ten comes out a hair above it on
// some CPUs, which would move the thresholds by a point.
bool Above_Power_Of_Ten(uint64_t v, unsigned e) {
    uint64_t p = 1;
    for (unsigned i = 0; i < e; ++i) {
        if (p > v / 10) return false;
        p *= 10;
    }
    return v > p;
}

void Sweep_Restart(sweep& s, int H) {
    double px, py;
    modes::Player_Position(px, py);
    def::last_spawn = 0;
    s.centreX = static_cast<int32_t>(std::trunc(px));
    s.centreY = static_cast<int32_t>(std::trunc(py));
    s.pointX = s.centreX - H;
    s.pointY = s.centreY;
    s.stepX = 32;
    s.stepY = -32;
    s.started = true;
}

void Bounce(int32_t& point, int32_t& step, int32_t centre, int H) {
    point += step;
    if (point < centre - H) {
        point = centre - H;
        step = -step;
    } else if (point > centre + H) {
        point = centre + H;
        step = -step;
    }
}

} // namespace

base* Create_Default() {
    return new def();
}

void def::init() {
    modes::Mode_Sound(multiplier_file);
    modes::Mode_Sound(extra_life_file);
    modes::Open_Arena(ui_blue, "alone.ogg", 3, 3);
    last_spawn = 500;
    last_score = 0;
    multiplier = 1;
    difficulty = 0;
    game_counter = 0;
}

void def::main() {
    modes::Hold_In_Arena();
    const uint32_t g = static_cast<uint32_t>(game_counter);

    // A score at or below zero (an enemy bullet's kill taken off during a death) is no threshold:
    // read as a huge unsigned number it would hand out every extra life at once.
    if (total_score > 0 && Above_Power_Of_Ten(static_cast<uint32_t>(total_score), extra_lives + 3u)) {
        modes::Play_Once(modes::Mode_Sound(extra_life_file));
        if (extra_lives < 255) ++extra_lives;
        addLives(1);
    }

    if (total_score > last_score) {
        uint32_t d = static_cast<uint32_t>(static_cast<int64_t>(total_score) - last_score) >> 1;
        if (Above_Power_Of_Ten(d, multiplier + 2u)) {
            std::cout << total_score << " (excluding " << last_score << ")" << std::endl;
            modes::Play_Once(modes::Mode_Sound(multiplier_file));
            if (multiplier < 255) ++multiplier;
        }
    }

    static const modes::Multiplier_Layout layout;
    layout.draw(multiplier);

    if (g % 10800 == 0) {
        if (difficulty <= 2) {
            Harder();
        } else {
            float r = game_rand() / 32767.0f * 10 + 0;
            if (r > 2.5f)
                Harder();
            else
                --difficulty;
        }
    }

    uint32_t interval = 900 / (difficulty ? difficulty : 1);
    if (interval < 150) interval = 150;
    if (g % interval == 0) {
        wave = static_cast<uint8_t>(game_rand() % 21);
        last_spawn = 0;
    }

    const double s = modes::Window_Scale();
    const short size = to_short(std::trunc(24 * s));
    ui_linetext("D:" + itoa(difficulty, 10) + " W:" + itoa(wave, 10), size, to_short(std::trunc(1020 - 48 * s)), size,
                size, 2, ui_green);

    int32_t c = spawnStep(static_cast<uint32_t>(last_spawn), g);
    last_spawn = c + (enemyCount == 0 ? 2 : 1);
}

int32_t def::spawnStep(uint32_t L, uint32_t g) {
    uint32_t c = L;
    const int corners[4][2] = {{20, 20}, {20, grid_h - 20}, {grid_w - 20, grid_h - 20}, {grid_w - 20, 20}};
    auto at_corners = [&](const char* id) {
        for (const auto& p : corners) spawn(id, p[0], p[1]);
    };
    // Inwards from each corner: right for the left ones, down for the top ones.
    const int inwards[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    auto on_corner_lattices = [&](const char* id, int round) {
        int dx, dy;
        Corner_Lattice(round, dx, dy);
        for (int k = 0; k < 4; ++k) spawn(id, corners[k][0] + inwards[k][0] * dx, corners[k][1] + inwards[k][1] * dy);
    };

    if (difficulty <= 1) {
        if (L > 300) {
            rand_spawn("pinwheel");
            c = 0;
        }
        if (g > 900) difficulty = 2;
        return static_cast<int32_t>(c);
    }

    if (difficulty == 2) {
        switch (wave) {
        case 1: case 2: case 3: case 4: case 5:
            if (Burst(L, 230, 14, 3, c)) rand_spawn("pinwheel");
            break;
        case 6: case 7:
            if (Burst(L, 200, 8, 3, c)) rand_spawn("dodger");
            break;
        case 8: case 9:
            if (Burst(L, 200, 8, 3, c)) rand_spawn("splitter");
            break;
        case 10: case 11:
            if (Burst(L, 200, -1, 1, c)) at_corners("diamond");
            break;
        case 18: case 19:
            difficulty = 3;
            c = 0;
            break;
        default:
            if (L > 200) {
                rand_spawn("pinwheel");
                c = 0;
            } else if (L == 0 || L == 3) {
                rand_spawn("pinwheel");
            } else if (L == 6) {
                rand_spawn("diamond");
            }
            break;
        }
        return static_cast<int32_t>(c);
    }

    switch (wave) {
    case 0:
        if (Burst(L, 230, 29, 5, c)) {
            // The rounds are numbered through the whole burst, six steps of them.
            const int first = (L > 230 ? 0 : static_cast<int>(L / 5)) * 2 * difficulty;
            for (int round = 0; round < 2 * difficulty; ++round) on_corner_lattices("diamond", first + round);
        }
        break;
    case 1:
        if (Burst(L, 200, -1, 1, c))
            for (int i = 0; i < 5; ++i) rand_spawn("pinwheel");
        break;
    case 2:
        if (Burst(L, 200, 14, 5, c)) {
            // At the trigger the clock starts over first, so the ring always begins straight above.
            if (L > 200) last_spawn = 0, L = 0;
            double px, py;
            modes::Player_Position(px, py);
            const double a = ((L / 5) * 120.0 - 90.0) * M_PI / 180.0;
            spawn("proton", static_cast<int>(std::trunc(std::round(300 * std::cos(a)) + px)),
                  static_cast<int>(std::trunc(std::round(300 * std::sin(a)) + py)));
        }
        break;
    case 3:
        if (Burst(L, 200, -1, 1, c)) {
            for (int i = 0; i < 4; ++i) rand_spawn("pinwheel");
            rand_spawn("vortex");
        }
        break;
    case 4:
    case 5: {
        sweep& sw = wave == 4 ? pinwheel_sweep : diamond_sweep;
        const int H = wave == 4 ? 300 : 400;
        const bool restart = L > 380;
        if (restart || (L <= 119 && L % 2 == 0)) {
            if (restart || !sw.started) Sweep_Restart(sw, H);
            spawn(wave == 4 ? "pinwheel" : "diamond", sw.pointX, sw.pointY);
            Bounce(sw.pointX, sw.stepX, sw.centreX, H);
            Bounce(sw.pointY, sw.stepY, sw.centreY, H);
        }
        c = static_cast<uint32_t>(last_spawn);
        break;
    }
    case 6:
        if (Burst(L, 230, 29, 5, c)) {
            for (int corner = 0; corner < 4; ++corner) {
                objects::base* o = Object_Add("pinwheel", 0, 0);
                if (!o) continue;
                const double r = o->radius;
                const bool right = corner >= 2, bottom = corner % 2 == 1;
                o->x = right ? (grid_x - 3) * grid_s - r : 3 * grid_s + r;
                o->y = bottom ? (grid_y - 3) * grid_s - r : 3 * grid_s + r;
                o->postProcess();
            }
        }
        break;
    case 7:
        if (Burst(L, 200, 14, 5, c)) rand_spawn("snake");
        break;
    case 8:
    case 9:
        if (Burst(L, 150, -1, 1, c))
            for (int i = 0; i < 10; ++i) rand_spawn("pinwheel");
        break;
    default:
        if (L > 200) {
            static const char* const kinds[5] = {"diamond", "dodger", "pinwheel", "splitter", "diamond"};
            const int n = difficulty + game_rand() % (difficulty + 1);
            for (uint16_t i = 0; i < n; ++i) rand_spawn(kinds[game_rand() % 5]);
            c = 0;
        }
        break;
    }
    return static_cast<int32_t>(c);
}

void def::onDeath() {
    base::onDeath();
    multiplier = 1;
    last_score = total_score;
}

void def::onObjectDelete(objects::base* o) {
    if (!o) return;
    // An enemy shot in its first frames, while its category field is still 0, is gone all the same:
    // left counted, it would hold the spawn clock at single speed over an empty field.
    if (o->counted) --enemyCount;
    if (!(o->categoryBits & category_enemy)) return;
    if (!dying) total_score = modes::Add_Held(total_score, static_cast<int64_t>(multiplier) * o->score);
}

} // namespace rulesets
