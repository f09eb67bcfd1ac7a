// The enemies that split, wrap, fire, burst and trail a tail (splitters, asteroid, snake, turret,
// bomb, vortex) as the rest of the game meets them: their records and construction, the filters of
// their first frames, their stepwise preloading, and how each dies and scores.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "objects/asteroid.h"
#include "objects/bomb.h"
#include "objects/enemy_shot.h"
#include "objects/snake.h"
#include "objects/splitter.h"
#include "objects/turret.h"
#include "objects/vortex.h"
#include "support/kinds.h"

namespace {

using kindtest::KindRow;

class Enemies : public kindtest::KindsTest {
protected:
    /// A fresh game, as SetUp leaves it, for tests that run many cases.
    void Restart() {
        // Reset_All runs first, then both call logs are cleared before Start, so a row's counts
        // and sounds cover only what happens from this new game onward.
        kindtest::Reset_All();
        Video().calls.clear();
        Audio().calls.clear();
        Start();
    }
    /// Runs frames until o's own frame counter reaches n (the turret keeps its own).
    void Age_To(objects::base* o, int n) {
        // The guard stops the loop at 1000 frames, so an object whose counter never reaches n
        // fails the test instead of hanging it.
        for (int guard = 0; guard < 1000; ++guard) {
            int age = o->age;
            // The dynamic_cast gives null for every kind but the turret, which keeps base::age for
            // all the others.
            if (auto* t = dynamic_cast<objects::turret::turret*>(o)) age = static_cast<int>(t->frameCount);
            // The check comes before each frame, so an object already at n runs no further frame.
            if (age >= n) return;
            Frame();
        }
        // FAIL is fatal in gtest and returns from this void helper; it is reached only after all
        // 1000 frames.
        FAIL() << "never aged to " << n;
    }
};

TEST_F(Enemies, EachKindIsMadeByItsId) {
    // Each row goes whole to kindtest::Check_Row. The last value for turret, bomb, vortex and
    // snake (91, 91, 41, 181) equals the number of draws each makes in
    // StepwisePreloadsFinishWhereTheyShould.
    const KindRow rows[] = {
        {"snake",
         "snake",
         "Snake",
         200,
         0x00aa55ff,
         8,
         false,
         0x20,
         0x0f,
         0x20,
         0x1ff,
         true,
         true,
         "2-nerve.wav",
         true,
         {"snake.png", "snake2.png"},
         181},
        {"splitter_small",
         "Small Splitter",
         "Small Splitter",
         50,
         ui_redpink,
         10,
         false,
         0,
         0x1ff,
         0x20,
         0x1ff,
         true,
         true,
         "",
         false,
         {"splitter2.png"},
         40},
        {"asteroid",
         "Asteroid",
         "Asteroid",
         50,
         0xffffffc0,
         31,
         false,
         0x20,
         0,
         0x20,
         0,
         true,
         true,
         "beep1.wav",
         true,
         {"asteroid1.png", "asteroid2.png", "asteroid3.png"},
         270},
        {"splitter",
         "Splitter",
         "Splitter",
         0,
         ui_redpink,
         18,
         false,
         0,
         0x1ff,
         0x20,
         0x1ff,
         true,
         true,
         "sound1.wav",
         true,
         {"splitter.png"},
         40},
        {"turret",
         "Turret",
         "Turret",
         500,
         ui_redorange,
         20,
         false,
         0x20,
         0x0f,
         0x20,
         0x1ff,
         true,
         true,
         "2-bubblingbrew.wav",
         true,
         {"turret.png"},
         91},
        {"vortex",
         "Vortex",
         "Vortex",
         250,
         ui_redorange,
         24,
         false,
         0x20,
         0x0f,
         0x20,
         0x1ff,
         true,
         true,
         "beep2.wav",
         true,
         {"vortex.png"},
         41},
        {"bomb",
         "Bomb",
         "Bomb",
         500,
         ui_redorange,
         20,
         false,
         0x20,
         0x0f,
         0x20,
         0x1ff,
         true,
         true,
         "2-subwooferbomb.wav",
         true,
         {"bomb.png"},
         91},
    };
    // The game is started once, and every row is checked against that same started game.
    Start();
    for (const KindRow& row : rows) kindtest::Check_Row(row);
}

// The fields and the body's filter after the ai call that saw the given age (the turret's own
// frame counter).
TEST_F(Enemies, FiltersOverTheFirstFrames) {
    // The object's own categoryBits and maskBits are listed first, then the filter on the body's
    // first fixture.
    struct Row {
        const char* id;
        int age;
        uint16_t category, mask, body_category, body_mask;
    };
    // Where a filter changes: the splitter's category goes from 0 to 0x20 between ages 10 and 11.
    // The small splitter stays at 0 through 31. The asteroid's mask is 0 up to 29 and 0x90 from
    // 30. For snake, turret and bomb at 9, the object mask 0x0f differs from the body's 0x1ff, and
    // both read 0x1df from 10. The vortex keeps 0x0f through 10 and opens to 0x1ff at 11.
    const Row rows[] = {
        {"splitter", 9, 0, 0x1ff, 0x20, 0x1ff},
        {"splitter", 10, 0, 0x1ff, 0x20, 0x1ff},
        {"splitter", 11, 0x20, 0x1ff, 0x20, 0x1ff},
        {"splitter", 31, 0x20, 0x1ff, 0x20, 0x1ff},
        {"splitter_small", 9, 0, 0x1ff, 0x20, 0x1ff},
        {"splitter_small", 11, 0, 0x1ff, 0x20, 0x1ff},
        {"splitter_small", 31, 0, 0x1ff, 0x20, 0x1ff},
        {"asteroid", 9, 0x20, 0, 0x20, 0},
        {"asteroid", 11, 0x20, 0, 0x20, 0},
        {"asteroid", 29, 0x20, 0, 0x20, 0},
        {"asteroid", 30, 0x20, 0x90, 0x20, 0x90},
        {"asteroid", 31, 0x20, 0x90, 0x20, 0x90},
        {"snake", 9, 0x20, 0x0f, 0x20, 0x1ff},
        {"snake", 10, 0x20, 0x1df, 0x20, 0x1df},
        {"snake", 11, 0x20, 0x1df, 0x20, 0x1df},
        {"snake", 31, 0x20, 0x1df, 0x20, 0x1df},
        {"turret", 9, 0x20, 0x0f, 0x20, 0x1ff},
        {"turret", 10, 0x20, 0x1df, 0x20, 0x1df},
        {"turret", 11, 0x20, 0x1df, 0x20, 0x1df},
        {"turret", 31, 0x20, 0x1df, 0x20, 0x1df},
        {"bomb", 9, 0x20, 0x0f, 0x20, 0x1ff},
        {"bomb", 10, 0x20, 0x1df, 0x20, 0x1df},
        {"bomb", 11, 0x20, 0x1df, 0x20, 0x1df},
        {"bomb", 31, 0x20, 0x1df, 0x20, 0x1df},
        {"vortex", 9, 0x20, 0x0f, 0x20, 0x1ff},
        {"vortex", 10, 0x20, 0x0f, 0x20, 0x1ff},
        {"vortex", 11, 0x20, 0x1ff, 0x20, 0x1ff},
        {"vortex", 31, 0x20, 0x1ff, 0x20, 0x1ff},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " at age " + std::to_string(row.age));
        // Each row gets a fresh game, so the object's counter starts from its construction and no
        // earlier row's objects remain.
        Restart();
        objects::base* o = Object_Add(row.id, 200, 200);
        ASSERT_NE(o, nullptr);
        // Aging to age + 1 means the ai call that saw row.age has run. For example, row age 9
        // stops once the counter reads 10.
        Age_To(o, row.age + 1);
        EXPECT_EQ(o->categoryBits, row.category);
        EXPECT_EQ(o->maskBits, row.mask);
        // Only the first fixture's filter is read.
        const b2Filter& f = o->body->GetFixtureList()->GetFilterData();
        EXPECT_EQ(f.categoryBits, row.body_category);
        EXPECT_EQ(f.maskBits, row.body_mask);
    }
}

