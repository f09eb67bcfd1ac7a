// The grid's animation step and both drawings, checked on the node values and the line lists
// they produce (no display: the animated drawing is checked through its geometry).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/grid_local.h"
#include "game/vexa.h"
#include "support/recording.h"

namespace {

short& Node(int i, int j, GridValue v) { return (*grid)(static_cast<unsigned>(i), static_cast<unsigned>(j), v); }

void SetFlags(int i, int j, short bits) { Node(i, j, flags) = static_cast<short>(Node(i, j, flags) | bits); }

// A grid of w by h arena pixels with the camera at the origin; the settings and globals it
// touches go back afterwards.
class GridDraw : public ::testing::Test {
protected:
    void SetUp() override {
        saved_w = grid_w;
        saved_h = grid_h;
        saved_color = grid_color;
        camera_rxmin = camera_rymin = 0;
        grid_color = 0x10203040u;
        config["grid_mode"].AssignNumber(1);
        engine.video.settings["width"].AssignNumber(1360);
        engine.video.settings["height"].AssignNumber(1020);
    }
    void TearDown() override {
        grid_w = saved_w;
        grid_h = saved_h;
        grid_color = saved_color;
        camera_rxmin = camera_rymin = 0;
        config.erase("grid_mode");
        delete grid;
        grid = nullptr;
    }
    void Make(short w, short h) {
        grid_w = w;
        grid_h = h;
        Grid_Init();
    }
    // Whether any free inner node still rings.
    bool AnyMoving() {
        for (int i = 1; i < grid_x - 1; ++i)
            for (int j = 1; j < grid_y - 1; ++j)
                if (!(Node(i, j, flags) & GRID_FIXED) && ((Node(i, j, flags) & GRID_MOVING) || Node(i, j, phase)))
                    return true;
        return false;
    }

