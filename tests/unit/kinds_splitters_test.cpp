// The splitters and the asteroid frame by frame: steering and wobble, splitting into pieces that
// stay in the arena, the asteroid's drift, wrapping and breaking up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "objects/asteroid.h"
#include "objects/splitter.h"
#include "support/kinds.h"

namespace {

class Splitters : public kindtest::KindsTest {
protected:
    std::vector<objects::base*> Named(const std::string& name) { return Live(name); }
    /// Kills o as a bullet would and runs the frame whose purge deletes it.
    void Kill(objects::base* o) {
        o->killed = o->dead = true;
        Frame();
    }
};

// Steps toward the target on each axis, nothing on an axis where it is level, within [-15, 15].
TEST_F(Splitters, SteerTowardTheTargetAxisByAxis) {
    struct Row {
        const char* id;
        double dx, dy;        ///< target minus splitter
        float steerX, steerY; ///< before the call
        float wantX, wantY;
    };
    const Row rows[] = {
        {"splitter", 100, -50, 0, 0, 0.75f, -0.75f},
        {"splitter", -100, 50, 3, -3, 2.25f, -2.25f},
        {"splitter", 0, 50, 7, 0, 0, 0.75f},
        {"splitter", 100, 0, 0, -7, 0.75f, 0},
        {"splitter", 100, 100, 14.5f, 15, 15, 15},
        {"splitter", -100, -100, -15, -14.5f, -15, -15},
        {"splitter_small", 100, -50, 0, 0, 0.75f, -0.75f},
        {"splitter_small", 0, 0, 5, 5, 0, 0},
    };
    Start();
    objects::base* p = Player();
    ASSERT_NE(p, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " " + std::to_string(row.dx) + ", " + std::to_string(row.dy));
        objects::base* o = Object_Add(row.id, 300, 300);
        const bool big = row.id == std::string("splitter");
        float& steerX =
            big ? static_cast<objects::splitter*>(o)->steerX : static_cast<objects::splitter_small*>(o)->steerX;
        float& steerY =
            big ? static_cast<objects::splitter*>(o)->steerY : static_cast<objects::splitter_small*>(o)->steerY;
        o->age = 20;
        steerX = row.steerX;
        steerY = row.steerY;
        p->x = o->x + row.dx;
        p->y = o->y + row.dy;
        o->ai();
        EXPECT_FLOAT_EQ(steerX, row.wantX);
        EXPECT_FLOAT_EQ(steerY, row.wantY);
        o->dead = true;
    }
}

// The wobble circles about the course: the splitter's amplitude is radius 18 times 9 times its
// angular step squared, turning once in 42 frames; the small splitter's 10 times 20 times its
// step squared, once in 84.
TEST_F(Splitters, WobbleCirclesAboutTheCourse) {
    struct Row {
        const char* id;
        double step;
        double amplitude;
        int age;
    };
    const Row rows[] = {
        {"splitter", M_PI / 21, 18 * 9 * (M_PI / 21) * (M_PI / 21), 11},
        {"splitter", M_PI / 21, 18 * 9 * (M_PI / 21) * (M_PI / 21), 32},
        {"splitter_small", M_PI / 42, 10 * 20 * (M_PI / 42) * (M_PI / 42), 6},
        {"splitter_small", M_PI / 42, 10 * 20 * (M_PI / 42) * (M_PI / 42), 63},
    };
    Start();
    objects::base* p = Player();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " at " + std::to_string(row.age));
        objects::base* o = Object_Add(row.id, 300, 300);
        o->age = row.age;
        // Level with the target on both axes: no steering, the wobble alone.
        p->x = o->x;
        p->y = o->y;
        o->ai();
        EXPECT_NEAR(o->ax, row.amplitude * std::cos(row.age * row.step), 1e-4);
        EXPECT_NEAR(o->ay, row.amplitude * std::sin(row.age * row.step), 1e-4);
        o->dead = true;
    }
}

// Young splitters drift: no steering, no wobble until their threshold; the speed limit holds
// from the first frame.
TEST_F(Splitters, SteeringWaitsForTheThresholdAndSpeedIsCapped) {
    struct Row {
        const char* id;
        int age;
        bool steers;
    };
    const Row rows[] = {
        {"splitter", 10, false}, {"splitter", 11, true}, {"splitter_small", 5, false}, {"splitter_small", 6, true}};
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " at " + std::to_string(row.age));
        objects::base* o = Object_Add(row.id, 300, 300);
        o->age = row.age;
        o->ax = o->ay = 0;
        o->vx = 300;
        o->vy = 400;
        o->ai();
        EXPECT_EQ(o->ax != 0 || o->ay != 0, row.steers);
        EXPECT_NEAR(std::hypot(o->vx, o->vy), 150, 1e-3);
        EXPECT_NEAR(o->vy / o->vx, 4.0 / 3.0, 1e-9);
        o->dead = true;
    }
}

