// The six game modes' own rules, driven frame by frame on the recording engine with stand-in
// kinds that keep still, so that every place and count a mode decides can be read back exactly.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "game/vexa.h"
#include "plugins/modekinds/load.h"
#include "plugins/modekinds/modekinds.h"
#include "rulesets/asteroids.h"
#include "rulesets/chainreaction.h"
#include "rulesets/default.h"
#include "rulesets/maze.h"
#include "rulesets/physics.h"
#include "rulesets/survival.h"
#include "support/recording.h"

namespace {

using rulesets::def;
using rulesets_chainreaction::chainreaction;
using rulesets_maze::maze;
using rulesets_physics::physics;
using rulesets_survival::survival;

// The modes of this test's own copy, filed under the game's ids next to the stand-in kinds.
void Register_Modes() {
    static plugin_def defs[6];
    const std::pair<const char*, rulesets::base* (*)()> modes[6] = {{"default", rulesets::Create_Default},
                                                                    {"maze", maze::create},
                                                                    {"physics", physics::create},
                                                                    {"survival", survival::create},
                                                                    {"chainreaction", chainreaction::create},
                                                                    {"asteroids", asteroids_pinfo::Create}};
    for (int i = 0; i < 6; ++i) {
        defs[i].kind = plugin_kind_ruleset;
        defs[i].name = modes[i].first;
        defs[i].createRuleset = modes[i].second;
        Plugin_Process(&defs[i]);
    }
}

// The entries of a list from a position on.
std::vector<std::string> Since(const std::vector<std::string>& all, size_t from) {
    return std::vector<std::string>(all.begin() + std::min(from, all.size()), all.end());
}

class Modes : public testing::Test {
protected:
    void SetUp() override {
        const auto& l = modekinds_test::Load({modekinds_test::Stand_Ins()});
        ASSERT_TRUE(l.ok);
        static bool registered = (Register_Modes(), true);
        (void)registered;
        kinds = reinterpret_cast<modekinds::Control* (*)()>(SDL_LoadFunction(l.handles.at(0), "modekinds_control"))();
        modekinds_test::Reset_Game();
        modekinds_test::Prepare_Engine(engine);
        kinds->Reset();
        game_srand(7);
    }
    void TearDown() override { modekinds_test::Reset_Game(); }

    // Starts a game of the mode and runs its first frame.
    void Start(const char* id) {
        config["ruleset"].AssignString(id);
        game_counter = 0;
        in_game = true;
        Frame();
    }
    void Frame() {
        Game_Loop();
        engine.input.Loop();
    }
    void Frames(int n) {
        for (int i = 0; i < n && in_game; ++i) Frame();
    }

    std::vector<objects::base*> Named(const std::string& name) {
        std::vector<objects::base*> out;
        for (objects::base* o : obj)
            if (o && o->name == name && !o->dead) out.push_back(o);
        return out;
    }
    // Every enemy is destroyed by the player: scored, counted off at the next purge.
    void Kill_All() {
        for (objects::base* o : obj)
            if (o && o->categoryBits == category_enemy) o->killed = o->dead = true;
    }
    size_t Sounds_Played(const std::string& file) {
        size_t n = 0;
        for (const testkit::Call& c : engine.audio.calls) n += c.op == "Sound::Play" && c.text == file;
        return n;
    }
    size_t Sounds_Loaded(const std::string& file) {
        size_t n = 0;
        for (const testkit::Call& c : engine.audio.calls) n += c.op == "LoadSound" && c.text == file;
        return n;
    }

    // What the default mode stood at after one frame of a run.
    struct Run_Frame {
        uint32_t g;
        int difficulty, wave;
        int32_t clock, counted;
        std::vector<std::string> made;
    };

    // A seeded game of the default mode from its first frame: every enemy made (kind and place)
    // and the difficulty, wave and clock of every frame go into one hash, and each frame's state
    // into `trace` when given.
    uint64_t Default_Run(unsigned seed, int frames, int* made, std::vector<Run_Frame>* trace = nullptr) {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](int64_t v) {
            for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
        };
        // The previous game's end draws random numbers for its bursts: it goes before the seed.
        if (in_game || world) Game_Over();
        rulesets::extra_lives = 1;
        def::pinwheel_sweep = rulesets::sweep();
        def::diamond_sweep = rulesets::sweep();
        def::wave = 0;
        game_srand(seed);
        int32_t seen = objects::base::spawn_count;
        auto record = [&](uint32_t g, size_t from) {
            if (!trace) return;
            std::vector<std::string> enemies;
            for (const std::string& id : Since(kinds->made, from))
                if (id != "player") enemies.push_back(id);
            trace->push_back(
                {g, def::difficulty, def::wave, def::last_spawn, ruleset ? ruleset->enemyCount : 0, enemies});
        };
        const size_t first = kinds->made.size();
        Start("default");
        record(0, first);
        *made = 0;
        for (int f = 0; f < frames && in_game; ++f) {
            for (objects::base* o : obj) {
                if (!o || o->spawnId <= seen || o->name == "Player") continue;
                for (char c : o->name) mix(c);
                mix(static_cast<int64_t>(o->x));
                mix(static_cast<int64_t>(o->y));
                ++*made;
            }
            seen = objects::base::spawn_count;
            mix(def::difficulty);
            mix(def::wave);
            mix(def::last_spawn);
            // The player clears the field now and then, so the count never runs away.
            if (f % 240 == 239) Kill_All();
            const size_t from = kinds->made.size();
            const uint32_t g = static_cast<uint32_t>(game_counter);
            Frame();
            record(g, from);
        }
        return h;
    }

    testkit::TestEngine engine;
    modekinds::Control* kinds = nullptr;
};

// Takes kinds out of the registry for its lifetime, as if the kinds' plug-in lacked them.
class Without_Kinds {
public:
    explicit Without_Kinds(std::vector<std::string> ids) {
        for (const std::string& id : ids) {
            auto it = obj_plugins.find(id);
            if (it == obj_plugins.end()) continue;
            kept[id] = it->second;
            obj_plugins.erase(it);
        }
    }
    ~Without_Kinds() {
        for (auto& e : kept) obj_plugins[e.first] = e.second;
    }

private:
    std::map<std::string, ObjectKindEntry*> kept;
};

const std::vector<std::string> enemy_ids = {"pinwheel", "diamond", "dodger", "splitter", "proton",
                                            "vortex",   "snake",   "turret", "bomb",     "asteroid"};

// The seed after which game_rand() yields v: the generator steps its state by
// state · 214013 + 2531011 and gives bits 16 to 30, so the state wanted is v · 2^16, reached from
// the seed through the inverse of 214013 modulo 2^32.
unsigned Seed_For(int v) {
    uint32_t inverse = 214013u; // Newton's steps, each doubling the bits that are right
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    return ((static_cast<uint32_t>(v) << 16) - 2531011u) * inverse;
}

// What ui_linetext draws for a text in the modes' green, with line width 2, at a glyph box: the
// calls it makes on a recording core of its own.
std::vector<testkit::Call> Text_Calls(const std::string& text, short x, short y, short w, short h) {
    testkit::RecordingVideo video;
    testkit::EngineSwap swap(&video, nullptr, nullptr, nullptr);
    ui_linetext(text, x, y, w, h, 2, ui_green);
    return video.calls;
}

// How many times the recorded frame holds exactly that text at that place and size.
size_t Drawn(const testkit::RecordingVideo& video, const std::string& text, short x, short y, short w, short h) {
    const std::vector<testkit::Call> want = Text_Calls(text, x, y, w, h);
    if (want.size() != 1) return 0;
    size_t n = 0;
    for (const testkit::Call& c : video.calls)
        n += c.op == want[0].op && c.args == want[0].args && c.xs == want[0].xs && c.ys == want[0].ys;
    return n;
}

// ---- default ----

TEST_F(Modes, DefaultGrantsExtraLivesAboveEachPowerOfTen) {
    struct Row {
        uint8_t granted;
        int32_t score;
        bool life;
    };
    // A life above 10^(granted + 3): each power of ten itself is no threshold, one point more is.
    const Row rows[] = {{1, 10000, false},     {1, 10001, true},        {2, 100000, false},     {2, 100001, true},
                        {3, 1000000, false},   {3, 1000001, true},      {4, 10000000, false},   {4, 10000001, true},
                        {5, 100000000, false}, {5, 100000001, true},    {6, 1000000000, false}, {6, 1000000001, true},
                        {7, INT32_MAX, false}, {255, INT32_MAX, false}, {1, 0, false},          {1, -5000, false},
                        {2, 20000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.score);
        Start("default");
        rulesets::extra_lives = row.granted;
        total_score = row.score;
        lives = 3;
        engine.audio.calls.clear();
        Frame();
        EXPECT_EQ(lives, row.life ? 4 : 3);
        EXPECT_EQ(rulesets::extra_lives, row.granted + row.life);
        EXPECT_EQ(Sounds_Played("amber.wav"), row.life ? 1u : 0u);
    }
    rulesets::extra_lives = 1;
}

TEST_F(Modes, DefaultMultiplierGrowsWithTheScoreSinceTheLastDeath) {
    struct Row {
        int32_t last, score;
        uint8_t before, after;
    };
    // A step when half the gain, rounded down, exceeds 10^(multiplier + 2): at a gain of
    // 2·10^(multiplier + 2) + 2, not one point before.
    const Row rows[] = {{0, 2001, 1, 1},       {0, 2002, 1, 2},      {5000, 7001, 1, 1},   {5000, 7002, 1, 2},
                        {0, 20001, 2, 2},      {0, 20002, 2, 3},     {0, 200001, 3, 3},    {0, 200002, 3, 4},
                        {0, 200002, 1, 2},     {0, 2000001, 4, 4},   {0, 2000002, 4, 5},   {0, 20000001, 5, 5},
                        {0, 20000002, 5, 6},   {0, 200000001, 6, 6}, {0, 200000002, 6, 7}, {0, 2000000001, 7, 7},
                        {0, 2000000002, 7, 8}, {0, INT32_MAX, 8, 8}, {-1000, 1002, 1, 2},  {5000, 4000, 1, 1},
                        {0, -3000, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.last) + " " + std::to_string(row.score));
        Start("default");
        rulesets::last_score = row.last;
        rulesets::multiplier = row.before;
        total_score = row.score;
        engine.audio.calls.clear();
        Frame();
        EXPECT_EQ(rulesets::multiplier, row.after);
        EXPECT_EQ(Sounds_Played("amber2.wav"), row.after != row.before ? 1u : 0u);
    }
    rulesets::extra_lives = 1;
}

// The multiplier line keeps the place and size of the process's first frame (at 1360 by 1020:
// glyphs round(24·1) at (round(16·1), round(4·24 + 16·1))); the status line follows the window
// scale s of every frame, at (trunc(24·s), trunc(1020 − 48·s)) in glyphs of trunc(24·s).
TEST_F(Modes, DefaultDrawsTheMultiplierAndTheStatusLine) {
    struct Row {
        int width, height;
        short size, top;
    };
    const Row rows[] = {{1360, 1020, 24, 972}, {1920, 1080, 25, 969}, {1024, 1020, 18, 983}, {1360, 1020, 24, 972}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        Start("default");
        modekinds_test::Prepare_Engine(engine, row.width, row.height);
        def::difficulty = 11;
        def::wave = 13;
        def::last_spawn = 0;
        rulesets::multiplier = 12;
        game_counter = 1;
        engine.video.Reset();
        Frame();
        EXPECT_EQ(Drawn(engine.video, "Multiplier: 12", 16, 112, 24, 24), 1u);
        EXPECT_EQ(Drawn(engine.video, "D:11 W:13", row.size, row.top, row.size, row.size), 1u);
    }
}

