// The grid model: nodes, flags, border and inner walls as Box2D edges, the free-cell test and
// the push, on a real Box2D world.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "game/grid.h"
#include "game/grid_local.h"
#include "game/object.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

struct Edge {
    float x1, y1, x2, y2; // metres
    uint16_t category;
    bool operator<(const Edge& o) const {
        return std::tie(category, x1, y1, x2, y2) < std::tie(o.category, o.x1, o.y1, o.x2, o.y2);
    }
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_w = grid_w;
        saved_h = grid_h;
        saved_color = grid_color;
        grid_w = 1360;
        grid_h = 1020;
        config.erase("grid_mode");
    }
    void TearDown() override {
        DropWorld();
        config.erase("grid_mode");
        grid_w = saved_w;
        grid_h = saved_h;
        grid_color = saved_color;
    }

    void MakeWorld() {
        DropWorld();
        world = new b2World(b2Vec2(0, 0));
        world->SetAllowSleeping(true);
    }
    void DropWorld() {
        delete world;
        world = nullptr;
        gbody = nullptr;
    }

    short& At(int i, int j, GridValue v) { return (*grid)(i, j, v); }

    // Every value of every node but the never-written spare.
    std::vector<short> Snapshot() {
        std::vector<short> all;
        for (int i = 0; i < grid_x; ++i)
            for (int j = 0; j < grid_y; ++j)
                for (unsigned k = 0; k < 11; ++k) all.push_back((*grid)(i, j, k));
        return all;
    }
    std::vector<short> Flags() {
        std::vector<short> all;
        for (int i = 0; i < grid_x; ++i)
            for (int j = 0; j < grid_y; ++j) all.push_back(At(i, j, flags));
        return all;
    }
    // Nodes (i, j) whose values differ between two snapshots.
    std::set<std::pair<int, int>> Changed(const std::vector<short>& a, const std::vector<short>& b) {
        std::set<std::pair<int, int>> nodes;
        for (size_t n = 0; n < a.size(); ++n)
            if (a[n] != b[n]) nodes.insert({static_cast<int>(n / 11 / grid_y), static_cast<int>(n / 11 % grid_y)});
        return nodes;
    }

    static std::vector<Edge> Edges(b2Body* body) {
        std::vector<Edge> edges;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            EXPECT_EQ(f->GetType(), b2Shape::e_edge);
            if (f->GetType() != b2Shape::e_edge) continue;
            auto* e = static_cast<b2EdgeShape*>(f->GetShape());
            edges.push_back(
                {e->m_vertex1.x, e->m_vertex1.y, e->m_vertex2.x, e->m_vertex2.y, f->GetFilterData().categoryBits});
        }
        return edges;
    }

    int16_t saved_w = 0, saved_h = 0;
    Vorpane::Video::Base::Color saved_color = 0;
};