// A killed splitter leaves two small splitters within 40 px of it on each axis, uncounted; only a
// kill splits it. At a wall the pieces are put inside.
TEST_F(Splitters, KilledSplitterLeavesTwoSmallOnesInsideTheArena) {
    struct Row {
        double x, y;
        bool killed;
    };
    const Row rows[] = {{400, 400, true},
                        {400, 400, false},
                        {16 + 18, 16 + 18, true},
                        {1360 - 18, 1020 - 18, true},
                        {16 + 18, 1020 - 18, true}};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        for (const Row& row : rows) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(row.x) + ", " +
                         std::to_string(row.y));
            kindtest::Reset_All();
            Start();
            game_srand(seed);
            objects::base* s = ruleset->spawn("splitter", static_cast<int>(row.x), static_cast<int>(row.y));
            ASSERT_NE(s, nullptr);
            const double sx = s->x, sy = s->y;
            const int32_t counted = ruleset->enemyCount;
            s->dead = true;
            s->killed = row.killed;
            Frame();
            std::vector<objects::base*> pieces = Named("Small Splitter");
            ASSERT_EQ(pieces.size(), row.killed ? 2u : 0u);
            EXPECT_EQ(ruleset->enemyCount, counted - (row.killed ? 1 : 0));
            for (objects::base* p : pieces) {
                EXPECT_FALSE(p->counted);
                EXPECT_LE(std::fabs(p->x - sx), 40.5);
                EXPECT_LE(std::fabs(p->y - sy), 40.5);
                EXPECT_GE(p->x, grid_s + p->radius - 0.5);
                EXPECT_GE(p->y, grid_s + p->radius - 0.5);
                EXPECT_LE(p->x, grid_w - p->radius + 0.5);
                EXPECT_LE(p->y, grid_h - p->radius + 0.5);
            }
        }
    }
}

TEST_F(Splitters, RockingAngleSwingsBetweenMinus20And19) {
    struct Row {
        int age;
        double angle;
    };
    const Row rows[] = {{0, -20}, {19, -1}, {39, 19}, {40, 19}, {79, -20}, {80, -20}, {100, 0}};
    Start();
    for (const char* id : {"splitter", "splitter_small"}) {
        objects::base* o = Object_Add(id, 300, 300);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(id) + " at " + std::to_string(row.age));
            o->age = row.age;
            Video().calls.clear();
            o->onDraw();
            std::vector<testkit::Call> draws = Video().Named("Sprite::Draw");
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].args[2], row.angle);
            EXPECT_EQ(draws[0].args[3], 1.0);
        }
    }
}

// ---- the asteroid ----

// Still until its first frame, then a fixed speed of 70 to 150 px/s in a random direction that
// nothing changes while it passes through everything.
TEST_F(Splitters, AsteroidDriftsAtAFixedRandomSpeed) {
    kindtest::Mode::withPlayer = false;
    for (unsigned seed : {1u, 7u, 42u, 1234u, 99999u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        kindtest::Reset_All();
        kindtest::Mode::withPlayer = false;
        Start();
        game_srand(seed);
        objects::base* a = Object_Add("asteroid", 680, 510);
        EXPECT_EQ(a->vx, 0);
        EXPECT_EQ(a->vy, 0);
        Frame();
        const double v = std::hypot(a->vx, a->vy);
        EXPECT_GE(v, 70 - 1e-3);
        EXPECT_LE(v, 150 + 1e-3);
        const double heading = std::atan2(a->vy, a->vx);
        for (int i = 0; i < 120; ++i) Frame();
        EXPECT_NEAR(std::hypot(a->vx, a->vy), v, 1e-3);
        EXPECT_NEAR(std::atan2(a->vy, a->vx), heading, 1e-5);
    }
}

// Past an edge by more than its radius it comes back in from the other side.
TEST_F(Splitters, AsteroidWrapsAroundTheArena) {
    struct Row {
        double x, y;
        double wantX, wantY;
    };
    const double r = 31;
    const Row rows[] = {
        {400, 1020 + r + 1, 400, -r / 2}, {400, -r - 1, 400, 1020 + r / 2},
        {1360 + r + 1, 300, -r / 2, 300}, {-r - 1, 300, 1360 + r / 2, 300},
        {400, 1020 + r, 400, 1020 + r},   {-r - 1, -r - 1, 1360 + r / 2, 1020 + r / 2},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + ", " + std::to_string(row.y));
        objects::base* a = Object_Add("asteroid", 400, 400);
        a->age = 40;
        a->vx = a->vy = 0;
        a->x = row.x;
        a->y = row.y;
        a->ai();
        EXPECT_DOUBLE_EQ(a->x, row.wantX);
        EXPECT_DOUBLE_EQ(a->y, row.wantY);
        a->dead = true;
    }
}