// A new wave at every multiple of the interval 900 / difficulty, which never falls below 150.
TEST_F(Modes, DefaultPicksAWaveEveryIntervalOfItsDifficulty) {
    struct Row {
        int difficulty;
        int32_t g;
        bool picked;
    };
    const Row rows[] = {{1, 900, true}, {1, 450, false}, {2, 450, true},   {2, 300, false},   {3, 300, true},
                        {4, 225, true}, {4, 300, false}, {5, 180, true},   {5, 150, false},   {6, 150, true},
                        {6, 300, true}, {7, 128, false}, {7, 150, true},   {7, 256, false},   {9, 100, false},
                        {9, 450, true}, {200, 4, false}, {200, 150, true}, {255, 453, false}, {255, 1050, true}};
    Start("default");
    Without_Kinds none(enemy_ids);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.difficulty) + " at " + std::to_string(row.g));
        def::difficulty = static_cast<uint8_t>(row.difficulty);
        def::wave = 21; // no pattern of its own: it stays only if no wave is picked
        def::last_spawn = 100;
        game_counter = row.g;
        ruleset->main();
        EXPECT_EQ(def::wave != 21, row.picked);
        // A picked wave starts its clock over.
        EXPECT_EQ(def::last_spawn <= 2, row.picked) << def::last_spawn;
    }
}

// From 3 on, every 10800 frames r = rand()/32767·10 raises the difficulty when r > 2.5, that is
// for a draw of 8192 or more, and lowers it otherwise; up to 2 it rises without a draw.
TEST_F(Modes, DefaultDifficultyWalksByTheDraw) {
    struct Row {
        int before;
        int draw;
        int after;
    };
    const Row rows[] = {{2, 0, 3},    {3, 8192, 4},  {3, 8191, 2}, {3, 0, 2},    {4, 8191, 3},
                        {4, 8192, 5}, {6, 32767, 7}, {6, 0, 5},    {6, 8191, 5}, {9, 8193, 10}};
    Start("default");
    Without_Kinds none(enemy_ids);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + " draw " + std::to_string(row.draw));
        game_srand(Seed_For(row.draw));
        ASSERT_EQ(game_rand(), row.draw) << "the seed does not lead to the draw";
        // Back at 2, the wave picked with the next draw in the same frame may be 18 or 19, which
        // jump to 3 at once.
        const int wave = game_rand() % 21;
        const int after = row.after == 2 && (wave == 18 || wave == 19) ? 3 : row.after;
        game_srand(Seed_For(row.draw));
        def::difficulty = static_cast<uint8_t>(row.before);
        game_counter = 10800 * 3;
        ruleset->main();
        EXPECT_EQ(def::difficulty, after);
    }
}

TEST_F(Modes, DefaultDeathResetsTheMultiplierAndScoresByIt) {
    Start("default");
    rulesets::multiplier = 3;
    objects::base* e = ruleset->spawn("diamond", 300, 300);
    ASSERT_NE(e, nullptr);
    const int32_t before = total_score, count = ruleset->enemyCount;
    e->killed = e->dead = true;
    Frame();
    EXPECT_EQ(total_score, before + 150);
    EXPECT_EQ(ruleset->enemyCount, count - 1);

    total_score = 5000;
    ruleset->onDeath();
    EXPECT_EQ(rulesets::multiplier, 1);
    EXPECT_EQ(rulesets::last_score, 5000);
    // While the ship is dying a kill scores nothing but still counts off.
    objects::base* late = Object_Add("diamond", 200, 200);
    ASSERT_NE(late, nullptr);
    late->counted = true;
    ruleset->enemyCount = 5;
    late->killed = late->dead = true;
    Frame();
    EXPECT_EQ(total_score, 5000);
    EXPECT_EQ(ruleset->enemyCount, 4);

    // After the respawn: an uncounted enemy scores and leaves the count alone; a destroyed object
    // that is no enemy (or not yet one: its category is 0 in its first frames) scores nothing, but
    // counts off if the mode counted it.
    while (ruleset->dying && in_game) Frame();
    ASSERT_TRUE(in_game);
    rulesets::multiplier = 2;
    struct Row {
        const char* what;
        uint16_t category;
        bool counted;
        int32_t gain, count_change;
    };
    const Row rows[] = {{"a counted enemy", category_enemy, true, 100, -1},
                        {"an uncounted enemy", category_enemy, false, 100, 0},
                        {"no enemy", category_bullet, false, 0, 0},
                        {"no enemy, counted", category_button, true, 0, -1},
                        {"a young counted enemy", 0, true, 0, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        objects::base* o = Object_Add("diamond", 400, 400); // a stand-in worth 50
        ASSERT_NE(o, nullptr);
        o->categoryBits = row.category;
        o->counted = row.counted;
        const int32_t score_before = total_score;
        ruleset->enemyCount = 10;
        // A frame that spawns nothing itself: difficulty 1 early in the game, its clock at 0.
        def::difficulty = 1;
        def::last_spawn = 0;
        game_counter = 1;
        o->killed = o->dead = true;
        Frame();
        EXPECT_EQ(total_score - score_before, row.gain);
        EXPECT_EQ(ruleset->enemyCount - 10, row.count_change);
    }
}

// An enemy shot while young (its category field still 0) scores nothing and is counted off all the
// same, so an empty field runs the spawn clock at double speed.
TEST_F(Modes, DefaultCountsOffAYoungEnemyItLoses) {
    Start("default");
    ruleset->enemyCount = 0;
    objects::base* e = ruleset->spawn("diamond", 300, 300);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(ruleset->enemyCount, 1);
    e->categoryBits = 0;
    const int32_t before = total_score;
    e->killed = e->dead = true;
    Frame();
    EXPECT_EQ(ruleset->enemyCount, 0);
    EXPECT_EQ(total_score, before);
    const int32_t clock = static_cast<int32_t>(rulesets::def::last_spawn);
    Frame();
    EXPECT_EQ(static_cast<int32_t>(rulesets::def::last_spawn) - clock, 2);
}

TEST_F(Modes, DefaultDifficultyHoldsAt255) {
    Start("default");
    // Nothing to spawn: a wave at this difficulty would bring thousands.
    Without_Kinds none(enemy_ids);
    bool stayed = false;
    for (unsigned s = 1; s <= 16; ++s) {
        game_srand(s * 2654435761u);
        def::difficulty = 255;
        game_counter = 10800;
        Frame();
        ASSERT_TRUE(in_game);
        EXPECT_GE(def::difficulty, 254);
        stayed |= def::difficulty == 255;
    }
    EXPECT_TRUE(stayed);
}

TEST_F(Modes, DefaultFirstPinwheelComesAtFrame152) {
    Start("default");
    EXPECT_EQ(def::difficulty, 1);
    const size_t from = kinds->made.size();
    int frame = 1;
    while (kinds->made.size() == from && frame < 400) {
        Frame();
        ++frame;
    }
    EXPECT_EQ(frame, 152);
    EXPECT_EQ(Since(kinds->made, from), std::vector<std::string>{"pinwheel"});
}

// One spawn step of a given difficulty, wave and clock value, with an enemy alive.
TEST_F(Modes, DefaultSpawnsByDifficultyAndWave) {
    struct Row {
        int difficulty, wave;
        uint32_t L;
        std::vector<std::string> made;
        int32_t clock; // what the step hands back
        int difficulty_after;
    };
    const std::vector<std::string> none;
    const std::vector<std::string> four_diamonds(4, "diamond");
    const std::vector<std::string> five_pinwheels(5, "pinwheel");
    const std::vector<std::string> ten_pinwheels(10, "pinwheel");
    const std::vector<std::string> corner_pinwheels(4, "pinwheel");
    const Row rows[] = {
        {1, 0, 300, none, 300, 1},
        {1, 0, 301, {"pinwheel"}, 0, 1},
        {2, 1, 231, {"pinwheel"}, 0, 2},
        {2, 3, 12, {"pinwheel"}, 12, 2},
        {2, 1, 9, {"pinwheel"}, 9, 2},
        {2, 4, 4, none, 4, 2},
        {2, 2, 230, none, 230, 2},
        {2, 5, 13, none, 13, 2},
        {2, 5, 15, none, 15, 2},
        {2, 6, 6, {"dodger"}, 6, 2},
        {2, 7, 9, none, 9, 2},
        {2, 8, 0, {"splitter"}, 0, 2},
        {2, 10, 200, none, 200, 2},
        {2, 11, 201, four_diamonds, 0, 2},
        {2, 18, 5, none, 0, 3},
        {2, 0, 0, {"pinwheel"}, 0, 2},
        {2, 12, 3, {"pinwheel"}, 3, 2},
        {2, 20, 6, {"diamond"}, 6, 2},
        {2, 17, 9, none, 9, 2},
        {2, 14, 201, {"pinwheel"}, 0, 2},
        {3, 1, 201, five_pinwheels, 0, 3},
        {3, 1, 0, none, 0, 3},
        {3, 2, 10, {"proton"}, 10, 3},
        {3, 3, 201, {"pinwheel", "pinwheel", "pinwheel", "pinwheel", "vortex"}, 0, 3},
        {3, 6, 25, corner_pinwheels, 25, 3},
        {3, 6, 26, none, 26, 3},
        {3, 7, 10, {"snake"}, 10, 3},
        {3, 7, 15, none, 15, 3},
        {3, 8, 150, none, 150, 3},
        {3, 9, 151, ten_pinwheels, 0, 3},
        {3, 4, 380, none, 380, 3},
        {3, 5, 381, {"diamond"}, 0, 3},
        {3, 4, 119, none, 119, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.difficulty) + "/" + std::to_string(row.wave) + "/" + std::to_string(row.L));
        Start("default");
        auto* mode = static_cast<def*>(ruleset);
        def::difficulty = static_cast<uint8_t>(row.difficulty);
        def::wave = static_cast<uint8_t>(row.wave);
        const size_t from = kinds->made.size();
        def::last_spawn = static_cast<int32_t>(row.L);
        EXPECT_EQ(mode->spawnStep(row.L, 100), row.clock);
        EXPECT_EQ(Since(kinds->made, from), row.made);
        EXPECT_EQ(def::difficulty, row.difficulty_after);
    }
}

// Waves 10 to 20 from difficulty 3: past 200 on the clock, difficulty + rand() % (difficulty + 1)
// enemies, each of the kind a new rand() % 5 picks (1 dodger, 2 pinwheel, 3 splitter, else
// diamond). The first kind's draw comes straight after the count's.
TEST_F(Modes, DefaultMixedWavesCountAndPickTheirKinds) {
    const char* const kinds_by_draw[5] = {"diamond", "dodger", "pinwheel", "splitter", "diamond"};
    struct Row {
        int difficulty, first_kind, extra; // extra: the count's draw modulo difficulty + 1
    };
    const Row rows[] = {{3, 0, 0}, {3, 1, 3}, {3, 2, 1}, {3, 3, 2}, {3, 4, 0}, {7, 2, 7}, {7, 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.difficulty) + " " + kinds_by_draw[row.first_kind] + " +" +
                     std::to_string(row.extra));
        unsigned seed = 1;
        for (;; ++seed) {
            game_srand(seed);
            const int count = game_rand(), kind = game_rand();
            if (count % (row.difficulty + 1) == row.extra && kind % 5 == row.first_kind) break;
        }
        Start("default");
        def::difficulty = static_cast<uint8_t>(row.difficulty);
        def::wave = 15;
        const size_t from = kinds->made.size();
        game_srand(seed);
        EXPECT_EQ(static_cast<def*>(ruleset)->spawnStep(201, 100), 0);
        const std::vector<std::string> made = Since(kinds->made, from);
        ASSERT_EQ(made.size(), static_cast<size_t>(row.difficulty + row.extra));
        EXPECT_EQ(made[0], kinds_by_draw[row.first_kind]);
    }
}

