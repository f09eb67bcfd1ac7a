// The small shared rules on field objects: whether a kept pointer still names its object, the
// heading of a vector, and the arena clamp that spawning and splitting use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/vexa.h"

namespace {

// Minimal concrete object whose hooks do nothing, so tests can build listed objects without
// behaviour or graphics; the constructor sets only spawnId.
class Plain : public objects::base {
public:
    explicit Plain(int32_t id) { spawnId = id; }
    void ai() override {}
    void onDraw() override {}
    void loadGraphics() override {}
};

class ObjectToolsTest : public ::testing::Test {
protected:
    // Deletes every object the test left in obj and puts the arena back to 1360 by 1020, because
    // the clamp test changes grid_w and grid_h and later tests must start from the same sizes.
    void TearDown() override {
        for (objects::base* o : obj) delete o;
        obj.clear();
        splash_list.clear();
        grid_w = 1360;
        grid_h = 1020;
    }
};

TEST_F(ObjectToolsTest, AliveByPointerAndSpawnId) {
    auto* a = new Plain(7);
    auto* b = new Plain(8);
    Object_Add(a);
    Object_Add(b);
    Plain stray(9);
    // b stays in the list, so its case shows that the dead flag alone makes it count as gone.
    b->dead = true;
    struct Case {
        const char* what;
        const objects::base* o;
        int32_t id;
        bool alive;
    } cases[] = {
        {"listed, same id", a, 7, true}, {"listed, another id: the address was reused", a, 8, false},
        {"marked dead", b, 8, false},    {"not listed", &stray, 9, false},
        {"null", nullptr, 0, false},
    };
    // Object_Alive needs all three: the pointer is listed, not dead, and carries the given spawn
    // id; a listed address with another id reads as a reused slot and fails.
    for (const Case& c : cases) EXPECT_EQ(Object_Alive(c.o, c.id), c.alive) << c.what;

    // Gone from the list, the pointer is never read again.
    Object_Delete(a);
    EXPECT_FALSE(Object_Alive(a, 7));
}

// Heading is atan2(dy, dx) in degrees, wrapped into [0, 360): (1, -1) gives -45, which becomes
// 315; a zero or NaN component returns the fallback untouched.
TEST_F(ObjectToolsTest, HeadingOfAVector) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double dx, dy, fallback, want;
    } cases[] = {
        {1, 0, -1, 0},
        {0, 1, -1, 90},
        {-1, 0, -1, 180},
        {0, -1, -1, 270},
        {1, -1, -1, 315},
        {1, 1, -1, 45},
        {-1, 1, -1, 135},
        {-1, -1, -1, 225},
        {3, 4, -1, std::atan2(4.0, 3.0) * 180 / M_PI},
        {-0.0, 1, -1, 90},
        {1e-30, -1, -1, 270},
        {600, 1e-9, -1, 0},
        // No direction: the caller's fallback, as it is.
        {0, 0, 42, 42},
        {0, 0, 0, 0},
        {nan, 1, 7, 7},
        {1, nan, 7, 7},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.dx) + ", " + std::to_string(c.dy);
        const double h = Object_Heading(c.dx, c.dy, c.fallback);
        EXPECT_NEAR(h, c.want, 1e-9) << what;
        // The float variant rounds its inputs to float first, hence the looser 1e-4 tolerance.
        const double hf = Object_Heading_Float(static_cast<float>(c.dx), static_cast<float>(c.dy), c.fallback);
        EXPECT_NEAR(hf, c.want, 1e-4) << what;
        // The range is checked only for nonzero vectors, since the zero cases return whatever
        // fallback the caller passed.
        if (c.dx != 0 || c.dy != 0) {
            EXPECT_GE(h, 0) << what;
            EXPECT_LT(h, 360) << what;
        }
    }
    // Every direction round the circle comes back as itself, never as 360.
    for (int deg = 0; deg < 360; ++deg) {
        const double r = deg * M_PI / 180;
        const double h = Object_Heading(std::cos(r), std::sin(r), -1);
        // Adding 540 and taking fmod 360, minus 180, folds the difference into [-180, 180), so 0
        // and 360 would both match deg 0; the next line then rules out 360 itself.
        EXPECT_NEAR(std::fmod(h - deg + 540, 360) - 180, 0, 1e-9) << deg;
        EXPECT_LT(h, 360) << deg;
    }
}

// The cases imply a lower bound of radius plus 16 and an upper bound of the wall minus the radius:
// r 20 moves (5, 5) to 36 and 1990 to 980; r 10 moves -100 to 26.
TEST_F(ObjectToolsTest, ClampKeepsTheRadiusInsideTheWalls) {
    grid_w = 1000;
    grid_h = 800;
    struct Case {
        double x, y, r, want_x, want_y;
    } cases[] = {
        {5, 5, 20, 36, 36},       {500, 400, 20, 500, 400},          {1990, 400, 20, 980, 400},
        {500, 900, 20, 500, 780}, {-100, -100, 10, 26, 26},          {36, 36, 20, 36, 36},
        {980, 780, 20, 980, 780}, {1000, 800, 0.01, 999.99, 799.99},
    };
    for (const Case& c : cases) {
        auto* o = new Plain(1);
        o->radiusValue = c.r;
        o->x = c.x;
        o->y = c.y;
        Object_Clamp(o);
        EXPECT_DOUBLE_EQ(o->x, c.want_x) << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(o->y, c.want_y) << c.x << ", " << c.y;
        delete o;
    }
    // A null object must be ignored; the test passes simply by not crashing here.
    Object_Clamp(nullptr);
}

} // namespace
