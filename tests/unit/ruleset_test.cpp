// The mode base's default rules in running games of the test mode: the death sequence and its
// timing, the lethal touch, the bomb, scoring, the spawn functions and the target query.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "plugins/testpak/fixture.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

using testpak::Dump;
using testpak::Events;
using testpak::Has;

// Adds helpers over the game fixture that read the recording audio core and set up a player who is
// hit in the first frame.
class Ruleset : public testpak::GameTest {
protected:
    // Plays sounds by file name, in order.
    std::vector<std::string> Played() {
        // Collects the text of every recorded Sound::Play call in order, so a test can compare
        // exactly which sounds played and how often.
        std::vector<std::string> files;
        for (const testkit::Call& c : engine.audio.Named("Sound::Play")) files.push_back(c.text);
        return files;
    }
    // True when any LoadSound call named this file; a loaded sound need not have played.
    bool Loaded(const std::string& file) {
        for (const testkit::Call& c : engine.audio.Named("LoadSound"))
            if (c.text == file) return true;
        return false;
    }
    // A game whose player is vulnerable and is touched by an enemy in its first frame.
    std::string Start_With_Lethal_Touch() {
        std::string e;
        // shieldCounts is turned off and the shield timer is zeroed in onInit before the first
        // frame; the hit event checked below confirms that the touch happened.
        ctl->shieldCounts = false;
        // onInit runs during the Frame call below, while e is still alive; the enemy is placed 5
        // px right of the grid centre, and its tag is kept so later events can be matched to it.
        ctl->onInit = [&e](testpak::mode& m) {
            objects::As_Player(players[0])->shieldTimer = 0;
            e = testpak::As_Probe(m.spawn("tp_enemy", grid_w / 2 + 5, grid_h / 2))->tag;
        };
        Events first = Frame();
        // 32 is 0x20, the category that the TouchesThatDoNotKill table treats as an enemy's; the
        // event shows that the bodies touched in that frame.
        EXPECT_TRUE(Has(first, "hit:player:32:" + e)) << Dump(first);
        return e;
    }
};

// Lives before the touch, lives expected right after it, and whether the sequence ends in a
// respawn rather than a game over.
struct DeathCase {
    int startLives;
    int livesAfter;
    bool respawns;
};

// Lets gtest print a failing parameter as readable text.
void PrintTo(const DeathCase& c, std::ostream* os) {
    *os << c.startLives << " lives, " << c.livesAfter << " after the hit, " << (c.respawns ? "respawn" : "game over");
}

class Death : public Ruleset, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(Death, RunsItsSequenceToRespawnOrGameOver) {
    const DeathCase& c = GetParam();
    // Lives are an int8_t, so 127 is the top of the range; the 0 and -3 cases start at or below
    // zero.
    ctl->startLives = static_cast<int8_t>(c.startLives);
    std::string e = Start_With_Lethal_Touch();
    // Frame F: the touch began the sequence after the mode's main had run.
    ASSERT_TRUE(ruleset->dying);
    // The touch takes a life at once and never goes below zero: the 0 and -3 cases both expect 0.
    EXPECT_EQ(lives, c.livesAfter);
    // -1 marks the player as already dead, and a further touch then starts no second sequence, as
    // the 'already dead' case of TouchesThatDoNotKill shows.
    EXPECT_EQ(Player()->shieldTimer, -1);
    // The enemy spawned through m.spawn is counted and is still present in frame F; it is removed
    // at the next frame.
    EXPECT_EQ(ruleset->enemyCount, 1);
    // Sounds are stopped exactly once, with argument 0, whichever way the sequence ends.
    EXPECT_EQ(engine.audio.Count("StopSounds"), 1u);
    EXPECT_EQ(engine.audio.Named("StopSounds")[0].args, std::vector<double>{0});
    // Both sounds are loaded in every case; only the choice of which one plays depends on the
    // lives left.
    EXPECT_TRUE(Loaded("gameover.wav"));
    EXPECT_TRUE(Loaded("player-die.wav"));
    // With lives left, only the die sound plays and the music goes on; on a game over, only the
    // game-over sound plays and the music is stopped with argument 0.
    if (c.respawns) {
        EXPECT_EQ(Played(), std::vector<std::string>{"player-die.wav"});
        EXPECT_EQ(engine.audio.Count("StopMusic"), 0u);
    } else {
        EXPECT_EQ(Played(), std::vector<std::string>{"gameover.wav"});
        ASSERT_EQ(engine.audio.Count("StopMusic"), 1u);
        EXPECT_EQ(engine.audio.Named("StopMusic")[0].args, std::vector<double>{0});
    }
    // game_counter must stay frozen for the whole sequence, and it is checked against this value
    // in each frame.
    const int counter = game_counter;