// A killed asteroid breaks into two of the next size at 1.2 times its speed, 15 degrees either
// side of its course on the screen's clockwise scale; the smallest leaves nothing.
TEST_F(Splitters, AsteroidBreaksIntoTwoFasterSmallerPieces) {
    struct Row {
        int sizeClass;
        double vx, vy;
        size_t pieces;
        double radius; ///< of the pieces after their first frame
        float scale;   ///< they are drawn at
    };
    const Row rows[] = {
        {0, 100, 0, 2, 20.666666666666668, 0.6666667f},
        {1, 0, -80, 2, 10.333333333333334, 0.33333334f},
        {0, -60, 60, 2, 20.666666666666668, 0.6666667f},
        {2, 100, 0, 0, 0, 0},
    };
    kindtest::Mode::withPlayer = false;
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE("size " + std::to_string(row.sizeClass) + " moving " + std::to_string(row.vx) + ", " +
                     std::to_string(row.vy));
        auto* a = static_cast<objects::asteroid*>(Object_Add("asteroid", 600, 500));
        a->sizeClass = static_cast<uint8_t>(row.sizeClass);
        a->age = 40;
        a->maskBits = 0x90;
        a->refilter();
        a->vx = row.vx;
        a->vy = row.vy;
        a->postProcess();
        const double x = a->x, y = a->y;
        Kill(a);
        std::vector<objects::base*> pieces = Named("Asteroid");
        ASSERT_EQ(pieces.size(), row.pieces);
        const double speed = 1.2 * std::hypot(row.vx, row.vy);
        const double course = std::atan2(row.vy, row.vx) * 180 / M_PI;
        const double turns[2] = {15, -15};
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto* p = static_cast<objects::asteroid*>(pieces[i]);
            EXPECT_EQ(p->sizeClass, row.sizeClass + 1);
            EXPECT_EQ(p->categoryBits, 0x20);
            EXPECT_EQ(p->maskBits, 0x90);
            EXPECT_NEAR(p->radius, row.radius, 1e-9);
            EXPECT_NEAR(std::hypot(p->vx, p->vy), speed, 1e-3);
            double d = std::atan2(p->vy, p->vx) * 180 / M_PI - course - turns[i];
            d = std::remainder(d, 360.0);
            EXPECT_NEAR(d, 0, 1e-3);
            EXPECT_NEAR(p->x, x, 1e-3);
            EXPECT_NEAR(p->y, y, 1e-3);
            Video().calls.clear();
            p->onDraw();
            ASSERT_EQ(Video().Count("Sprite::Draw"), 1u);
            EXPECT_EQ(Video().Named("Sprite::Draw")[0].args[3], row.scale);
        }
        for (objects::base* p : pieces) p->dead = true;
        Frame();
    }
}

// The break-up ends after two generations: seven asteroids from one, the pieces shootable at once.
TEST_F(Splitters, OneLargeAsteroidMakesSevenInAll) {
    kindtest::Mode::withPlayer = false;
    Start();
    objects::base* a = Object_Add("asteroid", 600, 500);
    for (int i = 0; i < 31; ++i) Frame();
    int made = 1;
    Kill(a);
    for (int generation = 0; generation < 3; ++generation) {
        std::vector<objects::base*> live = Named("Asteroid");
        made += static_cast<int>(live.size());
        for (objects::base* o : live) o->killed = o->dead = true;
        Frame();
    }
    EXPECT_EQ(made, 7);
    EXPECT_TRUE(Named("Asteroid").empty());
}

// Removed without a kill (a bomb, the end of a game) it leaves nothing.
TEST_F(Splitters, OnlyAKillBreaksThem) {
    Start();
    Object_Add("asteroid", 600, 500);
    ruleset->spawn("splitter", 300, 300);
    bombs = 1;
    ruleset->onBomb();
    Frame();
    EXPECT_TRUE(Named("Asteroid").empty());
    EXPECT_TRUE(Named("Small Splitter").empty());
    // Killed as the game ends: the pieces are made and go with the rest of the field.
    Object_Add("asteroid", 600, 500)->killed = true;
    Object_Add("splitter", 300, 300)->killed = true;
    Game_Over();
    EXPECT_TRUE(obj.empty());
    EXPECT_EQ(world, nullptr);
}

} // namespace
