// The maze mode.
#include "rulesets/maze.h"

#include <cmath>
#include <cstdio>
#include <tuple>

#include "rulesets/common.h"

namespace rulesets_maze {

bool operator<(const wall& l, const wall& r) {
    return std::tie(l.a.x, l.a.y, l.b.x, l.b.y) < std::tie(r.a.x, r.a.y, r.b.x, r.b.y);
}

std::ostream& operator<<(std::ostream& out, const point& p) { return out << "(" << p.x << "," << p.y << ")"; }

std::ostream& operator<<(std::ostream& out, const wall& w) {
    return out << "Wall: " << w.a << " -> " << w.b << std::endl;
}

namespace {

// The world steps a sixtieth of a second a frame: a level's time is the frames it was played,
// so a pause, which plays none, costs nothing, and a slowed machine does not cost its player.
constexpr int frames_per_second = 60;

uint16_t u16(int v) { return static_cast<uint16_t>(v); }

// The centre of a corner cell: bit 0 the right-hand column, bit 1 the bottom row.
void Corner_Centre(int corner, uint16_t cellSize, short& x, short& y) {
    const uint16_t m = cellSize / 2;
    x = static_cast<short>(corner & 1 ? grid_w - m : grid_s + m);
    y = static_cast<short>(corner & 2 ? grid_h - m : grid_s + m);
}

// Whether cell (x, y) is corner c (bit 0 the right-hand column, bit 1 the bottom row).
bool Is_Corner(int x, int y, int c, int columns, int rows) {
    return x == (c & 1 ? columns - 1 : 0) && y == (c & 2 ? rows - 1 : 0);
}

} // namespace

rulesets::base* maze::create() { return new maze(); }

void maze::init() {
    players[0] = Object_Add("player", 0, 0);
    static const char* const tracks[4] = {"alone.ogg", "eve.ogg", "heavenrd2.ogg", "zero.ogg"};
    modes::Play_Music(tracks[game_rand() % 4]);
    grid_color = 0xaa0055c0;
    lives = 1;
    bombs = 0;
    cellSize = u16(5 * grid_s);
    columns = 4;
    rows = 4;
    grid_w = grid_h = static_cast<int16_t>(21 * grid_s);
    Grid_Init();
    setupLevel();
}

void maze::setupLevel() {
    const int p = game_rand() % 4;
    int b;
    do b = game_rand() % 4;
    while (b == p);

    short x, y;
    if (objects::player* pl = modes::Player()) {
        Corner_Centre(p, cellSize, x, y);
        pl->x = x;
        pl->y = y;
        pl->postProcess();
    }
    Corner_Centre(b, cellSize, x, y);
    objects::base* made = Object_Add("button", x, y);
    button = static_cast<objects::button*>(made);
    buttonId = made ? made->spawnId : 0;

    generate_maze_prim();
    for (const wall& w : walls) {
        if (w.a.x == w.b.x)
            Grid_Create_HWall(static_cast<short>(grid_s + cellSize * w.b.y),
                              static_cast<short>(grid_s + cellSize * w.a.x),
                              static_cast<short>(grid_s + cellSize * (w.a.x + 1)));
        else
            Grid_Create_VWall(static_cast<short>(grid_s + cellSize * w.b.x),
                              static_cast<short>(grid_s + cellSize * w.b.y),
                              static_cast<short>(grid_s + cellSize * (w.b.y + 1)));
    }

    // While √(columns · rows) / 2 > i, compared in whole numbers.
    for (int64_t i = 0; 4 * i * i < static_cast<int64_t>(columns) * rows; ++i) {
        objects::base* o = rand_spawn("pinwheel");
        if (!o) break;
        // The search gave up (it has reported so) and left the pinwheel where its last draw fell,
        // maybe in a wall: it goes to the centre of a cell other than the two corners instead.
        if (!Grid_Accessible(to_short(o->x), to_short(o->y)) && columns * rows > 2) {
            int cx, cy;
            do {
                cx = game_rand() % columns;
                cy = game_rand() % rows;
            } while (Is_Corner(cx, cy, p, columns, rows) || Is_Corner(cx, cy, b, columns, rows));
            o->x = grid_s + cx * cellSize + cellSize / 2;
            o->y = grid_s + cy * cellSize + cellSize / 2;
            o->postProcess();
        }
        pinwheels.push_back(o);
        pinwheelIds.push_back(o->spawnId);
    }
    levelFrames = 0;
}

void maze::generate_maze_prim() {
    walls.clear();
    for (uint16_t x = 0; x < columns; ++x)
        for (uint16_t y = 0; y < rows; ++y) {
            if (x + 1 < columns) walls.insert(wall{{x, y}, {u16(x + 1), y}});
            if (y + 1 < rows) walls.insert(wall{{x, y}, {x, u16(y + 1)}});
        }
    if (columns == 0 || rows == 0) return;

    std::vector<bool> visited(static_cast<size_t>(columns) * rows, false);
    auto seen = [&](point c) { return visited[static_cast<size_t>(c.x) * rows + c.y]; };
    auto visit = [&](point c) { visited[static_cast<size_t>(c.x) * rows + c.y] = true; };

    // The frontier, in wall order: the walls of cell (x, y) rank (x·rows + y)·2, the one below it
    // first. A count tree over the ranks finds the k-th frontier wall in logarithmic time, where
    // walking an ordered set to it would make large mazes quadratic.
    const size_t slots = static_cast<size_t>(columns) * rows * 2;
    std::vector<uint32_t> tree(slots + 1, 0);
    std::vector<bool> in_frontier(slots, false);
    size_t frontier = 0;
    size_t top = 1;
    while (top * 2 <= slots) top *= 2;
    auto rank = [&](const wall& w) { return (static_cast<size_t>(w.a.x) * rows + w.a.y) * 2 + (w.b.x != w.a.x); };
    auto change = [&](size_t i, int d) {
        for (++i; i <= slots; i += i & (~i + 1)) tree[i] += d;
    };
    auto kth = [&](size_t k) {
        size_t pos = 0;
        for (size_t step = top; step; step >>= 1)
            if (pos + step <= slots && tree[pos + step] <= k) {
                pos += step;
                k -= tree[pos];
            }
        return pos;
    };
    auto unrank = [&](size_t i) {
        const uint16_t x = u16(static_cast<int>(i / 2 / rows)), y = u16(static_cast<int>(i / 2 % rows));
        return i % 2 ? wall{{x, y}, {u16(x + 1), y}} : wall{{x, y}, {x, u16(y + 1)}};
    };
    auto add_walls = [&](point c) {
        const wall candidates[4] = {
            {c, {u16(c.x + 1), c.y}}, {c, {c.x, u16(c.y + 1)}}, {{u16(c.x - 1), c.y}, c}, {{c.x, u16(c.y - 1)}, c}};
        // A wall past the edge wraps to a cell that never stands in `walls`.
        for (const wall& w : candidates) {
            if (!walls.count(w)) continue;
            const size_t i = rank(w);
            if (in_frontier[i]) continue;
            in_frontier[i] = true;
            change(i, 1);
            ++frontier;
        }
    };

    point start{u16(columns / 2), u16(rows / 2)};
    visit(start);
    add_walls(start);
    while (frontier > 0) {
        const size_t i = kth(static_cast<unsigned>(game_rand()) % frontier);
        const wall w = unrank(i);
        if (!seen(w.a)) {
            walls.erase(w);
            visit(w.a);
            add_walls(w.a);
        } else if (!seen(w.b)) {
            walls.erase(w);
            visit(w.b);
            add_walls(w.b);
        }
        in_frontier[i] = false;
        change(i, -1);
        --frontier;
    }
}

double maze::levelTime() const { return static_cast<double>(levelFrames) / frames_per_second; }

void maze::main() {
    modes::Hold_In_Arena();
    ++levelFrames;
    static const float w = static_cast<float>(std::round(48 * modes::Window_Scale()));
    static const float h = static_cast<float>(std::round(48 * modes::Window_Scale()));
    static const short x = to_short(std::round(16 * modes::Window_Scale()));
    static const short y = to_short(std::round(16 * modes::Window_Scale()));

    char text[64];
    std::snprintf(text, sizeof text, "%.2f", levelTime());
    const std::string time = text;
    const double vw = modes::View_Width();
    ui_linetext("Time:", to_short(std::trunc(vw - x - w * 5 * 1.25)), y, to_short(std::trunc(w * 0.5)),
                to_short(std::trunc(h * 0.5)), 2, ui_green);
    ui_linetext(time, to_short(std::trunc(vw - x - time.size() * w * 1.25)), to_short(std::trunc(h * 0.75 + y)),
                to_short(std::trunc(w)), to_short(std::trunc(h)), 2, ui_green);
}

void maze::onButton(short category, objects::base*, objects::button* touched) {
    if (!(category & category_player)) return;
    // A dying ship finishes nothing; and the old button, still listed until the purge, may report
    // a second touch of the same frame after the level has moved on.
    objects::player* pl = modes::Player();
    if (dying || (pl && pl->shieldTimer < 0)) return;
    if (!touched || touched != button || !Object_Alive(button, buttonId)) return;

    // (columns - seconds) * 100, truncated, in whole frames: the par time is a second a column.
    const int64_t ahead = static_cast<int64_t>(columns) * frames_per_second - levelFrames;
    const int64_t bonus = ahead > 0 ? ahead * 100 / frames_per_second : 0;
    total_score = modes::Add_Held(total_score, 10 * columns + bonus);
    ++columns;
    ++rows;

    for (size_t i = 0; i < pinwheels.size(); ++i)
        if (Object_Alive(pinwheels[i], pinwheelIds[i])) pinwheels[i]->dead = true;
    pinwheels.clear();
    pinwheelIds.clear();

    grid_w = static_cast<int16_t>(grid_s + columns * cellSize);
    grid_h = static_cast<int16_t>(grid_s + rows * cellSize);
    Grid_Init();
    setupLevel();
    static_cast<objects::base*>(touched)->dead = true;
}

} // namespace rulesets_maze
