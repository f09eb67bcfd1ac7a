// Long seeded games with every kind of the plug-in: the player flying and shooting, every enemy
// kind spawned, shot, bombed and killed, the player dying and the game ending and starting again.
// Nothing may be reported, every object's state stays finite and every object stays in the arena.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "support/hands.h"
#include "support/kinds.h"
#include "support/reports.h"

namespace {

const char* const spawn_failure = "Unable to find suitable spawn point after 100 tries.";

const char* const enemy_kinds[] = {"pinwheel", "spinner", "snake",  "splitter", "splitter_small", "asteroid", "turret",
                                   "diamond",  "dodger",  "vortex", "quark",    "bomb",           "proton"};

class KindsSoak : public kindtest::KindsTest, public ::testing::WithParamInterface<unsigned> {
protected:
    struct Stats {
        int deaths = 0, bombs_used = 0, game_overs = 0, kills = 0;
        size_t peak_objects = 0;
        std::vector<std::string> faults; ///< the first few, with their frame
        std::vector<std::string> reports;
        std::set<std::string> names; ///< every display name met
    };

    void Fault(Stats& st, int frame, const std::string& what) {
        if (st.faults.size() < 5) st.faults.push_back("frame " + std::to_string(frame) + ": " + what);
    }

    // Whether o lies where it may: inside the walls, or for an asteroid within the margin it
    // wraps across.
    static bool In_Arena(const objects::base* o) {
        if (o->name == "Asteroid") {
            const double m = 31 + 8;
            return o->x >= -m && o->x <= grid_w + m && o->y >= -m && o->y <= grid_h + m;
        }
        const double slack = 2;
        return o->x >= grid_s - slack && o->x <= grid_w + slack && o->y >= grid_s - slack && o->y <= grid_h + slack;
    }

    Stats Run(int frames, unsigned seed) {
        Stats st;
        testkit::ReportCapture reports;
        kindtest::Reset_All();
        Bind_Keys();
        New_Input();
        config["ruleset"].AssignString("kindtest");
        config["grid_mode"].AssignNumber(1);
        config["splash"].AssignNumber(2);
        std::mt19937 hands(seed); // the player's hands never draw from the game's generator
        kindtest::Mode::onMain = [&st, &hands] {
            rulesets::base* m = ruleset;
            // Lives are topped up in the first 20 seconds of a game only, so games also end.
            if (lives < 2 && game_counter < 1200) rulesets::base::addLives(2);
            // In every fourth stretch of 400 frames the ship's shield is held up and the field fills.
            const bool crowd = (game_counter / 400) % 4 == 1;
            if (crowd && players[0] && objects::As_Player(players[0])->shieldTimer >= 0)
                objects::As_Player(players[0])->shieldTimer = 1;
            if (game_counter % (crowd ? 2 : 8) == 0 && m->enemyCount < (crowd ? 150 : 70)) {
                const char* id = enemy_kinds[hands() % 13];
                if (hands() % 2)
                    m->rand_spawn(id);
                else
                    m->spawn(id, 0, 0);
            }
            // Kills by something other than the player's bullets too: a splitter's, an asteroid's,
            // a bomb's and a vortex's death effects all get their turn.
            if (game_counter % 5 == 0 && obj.size() > 1) {
                objects::base* o = obj[hands() % obj.size()];
                if (o && o->name != "Player" && (o->categoryBits & category_enemy)) {
                    if (o->name == "Vortex")
                        o->onCollision(category_bullet, nullptr);
                    else
                        o->killed = o->dead = true;
                }
            }
            // A death now and then whatever the luck, the field full or not.
            if (game_counter % 600 == 599) m->onDeath();
            if (game_counter % 300 == 150 && !m->dying) {
                if (bombs < 1) bombs = 1;
                m->onBomb();
                ++st.bombs_used;
            }
        };

        game_srand(seed);
        in_game = true;
        bool was_dying = false;
        for (int f = 0; f < frames; ++f) {
            if (f % 40 == 0) testkit::Random_Hands(*input, hands, 40);
            if (!in_game) {
                ++st.game_overs;
                in_game = true;
            }
            Frame();
            Video().Reset();
            Audio().calls.clear();

            if (ruleset && ruleset->dying && !was_dying) ++st.deaths;
            was_dying = ruleset && ruleset->dying;
            st.peak_objects = std::max(st.peak_objects, obj.size());
            for (objects::base* o : obj) {
                if (!o) continue;
                st.names.insert(o->name);
                for (double v : {o->x, o->y, o->vx, o->vy, o->angle, o->angularVelocity, o->ax, o->ay, o->fx, o->fy})
                    if (!std::isfinite(v)) Fault(st, f, o->name + " has a non-number");
                if (!In_Arena(o))
                    Fault(st, f,
                          o->name + " outside the arena at " + std::to_string(o->x) + ", " + std::to_string(o->y));
                if (o->killed && o->dead) ++st.kills;
            }
        }
        for (const std::string& line : reports.lines)
            if (line.find(spawn_failure) == std::string::npos) st.reports.push_back(line);
        kindtest::Mode::onMain = nullptr;
        return st;
    }
};

// A minute of play per seed; scripts/soak-kinds.sh runs the long form.
TEST_P(KindsSoak, AMinuteOfPlayStaysSound) {
    const char* env = std::getenv("PELLDRIFT_SOAK_FRAMES");
    const int frames = env ? std::atoi(env) : 3600;
    const unsigned seed = GetParam();
    Stats st = Run(frames, seed);
    for (const std::string& f : st.faults) ADD_FAILURE() << f;
    for (const std::string& r : st.reports) ADD_FAILURE() << r;
    // A busy game: the run met every path it is meant to.
    EXPECT_GT(st.kills, 100);
    EXPECT_GT(st.deaths, 2);
    EXPECT_GT(st.game_overs, 0);
    EXPECT_GT(st.bombs_used, 5);
    EXPECT_GT(st.peak_objects, 60u);
    for (const char* name : {"Pinwheel", "Spiner", "Snake", "Splitter", "Small Splitter", "Asteroid", "Turret",
                             "Diamond", "Dodger", "Vortex", "Quark", "Bomb", "Proton", "Bullet", "Player"})
        EXPECT_EQ(st.names.count(name), 1u) << name;
    std::printf("seed %u: %d kills, %d deaths, %d bombs, %d game overs, peak %zu objects\n", seed, st.kills, st.deaths,
                st.bombs_used, st.game_overs, st.peak_objects);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KindsSoak, ::testing::Values(11u, 22u, 33u, 44u, 55u));

} // namespace
