// The camera against the recording engine: centring, following, clamping, the view rectangle,
// and the visibility tests at the rectangle's edges.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/camera.h"
#include "game/state.h"
#include "support/recording.h"

namespace {

// A field object that does nothing; only its category and position matter to the camera.
struct Marker : objects::base {
    // Sets position and category bits on the base object; the three hooks below do nothing, so a
    // marker never moves or draws on its own.
    Marker(double px, double py, uint16_t category) {
        x = px;
        y = py;
        categoryBits = category;
    }
    void ai() override {}
    void onDraw() override {}
    void loadGraphics() override {}
};

// The tests work on engine globals (obj, in_game, camera_fixed, grid_w, grid_h), so SetUp saves
// each one and TearDown puts it back. The markers live in a vector of owners, while obj holds only
// raw pointers to them.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // obj is emptied so the list the camera searches holds only the markers a test adds.
        saved_obj = obj;
        obj.clear();
        saved_in_game = in_game;
        saved_fixed = camera_fixed;
        saved_w = grid_w;
        saved_h = grid_h;
    }
    void TearDown() override {
        // The markers belong to the test, not to the list.
        obj = saved_obj;
        in_game = saved_in_game;
        camera_fixed = saved_fixed;
        grid_w = saved_w;
        grid_h = saved_h;
    }
    // Writes the window size as numbers into the video settings. Camera_Loop picks up the new size
    // on its next call, as WindowChangeTakesEffectNextFrame shows.
    void Window(double w, double h) {
        engine.video.settings["width"].AssignNumber(w);
        engine.video.settings["height"].AssignNumber(h);
    }
    // markers owns the new marker and obj only borrows it. The default category makes it a player,
    // which the camera follows when in_game is set and camera_fixed is not.
    Marker* Add(double x, double y, uint16_t category = category_player) {
        markers.emplace_back(new Marker(x, y, category));
        obj.push_back(markers.back().get());
        return markers.back().get();
    }

    testkit::TestEngine engine;
    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<objects::base*> saved_obj;
    bool saved_in_game = false, saved_fixed = false;
    int16_t saved_w = 0, saved_h = 0;
};

