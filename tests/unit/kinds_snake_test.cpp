// The snake frame by frame: its tail of jointed discs, the slanted chase, what the tail blocks,
// and how the whole chain goes.
#include <gtest/gtest.h>

#include <algorithm>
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
    /// A game with the ship in the far corner, shielded for now (the head may reach it), and a
    /// snake made at (x, y) to chase it.
    snake* Chasing_Snake(float x, float y) {
        kindtest::Mode::playerX = 1200;
        kindtest::Mode::playerY = 900;
        Start();
        if (!Player()) return nullptr;
        Player()->shieldTimer = 1;
        return static_cast<snake*>(Object_Add("snake", x, y));
    }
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
        EXPECT_FLOAT_EQ(f->GetDensity(), 0.1f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.0f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.025f);
        EXPECT_EQ(d->GetType(), b2_dynamicBody);
        EXPECT_TRUE(d->IsSleepingAllowed());
        EXPECT_TRUE(d->IsAwake());
        EXPECT_FALSE(d->IsFixedRotation());
        EXPECT_FALSE(d->IsBullet());
        EXPECT_TRUE(d->IsEnabled());
        // Each disc hangs on the one before it.
        const b2JointEdge* e = d->GetJointList();
        bool linked = false;
        for (; e; e = e->next) linked |= e->other == s->segments[k - 1];
        EXPECT_TRUE(linked);
    }
}

// Each joint is made at 0.15 m beside the centre of the body before it: left for odd discs, right
// for even ones. All bodies start on the creation point, so each disc hangs 6 px off its anchors
// and the chain can open up to 6 + 23 × 12 + 6 = 288 px.
TEST_F(Snake, JointsHangBesideTheCentres) {
    Start();
    auto* s = static_cast<snake*>(Object_Add("snake", 400, 320));
    ASSERT_EQ(s->segments.size(), 25u);
    for (int k = 1; k <= tail_length; ++k) {
        SCOPED_TRACE(k);
        b2Joint* link = nullptr;
        for (b2JointEdge* e = s->segments[k]->GetJointList(); e; e = e->next)
            if (e->other == s->segments[k - 1]) link = e->joint;
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetBodyA(), s->segments[k - 1]);
        EXPECT_EQ(link->GetBodyB(), s->segments[k]);
        const double want_x = (400 + (k % 2 ? -6 : 6)) / 40.0;
        EXPECT_NEAR(link->GetAnchorA().x, want_x, 1e-5);
        EXPECT_NEAR(link->GetAnchorA().y, 8.0, 1e-5);
        EXPECT_NEAR(link->GetAnchorB().x, want_x, 1e-5);
        EXPECT_NEAR(link->GetAnchorB().y, 8.0, 1e-5);
    }
}