TEST_F(GridTest, NodeCountsFollowTheArenaAndNeverDropBelowThree) {
    struct Case {
        int16_t w, h;
        int16_t nx, ny;
    };
    const Case cases[] = {
        {1360, 1020, 87, 65}, {1024, 768, 66, 50}, {17, 33, 3, 4},   {0, 0, 3, 3},
        {16, 16, 3, 3},       {20, 20, 3, 3},      {-500, -1, 3, 3}, {32767, 48, 2049, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        grid_w = c.w;
        grid_h = c.h;
        ASSERT_NO_THROW(Grid_Init());
        EXPECT_EQ(grid_x, c.nx);
        EXPECT_EQ(grid_y, c.ny);
        EXPECT_EQ(grid->sizeX, static_cast<uint32_t>(c.nx));
        EXPECT_EQ(grid->sizeY, static_cast<uint32_t>(c.ny));
        EXPECT_EQ(grid->sizeZ, 12u);
    }
}

TEST_F(GridTest, InitRestsEveryNodeAndFlagsTheTwoOuterRings) {
    Grid_Init();
    ASSERT_EQ(grid_x, 87);
    ASSERT_EQ(grid_y, 65);
    // Dirty nodes so that a rebuild has to reset them.
    for (unsigned k : {0u, 1u, 2u, 5u, 6u, 7u, 8u, 9u}) At(40, 30, static_cast<GridValue>(k)) = 77;
    At(40, 30, flags) = GRID_FIXED | GRID_MOVING;
    Grid_Init();

    const short fixed_void = GRID_FIXED | GRID_VOID;
    struct Case {
        int i, j;
        short flags;
    };
    const Case cases[] = {
        {0, 0, fixed_void},  {0, 30, fixed_void},  {86, 30, fixed_void},
        {40, 0, fixed_void}, {40, 64, fixed_void}, {86, 64, fixed_void},
        {1, 1, GRID_FIXED},  {1, 30, GRID_FIXED},  {85, 30, GRID_FIXED},
        {40, 1, GRID_FIXED}, {40, 63, GRID_FIXED}, {85, 63, GRID_FIXED},
        {2, 2, 0},           {84, 62, 0},          {40, 30, 0},
        {2, 62, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "node " << c.i << "," << c.j);
        EXPECT_EQ(At(c.i, c.j, flags), c.flags);
    }
    for (int i = 0; i < grid_x; ++i)
        for (int j = 0; j < grid_y; ++j) {
            EXPECT_EQ(At(i, j, pos_x), i * 16);
            EXPECT_EQ(At(i, j, pos_y), j * 16);
            for (unsigned k : {0u, 1u, 2u, 5u, 6u, 7u, 8u, 9u})
                ASSERT_EQ((*grid)(i, j, k), 0) << i << "," << j << " value " << k;
        }
}

TEST_F(GridTest, InitChoosesBlueOnlyWhenNoColourWasSet) {
    grid_color = 0;
    Grid_Init();
    EXPECT_EQ(grid_color, ui_blue);
    grid_color = ui_redpink;
    Grid_Init();
    EXPECT_EQ(grid_color, ui_redpink);
}

TEST_F(GridTest, BorderIsFourEdgesInMetresWithTheirCategories) {
    MakeWorld();
    Grid_Init();
    ASSERT_NE(gbody, nullptr);
    EXPECT_EQ(gbody->GetType(), b2_staticBody);
    EXPECT_EQ(gbody->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(gbody->GetAngle(), 0.0f);

    std::map<uint16_t, Edge> want = {
        {category_wall_top, {0.4f, 0.4f, 34.0f, 0.4f, category_wall_top}},
        {category_wall_right, {34.0f, 0.4f, 34.0f, 25.5f, category_wall_right}},
        {category_wall_bottom, {34.0f, 25.5f, 0.4f, 25.5f, category_wall_bottom}},
        {category_wall_left, {0.4f, 25.5f, 0.4f, 0.4f, category_wall_left}},
    };
    std::vector<Edge> got = Edges(gbody);
    ASSERT_EQ(got.size(), 4u);
    for (const Edge& e : got) {
        SCOPED_TRACE(testing::Message() << "category " << e.category);
        auto w = want.find(e.category);
        ASSERT_NE(w, want.end());
        EXPECT_FLOAT_EQ(e.x1, w->second.x1);
        EXPECT_FLOAT_EQ(e.y1, w->second.y1);
        EXPECT_FLOAT_EQ(e.x2, w->second.x2);
        EXPECT_FLOAT_EQ(e.y2, w->second.y2);
        want.erase(w);
    }
    for (b2Fixture* f = gbody->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 1.0f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
        EXPECT_FALSE(f->IsSensor());
        EXPECT_EQ(f->GetFilterData().maskBits, 0x1ff);
        EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    }
}

TEST_F(GridTest, RebuildReplacesTheWallBodyAndWithoutAWorldLeavesItAlone) {
    MakeWorld();
    Grid_Init();
    Grid_Create_VWall(100, 50, 300);
    grid_w = 800;
    Grid_Init();
    EXPECT_EQ(world->GetBodyCount(), 1);
    ASSERT_NE(gbody, nullptr);
    EXPECT_EQ(Edges(gbody).size(), 4u); // the inner wall went with the old body
    for (const Edge& e : Edges(gbody))
        if (e.category == category_wall_right) {
            EXPECT_FLOAT_EQ(e.x1, 20.0f);
        }
    EXPECT_EQ(At(6, 10, flags), 0); // and its nodes with the rebuild

    b2World* keep = world;
    b2Body* body = gbody;
    world = nullptr;
    grid_w = 1360;
    Grid_Init();
    EXPECT_EQ(gbody, body);
    EXPECT_EQ(keep->GetBodyCount(), 1);
    EXPECT_EQ(Edges(body).size(), 4u);
    EXPECT_EQ(grid_x, 87);
    world = keep;
}

TEST_F(GridTest, InnerWallsLieOnNodesAndAddAnEdgeEvenWhenReversed) {
    struct Case {
        const char* what;
        bool vertical;
        short at, from, to;
        int line, first, last; // node line and the marked range on it (none when last < first)
        float ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {"vertical", true, 100, 50, 300, 6, 3, 18, 2.4f, 1.2f, 2.4f, 7.2f},
        {"vertical reversed", true, 100, 300, 50, 6, 18, 3, 2.4f, 7.2f, 2.4f, 1.2f},
        {"vertical past the arena", true, -40, -90, 9000, 1, 1, 63, 0.4f, 0.4f, 0.4f, 25.2f},
        {"vertical in one cell", true, 200, 170, 175, 12, 10, 10, 4.8f, 4.0f, 4.8f, 4.0f},
        {"horizontal", false, 300, 40, 500, 18, 2, 31, 0.8f, 7.2f, 12.4f, 7.2f},
        {"horizontal reversed", false, 300, 500, 40, 18, 31, 2, 12.4f, 7.2f, 0.8f, 7.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeWorld();
        Grid_Init();
        std::vector<short> before = Flags();
        if (c.vertical)
            Grid_Create_VWall(c.at, c.from, c.to);
        else
            Grid_Create_HWall(c.at, c.from, c.to);
        for (int n = 0; n < (c.vertical ? grid_y : grid_x); ++n) {
            int i = c.vertical ? c.line : n, j = c.vertical ? n : c.line;
            short was = before[i * grid_y + j];
            short want = (n >= c.first && n <= c.last) ? static_cast<short>(was | GRID_FIXED) : was;
            EXPECT_EQ(At(i, j, flags), want) << "node " << i << "," << j;
        }
        std::vector<Edge> edges = Edges(gbody);
        ASSERT_EQ(edges.size(), 5u);
        const Edge& e = edges.front(); // Box2D keeps the newest fixture first
        EXPECT_EQ(e.category, c.vertical ? 0x03 : 0x0c);
        EXPECT_FLOAT_EQ(e.x1, c.ex1);
        EXPECT_FLOAT_EQ(e.y1, c.ey1);
        EXPECT_FLOAT_EQ(e.x2, c.ex2);
        EXPECT_FLOAT_EQ(e.y2, c.ey2);
    }
}

TEST_F(GridTest, WallsWithoutAWorldMarkNodesOnly) {
    Grid_Init();
    ASSERT_EQ(gbody, nullptr);
    EXPECT_NO_THROW(Grid_Create_Box(100, 300, 50, 200));
    EXPECT_EQ(At(6, 5, flags), GRID_FIXED);
    EXPECT_EQ(At(10, 5, flags), GRID_VOID);
}

TEST_F(GridTest, BoxMarksTheSameInAnyCornerOrder) {
    const short xs[2] = {100, 300}, ys[2] = {50, 200};
    std::vector<short> reference;
    std::set<Edge> reference_edges;
    for (int order = 0; order < 4; ++order) {
        SCOPED_TRACE(order);
        MakeWorld();
        Grid_Init();
        Grid_Create_Box(xs[order & 1], xs[1 - (order & 1)], ys[order >> 1], ys[1 - (order >> 1)]);
        std::vector<Edge> edges = Edges(gbody);
        std::set<Edge> edge_set(edges.begin(), edges.end());
        EXPECT_EQ(edges.size(), 8u);
        if (order == 0) {
            reference = Flags();
            reference_edges = edge_set;
        } else {
            EXPECT_EQ(Flags(), reference);
            EXPECT_EQ(edge_set.size(), reference_edges.size());
            EXPECT_TRUE(std::equal(edge_set.begin(), edge_set.end(), reference_edges.begin(),
                                   [](const Edge& a, const Edge& b) { return !(a < b) && !(b < a); }));
        }
    }
    // Cells 6..18 across and 3..12 down: walls on that ring of nodes, void strictly inside.
    for (int i = 5; i <= 19; ++i)
        for (int j = 2; j <= 13; ++j) {
            bool ring = (i >= 6 && i <= 18 && (j == 3 || j == 12)) || (j >= 3 && j <= 12 && (i == 6 || i == 18));
            bool inside = i > 6 && i < 18 && j > 3 && j < 12;
            short want = ring ? GRID_FIXED : inside ? GRID_VOID : 0;
            EXPECT_EQ(At(i, j, flags), want) << "node " << i << "," << j;
        }
}

TEST_F(GridTest, AccessibleOnlyWhereNoCornerIsFixedOrVoid) {
    MakeWorld();
    Grid_Init();
    Grid_Create_VWall(400, 400, 600);    // column 25, rows 25..37
    Grid_Create_Box(800, 960, 160, 320); // columns 50..60, rows 10..20
    struct Case {
        short x, y;
        bool free;
    };
    const Case cases[] = {
        {-50, -50, false}, {5000, 5000, false}, {0, 500, false},    {20, 500, false},  {32, 32, true},
        {47, 47, true},    {1328, 976, true},   {1344, 500, false}, {500, 992, false}, {1359, 1019, false},
        {700, 500, true},  {399, 500, false},   {384, 500, false},  {383, 500, true},  {416, 500, true},
        {400, 360, true},  {400, 399, false},   {880, 240, false},  {790, 240, false}, {770, 240, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Grid_Accessible(c.x, c.y), c.free) << "at " << c.x << "," << c.y;
}

TEST_F(GridTest, AccessibleCellsOfAnEmptyArena) {
    Grid_Init();
    for (int col = 0; col < grid_x; ++col)
        for (int row = 0; row < grid_y; ++row) {
            bool want = col >= 2 && col <= grid_x - 4 && row >= 2 && row <= grid_y - 4;
            ASSERT_EQ(Grid_Accessible(static_cast<short>(col * 16 + 5), static_cast<short>(row * 16 + 5)), want)
                << "cell " << col << "," << row;
        }
}

TEST_F(GridTest, MoveDoesNothingWhileGridModeIsZero) {
    Grid_Init();
    std::vector<short> before = Snapshot();
    Grid_Move(400, 400, 20, 20, 40); // never stored: reads 0
    EXPECT_EQ(Snapshot(), before);
    config["grid_mode"].AssignNumber(0);
    Grid_Move(400, 400, 20, 20, 40, true);
    EXPECT_EQ(Snapshot(), before);
    for (double mode : {1.0, 2.0, -1.0, 0.5}) {
        config["grid_mode"].AssignNumber(mode);
        Grid_Init();
        Grid_Move(400, 400, 20, 20, 40);
        EXPECT_NE(Snapshot(), before) << "mode " << mode;
    }
}

TEST_F(GridTest, MoveTouchesExactlyTheFourCornersOfTheClampedCell) {
    config["grid_mode"].AssignNumber(1);
    struct Case {
        short x, y;
        int i, j;
    };
    const Case cases[] = {
        {-50, -50, 1, 1}, {5000, 5000, 85, 63}, {0, 0, 1, 1}, {31, 31, 1, 1}, {32, 40, 2, 2}, {700, 330, 43, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        Grid_Init();
        std::vector<short> before = Snapshot();
        Grid_Move(c.x, c.y, 0, 0, 10);
        std::set<std::pair<int, int>> want = {{c.i, c.j}, {c.i + 1, c.j}, {c.i, c.j + 1}, {c.i + 1, c.j + 1}};
        EXPECT_EQ(Changed(before, Snapshot()), want);
        for (auto [i, j] : want) EXPECT_EQ(At(i, j, off_z), 5);
    }
}

TEST_F(GridTest, MoveLiftsAndCapturesHeightAsTheExampleGives) {
    config["grid_mode"].AssignNumber(1);
    Grid_Init();
    const int i = 10, j = 10;
    for (int di = 0; di <= 1; ++di)
        for (int dj = 0; dj <= 1; ++dj) {
            At(i + di, j + dj, off_z) = 4;
            At(i + di, j + dj, amp_z) = 0;
        }
    Grid_Move(i * 16 + 8, j * 16 + 8, 0, 0, 10);
    for (int di = 0; di <= 1; ++di)
        for (int dj = 0; dj <= 1; ++dj) {
            EXPECT_EQ(At(i + di, j + dj, off_z), 9);
            EXPECT_EQ(At(i + di, j + dj, amp_z), 14);
            EXPECT_EQ(At(i + di, j + dj, off_x), 0);
            EXPECT_EQ(At(i + di, j + dj, off_y), 0);
        }
}

TEST_F(GridTest, MoveSpreadsAndShiftsTowardThePoint) {
    config["grid_mode"].AssignNumber(1);
    // Cell (10, 20) spans x 160..176 and y 320..336; its centre is at (168, 328).
    struct Case {
        const char* what;
        short x, y, dx, dy, dz;
        short nw_x, ne_x, nw_y, sw_y, z;
    };
    const Case cases[] = {
        {"centre, spread", 168, 328, 10, 6, 0, -5, 5, -3, 3, 0},
        {"centre, pinch, halves toward zero", 168, 328, -7, -5, -9, 3, -3, 2, -2, -4},
        {"left top edge rounds down", 160, 320, 0, 0, 0, -4, -4, -4, -4, 0},
        {"just left of centre rounds down", 167, 327, 0, 0, 0, -1, -1, -1, -1, 0},
        {"right bottom edge", 175, 335, 2, 2, 3, 2, 4, 2, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid_Init();
        Grid_Move(c.x, c.y, c.dx, c.dy, c.dz);
        EXPECT_EQ(At(10, 20, off_x), c.nw_x);
        EXPECT_EQ(At(10, 21, off_x), c.nw_x); // SW moves with NW on x
        EXPECT_EQ(At(11, 20, off_x), c.ne_x);
        EXPECT_EQ(At(11, 21, off_x), c.ne_x);
        EXPECT_EQ(At(10, 20, off_y), c.nw_y);
        EXPECT_EQ(At(11, 20, off_y), c.nw_y); // NE moves with NW on y
        EXPECT_EQ(At(10, 21, off_y), c.sw_y);
        EXPECT_EQ(At(11, 21, off_y), c.sw_y);
        for (int di = 0; di <= 1; ++di)
            for (int dj = 0; dj <= 1; ++dj) {
                EXPECT_EQ(At(10 + di, 20 + dj, off_z), c.z);
                // From rest the amplitudes take the push itself.
                EXPECT_EQ(At(10 + di, 20 + dj, amp_x), At(10 + di, 20 + dj, off_x));
                EXPECT_EQ(At(10 + di, 20 + dj, amp_y), At(10 + di, 20 + dj, off_y));
                EXPECT_EQ(At(10 + di, 20 + dj, amp_z), 2 * c.z);
                EXPECT_EQ(At(10 + di, 20 + dj, phase), 0);
            }
    }
}

// A push restarts a ringing node, and the amplitude it leaves fits the room its displacement
// leaves within half a spacing (three halves in height): 8 - 3|off| / 4, held at 0, on x and y.
TEST_F(GridTest, MoveRestartsRingingNodesAndHoldsTheirAmplitudesToTheRoomLeft) {
    config["grid_mode"].AssignNumber(1);
    Grid_Init();
    // NW rests; NE rings at 37; SW, SE ring too. Amplitudes far beyond any room.
    struct Corner {
        int i, j;
        short ph, amp; // phase before, and the amplitude put on every axis
        short ph_after;
    };
    const Corner corners[] = {
        {10, 20, 0, 127, 0},
        {11, 20, 37, 300, 1},
        {10, 21, 5, -128, 1},
        {11, 21, 1, -3000, 1},
    };
    for (const Corner& c : corners) {
        At(c.i, c.j, phase) = c.ph;
        At(c.i, c.j, amp_x) = At(c.i, c.j, amp_y) = At(c.i, c.j, amp_z) = c.amp;
    }
    Grid_Move(168, 328, 10, 10, 10);
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << "corner " << c.i << "," << c.j);
        EXPECT_EQ(At(c.i, c.j, phase), c.ph_after);
        EXPECT_EQ(At(c.i, c.j, off_z), 5);
        const int ox = At(c.i, c.j, off_x), oy = At(c.i, c.j, off_y);
        ASSERT_EQ(std::abs(ox), 5);
        ASSERT_EQ(std::abs(oy), 5);
        // 5 px off leaves 8 - 3 of room; the height's 5 leaves 24 - 3, which its 10 fits.
        const int sign = c.amp > 0 ? 1 : -1;
        EXPECT_EQ(At(c.i, c.j, amp_x), sign * 5);
        EXPECT_EQ(At(c.i, c.j, amp_y), sign * 5);
        EXPECT_EQ(At(c.i, c.j, amp_z), 10);
    }
}

// A push takes a node no farther than half a spacing (8 px) across or down, and 24 in height; a
// node already beyond is pushed no farther out, and a push back is taken whole.
TEST_F(GridTest, MovePushesANodeNoFartherThanHalfASpacing) {
    config["grid_mode"].AssignNumber(1);
    struct Case {
        short before, dx;
        short after;
    } cases[] = {{0, 10, 5},    {6, 10, 8},      {8, 10, 8},     {20, 10, 20},       {20, -10, 15},
                 {-7, -10, -8}, {-20, -10, -20}, {-20, 10, -15}, {32767, 10, 32767}, {-32768, -10, -32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " pushed by " << c.dx / 2);
        Grid_Init();
        // NE of cell (10, 20) takes +dx / 2 from a push at the cell's centre.
        At(11, 20, off_x) = c.before;
        Grid_Move(168, 328, c.dx, 0, 0);
        EXPECT_EQ(At(11, 20, off_x), c.after);
    }
    const Case heights[] = {{0, 10, 5}, {20, 10, 24}, {30, 10, 30}, {30, -10, 25}, {-22, -10, -24}};
    for (const Case& c : heights) {
        SCOPED_TRACE(testing::Message() << "height " << c.before << " pushed by " << c.dx / 2);
        Grid_Init();
        At(11, 20, off_z) = c.before;
        Grid_Move(168, 328, 0, 0, c.dx);
        EXPECT_EQ(At(11, 20, off_z), c.after);
    }
}

TEST_F(GridTest, MoveBuildsTheGridWhenThereIsNone) {
    config["grid_mode"].AssignNumber(1);
    delete grid;
    grid = nullptr;
    Grid_Move(168, 328, 0, 0, 10);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(At(10, 20, off_z), 5);
}

TEST_F(GridTest, TinyArenasBuildAndServeEveryOperation) {
    config["grid_mode"].AssignNumber(1);
    for (int16_t size : {int16_t(0), int16_t(16), int16_t(20), int16_t(-40)}) {
        SCOPED_TRACE(size);
        grid_w = grid_h = size;
        MakeWorld();
        ASSERT_NO_THROW(Grid_Init());
        EXPECT_EQ(world->GetBodyCount(), 1);
        EXPECT_NO_THROW(Grid_Move(5, 5, 3, 3, 3));
        EXPECT_NO_THROW(Grid_Move(-500, 900, 3, 3, 3));
        EXPECT_FALSE(Grid_Accessible(5, 5));
        EXPECT_NO_THROW(Grid_Create_Box(0, 100, 0, 100));
        world->Step(1.0f / 60, 8, 3);
    }
}

// Balls at high speed in a closed arena with inner walls: none may ever get through a wall.
TEST_F(GridTest, BallsNeverLeaveTheArena) {
    MakeWorld();
    Grid_Init();
    Grid_Create_VWall(680, 200, 800);
    Grid_Create_HWall(510, 200, 1100);
    Grid_Create_Box(1000, 1200, 100, 300);

    const float r = 6.0f / 40;
    std::vector<b2Body*> balls;
    for (int n = 0; n < 40; ++n) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set((100 + (n % 8) * 60) / 40.0f, (600 + (n / 8) * 60) / 40.0f);
        double a = n * 2.399963;               // spread the headings
        float speed = 30.0f + (n % 5) * 15.0f; // 1,200 to 3,600 px/s
        def.linearVelocity.Set(speed * static_cast<float>(std::cos(a)), speed * static_cast<float>(std::sin(a)));
        b2Body* b = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = r;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f;
        fd.friction = 0.0f;
        fd.restitution = 1.0f;
        fd.filter.categoryBits = category_enemy;
        fd.filter.maskBits = category_all;
        b->CreateFixture(&fd);
        balls.push_back(b);
    }
    const float lo_x = 16 / 40.0f, hi_x = 1360 / 40.0f, lo_y = 16 / 40.0f, hi_y = 1020 / 40.0f;
    for (int step = 0; step < 3600; ++step) {
        world->Step(1.0f / 60, 8, 3);
        for (size_t n = 0; n < balls.size(); ++n) {
            b2Vec2 p = balls[n]->GetPosition();
            ASSERT_TRUE(p.x > lo_x && p.x < hi_x && p.y > lo_y && p.y < hi_y)
                << "ball " << n << " at " << p.x * 40 << "," << p.y * 40 << " px after step " << step;
            // The box (nodes 62..75 across, 6..18 down) is closed: no centre ever gets inside.
            ASSERT_FALSE(p.x > 992 / 40.0f && p.x < 1200 / 40.0f && p.y > 96 / 40.0f && p.y < 288 / 40.0f)
                << "ball " << n << " inside the box after step " << step;
        }
    }
    // Restitution 1 against the walls keeps the balls moving.
    int moving = 0;
    for (b2Body* b : balls) moving += b->GetLinearVelocity().Length() > 5.0f;
    EXPECT_GT(moving, 30);
}

// ---- the grid under a bomb and under fire ----

// The throw a bomb gives every node but the border's: 10000 / distance px away from the ship on
// both axes, as much downward in height.
void Bomb_Throw(double px, double py) {
    for (int i = 2; i <= grid_x - 3; ++i)
        for (int j = 2; j <= grid_y - 3; ++j) {
            const float dx = static_cast<float>(i * grid_s - px), dy = static_cast<float>(j * grid_s - py);
            const float push = 10000.0f / std::max(std::sqrt(dx * dx + dy * dy), 10.0f);
            Matrix<short>& g = *grid;
            g(i, j, phase) = 0;
            g(i, j, off_x) = to_short(std::trunc(g(i, j, off_x) + (dx < 0 ? -push : push)));
            g(i, j, off_y) = to_short(std::trunc(g(i, j, off_y) + (dy < 0 ? -push : push)));
            g(i, j, off_z) = to_short(std::trunc(g(i, j, off_z) - push));
            g(i, j, flags) = static_cast<short>(g(i, j, flags) | GRID_MOVING);
        }
}

// Shots from (x, y): a pair every 8 frames, each turned 0.3 radians from the last, 10 px a frame,
// pushing the cell under them every frame as a moving object does, until they reach a wall.
struct Fire {
    double x, y;
    short dx, dy, dz; // the push of each shot each frame
    struct Shot {
        double x, y, vx, vy;
    };
    std::vector<Shot> shots;
    double heading = 0;

    void Frame(int frame) {
        if (frame % 8 == 0) {
            heading += 0.3;
            for (double spread : {-0.035, 0.035})
                shots.push_back({x, y, 10 * std::cos(heading + spread), 10 * std::sin(heading + spread)});
        }
        for (Shot& s : shots) {
            s.x += s.vx;
            s.y += s.vy;
            Grid_Move(to_short(s.x), to_short(s.y), dx, dy, dz, true);
        }
        shots.erase(
            std::remove_if(shots.begin(), shots.end(),
                           [](const Shot& s) { return s.x < grid_s || s.x > grid_w || s.y < grid_s || s.y > grid_h; }),
            shots.end());
    }
};

struct Storm {
    const char* what;
    double bomb_x, bomb_y; // no bomb when negative
    bool fire;
    short dx, dy, dz;
};

// The largest distance of any node's drawn point from its rest position, px.
int Largest_Throw() {
    int most = 0;
    for (int i = 1; i < grid_x - 1; ++i)
        for (int j = 1; j < grid_y - 1; ++j) {
            most = std::max(most, std::abs((*grid)(i, j, pos_x) - i * grid_s));
            most = std::max(most, std::abs((*grid)(i, j, pos_y) - j * grid_s));
        }
    return most;
}

TEST_F(GridTest, NoBombOrFireThrowsANodePastTheWalls) {
    const Storm storms[] = {
        {"a bomb in the middle", 640, 480, false, 0, 0, 0},         {"a bomb in a corner", 40, 40, false, 0, 0, 0},
        {"a bomb at the right wall", 1260, 500, false, 0, 0, 0},    {"a bomb, then shots", 640, 480, true, 0, 3, -7},
        {"a bomb, then heavy pushes", 300, 200, true, 40, 40, -60}, {"heavy pushes alone", -1, -1, true, 40, 40, -60},
    };
    config["grid_mode"].AssignNumber(1);
    grid_w = 1280;
    grid_h = 960;
    for (const Storm& storm : storms) {
        SCOPED_TRACE(storm.what);
        Grid_Init();
        if (storm.bomb_x >= 0) Bomb_Throw(storm.bomb_x, storm.bomb_y);
        Fire fire{640, 480, storm.dx, storm.dy, storm.dz, {}, 0};
        const int lo = grid_s, right = (grid_x - 2) * grid_s, bottom = (grid_y - 2) * grid_s;
        for (int frame = 0; frame < 900; ++frame) {
            if (storm.fire) fire.Frame(frame);
            Grid_Update();
            for (int i = 1; i < grid_x - 1; ++i)
                for (int j = 1; j < grid_y - 1; ++j) {
                    const int x = (*grid)(i, j, pos_x), y = (*grid)(i, j, pos_y);
                    ASSERT_TRUE(x >= lo && x <= right && y >= lo && y <= bottom)
                        << "node " << i << "," << j << " drawn at " << x << "," << y << " in frame " << frame;
                }
        }
    }
}

// Two seconds after a bomb every node is back within one spacing of its rest and stays there:
// the mesh reads as a grid again, wherever the bomb went off.
TEST_F(GridTest, ABombedGridSettlesWithinTwoSeconds) {
    const std::pair<double, double> bombs[] = {{640, 480}, {40, 40}, {1260, 500}, {300, 900}};
    config["grid_mode"].AssignNumber(1);
    grid_w = 1280;
    grid_h = 960;
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(testing::Message() << "bomb at " << bomb.first << "," << bomb.second);
        Grid_Init();
        Bomb_Throw(bomb.first, bomb.second);
        int settled = -1;
        for (int frame = 1; frame <= 600; ++frame) {
            Grid_Update();
            if (Largest_Throw() > grid_s)
                settled = -1;
            else if (settled < 0)
                settled = frame;
        }
        EXPECT_GE(settled, 1);
        EXPECT_LE(settled, 120);
    }
}

// Under continued fire, from two seconds after a bomb on, the bombed grid is thrown no farther
// than the same fire throws a grid that saw no bomb, give or take a spacing: the fire's ripple is
// all that is left of the bomb.
TEST_F(GridTest, UnderFireABombedGridIsBackToTheFiresRippleWithinTwoSeconds) {
    config["grid_mode"].AssignNumber(1);
    grid_w = 1280;
    grid_h = 960;
    auto run = [](bool bomb) {
        Grid_Init();
        if (bomb) Bomb_Throw(640, 480);
        Fire fire{640, 480, 0, 3, -7, {}, 0};
        int most = 0;
        for (int frame = 1; frame <= 900; ++frame) {
            fire.Frame(frame);
            Grid_Update();
            if (frame >= 120) most = std::max(most, Largest_Throw());
        }
        return most;
    };
    const int fire_alone = run(false);
    const int bombed = run(true);
    EXPECT_GT(fire_alone, 0);
    EXPECT_LE(bombed, fire_alone + grid_s);
}

// ---- the grid under sustained fire and many movers ----

// The push a moving object gives the grid each frame, as its trail does: speeds in px a second.
void Trail_Push(double x, double y, double vx, double vy, double mass) {
    if (!(std::fabs(vx) > 50 || std::fabs(vy) > 50)) return;
    const double s = std::sqrt(vx * vx + vy * vy);
    Grid_Move(to_short(x), to_short(y), to_short(std::fabs(0.1 * vx * mass + 0.5 * vy * mass)),
              to_short(std::fabs(0.5 * vx * mass + 0.1 * vy * mass)), to_short(-s * mass), true);
}

// A ship standing at (x, y) firing a pair of shots every fourth frame (the fastest fire), its
// aim turning slowly: shots of the game's mass fly 600 px a second and push their cell every
// frame until they leave the arena.
struct Standing_Fire {
    double x, y;
    struct Shot {
        double x, y, vx, vy;
    };
    std::vector<Shot> shots;

    void Frame(int frame, bool firing) {
        if (firing && frame % 4 == 0) {
            const double aim = frame * 0.004;
            for (double spread : {-0.035, 0.035})
                shots.push_back({x, y, 600 * std::cos(aim + spread), 600 * std::sin(aim + spread)});
        }
        for (Shot& s : shots) {
            s.x += s.vx / 60;
            s.y += s.vy / 60;
            Trail_Push(s.x, s.y, s.vx, s.vy, 0.013125);
        }
        shots.erase(
            std::remove_if(shots.begin(), shots.end(),
                           [](const Shot& s) { return s.x < grid_s || s.x > grid_w || s.y < grid_s || s.y > grid_h; }),
            shots.end());
    }
};

// Rocks drifting across the arena and wrapping round it as the asteroids mode's do, each
// pushing its cell every frame: a third whole ones at 70 to 150 px a second, the rest pieces,
// faster by a fifth or by two fifths; each keeps the whole rock's mass.
struct Rock_Field {
    struct Rock {
        double x, y, vx, vy;
    };
    std::vector<Rock> rocks;

    explicit Rock_Field(int count) {
        game_srand(65);
        for (int n = 0; n < count; ++n) {
            const double a = game_rand() / 32767.0 * 6.283185307179586;
            const double speed = (game_rand() / 32767.0 * 80 + 70) * (n % 3 == 0 ? 1.0 : n % 3 == 1 ? 1.2 : 1.44);
            rocks.push_back(
                {game_rand() % grid_w * 1.0, game_rand() % grid_h * 1.0, speed * std::cos(a), speed * std::sin(a)});
        }
    }
    void Frame() {
        const double r = 31;
        for (Rock& k : rocks) {
            k.x += k.vx / 60;
            k.y += k.vy / 60;
            if (k.x < -r) k.x = grid_w + r / 2;
            if (k.x > grid_w + r) k.x = -r / 2;
            if (k.y < -r) k.y = grid_h + r / 2;
            if (k.y > grid_h + r) k.y = -r / 2;
            Trail_Push(k.x, k.y, k.vx, k.vy, 0.0472);
        }
    }
};

// What the drawn mesh looks like: the longest drawn segment between neighbouring nodes, the
// largest and the rms distance of a free node's drawn point from its rest, and how many free
// nodes lie more than 2 px from it. Distances in px.
struct Mesh_Figures {
    double longest = 0, largest = 0, rms = 0;
    int off_by_2 = 0;
};

Mesh_Figures Measure_Mesh() {
    Mesh_Figures m;
    const Matrix<short>& g = *grid;
    auto at = [&g](int i, int j, unsigned v) { return g.data[(static_cast<size_t>(i) * g.sizeY + j) * g.sizeZ + v]; };
    double sum = 0;
    int free_nodes = 0;
    for (int i = 1; i < grid_x - 1; ++i)
        for (int j = 1; j < grid_y - 1; ++j) {
            if (at(i, j, flags) & GRID_VOID) continue;
            for (const auto& next : {std::make_pair(i + 1, j), std::make_pair(i, j + 1)}) {
                if (next.first > grid_x - 2 || next.second > grid_y - 2) continue;
                if (at(next.first, next.second, flags) & GRID_VOID) continue;
                const double dx = at(next.first, next.second, pos_x) - at(i, j, pos_x);
                const double dy = at(next.first, next.second, pos_y) - at(i, j, pos_y);
                m.longest = std::max(m.longest, std::sqrt(dx * dx + dy * dy));
            }
            if (at(i, j, flags) & GRID_FIXED) continue;
            const double dx = at(i, j, pos_x) - i * grid_s, dy = at(i, j, pos_y) - j * grid_s;
            const double d2 = dx * dx + dy * dy;
            sum += d2;
            ++free_nodes;
            m.largest = std::max(m.largest, std::sqrt(d2));
            m.off_by_2 += d2 > 4;
        }
    m.rms = free_nodes ? std::sqrt(sum / free_nodes) : 0;
    return m;
}

// Ten seconds of a standing ship's fire, then none: the mesh never folds (no drawn segment
// longer than two cells and a bit, which a node passing its neighbour would make), and two
// seconds after the last shot has left every node is back within 2 px of its rest.
TEST_F(GridTest, StandingFireNeitherFoldsTheMeshNorOutlastsItsShots) {
    config["grid_mode"].AssignNumber(1);
    const std::pair<double, double> ships[] = {{688, 518}, {120, 120}, {1250, 900}};
    for (const auto& ship : ships) {
        SCOPED_TRACE(testing::Message() << "ship at " << ship.first << "," << ship.second);
        Grid_Init();
        Standing_Fire fire{ship.first, ship.second, {}};
        Mesh_Figures worst;
        int frame = 0;
        for (; frame < 600; ++frame) {
            fire.Frame(frame, true);
            Grid_Update();
            const Mesh_Figures now = Measure_Mesh();
            worst.longest = std::max(worst.longest, now.longest);
            worst.largest = std::max(worst.largest, now.largest);
        }
        while (!fire.shots.empty()) {
            fire.Frame(frame++, false);
            Grid_Update();
            worst.longest = std::max(worst.longest, Measure_Mesh().longest);
        }
        int settled = 0, off_later = 0;
        for (; settled < 600 && Measure_Mesh().off_by_2 > 0; ++settled) {
            Grid_Update();
            if (settled == 269) off_later = Measure_Mesh().off_by_2;
        }
        std::fprintf(stderr,
                     "standing fire at %g,%g: longest segment %.1f px, largest throw %.1f px, settled in %d frames, "
                     "%d nodes over 2 px 4.5 s on\n",
                     ship.first, ship.second, worst.longest, worst.largest, settled, off_later);
        EXPECT_LE(worst.longest, 2.25 * grid_s);
        EXPECT_LE(settled, 120);
    }
}

// A minute of 65 rocks crossing the arena with the ship doing nothing: the arena stays readable,
// the mesh unfolded and its nodes near their rest (rms well under a cell).
TEST_F(GridTest, AMinuteOfRocksLeavesTheArenaReadable) {
    config["grid_mode"].AssignNumber(1);
    grid_w = 1376;
    grid_h = 1036;
    Grid_Init();
    Rock_Field field(65);
    double longest = 0;
    Mesh_Figures end;
    for (int frame = 0; frame < 3600; ++frame) {
        field.Frame();
        Grid_Update();
        end = Measure_Mesh();
        longest = std::max(longest, end.longest);
    }
    std::fprintf(stderr,
                 "rocks after 60 s: rms %.1f px, largest %.1f px, %d nodes over 2 px, longest segment %.1f px\n",
                 end.rms, end.largest, end.off_by_2, longest);
    EXPECT_LE(end.rms, 10.5);
    EXPECT_LE(longest, 2.25 * grid_s);
}

} // namespace