    // The field is cleared without score, and purged at the next frame.
    Events next = Frame();
    EXPECT_TRUE(Has(next, "delete:" + e));
    // No score is added: deletions while dying are worth nothing, matching the 'counted enemy
    // while dying' case of ScoringOfDeletedObjects.
    EXPECT_EQ(total_score, 0);

    // Frame F+1 has already run, and frames F+2 to F+end-1 must still be dying and in game. For a
    // respawn that is F+2 to F+119, with F+120 ending the sequence; a game over comes at F+101.
    const int end = c.respawns ? 120 : 101;
    for (int k = 2; k < end; ++k) {
        Frame();
        ASSERT_TRUE(in_game) << "frame F+" << k;
        ASSERT_TRUE(ruleset->dying) << "frame F+" << k;
        ASSERT_EQ(game_counter, counter) << "frame F+" << k;
    }
    Frame(); // F + end
    // After a respawn the player is back at the grid centre with shield 1, no counted enemies
    // remain, and the lost life is not given back.
    if (c.respawns) {
        EXPECT_FALSE(ruleset->dying);
        EXPECT_EQ(Player()->shieldTimer, 1);
        EXPECT_EQ(Player()->x, grid_w / 2);
        EXPECT_EQ(Player()->y, grid_h / 2);
        EXPECT_EQ(ruleset->enemyCount, 0);
        EXPECT_EQ(lives, c.livesAfter);
        // The counter moves again only one frame after the respawn. The physics body, measured in
        // units of 40 px, was moved together with the player.
        Frame();
        EXPECT_EQ(game_counter, counter + 1);
        EXPECT_NEAR(Player()->body->GetPosition().x * 40, grid_w / 2, 0.5);
    } else {
        // A game over leaves the game: the world pointer is null, every object is gone and lives
        // end at 0.
        EXPECT_FALSE(in_game);
        EXPECT_EQ(world, nullptr);
        EXPECT_TRUE(obj.empty());
        EXPECT_EQ(lives, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lives, Death,
                         ::testing::Values(DeathCase{3, 2, true}, DeathCase{127, 126, true}, DeathCase{1, 0, false},
                                           DeathCase{0, 0, false}, DeathCase{-3, 0, false}),
                         [](const ::testing::TestParamInfo<DeathCase>& info) {
                             // gtest names allow only letters, digits and underscores, so -3
                             // becomes LivesMinus3 and 3 becomes Lives3.
                             return "Lives" + std::string(info.param.startLives < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(info.param.startLives));
                         });

// Calls onPlayerCollision directly with each combination. Only an enemy or an enemy bullet whose
// mask includes the player, meeting an unshielded living player, takes a life.
TEST_F(Ruleset, TouchesThatDoNotKill) {
    struct Case {
        const char* name;
        int16_t shield;
        short category;
        const char* otherKind; // null: a wall
        uint16_t otherMask;
        bool kills;
    };
    const Case cases[] = {
        {"enemy", 0, 0x20, "tp_enemy", 0x1ff, true},
        {"enemy bullet", 0, 0xa0, "tp_bullet", 0x13f, true},
        {"shielded", 5, 0x20, "tp_enemy", 0x1ff, false},
        {"already dead", -1, 0x20, "tp_enemy", 0x1ff, false},
        {"mask lacks the player", 0, 0x20, "tp_enemy", 0x0f, false},
        {"player bullet", 0, 0x80, "tp_bullet", 0x12f, false},
        {"button", 0, 0x100, "tp_button", 0x1f, false},
        {"wall", 0, 0x01, nullptr, 0, false},
        {"enemy category without an object", 0, 0x20, nullptr, 0, false},
    };
    // One frame runs first so that the player and the world exist.
    Frame();
    for (const Case& c : cases) {
        // With no kind given, the other object is null, as for a wall or for a category without an
        // object.
        objects::base* other = c.otherKind ? Object_Add(c.otherKind, 100, 100) : nullptr;
        if (other) other->maskBits = c.otherMask;
        Player()->shieldTimer = c.shield;
        // Dying and lives are reset for each case, so the cases do not depend on one another.
        ruleset->dying = false;
        lives = 3;
        ruleset->onPlayerCollision(c.category, other);
        EXPECT_EQ(ruleset->dying, c.kills) << c.name;
        EXPECT_EQ(lives, c.kills ? 2 : 3) << c.name;
    }
}

// tp_harmless is added 5 px right of the centre, like the lethal enemy. The touch is still
// reported with category 32, but it costs no life.
TEST_F(Ruleset, AYoungEnemyTouchingThePlayerDoesNotKill) {
    std::string e;
    ctl->shieldCounts = false;
    ctl->onInit = [&e](testpak::mode&) {
        objects::As_Player(players[0])->shieldTimer = 0;
        e = testpak::As_Probe(Object_Add("tp_harmless", grid_w / 2 + 5, grid_h / 2))->tag;
    };
    Events first = Frame();
    // The bodies touch; the mask field says the enemy cannot hurt yet.
    EXPECT_TRUE(Has(first, "hit:player:32:" + e)) << Dump(first);
    EXPECT_FALSE(ruleset->dying);
    EXPECT_EQ(lives, 3);
}

TEST_F(Ruleset, TheBombPushesTheGridAwayFromThePlayerAndClearsTheField) {
    // The player starts at 400,400 with two bombs; four kinds are spawned at x 900 to 1200 along y
    // 700, and one tp_big is spawned through the mode's spawn.
    ctl->startBombs = 2;
    ctl->playerX = 400;
    ctl->playerY = 400;
    controls[0]["bomb"].AssignString("keyboard.b");
    std::vector<std::string> tags;
    ctl->onInit = [&](testpak::mode& m) {
        float x = 900;
        for (const char* id : {"tp_enemy", "tp_bullet", "tp_button", "tp_splitter"}) {
            tags.push_back(Spawn(id, x, 700));
            x += 100;
        }
        m.spawn("tp_big", 200, 800);
    };
    Frame();
    // The grid has 87 by 65 nodes, and the node indices below rely on this.
    ASSERT_EQ(grid_x, 87);
    ASSERT_EQ(grid_y, 65);
    engine.input.Press("keyboard.b", engine.input.frame);
    Events events = Frame();
    ASSERT_TRUE(Has(events, "bomb"));
    // The bomb used one of the two. Every object except the player is marked dead and none is
    // marked killed, so no score follows.
    EXPECT_EQ(bombs, 1);
    for (objects::base* o : obj) EXPECT_EQ(o->dead, o != players[0]) << o->name;
    for (objects::base* o : obj) EXPECT_FALSE(o->killed);

    struct Node {
        int i, j;
        short dx, dy, dz;
    };
    // The expected pushes match 10000 divided by the node's distance from the player in px,
    // truncated, with nodes 16 px apart: 16 px gives 625, 22.6 px gives 441, and a distance held
    // at 10 gives 1000. x and y take the sign of the direction, and z is always negative.
    const Node nodes[] = {
        {25, 25, 1000, 1000, -1000}, // on the player: the distance is held at 10 px
        {26, 25, 625, 625, -625},    // 16 px to the right: dy = 0 counts as positive
        {24, 24, -441, -441, -441},  // 22.6 px up and left
        {2, 2, -19, -19, -19},
        {84, 62, 8, 8, -8}, // the last inner node each way
        {1, 1, 0, 0, 0},    // the fixed border is left alone
        {85, 30, 0, 0, 0},
        {40, 63, 0, 0, 0},
    };
    for (const Node& n : nodes) {
        Matrix<short>& g = *grid;
        EXPECT_EQ(g(n.i, n.j, off_x), n.dx) << n.i << "," << n.j;
        EXPECT_EQ(g(n.i, n.j, off_y), n.dy) << n.i << "," << n.j;
        EXPECT_EQ(g(n.i, n.j, off_z), n.dz) << n.i << "," << n.j;
        // Every inner node in the table has a nonzero z push, so that value stands for being
        // inner; those nodes are flagged moving, with phase 0.
        bool inner = n.dz != 0;
        EXPECT_EQ((g(n.i, n.j, flags) & GRID_MOVING) != 0, inner) << n.i << "," << n.j;
        if (inner) {
            EXPECT_EQ(g(n.i, n.j, phase), 0);
        }
    }
    EXPECT_EQ(total_score, 0);

    // The field is gone at the next frame; the player stays.
    Frame();
    // Objects marked dead are purged at this frame, which leaves only the player.
    ASSERT_EQ(obj.size(), 1u);
    EXPECT_EQ(obj[0], players[0]);
}

// The bomb input is still seen, but with no bombs left nothing dies and every grid value stays
// identical.
TEST_F(Ruleset, NoBombLeftChangesNothing) {
    ctl->startBombs = 0;
    controls[0]["bomb"].AssignString("keyboard.b");
    std::string e;
    ctl->onInit = [&](testpak::mode&) { e = Spawn("tp_enemy", 900, 700); };
    Frame();
    // Snapshots the whole grid array, sizeX * sizeY * sizeZ shorts, for an element-wise
    // comparison.
    std::vector<short> before(grid->data, grid->data + grid->sizeX * grid->sizeY * grid->sizeZ);
    engine.input.Press("keyboard.b", engine.input.frame);
    Events events = Frame();
    ASSERT_TRUE(Has(events, "bomb"));
    EXPECT_EQ(bombs, 0);
    for (objects::base* o : obj) EXPECT_FALSE(o->dead);
    std::vector<short> after(grid->data, grid->data + grid->sizeX * grid->sizeY * grid->sizeZ);
    EXPECT_TRUE(before == after);
}

// Calls onObjectDelete directly. Only the enemy (0x20) and enemy bullet (0xa0) categories score
// 10, and only while not dying; any counted object lowers enemyCount by one, whether it scores or
// not.
TEST_F(Ruleset, ScoringOfDeletedObjects) {
    Frame();
    struct Case {
        const char* name;
        uint16_t category;
        bool counted, dying;
        int score, enemyCount;
    };
    const Case cases[] = {
        {"counted enemy", 0x20, true, false, 10, -1},
        {"uncounted enemy", 0x20, false, false, 10, 0},
        {"enemy bullet", 0xa0, false, false, 10, 0},
        {"counted enemy while dying", 0x20, true, true, 0, -1},
        // Not scored, but a counted object that is destroyed is no longer there to wait for.
        {"young enemy (category 0)", 0x00, true, false, 0, -1},
        {"uncounted young enemy", 0x00, false, false, 0, 0},
        {"counted player bullet", 0x80, true, false, 0, -1},
    };
    for (const Case& c : cases) {
        objects::base* o = Object_Add("tp_enemy", 100, 100);
        o->categoryBits = c.category;
        o->counted = c.counted;
        // Score, count and dying are reset for each case, so an expected count of -1 shows a
        // single decrement.
        total_score = 0;
        ruleset->enemyCount = 0;
        ruleset->dying = c.dying;
        ruleset->onObjectDelete(o);
        EXPECT_EQ(total_score, c.score) << c.name;
        EXPECT_EQ(ruleset->enemyCount, c.enemyCount) << c.name;
    }
    ruleset->dying = false;
    // A null object is passed, and it must be tolerated.
    ruleset->onObjectDelete(nullptr);

    // The score saturates instead of wrapping.
    objects::base* o = Object_Add("tp_enemy", 100, 100);
    // Adding the 10 points to INT32_MAX - 5 would overflow, so the total stops at INT32_MAX.
    total_score = INT32_MAX - 5;
    ruleset->onObjectDelete(o);
    EXPECT_EQ(total_score, INT32_MAX);
}

// A bullet 30 px right of an enemy spawned by the mode moves left at 600. Within ten frames the
// physics contact must remove the enemy and credit the same 10 points as a direct delete.
TEST_F(Ruleset, AKillThroughTheFrameCreditsTheMode) {
    std::string e;
    ctl->onInit = [&](testpak::mode& m) {
        e = testpak::As_Probe(m.spawn("tp_enemy", 300, 300))->tag;
        objects::base* b = Object_Add("tp_bullet", 330, 300);
        b->vx = -600;
        b->postProcess();
    };
    Frame();
    for (int k = 0; k < 10 && ruleset->enemyCount > 0; ++k) Frame();
    EXPECT_EQ(ruleset->enemyCount, 0);
    EXPECT_EQ(total_score, 10);
}

// The table shows tp_big clamped into x 36..1340 and y 36..1000: -50 becomes 36, 2000 becomes 1340
// and 1015 becomes 1000, while points inside the range stay where they are.
TEST_F(Ruleset, SpawnClampsIntoTheWalls) {
    Frame();
    struct Case {
        int x, y;
        double wantX, wantY;
    };
    const Case cases[] = {
        {5, 5, 36, 36}, {2000, 2000, 1340, 1000}, {100, 100, 100, 100}, {-50, 500, 36, 500}, {700, 1015, 700, 1000},
    };
    for (const Case& c : cases) {
        int before = ruleset->enemyCount;
        objects::base* o = ruleset->spawn("tp_big", c.x, c.y);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(o->y, c.wantY) << c.x << "," << c.y;
        // The body is placed at the clamped point too, measured in units of 40 px.
        EXPECT_NEAR(o->body->GetPosition().x * 40, c.wantX, 1e-3);
        EXPECT_NEAR(o->body->GetPosition().y * 40, c.wantY, 1e-3);
        // Every spawned object is counted and raises enemyCount by one.
        EXPECT_TRUE(o->counted);
        EXPECT_EQ(ruleset->enemyCount, before + 1);
    }
    // Spawns asked for at 0,0 are only checked to land inside the same bounds.
    for (int k = 0; k < 20; ++k) {
        objects::base* o = ruleset->spawn("tp_big", 0, 0);
        ASSERT_NE(o, nullptr);
        EXPECT_GE(o->x, 36);
        EXPECT_LE(o->x, 1340);
        EXPECT_GE(o->y, 36);
        EXPECT_LE(o->y, 1000);
    }
    int before = ruleset->enemyCount;
    size_t count = obj.size();
    // An unknown kind gives null from both functions and changes nothing; it must not leave an
    // entry for the name in obj_plugins either.
    EXPECT_EQ(ruleset->spawn("no_such_kind", 100, 100), nullptr);
    EXPECT_EQ(ruleset->rand_spawn("no_such_kind"), nullptr);
    EXPECT_EQ(ruleset->enemyCount, before);
    EXPECT_EQ(obj.size(), count);
    EXPECT_EQ(obj_plugins.count("no_such_kind"), 0u);
}

// Whether the squares of half-size a about p and b about q overlap.
bool Boxes_Overlap(double px, double py, double a, double qx, double qy, double b) {
    // The comparison is strict, so boxes whose edges just meet do not overlap; for example,
    // centres 10 apart with half-sizes 5 and 5 do not overlap.
    return std::abs(px - qx) < a + b && std::abs(py - qy) < a + b;
}

// Seeded with 7, 200 random spawns of tp_big must keep a box of half-size twice their radius
// inside the walls and clear of the player and of every bullet and button, with no report written.
TEST_F(Ruleset, RandomSpawnsKeepClearOfWallsPlayersBulletsAndButtons) {
    struct Blocker {
        double x, y, r;
    };
    std::vector<Blocker> blockers;
    ctl->onInit = [&](testpak::mode&) {
        blockers.push_back({grid_w / 2.0, grid_h / 2.0, 20});
        for (int i = 0; i < 12; ++i) {
            // Twelve blockers lie across x 100..1200, with y cycling through 200..400; the odd
            // ones are bullets with half-size 3 and the even ones buttons with half-size 12.
            double x = 100 + 100 * i, y = 200 + 50 * (i % 5);
            Object_Add(i % 2 ? "tp_bullet" : "tp_button", static_cast<float>(x), static_cast<float>(y));
            blockers.push_back({x, y, i % 2 ? 3.0 : 12.0});
        }
    };
    Frame();
    testkit::ReportCapture reports;
    game_srand(7);
    std::vector<objects::base*> spawned;
    for (int k = 0; k < 200; ++k) spawned.push_back(ruleset->rand_spawn("tp_big"));
    EXPECT_TRUE(reports.lines.empty());
    bool stacked = false;
    for (size_t k = 0; k < spawned.size(); ++k) {
        objects::base* o = spawned[k];
        ASSERT_NE(o, nullptr);
        const double r = o->radius, reach = 2 * r;
        EXPECT_GT(o->x - reach, grid_s);
        EXPECT_GT(o->y - reach, grid_s);
        EXPECT_LT(o->x + reach, grid_w);
        EXPECT_LT(o->y + reach, grid_h);
        for (const Blocker& b : blockers)
            EXPECT_FALSE(Boxes_Overlap(o->x, o->y, reach, b.x, b.y, b.r)) << o->x << "," << o->y;
        for (size_t j = 0; j < k; ++j)
            stacked = stacked || Boxes_Overlap(o->x, o->y, r, spawned[j]->x, spawned[j]->y, r);
    }
    // Enemies do not keep each other away.
    EXPECT_TRUE(stacked);
    // Each of the 200 spawns is counted once.
    EXPECT_EQ(ruleset->enemyCount, 200);
}

TEST_F(Ruleset, ARandomSpawnWithNoRoomReportsAndStillPlaces) {
    const std::string report =
        Error_Text("../src/game/../rulesets/base", "objects::base* rulesets::base::rand_spawn(std::string)", 165,
                   "Unable to find suitable spawn point after 100 tries.");
    // 100 by 100: every candidate's box reaches a wall. 48 by 48: no cell is accessible at all, and
    // the search must still end.
    for (int16_t size : {100, 48}) {
        // Each size starts from a fresh game and engine, so enemyCount begins at 0, and in_game
        // must be set again before the frame.
        testpak::Reset_Game(ctl);
        testpak::Prepare_Engine(engine);
        ctl->gridW = ctl->gridH = size;
        in_game = true;
        Frame();
        testkit::ReportCapture reports;
        objects::base* o = ruleset->rand_spawn("tp_big");
        ASSERT_NE(o, nullptr) << size;
        ASSERT_EQ(reports.lines.size(), 1u) << size;
        EXPECT_EQ(reports.lines[0], report);
        EXPECT_TRUE(std::isfinite(o->x));
        EXPECT_GE(o->x, 20);
        EXPECT_LE(o->x, size - 20);
        EXPECT_EQ(ruleset->enemyCount, 1);
    }
}

// getTarget gives the player in slot 0, and null once that player is deleted. After that,
// collisions and the bomb do nothing, while onDeath still runs its sequence, which ends within 125
// frames with the game still on because lives remain.
TEST_F(Ruleset, WithoutAPlayerTheRulesSkipTheSlot) {
    ctl->startBombs = 2;
    Frame();
    EXPECT_EQ(ruleset->getTarget(), players[0]);

    Object_Delete(players[0]);
    EXPECT_EQ(players[0], nullptr);
    EXPECT_EQ(ruleset->getTarget(), nullptr);
    objects::base* e = Object_Add("tp_enemy", 300, 300);
    ruleset->onPlayerCollision(0x20, e);
    EXPECT_FALSE(ruleset->dying);
    ruleset->onBomb();
    EXPECT_EQ(bombs, 2);
    ruleset->onDeath();
    EXPECT_TRUE(ruleset->dying);
    for (int k = 0; k < 125 && ruleset->dying; ++k) Frame();
    EXPECT_FALSE(ruleset->dying);
    EXPECT_TRUE(in_game);
}

// With the audio core null, onDeath still starts the sequence and takes a life; the core is
// restored before the assertions.
TEST_F(Ruleset, ADeathWithoutSoundStillRuns) {
    Frame();
    Vorpane::Audio::Base::Core* audio = game.audioCore;
    game.audioCore = nullptr;
    ruleset->onDeath();
    game.audioCore = audio;
    EXPECT_TRUE(ruleset->dying);
    EXPECT_EQ(lives, 2);
}

// addLives clamps to 127, the top of the int8_t range, and to 0 below: 126+5 gives 127, 2-5 gives
// 0 and -3+1 gives 0.
TEST_F(Ruleset, AddedLivesSaturate) {
    struct Case {
        int before, add, after;
    };
    for (const Case& c :
         {Case{3, 2, 5}, Case{126, 5, 127}, Case{127, 1, 127}, Case{100, 1000, 127}, Case{2, -5, 0}, Case{-3, 1, 0}}) {
        lives = static_cast<int8_t>(c.before);
        rulesets::base::addLives(c.add);
        EXPECT_EQ(lives, c.after) << c.before << " + " << c.add;
    }
}

} // namespace