// Each round of a burst leaves from its corner on a point of its own: a pile on one spot grows
// the physics step with its square. A step makes each corner's rounds together; the first round of
// a burst stands on its corner point held clear of the walls by a diamond's reach of 21, and every
// round starts in its corner's quarter with its body inside the walls, on no other's point.
TEST_F(Modes, DefaultDiamondRoundsLeaveTheirCornersOnPointsOfTheirOwn) {
    const std::pair<double, double> corners[4] = {{37, 37}, {37, 939}, {1259, 939}, {1259, 37}};
    for (int d : {3, 4, 9, 12, 25, 30, 60}) {
        SCOPED_TRACE(d);
        Start("default");
        auto* mode = static_cast<def*>(ruleset);
        def::difficulty = static_cast<uint8_t>(d);
        def::wave = 0;
        std::set<std::pair<double, double>> taken;
        for (uint32_t L : {231u, 5u, 10u, 15u, 20u, 25u}) {
            SCOPED_TRACE(L);
            const size_t from = obj.size();
            const int32_t count = mode->enemyCount;
            mode->spawnStep(L, 100);
            ASSERT_EQ(obj.size() - from, static_cast<size_t>(8 * d));
            EXPECT_EQ(mode->enemyCount - count, 8 * d);
            for (size_t i = from; i < obj.size(); ++i) {
                const size_t k = (i - from) / (2 * d);
                const double x = obj[i]->x, y = obj[i]->y;
                if (L == 231 && (i - from) % (2 * d) == 0) {
                    // Read back from the body, which holds metres in single precision.
                    EXPECT_NEAR(x, corners[k].first, 1e-3);
                    EXPECT_NEAR(y, corners[k].second, 1e-3);
                }
                EXPECT_EQ(x < 640, corners[k].first < 640) << x;
                EXPECT_EQ(y < 480, corners[k].second < 480) << y;
                ASSERT_NE(obj[i]->body, nullptr);
                const b2AABB box = obj[i]->body->GetFixtureList()->GetAABB(0);
                EXPECT_GE(box.lowerBound.x * 40, grid_s) << x;
                EXPECT_GE(box.lowerBound.y * 40, grid_s) << y;
                EXPECT_LE(box.upperBound.x * 40, grid_w) << x;
                EXPECT_LE(box.upperBound.y * 40, grid_h) << y;
                EXPECT_TRUE(taken.insert({x, y}).second) << "two rounds on (" << x << ", " << y << ")";
            }
        }
        const size_t made = obj.size();
        EXPECT_EQ(mode->spawnStep(30, 100), 30);
        EXPECT_EQ(obj.size(), made);
    }
}

TEST_F(Modes, DefaultProtonRingStandsAboutThePlayer) {
    Start("default");
    auto* mode = static_cast<def*>(ruleset);
    def::difficulty = 3;
    def::wave = 2;
    ASSERT_NE(players[0], nullptr);
    const std::pair<uint32_t, std::pair<double, double>> rows[] = {
        {201, {640, 180}}, {5, {900, 630}}, {10, {380, 630}}, {0, {640, 180}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        mode->spawnStep(row.first, 100);
        objects::base* p = obj.back();
        EXPECT_EQ(p->name, "Proton");
        EXPECT_EQ(p->x, row.second.first);
        EXPECT_EQ(p->y, row.second.second);
    }
    // Without a player the ring stands about the arena centre.
    Object_Delete(players[0]);
    players[0] = nullptr;
    mode->spawnStep(5, 100);
    EXPECT_EQ(obj.back()->x, 900);
    EXPECT_EQ(obj.back()->y, 630);
}

TEST_F(Modes, DefaultSweepTracesAZigZagInsideItsSquare) {
    for (int wave : {4, 5}) {
        SCOPED_TRACE(wave);
        Start("default");
        auto* mode = static_cast<def*>(ruleset);
        def::difficulty = 3;
        def::wave = static_cast<uint8_t>(wave);
        const int H = wave == 4 ? 300 : 400;
        ASSERT_NE(players[0], nullptr);
        players[0]->x = 700;
        players[0]->y = 500;
        const size_t from = obj.size();
        uint32_t L = 381;
        std::vector<std::pair<double, double>> points;
        for (int frame = 0; frame < 200; ++frame) {
            const size_t before = obj.size();
            def::last_spawn = static_cast<int32_t>(L);
            L = static_cast<uint32_t>(mode->spawnStep(L, 100)) + 1;
            if (obj.size() > before) points.push_back({obj.back()->x, obj.back()->y});
        }
        ASSERT_EQ(points.size(), 60u);
        EXPECT_EQ(obj.size() - from, 60u);
        EXPECT_NEAR(points[0].first, 700.0 - H, 1e-3);
        EXPECT_NEAR(points[0].second, 500.0, 1e-3);
        EXPECT_NEAR(points[1].first, 700.0 - H + 32, 1e-3);
        EXPECT_NEAR(points[1].second, 500.0 - 32, 1e-3);
        const double r = wave == 4 ? 18 : 20;
        for (const auto& p : points) {
            EXPECT_GE(p.first + 1e-3, std::max(700.0 - H, r + 16));
            EXPECT_LE(p.first - 1e-3, std::min(700.0 + H, 1280 - r));
            EXPECT_GE(p.second + 1e-3, std::max(500.0 - H, r + 16));
            EXPECT_LE(p.second - 1e-3, std::min(500.0 + H, 960 - r));
        }
    }
}

TEST_F(Modes, DefaultCornerPinwheelsAreNotCounted) {
    Start("default");
    auto* mode = static_cast<def*>(ruleset);
    def::difficulty = 3;
    def::wave = 6;
    const int32_t count = mode->enemyCount;
    const size_t from = obj.size();
    mode->spawnStep(0, 100);
    ASSERT_EQ(obj.size() - from, 4u);
    EXPECT_EQ(mode->enemyCount, count);
    const double lo = 3 * grid_s + 18;
    const double right = (grid_x - 3) * grid_s - 18, bottom = (grid_y - 3) * grid_s - 18;
    const std::pair<double, double> want[4] = {{lo, lo}, {lo, bottom}, {right, lo}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(obj[from + i]->counted);
        EXPECT_EQ(obj[from + i]->x, want[i].first);
        EXPECT_EQ(obj[from + i]->y, want[i].second);
    }
}

// Every choice of the mode comes from the game's one generator: a seed gives the same run each
// time and another seed another run. Whatever the seed, the first enemy is one pinwheel in the
// 152nd frame, the empty field running the clock from 0 at two a frame past 300.
TEST_F(Modes, DefaultRunFollowsItsSeedAlone) {
    int made1 = 0, made2 = 0, made3 = 0;
    std::vector<Run_Frame> run1, run3;
    const uint64_t h1 = Default_Run(2024, 12000, &made1, &run1);
    const int difficulty = def::difficulty;
    const uint64_t h2 = Default_Run(2024, 12000, &made2);
    const uint64_t h3 = Default_Run(4202, 12000, &made3, &run3);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(made1, made2);
    EXPECT_NE(h1, h3);
    EXPECT_GT(made1, 500);
    EXPECT_GE(difficulty, 2);
    for (const std::vector<Run_Frame>* run : {&run1, &run3}) {
        ASSERT_GT(run->size(), 151u);
        for (uint32_t g = 0; g < 151; ++g) ASSERT_TRUE((*run)[g].made.empty()) << "g " << g;
        EXPECT_EQ((*run)[151].made, std::vector<std::string>{"pinwheel"});
    }
}

// A seeded run against the schedule's rules, frame by frame.
TEST_F(Modes, DefaultSeededRunKeepsTheSchedule) {
    std::vector<Run_Frame> run;
    int made = 0;
    Default_Run(2024, 12000, &made, &run);
    ASSERT_EQ(run.size(), 12001u);
    // The first frame picks the wave with the game's first draw.
    game_srand(2024);
    EXPECT_EQ(run[0].wave, game_rand() % 21);
    EXPECT_EQ(run[0].difficulty, 1);
    Run_Frame before{0, 0, 0, 500, 0, {}};
    for (const Run_Frame& f : run) {
        SCOPED_TRACE("g " + std::to_string(f.g));
        ASSERT_EQ(f.g, static_cast<uint32_t>(&f - run.data()));
        // 1 up to frame 900, never below 2 after it.
        if (f.g <= 900) {
            ASSERT_EQ(f.difficulty, 1);
            // Pinwheels alone, one at a time, when the clock has passed 300.
            ASSERT_TRUE(f.made.empty() || (f.made == std::vector<std::string>{"pinwheel"} && before.clock > 300));
        } else {
            ASSERT_GE(f.difficulty, 2);
        }
        // The difficulty moves by one every 10800 frames; at 2 only waves 18 and 19 move it, to 3.
        if (f.g % 10800 != 0 && f.g != 901) {
            ASSERT_TRUE(f.difficulty == before.difficulty ||
                        (before.difficulty == 2 && f.difficulty == 3 && (f.wave == 18 || f.wave == 19)));
        }
        // A wave is picked at every multiple of 900 / difficulty, raised to 150, and the clock
        // starts over; at any other frame the wave stays.
        if (f.g % 10800 != 0) {
            const int d = before.difficulty;
            const uint32_t interval = std::max(150, 900 / d);
            if (f.g % interval == 0) {
                ASSERT_LE(f.clock, 2);
            } else {
                ASSERT_EQ(f.wave, before.wave);
            }
        }
        // The clock runs one a frame, two with no counted enemy alive, from where it stood or
        // from 0 when a burst or a wave began.
        const int32_t step = f.counted == 0 ? 2 : 1;
        ASSERT_TRUE(f.clock == before.clock + step || f.clock == step) << before.clock << " to " << f.clock;
        before = f;
    }
    EXPECT_GT(made, 500);
}

TEST_F(Modes, DefaultLoadsItsSoundsOnce) {
    Start("default");
    Start("default");
    Start("survival");
    EXPECT_EQ(Sounds_Loaded("amber.wav"), 1u);
    EXPECT_EQ(Sounds_Loaded("amber2.wav"), 1u);
}

TEST_F(Modes, ObjectsPushedThroughAWallComeBack) {
    struct Row {
        const char* mode;
        double x, y;
    };
    const Row rows[] = {{"default", 5, 500},   {"default", 1300, 500}, {"default", 600, 2},
                        {"default", 600, 990}, {"survival", -40, -40}, {"chainreaction", 1290, 970},
                        {"physics", 8, 400},   {"maze", 400, 300},     {"asteroids", 2000, 500}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.x) + "," + std::to_string(row.y));
        Start(row.mode);
        objects::base* o = Object_Add("diamond", 100, 100);
        ASSERT_NE(o, nullptr);
        o->x = row.x;
        o->y = row.y;
        o->vx = -300;
        o->postProcess();
        Frames(2);
        const double r = o->radius;
        EXPECT_GE(o->x, grid_s + r - 1e-3);
        EXPECT_LE(o->x, grid_w - r + 1e-3);
        EXPECT_GE(o->y, grid_s + r - 1e-3);
        EXPECT_LE(o->y, grid_h - r + 1e-3);
    }
}

