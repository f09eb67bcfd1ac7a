// Long scripted games of the test mode: enemies spawned at random and chasing the ship, shots,
// bombs, deaths, game overs and restarts. A seeded run repeats exactly; a long one stays sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "game/vexa.h"
#include "plugins/testpak/fixture.h"
#include "support/hands.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

const char* const spawn_failure = "Unable to find suitable spawn point after 100 tries.";

// The suite's soak is a few seconds of play, long enough to meet every path several times;
// scripts/soak.sh asks for longer ones through PELLDRIFT_SOAK_FRAMES.
int SoakFrames() {
    const char* asked = std::getenv("PELLDRIFT_SOAK_FRAMES");
    long frames = asked ? std::strtol(asked, nullptr, 10) : 0;
    return frames > 0 && frames <= 100000000 ? static_cast<int>(frames) : 20000;
}

class Soak : public testpak::GameTest {
protected:
    struct Stats {
        uint64_t hash = 1469598103934665603ull;
        int deaths = 0, bombs_used = 0, restarts = 0, kills = 0;
        size_t peak_objects = 0, peak_particles = 0;
        bool finite = true;
        std::string first_fault;
    };

    static void Mix(uint64_t& h, const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    static void Mix(uint64_t& h, T value) {
        Mix(h, &value, sizeof value);
    }

    // Plays `frames` frames from a seed; the state of every frame goes into the hash.
    Stats Run(int frames, unsigned seed) {
        Stats st;
        testpak::Reset_Game(ctl);
        testpak::Prepare_Engine(engine);
        ctl->log = false;
        ctl->startLives = 3;
        ctl->startBombs = 3;
        config["splash"].AssignNumber(2);
        config["grid_mode"].AssignNumber(1);
        const char* keys[][2] = {{"move.0", "keyboard.w"},    {"move.1", "keyboard.s"},     {"move.2", "keyboard.a"},
                                 {"move.3", "keyboard.d"},    {"fire.0", "keyboard.up"},    {"fire.1", "keyboard.down"},
                                 {"fire.2", "keyboard.left"}, {"fire.3", "keyboard.right"}, {"bomb", "keyboard.b"}};
        for (auto& k : keys) controls[0][k[0]].AssignString(k[1]);

        ctl->onMain = [](testpak::mode& m) {
            // Lives are topped up in even stretches only, so some stretches end in a game over.
            if (lives < 2 && (game_counter / 3000) % 2 == 0) rulesets::base::addLives(2);
            if (bombs < 1) bombs = 2;
            if (game_counter % 12 == 0 && m.enemyCount < 120) {
                static const char* const kinds[] = {"tp_enemy", "tp_big", "tp_splitter", "tp_harmless"};
                const char* kind = kinds[game_rand() % 4];
                if (game_rand() % 3 == 0)
                    m.spawn(kind, 0, 0);
                else
                    m.rand_spawn(kind);
            }
            if (game_counter % 90 == 0) m.rand_spawn("tp_button");
        };
        ctl->onAi = [](testpak::probe& p) {
            if (p.variant == testpak::Bullet || p.variant == testpak::Button) return;
            objects::base* target = ruleset ? ruleset->getTarget() : nullptr;
            if (target && p.variant != testpak::Harmless) {
                double dx = target->x - p.x, dy = target->y - p.y;
                double len = std::sqrt(dx * dx + dy * dy);
                if (len > 1) {
                    p.fx += dx / len * 5 * p.mass;
                    p.fy += dy / len * 5 * p.mass;
                }
            } else if (p.age == 1) {
                p.vx = game_rand() % 400 - 200;
                p.vy = game_rand() % 400 - 200;
            }
            double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
            if (speed > 300) {
                p.vx *= 300 / speed;
                p.vy *= 300 / speed;
            }
        };
        ctl->onDelete = [&st](testpak::probe& p) {
            if (p.killed) ++st.kills;
        };

        // The player's hands: a local generator, so the script never draws from the game's.
        std::mt19937 hands(seed);

        game_srand(seed);
        in_game = true;
        bool was_dying = false;
        for (int f = 0; f < frames; ++f) {
            const int now = engine.input.frame;
            if (f % 60 == 0) testkit::Random_Hands(engine.input, hands, 60);
            if (f % 397 == 200) {
                engine.input.Press("keyboard.b", now);
                if (ruleset && !ruleset->dying && bombs > 0) ++st.bombs_used;
            }
            if (!in_game) {
                ++st.restarts;
                in_game = true;
            }

            Game_Loop();
            engine.input.Loop();
            // The recording cores keep every call; a long run keeps only the current frame's.
            engine.video.Reset();
            engine.audio.calls.clear();

            if (ruleset && ruleset->dying && !was_dying) ++st.deaths;
            was_dying = ruleset && ruleset->dying;
            st.peak_objects = std::max(st.peak_objects, obj.size());
            st.peak_particles = std::max(st.peak_particles, splash_list.size());

            uint64_t& h = st.hash;
            Mix(h, obj.size());
            Mix(h, splash_list.size());
            Mix(h, lives);
            Mix(h, bombs);
            Mix(h, total_score);
            Mix(h, game_counter);
            Mix(h, in_game);
            if (ruleset) Mix(h, ruleset->enemyCount);
            for (objects::base* o : obj) {
                Mix(h, o->name.data(), o->name.size());
                for (double v : {o->x, o->y, o->vx, o->vy, o->angle, o->angularVelocity}) {
                    Mix(h, v);
                    if (!std::isfinite(v) || std::abs(v) > 1e6) {
                        if (st.finite) st.first_fault = "frame " + std::to_string(f) + ": " + o->name;
                        st.finite = false;
                    }
                }
                Mix(h, o->dead);
            }
        }
        return st;
    }
};

TEST_F(Soak, ASeededRunRepeatsExactly) {
    Stats first = Run(600, 4242);
    // Wall-clock time moves on between the runs; nothing of the game may depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Stats second = Run(600, 4242);
    Stats other = Run(600, 4243);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.kills, second.kills);
    EXPECT_NE(first.hash, other.hash);
    // The run does exercise spawns, shots and collisions.
    EXPECT_GT(first.peak_objects, 20u);
    EXPECT_GT(first.kills, 0);
}

TEST_F(Soak, ALongRunStaysSound) {
    testkit::ReportCapture reports;
    const int frames = SoakFrames();
    Stats st = Run(frames, 99);
    EXPECT_TRUE(st.finite) << st.first_fault;
    for (const std::string& line : reports.lines) EXPECT_NE(line.find(spawn_failure), std::string::npos) << line;
    // A busy game: the run met every path it is meant to.
    EXPECT_GT(st.kills, 100);
    EXPECT_GT(st.deaths, 3);
    EXPECT_GT(st.bombs_used, 10);
    EXPECT_GT(st.restarts, 0);
    EXPECT_LT(st.peak_objects, 2000u);
    RecordProperty("kills", st.kills);
    RecordProperty("deaths", st.deaths);
    RecordProperty("restarts", st.restarts);
    std::printf("soak of %d frames: %d kills, %d deaths, %d bombs, %d restarts, peak %zu objects, %zu particles\n",
                frames, st.kills, st.deaths, st.bombs_used, st.restarts, st.peak_objects, st.peak_particles);
}

} // namespace
