// The vortex frame by frame: waking, shrinking under fire, swallowing and bursting, its pull and
// push on the field, and the touches that must leave it alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "objects/vortex.h"
#include "support/kinds.h"

namespace {

using objects::vortex;

class Vortex : public kindtest::KindsTest {
protected:
    vortex* Make(double x = 400, double y = 400) {
        return static_cast<vortex*>(Object_Add("vortex", static_cast<float>(x), static_cast<float>(y)));
    }
    objects::base* Shot() { return Object_Add("bullet", 1000, 900); }
    objects::base* Prey() { return Object_Add("pinwheel", 1000, 200); }
    size_t Count(const std::string& name) { return Live(name).size(); }
    uint16_t Body_Mask(const objects::base* o) { return o->body->GetFixtureList()->GetFilterData().maskBits; }
};

TEST_F(Vortex, FirstBulletWakesItAndIsSpent) {
    Start();
    vortex* v = Make();
    objects::base* b = Shot();
    v->onCollision(static_cast<short>(b->categoryBits), b);
    EXPECT_TRUE(v->active);
    EXPECT_FALSE(v->dead || v->killed);
    EXPECT_FLOAT_EQ(v->size, 1.5f);
    EXPECT_FLOAT_EQ(v->bodyRadius, 24);
    EXPECT_NEAR(v->radius, 24, 1e-9);
    EXPECT_TRUE(b->dead);
    // Awake, it also meets enemies.
    EXPECT_EQ(v->maskBits, 0x0f | 0x20);
    EXPECT_EQ(Body_Mask(v), 0x2f);
}

// Each later hit takes 0.1 off its size in single precision: the 14th brings it below 0.1.
TEST_F(Vortex, FourteenthFurtherHitDestroysIt) {
    Start();
    vortex* v = Make();
    v->onCollision(category_bullet, nullptr);
    for (int hit = 1; hit <= 14; ++hit) {
        SCOPED_TRACE(hit);
        v->onCollision(category_bullet, nullptr);
        EXPECT_EQ(v->killed, hit == 14);
        EXPECT_EQ(v->dead, hit == 14);
        EXPECT_GT(v->size, 0);
        EXPECT_NEAR(v->bodyRadius, v->size * 16, 1e-5);
    }
    total_score = 0;
    Frame();
    EXPECT_EQ(total_score, 250);
}

// Once gone, further touches of the same delivery change nothing: no second burst, no size
// falling below zero, no body rebuilt from it.
TEST_F(Vortex, ADeadVortexTakesNoMoreTouches) {
    Start();
    vortex* v = Make();
    v->onCollision(category_bullet, nullptr);
    for (int i = 0; i < 14; ++i) v->onCollision(category_bullet, nullptr);
    ASSERT_TRUE(v->dead);
    const float size = v->size;
    const double radius = v->radius;
    for (int i = 0; i < 5; ++i) v->onCollision(category_bullet, nullptr);
    for (int i = 0; i < 5; ++i) v->onCollision(category_enemy, Prey());
    EXPECT_EQ(v->size, size);
    EXPECT_EQ(v->radius, radius);
    EXPECT_EQ(Count("Quark"), 0u);

    vortex* w = Make(800, 400);
    w->onCollision(category_bullet, nullptr);
    for (int i = 0; i < 8; ++i) w->onCollision(category_enemy, Prey());
    ASSERT_TRUE(w->dead);
    EXPECT_EQ(Count("Quark"), 10u);
    for (int i = 0; i < 3; ++i) w->onCollision(category_enemy, Prey());
    EXPECT_EQ(Count("Quark"), 10u);
}

// Awake, each enemy it touches is swallowed (removed unscored) and it grows by 0.2; its body
// grows with it to a radius of 32; past a size of 3 it bursts, unscored, into ten slow quarks.
TEST_F(Vortex, SwallowsEnemiesAndBurstsIntoQuarks) {
    struct Row {
        int swallowed;
        float size;
        double radius;
        bool burst;
    };
    const Row rows[] = {{1, 1.7f, 27.2, false},
                        {2, 1.9f, 30.4, false},
                        {3, 2.1f, 32, false},
                        {7, 2.9f, 32, false},
                        {8, 3.1f, 32, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.swallowed);
        kindtest::Reset_All();
        Start();
        vortex* v = Make();
        const int32_t id = v->spawnId;
        v->onCollision(category_bullet, nullptr);
        std::vector<objects::base*> prey;
        for (int i = 0; i < row.swallowed; ++i) {
            prey.push_back(Prey());
            v->onCollision(static_cast<short>(prey.back()->categoryBits), prey.back());
        }
        for (objects::base* p : prey) EXPECT_TRUE(p->dead && !p->killed);
        EXPECT_NEAR(v->size, row.size, 1e-5);
        EXPECT_NEAR(v->radius, row.radius, 1e-4);
        EXPECT_EQ(v->dead, row.burst);
        EXPECT_FALSE(v->killed);
        total_score = 0;
        Audio().calls.clear();
        Frame();
        EXPECT_EQ(total_score, 0);
        EXPECT_EQ(Plays("tollen29.wav"), 0u);
        EXPECT_EQ(Object_Alive(v, id), !row.burst);
        std::vector<objects::base*> quarks;
        for (objects::base* o : obj)
            if (o->name == "Quark") quarks.push_back(o);
        ASSERT_EQ(quarks.size(), row.burst ? 10u : 0u);
        for (objects::base* q : quarks) {
            EXPECT_LE(std::fabs(q->vx), 8.0 + 1e-3);
            EXPECT_LE(std::fabs(q->vy), 8.0 + 1e-3);
            EXPECT_NEAR(q->x, 400, 1.0);
            EXPECT_NEAR(q->y, 400, 1.0);
        }
    }
}

// An enemy's bullet is a bullet and an enemy: it wakes the vortex and is swallowed by it at once.
TEST_F(Vortex, EnemyBulletCountsAsBoth) {
    Start();
    vortex* v = Make();
    objects::base* b = Shot();
    b->categoryBits |= category_enemy;
    v->onCollision(static_cast<short>(b->categoryBits), b);
    EXPECT_TRUE(v->active);
    EXPECT_NEAR(v->size, 1.7f, 1e-6);
    EXPECT_TRUE(b->dead);
}

// Wall touches rebuild the body from the fields as they stand and change nothing else.
TEST_F(Vortex, WallTouchWhileDormantKeepsItsSize) {
    Start();
    vortex* v = Make();
    v->onCollision(category_wall_top, nullptr);
    EXPECT_FALSE(v->active);
    EXPECT_FLOAT_EQ(v->size, 1.0f);
    EXPECT_NEAR(v->radius, 24, 1e-9);
    EXPECT_EQ(Body_Mask(v), 0x0f);
    EXPECT_EQ(v->body->GetFixtureList()->GetFilterData().categoryBits, 0x20);
}

// The pull: 10 / distance toward the vortex on every object it reaches (only the player while it
// sleeps), a push of 2.5 / distance on bullets, and a pull of 10 / distance on itself toward
// other vortices.
TEST_F(Vortex, PullsThePlayerDormantAndEverythingAwake) {
    struct Row {
        const char* id;
        bool awake;
        double fx;   ///< on the other object, which sits 100 px to the right
        double self; ///< on the vortex
    };
    const Row rows[] = {
        {"player", false, -0.1, 0},  {"pinwheel", false, 0, 0},  {"bullet", false, 0, 0},     {"player", true, -0.1, 0},
        {"pinwheel", true, -0.1, 0}, {"bullet", true, 0.025, 0}, {"vortex", true, -0.1, 0.1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + (row.awake ? " awake" : " dormant"));
        kindtest::Reset_All();
        kindtest::Mode::withPlayer = row.id == std::string("player");
        Start();
        vortex* v = Make(400, 400);
        objects::base* o = row.id == std::string("player") ? Player() : Object_Add(row.id, 500, 400);
        o->x = 500;
        o->y = 400;
        v->age = 20;
        v->active = row.awake;
        v->fx = v->fy = o->fx = o->fy = 0;
        v->ai();
        EXPECT_NEAR(o->fx, row.fx, 1e-6);
        EXPECT_NEAR(o->fy, 0, 1e-6);
        EXPECT_NEAR(v->fx, row.self, 1e-6);
        EXPECT_NEAR(v->fy, 0, 1e-6);
    }
}

// The pull points at the vortex from any side; an object exactly on its centre has no direction
// and is left alone rather than given a non-number.
TEST_F(Vortex, PullPointsInFromEverySideAndSkipsTheCentre) {
    struct Row {
        double dx, dy;
    };
    kindtest::Mode::withPlayer = false;
    Start();
    vortex* v = Make(400, 400);
    v->age = 20;
    v->active = true;
    objects::base* o = Object_Add("pinwheel", 450, 400);
    for (const Row& row : {Row{50, 0}, Row{0, 50}, Row{-30, -40}, Row{30, -40}, Row{-50, 0}, Row{0, 0}}) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        o->x = v->x + row.dx;
        o->y = v->y + row.dy;
        o->fx = o->fy = 0;
        v->ai();
        const double d = std::hypot(row.dx, row.dy);
        EXPECT_TRUE(std::isfinite(o->fx) && std::isfinite(o->fy));
        if (d == 0) {
            EXPECT_EQ(o->fx, 0);
            EXPECT_EQ(o->fy, 0);
        } else {
            EXPECT_NEAR(o->fx, -10 * row.dx / d / d, 1e-6);
            EXPECT_NEAR(o->fy, -10 * row.dy / d / d, 1e-6);
        }
    }
}