// A vortex that something touched while young keeps the walls-only body of that moment until its
// mask opens; then the body follows at once, touched again or not.
TEST_F(Enemies, VortexTouchedYoungOpensItsBodyWhenArmed) {
    Start();
    objects::base* o = Object_Add("vortex", 200, 200);
    Age_To(o, 5);
    // The touch comes at age 5, with a wall category and no other object, while the vortex mask is
    // still 0x0f.
    o->onCollision(category_wall_left, nullptr);
    EXPECT_EQ(o->body->GetFixtureList()->GetFilterData().maskBits, 0x0f);
    // By age 12 the ai call at 11 has opened the mask, as the FiltersOverTheFirstFrames rows show,
    // and the body follows without a second touch.
    Age_To(o, 12);
    EXPECT_EQ(o->body->GetFixtureList()->GetFilterData().maskBits, 0x1ff);
}

// ---- stepwise preloading ----

struct PreloadRow {
    const char* id;
    int last_step;                  ///< the first step that returns true
    std::vector<const char*> files; ///< loaded in this order
    std::vector<int> load_steps;    ///< the step that loads each file
    std::vector<double> angles;     ///< the angles of the draws, in order
    // There is one scale per draw, paired by index with angles.
    std::vector<double> scales;
};

// Range gives n evenly spaced values starting at first. For example, Range(0, 4, 91) runs from 0
// to 360, and Range(1.0, -0.01, 41) runs from 1.0 down to 0.6.
std::vector<double> Range(double first, double step, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i * step);
    return v;
}

