// The turret and the bomb frame by frame: aiming, turning and the firing rhythm; arming, spinning
// and the ring of bullets; what their enemy bullets do.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "objects/bomb.h"
#include "objects/enemy_shot.h"
#include "objects/turret.h"
#include "support/kinds.h"
#include "support/reports.h"
#include "support/rgba.h"

namespace {

using objects::turret::turret;

class Shooters : public kindtest::KindsTest {
protected:
    std::vector<objects::base*> Bullets() { return Live("Bullet"); }
    /// The ai calls after which t fired, among its first n.
    std::vector<int> Shots(turret* t, int n) {
        std::vector<int> at;
        for (int call = 1; call <= n; ++call) {
            const size_t before = obj.size();
            t->ai();
            if (obj.size() > before) at.push_back(call);
            // The bullets are no concern here; keep the field small.
            for (size_t i = before; i < obj.size(); ++i) obj[i]->dead = true;
            Object_Delete();
        }
        return at;
    }
};

// The first shot comes in call 92 - r with r = rand() mod 91 drawn at construction, then every 91.
TEST_F(Shooters, TurretFiresOnItsOwnRhythm) {
    kindtest::Mode::withPlayer = false;
    Start();
    for (unsigned seed : {1u, 5u, 77u, 4242u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        game_srand(seed);
        auto* t = static_cast<turret*>(Object_Add("turret", 400, 400));
        const int r = static_cast<int>(0u - t->lastShot);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 90);
        EXPECT_EQ(Shots(t, 92 - r + 182), (std::vector<int>{92 - r, 92 - r + 91, 92 - r + 182}));
        t->dead = true;
    }
    struct Row {
        uint32_t r;
        int first;
    };
    for (const Row& row : {Row{90, 2}, Row{0, 92}}) {
        SCOPED_TRACE("r " + std::to_string(row.r));
        auto* t = static_cast<turret*>(Object_Add("turret", 400, 400));
        t->lastShot = 0u - row.r;
        EXPECT_EQ(Shots(t, row.first + 91), (std::vector<int>{row.first, row.first + 91}));
        t->dead = true;
    }
}

// Along its own heading, counter-clockwise on the screen, from 30 px out, at 200 px/s; an enemy
// bullet. With no target it holds its heading and fires all the same.
TEST_F(Shooters, TurretShootsAlongItsHeading) {
    struct Row {
        double angle;
        double dx, dy, vx, vy;
    };
    const Row rows[] = {
        {0, 30, 0, 200, 0},
        {90, 0, -30, 0, -200},
        {180, -30, 0, -200, 0},
        {270, 0, 30, 0, 200},
        {45, 30 / std::sqrt(2.0), -30 / std::sqrt(2.0), 200 / std::sqrt(2.0), -200 / std::sqrt(2.0)},
    };
    kindtest::Mode::withPlayer = false;
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        auto* t = static_cast<turret*>(Object_Add("turret", 400, 400));
        t->frameCount = 200;
        t->lastShot = 100;
        t->angle = row.angle;
        t->angularVelocity = 45;
        const size_t before = obj.size();
        t->ai();
        ASSERT_EQ(obj.size(), before + 1);
        objects::base* b = obj.back();
        EXPECT_EQ(b->name, "Bullet");
        EXPECT_NEAR(b->x - t->x, row.dx, 1e-3);
        EXPECT_NEAR(b->y - t->y, row.dy, 1e-3);
        EXPECT_NEAR(b->vx, row.vx, 1e-6);
        EXPECT_NEAR(b->vy, row.vy, 1e-6);
        EXPECT_EQ(b->categoryBits, 0xa0);
        EXPECT_EQ(b->maskBits, 0x13f);
        EXPECT_EQ(b->body->GetFixtureList()->GetFilterData().categoryBits, 0xa0);
        EXPECT_EQ(b->body->GetFixtureList()->GetFilterData().maskBits, 0x13f);
        // The body flies at once.
        EXPECT_NEAR(b->body->GetLinearVelocity().x * 40, row.vx, 1e-3);
        EXPECT_NEAR(b->body->GetLinearVelocity().y * 40, row.vy, 1e-3);
        EXPECT_EQ(t->angularVelocity, 0);
        EXPECT_EQ(t->lastShot, 200u);
        t->dead = true;
        b->dead = true;
        Frame();
    }
}

