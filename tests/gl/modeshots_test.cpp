// Each game mode in play on the real OpenGL core at 1360 by 1020 with the glow on, with the real
// kinds and a bot at the controls; the last frame of each is saved under the build folder
// (screenshots/mode-<id>.png) to be looked at, and checked for what a player would see.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>

#include "game/vexa.h"
#include "plugins/modekinds/load.h"
#include "scaled.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

constexpr int W = 1360, H = 1020;

using testkit::Picture;

class ModeShots : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(
            modekinds_test::Load({modekinds_test::Game_Plugin("modepak.so"), modekinds_test::Game_Plugin("unitpak.so")})
                .ok);
    }

    void SetUp() override {
        engine = testkit::New_GL_Window(W, H, "mode screenshots", 2);
        ASSERT_TRUE(engine->Init());
        layer.reset(new Vorpane::Video::Scaled::Core(engine.get()));
        swap.reset(new testkit::EngineSwap(layer.get(), &audio, &input, nullptr));
        saved_datadir = game_datadir;
        game_datadir = testkit::Env("PELLDRIFT_BIN", ".");
        modekinds_test::Reset_Game();
        config["grid_mode"].AssignNumber(1);
        config["splash"].AssignNumber(2);
        config["glow"].AssignNumber(1);
        layer->SetBlendMode(2);
        Stars_Init();
        Effects_Init();
    }

    void TearDown() override {
        modekinds_test::Reset_Game();
        // The kinds keep their images in statics: they go with this video core.
        for (auto& e : obj_plugins)
            if (e.second && e.second->resetGraphics) e.second->resetGraphics();
        for (auto& s : sprites)
            if (s.second) layer->FreeSprite(s.second);
        sprites.clear();
        Effects_Quit();
        Stars_Quit();
        config.clear();
        game_datadir = saved_datadir;
        swap.reset();
        layer.reset();
        engine->Quit();
    }

    // One frame as the launcher frames a game; with capture, what was shown. The frames before
    // the last few skip the glow pass, which costs most of a frame on a software renderer.
    Picture Frame(bool glow, bool capture) {
        if (glow) Effects_Begin();
        layer->Clear();
        Game_Loop();
        input.Loop();
        if (glow) Effects_End();
        layer->Loop();
        Picture p;
        if (!capture) return p;
        unsigned char* pixels = layer->ReadScreenPixels();
        if (pixels) {
            p.rgb.assign(pixels, pixels + static_cast<size_t>(W) * H * 3);
            delete[] pixels;
        }
        return p;
    }

    // The keys the bot presses: moves on w, a, s, d, fire on the arrows, the bomb on b.
    static void Bind_Keys() {
        const char* keys[][2] = {{"move.0", "keyboard.w"},    {"move.1", "keyboard.s"},     {"move.2", "keyboard.a"},
                                 {"move.3", "keyboard.d"},    {"fire.0", "keyboard.up"},    {"fire.1", "keyboard.down"},
                                 {"fire.2", "keyboard.left"}, {"fire.3", "keyboard.right"}, {"bomb", "keyboard.b"}};
        for (auto& k : keys) controls[0][k[0]].AssignString(k[1]);
    }

    void Script(int f, std::mt19937& hands, bool playground) {
        const int now = input.frame + 1;
        if (playground) {
            // Pinwheels and diamonds, a jet, a circular jet and a sink, the help dismissed.
            static const struct {
                int at;
                const char* control;
            } keys[] = {{5, "keyboard.q"},  {8, "keyboard.q"},  {11, "keyboard.q"}, {14, "keyboard.w"},
                        {17, "keyboard.w"}, {20, "keyboard.q"}, {23, "keyboard.s"}, {26, "keyboard.q"},
                        {29, "keyboard.w"}, {32, "keyboard.q"}, {35, "keyboard.w"}, {38, "keyboard.q"}};
            for (const auto& k : keys)
                if (f == k.at) input.Press(k.control, now);
            struct Gesture {
                int at;
                const char* button;
                int x1, y1, x2, y2;
                bool shift;
            };
            static const Gesture gestures[] = {{40, "mouse.b1", 200, 800, 520, 560, false},
                                               {60, "mouse.b3", 980, 300, 1080, 300, false},
                                               {80, "mouse.b3", 700, 620, 790, 620, true}};
            for (const Gesture& g : gestures) {
                if (f == g.at) {
                    input.SetAxis("mouse.x", now, float(g.x1 - camera_rxmin));
                    input.SetAxis("mouse.y", now, float(g.y1 - camera_rymin));
                    input.Press(g.button, now, now + 8);
                    if (g.shift) input.Hold("keyboard.left shift", now, now + 2);
                }
                if (f == g.at + 2) {
                    input.SetAxis("mouse.x", now, float(g.x2 - camera_rxmin));
                    input.SetAxis("mouse.y", now, float(g.y2 - camera_rymin));
                }
            }
            if (f == 100) input.SetAxis("mouse.x", now, 900).SetAxis("mouse.y", now, 700);
            return;
        }
        if (f % 40 == 0) {
            static const char* const moves[] = {"keyboard.w", "keyboard.a", "keyboard.s", "keyboard.d"};
            static const char* const fires[] = {"keyboard.up", "keyboard.down", "keyboard.left", "keyboard.right"};
            for (int i = 0; i < 4; ++i)
                if (hands() % 3 == 0) input.Hold(moves[i], now, now + 30);
            input.Hold(fires[hands() % 4], now, now + 40);
        }
    }

    testkit::RecordingAudio& audio = testkit::Process_Audio();
    testkit::ScriptedInput input;
    std::unique_ptr<Vorpane::Video::Base::Core> engine;
    std::unique_ptr<Vorpane::Video::Scaled::Core> layer;
    std::unique_ptr<testkit::EngineSwap> swap;
    std::string saved_datadir;
};