// The view is 1020 high and 1020 × window width / window height wide: 1360 at 4:3 and 1813.33 at
// 16:9. Out of a game, or with camera_fixed, the centre is half the arena, rounded down (1361
// gives 680). A followed player's position rounds half away from zero, so 700.5 gives 701 and
// -10.5 gives -11.
TEST_F(CameraTest, LoopTable) {
    struct Case {
        const char* what;
        double win_w, win_h;
        int16_t gw, gh;
        bool playing, fixed, player;
        double px, py;
        int16_t cx, cy, rxmin, rxmax, rymin, rymax;
    } cases[] = {
        {"menu, 4:3", 1360, 1020, 1360, 1020, false, false, false, 0, 0, 680, 510, 0, 1360, 0, 1020},
        {"menu, odd arena", 800, 600, 1361, 1021, false, false, false, 0, 0, 680, 510, 0, 1360, 0, 1020},
        {"menu ignores a player", 1360, 1020, 1360, 1020, false, false, true, 5, 5, 680, 510, 0, 1360, 0, 1020},
        {"large arena, top-left", 1360, 1020, 2000, 1500, true, false, true, 100, 100, 510, 382, -170, 1190, -128, 892},
        {"large arena, bottom-right", 800, 600, 2000, 1500, true, false, true, 1990, 1490, 1490, 1117, 810, 2170, 607,
         1627},
        {"large arena, inside", 1360, 1020, 2000, 1500, true, false, true, 1000, 700, 1000, 700, 320, 1680, 190, 1210},
        {"half rounds up", 1360, 1020, 2000, 1500, true, false, true, 700.5, 700.5, 701, 701, 21, 1381, 191, 1211},
        {"below half rounds down", 1360, 1020, 2000, 1500, true, false, true, 700.49, 700.49, 700, 700, 20, 1380, 190,
         1210},
        {"negative half away from zero", 1360, 1020, 1360, 1020, true, false, true, -10.5, 1030.5, -11, 1031, -691, 669,
         521, 1541},
        {"16:9, left", 1280, 720, 1360, 1020, true, false, true, 100, 500, 100, 500, -806, 1006, -10, 1010},
        {"16:9, right", 1280, 720, 1360, 1020, true, false, true, 1300, 510, 1300, 510, 393, 2206, 0, 1020},
        {"16:9, large arena clamps", 1280, 720, 2400, 1020, true, false, true, 100, 510, 680, 510, -226, 1586, 0, 1020},
        {"fixed", 1360, 1020, 1280, 960, true, true, true, 100, 100, 640, 480, -40, 1320, -30, 990},
        {"fixed, large arena", 1360, 1020, 3000, 2000, true, true, true, 2990, 10, 1500, 1000, 820, 2180, 490, 1510},
    };
    // Each case empties obj before it destroys the markers, so the list never points at a freed
    // marker. A case without a player leaves obj empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(c.win_w, c.win_h);
        grid_w = c.gw;
        grid_h = c.gh;
        in_game = c.playing;
        camera_fixed = c.fixed;
        obj.clear();
        markers.clear();
        if (c.player) Add(c.px, c.py);
        // When the arena is wider than the view, the centre keeps 3/8 of the view from each side:
        // 1360 × 3/8 = 510, so in a 2000 arena x stays in 510..1490, and at 1813.33 wide the
        // margin is 680. In y, 1020 × 3/8 = 382.5 gives 382..1117. No clamp applies when the arena
        // is no larger than the view. The rectangle is the centre ± half the view, cut toward
        // zero: 100 ∓ 906.67 gives -806 and 1006.
        Camera_Loop();
        EXPECT_EQ(camera_x, c.cx);
        EXPECT_EQ(camera_y, c.cy);
        EXPECT_EQ(camera_rxmin, c.rxmin);
        EXPECT_EQ(camera_rxmax, c.rxmax);
        EXPECT_EQ(camera_rymin, c.rymin);
        EXPECT_EQ(camera_rymax, c.rymax);
    }
}

// The enemy comes first but is skipped. The second marker counts as a player because the player
// bit is among its bits. The third, also a player, is ignored because only the first match in list
// order is followed.
TEST_F(CameraTest, FollowsTheFirstPlayerInListOrder) {
    Window(1360, 1020);
    grid_w = 1360;
    grid_h = 1020;
    in_game = true;
    camera_fixed = false;
    Add(900, 900, category_enemy);
    Add(300, 200, category_player | category_bullet);
    Add(600, 600, category_player);
    Camera_Loop();
    EXPECT_EQ(camera_x, 300);
    EXPECT_EQ(camera_y, 200);
}

// With no player in the list, the previous centre stays, yet each call still clamps it and
// rebuilds the rectangle.
TEST_F(CameraTest, NoPlayerKeepsThePreviousCentreThenClamps) {
    Window(1360, 1020);
    grid_w = 2000;
    grid_h = 1500;
    in_game = true;
    camera_fixed = false;
    // 1200 lies inside 510..1490 and is kept, while y 100 is below 382 and is raised to it.
    Marker* ship = Add(1200, 100);
    Camera_Loop();
    ASSERT_EQ(camera_x, 1200);
    ASSERT_EQ(camera_y, 382);

    // The ship is gone (between death and respawn), and only an enemy is left.
    obj.clear();
    Add(50, 50, category_enemy);
    // The ship is still alive in markers, only out of obj, so moving it shows the camera no longer
    // reads it.
    ship->x = 0;
    Camera_Loop();
    EXPECT_EQ(camera_x, 1200);
    EXPECT_EQ(camera_y, 382);
    EXPECT_EQ(camera_rxmin, 520);
    EXPECT_EQ(camera_rxmax, 1880);

    // A mode that writes the centre itself still gets clamped and a fresh rectangle.
    camera_x = 10;
    // x 10 clamps up to 510 and y 1490 down to 1117, giving the rectangle -170..1190 across and
    // 607..1627 down.
    camera_y = 1490;
    Camera_Loop();
    EXPECT_EQ(camera_x, 510);
    EXPECT_EQ(camera_y, 1117);
    EXPECT_EQ(camera_rxmin, -170);
    EXPECT_EQ(camera_rymax, 1627);
}

