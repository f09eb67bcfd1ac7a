// The starfield drawn by the real OpenGL core through the scaled video layer: every star lands
// on its own window pixel, whatever the window's shape, and the points give exactly the picture
// of window-sized star textures drawn one texture pixel per window pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "game/stars.h"
#include "game/stars_local.h"
#include "game/state.h"
#include "game/util.h"
#include "scaled.h"
#include "support/gl_window.h"
#include "support/recording.h"

namespace {

struct Window {
    int w, h;
};

void PrintTo(const Window& window, std::ostream* out) { *out << window.w << "x" << window.h; }

class StarsGLTest : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override {
        saved_tex = TEX_COUNT;
        saved_cx = camera_x;
        saved_cy = camera_y;
        engine = testkit::New_GL_Window(GetParam().w, GetParam().h, "stars test");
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
    ASSERT_EQ(Stars_Layers().size(), 1u);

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

// The field as a stack of window-sized pictures, one per layer: white, transparent but at the
// stars, each tinted by its twinkle and drawn through the scaled layer at its parallax shift.
class StarPictures {
public:
    StarPictures(Vorpane::Video::Base::Core* layer, int w, int h) : layer(layer) {
        for (const StarLayer& l : Stars_Layers()) {
            std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
            for (size_t p = 0; p < px.size(); p += 4) px[p + 3] = 0;
            for (const Star& star : l.stars) px[(static_cast<size_t>(star.y) * w + star.x) * 4 + 3] = star.alpha;
            Vorpane::Video::Base::Sprite* sprite = layer->NewSprite();
            sprite->LoadPixels(px.data(), w, h, 4);
            sprites.push_back(sprite);
        }
    }
    ~StarPictures() {
        for (auto* sprite : sprites) layer->FreeSprite(sprite);
    }
    // Draws the frame with the twinkles of `frame`, shifted by a tenth of the camera's offset
    // from the arena centre past the first third.
    void Draw(const StarFrame& frame, double s) {
        int dx = (camera_x - static_cast<int16_t>(grid_w / 2)) / 10;
        int dy = (camera_y - static_cast<int16_t>(grid_h / 2)) / 10;
        int third = std::max(1, TEX_COUNT / 3);
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->SetColor(0xffffff00u | frame.layers[i].alpha);
            int m = i / third >= 1 ? 1 : 0;
            sprites[i]->Draw(dx * m, dy * m, 0.0f, static_cast<float>(1.0 / s));
        }
    }

private:
    Vorpane::Video::Base::Core* layer;
    std::vector<Vorpane::Video::Base::Sprite*> sprites;
};

struct Sight {
    int w, h;
    int16_t camera_dx, camera_dy; // the camera's offset from the arena centre
    int blend;                    // the blend mode the frame is drawn in
};

void PrintTo(const Sight& c, std::ostream* out) {
    *out << c.w << "x" << c.h << " camera " << c.camera_dx << "," << c.camera_dy << " blend " << c.blend;
}

class StarsPictureTest : public ::testing::TestWithParam<Sight> {};

TEST_P(StarsPictureTest, PointsGiveThePicturesPixelForPixel) {
    const Sight c = GetParam();
    std::unique_ptr<Vorpane::Video::Base::Core> engine = testkit::New_GL_Window(c.w, c.h, "stars test");
    ASSERT_TRUE(engine->Init());
    Vorpane::Video::Scaled::Core layer(engine.get());
    testkit::EngineSwap swap(&layer, nullptr, nullptr, nullptr);
    const int saved_tex = TEX_COUNT;
    const int16_t saved[4] = {camera_x, camera_y, grid_w, grid_h};
    TEX_COUNT = 6;
    grid_w = 2000;
    grid_h = 1500;
    camera_x = static_cast<int16_t>(1000 + c.camera_dx);
    camera_y = static_cast<int16_t>(750 + c.camera_dy);
    game_srand(1234);
    Stars_Init();
    const double s = std::min(c.w / 1360.0, c.h / 1020.0);

    // A grey ground, so that the blend of every star with what lies below counts.
    auto frame = [&](const std::function<void()>& stars) {
        layer.Clear();
        layer.SetBlendMode(1);
        layer.DrawRect(0, 0, 4000, 1020, 0x405060ffu, 0);
        layer.SetBlendMode(c.blend);
        stars();
        layer.Loop();
        unsigned char* p = layer.ReadScreenPixels();
        std::vector<unsigned char> out(p, p + static_cast<size_t>(c.w) * c.h * 3);
        delete[] p;
        return out;
    };
    // The twinkles of the frame about to be drawn, for the pictures.
    StarFrame built;
    Stars_Build(Stars_Frame(), s, built);
    std::vector<unsigned char> got = frame([] { Stars_Draw(); });
    std::vector<unsigned char> want;
    {
        StarPictures pictures(&layer, c.w, c.h);
        want = frame([&] { pictures.Draw(built, s); });
    }

    ASSERT_EQ(got.size(), want.size());
    size_t differ = 0, lit = 0;
    for (size_t i = 0; i < got.size(); i += 3) {
        differ += std::memcmp(&got[i], &want[i], 3) != 0;
        lit += want[i] != 0x40;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(lit, static_cast<size_t>(STAR_COUNT) / 2);

    Stars_Quit();
    TEX_COUNT = saved_tex;
    camera_x = saved[0];
    camera_y = saved[1];
    grid_w = saved[2];
    grid_h = saved[3];
}

INSTANTIATE_TEST_SUITE_P(Sights, StarsPictureTest,
                         ::testing::Values(Sight{1360, 1020, 0, 0, 2}, Sight{1360, 1020, 95, -95, 2},
                                           Sight{800, 600, 0, 0, 2}, Sight{800, 600, -490, 360, 1},
                                           Sight{1024, 576, 333, 251, 2}));

} // namespace
