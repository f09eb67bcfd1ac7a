// The arena grid: node matrix, border and inner walls on gbody, free-cell test and push.
#include "game/grid.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "game/frame_settings.h"
#include "game/grid_local.h"
#include "game/object.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

constexpr uint16_t category_inner_vertical = category_wall_left | category_wall_right;
constexpr uint16_t category_inner_horizontal = category_wall_top | category_wall_bottom;
// Fewer nodes than this each way would let the cell rule reach past the matrix.
constexpr int min_nodes = 3;

// Column (or row) of the cell that holds coordinate v, given the node count on that axis.
// Points outside the arena fall into the first or last cell inside the outer ring.
int CellIndex(int v, int nodes) {
    int c = v / grid_s;
    c = std::min(c, nodes - 2);
    if (c < 2) c = 1;
    return c;
}

int CellCol(short x) { return CellIndex(x, grid_x); }
int CellRow(short y) { return CellIndex(y, grid_y); }

short& Node(int i, int j, GridValue v) { return (*grid)(static_cast<unsigned>(i), static_cast<unsigned>(j), v); }

void AddFlags(int i, int j, short bits) {
    short& f = Node(i, j, flags);
    f = static_cast<short>(f | bits);
}

// One wall edge on gbody, ends in arena px. A locked world (inside the step or a contact
// callback) would abort on any change, so the edge is then left out.
void AddEdge(float x1, float y1, float x2, float y2, uint16_t category) {
    if (!gbody || gbody->GetWorld()->IsLocked()) return;
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(x1 / static_cast<float>(px_per_metre), y1 / static_cast<float>(px_per_metre)),
                     b2Vec2(x2 / static_cast<float>(px_per_metre), y2 / static_cast<float>(px_per_metre)));
    b2FixtureDef def;
    def.shape = &edge;
    def.friction = 0.2f;
    def.restitution = 1.0f;
    def.density = 1.0f;
    def.isSensor = false;
    def.filter.categoryBits = category;
    def.filter.maskBits = category_all;
    def.filter.groupIndex = 0;
    gbody->CreateFixture(&def);
}

int NodeCount(int extent) {
    int n = extent / grid_s + 2;
    return std::clamp(n, min_nodes, 32767);
}

// A displacement off pushed by d, held within -reach ... reach; one already beyond is pushed no
// farther out, and any push back toward rest is taken whole.
short Push_Held(int off, int d, int reach) {
    const int to = off + d;
    return static_cast<short>(d > 0 ? std::min(to, std::max(off, reach)) : std::max(to, std::min(off, -reach)));
}

// The amplitude a push leaves, held to the room between the displacement and the reach.
short Amplitude_In_Room(int amp, int off, int reach) {
    const int room = std::max(reach - 3 * std::abs(off) / 4, 0);
    return static_cast<short>(std::clamp(amp, -room, room));
}

// floor(v / 2) in whole numbers: the division truncates toward zero, so odd negatives step down.
int FloorHalf(int v) { return v >> 1; } // arithmetic shift: rounds down

} // namespace

void Grid_Init() {
    if (grid_color == 0) grid_color = ui_blue;

    if (world && !world->IsLocked()) {
        if (gbody) world->DestroyBody(gbody);
        b2BodyDef def;
        gbody = world->CreateBody(&def);
        const float s = grid_s, w = grid_w, h = grid_h;
        AddEdge(s, s, w, s, category_wall_top);
        AddEdge(w, s, w, h, category_wall_right);
        AddEdge(w, h, s, h, category_wall_bottom);
        AddEdge(s, h, s, s, category_wall_left);
    }

    grid_x = static_cast<int16_t>(NodeCount(grid_w));
    grid_y = static_cast<int16_t>(NodeCount(grid_h));

    Matrix<short>* fresh = new Matrix<short>(static_cast<uint32_t>(grid_x), static_cast<uint32_t>(grid_y), 12);
    delete grid;
    grid = fresh;

    for (int i = 0; i < grid_x; ++i) {
        for (int j = 0; j < grid_y; ++j) {
            for (GridValue v : {off_x, off_y, off_z, phase, amp_x, amp_y, amp_z, grid_spare}) Node(i, j, v) = 0;
            Node(i, j, pos_x) = Wrap16(i * grid_s);
            Node(i, j, pos_y) = Wrap16(j * grid_s);
            short f = 0;
            if (i <= 1 || i >= grid_x - 2 || j <= 1 || j >= grid_y - 2) f |= GRID_FIXED;
            if (i == 0 || i == grid_x - 1 || j == 0 || j == grid_y - 1) f |= GRID_VOID;
            Node(i, j, flags) = f;
        }
    }
}