TEST_F(CameraTest, WindowChangeTakesEffectNextFrame) {
    grid_w = 1360;
    grid_h = 1020;
    in_game = false;
    Window(1360, 1020);
    Camera_Loop();
    EXPECT_EQ(camera_rxmin, 0);
    EXPECT_EQ(camera_rxmax, 1360);
    Window(1920, 1080); // VW = 1813.33...
    Camera_Loop();
    // The menu keeps the centre at 680; 680 ∓ 906.67, cut toward zero, gives -226 and 1586.
    EXPECT_EQ(camera_rxmin, -226);
    EXPECT_EQ(camera_rxmax, 1586);
}

// The circle's reach on each side must pass beyond that edge strictly: for example x + r > rxmin.
// At x -10, r 10 the reach ends at 0, which is not past 0; r 11 reaches 1 and is visible. A point
// on an edge is likewise out.
TEST_F(CameraTest, CircleVisibilityIsStrictAtEveryEdge) {
    camera_rxmin = 0;
    camera_rxmax = 1360;
    camera_rymin = 0;
    camera_rymax = 1020;
    struct Case {
        short x, y, r;
        bool visible;
    } cases[] = {
        {680, 510, 0, true},
        {-10, 510, 10, false}, // touches the left edge only
        {-10, 510, 11, true},
        {1370, 510, 10, false},
        {1370, 510, 11, true},
        {680, -10, 10, false},
        {680, -10, 11, true},
        {680, 1030, 10, false},
        {680, 1030, 11, true},
        {0, 510, 0, false}, // a point on the edge is not inside
        {1, 1, 0, true},
        {-100, -100, 120, true},
        // The sums are taken in 32 bits: 32767 + 32767 would wrap to -2 in 16.
        {32767, 510, 32767, true},
        {-32768, 510, 32767, false},
        {-32768, 510, -32768, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Camera_Visible(c.x, c.y, c.r), c.visible) << c.x << "," << c.y << " r " << c.r;
}

// Each axis is judged apart. Some end's x must lie strictly between rxmin and rxmax, and some
// end's y strictly between rymin and rymax. These need not be the same end, and a segment crossing
// the view with both ends outside on an axis does not count.
TEST_F(CameraTest, SegmentVisibilityNeedsAnEndInsideOnEachAxis) {
    camera_rxmin = -100;
    camera_rxmax = 1260;
    camera_rymin = 50;
    camera_rymax = 1070;
    struct Case {
        short x1, y1, x2, y2;
        bool visible;
    } cases[] = {
        {0, 100, 10, 200, true},       {0, -500, 5000, 100, true}, // x from the first end, y from the second
        {-100, 100, 1260, 100, false},                             // both ends on the vertical edges
        {0, 50, 0, 1070, false},                                   // both ends on the horizontal edges
        {-500, 500, 3000, 500, false},                             // crosses the whole view with both ends outside
        {500, -500, 500, 3000, false}, {-99, 51, 1259, 1069, true}, {2000, 2000, 3000, 3000, false},
    };
    // {-99, 51, 1259, 1069} sits one unit inside every edge and is visible, while ends exactly on
    // the edges are not.
    for (const Case& c : cases)
        EXPECT_EQ(Camera_Visible(c.x1, c.y1, c.x2, c.y2), c.visible)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

} // namespace