// The kinds' plug-in failed to load (or lacks the player): every mode still runs, and whatever it
// places about the player goes about the arena centre.
TEST_F(Modes, EveryModeRunsWithoutAPlayer) {
    for (const char* id : {"default", "maze", "physics", "survival", "chainreaction", "asteroids"}) {
        SCOPED_TRACE(id);
        Without_Kinds none({"player"});
        Start(id);
        ASSERT_TRUE(in_game);
        EXPECT_EQ(players[0], nullptr);
        Frames(300);
        EXPECT_TRUE(in_game);
        if (std::string(id) == "maze") {
            auto* m = static_cast<maze*>(ruleset);
            m->onButton(category_player, nullptr, m->button);
            EXPECT_EQ(m->columns, 5);
        }
        if (std::string(id) == "default") {
            // The patterns placed about the ship: the proton ring and both sweeps.
            for (int wave : {2, 4, 5}) {
                def::difficulty = 3;
                def::wave = uint8_t(wave);
                for (uint32_t L : {201u, 5u, 381u, 2u}) static_cast<def*>(ruleset)->spawnStep(L, 100);
            }
            Frames(5);
            EXPECT_TRUE(in_game);
        }
    }
}

// ---- maze ----

// Carved passages as a graph over the cells: a perfect maze is a spanning tree.
struct Maze_Shape {
    size_t walls = 0, full = 0, passages = 0;
    bool connected = false, inside = true;
};

Maze_Shape Shape(const maze& m) {
    Maze_Shape out;
    const int c = m.columns, r = m.rows;
    out.full = static_cast<size_t>((c - 1) * r + c * (r - 1));
    out.walls = m.walls.size();
    std::vector<int> parent(static_cast<size_t>(c * r));
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> find = [&](int i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
    int groups = c * r;
    for (int x = 0; x < c; ++x)
        for (int y = 0; y < r; ++y)
            for (int dir = 0; dir < 2; ++dir) {
                const int bx = x + (dir == 0), by = y + (dir == 1);
                if (bx >= c || by >= r) continue;
                rulesets_maze::wall w{{uint16_t(x), uint16_t(y)}, {uint16_t(bx), uint16_t(by)}};
                if (m.walls.count(w)) continue;
                ++out.passages;
                int a = find(x * r + y), b = find(bx * r + by);
                if (a != b) parent[a] = b, --groups;
            }
    out.connected = groups == 1;
    for (const auto& w : m.walls) {
        const bool right = w.b.x == w.a.x + 1 && w.b.y == w.a.y, down = w.b.x == w.a.x && w.b.y == w.a.y + 1;
        out.inside &= (right || down) && w.b.x < c && w.b.y < r;
    }
    return out;
}

TEST_F(Modes, MazeGeneratorGrowsASpanningTree) {
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {4, 4}, {5, 5}, {7, 3}, {10, 10}, {30, 30}};
    maze m;
    for (const auto& size : sizes) {
        for (unsigned seed : {1u, 2u, 99u}) {
            SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second) + " seed " +
                         std::to_string(seed));
            game_srand(seed);
            m.columns = static_cast<uint16_t>(size.first);
            m.rows = static_cast<uint16_t>(size.second);
            m.generate_maze_prim();
            const Maze_Shape shape = Shape(m);
            const size_t cells = static_cast<size_t>(size.first * size.second);
            EXPECT_EQ(shape.walls, shape.full - (cells - 1));
            EXPECT_EQ(shape.passages, cells - 1);
            EXPECT_TRUE(shape.connected);
            EXPECT_TRUE(shape.inside);
        }
    }
    m.columns = m.rows = 4;
    m.generate_maze_prim();
    EXPECT_EQ(m.walls.size(), 9u);
}

// The generator as plainly written: the k-th wall of the frontier taken by walking the set.
std::set<rulesets_maze::wall> Plain_Prim(uint16_t columns, uint16_t rows) {
    using rulesets_maze::wall;
    std::set<wall> walls, frontier;
    for (uint16_t x = 0; x < columns; ++x)
        for (uint16_t y = 0; y < rows; ++y) {
            if (x + 1 < columns) walls.insert(wall{{x, y}, {uint16_t(x + 1), y}});
            if (y + 1 < rows) walls.insert(wall{{x, y}, {x, uint16_t(y + 1)}});
        }
    std::set<std::pair<int, int>> visited;
    auto add = [&](rulesets_maze::point c) {
        const wall cand[4] = {{c, {uint16_t(c.x + 1), c.y}},
                              {c, {c.x, uint16_t(c.y + 1)}},
                              {{uint16_t(c.x - 1), c.y}, c},
                              {{c.x, uint16_t(c.y - 1)}, c}};
        for (const wall& w : cand)
            if (walls.count(w)) frontier.insert(w);
    };
    rulesets_maze::point start{uint16_t(columns / 2), uint16_t(rows / 2)};
    visited.insert({start.x, start.y});
    add(start);
    while (!frontier.empty()) {
        const wall w = *std::next(frontier.begin(), unsigned(game_rand()) % frontier.size());
        for (const rulesets_maze::point& c : {w.a, w.b})
            if (!visited.count({c.x, c.y})) {
                walls.erase(w);
                visited.insert({c.x, c.y});
                add(c);
                break;
            }
        frontier.erase(w);
    }
    return walls;
}

TEST_F(Modes, MazeGeneratorTakesTheKthFrontierWallInWallOrder) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 1}, {1, 3}, {4, 4}, {5, 9}, {13, 6}, {40, 40}};
    maze m;
    for (const auto& size : sizes) {
        for (unsigned seed : {3u, 31u}) {
            SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second) + " seed " +
                         std::to_string(seed));
            m.columns = uint16_t(size.first);
            m.rows = uint16_t(size.second);
            game_srand(seed);
            m.generate_maze_prim();
            const int after = game_rand();
            game_srand(seed);
            const auto want = Plain_Prim(m.columns, m.rows);
            EXPECT_EQ(after, game_rand());
            auto same = [](const rulesets_maze::wall& a, const rulesets_maze::wall& b) { return !(a < b) && !(b < a); };
            EXPECT_TRUE(std::equal(m.walls.begin(), m.walls.end(), want.begin(), want.end(), same));
        }
    }
}

TEST_F(Modes, MazeWallsPrintForTracing) {
    std::ostringstream out;
    out << rulesets_maze::wall{{0, 1}, {1, 1}} << rulesets_maze::point{3, 4};
    EXPECT_EQ(out.str(), "Wall: (0,1) -> (1,1)\n(3,4)");
}

// The inner wall edges on the arena body, as (x1, y1, x2, y2) in px.
std::multiset<std::vector<int>> Inner_Edges() {
    std::multiset<std::vector<int>> out;
    if (!gbody) return out;
    for (b2Fixture* f = gbody->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() != b2Shape::e_edge) continue;
        const auto* e = static_cast<const b2EdgeShape*>(f->GetShape());
        std::vector<int> v = {int(std::lround(e->m_vertex1.x * 40)), int(std::lround(e->m_vertex1.y * 40)),
                              int(std::lround(e->m_vertex2.x * 40)), int(std::lround(e->m_vertex2.y * 40))};
        const bool border = (v[0] == v[2] && (v[0] == grid_s || v[0] == grid_w)) ||
                            (v[1] == v[3] && (v[1] == grid_s || v[1] == grid_h));
        if (!border) out.insert(v);
    }
    return out;
}

TEST_F(Modes, MazeLevelsGrowAndLayTheirWalls) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        const int n = level + 3;
        ASSERT_EQ(m->columns, n);
        ASSERT_EQ(m->rows, n);
        EXPECT_EQ(grid_w, 16 + n * 80);
        EXPECT_EQ(grid_h, 16 + n * 80);
        EXPECT_EQ(m->pinwheels.size(), static_cast<size_t>((n + 1) / 2));
        EXPECT_EQ(Named("Pinwheel").size(), static_cast<size_t>((n + 1) / 2));
        // Every standing wall is one edge of the arena body along the cell border.
        std::multiset<std::vector<int>> want;
        for (const auto& w : m->walls) {
            if (w.a.x == w.b.x)
                want.insert({16 + 80 * w.a.x, 16 + 80 * w.b.y, 16 + 80 * (w.a.x + 1), 16 + 80 * w.b.y});
            else
                want.insert({16 + 80 * w.b.x, 16 + 80 * w.b.y, 16 + 80 * w.b.x, 16 + 80 * (w.b.y + 1)});
        }
        EXPECT_EQ(Inner_Edges(), want);
        // Player and button in the centres of two different corner cells.
        ASSERT_NE(players[0], nullptr);
        ASSERT_NE(m->button, nullptr);
        auto corner = [&](double x, double y) {
            const double lo = 16 + 40, hi = grid_w - 40;
            auto at = [](double v, double want) { return std::fabs(v - want) < 1e-3; };
            EXPECT_TRUE(at(x, lo) || at(x, hi)) << x;
            EXPECT_TRUE(at(y, lo) || at(y, hi)) << y;
            return int(at(x, hi)) + 2 * int(at(y, hi));
        };
        EXPECT_NE(corner(players[0]->x, players[0]->y), corner(m->button->x, m->button->y));
        objects::base* old = m->button;
        m->onButton(category_player, players[0], m->button);
        EXPECT_TRUE(old->dead);
        Frame();
    }
}

// The pinwheels come from the random search of the open arenas: on free cells of the maze,
// counted, and held to a cell's centre only where a search gave up and said so. (The stand-ins'
// round bodies, wider than the real pinwheel's, make the search give up now and then.)
TEST_F(Modes, MazePinwheelsComeFromTheRandomSearch) {
    testkit::ReportCapture reports;
    size_t centred = 0, searched = 0;
    for (int game = 0; game < 12; ++game) {
        Start("maze");
        auto* m = static_cast<maze*>(ruleset);
        for (int level = 0; level < 6; ++level) {
            for (objects::base* p : m->pinwheels) {
                SCOPED_TRACE(std::to_string(p->x) + "," + std::to_string(p->y));
                // Read back from the body in single precision: 112 may come back as 111.999998.
                EXPECT_TRUE(Grid_Accessible(to_short(std::lround(p->x)), to_short(std::lround(p->y))));
                EXPECT_GT(p->x, grid_s);
                EXPECT_LT(p->x, grid_w);
                EXPECT_GT(p->y, grid_s);
                EXPECT_LT(p->y, grid_h);
                EXPECT_TRUE(p->counted);
                const bool centre =
                    std::fabs(std::remainder(p->x - 56, 80)) < 1e-3 && std::fabs(std::remainder(p->y - 56, 80)) < 1e-3;
                ++(centre ? centred : searched);
            }
            m->onButton(category_player, players[0], m->button);
            Frame();
        }
    }
    EXPECT_GT(searched, 0u);
    EXPECT_LE(centred, reports.lines.size());
}

// A search that finds no free point (here every node is a wall) leaves its pinwheel in the centre
// of a cell of its own, not in a wall.
TEST_F(Modes, MazePinwheelOfAFailedSearchGoesToACellCentre) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    for (int i = 0; i < grid_x; ++i)
        for (int j = 0; j < grid_y; ++j) (*grid)(i, j, flags) = static_cast<short>((*grid)(i, j, flags) | GRID_FIXED);
    testkit::ReportCapture reports;
    const size_t from = m->pinwheels.size();
    m->setupLevel();
    ASSERT_EQ(m->pinwheels.size(), from + 2);
    EXPECT_EQ(reports.lines.size(), 2u);
    auto cell = [](double v) { return int(std::lround(v - 56)) / 80; };
    for (size_t i = from; i < m->pinwheels.size(); ++i) {
        const objects::base* p = m->pinwheels[i];
        SCOPED_TRACE(std::to_string(p->x) + "," + std::to_string(p->y));
        EXPECT_NEAR(std::remainder(p->x - 56, 80), 0, 1e-3);
        EXPECT_NEAR(std::remainder(p->y - 56, 80), 0, 1e-3);
        EXPECT_FALSE(cell(p->x) == cell(players[0]->x) && cell(p->y) == cell(players[0]->y));
        EXPECT_FALSE(cell(p->x) == cell(m->button->x) && cell(p->y) == cell(m->button->y));
    }
}