// The turning rule toward the target at 180 degrees per second, the heading kept in [0, 360].
TEST_F(Shooters, TurretTurnsTowardTheTarget) {
    struct Row {
        double angle;  ///< the turret's heading
        double target; ///< the direction of the player, counter-clockwise on the screen
        double spin;
        double after; ///< the heading after the call
    };
    const Row rows[] = {
        {350, 10, 180, 350}, {10, 350, -180, 10},   {100, 200, 180, 100}, {200, 100, -180, 200},
        {45, 45.5, 0, 45},   {-30, 300, -180, 330}, {400, 10, -180, 40},  {725, 10, 180, 5},
    };
    Start();
    objects::base* p = Player();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.angle) + " toward " + std::to_string(row.target));
        auto* t = static_cast<turret*>(Object_Add("turret", 600, 500));
        t->frameCount = 20;
        t->lastShot = 20;
        const double a = row.target * M_PI / 180;
        p->x = t->x + 200 * std::cos(a);
        p->y = t->y - 200 * std::sin(a);
        t->angle = row.angle;
        t->ai();
        EXPECT_EQ(t->angularVelocity, row.spin);
        EXPECT_NEAR(t->angle, row.after, 1e-9);
        t->dead = true;
        Frame();
    }
}

TEST_F(Shooters, TurretDrawsItsBarrelAlongItsHeading) {
    Start();
    auto* t = static_cast<turret*>(Object_Add("turret", 600, 500));
    t->angle = 133;
    Video().calls.clear();
    t->onDraw();
    ASSERT_EQ(Video().Count("Sprite::Draw"), 1u);
    EXPECT_EQ(Video().Named("Sprite::Draw")[0].args[2], 132 - 90);
}

// The generated turret faces up in every quality folder, and the angle its drawing turns that by
// (counter-clockwise on the screen) brings the barrel round to where its shots fly.
TEST_F(Shooters, TurretBarrelPointsWhereItFires) {
    for (const char* quality : {"low", "med", "high", "glow"}) {
        SCOPED_TRACE(quality);
        const std::string path = testkit::Env("PELLDRIFT_BIN") + "/gfx/" + quality + "/turret.png";
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(testkit::SurfaceToRgba(IMG_Load(path.c_str()), w, h, rgba)) << path;
        // The ring is balanced about the middle; the barrel pulls the lit mass its way.
        double mass = 0, right = 0, up = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                const double lit = (p[0] + p[1] + p[2]) * p[3] / 255.0;
                mass += lit;
                right += lit * (x + 0.5 - w / 2.0);
                up += lit * (h / 2.0 - y - 0.5);
            }
        ASSERT_GT(mass, 0);
        EXPECT_GT(up / mass, 1.0);
        EXPECT_NEAR(right / mass, 0, 0.25);
    }
    Start();
    auto* t = static_cast<turret*>(Object_Add("turret", 600, 500));
    for (double heading : {0.0, 30.0, 90.0, 135.0, 181.0, 270.0, 359.0}) {
        SCOPED_TRACE(heading);
        t->angle = heading;
        Video().calls.clear();
        t->onDraw();
        ASSERT_EQ(Video().Count("Sprite::Draw"), 1u);
        const double barrel = 90 + Video().Named("Sprite::Draw")[0].args[2];
        EXPECT_LE(std::fabs(std::remainder(barrel - heading, 360.0)), 2.0);
    }
}

// ---- the bomb ----

TEST_F(Shooters, BombArmsAndSpinsAtTen) {
    Start();
    objects::base* b = Object_Add("bomb", 300, 300);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(b->angularVelocity, 0);
    Frame();
    EXPECT_NEAR(b->angularVelocity, 135, 1e-3);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(b->angularVelocity, 135, 1e-3);
    EXPECT_NEAR(b->vx, 0, 1e-9);
    EXPECT_NEAR(b->vy, 0, 1e-9);
    // Drawn at its quantised angle reduced by its four-fold symmetry, with the sign kept.
    struct Row {
        double angle;
        double drawn;
    };
    for (const Row& row : {Row{0, 0}, Row{97, 6}, Row{181, 0}, Row{-95, -6}, Row{359, 0}}) {
        b->angle = row.angle;
        Video().calls.clear();
        b->onDraw();
        ASSERT_EQ(Video().Count("Sprite::Draw"), 1u);
        EXPECT_EQ(Video().Named("Sprite::Draw")[0].args[2], row.drawn) << row.angle;
    }
}

