// The default mode.
#include "rulesets/default.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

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

// How far a diamond reaches from its centre along each axis, whole: 20 px and the 0.4 px skin the
// physics gives every polygon. A diamond this far from a wall is clear of it, and two diamonds this
// far apart on both axes stand face to face, clear of each other (a diamond is a square on its
// point).
constexpr int diamond_reach = 21;

// The points of a corner's lattice, in steps of diamond_reach counted inwards from the corner, for
// a room of `columns` × `rows` steps. First the chequered points (a + b even), on which diamonds
// pack face to face touching-free, nearest the corner first, so a burst piles up as a compact
// quarter-disc. A burst bigger than the room then takes the points between them (a + b odd), each
// overlapping its four neighbours: farthest from the corner first, away from the walls, so the
// pushing apart does not drive bodies into them.
const std::vector<std::pair<int, int>>& Corner_Points(int columns, int rows) {
    static int cached_columns = -1, cached_rows = -1;
    static std::vector<std::pair<int, int>> points;
    if (columns == cached_columns && rows == cached_rows) return points;
    cached_columns = columns, cached_rows = rows;
    points.clear();
    for (int a = 0; a < columns; ++a)
        for (int b = 0; b < rows; ++b) points.push_back({a, b});
    auto nearer = [](const std::pair<int, int>& p, const std::pair<int, int>& q) {
        const int dp = p.first * p.first + p.second * p.second, dq = q.first * q.first + q.second * q.second;
        return dp != dq ? dp < dq : p.second < q.second;
    };
    std::sort(points.begin(), points.end(), nearer);
    auto chequered = [](const std::pair<int, int>& p) { return (p.first + p.second) % 2 == 0; };
    const auto between = std::stable_partition(points.begin(), points.end(), chequered);
    std::reverse(between, points.end());
    return points;
}

// Where round i of a burst starts, as an offset inwards from its corner's first point, for a room
// of room_x × room_y px. Rounds made on one spot press into each other and into both walls, and
// the physics step then grows with the square of the pile: a dense wave froze the game. So each
// round has a lattice point of its own; past every point of the room, each further pass over them
// is shifted by a pixel more.
void Corner_Lattice(int i, int room_x, int room_y, int& dx, int& dy) {
    const auto& points = Corner_Points(room_x / diamond_reach + 1, room_y / diamond_reach + 1);
    const int n = static_cast<int>(points.size());
    const std::pair<int, int>& p = points[i % n];
    dx = diamond_reach * p.first + i / n;
    dy = diamond_reach * p.second + i / n;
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

base* Create_Default() { return new def(); }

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
    // Each corner's lattice starts on the corner point held clear of the walls, and fills its
    // quarter of the arena up to a diamond's reach short of the middle lines; inwards is right for
    // the left corners, down for the top ones.
    const int left = std::max(corners[0][0], grid_s + diamond_reach);
    const int right = std::min(corners[2][0], grid_w - diamond_reach);
    const int top = std::max(corners[0][1], grid_s + diamond_reach);
    const int bottom = std::min(corners[2][1], grid_h - diamond_reach);
    const int middle_x = (grid_s + grid_w) / 2, middle_y = (grid_s + grid_h) / 2;
    const int room_x = std::max(0, std::min(middle_x - diamond_reach - left, right - middle_x - diamond_reach));
    const int room_y = std::max(0, std::min(middle_y - diamond_reach - top, bottom - middle_y - diamond_reach));
    auto on_corner_lattice = [&](const char* id, int k, int round) {
        int dx, dy;
        Corner_Lattice(round, room_x, room_y, dx, dy);
        const bool at_right = k >= 2, at_bottom = k == 1 || k == 2;
        spawn(id, at_right ? right - dx : left + dx, at_bottom ? bottom - dy : top + dy);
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
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            if (Burst(L, 230, 14, 3, c)) rand_spawn("pinwheel");
            break;
        case 6:
        case 7:
            if (Burst(L, 200, 8, 3, c)) rand_spawn("dodger");
            break;
        case 8:
        case 9:
            if (Burst(L, 200, 8, 3, c)) rand_spawn("splitter");
            break;
        case 10:
        case 11:
            if (Burst(L, 200, -1, 1, c)) at_corners("diamond");
            break;
        case 18:
        case 19:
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
            // The rounds are numbered through the whole burst, six steps of them. Each corner's
            // rounds are made together: made by turns across the four corners, they leave the
            // physics' tree of bodies mixing far corners, and its every search grows with the field.
            const int first = (L > 230 ? 0 : static_cast<int>(L / 5)) * 2 * difficulty;
            for (int k = 0; k < 4; ++k)
                for (int round = 0; round < 2 * difficulty; ++round) on_corner_lattice("diamond", k, first + round);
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
            const double a = ((L / 5) * 120.0 - 90.0) * pi / 180.0;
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