TEST_F(Modes, MazeCornersAlwaysDiffer) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        game_srand(seed);
        m->onButton(category_player, players[0], m->button);
        ASSERT_NE(players[0], nullptr);
        const bool same = players[0]->x == m->button->x && players[0]->y == m->button->y;
        EXPECT_FALSE(same) << seed;
        Frame();
        if (m->columns > 8) {
            Start("maze");
            m = static_cast<maze*>(ruleset);
        }
    }
}

TEST_F(Modes, MazeScoresTheSizeAndTheSpeed) {
    struct Row {
        uint32_t frames; // played, sixty to the second
        int columns;
        int32_t score;
    };
    const Row rows[] = {{150, 4, 190}, {239, 4, 41}, {240, 4, 40}, {270, 4, 40},
                        {3600, 4, 40}, {59, 5, 451}, {30, 4, 390}, {0, 4, 440}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frames);
        Start("maze");
        auto* m = static_cast<maze*>(ruleset);
        m->columns = m->rows = static_cast<uint16_t>(row.columns);
        total_score = 0;
        m->levelFrames = row.frames;
        m->onButton(category_player, players[0], m->button);
        EXPECT_EQ(total_score, row.score);
        EXPECT_EQ(m->columns, row.columns + 1);
    }
}

TEST_F(Modes, MazeButtonIgnoresOthersTheDyingAndOldButtons) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    objects::button* first = m->button;
    struct Row {
        const char* what;
        std::function<void()> touch;
    };
    const Row rows[] = {
        {"an enemy", [&] { m->onButton(category_enemy, Named("Pinwheel").at(0), m->button); }},
        {"a bullet", [&] { m->onButton(category_bullet, players[0], m->button); }},
        {"a dying ship",
         [&] {
             objects::As_Player(players[0])->shieldTimer = -1;
             m->onButton(category_player, players[0], m->button);
             objects::As_Player(players[0])->shieldTimer = 0;
         }},
        {"during the death sequence",
         [&] {
             m->dying = true;
             m->onButton(category_player, players[0], m->button);
             m->dying = false;
         }},
        {"no button", [&] { m->onButton(category_player, players[0], nullptr); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.touch();
        EXPECT_EQ(m->columns, 4);
        EXPECT_EQ(total_score, 0);
        EXPECT_EQ(m->button, first);
        EXPECT_FALSE(first->dead);
    }
    // A second touch of the old button in the same delivery does not complete the new level too.
    m->onButton(category_player, players[0], first);
    ASSERT_EQ(m->columns, 5);
    const int32_t score = total_score;
    m->onButton(category_player, players[0], first);
    EXPECT_EQ(m->columns, 5);
    EXPECT_EQ(total_score, score);
}

TEST_F(Modes, MazeLeavesObjectsAtTheAddressesOfGonePinwheelsAlone) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    ASSERT_EQ(m->pinwheels.size(), 2u);
    objects::base* shot = m->pinwheels[0];
    shot->killed = shot->dead = true;
    Frame();
    // New objects of the same size are likely to take the freed address.
    std::vector<objects::base*> fresh;
    for (int i = 0; i < 8; ++i) fresh.push_back(Object_Add("diamond", 100, 100));
    const objects::base* kept = m->pinwheels[1];
    m->onButton(category_player, players[0], m->button);
    for (objects::base* o : fresh) EXPECT_FALSE(o->dead);
    EXPECT_TRUE(kept->dead);
    EXPECT_TRUE(m->pinwheels.size() == 3u);
}

// The same with an object certain to stand at the shot pinwheel's address. Under the address
// sanitizer freed memory is held back, and a touch of the gone pinwheel is reported as such.
TEST_F(Modes, MazeLeavesAnObjectAtAGonePinwheelsAddressAlone) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    ASSERT_EQ(m->pinwheels.size(), 2u);
    const objects::base* gone = m->pinwheels[0];
    m->pinwheels[0]->killed = m->pinwheels[0]->dead = true;
    Frame();
    objects::base* tenant = nullptr;
    for (int i = 0; i < 64 && !tenant; ++i) {
        objects::base* o = Object_Add("pinwheel", 100, 100);
        ASSERT_NE(o, nullptr);
        if (o == gone) tenant = o;
    }
#ifndef __SANITIZE_ADDRESS__
    ASSERT_NE(tenant, nullptr) << "no new object took the freed address";
#endif
    m->onButton(category_player, players[0], m->button);
    if (tenant) {
        EXPECT_FALSE(tenant->dead);
    }
}

TEST_F(Modes, MazeShowsTheLevelTime) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    m->levelFrames = 434;
    engine.video.Reset();
    Frame();
    // Two texts at the right edge: the label and the time in the large glyphs.
    size_t texts = 0;
    for (const testkit::Call& c : engine.video.calls)
        if (c.op == "DrawLines" && !c.xs.empty()) {
            const int left = *std::min_element(c.xs.begin(), c.xs.end());
            if (left > 1000 && *std::max_element(c.ys.begin(), c.ys.end()) < 200) ++texts;
        }
    EXPECT_EQ(texts, 2u);
    EXPECT_EQ(m->levelFrames, 435u);
    EXPECT_EQ(m->levelTime(), 7.25);

    // "Time:" in half glyphs ending 5 glyph advances before the edge, the seconds with two
    // decimals below it ending at the right edge of the view VW − 16 (glyphs of 48 at the first
    // frame's scale 1, advances of 1.25 glyphs). The frame drawn is the level's frames-th.
    struct Row {
        int width, height;
        uint32_t frames;
        const char* shown;
    };
    const Row rows[] = {
        {1360, 1020, 435, "7.25"}, {1360, 1020, 7407, "123.45"}, {1920, 1080, 30, "0.50"}, {1024, 768, 3900, "65.00"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " " + row.shown);
        modekinds_test::Prepare_Engine(engine, row.width, row.height);
        const double vw = row.width * 1020.0 / row.height;
        m->levelFrames = row.frames - 1;
        engine.video.Reset();
        Frame();
        EXPECT_EQ(Drawn(engine.video, "Time:", short(std::trunc(vw - 16 - 300)), 16, 24, 24), 1u);
        const std::string r = row.shown;
        EXPECT_EQ(Drawn(engine.video, r, short(std::trunc(vw - 16 - 60.0 * r.size())), 52, 48, 48), 1u);
    }
}

// The level's clock counts the frames played: however long the game stands paused, the time and
// the score's speed bonus are those of the frames before and after.
TEST_F(Modes, MazeClockStandsStillWhileThePauseLasts) {
    Start("maze");
    auto* m = static_cast<maze*>(ruleset);
    Frames(89);
    EXPECT_EQ(m->levelTime(), 1.5);
    paused = true;
    for (int i = 0; i < 600; ++i) {
        Pause_Menu();
        engine.input.Loop();
    }
    paused = false;
    Frames(30);
    EXPECT_EQ(m->levelTime(), 2.0);
    total_score = 0;
    m->onButton(category_player, players[0], m->button);
    EXPECT_EQ(total_score, 40 + 200);
    EXPECT_EQ(m->levelFrames, 0u);
}

// The music is the third draw of the game modulo 4, after the two of the player's random point.
TEST_F(Modes, MazePlaysTheTrackOfItsDraw) {
    const char* const tracks[4] = {"alone.ogg", "eve.ogg", "heavenrd2.ogg", "zero.ogg"};
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        // The previous game's end draws for its bursts: it goes before the seed.
        if (in_game || world) Game_Over();
        game_srand(seed);
        game_rand();
        game_rand();
        const int r = game_rand() % 4;
        seen.insert(r);
        game_srand(seed);
        Start("maze");
        EXPECT_EQ(engine.audio.music, tracks[r]);
    }
    EXPECT_EQ(seen.size(), 4u) << "the seeds do not reach every track";
}

// ---- playground ----