void Grid_Create_VWall(short x, short y1, short y2) {
    if (!grid) Grid_Init();
    const int col = CellCol(x), r1 = CellRow(y1), r2 = CellRow(y2);
    for (int r = r1; r <= r2; ++r) AddFlags(col, r, GRID_FIXED);
    // The edge is made even for reversed ends: the wall lies on node positions either way.
    AddEdge(static_cast<float>(col * grid_s), static_cast<float>(r1 * grid_s), static_cast<float>(col * grid_s),
            static_cast<float>(r2 * grid_s), category_inner_vertical);
}

void Grid_Create_HWall(short y, short x1, short x2) {
    if (!grid) Grid_Init();
    const int row = CellRow(y), c1 = CellCol(x1), c2 = CellCol(x2);
    for (int c = c1; c <= c2; ++c) AddFlags(c, row, GRID_FIXED);
    AddEdge(static_cast<float>(c1 * grid_s), static_cast<float>(row * grid_s), static_cast<float>(c2 * grid_s),
            static_cast<float>(row * grid_s), category_inner_horizontal);
}

void Grid_Create_Box(short x1, short x2, short y1, short y2) {
    if (y2 < y1) std::swap(y1, y2);
    if (x2 < x1) std::swap(x1, x2);
    Grid_Create_VWall(x1, y1, y2);
    Grid_Create_VWall(x2, y1, y2);
    Grid_Create_HWall(y1, x1, x2);
    Grid_Create_HWall(y2, x1, x2);
    const int c1 = CellCol(x1), r1 = CellRow(y1), c2 = CellCol(x2), r2 = CellRow(y2);
    for (int c = c1 + 1; c < c2; ++c)
        for (int r = r1 + 1; r < r2; ++r) AddFlags(c, r, GRID_VOID);
}

bool Grid_Accessible(short x, short y) {
    if (!grid) Grid_Init();
    const int col = CellCol(x), row = CellRow(y);
    for (int di = 0; di <= 1; ++di)
        for (int dj = 0; dj <= 1; ++dj)
            if (Node(col + di, row + dj, flags) & (GRID_FIXED | GRID_VOID)) return false;
    return true;
}

void Grid_Move(short x, short y, short dx, short dy, short dz, bool flag) {
    (void)flag; // kept in the signature for callers; the push is the same either way
    // Read once a frame: this runs for every moving object of every frame.
    if (Frame_Grid_Mode() == 0) return;
    if (!grid) Grid_Init();

    const int i = CellCol(x), j = CellRow(y);
    const int t = dz / 2, hx = dx / 2, hy = dy / 2, half = grid_s / 2;
    const int u = FloorHalf(x - i * grid_s - half);
    const int v = FloorHalf(y - j * grid_s - half);

    // One check of the cell's last node and its last value pushed vouches for the cell's four
    // nodes and every value of them, as the matrix's own checked look-ups of the first and last
    // would: this runs for every moving object of every frame.
    const Matrix<short>& m = *grid;
    if (static_cast<unsigned>(i) + 1 >= m.sizeX || static_cast<unsigned>(j) + 1 >= m.sizeY || m.sizeZ <= amp_z)
        throw std::out_of_range("Matrix subscript out of bounds");
    const ptrdiff_t down = m.sizeZ, across = static_cast<ptrdiff_t>(m.sizeY) * m.sizeZ;
    short* const nw = m.data + i * across + j * down;
    short* const se = nw + across + down;
    // Every mover pushes the cell under it every frame, and the pushes of sustained fire or of a
    // field of rocks would sum without bound, each restarting the nodes' swing at full strength:
    // the mesh would fold into webs that outlast the fire by seconds. So a push takes a node no
    // farther than half a spacing across or down (a height of three halves, which draws as half
    // a spacing), and the amplitude it leaves fits the room its displacement leaves there: the
    // cells keep their shape under any fire, and the grid is calm soon after it stops. A single
    // shot's few pixels lie well inside and ring as they always did; a bomb's throw is not a
    // push and is left to the step.
    const int reach = grid_s / 2;
    auto push = [t, reach](short* n, int ddx, int ddy) {
        short& oz = n[off_z];
        oz = Push_Held(oz, t, 3 * reach);
        n[off_x] = Push_Held(n[off_x], ddx, reach);
        n[off_y] = Push_Held(n[off_y], ddy, reach);

        // A ringing node restarts its decay; a resting one is captured at the next update.
        short& ph = n[phase];
        if (ph != 0) ph = 1;

        n[amp_z] = Amplitude_In_Room(oz + t, oz, 3 * reach);
        n[amp_x] = Amplitude_In_Room(n[amp_x] + ddx, n[off_x], reach);
        n[amp_y] = Amplitude_In_Room(n[amp_y] + ddy, n[off_y], reach);
    };
    push(nw, u - hx, v - hy);
    push(se - down, u + hx, v - hy);
    push(nw + down, u - hx, v + hy);
    push(se, u + hx, v + hy);
}

void Grid_Move(short x, short y, short dx, short dy, short dz) { Grid_Move(x, y, dx, dy, dz, false); }