// Join returns b appended to a copy of a; neither argument is changed.
std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Enemies, StepwisePreloadsFinishWhereTheyShould) {
    // The snake loads its second image at step 92. Its angles run 0 to 360 for the first image and
    // 4 to 360 for the second, 181 draws in all. The vortex's 41 draws all stay at angle 0 while
    // the scale shrinks from 1.0 to 0.6.
    const PreloadRow rows[] = {
        {"turret", 91, {"turret.png"}, {0}, Range(0, 4, 91), std::vector<double>(91, 1.0)},
        {"bomb", 91, {"bomb.png"}, {0}, Range(0, 4, 91), std::vector<double>(91, 1.0)},
        {"vortex", 41, {"vortex.png"}, {0}, std::vector<double>(41, 0.0), Range(1.0, -0.01, 41)},
        {"snake",
         182,
         {"snake.png", "snake2.png"},
         {0, 92},
         Join(Range(0, 4, 91), Range(4, 4, 90)),
         std::vector<double>(181, 1.0)},
    };
    for (const PreloadRow& row : rows) {
        SCOPED_TRACE(row.id);
        // at() throws std::out_of_range for an id with no registered kind.
        ObjectKindEntry* kind = obj_plugins.at(row.id);
        // The reset first makes sure the preload starts holding no images.
        kind->resetGraphics();
        Video().calls.clear();
        std::vector<int> loads;
        int step = 0;
        // If preload never returns true, step ends at 1000 and the check on last_step fails.
        for (; step < 1000; ++step) {
            const size_t before = Video().Count("LoadSprite");
            const bool done = kind->preload(step);
            // A step counts as a load step only if the LoadSprite count grew during it.
            if (Video().Count("LoadSprite") != before) loads.push_back(step);
            // Breaking here leaves step at the first step that returned true.
            if (done) break;
        }
        EXPECT_EQ(step, row.last_step);
        EXPECT_EQ(loads, row.load_steps);
        std::vector<std::string> files;
        for (const testkit::Call& c : Video().Named("LoadSprite")) files.push_back(c.text);
        std::vector<std::string> want;
        // The expected names are built with Game_GFXDir(f, true), so they compare against the
        // recorded LoadSprite text exactly.
        for (const char* f : row.files) want.push_back(Game_GFXDir(f, true));
        EXPECT_EQ(files, want);
        std::vector<double> angles, scales;
        for (const testkit::Call& c : Video().Named("Sprite::Draw")) {
            auto* s = static_cast<const testkit::RecordingSprite*>(c.sprite);
            // Centred first, then drawn above and left of the window.
            EXPECT_EQ(c.args[0], -s->width);
            EXPECT_EQ(c.args[1], -s->height);
            angles.push_back(c.args[2]);
            scales.push_back(c.args[3]);
        }
        // The size assertion keeps the indexing below within both vectors.
        ASSERT_EQ(angles.size(), row.angles.size());
        for (size_t i = 0; i < angles.size(); ++i) {
            EXPECT_NEAR(angles[i], row.angles[i], 1e-4) << i;
            EXPECT_NEAR(scales[i], row.scales[i], 1e-5) << i;
        }
        // Done means done: a later construction keeps the images.
        in_game = true;
        // Object_Add below runs with in_game set and a world present, starting one only if none
        // exists yet.
        if (!world) Start();
        Video().calls.clear();
        objects::base* o = Object_Add(row.id, 300, 300);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(Video().Count("LoadSprite"), 0u);
        // The object is marked dead and everything is reset, so the next row begins clean.
        o->dead = true;
        kindtest::Reset_All();
    }
}