TEST_F(Modes, PlaygroundForcesOfJetsAndSinks) {
    using F = std::pair<double, double>;
    const physics::force right{100, 100, 200, 100, 0.0f, 100.0f};
    const physics::force down{100, 100, 100, 200, float(M_PI / 2), 100.0f};
    const physics::force just_below{100, 100, 200, 101, 0.0099996667f, 100.0f};
    struct Row {
        const char* what;
        std::function<F()> force;
        F want;
    };
    const Row rows[] = {
        {"on the axis", [&] { return physics::jetForce(right, 150, 100, false); }, {2, 0}},
        {"11 degrees off", [&] { return physics::jetForce(right, 150, 110, false); }, {0, 0}},
        {"5 degrees off",
         [&] {
             return physics::jetForce(right, 100 + 50 * std::cos(5 * M_PI / 180), 100 + 50 * std::sin(5 * M_PI / 180),
                                      false);
         },
         {1.5, 0}},
        {"behind the start", [&] { return physics::jetForce(right, 50, 100, false); }, {0, 0}},
        {"at the start", [&] { return physics::jetForce(right, 100, 100, false); }, {0, 0}},
        {"at the start, bypassed", [&] { return physics::jetForce(right, 100, 100, true); }, {0, 0}},
        {"off the axis, bypassed",
         [&] { return physics::jetForce(right, 150, 150, true); },
         {100 / std::sqrt(5000.0), 0}},
        {"pointing down", [&] { return physics::jetForce(down, 100, 125, false); }, {0, 4}},
        {"no wrap at 0 degrees", [&] { return physics::jetForce(just_below, 150, 99, false); }, {0, 0}},
        {"circular jet",
         [] {
             return physics::sinkForce({600, 400, 50}, 700, 400);
         },
         {0.5, 0}},
        {"circular jet below",
         [] {
             return physics::sinkForce({600, 400, 50}, 600, 500);
         },
         {0, 0.5}},
        {"sink",
         [] {
             return physics::sinkForce({600, 400, -50}, 700, 400);
         },
         {-0.5, 0}},
        {"sink far off",
         [] {
             return physics::sinkForce({600, 400, -50}, 600, 1400);
         },
         {0, -0.05}},
        {"at the centre",
         [] {
             return physics::sinkForce({600, 400, -50}, 600, 400);
         },
         {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const F f = row.force();
        EXPECT_TRUE(std::isfinite(f.first) && std::isfinite(f.second));
        EXPECT_NEAR(f.first, row.want.first, 1e-4);
        EXPECT_NEAR(f.second, row.want.second, 1e-4);
    }
}

class Playground : public Modes {
protected:
    void SetUp() override {
        Modes::SetUp();
        Start("physics");
        mode = static_cast<physics*>(ruleset);
    }
    // Moves the pointer over an arena point from the next frame on.
    void Point(int x, int y) {
        engine.input.SetAxis("mouse.x", engine.input.frame + 1, float(x - camera_rxmin));
        engine.input.SetAxis("mouse.y", engine.input.frame + 1, float(y - camera_rymin));
    }
    // Presses a control in the next frame, holds it for `frames` and runs until it is let go.
    void Drag(const char* button, int x1, int y1, int x2, int y2, int frames = 3) {
        Point(x1, y1);
        const int at = engine.input.frame + 1;
        engine.input.Press(button, at, at + frames);
        Frame();
        Frame(); // the press, at the start point
        Point(x2, y2);
        Frames(frames + 1);
    }
    physics* mode = nullptr;
};

TEST_F(Playground, GesturesLayJetsAndSinks) {
    struct Row {
        const char* what;
        const char* button;
        bool shift;
        int x1, y1, x2, y2;
        size_t jets, sinks;
        float strength, angle;
    };
    const Row rows[] = {
        {"a drag to the right", "mouse.b1", false, 100, 100, 200, 100, 1, 0, 100, 0},
        {"a drag downwards", "mouse.b1", false, 300, 300, 300, 360, 1, 0, 60, float(M_PI / 2)},
        {"a drag up and left", "mouse.b1", false, 400, 400, 370, 370, 1, 0, float(std::sqrt(1800.0)),
         float(225 * M_PI / 180)},
        {"a short drag", "mouse.b1", false, 100, 100, 115, 100, 0, 0, 0, 0},
        {"a right drag", "mouse.b3", false, 600, 400, 650, 400, 0, 1, 50, 0},
        {"a right drag with shift", "mouse.b3", true, 600, 400, 600, 450, 0, 1, -50, 0},
        {"a short right drag", "mouse.b3", false, 600, 400, 610, 400, 0, 0, 0, 0},
        {"a drag of 20", "mouse.b1", false, 100, 100, 112, 116, 0, 0, 0, 0},
        {"a drag of 21", "mouse.b1", false, 100, 100, 121, 100, 1, 0, 21, 0},
        {"a right drag of 20", "mouse.b3", false, 600, 400, 600, 420, 0, 0, 0, 0},
        {"a right drag of 21", "mouse.b3", false, 600, 400, 621, 400, 0, 1, 21, 0},
        {"a right drag of 20 with shift", "mouse.b3", true, 600, 400, 588, 416, 0, 0, 0, 0},
        {"a right drag of 21 with shift", "mouse.b3", true, 600, 400, 600, 421, 0, 1, -21, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        mode->jets.clear();
        mode->sinks.clear();
        if (row.shift) engine.input.Hold("keyboard.left shift", engine.input.frame + 1, engine.input.frame + 3);
        Drag(row.button, row.x1, row.y1, row.x2, row.y2);
        ASSERT_EQ(mode->jets.size(), row.jets);
        ASSERT_EQ(mode->sinks.size(), row.sinks);
        if (row.jets) {
            const physics::force& j = mode->jets[0];
            EXPECT_EQ(j.x1, row.x1);
            EXPECT_EQ(j.y1, row.y1);
            EXPECT_EQ(j.x2, row.x2);
            EXPECT_EQ(j.y2, row.y2);
            EXPECT_NEAR(j.strength, row.strength, 1e-3);
            EXPECT_NEAR(j.angle, row.angle, 1e-5);
        }
        if (row.sinks) {
            EXPECT_EQ(mode->sinks[0].x, row.x1);
            EXPECT_EQ(mode->sinks[0].y, row.y1);
            EXPECT_NEAR(mode->sinks[0].strength, row.strength, 1e-3);
        }
    }
}

// On a window of any shape a drag lays its jet from and to the arena points under the pointer,
// and the cursor is drawn there: the pointer's pixels go through the window's drawing scale.
TEST_F(Playground, GesturesFollowThePointerOnEveryWindowShape) {
    struct Row {
        double w, h;          // the window
        float x1, y1, x2, y2; // the drag, window pixels
    };
    const Row rows[] = {
        {1280, 1024, 100, 120, 400, 300}, {800, 600, 60, 70, 300, 200}, {1280, 720, 900, 600, 1200, 650}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
        engine.video.settings["width"].AssignNumber(row.w);
        engine.video.settings["height"].AssignNumber(row.h);
        const double s = std::min(row.h / 1020, row.w / 1360);
        auto arena_x = [&](float px) { return int(std::trunc(px / s)) + camera_rxmin; };
        auto arena_y = [&](float py) { return int(std::trunc(py / s)) + camera_rymin; };
        mode->jets.clear();
        const int at = engine.input.frame + 1;
        engine.input.SetAxis("mouse.x", at, row.x1).SetAxis("mouse.y", at, row.y1);
        engine.input.Press("mouse.b1", at, at + 3);
        Frames(2);
        engine.input.SetAxis("mouse.x", engine.input.frame + 1, row.x2)
            .SetAxis("mouse.y", engine.input.frame + 1, row.y2);
        engine.video.Reset();
        Frames(4);
        ASSERT_EQ(mode->jets.size(), 1u);
        EXPECT_EQ(mode->jets[0].x1, arena_x(row.x1));
        EXPECT_EQ(mode->jets[0].y1, arena_y(row.y1));
        EXPECT_EQ(mode->jets[0].x2, arena_x(row.x2));
        EXPECT_EQ(mode->jets[0].y2, arena_y(row.y2));
        // The layer multiplies the cursor's place by the same scale: back under the pointer.
        const std::vector<testkit::Call> draws = engine.video.Named("Sprite::Draw");
        const testkit::Call* drawn = nullptr;
        for (const testkit::Call& d : draws)
            if (d.sprite == sprites["cursor"]) drawn = &d;
        ASSERT_NE(drawn, nullptr);
        EXPECT_NEAR(drawn->args[0] * s, row.x2, 1);
        EXPECT_NEAR(drawn->args[1] * s, row.y2, 1);
    }
}

// The camera stands on the arena centre, so a window pixel p is the arena point
// trunc(p · 1020 / height) + (640 − 680, 480 − 510).
TEST_F(Playground, MousePointsIntoTheArenaAboutItsCentre) {
    EXPECT_EQ(camera_x, 640);
    EXPECT_EQ(camera_y, 480);
    const int at = engine.input.frame + 1;
    engine.input.SetAxis("mouse.x", at, 140).SetAxis("mouse.y", at, 130);
    engine.input.Press("mouse.b1", at, at + 3);
    engine.input.SetAxis("mouse.x", at + 2, 340);
    Frames(6);
    ASSERT_EQ(mode->jets.size(), 1u);
    EXPECT_EQ(mode->jets[0].x1, 100);
    EXPECT_EQ(mode->jets[0].y1, 100);
    EXPECT_EQ(mode->jets[0].x2, 300);
    EXPECT_EQ(mode->jets[0].y2, 100);
}

// Every frame each jet lets one particle go from its start along its axis, spread by at most
// 0.1 rad, at strength / 100 px a frame with a streak of 6 to 14 px, for 120 frames; a circular
// jet's starts at its centre, a sink's on its rim opposite its flight, so it flies inwards.
TEST_F(Playground, JetsAndSinksStreamParticles) {
    mode->jets.push_back({100, 100, 200, 100, 0.0f, 100.0f});
    mode->sinks.push_back({600, 400, 50.0f});
    mode->sinks.push_back({300, 700, -80.0f});
    for (unsigned seed : {1u, 2u, 3u, 40u}) {
        SCOPED_TRACE(seed);
        game_srand(seed);
        splash_list.clear();
        mode->main();
        ASSERT_EQ(splash_list.size(), 3u);
        auto it = splash_list.begin();
        const splash& jet = *it++;
        const splash& ring = *it++;
        const splash& sink = *it;
        for (const splash* q : {&jet, &ring, &sink}) {
            EXPECT_EQ(q->life, 120u);
            const double streak = std::hypot(q->tailX, q->tailY);
            EXPECT_GE(streak, 6 - 1e-9);
            EXPECT_LE(streak, 14 + 1e-9);
            // The streak lies along the flight.
            EXPECT_NEAR(q->tailX * q->vy - q->tailY * q->vx, 0, 1e-9);
            EXPECT_GT(q->tailX * q->vx + q->tailY * q->vy, 0);
        }
        EXPECT_EQ(jet.x, 100);
        EXPECT_EQ(jet.y, 100);
        EXPECT_EQ(jet.color, 0xff00ff80u);
        EXPECT_NEAR(std::hypot(jet.vx, jet.vy), 1, 1e-9);
        EXPECT_LE(std::fabs(std::atan2(jet.vy, jet.vx)), 0.1 + 1e-9);
        EXPECT_EQ(ring.x, 600);
        EXPECT_EQ(ring.y, 400);
        EXPECT_EQ(ring.color, 0x00ffff80u);
        EXPECT_NEAR(std::hypot(ring.vx, ring.vy), 0.5, 1e-9);
        EXPECT_EQ(sink.color, 0xffff0080u);
        EXPECT_NEAR(std::hypot(sink.vx, sink.vy), 0.8, 1e-9);
        // 80 px out (kept in single precision), a hundred frames from the centre at its speed.
        EXPECT_NEAR(sink.x - 300, -100 * sink.vx, 1e-3);
        EXPECT_NEAR(sink.y - 700, -100 * sink.vy, 1e-3);
    }
}

// What the playground draws over the field, in view units (the camera's offset is (−40, −30)):
// outlines of the jets and circles with S, the force lines with A, the previews of a gesture and
// the cursor at the pointer.
TEST_F(Playground, DrawsOutlinesForcesPreviewsAndTheCursor) {
    mode->jets.push_back({100, 100, 200, 100, 0.0f, 100.0f});
    mode->sinks.push_back({600, 400, 50.0f});
    mode->sinks.push_back({300, 700, -80.0f});
    objects::base* o = Object_Add("diamond", 700, 400);
    ASSERT_NE(o, nullptr);
    auto lines = [&](const char* op) {
        std::vector<std::vector<double>> out;
        for (const testkit::Call& c : engine.video.Named(op)) out.push_back(c.args);
        return out;
    };
    // The force lines are the one list drawn in translucent white (the help is green).
    auto force_lines = [&] {
        std::vector<testkit::Call> out;
        for (const testkit::Call& c : engine.video.Named("DrawLines"))
            if (c.args.at(0) == 0xffffff40u) out.push_back(c);
        return out;
    };
    using Args = std::vector<std::vector<double>>;

    engine.video.Reset();
    mode->main();
    EXPECT_TRUE(lines("DrawLine").empty());
    EXPECT_TRUE(lines("DrawCircle").empty());
    EXPECT_TRUE(force_lines().empty());
    for (const auto& column : mode->forceField)
        for (const auto& e : column) ASSERT_TRUE(e.first == 0 && e.second == 0) << "the lattice is sampled unasked";

    mode->showOutlines = true;
    engine.video.Reset();
    mode->main();
    EXPECT_EQ(lines("DrawLine"), (Args{{140, 130, 240, 130, 0xff00ff40u, 4}}));
    EXPECT_EQ(lines("DrawCircle"), (Args{{640, 430, 50, 0x00ffff40u, 4}, {340, 730, 80, 0xffff0040u, 4}}));

    // The lines: the object's force × 100 from the object, then every lattice point's × 10, column
    // by column. At (700, 400) the circular jet pushes by (0.5, 0); the sink, 500 px off along
    // (0.8, −0.6), pulls by 80 / 500 = 0.16 that way: (0.372, 0.096) in all. The jet's cone misses.
    mode->showOutlines = false;
    mode->drawGradient = true;
    engine.video.Reset();
    mode->main();
    const std::vector<testkit::Call> gradient = force_lines();
    ASSERT_EQ(gradient.size(), 1u);
    const testkit::Call& g = gradient[0];
    EXPECT_EQ(g.args, (std::vector<double>{0xffffff40u, 4}));
    ASSERT_EQ(g.xs.size(), 2u * (1 + 64 * 48));
    EXPECT_EQ(std::vector<short>(g.xs.begin(), g.xs.begin() + 2), (std::vector<short>{740, 737 + 40}));
    EXPECT_EQ(std::vector<short>(g.ys.begin(), g.ys.begin() + 2), (std::vector<short>{430, 409 + 30}));
    const size_t p = 2 * (1 + 34 * 48 + 19); // the lattice point (700, 400)
    EXPECT_EQ(std::vector<short>(g.xs.begin() + p, g.xs.begin() + p + 2), (std::vector<short>{740, 703 + 40}));
    EXPECT_EQ(std::vector<short>(g.ys.begin() + p, g.ys.begin() + p + 2), (std::vector<short>{430, 400 + 30}));
    mode->drawGradient = false;

    // Held drags preview their jet or circle in translucent white.
    const int at = engine.input.frame + 1;
    engine.input.SetAxis("mouse.x", at, 140).SetAxis("mouse.y", at, 130).Press("mouse.b1", at, at + 3);
    engine.input.SetAxis("mouse.x", at + 1, 170).SetAxis("mouse.y", at + 1, 170);
    Frames(2);
    engine.video.Reset();
    Frame();
    EXPECT_EQ(lines("DrawLine"), (Args{{140, 130, 170, 170, 0xffffff80u, 4}}));
    Frames(3);
    engine.input.SetAxis("mouse.x", engine.input.frame + 1, 640).SetAxis("mouse.y", engine.input.frame + 1, 430);
    engine.input.Press("mouse.b3", engine.input.frame + 1, engine.input.frame + 4);
    engine.input.SetAxis("mouse.x", engine.input.frame + 2, 670).SetAxis("mouse.y", engine.input.frame + 2, 470);
    Frames(2);
    engine.video.Reset();
    Frame();
    EXPECT_EQ(lines("DrawCircle").back(), (std::vector<double>{640, 430, 50, 0xffffff80u, 4}));
    Frames(3);

    // The cursor: at the pointer in view units, without the camera, half size, turned by the spin.
    modekinds_test::Prepare_Engine(engine, 1920, 1080);
    engine.input.SetAxis("mouse.x", engine.input.frame + 1, 100).SetAxis("mouse.y", engine.input.frame + 1, 200);
    Frame();
    engine.video.Reset();
    Frame();
    std::vector<testkit::Call> cursor;
    for (const testkit::Call& c : engine.video.Named("Sprite::Draw"))
        if (c.sprite == sprites["cursor"]) cursor.push_back(c);
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].args, (std::vector<double>{94, 188, double(mode->cursorSpin), 0.5}));
}

// A pinwheel of Q is armed by the mode at age 11, past the kind's own arming at 10, and its
// first ai in the same frame takes it to 12.
TEST_F(Playground, QBringsAPinwheelPastItsArmingAge) {
    engine.input.Press("keyboard.q", engine.input.frame + 1);
    Frame();
    ASSERT_TRUE(Named("Pinwheel").empty());
    Frame();
    ASSERT_EQ(Named("Pinwheel").size(), 1u);
    EXPECT_EQ(Named("Pinwheel")[0]->age, 12);
}

TEST_F(Playground, JetsPushObjectsEveryFrame) {
    Drag("mouse.b1", 100, 100, 200, 100);
    ASSERT_EQ(mode->jets.size(), 1u);
    objects::base* on = Object_Add("diamond", 150, 100);
    objects::base* off = Object_Add("diamond", 150, 110);
    objects::base* start = Object_Add("diamond", 100, 100);
    Frame();
    EXPECT_NEAR(on->fx, 2, 1e-4);
    for (int i = 0; i < 3; ++i) {
        if (i) Frame();
        // Pushed along the axis it stays on it, and the force eases off with the distance.
        EXPECT_GT(on->fx, 0);
        EXPECT_LE(on->fx, 2 + 1e-4);
        EXPECT_EQ(on->fy, 0);
        EXPECT_EQ(off->fx, 0);
        EXPECT_EQ(start->fx, 0);
        EXPECT_EQ(start->fy, 0);
    }
}

TEST_F(Playground, KeysSpawnToggleAndClear) {
    const int at = engine.input.frame + 1;
    engine.input.Press("keyboard.q", at).Press("keyboard.q", at + 2).Press("keyboard.w", at + 4);
    Frames(6);
    const auto pinwheels = Named("Pinwheel");
    ASSERT_EQ(pinwheels.size(), 2u);
    for (objects::base* p : pinwheels) {
        EXPECT_GE(p->age, 11);
        EXPECT_EQ(p->maskBits, 0x1df);
        EXPECT_EQ(p->body->GetFixtureList()->GetFilterData().maskBits, 0x1df);
        EXPECT_EQ(p->vx, 0);
    }
    ASSERT_EQ(Named("Diamond").size(), 1u);
    EXPECT_LT(Named("Diamond")[0]->age, 10);

    struct Row {
        const char* key;
        bool physics::*flag;
        bool after;
    };
    const Row rows[] = {{"keyboard.a", &physics::drawGradient, true},
                        {"keyboard.a", &physics::drawGradient, false},
                        {"keyboard.s", &physics::showOutlines, true},
                        {"keyboard.return", &physics::showHelp, false},
                        {"keyboard.return", &physics::showHelp, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        engine.input.Press(row.key, engine.input.frame + 1);
        Frames(2);
        EXPECT_EQ(mode->*row.flag, row.after);
    }

    // Space: nothing left, and with the lattice drawn it is all zero in the next frame.
    engine.input.Press("keyboard.a", engine.input.frame + 1);
    Frames(2);
    ASSERT_TRUE(mode->drawGradient);
    Drag("mouse.b1", 100, 100, 300, 100);
    Drag("mouse.b3", 600, 400, 700, 400);
    ASSERT_EQ(mode->jets.size(), 1u);
    ASSERT_EQ(mode->sinks.size(), 1u);
    EXPECT_NE(mode->forceField[9][4].first, 0);
    engine.input.Press("keyboard.space", engine.input.frame + 1);
    Frames(3);
    EXPECT_TRUE(mode->jets.empty());
    EXPECT_TRUE(mode->sinks.empty());
    EXPECT_TRUE(obj.empty());
    for (const auto& column : mode->forceField)
        for (const auto& e : column) ASSERT_TRUE(e.first == 0 && e.second == 0);
}

TEST_F(Playground, LatticeSamplesTheForces) {
    engine.input.Press("keyboard.a", engine.input.frame + 1);
    Frames(2);
    Drag("mouse.b3", 600, 400, 650, 400);
    ASSERT_EQ(mode->forceField.size(), 64u);
    ASSERT_EQ(mode->forceField[0].size(), 48u);
    // Column i, row j samples (20 (i + 1), 20 (j + 1)): (700, 400) is column 34, row 19.
    EXPECT_NEAR(mode->forceField[34][19].first, 0.5, 1e-4);
    EXPECT_NEAR(mode->forceField[34][19].second, 0, 1e-4);
    // The sample at the centre gets nothing, and nothing is not a number.
    EXPECT_EQ(mode->forceField[29][19].first, 0);
    for (const auto& column : mode->forceField)
        for (const auto& e : column) ASSERT_TRUE(std::isfinite(e.first) && std::isfinite(e.second));
}

TEST_F(Playground, CursorSpinsAndComesBackWhenLost) {
    uint8_t last = mode->cursorSpin;
    for (int i = 0; i < 200; ++i) {
        Frame();
        EXPECT_EQ(mode->cursorSpin, (last + 1) % 90);
        last = mode->cursorSpin;
    }
    auto loads = [&] { return engine.video.Named("LoadSprite").size(); };
    const size_t before = loads();
    Frames(3);
    EXPECT_EQ(loads(), before);
    sprites.erase("cursor");
    Frame();
    EXPECT_EQ(loads(), before + 1);
    ASSERT_NE(sprites["cursor"], nullptr);
    EXPECT_EQ(engine.video.Named("LoadSprite").back().text, Game_GFXDir("cursor.png", true));
}

// The help stands a glyph inside the arena's left wall as the view shows it, at
// trunc(510 − 96·s) down, in glyphs of trunc(24·s), s the window scale of the frame, until Enter
// is pressed; it never comes back.
TEST_F(Playground, HelpListsTheControlsUntilEnter) {
    const std::string help =
        "Controls:\nQ: Spawn pinwheel\nW: Spawn diamond\nSpace: Clear\nA: Draw Force Gradient\nS: Show force "
        "outlines\nClick and drag to add jets\nRight click to add circular jets\nShift+Right Click to add "
        "sinks\n\nPress enter to dismiss";
    struct Row {
        int width, height;
        short size, top;
    };
    const Row rows[] = {{1360, 1020, 24, 414}, {800, 600, 14, 453}, {1920, 1080, 25, 408}, {1024, 1020, 18, 437}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        modekinds_test::Prepare_Engine(engine, row.width, row.height);
        engine.video.Reset();
        Frame();
        // Where the help was drawn, and the wall's line, three units wide, at the arena's
        // x = grid_s less the view's corner: the text's left edge lies clear inside it.
        short left = -1000;
        for (short x = -400; x < 400 && left == -1000; ++x)
            if (Drawn(engine.video, help, x, row.top, row.size, row.size) == 1) left = x;
        const int wall = grid_s - camera_rxmin;
        EXPECT_GE(left, wall + 2 + row.size / 2) << "the wall's line at " << wall;
        EXPECT_EQ(left, wall + row.size);
    }
    modekinds_test::Prepare_Engine(engine);
    engine.input.Press("keyboard.return", engine.input.frame + 1);
    Frames(2);
    engine.input.Press("keyboard.return", engine.input.frame + 1);
    Frames(2);
    engine.video.Reset();
    Frame();
    EXPECT_EQ(Drawn(engine.video, help, static_cast<short>(grid_s - camera_rxmin + 24), 414, 24, 24), 0u);
}

TEST_F(Playground, SpawnKeysWithoutTheKindsDoNothing) {
    Without_Kinds none(enemy_ids);
    const int at = engine.input.frame + 1;
    engine.input.Press("keyboard.q", at).Press("keyboard.w", at + 1);
    Frames(3);
    EXPECT_TRUE(obj.empty());
    EXPECT_EQ(players[0], nullptr);
}

// ---- survival ----

TEST_F(Modes, SurvivalTurretWavesAndTheirMasks) {
    Start("survival");
    auto* m = static_cast<survival*>(ruleset);
    auto places = [&] {
        std::set<std::pair<double, double>> out;
        for (objects::base* o : Named("Turret")) out.insert({o->x, o->y});
        return out;
    };
    // The top-left one stands just below the score and the multiplier line, not under them.
    const std::set<std::pair<double, double>> corners = {{40, 140}, {40, 920}, {1240, 920}, {1240, 40}};
    EXPECT_EQ(places(), corners);
    // Once armed (age 10) the turrets would collide with bullets; the pass at frame 11 stops that.
    Frames(11);
    for (objects::base* t : Named("Turret")) {
        EXPECT_EQ(t->maskBits, 0x1df & ~category_bullet);
        EXPECT_EQ(t->body->GetFixtureList()->GetFilterData().maskBits, 0x1df & ~category_bullet);
    }
    struct Row {
        int frame; // the main call
        size_t turrets;
    };
    const Row rows[] = {{900, 4}, {901, 8}, {1800, 8}, {1801, 9}, {2701, 10}};
    int frame = 12;
    for (const Row& row : rows) {
        Frames(row.frame - frame);
        frame = row.frame;
        EXPECT_EQ(Named("Turret").size(), row.turrets) << row.frame;
        EXPECT_EQ(m->enemyCount, static_cast<int32_t>(row.turrets));
    }
    std::set<std::pair<double, double>> eight = corners;
    eight.insert({{40, 480}, {640, 920}, {1240, 480}, {640, 40}});
    const auto all = places();
    EXPECT_TRUE(std::includes(all.begin(), all.end(), eight.begin(), eight.end()));
}

TEST_F(Modes, SurvivalScoresTimeByTurretsAndMultiplier) {
    Start("survival");
    auto* m = static_cast<survival*>(ruleset);
    ASSERT_NE(players[0], nullptr);
    EXPECT_EQ(objects::As_Player(players[0])->fireInterval, 65534);
    Frames(59);
    EXPECT_EQ(total_score, 6);

    struct Row {
        int32_t enemies;
        uint32_t multiplier;
        double from;
        int frames;
        int32_t score;
    };
    const Row rows[] = {
        {4, 1, 0, 60, 6},
        {8, 2, 0, 10, 8},
        {4, 1, 3000000, 100, 3000010},
        {4, 3, 2.05e9, 10, 2050000003},
        {4, 1, 2147483647.0, 10, 2147483647},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from);
        m->scoreAccumulator = row.from;
        m->multiplier = row.multiplier;
        m->aliveFrames = 1;
        for (int i = 0; i < row.frames; ++i) {
            m->enemyCount = row.enemies;
            m->waveTimer = 5;
            m->main();
        }
        EXPECT_EQ(total_score, row.score);
    }
}

TEST_F(Modes, SurvivalMultiplierRisesEvery900FramesAlive) {
    Start("survival");
    auto* m = static_cast<survival*>(ruleset);
    engine.audio.calls.clear();
    struct Row {
        int frame;
        uint32_t multiplier;
    };
    const Row rows[] = {{899, 1}, {900, 2}, {1799, 2}, {1800, 3}, {2700, 4}};
    int frame = 1;
    for (const Row& row : rows) {
        Frames(row.frame - frame);
        frame = row.frame;
        EXPECT_EQ(m->multiplier, row.multiplier) << row.frame;
    }
    EXPECT_EQ(Sounds_Played("amber2.wav"), 3u);
    ruleset->onDeath();
    EXPECT_EQ(m->multiplier, 1u);
    EXPECT_EQ(m->aliveFrames, 0u);
    const int32_t score = total_score;
    Frames(50);
    EXPECT_EQ(total_score, score);
    EXPECT_TRUE(Named("Turret").empty());
    Frames(80);
    ASSERT_FALSE(ruleset->dying);
    EXPECT_EQ(Named("Turret").size(), 4u);
    EXPECT_EQ(m->multiplier, 1u);
}

// The multiplier line, in the same place and size as the default mode's.
TEST_F(Modes, SurvivalShowsItsMultiplier) {
    Start("survival");
    auto* m = static_cast<survival*>(ruleset);
    for (uint32_t value : {1u, 12u, 255u}) {
        m->multiplier = value;
        engine.video.Reset();
        Frame();
        EXPECT_EQ(Drawn(engine.video, "Multiplier: " + std::to_string(value), 16, 112, 24, 24), 1u) << value;
    }
}

TEST_F(Modes, SurvivalLoadsItsSoundOnce) {
    Start("survival");
    Start("survival");
    Start("survival");
    EXPECT_EQ(Sounds_Loaded("amber2.wav"), 1u);
}

// ---- chain reaction ----

TEST_F(Modes, ChainReactionGridPulses) {
    const std::pair<uint32_t, uint32_t> rows[] = {{0, 85}, {150, 0}, {300, 85}, {450, 0}, {4294967250u, 0}};
    for (const auto& row : rows) {
        const uint32_t c = rulesets_chainreaction::Pulse_Color(row.first);
        EXPECT_EQ(c, 0x550000c0u | row.second << 16 | row.second << 8) << row.first;
    }
    for (uint32_t g = 0; g < 600; ++g) {
        const uint32_t c = rulesets_chainreaction::Pulse_Color(g);
        ASSERT_EQ(c & 0xff0000ffu, 0x550000c0u);
        ASSERT_EQ((c >> 16) & 0xff, (c >> 8) & 0xff);
        ASSERT_LE((c >> 8) & 0xff, 85u);
    }
}

TEST_F(Modes, ChainReactionRunsItsStates) {
    Start("chainreaction");
    auto* m = static_cast<chainreaction*>(ruleset);
    auto bombs_at = [&] {
        std::vector<std::pair<double, double>> out;
        for (objects::base* o : Named("Bomb")) out.push_back({o->x, o->y});
        return out;
    };
    EXPECT_EQ(bombs_at(), (std::vector<std::pair<double, double>>{{540, 480}}));
    Frames(100);
    EXPECT_EQ(m->state, 0u);
    EXPECT_EQ(Named("Bomb").size(), 1u);
    Kill_All();
    Frame(); // purged: the field is clear
    EXPECT_EQ(m->state, 1u);
    Frames(211);
    EXPECT_TRUE(Named("Bomb").empty());
    Frame();
    EXPECT_EQ(m->state, 2u);
    EXPECT_EQ(bombs_at(), (std::vector<std::pair<double, double>>{{440, 280}, {440, 680}, {840, 280}, {840, 680}}));
    Kill_All();
    Frame();
    EXPECT_EQ(m->state, 3u);
    Frames(212);
    EXPECT_EQ(m->state, 4u);
    EXPECT_FALSE(Named("Bomb").empty() && Named("Turret").empty());
}

TEST_F(Modes, ChainReactionPatternsComeFasterAndCloser) {
    Start("chainreaction");
    auto* m = static_cast<chainreaction*>(ruleset);
    m->state = 4;
    m->counter = 0;
    // With the field never cleared a pattern comes every limit + 2 frames.
    int ended = 0;
    uint32_t limit = m->patternLimit;
    int frames = 0;
    // A pattern has ended when the counter stands at 0 after a frame.
    while (ended < 3) {
        Frame();
        ++frames;
        ended += m->counter == 0;
    }
    EXPECT_EQ(frames, int(limit + 2) + int(limit + 1) + int(limit));
    // Cleared at once, every pattern ends in the frame after it came.
    struct Row {
        int patterns;
        uint32_t distance, limit;
    };
    const Row rows[] = {{3, 197, 297}, {140, 60, 160}, {180, 60, 120}, {250, 60, 120}};
    for (const Row& row : rows) {
        while (ended < row.patterns) {
            Kill_All();
            Frame();
            ended += m->counter == 0;
        }
        EXPECT_EQ(m->ringDistance, row.distance) << row.patterns;
        EXPECT_EQ(m->patternLimit, row.limit) << row.patterns;
    }
}

// A pattern is rand() % 8: 3 brings four bombs at random points, 4 one turret, any other the
// square of four bombs at the ring distance about the player.
TEST_F(Modes, ChainReactionPatternFollowsTheDraw) {
    Start("chainreaction");
    auto* m = static_cast<chainreaction*>(ruleset);
    ASSERT_NE(players[0], nullptr);
    const std::set<std::pair<double, double>> square = {{490, 330}, {490, 630}, {790, 330}, {790, 630}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        Kill_All();
        Frame();
        m->state = 4;
        m->counter = 0;
        m->ringDistance = 150;
        game_srand(Seed_For(8 * 1234 + k));
        const size_t from = kinds->made.size(), listed = obj.size();
        m->main();
        const std::vector<std::string> made = Since(kinds->made, from);
        std::set<std::pair<double, double>> at;
        for (size_t i = listed; i < obj.size(); ++i) at.insert({obj[i]->x, obj[i]->y});
        if (k == 4) {
            EXPECT_EQ(made, std::vector<std::string>{"turret"});
        } else {
            EXPECT_EQ(made, std::vector<std::string>(4, "bomb"));
            EXPECT_EQ(at == square, k != 3);
        }
    }
}

TEST_F(Modes, ChainReactionWithoutAPlayerSquaresTheCentre) {
    Start("chainreaction");
    auto* m = static_cast<chainreaction*>(ruleset);
    Object_Delete(players[0]);
    players[0] = nullptr;
    Kill_All();
    m->state = 2;
    m->counter = 0;
    Frame();
    std::set<std::pair<double, double>> at;
    for (objects::base* o : Named("Bomb")) at.insert({o->x, o->y});
    EXPECT_EQ(at, (std::set<std::pair<double, double>>{{440, 280}, {440, 680}, {840, 280}, {840, 680}}));
}

// ---- asteroids ----

TEST_F(Modes, AsteroidsScheduleRisesWithTheDifficulty) {
    Start("asteroids");
    EXPECT_EQ(rulesets::asteroids::difficulty, 3);
    EXPECT_EQ(game_counter, 2);
    size_t first = Named("Asteroid").size();
    EXPECT_GE(first, 5u);
    EXPECT_LE(first, 8u);
    // At difficulty 3 the next wave comes 600 frames later; the difficulty rises every 900.
    Frames(599);
    EXPECT_EQ(Named("Asteroid").size(), first);
    Frame();
    const size_t second = Named("Asteroid").size() - first;
    EXPECT_GE(second, 5u);
    EXPECT_LE(second, 8u);
    Frames(299);
    EXPECT_EQ(rulesets::asteroids::difficulty, 3);
    Frame();
    EXPECT_EQ(rulesets::asteroids::difficulty, 4);
    // Cleared, the field gets a new wave in the very next frame.
    Kill_All();
    Frame();
    EXPECT_GT(ruleset->enemyCount, 0);
}

// At every multiple of 1800 of the counter the difficulty rises while at 9 or less; above, it
// rises when r = rand()/32767·10 > 1, that is for a draw of 3277 or more, and falls otherwise.
TEST_F(Modes, AsteroidsDifficultyWalksByTheDraw) {
    struct Row {
        int32_t before;
        uint32_t g;
        int draw;
        int32_t after;
    };
    const Row rows[] = {{2, 0, 0, 3},         {8, 1800, 0, 9},   {9, 3600, 0, 10},      {10, 3600, 3277, 11},
                        {10, 3600, 3276, 9},  {10, 1800, 0, 9},  {10, 5400, 32767, 11}, {17, 36000, 3277, 18},
                        {24, 1800, 3276, 23}, {10, 1802, 0, 10}, {10, 900, 32767, 10}};
    Start("asteroids");
    Without_Kinds none(enemy_ids);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + " at " + std::to_string(row.g) + " draw " + std::to_string(row.draw));
        game_srand(Seed_For(row.draw));
        rulesets::asteroids::difficulty = row.before;
        game_counter = static_cast<int32_t>(row.g);
        ruleset->main();
        EXPECT_EQ(rulesets::asteroids::difficulty, row.after);
    }
}