    testkit::TestEngine engine;
    short saved_w = 0, saved_h = 0;
    Vorpane::Video::Base::Color saved_color = 0;
};

// ---- the animation step ----

TEST_F(GridDraw, UpdateRunsInPlaceAcrossThenDown) {
    Make(64, 64); // 6 by 6 nodes: the free nodes are (2..3, 2..3)
    Node(2, 2, off_x) = 8;
    Grid_Update();
    // (2, 2) swings on its own: 8 + round(16 e c) = 24, halved. (2, 3) and (3, 2) then see its
    // new 12, not its old 8 (which would give 1); (3, 3) sees both of theirs.
    struct Want {
        int i, j;
        short off, amp;
    } want[] = {{2, 2, 12, 16}, {2, 3, 3, 4}, {3, 2, 3, 4}, {3, 3, 1, 2}};
    for (const Want& w : want) {
        SCOPED_TRACE(testing::Message() << "node " << w.i << "," << w.j);
        EXPECT_EQ(Node(w.i, w.j, off_x), w.off);
        EXPECT_EQ(Node(w.i, w.j, amp_x), w.amp);
        EXPECT_EQ(Node(w.i, w.j, phase), 1);
        EXPECT_EQ(Node(w.i, w.j, off_y), 0);
        EXPECT_EQ(Node(w.i, w.j, pos_x), w.i * 16 + w.off);
        EXPECT_TRUE(Node(w.i, w.j, flags) & GRID_MOVING);
    }
}

TEST_F(GridDraw, UpdateSeesFixedNodesAheadBeforeClearingThem) {
    Make(64, 64);
    // (4, 2) is a border node not yet visited when (3, 2) is: its stray value still couples.
    Node(4, 2, off_x) = 40;
    Node(4, 2, amp_z) = 9;
    Node(4, 2, phase) = 12;
    Grid_Update();
    // (3, 2): 40 / 5 = 8, amplitude 16, swing (8 + round(15.66)) / 2.
    EXPECT_EQ(Node(3, 2, off_x), 12);
    for (GridValue v : {off_x, off_y, off_z, phase, amp_x, amp_y, amp_z}) EXPECT_EQ(Node(4, 2, v), 0) << v;
    EXPECT_TRUE(Node(4, 2, flags) & GRID_MOVING);
    EXPECT_TRUE(Node(4, 2, flags) & GRID_FIXED);
}

TEST_F(GridDraw, OneStepOfALoneNode) {
    Make(96, 96); // node (2, 2): its neighbours visited before it are border nodes
    struct Case {
        const char* what;
        short off[3], ph, amp[3], flag_bits;
        short want_off[3], want_phase, want_amp[3];
        bool moving;
        short want_pos_y;
    } cases[] = {
        {"ringing with no amplitude: halves toward zero",
         {0, 0, -15},
         5,
         {0, 0, 0},
         0,
         {0, 0, -7},
         6,
         {0, 0, 0},
         true,
         32 + 2},
        {"nothing to swing comes to rest at once",
         {0, 0, 0},
         7,
         {0, 0, 0},
         GRID_MOVING,
         {0, 0, 0},
         0,
         {0, 0, 0},
         false,
         32},
        {"at rest with a stale amplitude stays at rest",
         {0, 0, 0},
         0,
         {5, -3, 90},
         0,
         {0, 0, 0},
         0,
         {0, 0, 0},
         false,
         32},
        {"a last swing that rounds to zero rests", {1, 0, 0}, 300, {1, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, false, 32},
        {"a phase at its ceiling stays there",
         {40, 0, 0},
         32767,
         {30000, 0, 0},
         0,
         {20, 0, 0},
         32767,
         {30000, 0, 0},
         true,
         32},
        {"a stray negative phase restarts at 1", {40, 0, 0}, -5, {0, 0, 0}, 0, {20, 0, 0}, 1, {0, 0, 0}, true, 32},
        {"keeps its wall and void bits when it rests",
         {0, 0, 0},
         3,
         {0, 0, 0},
         static_cast<short>(GRID_VOID | 0x100),
         {0, 0, 0},
         0,
         {0, 0, 0},
         false,
         32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid_Init();
        for (unsigned a = 0; a < 3; ++a) {
            Node(2, 2, static_cast<GridValue>(off_x + a)) = c.off[a];
            Node(2, 2, static_cast<GridValue>(amp_x + a)) = c.amp[a];
        }
        Node(2, 2, phase) = c.ph;
        Node(2, 2, flags) = c.flag_bits;
        Grid_Update();
        for (unsigned a = 0; a < 3; ++a) {
            EXPECT_EQ(Node(2, 2, static_cast<GridValue>(off_x + a)), c.want_off[a]) << "axis " << a;
            EXPECT_EQ(Node(2, 2, static_cast<GridValue>(amp_x + a)), c.want_amp[a]) << "axis " << a;
        }
        EXPECT_EQ(Node(2, 2, phase), c.want_phase);
        EXPECT_EQ(bool(Node(2, 2, flags) & GRID_MOVING), c.moving);
        EXPECT_EQ(Node(2, 2, flags) & ~GRID_MOVING, c.flag_bits & 0x7f & ~GRID_MOVING);
        EXPECT_EQ(Node(2, 2, pos_y), c.want_pos_y);
    }
}

TEST_F(GridDraw, APushSwingsAndComesToRest) {
    Make(1360, 1020);
    Grid_Move(400, 400, 0, 0, 64); // the cell of nodes (25..26, 25..26)
    EXPECT_EQ(Node(25, 25, phase), 0);
    Grid_Update();
    EXPECT_EQ(Node(25, 25, phase), 1);
    EXPECT_NE(Node(25, 25, amp_z), 0);
    int low = 0, high = 0, frames = 1;
    for (; frames < 5000 && AnyMoving(); ++frames) {
        Grid_Update();
        low = std::min<int>(low, Node(25, 25, off_z));
        high = std::max<int>(high, Node(25, 25, off_z));
    }
    // It swings both ways and dies out within some hundreds of frames.
    EXPECT_GT(high, 0);
    EXPECT_LT(low, 0);
    EXPECT_GT(frames, 100);
    EXPECT_LT(frames, 2000);
    for (int i = 0; i < grid_x; ++i)
        for (int j = 0; j < grid_y; ++j) {
            for (GridValue v : {off_x, off_y, off_z, phase, amp_x, amp_y, amp_z}) ASSERT_EQ(Node(i, j, v), 0);
            ASSERT_EQ(Node(i, j, pos_x), i * 16);
            ASSERT_EQ(Node(i, j, pos_y), j * 16);
        }
}

TEST_F(GridDraw, ASteadyPushNearbyNeverOverflowsThePhase) {
    Make(96, 96);
    // Ten minutes of a push on one cell every frame: its neighbours never rest, and their phase
    // would pass the 16-bit range after about nine.
    int top = 0;
    for (int frame = 0; frame < 36000; ++frame) {
        Grid_Move(40, 40, 2, 2, 4);
        Grid_Update();
        for (int i = 1; i < grid_x - 1; ++i)
            for (int j = 1; j < grid_y - 1; ++j) {
                ASSERT_GE(Node(i, j, phase), 0) << "frame " << frame;
                for (GridValue v : {off_x, off_y, off_z}) ASSERT_LT(std::abs(Node(i, j, v)), 1000) << "frame " << frame;
                top = std::max<int>(top, Node(i, j, phase));
            }
    }
    EXPECT_EQ(top, 32767);
    // And at the end a node still rings at the ceiling.
    int last = 0;
    for (int i = 1; i < grid_x - 1; ++i)
        for (int j = 1; j < grid_y - 1; ++j) last = std::max<int>(last, Node(i, j, phase));
    EXPECT_EQ(last, 32767);
}

// One step of the real update and one of the plain from the same values: whether they leave the
// same values behind. The grid is left as both left it.
::testing::AssertionResult StepMatchesPlain() {
    const size_t count = static_cast<size_t>(grid->sizeX) * grid->sizeY * grid->sizeZ;
    const std::vector<short> before(grid->data, grid->data + count);
    Grid_Update();
    const std::vector<short> real(grid->data, grid->data + count);
    std::copy(before.begin(), before.end(), grid->data);
    Grid_Update_Plain();
    // Value 11 is written by neither.
    for (size_t k = 0; k < count; ++k)
        if (k % 12 != grid_spare2 && real[k] != grid->data[k])
            return ::testing::AssertionFailure() << "element " << k << ": " << real[k] << " against " << grid->data[k];
    return ::testing::AssertionSuccess();
}

TEST_F(GridDraw, UpdateMatchesThePlainStepValueForValue) {
    Make(320, 240);
    for (int c = 5; c <= 12; ++c) SetFlags(c, 7, GRID_FIXED);
    // A bomb from the left, then pushes now and then, until long after the last one.
    for (int i = 2; i <= grid_x - 3; ++i)
        for (int j = 2; j <= grid_y - 3; ++j) {
            float dx = i * 16 - 40.0f, dy = j * 16 - 100.0f;
            float d = std::max(std::sqrt(dx * dx + dy * dy), 10.0f);
            (*grid)(i, j, phase) = 0;
            (*grid)(i, j, off_x) = to_short((*grid)(i, j, off_x) + (dx < 0 ? -1 : 1) * 10000 / d);
            (*grid)(i, j, off_y) = to_short((*grid)(i, j, off_y) + (dy < 0 ? -1 : 1) * 10000 / d);
            (*grid)(i, j, off_z) = to_short((*grid)(i, j, off_z) - 10000 / d);
        }
    for (int frame = 0; frame < 3000; ++frame) {
        if (frame < 600 && frame % 97 == 0) Grid_Move(static_cast<short>(60 + frame / 3), 150, 6, -4, 20);
        ASSERT_TRUE(StepMatchesPlain()) << "frame " << frame;
    }
    EXPECT_FALSE(AnyMoving());
}

// Nodes that have rung for long, swinging with the largest amplitudes a push can leave: somewhere
// past a thousand frames their swing rounds to nothing, and the step must find the same age the
// exact terms give, on both sides of it and up to the phase's ceiling.
TEST_F(GridDraw, LongRingingNodesMatchThePlainStep) {
    Make(96, 96);
    const struct { int from, to; } ages[] = {{900, 1130}, {2040, 2056}, {32760, 32767}};
    for (const auto& range : ages)
        for (int age = range.from; age <= range.to; ++age)
            for (short amp : {32767, -32768, 23170}) {
                for (int i = 2; i <= grid_x - 3; ++i)
                    for (int j = 2; j <= grid_y - 3; ++j) {
                        // Odd displacements of either sign, which a swing of one pixel either way
                        // carries to another half, and zeros, which leave it to the test for rest.
                        const short odd = (i + j) % 2 ? 1 : -1;
                        Node(i, j, off_x) = odd;
                        Node(i, j, off_y) = static_cast<short>(-odd);
                        Node(i, j, off_z) = 0;
                        Node(i, j, phase) = static_cast<short>(age);
                        Node(i, j, amp_x) = amp;
                        Node(i, j, amp_y) = static_cast<short>(-amp / 2);
                        Node(i, j, amp_z) = static_cast<short>(amp / 3);
                    }
                ASSERT_TRUE(StepMatchesPlain()) << "age " << age << " amplitude " << amp;
            }
}

// FNV-1a, a whole value at a time, over what a frame leaves behind.
void Mix(uint64_t& h, uint64_t v) { h = (h ^ v) * 1099511628211ull; }

// A refactoring guard, not a check of the rules: a busy arena for many frames (walls and a box,
// objects pushing where they fly, a bomb now and then, the camera drifting and two window
// scales), every node value and every built line of every frame folded into one hash recorded
// from a run of the step and drawing as they stand, so that a rework meant to change nothing
// changes no value or vertex. A deliberate change of the grid's behaviour records it anew.
TEST_F(GridDraw, GuardBusyFramesMatchTheRecordedRun) {
    Make(1360, 1020);
    Grid_Create_VWall(400, 100, 700);
    Grid_Create_HWall(300, 500, 1100);
    Grid_Create_Box(900, 1200, 600, 900);
    SetFlags(40, 10, GRID_FIXED);
    SetFlags(40, 12, GRID_FIXED);
    game_srand(2024);
    uint64_t h = 1469598103934665603ull;
    GridLines g;
    const size_t count = static_cast<size_t>(grid->sizeX) * grid->sizeY * grid->sizeZ;
    for (int frame = 0; frame < 1200; ++frame) {
        // Fewer and fewer pushes, then none: the grid must also come back to rest as before.
        const int pushes = frame < 400 ? 60 - frame / 8 : 0;
        for (int k = 0; k < pushes; ++k) {
            const short x = static_cast<short>(game_rand() % 1500 - 70);
            const short y = static_cast<short>(game_rand() % 1150 - 60);
            const short dx = static_cast<short>(game_rand() % 40), dy = static_cast<short>(game_rand() % 40);
            Grid_Move(x, y, dx, dy, static_cast<short>(-(game_rand() % 60)), true);
        }
        if (frame < 400 && frame % 150 == 20) {
            const int bx = 2 + game_rand() % (grid_x - 4), by = 2 + game_rand() % (grid_y - 4);
            for (int i = 2; i <= grid_x - 3; ++i)
                for (int j = 2; j <= grid_y - 3; ++j) {
                    const float dx = static_cast<float>(i - bx), dy = static_cast<float>(j - by);
                    const float d = std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
                    if (d > 20) continue;
                    Node(i, j, phase) = 0;
                    Node(i, j, off_x) = to_short(Node(i, j, off_x) + dx * 40 / d);
                    Node(i, j, off_y) = to_short(Node(i, j, off_y) + dy * 40 / d);
                    Node(i, j, off_z) = to_short(Node(i, j, off_z) - 600 / d);
                    SetFlags(i, j, GRID_MOVING);
                }
        }
        Grid_Update();
        camera_rxmin = static_cast<short>(frame % 90 - 30);
        camera_rymin = static_cast<short>(20 - frame % 70);
        Grid_Build_Lines(g, frame % 2 ? 1.0f : std::min(1024.0f / 1360, 768.0f / 1020));
        for (size_t k = 0; k < count; ++k)
            if (k % 12 != grid_spare2) Mix(h, static_cast<uint16_t>(grid->data[k]));
        Mix(h, g.color);
        Mix(h, g.xs.size());
        // Every point has both coordinates, and no more are kept than the batches use.
        ASSERT_EQ(g.ys.size(), g.xs.size()) << "frame " << frame;
        ASSERT_EQ(g.batches.empty() ? 0 : g.batches.back().first + g.batches.back().count, g.xs.size()) << frame;
        for (size_t p = 0; p < g.xs.size(); ++p)
            Mix(h, static_cast<uint32_t>(static_cast<uint16_t>(g.xs[p])) << 16 | static_cast<uint16_t>(g.ys[p]));
        for (const GridLines::Batch& b : g.batches)
            Mix(h, uint64_t{b.kind} << 56 | uint64_t{b.width} << 48 | uint64_t{b.first} << 24 | b.count);
    }
    EXPECT_FALSE(AnyMoving());
    EXPECT_EQ(h, 9657792618792164446ull) << "recorded hash of the busy grid: " << h;
}

TEST_F(GridDraw, UpdateOnNoGridBuildsOne) {
    delete grid;
    grid = nullptr;
    grid_w = 64;
    grid_h = 64;
    Grid_Update();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->sizeX, 6u);
}

// ---- the animated drawing's geometry ----

struct Line {
    GridLines::Kind kind;
    int width;
    std::vector<short> xs, ys;
};

// Every strip as it is, every segment list cut into its segments.
std::vector<Line> Lines(const GridLines& g) {
    std::vector<Line> out;
    for (const GridLines::Batch& b : g.batches) {
        if (b.kind == GridLines::Strip) {
            out.push_back({b.kind,
                           b.width,
                           {g.xs.begin() + b.first, g.xs.begin() + b.first + b.count},
                           {g.ys.begin() + b.first, g.ys.begin() + b.first + b.count}});
        } else {
            for (uint32_t p = b.first; p + 1 < b.first + b.count; p += 2)
                out.push_back({b.kind, b.width, {g.xs[p], g.xs[p + 1]}, {g.ys[p], g.ys[p + 1]}});
        }
    }
    return out;
}

bool Has(const std::vector<Line>& lines, GridLines::Kind kind, int width, std::vector<short> xs,
         std::vector<short> ys) {
    for (const Line& l : lines)
        if (l.kind == kind && l.width == width && l.xs == xs && l.ys == ys) return true;
    return false;
}

TEST_F(GridDraw, AnimatedLinesOfASmallArena) {
    Make(64, 64);
    GridLines g;
    Grid_Build_Lines(g, 1.0f);
    EXPECT_EQ(g.color, 0x10203040u);
    std::vector<Line> lines = Lines(g);
    // Two free columns and two free rows, each a strip from border to border; the border is
    // four thick sides; nothing in the void ring.
    // Resting nodes along a straight line need no vertex of their own.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(Has(lines, GridLines::Strip, 1, {32, 32}, {16, 64}));
    EXPECT_TRUE(Has(lines, GridLines::Strip, 1, {48, 48}, {16, 64}));
    EXPECT_TRUE(Has(lines, GridLines::Strip, 1, {16, 64}, {32, 32}));
    EXPECT_TRUE(Has(lines, GridLines::Strip, 1, {16, 64}, {48, 48}));
    EXPECT_TRUE(Has(lines, GridLines::Segments, 3, {16, 16}, {16, 64}));
    EXPECT_TRUE(Has(lines, GridLines::Segments, 3, {64, 64}, {16, 64}));
    EXPECT_TRUE(Has(lines, GridLines::Segments, 3, {16, 64}, {16, 16}));
    EXPECT_TRUE(Has(lines, GridLines::Segments, 3, {16, 64}, {64, 64}));
}

TEST_F(GridDraw, AnimatedLinesFollowWallsGapsAndBoxes) {
    Make(1360, 1020);
    // Column 40: walls at rows 10 and 12 around a free node at 11.
    SetFlags(40, 10, GRID_FIXED);
    SetFlags(40, 12, GRID_FIXED);
    // Row 20: a wall over columns 10 to 30.
    for (int c = 10; c <= 30; ++c) SetFlags(c, 20, GRID_FIXED);
    // A wall of one node.
    SetFlags(60, 40, GRID_FIXED);
    GridLines g;
    Grid_Build_Lines(g, 1.0f);
    std::vector<Line> lines = Lines(g);
    EXPECT_TRUE(Has(lines, GridLines::Strip, 1, {640, 640}, {160, 192}));
    EXPECT_TRUE(Has(lines, GridLines::Segments, 3, {160, 480}, {320, 320}));
    // The thin row stops at the wall's ends and the columns across it break there.
    bool row_left = false, col_above = false;
    for (const Line& l : lines) {
        if (l.kind == GridLines::Strip && l.ys.front() == 320 && l.ys.back() == 320)
            row_left |= l.xs.front() == 16 && l.xs.back() == 160;
        if (l.kind == GridLines::Strip && l.xs.front() == 320 && l.xs.back() == 320)
            col_above |= l.ys.front() == 16 && l.ys.back() == 320;
        // A one-node wall gives no thick line.
        if (l.kind == GridLines::Segments) {
            for (size_t p = 0; p < l.xs.size(); ++p) EXPECT_FALSE(l.xs[p] == 960 && l.ys[p] == 640);
        }
        EXPECT_EQ(l.kind == GridLines::Strip ? 1 : 3, l.width);
    }
    EXPECT_TRUE(row_left);
    EXPECT_TRUE(col_above);
}

TEST_F(GridDraw, VoidNodesDrawNothing) {
    Make(64, 64);
    for (int i = 2; i <= 3; ++i)
        for (int j = 2; j <= 3; ++j) SetFlags(i, j, GRID_VOID);
    GridLines g;
    Grid_Build_Lines(g, 1.0f);
    for (const Line& l : Lines(g)) EXPECT_EQ(l.kind, GridLines::Segments);
}

TEST_F(GridDraw, AnimatedVerticesTakeTheCameraThenTheScale) {
    Make(64, 64);
    struct Case {
        short rxmin, rymin;
        float scale;
        short x, y; // where node (2, 1) at (32, 16) lands
    } cases[] = {
        {0, 0, 1.0f, 32, 16},     {100, 0, 1.0f, -68, 16},  {16, -16, 1.0f, 16, 32},
        {0, 0, 0.5f, 16, 8},      {-1, -1, 0.5f, 16, 8},    // 16.5 and 8.5 truncated
        {65, 65, 0.5f, -16, -24},                           // -16.5 and -24.5 truncated toward zero
        {0, 0, 0.588235f, 18, 9}, {0, 0, 1e8f, 8192, 4096}, // 3.2e9 and 1.6e9 keep their low 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rxmin << "," << c.rymin << " x" << c.scale);
        camera_rxmin = c.rxmin;
        camera_rymin = c.rymin;
        GridLines g;
        Grid_Build_Lines(g, c.scale);
        // The first strip is column 2, starting at row 1.
        ASSERT_FALSE(g.batches.empty());
        const GridLines::Batch* strip = nullptr;
        for (const GridLines::Batch& b : g.batches)
            if (b.kind == GridLines::Strip && !strip) strip = &b;
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(g.xs[strip->first], c.x);
        EXPECT_EQ(g.ys[strip->first], c.y);
    }
}

// The strips of a wall-less arena worked out plainly: every free column's, then every free row's
// nodes from border to border, each vertex projected one at a time, and the middle one of three
// in turn dropped where they lie on one axis-aligned line, the middle between the others.
std::vector<std::vector<std::pair<short, short>>> PlainStrips(float scale) {
    auto vertex = [scale](int i, int j) {
        auto one = [scale](short pos, short corner) {
            const float p = static_cast<float>(static_cast<short>(pos - corner)) * scale;
            return to_short(static_cast<double>(p));
        };
        return std::make_pair(one(Node(i, j, pos_x), camera_rxmin), one(Node(i, j, pos_y), camera_rymin));
    };
    auto between = [](short a, short b, short c) { return (a <= b && b <= c) || (a >= b && b >= c); };
    std::vector<std::vector<std::pair<short, short>>> strips;
    auto strip = [&](bool column, int line, int len) {
        std::vector<std::pair<short, short>> out;
        for (int k = 1; k <= len - 2; ++k) {
            const auto p = column ? vertex(line, k) : vertex(k, line);
            const size_t n = out.size();
            if (n >= 2) {
                const auto &a = out[n - 2], &b = out[n - 1];
                if ((a.first == b.first && b.first == p.first && between(a.second, b.second, p.second)) ||
                    (a.second == b.second && b.second == p.second && between(a.first, b.first, p.first))) {
                    out[n - 1] = p;
                    continue;
                }
            }
            out.push_back(p);
        }
        strips.push_back(out);
    };
    for (int c = 2; c <= grid_x - 3; ++c) strip(true, c, grid_y);
    for (int r = 2; r <= grid_y - 3; ++r) strip(false, r, grid_x);
    return strips;
}

// Scales within [0, 1] and beyond, view corners far off, and drawn positions over the whole
// 16-bit range, many of them repeating the one before so that lines run straight here and there:
// every strip vertex for vertex as the plain projection and merging give it.
TEST_F(GridDraw, AnimatedStripsMatchThePlainProjectionAtEveryScale) {
    Make(480, 400);
    srand(77);
    const float scales[] = {0.0f, 0.25f, 0.588235f, 0.99999994f, 1.0f, 1.0000001f, 1.5f, 3.0f, 1e8f};
    const short corners[][2] = {{0, 0}, {-32768, 32767}, {1234, -4321}};
    for (int round = 0; round < 4; ++round)
        for (const float scale : scales)
            for (const auto& corner : corners) {
                SCOPED_TRACE(testing::Message() << "round " << round << " x" << scale << " corner " << corner[0]);
                for (int i = 0; i < grid_x; ++i)
                    for (int j = 0; j < grid_y; ++j) {
                        for (GridValue v : {pos_x, pos_y}) {
                            const int pick = rand() % 6;
                            const short prev = j > 0 ? Node(i, j - 1, v) : 0;
                            const short any = static_cast<short>(rand() % 65536 - 32768);
                            Node(i, j, v) = pick == 0 ? -32768 : pick == 1 ? 32767 : pick <= 3 ? prev : any;
                        }
                    }
                camera_rxmin = corner[0];
                camera_rymin = corner[1];
                GridLines g;
                Grid_Build_Lines(g, scale);
                const auto plain = PlainStrips(scale);
                size_t s = 0;
                for (const GridLines::Batch& b : g.batches) {
                    if (b.kind != GridLines::Strip) continue;
                    ASSERT_LT(s, plain.size());
                    ASSERT_EQ(b.count, plain[s].size()) << "strip " << s;
                    for (uint32_t k = 0; k < b.count; ++k) {
                        ASSERT_EQ(g.xs[b.first + k], plain[s][k].first) << "strip " << s << " point " << k;
                        ASSERT_EQ(g.ys[b.first + k], plain[s][k].second) << "strip " << s << " point " << k;
                    }
                    ++s;
                }
                EXPECT_EQ(s, plain.size());
            }
}

TEST_F(GridDraw, AnimatedLinesDrawTheDisplacedPositions) {
    Make(64, 64);
    Node(2, 2, pos_x) = 40;
    Node(2, 2, pos_y) = 29;
    GridLines g;
    Grid_Build_Lines(g, 1.0f);
    EXPECT_TRUE(Has(Lines(g), GridLines::Strip, 1, {32, 40, 32, 32}, {16, 29, 48, 64}));
    // A node pushed past its neighbour along the line folds the line back: it keeps its vertex.
    Node(3, 2, pos_x) = 48;
    Node(3, 2, pos_y) = 60;
    Grid_Build_Lines(g, 1.0f);
    EXPECT_TRUE(Has(Lines(g), GridLines::Strip, 1, {48, 48, 48, 48}, {16, 60, 48, 64}));
}

TEST_F(GridDraw, AFreeNodeInTheOuterRingStaysInsideTheMatrix) {
    Make(64, 64);
    for (int i = 0; i < grid_x; ++i) Node(i, grid_y - 1, flags) = 0;
    for (int j = 0; j < grid_y; ++j) Node(grid_x - 1, j, flags) = 0;
    GridLines g;
    EXPECT_NO_THROW(Grid_Build_Lines(g, 1.0f));
    EXPECT_NO_THROW(Grid_Draw_Simple());
}

TEST(GridScale, FromTheWindowSize) {
    testkit::TestEngine engine;
    struct Case {
        double w, h;
        float s;
    } cases[] = {{1360, 1020, 1.0f}, {800, 600, 800.0f / 1360}, {1920, 1080, 1080.0f / 1020}, {2720, 1020, 1.0f}};
    for (const Case& c : cases) {
        engine.video.settings["width"].AssignNumber(c.w);
        engine.video.settings["height"].AssignNumber(c.h);
        EXPECT_FLOAT_EQ(Grid_Scale(), c.s) << c.w << "x" << c.h;
    }
    engine.video.settings.clear();
    EXPECT_EQ(Grid_Scale(), 0.0f);
}

// ---- the simple drawing and the choice between the two ----

struct Segment {
    short x1, y1, x2, y2;
    bool operator==(const Segment& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

std::vector<Segment> Segments(const testkit::Call& call) {
    std::vector<Segment> out;
    for (size_t p = 0; p + 1 < call.xs.size(); p += 2)
        out.push_back({call.xs[p], call.ys[p], call.xs[p + 1], call.ys[p + 1]});
    return out;
}

bool HasSegment(const std::vector<Segment>& s, Segment want) { return std::find(s.begin(), s.end(), want) != s.end(); }

TEST_F(GridDraw, SimpleDrawingOfAnEmptyArena) {
    Make(1360, 1020); // 87 by 65
    camera_rxmin = 100;
    camera_rymin = -20;
    Grid_Draw_Simple();
    std::vector<testkit::Call> calls = engine.video.Named("DrawLines");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, (std::vector<double>{double(0x10203040u), 1}));
    EXPECT_EQ(calls[1].args, (std::vector<double>{double(Grid_Wall_Color(0x10203040u)), 3}));
    std::vector<Segment> thin = Segments(calls[0]), thick = Segments(calls[1]);
    // One thin segment per inner column (2 to 84) and row (2 to 62), four border sides.
    EXPECT_EQ(thin.size(), 83u + 61u);
    EXPECT_EQ(thick.size(), 4u);
    EXPECT_TRUE(HasSegment(thin, {32 - 100, 16 + 20, 32 - 100, 1008 + 20}));
    EXPECT_TRUE(HasSegment(thin, {16 - 100, 32 + 20, 1360 - 100, 32 + 20}));
    EXPECT_TRUE(HasSegment(thick, {16 - 100, 16 + 20, 16 - 100, 1008 + 20}));
    EXPECT_TRUE(HasSegment(thick, {16 - 100, 1008 + 20, 1360 - 100, 1008 + 20}));
}

TEST_F(GridDraw, SimpleDrawingSkipsALoneGapAndOneNodeWalls) {
    Make(1360, 1020);
    SetFlags(40, 10, GRID_FIXED);
    SetFlags(40, 12, GRID_FIXED);
    for (int c = 10; c <= 30; ++c) SetFlags(c, 20, GRID_FIXED);
    Grid_Draw_Simple();
    std::vector<testkit::Call> calls = engine.video.Named("DrawLines");
    ASSERT_EQ(calls.size(), 2u);
    std::vector<Segment> thin = Segments(calls[0]), thick = Segments(calls[1]);
    // Column 40 runs to the wall at row 10 and on from the one at 12, but not across the gap.
    EXPECT_TRUE(HasSegment(thin, {640, 16, 640, 160}));
    EXPECT_TRUE(HasSegment(thin, {640, 192, 640, 1008}));
    for (const Segment& s : thin) EXPECT_FALSE(s.x1 == 640 && s.x2 == 640 && s.y1 <= 176 && s.y2 >= 176);
    EXPECT_TRUE(HasSegment(thick, {160, 320, 480, 320}));
    EXPECT_EQ(thick.size(), 5u);
}

TEST_F(GridDraw, SimpleDrawingOfABox) {
    Make(320, 320); // 22 by 22
    // The box's walls on columns and rows 5 and 10, its inside void.
    for (int k = 5; k <= 10; ++k) {
        SetFlags(5, k, GRID_FIXED);
        SetFlags(10, k, GRID_FIXED);
        SetFlags(k, 5, GRID_FIXED);
        SetFlags(k, 10, GRID_FIXED);
    }
    for (int i = 6; i <= 9; ++i)
        for (int j = 6; j <= 9; ++j) SetFlags(i, j, GRID_VOID);
    Grid_Draw_Simple();
    std::vector<testkit::Call> calls = engine.video.Named("DrawLines");
    ASSERT_EQ(calls.size(), 2u);
    std::vector<Segment> thin = Segments(calls[0]), thick = Segments(calls[1]);
    for (const Segment& s : thin) {
        // No thin line enters the box.
        bool vertical_inside = s.x1 == s.x2 && s.x1 > 80 && s.x1 < 160 && s.y1 < 160 && s.y2 > 80;
        bool horizontal_inside = s.y1 == s.y2 && s.y1 > 80 && s.y1 < 160 && s.x1 < 160 && s.x2 > 80;
        EXPECT_FALSE(vertical_inside || horizontal_inside) << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2;
    }
    for (Segment want :
         {Segment{80, 80, 80, 160}, Segment{160, 80, 160, 160}, Segment{80, 80, 160, 80}, Segment{80, 160, 160, 160}})
        EXPECT_TRUE(HasSegment(thick, want)) << want.x1 << "," << want.y1;
    // A column through the box: above it and below it.
    EXPECT_TRUE(HasSegment(thin, {112, 16, 112, 80}));
    EXPECT_TRUE(HasSegment(thin, {112, 160, 112, 320}));
}

TEST_F(GridDraw, GridModeChoosesTheDrawing) {
    struct Case {
        const char* what;
        int kind; // 0 unset, 1 number, 2 string
        double number;
        const char* text;
        bool animated;
    } cases[] = {
        {"never stored", 0, 0, "", false},
        {"0", 1, 0, "", false},
        {"1", 1, 1, "", true},
        {"2", 1, 2, "", false},
        {"0.5", 1, 0.5, "", false},
        {"-1", 1, -1, "", false},
        {"text 1", 2, 0, "1", true},
        {"text junk", 2, 0, "on", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.erase("grid_mode");
        if (c.kind == 1) config["grid_mode"].AssignNumber(c.number);
        if (c.kind == 2) config["grid_mode"].AssignString(c.text);
        Make(64, 64);
        Node(2, 2, off_x) = 8;
        engine.video.Reset();
        Grid_Draw();
        // The animated grid steps the nodes and draws on its own; the simple one only draws.
        EXPECT_EQ(engine.video.Count("DrawLines"), c.animated ? 0u : 2u);
        EXPECT_EQ(Node(2, 2, off_x), c.animated ? 12 : 8);
    }
}

TEST_F(GridDraw, DrawingWithoutAGridBuildsOne) {
    for (void (*draw)() : {Grid_Draw, Grid_Draw_Complex, Grid_Draw_Simple, Grid_Render}) {
        delete grid;
        grid = nullptr;
        grid_w = 64;
        grid_h = 64;
        draw();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->sizeY, 6u);
    }
}

} // namespace
