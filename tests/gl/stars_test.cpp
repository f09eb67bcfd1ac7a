// The starfield drawn by the real OpenGL core through the scaled video layer: every star lands
// on its own window pixel, one texture pixel per window pixel, whatever the window's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <utility>

#include "game/stars.h"
#include "game/stars_local.h"
#include "game/state.h"
#include "game/util.h"
#include "scaled.h"
#include "support/recording.h"
#include "vorpane/backends.h"

namespace {

struct Window {
    int w, h;
};

void PrintTo(const Window& window, std::ostream* out) {
    *out << window.w << "x" << window.h;
}

class StarsGLTest : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override {
        saved_tex = TEX_COUNT;
        saved_cx = camera_x;
        saved_cy = camera_y;
        engine.reset(Vorpane::Backends::NewOpenGLVideo());
        engine->settings["width"].AssignNumber(GetParam().w);
        engine->settings["height"].AssignNumber(GetParam().h);
        engine->settings["fullscreen"].AssignNumber(0);
        engine->settings["title"].AssignString("stars test");
        ASSERT_TRUE(engine->Init());
        layer.reset(new Vorpane::Video::Scaled::Core(engine.get()));
        swap.reset(new testkit::EngineSwap(layer.get(), nullptr, nullptr, nullptr));
    }
    void TearDown() override {
        Stars_Quit();
        swap.reset();
        layer.reset();
        if (engine) engine->Quit();
        TEX_COUNT = saved_tex;
        camera_x = saved_cx;
        camera_y = saved_cy;
    }

    std::unique_ptr<Vorpane::Video::Base::Core> engine;
    std::unique_ptr<Vorpane::Video::Scaled::Core> layer;
    std::unique_ptr<testkit::EngineSwap> swap;
    int saved_tex = 6;
    int16_t saved_cx = 0, saved_cy = 0;
};

TEST_P(StarsGLTest, EveryStarOnItsOwnPixel) {
    const int w = GetParam().w, h = GetParam().h;
    // One texture: no parallax, and the star positions follow from the seed alone.
    TEX_COUNT = 1;
    game_srand(2718);
    Stars_Init();
    ASSERT_EQ(Stars_Textures().size(), 1u);

    // Where the stars go: the first from the draw after the noise seed, the rest from the
    // generator as the noise leaves it.
    std::set<std::pair<int, int>> stars;
    game_srand(2718);
    int seed = game_rand();
    for (int k = 0; k < STAR_COUNT; ++k) {
        if (k == 1) {
            game_srand(seed);
            for (int i = 0; i < 7167; ++i) game_rand();
        }
        long p = static_cast<long>(std::trunc((double(w) * h - 1) * game_rand() / 32767.0));
        stars.insert({static_cast<int>(p % w), static_cast<int>(p / w)});
    }

    layer->Clear();
    Stars_Draw();
    layer->Loop();
    unsigned char* frame = layer->ReadScreenPixels();
    ASSERT_NE(frame, nullptr);

    int found = 0, stray = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* q = frame + (static_cast<size_t>(y) * w + x) * 3;
            int level = std::max(q[0], std::max(q[1], q[2]));
            bool lit = level >= 4;
            // A star is white: the channels agree.
            if (lit) {
                EXPECT_TRUE(q[0] == q[1] && q[1] == q[2]) << x << "," << y;
            }
            if (stars.count({x, y}))
                found += lit;
            else
                stray += lit;
        }
    delete[] frame;
    EXPECT_EQ(found, static_cast<int>(stars.size()));
    EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, StarsGLTest, ::testing::Values(Window{400, 300}, Window{480, 270}, Window{320, 256}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

} // namespace