// Awake, it shakes the grid under it every frame, down as far as a push may take a node and
// across at random; dormant it leaves the grid be.
TEST_F(Vortex, AwakeItChurnsTheGrid) {
    kindtest::Mode::withPlayer = false;
    Start();
    config["grid_mode"].AssignNumber(1);
    vortex* v = Make(400, 400);
    v->age = 20;
    auto depth = [] {
        long sum = 0;
        for (int i = 0; i < grid_x; ++i)
            for (int j = 0; j < grid_y; ++j) sum += (*grid)(i, j, off_z);
        return sum;
    };
    auto across = [] {
        std::vector<short> xs;
        for (int i = 0; i < grid_x; ++i)
            for (int j = 0; j < grid_y; ++j) xs.push_back((*grid)(i, j, off_x));
        return xs;
    };
    const long rest = depth();
    v->ai();
    EXPECT_EQ(depth(), rest);
    v->onCollision(category_bullet, nullptr);
    int shaken = 0;
    for (int frame = 0; frame < 5; ++frame) {
        const std::vector<short> before = across();
        v->ai();
        // Its cell's four nodes, three halves of a spacing down each.
        EXPECT_EQ(depth(), rest - 4 * 3 * grid_s / 2) << frame;
        shaken += across() != before;
    }
    EXPECT_GE(shaken, 3);
}

// Dormant it is drawn at 0.81; awake it pulses over 20 frames and grows with its radius.
TEST_F(Vortex, DrawnScaleFollowsItsState) {
    struct Row {
        bool awake;
        int age;
        float size; ///< while awake
        double scale;
    };
    const Row rows[] = {{false, 0, 1, 0.81},    {false, 17, 1, 0.81},   {true, 0, 1.5f, 0.79}, {true, 9, 1.5f, 0.70},
                        {true, 10, 1.5f, 0.70}, {true, 19, 1.5f, 0.79}, {true, 0, 2.5f, 1.01}, {true, 9, 2.5f, 0.96}};
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.awake) + " " + std::to_string(row.age));
        vortex* v = Make();
        if (row.awake) {
            v->onCollision(category_bullet, nullptr);
            v->size = row.size;
            v->onCollision(category_wall_left, nullptr);
        }
        v->age = row.age;
        Video().calls.clear();
        v->onDraw();
        std::vector<testkit::Call> draws = Video().Named("Sprite::Draw");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[2], 0);
        EXPECT_NEAR(draws[0].args[3], row.scale, 1e-5);
        v->dead = true;
    }
}

} // namespace
