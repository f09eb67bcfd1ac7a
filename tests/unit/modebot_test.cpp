// Every mode played end to end with the real kinds by a seeded random bot that moves, fires and
// bombs (in the playground: spawns, lays jets and sinks, clears), until the game is over or a
// frame limit: nothing is reported, every object stays in the arena, and a seed repeats exactly.
// The frame limit is 10,000, or PELLDRIFT_BOT_FRAMES (scripts/modebot.sh passes it on).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>

#include "game/vexa.h"
#include "plugins/modekinds/load.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

using modekinds_test::Game_Plugin;

const modekinds_test::Loaded& Loaded() {
    return modekinds_test::Load({Game_Plugin("modepak.so"), Game_Plugin("unitpak.so")});
}

// The kinds keep their sounds and images for the life of the process, as in the game: the engine
// they were loaded from must outlive every test.
testkit::TestEngine& Engine() {
    static testkit::TestEngine* engine = new testkit::TestEngine();
    return *engine;
}

int Bot_Frames() {
    const char* env = std::getenv("PELLDRIFT_BOT_FRAMES");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 10000;
}

struct Game_Run {
    uint64_t hash = 1469598103934665603ull;
    int frames = 0;
    bool over = false;
    int32_t score = 0;
    size_t peak = 0;
    int deaths = 0, bombs = 0;
    long strays = 0;  // frames times bullets outside the walls
    long escapes = 0; // frames times other objects outside, put back by the next frame
    std::string fault;
    std::vector<std::string> reports;
};

class ModeBot : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Loaded().ok);
        ASSERT_TRUE(Loaded().reports.empty()) << Loaded().reports.front();
        modekinds_test::Reset_Game();
    }
    void TearDown() override { modekinds_test::Reset_Game(); }

    template <typename T>
    static void Mix(uint64_t& h, T v) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }

    Game_Run Play(const char* id, unsigned seed, int frames) {
        Game_Run run;
        testkit::TestEngine& engine = Engine();
        if (in_game || world) Game_Over();
        modekinds_test::Prepare_Engine(engine);
        config.clear();
        config["ruleset"].AssignString(id);
        config["splash"].AssignNumber(2);
        config["grid_mode"].AssignNumber(1);
        controls[0].clear();
        const char* keys[][2] = {{"move.0", "keyboard.w"},    {"move.1", "keyboard.s"},     {"move.2", "keyboard.a"},
                                 {"move.3", "keyboard.d"},    {"fire.0", "keyboard.up"},    {"fire.1", "keyboard.down"},
                                 {"fire.2", "keyboard.left"}, {"fire.3", "keyboard.right"}, {"bomb", "keyboard.b"}};
        for (auto& k : keys) controls[0][k[0]].AssignString(k[1]);

        // The bot's hands draw from their own generator, never from the game's.
        std::mt19937 hands(seed);
        const char* const moves[] = {"keyboard.w", "keyboard.a", "keyboard.s", "keyboard.d"};
        const char* const fires[] = {"keyboard.up", "keyboard.down", "keyboard.left", "keyboard.right"};
        const char* const toys[] = {"keyboard.q", "keyboard.w", "keyboard.a", "keyboard.s"};
        const bool playground = std::string(id) == "physics";

        // Whatever the last game's script still holds or presses runs out first.
        for (int i = 0; i < 64; ++i) engine.input.Loop();
        testkit::ReportCapture capture;
        game_srand(seed);
        game_counter = 0;
        in_game = true;
        bool was_dying = false;
        std::set<int32_t> outside;
        long escapes = 0;
        for (int f = 0; f < frames && in_game; ++f) {
            ScriptFrame(engine.input, hands, f, playground, moves, fires, toys);
            if (!playground && f % 331 == 200 && ruleset && !ruleset->dying && bombs > 0) ++run.bombs;

            Game_Loop();
            engine.input.Loop();
            engine.video.Reset();
            engine.audio.calls.clear();
            ++run.frames;
            if (!in_game) {
                run.over = true;
                break;
            }
            if (ruleset->dying && !was_dying) ++run.deaths;
            was_dying = ruleset->dying;
            run.peak = std::max(run.peak, obj.size());

            std::set<int32_t> now_outside;
            uint64_t& h = run.hash;
            Mix(h, obj.size());
            Mix(h, total_score);
            Mix(h, lives);
            Mix(h, bombs);
            Mix(h, ruleset->enemyCount);
            for (objects::base* o : obj) {
                if (!o) continue;
                Mix(h, o->x);
                Mix(h, o->y);
                const double margin = 2 * o->radius + std::hypot(o->vx, o->vy) / 60 + 2;
                const bool finite = std::isfinite(o->x) && std::isfinite(o->y) && std::isfinite(o->vx) &&
                                    std::isfinite(o->vy) && std::isfinite(o->angle);
                const bool inside =
                    o->x >= -margin && o->x <= grid_w + margin && o->y >= -margin && o->y <= grid_h + margin;
                // A bomb or turret against a wall starts its shots beyond it (the kinds place them
                // 1.5 radii out); those fly off and expire by age. Counted, not judged here.
                if (!inside && finite && o->name == "Bullet") {
                    ++run.strays;
                    continue;
                }
                // The physics may push a crowd through a wall within a step; the mode puts such an
                // object back before the next one, so no object is outside two frames running.
                bool out_again = false;
                if (!inside) {
                    out_again = outside.count(o->spawnId) > 0;
                    now_outside.insert(o->spawnId);
                }
                if ((!finite || out_again) && run.fault.empty())
                    run.fault = o->name + " " + std::to_string(o->categoryBits) + " age " + std::to_string(o->age) +
                                " at (" + std::to_string(o->x) + ", " + std::to_string(o->y) + ") in frame " +
                                std::to_string(f) + " of an arena " + std::to_string(grid_w) + "x" +
                                std::to_string(grid_h);
            }
            escapes += static_cast<long>(now_outside.size());
            outside.swap(now_outside);
        }
        run.score = total_score;
        run.escapes = escapes;
        run.reports = capture.lines;
        if (in_game || world) Game_Over();
        return run;
    }

    void ScriptFrame(testkit::ScriptedInput& in, std::mt19937& hands, int f, bool playground, const char* const* moves,
                     const char* const* fires, const char* const* toys) {
        const int now = in.frame + 1;
        if (!playground) {
            if (f % 45 == 0) {
                for (int i = 0; i < 4; ++i)
                    if (hands() % 3 == 0) in.Hold(moves[i], now, now + 45);
                if (hands() % 4 != 0) in.Hold(fires[hands() % 4], now, now + 40);
            }
            if (f % 331 == 200) in.Press("keyboard.b", now);
            return;
        }
        if (f % 20 == 0) in.Press(toys[hands() % 4], now);
        if (f % 37 == 0) {
            in.SetAxis("mouse.x", now, float(hands() % 1360));
            in.SetAxis("mouse.y", now, float(hands() % 1020));
            static const char* const buttons[] = {"mouse.b1", "mouse.b3", "mouse.b2"};
            in.Press(buttons[hands() % 3], now, now + 12);
            if (hands() % 3 == 0) in.Hold("keyboard.left shift", now, now + 4);
        }
        if (f % 50 == 25) {
            in.SetAxis("mouse.x", now, float(hands() % 1360));
            in.SetAxis("mouse.y", now, float(hands() % 1020));
        }
        if (f % 900 == 899) in.Press("keyboard.space", now);
        if (f == 30) in.Press("keyboard.return", now);
    }
};