// Dragged after the head, the chain opens out: far beyond the few pixels of a tail pinned to the
// head, never past the length of its links.
TEST_F(Snake, TailUnfoldsBehindTheHead) {
    snake* s = Chasing_Snake(200, 200);
    ASSERT_NE(s, nullptr);
    double farthest = 0;
    for (int i = 0; i < 180; ++i) {
        Frame();
        ASSERT_FALSE(s->dead);
        const b2Vec2 head = s->body->GetPosition();
        b2Vec2 before = head;
        for (int k = 1; k <= tail_length; ++k) {
            const b2Vec2 at = s->segments[k]->GetPosition();
            // Neighbouring centres are at most two half links apart.
            ASSERT_LE((at - before).Length() * 40, 12.5) << "frame " << i << " disc " << k;
            farthest = std::max(farthest, double((at - head).Length() * 40));
            before = at;
        }
    }
    EXPECT_GT(farthest, 100);
    EXPECT_LE(farthest, 295);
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
    s->angle = 30;
    s->postProcess();
    for (int k = 1; k <= tail_length; ++k) {
        EXPECT_NEAR(s->segments[k]->GetPosition().x * 40, 900, 1e-3) << k;
        EXPECT_NEAR(s->segments[k]->GetPosition().y * 40, 200, 1e-3) << k;
        // The head's angle, turned half round for every even disc.
        EXPECT_NEAR(s->segments[k]->GetAngle(), M_PI / 6 + (k % 2 ? 0 : M_PI), 1e-5) << k;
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
    Frame();
    EXPECT_FALSE(ruleset->dying);
    EXPECT_EQ(p->shieldTimer, 0);

    // A shot on the tail's last disc, held away from the head: the world's contact reaches the
    // shot alone, and the snake lives on with nothing scored.
    b2Body* last = s->segments[tail_length];
    last->SetTransform(b2Vec2(500 / 40.0f, 300 / 40.0f), last->GetAngle());
    const int32_t score = total_score;
    objects::base* shot = Object_Add("bullet", 500, 300);
    ASSERT_NE(shot, nullptr);
    Frame();
    EXPECT_TRUE(shot->dead);
    EXPECT_FALSE(s->dead);
    EXPECT_FALSE(s->killed);
    EXPECT_EQ(total_score, score);
}

// A real flight: a shot aimed at the head from beyond the far end of the opened tail meets a disc
// first. The disc takes the shot, the head behind it lives and nothing is scored; the ship pushed
// against the tail is shoved off and lives.
TEST_F(Snake, TailStopsAShotAimedAtTheHead) {
    snake* s = Chasing_Snake(300, 300);
    ASSERT_NE(s, nullptr);
    objects::player* p = Player();
    for (int i = 0; i < 120; ++i) Frame();
    ASSERT_FALSE(s->dead);
    const b2Vec2 head = s->body->GetPosition();
    const b2Vec2 end = s->segments[tail_length]->GetPosition();
    b2Vec2 along = head - end; // from the tail's end to the head
    const double reach = along.Length() * 40;
    ASSERT_GT(reach, 60) << "the tail did not open";
    along.Normalize();

    const int32_t score = total_score;
    const b2Vec2 from = end - 0.75f * along; // 30 px beyond the last disc
    objects::base* b = Object_Add("bullet", from.x * 40, from.y * 40);
    ASSERT_NE(b, nullptr);
    b->vx = 600 * along.x;
    b->vy = 600 * along.y;
    b->postProcess();
    // Kept still for the flight, so the head stays on the line of fire.
    auto hold = [&] {
        s->vx = s->vy = s->ax = s->ay = 0;
        s->angularVelocity = 0;
        s->postProcess();
        for (int k = 1; k <= tail_length; ++k) {
            s->segments[k]->SetLinearVelocity(b2Vec2(0, 0));
            s->segments[k]->SetAngularVelocity(0);
        }
    };
    double flown = 0;
    for (int i = 0; i < 60 && !b->dead && !s->dead; ++i) {
        hold();
        Frame();
        flown = (b2Vec2(b->x / 40, b->y / 40) - from).Length() * 40;
    }
    ASSERT_FALSE(s->dead) << "the shot reached the head";
    EXPECT_TRUE(b->dead) << "the shot flew on";
    EXPECT_LT(flown, reach - 10);
    Frame();
    ASSERT_EQ(Live("Snake").size(), 1u);
    EXPECT_FALSE(s->killed);
    EXPECT_EQ(total_score, score);

    // The ship dropped onto the far end of the tail is shoved clear of it, and lives.
    p->shieldTimer = 0;
    b2Body* last = s->segments[tail_length];
    const b2Vec2 onto = last->GetPosition() - 0.15f * along;
    p->x = onto.x * 40;
    p->y = onto.y * 40;
    p->vx = p->vy = 0;
    p->postProcess();
    const int8_t lives_before = lives;
    for (int i = 0; i < 10; ++i) {
        hold();
        Frame();
    }
    EXPECT_FALSE(ruleset->dying);
    EXPECT_EQ(lives, lives_before);
    EXPECT_EQ(p->shieldTimer, 0);
    // Clear: the disc's radius of 8 and at least the 10 px from the ship's centre to its hull.
    EXPECT_GT((b2Vec2(p->x / 40, p->y / 40) - last->GetPosition()).Length() * 40, 16) << "the ship sits in the tail";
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

// A disc is drawn while its circle of 8 px reaches into the view: 5 px past the right edge it
// still shows, 10 px past it it does not.
TEST_F(Snake, DiscsAreDrawnWhileTheyReachIntoTheView) {
    Start();
    auto* s = static_cast<snake*>(Object_Add("snake", 300, 300));
    Frame();
    const int edge = camera_rxmax;
    s->segments[3]->SetTransform(b2Vec2((edge + 5) / 40.0f, 12.5f), 0);
    s->segments[4]->SetTransform(b2Vec2((edge + 10) / 40.0f, 12.5f), 0);
    Video().calls.clear();
    s->onDraw();
    std::vector<int> xs;
    for (const testkit::Call& c : Video().Named("Sprite::Draw"))
        if (c.sprite == snake::sprite2) xs.push_back(static_cast<int>(c.args[0]));
    EXPECT_EQ(xs.size(), 23u);
    EXPECT_NE(std::find(xs.begin(), xs.end(), edge + 5 - camera_rxmin), xs.end());
    EXPECT_EQ(std::find(xs.begin(), xs.end(), edge + 10 - camera_rxmin), xs.end());
}

} // namespace
