// The snake frame by frame: its tail of jointed discs, the slanted chase, what the tail blocks,
// and how the whole chain goes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/vexa.h"
#include "objects/snake.h"
#include "support/kinds.h"

namespace {

using objects::snake::snake;
using objects::snake::tail_length;

class Snake : public kindtest::KindsTest {
protected:
    int Bodies() { return world ? world->GetBodyCount() : 0; }
    int Joints() { return world ? world->GetJointCount() : 0; }
};

TEST_F(Snake, HeadTrailsTwentyFourJointedDiscs) {
    Start();
    const int bodies = Bodies(), joints = Joints();
    testing::internal::CaptureStdout();
    auto* s = static_cast<snake*>(Object_Add("snake", 250.5f, 300));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Enemy Constructed:Snake" + std::to_string(s->spawnId) + "\nSNAKE: 250.5,300\n"),
              std::string::npos)
        << said;
    ASSERT_EQ(s->segments.size(), 25u);
    EXPECT_EQ(s->segments[0], s->body);
    EXPECT_EQ(Bodies(), bodies + 25);
    EXPECT_EQ(Joints(), joints + 24);
    for (int k = 1; k <= tail_length; ++k) {
        SCOPED_TRACE(k);
        b2Body* d = s->segments[k];
        EXPECT_NEAR(d->GetPosition().x * 40, 250.5, 1e-3);
        EXPECT_NEAR(d->GetPosition().y * 40, 300, 1e-3);
        EXPECT_FLOAT_EQ(d->GetAngle(), k % 2 ? b2_pi : 0.0f);
        EXPECT_FLOAT_EQ(d->GetLinearDamping(), 1.0f);
        // A disc leads to no object: touching it reports a wall-like "nobody".
        EXPECT_EQ(d->GetUserData().pointer, 0u);
        const b2Fixture* f = d->GetFixtureList();
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.2f);
        EXPECT_EQ(f->GetFilterData().categoryBits, category_button);
        EXPECT_EQ(f->GetFilterData().maskBits, 0x9f);
        EXPECT_FALSE(f->IsSensor());
        // Each disc hangs on the one before it.
        const b2JointEdge* e = d->GetJointList();
        bool linked = false;
        for (; e; e = e->next) linked |= e->other == s->segments[k - 1];
        EXPECT_TRUE(linked);
    }
}

// The steering slants the course: 300 toward the player and 150 across, cut to 80.
TEST_F(Snake, ChasesOnASlantedCourse) {
    struct Row {
        double dx, dy; ///< player minus head, screen
        double ax, ay;
    };
    const double k = 80 / std::hypot(300.0, 150.0);
    const Row rows[] = {
        {200, 0, 300 * k, -150 * k},   // straight right: a = 0
        {0, -200, -150 * k, -300 * k}, // straight up the screen: a = 90
        {-200, 0, -300 * k, 150 * k},  // left: a = 180
        {0, 200, 150 * k, 300 * k},    // down: a = 270
    };
    Start();
    objects::base* p = Player();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        auto* s = static_cast<snake*>(Object_Add("snake", 500, 500));
        s->age = 11;
        p->x = s->x + row.dx;
        p->y = s->y + row.dy;
        s->ai();
        EXPECT_NEAR(s->ax, row.ax, 1e-3);
        EXPECT_NEAR(s->ay, row.ay, 1e-3);
        EXPECT_NEAR(std::hypot(s->ax, s->ay), 80, 1e-6);
        EXPECT_EQ(s->angularVelocity, 180);
        s->dead = true;
        Frame();
    }
}

// With nobody to chase it coasts rather than steer by a stale or made-up target.
TEST_F(Snake, WithoutAPlayerItCoasts) {
    kindtest::Mode::withPlayer = false;
    Start();
    auto* s = static_cast<snake*>(Object_Add("snake", 500, 500));
    s->ax = 40;
    s->ay = -30;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(s->ax, 0);
    EXPECT_EQ(s->ay, 0);
    EXPECT_TRUE(std::isfinite(s->x) && std::isfinite(s->y));
}

TEST_F(Snake, SpeedIsCappedAt500) {
    Start();
    auto* s = static_cast<snake*>(Object_Add("snake", 500, 500));
    s->vx = 600;
    s->vy = 800;
    s->ai();
    EXPECT_NEAR(std::hypot(s->vx, s->vy), 500, 1e-3);
}