// A preload started again from step 0 gives back what it held; a draw step that finds its image
// released in between loads it again rather than drawing nothing.
TEST_F(Enemies, PreloadStepsNeitherLeakNorDrawNothing) {
    // These four are the kinds with stepwise preloading.
    for (const char* id : {"turret", "bomb", "vortex", "snake"}) {
        SCOPED_TRACE(id);
        ObjectKindEntry* kind = obj_plugins.at(id);
        kind->resetGraphics();
        // The baseline is taken after the reset, so the expected count is the kind's own images
        // only.
        const int live = Video().live_sprites;
        kind->preload(0);
        kind->preload(0);
        // Two starts from step 0 leave just one more live sprite than the baseline, so the second
        // start gives back what the first held.
        EXPECT_EQ(Video().live_sprites, live + 1);
        kind->resetGraphics();
        EXPECT_EQ(Video().live_sprites, live);
        Video().calls.clear();
        // After the reset, step 5 is a draw step whose image is gone. Exactly one load and one
        // draw show that it reloads and then draws.
        kind->preload(5);
        EXPECT_EQ(Video().Count("LoadSprite"), 1u);
        EXPECT_EQ(Video().Count("Sprite::Draw"), 1u);
        // The image is released again, so the next kind in the loop starts from the same baseline.
        kind->resetGraphics();
    }
}

// One object of each kind is constructed to load every static image. All the images must be
// present before the resets, all must be null after them, and every recorded load must be freed.
TEST_F(Enemies, ResetGraphicsReleasesEveryImage) {
    Start();
    Video().calls.clear();
    for (const char* id : {"snake", "splitter_small", "asteroid", "splitter", "turret", "vortex", "bomb"})
        Object_Add(id, 300, 300)->dead = true;
    using namespace objects;
    EXPECT_TRUE(snake::snake::sprite && snake::snake::sprite2 && asteroid::sprites[0] && asteroid::sprites[1] &&
                asteroid::sprites[2] && splitter::sprite && splitter_small::sprite && turret::turret::sprite &&
                vortex::sprite && bomb::bomb::sprite);
    for (const char* id : {"snake", "splitter_small", "asteroid", "splitter", "turret", "vortex", "bomb"})
        obj_plugins.at(id)->resetGraphics();
    EXPECT_FALSE(snake::snake::sprite || snake::snake::sprite2 || asteroid::sprites[0] || asteroid::sprites[1] ||
                 asteroid::sprites[2] || splitter::sprite || splitter_small::sprite || turret::turret::sprite ||
                 vortex::sprite || bomb::bomb::sprite);
    for (const testkit::Call& c : Video().Named("LoadSprite"))
        EXPECT_TRUE(static_cast<const testkit::RecordingSprite*>(c.sprite)->freed) << c.text;
    // The next one of a kind loads its images again.
    Video().calls.clear();
    Object_Add("asteroid", 300, 300);
    // The asteroid's three images (asteroid1 to asteroid3) are all loaded again.
    EXPECT_EQ(Video().Count("LoadSprite"), 3u);
}

