// The real mode plug-in as the game loads it: the six records it registers, and what every mode's
// init sets up, on stand-in kinds.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "game/vexa.h"
#include "plugins/modekinds/load.h"
#include "plugins/modekinds/modekinds.h"
#include "support/recording.h"

namespace {

using modekinds_test::Game_Plugin;
using modekinds_test::Stand_Ins;

const modekinds_test::Loaded& Loaded() { return modekinds_test::Load({Game_Plugin("modepak.so"), Stand_Ins()}); }

TEST(Modepak, RegistersSixModesWithTheirTextsAndNoReport) {
    const auto& l = Loaded();
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.reports.empty()) << l.reports.front();

    struct Row {
        const char* id;
        const char* title;
        const char* description;
    };
    const Row rows[] = {
        {"asteroids", "Asteroids", "The classic game of\navoiding space-rocks."},
        {"chainreaction", "Chain Reaction", "Ka-BOOM!"},
        {"default", "Default", "Basic gameplay, but it's\nanything but boring."},
        {"maze", "Maze", "How fast can you solve\nlarger and larger mazes?"},
        {"physics", "Playground", "Spawn enemies. Have\nfun."},
        {"survival", "Survival", "Don't get hit!"},
    };
    // The size is checked before the walk so the iterator cannot run past the end. The rows are in
    // alphabetical order of id, which is the order the registry is expected to yield them.
    ASSERT_EQ(rs_plugins.size(), 6u);
    auto it = rs_plugins.begin();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(it, rs_plugins.end());
        EXPECT_EQ(it->first, row.id);
        ASSERT_NE(it->second, nullptr);
        EXPECT_EQ(it->second->name, row.id);
        EXPECT_EQ(it->second->title, row.title);
        EXPECT_EQ(it->second->description, row.description);
        EXPECT_NE(it->second->create, nullptr);
        ++it;
    }
}

TEST(Modepak, ExportsTheAsteroidsRecordUnderANameTheLoaderSkips) {
    const auto& l = Loaded();
    ASSERT_TRUE(l.ok);
    void* handle = l.handles.at(0);
    // A failed SDL_LoadFunction sets SDL's error text. Clearing it before the lookup keeps the
    // expected miss from mixing with older errors, and clearing it again afterwards stops the miss
    // from reaching later tests.
    SDL_ClearError();
    EXPECT_EQ(SDL_LoadFunction(handle, "plugin_info"), nullptr);
    auto* def = static_cast<plugin_def*>(SDL_LoadFunction(handle, "plugin_info_autoload"));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->version, 1);
    EXPECT_EQ(def->kind, plugin_kind_ruleset);
    EXPECT_EQ(def->name, "asteroids");
    // The exported record and the registry entry must share one create function, so both routes
    // build the same mode.
    EXPECT_EQ(def->createRuleset, rs_plugins.at("asteroids")->create);
    SDL_ClearError();
}

class Contract : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Loaded().ok);
        kinds = reinterpret_cast<modekinds::Control* (*)()>(
            SDL_LoadFunction(Loaded().handles.at(1), "modekinds_control"))();
        modekinds_test::Reset_Game();
        modekinds_test::Prepare_Engine(engine);
        kinds->Reset();
    }
    void TearDown() override { modekinds_test::Reset_Game(); }

    // A game starts when the ruleset id is set, the counter is zeroed and in_game is raised. The
    // single Game_Loop that follows runs the mode's init and its first frame.
    void Start(const char* id) {
        config["ruleset"].AssignString(id);
        game_counter = 0;
        in_game = true;
        Game_Loop();
    }

    testkit::TestEngine engine;
    modekinds::Control* kinds = nullptr;
};