// A killed bomb scatters eight enemy bullets 30 px out, at 300 px/s, in a fixed order of
// directions; removed any other way it leaves none.
TEST_F(Shooters, KilledBombScattersARingOfEight) {
    struct Spoke {
        int dx, dy;
    };
    const Spoke ring[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    Start();
    objects::base* bomb = Object_Add("bomb", 500, 400);
    const double x = bomb->x, y = bomb->y;
    bomb->killed = bomb->dead = true;
    Audio().calls.clear();
    const size_t before = obj.size();
    Object_Delete();
    ASSERT_EQ(obj.size(), before - 1 + 8);
    std::vector<objects::base*> made(obj.end() - 8, obj.end());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        objects::base* b = made[i];
        const double len = std::hypot(ring[i].dx, ring[i].dy);
        EXPECT_EQ(b->name, "Bullet");
        EXPECT_EQ(b->categoryBits, 0xa0);
        EXPECT_EQ(b->maskBits, 0x13f);
        EXPECT_NEAR(b->x - x, 30 * ring[i].dx / len, 1e-3);
        EXPECT_NEAR(b->y - y, 30 * ring[i].dy / len, 1e-3);
        EXPECT_NEAR(b->vx, 300 * ring[i].dx / len, 1e-9);
        EXPECT_NEAR(b->vy, 300 * ring[i].dy / len, 1e-9);
        EXPECT_NEAR(b->body->GetLinearVelocity().y * 40, 300 * ring[i].dy / len, 1e-3);
    }
    // The fourth flies straight up.
    EXPECT_NEAR(made[3]->vx, 0, 1e-9);
    EXPECT_NEAR(made[3]->vy, -300, 1e-9);
    EXPECT_EQ(Plays("bullet1.wav"), 8u);
    for (objects::base* b : made) b->dead = true;
    Object_Delete();

    Object_Add("bomb", 500, 400)->dead = true;
    Object_Delete();
    EXPECT_TRUE(Bullets().empty());
    Object_Add("bomb", 500, 400);
    bombs = 1;
    ruleset->onBomb();
    Object_Delete();
    EXPECT_TRUE(Bullets().empty());
}

// A bomb or a turret against a wall never puts a shot beyond it: the shots aimed at the wall are
// spent on it, and nothing flies about outside the arena.
TEST_F(Shooters, ShotsNeverStartBeyondAWall) {
    kindtest::Mode::withPlayer = false;
    Start();
    objects::base* bomb = Object_Add("bomb", 16 + 21, 1020 - 21);
    auto* t = static_cast<turret*>(Object_Add("turret", 1360 - 21, 500));
    t->frameCount = 200;
    t->lastShot = 100;
    t->ai(); // facing right, into the wall
    bomb->killed = bomb->dead = true;
    Object_Delete();
    ASSERT_EQ(Bullets().size(), 9u);
    for (objects::base* b : Bullets()) {
        EXPECT_GE(b->x, grid_s);
        EXPECT_LE(b->x, grid_w);
        EXPECT_LE(b->y, grid_h);
    }
    for (int i = 0; i < 10; ++i) Frame();
    // Three spokes of the ring point into each wall, one into the corner; the turret's shot too.
    EXPECT_EQ(Bullets().size(), 3u);
    for (objects::base* b : Bullets()) {
        EXPECT_GE(b->x, grid_s);
        EXPECT_LE(b->y, grid_h);
    }
}

// The chain the chain-reaction mode builds on: a shot bomb's bullet destroys another enemy, and
// only the bomb itself is worth anything.
TEST_F(Shooters, BombBulletsDestroyEnemiesForNothing) {
    Start();
    objects::base* bomb = Object_Add("bomb", 300, 300);
    // In the path of the ring's rightward bullet, and still: a pinwheel drifts only from its tenth frame.
    objects::base* pin = Object_Add("pinwheel", 380, 300);
    const int32_t pin_id = pin->spawnId;
    Frame();
    total_score = 0;
    bomb->killed = bomb->dead = true;
    for (int i = 0; i < 8 && Object_Alive(pin, pin_id); ++i) Frame();
    EXPECT_FALSE(Object_Alive(pin, pin_id));
    Frame(); // the purge that credits it
    EXPECT_EQ(total_score, 500);
}

// An armed bomb, or its bullet, kills the player on touch; a young bomb does not.
TEST_F(Shooters, ArmedBombAndItsBulletsKillThePlayer) {
    struct Row {
        const char* what;
        int age;
        bool kills;
    };
    for (const Row& row : {Row{"bomb", 5, false}, Row{"bomb", 11, true}, Row{"bullet", 0, true}}) {
        SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(row.age));
        kindtest::Reset_All();
        Start();
        objects::player* p = Player();
        p->shieldTimer = 0;
        objects::base* o;
        if (row.what == std::string("bomb")) {
            o = Object_Add("bomb", 300, 300);
            for (int i = 0; i < row.age; ++i) Frame();
        } else {
            o = unitpak::Fire_Enemy_Bullet(300, 300, 300, 0);
        }
        p->shieldTimer = 0;
        p->onCollision(static_cast<short>(o->categoryBits), o);
        EXPECT_EQ(ruleset->dying, row.kills);
    }
}

} // namespace