TEST_P(ModeBot, PlaysToTheEndSoundlyAndRepeatsForASeed) {
    const int frames = Bot_Frames();
    const Game_Run a = Play(GetParam(), 4242, frames);
    EXPECT_TRUE(a.fault.empty()) << a.fault;
    EXPECT_TRUE(a.reports.empty()) << a.reports.size() << " reports, the first: " << a.reports.front();
    EXPECT_GT(a.frames, 100);
    std::cout << GetParam() << ": " << a.frames << " frames" << (a.over ? " to the game over" : "") << ", score "
              << a.score << ", " << a.deaths << " deaths, " << a.bombs << " bombs, peak " << a.peak << " objects, "
              << a.strays << " stray bullet frames, " << a.escapes << " escapes put back" << std::endl;

    // The same seed again, over a shorter stretch: every frame the same.
    const int again = std::min(frames, 600);
    const Game_Run b = Play(GetParam(), 4242, again);
    const Game_Run c = Play(GetParam(), 4242, again);
    EXPECT_EQ(b.hash, c.hash);
    EXPECT_EQ(b.frames, c.frames);
    const Game_Run d = Play(GetParam(), 777, again);
    EXPECT_NE(b.hash, d.hash);
}

// The asteroids of the asteroids mode break up when shot: each counted rock leaves two uncounted
// pieces a size smaller, which the mode's count does not wait for.
TEST(AsteroidsMode, RocksSplitIntoUncountedPieces) {
    ASSERT_TRUE(Loaded().ok);
    modekinds_test::Reset_Game();
    testkit::TestEngine& engine = Engine();
    modekinds_test::Prepare_Engine(engine);
    config["ruleset"].AssignString("asteroids");
    game_srand(5);
    game_counter = 0;
    in_game = true;
    auto frame = [&] {
        Game_Loop();
        engine.input.Loop();
        engine.video.Reset();
        engine.audio.calls.clear();
    };
    for (int f = 0; f < 35; ++f) frame();
    ASSERT_TRUE(in_game);
    ASSERT_NE(players[0], nullptr);
    // The ship keeps out of it: no touch may end the run.
    Object_Delete(players[0]);
    players[0] = nullptr;

    struct Row {
        double radius; // of the rock shot
        size_t pieces;
        double piece_radius;
    };
    const Row rows[] = {
        {31, 2, 20.666666666666668}, {20.666666666666668, 2, 10.333333333333334}, {10.333333333333334, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.radius);
        objects::base* rock = nullptr;
        for (objects::base* o : obj)
            if (o->name == "Asteroid" && !o->dead && std::fabs(o->radius - row.radius) < 1e-6) rock = o;
        ASSERT_NE(rock, nullptr);
        const int32_t count = ruleset->enemyCount, score = total_score;
        const bool counted = rock->counted;
        EXPECT_EQ(counted, row.radius == 31);
        std::set<objects::base*> before(obj.begin(), obj.end());
        rock->killed = rock->dead = true;
        frame();
        frame(); // the pieces take their size in their first frame
        std::vector<objects::base*> pieces;
        for (objects::base* o : obj)
            if (!before.count(o) && o->name == "Asteroid" && std::fabs(o->radius - row.piece_radius) < 1e-6)
                pieces.push_back(o);
        EXPECT_EQ(pieces.size(), row.pieces);
        for (objects::base* p : pieces) EXPECT_FALSE(p->counted);
        EXPECT_EQ(total_score, score + 50);
        if (counted) {
            // The count fell by one, unless a new wave came at once for an empty count.
            EXPECT_TRUE(ruleset->enemyCount == count - 1 || count == 1) << ruleset->enemyCount;
        } else {
            EXPECT_GE(ruleset->enemyCount, count);
        }
    }
    modekinds_test::Reset_Game();
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeBot,
                         testing::Values("default", "maze", "physics", "survival", "chainreaction", "asteroids"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