// What every mode's init sets up, seen after the first frame of its game.
TEST_F(Contract, EveryModeSetsUpItsArenaPlayerMusicLivesAndBombs) {
    struct Row {
        const char* id;
        int w, h;
        Vorpane::Video::Base::Color color;
        bool player;
        std::vector<std::string> music; // any of these
        int lives, bombs;
        bool fixed;
    };
    const Row rows[] = {
        {"default", 1280, 960, ui_blue, true, {"alone.ogg"}, 3, 3, false},
        {"maze", 336, 336, 0xaa0055c0, true, {"alone.ogg", "eve.ogg", "heavenrd2.ogg", "zero.ogg"}, 1, 0, false},
        {"physics", 1280, 960, 0x5500aac0, false, {"killingtime.ogg"}, 0, 0, false},
        {"survival", 1280, 960, ui_blue, true, {"rocket.ogg"}, 3, 0, false},
        {"chainreaction", 1280, 960, 0x555555c0, true, {"chaozdevotion.ogg"}, 3, 0, false},
        {"asteroids", 1376, 1036, 0xc04000ff, true, {"zero.ogg"}, 3, 3, true},
    };
    // A game of each kind after an asteroids game: the fixed camera must not carry over.
    for (const char* before : {"physics", "asteroids"}) {
        // Each mode is started once after the playground (no fixed camera) and once after
        // asteroids (fixed camera). An init that never sets camera_fixed would therefore fail in
        // one of the two passes.
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(before) + " then " + row.id);
            Start(before);
            ASSERT_TRUE(in_game);
            Start(row.id);
            ASSERT_TRUE(in_game);
            EXPECT_EQ(grid_w, row.w);
            EXPECT_EQ(grid_h, row.h);
            EXPECT_EQ(grid_color, row.color);
            EXPECT_NE(std::find(row.music.begin(), row.music.end(), engine.audio.music), row.music.end())
                << engine.audio.music;
            EXPECT_EQ(lives, row.lives);
            EXPECT_EQ(bombs, row.bombs);
            EXPECT_EQ(camera_fixed, row.fixed);
            // This is an ASSERT so that a row without a ship stops here, before players[0] is read
            // below.
            ASSERT_EQ(players[0] != nullptr, row.player);
            if (!row.player) continue;
            EXPECT_EQ(players[0]->categoryBits, category_player);
            EXPECT_EQ(obj.end(), std::find(obj.begin(), obj.end(), nullptr));
            EXPECT_NE(obj.end(), std::find(obj.begin(), obj.end(), players[0]));
            const double px = players[0]->x, py = players[0]->y;
            // The body gives positions back to float precision.
            auto at = [](double v, double want) { return std::fabs(v - want) < 1e-3; };
            // The maze arena is 16 + 4·80 = 336 wide. Its corner cell centres lie at 16 + 40 = 56
            // and 336 − 40 = 296.
            if (std::string(row.id) == "maze") {
                // The centre of a corner cell of 80 px.
                EXPECT_TRUE(at(px, 56) || at(px, 296)) << px;
                EXPECT_TRUE(at(py, 56) || at(py, 296)) << py;
            } else {
                // Every other mode puts the ship at the arena centre, for example (640, 480) in a
                // 1280 by 960 arena.
                EXPECT_TRUE(at(px, row.w / 2)) << px;
                EXPECT_TRUE(at(py, row.h / 2)) << py;
            }
        }
    }
}

TEST_F(Contract, AsteroidsFitsTheArenaToTheWindow) {
    struct Row {
        int width, height, w, h;
    };
    // In every row the height is 1020 + 16 = 1036 and the width is trunc(1020·width/height) + 16.
    // For 1920 by 1080 that is trunc(1813.3) + 16 = 1829. For 800 by 600, the same shape as 1360
    // by 1020, it is 1376.
    const Row rows[] = {{1360, 1020, 1376, 1036},
                        {1920, 1080, 1829, 1036},
                        {800, 600, 1376, 1036},
                        {1280, 1024, 1291, 1036},
                        {1024, 600, 1756, 1036}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        // The window size is set before Start because the asteroids init reads it when it sizes
        // the arena.
        modekinds_test::Prepare_Engine(engine, row.width, row.height);
        Start("asteroids");
        EXPECT_EQ(grid_w, row.w);
        EXPECT_EQ(grid_h, row.h);
        ASSERT_NE(players[0], nullptr);
        EXPECT_NEAR(players[0]->x, row.w / 2, 1e-3);
        EXPECT_NEAR(players[0]->y, row.h / 2, 1e-3);
    }
}

} // namespace