// Whoever moves the head takes the tail along: every disc lands on the head.
TEST_F(Snake, MovingTheHeadGathersTheTail) {
    Start();
    auto* s = static_cast<snake*>(Object_Add("snake", 300, 300));
    for (int i = 0; i < 40; ++i) Frame();
    s->x = 900;
    s->y = 200;
    s->postProcess();
    for (int k = 1; k <= tail_length; ++k) {
        EXPECT_NEAR(s->segments[k]->GetPosition().x * 40, 900, 1e-3) << k;
        EXPECT_NEAR(s->segments[k]->GetPosition().y * 40, 200, 1e-3) << k;
    }
    // Left alone, the head does not drag the tail about.
    const b2Vec2 before = s->segments[12]->GetPosition();
    s->preProcess();
    s->postProcess();
    EXPECT_EQ(s->segments[12]->GetPosition().x, before.x);
    EXPECT_EQ(s->segments[12]->GetPosition().y, before.y);
}

// The tail stops bullets and shoves the player, and neither hurts the snake or the player.
TEST_F(Snake, TailBlocksBulletsAndNeverKills) {
    Start();
    objects::player* p = Player();
    p->shieldTimer = 0;
    auto* s = static_cast<snake*>(Object_Add("snake", 300, 300));
    objects::base* b = Object_Add("bullet", 100, 100);
    // The deliveries a disc's contact makes: the disc has no object.
    b->onCollision(category_button, nullptr);
    p->onCollision(category_button, nullptr);
    EXPECT_TRUE(b->dead);
    EXPECT_FALSE(s->dead);
    Frame();
    EXPECT_FALSE(ruleset->dying);
    EXPECT_EQ(p->shieldTimer, 0);
}

// Gone whether killed or not: every disc bursts into particles and leaves the world.
TEST_F(Snake, DeletionBurstsAndRemovesTheWholeTail) {
    struct Row {
        int quality;
        bool killed;
        size_t particles; ///< the tail's bursts and the head's own
    };
    const Row rows[] = {{0, false, 25 * 8}, {2, true, 25 * 32}, {1, false, 25 * 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE("quality " + std::to_string(row.quality));
        kindtest::Reset_All();
        Start();
        Video().settings["quality"].AssignNumber(row.quality);
        const int bodies = Bodies(), joints = Joints();
        auto* s = static_cast<snake*>(Object_Add("snake", 300, 300));
        for (int i = 0; i < 20; ++i) Frame();
        splash_list.clear();
        testing::internal::CaptureStdout();
        s->dead = true;
        s->killed = row.killed;
        Object_Delete();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("Enemy Deleted:Snake\n"), std::string::npos);
        EXPECT_EQ(splash_list.size(), row.particles);
        EXPECT_EQ(Bodies(), bodies);
        EXPECT_EQ(Joints(), joints);
        size_t orange = 0;
        for (const splash& sp : splash_list) orange += (sp.color & 0xffffff00) == 0xffaa0000;
        EXPECT_EQ(orange, 24u * (row.particles / 25));
        Video().settings["quality"].AssignNumber(0);
    }
}

// The head is drawn at 270 minus its quantised angle; each disc likewise at its own.
TEST_F(Snake, DrawsHeadAndEveryDisc) {
    Start();
    auto* s = static_cast<snake*>(Object_Add("snake", 300, 300));
    s->angle = 45.7;
    s->segments[3]->SetTransform(s->segments[3]->GetPosition(), 10.5f * b2_pi / 180);
    Video().calls.clear();
    s->onDraw();
    std::vector<testkit::Call> draws = Video().Named("Sprite::Draw");
    ASSERT_EQ(draws.size(), 25u);
    EXPECT_EQ(draws[0].sprite, snake::sprite);
    EXPECT_EQ(draws[0].args[2], 270 - 44);
    EXPECT_EQ(draws[3].sprite, snake::sprite2);
    EXPECT_EQ(draws[3].args[2], 270 - 12);
    EXPECT_EQ(draws[1].args[2], 270 - 180);
    EXPECT_EQ(draws[2].args[2], 270);
}

} // namespace