TEST_P(ModeShots, InPlayWithTheGlow) {
    const std::string id = GetParam();
    ASSERT_EQ(config["glow"].ToNumber(), 1) << "the glow pass should be available on this display";
    config["ruleset"].AssignString(id);
    Bind_Keys();

    std::mt19937 hands(11);
    game_srand(11);
    game_counter = 0;
    in_game = true;
    // Long enough for the first waves, the survival score and the playground's toys to show.
    const int frames = id == "survival" || id == "chainreaction" || id == "default" ? 200 : id == "maze" ? 80 : 120;
    testkit::ReportCapture reports;
    Picture shot;
    for (int f = 0; f < frames && in_game; ++f) {
        Script(f, hands, id == "physics");
        shot = Frame(f >= frames - 3, f == frames - 1);
    }
    ASSERT_TRUE(in_game) << id << " ended before the picture";
    ASSERT_EQ(shot.rgb.size(), static_cast<size_t>(W) * H * 3);
    testkit::Save_Screenshot(shot, "mode-" + id + ".png");
    EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
    EXPECT_GT(shot.Lit(60), 15000) << "grid, objects and texts should light a good part of the frame";
    EXPECT_GT(obj.size(), id == "physics" ? 5u : 1u);
    // The grid's colour shows: blue for the default mode and survival, red for asteroids.
    if (id == "default" || id == "survival") {
        EXPECT_GT(shot.Leaning(2), 5000);
    }
    if (id == "asteroids") {
        EXPECT_GT(shot.Leaning(0), 5000);
    }
    // The mode's texts stand where its rules put them, in the UI green: their glyph boxes at
    // scale 1, each with the green pixels that its strokes light at the least.
    struct Text {
        const char* mode;
        int left, top, right, bottom;
        int green;
        const char* what;
    };
    const Text texts[] = {{"default", 16, 112, 406, 136, 800, "the multiplier"},
                          {"default", 24, 972, 264, 996, 300, "the status line"},
                          {"survival", 16, 112, 406, 136, 800, "the multiplier"},
                          {"maze", 1044, 16, 1194, 40, 300, "the time's label"},
                          {"maze", 1164, 52, 1344, 100, 200, "the time's last three glyphs"},
                          {"physics", 80, 414, 1070, 744, 12000, "the help"}};
    for (const Text& t : texts) {
        if (id == t.mode) {
            EXPECT_GT(shot.Leaning(1, t.left, t.top, t.right, t.bottom), t.green) << t.what;
        }
    }
}

// A bomb in the default mode while the bot keeps firing: frames from just after it to four
// seconds on are saved (screenshots/bomb-<frames after>.png) to be looked at; the grid shows in
// each, its lines held inside the arena.
TEST_F(ModeShots, ABombsPictureSequence) {
    config["ruleset"].AssignString("default");
    Bind_Keys();
    std::mt19937 hands(5);
    game_srand(5);
    game_counter = 0;
    in_game = true;
    const int bomb = 90;
    const int after[] = {2, 10, 30, 60, 120, 240};
    for (int f = 0; f <= bomb + 240 && in_game; ++f) {
        Script(f, hands, false);
        if (f == bomb - 1) input.Press("keyboard.b", input.frame + 1);
        const int since = f - bomb;
        const bool shown = std::find(std::begin(after), std::end(after), since) != std::end(after);
        Picture shot = Frame(shown, shown);
        if (!shown) continue;
        SCOPED_TRACE(since);
        ASSERT_EQ(shot.rgb.size(), static_cast<size_t>(W) * H * 3);
        testkit::Save_Screenshot(shot, "bomb-" + std::to_string(since) + ".png");
        // The border's lines on the screen (the view is the window at scale 1), and a margin for
        // the glow's halo around them: inside, the grid shows; outside, none of its blue.
        const int margin = 12;
        const int left = grid_s - camera_rxmin - margin, top = grid_s - camera_rymin - margin;
        const int right = (grid_x - 2) * grid_s - camera_rxmin + margin;
        const int bottom = (grid_y - 2) * grid_s - camera_rymin + margin;
        const int inside = shot.Leaning(2, left, top, right + 1, bottom + 1);
        EXPECT_GT(inside, 5000) << "the grid should show";
        EXPECT_LE(shot.Leaning(2) - inside, 50)
            << "grid lines outside the walls " << left << "," << top << " to " << right << "," << bottom;
    }
    EXPECT_TRUE(in_game);
    EXPECT_EQ(bombs, 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeShots,
                         testing::Values("default", "maze", "physics", "survival", "chainreaction", "asteroids"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