// ---- how they die and score ----

enum class Way { PlayerBullet, EnemyBullet, Bombed, DuringDeath };

const char* Name(Way w) {
    switch (w) {
    case Way::PlayerBullet: return "player bullet";
    case Way::EnemyBullet: return "enemy bullet";
    case Way::Bombed: return "bombed";
    case Way::DuringDeath: return "during the death sequence";
    }
    // This return covers a Way value outside the four named cases.
    return "";
}

struct KillRow {
    const char* id;
    bool young; ///< hit after 5 frames, else after 40
    Way way;
    bool gone;   ///< removed
    bool killed; ///< removed as a kill (the mode counts it down)
    int score;   ///< change of the total
    bool sound;  ///< the death sound played
};

TEST_F(Enemies, KillAndScoreMatrix) {
    // Y and N keep the matrix rows short enough to read as columns.
    const bool Y = true, N = false;
    // Every Bombed row is gone but not killed, scores 0 and plays no sound. No enemy-bullet row
    // changes the score.
    const KillRow rows[] = {
        // A young splitter is not yet an enemy to the score: no sound; it is worth nothing either way.
        {"splitter", Y, Way::PlayerBullet, Y, Y, 0, N},
        {"splitter", N, Way::PlayerBullet, Y, Y, 0, Y},
        {"splitter", Y, Way::EnemyBullet, Y, Y, 0, N},
        {"splitter", N, Way::EnemyBullet, Y, Y, 0, Y},
        {"splitter", N, Way::Bombed, Y, N, 0, N},
        {"splitter", N, Way::DuringDeath, Y, Y, 0, N},
        {"splitter_small", Y, Way::PlayerBullet, Y, Y, 0, N},
        {"splitter_small", N, Way::PlayerBullet, Y, Y, 0, N},
        {"splitter_small", N, Way::EnemyBullet, Y, Y, 0, N},
        {"splitter_small", N, Way::Bombed, Y, N, 0, N},
        {"splitter_small", N, Way::DuringDeath, Y, Y, 0, N},
        // The young asteroid lets everything pass.
        {"asteroid", Y, Way::PlayerBullet, N, N, 0, N},
        {"asteroid", N, Way::PlayerBullet, Y, Y, 50, Y},
        {"asteroid", Y, Way::EnemyBullet, N, N, 0, N},
        {"asteroid", N, Way::EnemyBullet, Y, Y, 0, Y},
        {"asteroid", Y, Way::Bombed, Y, N, 0, N},
        {"asteroid", N, Way::DuringDeath, Y, Y, 0, N},
        {"snake", Y, Way::PlayerBullet, Y, Y, 200, Y},
        {"snake", N, Way::PlayerBullet, Y, Y, 200, Y},
        {"snake", Y, Way::EnemyBullet, Y, Y, 0, Y},
        {"snake", N, Way::EnemyBullet, Y, Y, 0, Y},
        {"snake", N, Way::Bombed, Y, N, 0, N},
        {"snake", Y, Way::DuringDeath, Y, Y, 0, N},
        {"turret", Y, Way::PlayerBullet, Y, Y, 500, Y},
        {"turret", N, Way::PlayerBullet, Y, Y, 500, Y},
        {"turret", N, Way::EnemyBullet, Y, Y, 0, Y},
        {"turret", N, Way::Bombed, Y, N, 0, N},
        {"turret", N, Way::DuringDeath, Y, Y, 0, N},
        {"bomb", Y, Way::PlayerBullet, Y, Y, 500, Y},
        {"bomb", N, Way::PlayerBullet, Y, Y, 500, Y},
        {"bomb", N, Way::EnemyBullet, Y, Y, 0, Y},
        {"bomb", Y, Way::Bombed, Y, N, 0, N},
        {"bomb", N, Way::DuringDeath, Y, Y, 0, N},
        // The first bullet only wakes a vortex, from whoever it comes.
        {"vortex", Y, Way::PlayerBullet, N, N, 0, N},
        {"vortex", N, Way::PlayerBullet, N, N, 0, N},
        {"vortex", N, Way::EnemyBullet, N, N, 0, N},
        {"vortex", N, Way::Bombed, Y, N, 0, N},
        {"vortex", N, Way::DuringDeath, N, N, 0, N},
    };
    for (const KillRow& row : rows) {
        SCOPED_TRACE(std::string(row.id) + (row.young ? " young, " : " armed, ") + Name(row.way));
        Restart();
        // A known base of 1000 makes row.score the exact change in total_score.
        total_score = 1000;
        // The death sequence begins before the spawn, so in DuringDeath rows the object exists
        // only within it.
        if (row.way == Way::DuringDeath) ruleset->onDeath();
        objects::base* o = ruleset->spawn(row.id, 300, 300);
        ASSERT_NE(o, nullptr);
        // The id from spawn time is kept so that Object_Alive can later tell whether this same
        // object survives.
        const int32_t id = o->spawnId;
        Age_To(o, row.young ? 5 : 40);
        // Held still where the shot will meet it, from the side away from a snake's tail.
        o->vx = o->vy = o->angularVelocity = 0;
        o->postProcess();
        // By default the shot starts radius + 14 units to the left of the target and moves at 600
        // toward +x, into it.
        double ux = -1, uy = 0;
        if (auto* s = dynamic_cast<objects::snake::snake*>(o)) {
            double tx = 0, ty = 0;
            // The loop skips segment 0 and sums each later segment's position scaled by 40.0 /
            // tail_length.
            for (size_t i = 1; i < s->segments.size(); ++i) {
                tx += s->segments[i]->GetPosition().x * 40.0 / objects::snake::tail_length;
                ty += s->segments[i]->GetPosition().y * 40.0 / objects::snake::tail_length;
            }
            // A tail still stacked on a head that never moved stands in nobody's way.
            const double len = std::hypot(o->x - tx, o->y - ty);
            // A length of 1 or less keeps the default approach from the left.
            if (len > 1) {
                // (ux, uy) points from the tail point to the head. The shot is placed beyond the
                // head on that side and travels back toward it, away from the tail.
                ux = (o->x - tx) / len;
                uy = (o->y - ty) / len;
            }
        }
        // The count is taken after aging, so only the hit's effect on enemyCount is compared.
        const int32_t counted = ruleset->enemyCount;
        // The audio log is cleared here, so Plays counts only sounds from the hit onward.
        Audio().calls.clear();

        objects::base* shot = nullptr;
        const float sx = static_cast<float>(o->x + ux * (o->radius + 14));
        const float sy = static_cast<float>(o->y + uy * (o->radius + 14));
        if (row.way == Way::EnemyBullet) {
            shot = unitpak::Fire_Enemy_Bullet(sx, sy, -600 * ux, -600 * uy);
        } else if (row.way == Way::Bombed) {
            bombs = 2;
            ruleset->onBomb();
        } else {
            // The player bullet is given the same velocity, and postProcess is called on it just
            // as on the target.
            shot = Object_Add("bullet", sx, sy);
            shot->vx = -600 * ux;
            shot->vy = -600 * uy;
            shot->postProcess();
        }
        // The six frames give the shot or the bomb time to reach the target and resolve.
        for (int i = 0; i < 6; ++i) Frame();

        EXPECT_EQ(!Object_Alive(o, id), row.gone);
        // The count drops by one only for a kill. An object that is gone but not killed leaves
        // enemyCount unchanged.
        EXPECT_EQ(ruleset->enemyCount, counted - (row.killed ? 1 : 0));
        EXPECT_EQ(total_score, 1000 + row.score);
        // tollen29.wav is the sound counted as the death sound.
        EXPECT_EQ(Plays("tollen29.wav"), row.sound ? 1u : 0u);
        // Comparing against std::string compares the id's text rather than pointers. Every
        // non-bomb vortex row must end active, with no object named Bullet left in obj.
        if (row.id == std::string("vortex") && row.way != Way::Bombed) {
            EXPECT_TRUE(static_cast<objects::vortex*>(o)->active);
            for (objects::base* b : obj) EXPECT_NE(b->name, "Bullet") << "the bullet is spent";
        }
    }
}

} // namespace
