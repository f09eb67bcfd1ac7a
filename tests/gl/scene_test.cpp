// A whole game picture at 1360 by 1020 on the real OpenGL core: starfield, animated grid,
// particles, HUD and text, with the glow off and on. The frames are saved as PNG files under the
// build folder (screenshots/) to be looked at, and checked for what a player would see.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/vexa.h"
#include "scaled.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

constexpr int W = 1360, H = 1020;

using testkit::Picture;

void Save(const Picture& p, const std::string& name) { testkit::Save_Screenshot(p, name); }

class Scene : public testing::Test {
protected:
    void SetUp() override {
        engine = testkit::New_GL_Window(W, H, "scene test", 2);
        ASSERT_TRUE(engine->Init());
        layer.reset(new Vorpane::Video::Scaled::Core(engine.get()));
        swap.reset(new testkit::EngineSwap(layer.get(), &audio, nullptr, nullptr));
        saved_datadir = game_datadir;
        game_datadir = testkit::Env("PELLDRIFT_BIN", ".");
        config["grid_mode"].AssignNumber(1);
        config["splash"].AssignNumber(2);
        layer->SetBlendMode(2);
        Stars_Init();
        grid_w = W + 2 * grid_s;
        grid_h = H + 2 * grid_s;
        Grid_Init();
        camera_fixed = true;
        in_game = false;
    }

    void TearDown() override {
        Effects_Quit();
        Stars_Quit();
        splash_list.clear();
        auto icons = sprites.find("icons");
        if (icons != sprites.end()) {
            layer->FreeSprite(icons->second);
            sprites.erase(icons);
        }
        config.clear();
        camera_fixed = false;
        game_datadir = saved_datadir;
        swap.reset();
        layer.reset();
        engine->Quit();
    }

    // Draws one frame of the test scene the way the launcher frames a game and returns what was shown.
    Picture Frame(bool with_line) {
        Effects_Begin();
        layer->Clear();
        layer->SetBlendMode(2);
        Camera_Loop();
        Stars_Draw();
        Grid_Draw();
        Splash_Draw();
        lives = 3;
        bombs = 2;
        total_score = 123450;
        UI_HUD();
        ui_linetext("PELL DRIFT", 480, 880, 32, 48, 3, ui_green);
        if (with_line) layer->DrawLine(200, 692, 1160, 692, ui_white, 1);
        Effects_End();
        layer->Loop();
        Picture p;
        unsigned char* pixels = layer->ReadScreenPixels();
        if (pixels) {
            p.rgb.assign(pixels, pixels + static_cast<size_t>(W) * H * 3);
            delete[] pixels;
        }
        return p;
    }

    void Stir() {
        // A bomb-like push and a few bursts, then let the grid ring for a while.
        for (int k = 0; k < 8; ++k) Grid_Move(400 + 60 * k, 400, 200, 200, -300, false);
        Splash_Create(40, 680, 510, ui_cyan);
        Splash_Create(40, 300, 300, ui_redpink);
        Splash_Create(40, 1000, 600, ui_yellow);
    }

    testkit::RecordingAudio audio;
    std::unique_ptr<Vorpane::Video::Base::Core> engine;
    std::unique_ptr<Vorpane::Video::Scaled::Core> layer;
    std::unique_ptr<testkit::EngineSwap> swap;
    std::string saved_datadir;
};

} // namespace

TEST_F(Scene, GlowOffAndOn) {
    config["glow"].AssignNumber(0);
    Stir();
    Picture off;
    for (int i = 0; i < 10; ++i) off = Frame(true);
    ASSERT_EQ(off.rgb.size(), static_cast<size_t>(W) * H * 3);
    Save(off, "scene-glow-off.png");
    EXPECT_GT(off.Lit(60), 20000) << "grid, stars, particles and texts should light a good part of the frame";

    config["glow"].AssignNumber(1);
    Effects_Init();
    ASSERT_EQ(config["glow"].ToNumber(), 1) << "the glow pass should be available on this display";
    Stir();
    Picture on;
    for (int i = 0; i < 10; ++i) on = Frame(true);
    Save(on, "scene-glow-on.png");
    EXPECT_GT(on.Lit(60), off.Lit(60)) << "the halo spreads light around every stroke";
    // Just beside the white line, where the frame without glow is dark between grid lines, the
    // halo brightens it.
    EXPECT_GT(on.Around(680, 696, 1), off.Around(680, 696, 1));
}