// A wave when the counter is a multiple of I = 3600 / difficulty, raised to 150 when smaller.
TEST_F(Modes, AsteroidsWavesComeEveryIntervalNeverFasterThan150) {
    struct Row {
        int32_t difficulty;
        uint32_t g;
        bool wave;
    };
    const Row rows[] = {{3, 1200, true}, {3, 600, false},  {11, 654, true},  {11, 650, false}, {24, 150, true},
                        {24, 300, true}, {25, 144, false}, {25, 288, false}, {25, 150, true},  {40, 90, false},
                        {40, 450, true}, {1000, 4, false}, {1000, 6, false}};
    Start("asteroids");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.difficulty) + " at " + std::to_string(row.g));
        rulesets::asteroids::difficulty = row.difficulty;
        game_counter = static_cast<int32_t>(row.g);
        ruleset->enemyCount = 1;
        const size_t made = kinds->made.size();
        ruleset->main();
        EXPECT_EQ(kinds->made.size() > made, row.wave);
    }
}

TEST_F(Modes, AsteroidsWaveSizesStayWithinTheDifficulty) {
    Start("asteroids");
    for (int d : {3, 10, 24}) {
        std::set<int> sizes;
        for (int i = 0; i < 60; ++i) {
            // An odd frame count is no multiple of the interval: the empty field alone brings it.
            rulesets::asteroids::difficulty = d;
            game_counter = 2 * i + 1;
            ruleset->enemyCount = 0;
            const size_t made = kinds->made.size();
            ruleset->main();
            sizes.insert(int(kinds->made.size() - made));
            for (objects::base* o : obj)
                if (o->name == "Asteroid") o->dead = true;
            Object_Delete();
        }
        EXPECT_EQ(*sizes.begin(), 5) << d;
        EXPECT_EQ(*sizes.rbegin(), d + 5) << d;
    }
}

} // namespace
