// The starfield and its gradient noise against the recording engine: the textures' pixels and the
// generator sequence that makes them, the per-frame offsets and twinkle, and sprite ownership.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "game/stars.h"
#include "game/stars_local.h"
#include "game/state.h"
#include "game/util.h"
#include "support/recording.h"

namespace {

using testkit::Call;
using testkit::RecordingSprite;

// Draws the noise makes while it builds its tables.
constexpr int kInitDraws = 7167;

// The largest magnitude of n-dimensional gradient noise with gradients of length at most 1.
const float kBound1 = 0.5f + 1e-5f;
const float kBound2 = std::sqrt(2.0f) / 2 + 1e-5f;
const float kBound3 = std::sqrt(3.0f) / 2 + 1e-5f;

TEST(PerlinTest, ZeroAtEveryLatticePoint) {
    Perlin p(1, 1.0f, 1.0f, 77);
    const float points[] = {0, 1, -1, 7, -4095, 1023, 1024, 5000, -9000};
    for (float a : points) {
        EXPECT_EQ(p.noise1(a), 0.0f) << a;
        for (float b : points) {
            float v2[2] = {a, b};
            EXPECT_EQ(p.noise2(v2), 0.0f) << a << "," << b;
            float v3[3] = {a, b, -a};
            EXPECT_EQ(p.noise3(v3), 0.0f) << a << "," << b;
        }
    }
}

TEST(PerlinTest, BoundedAndNotFlat) {
    Perlin p(1, 1.0f, 1.0f, 31337);
    game_srand(5);
    float peak1 = 0, peak2 = 0, peak3 = 0;
    for (int i = 0; i < 4000; ++i) {
        // Points in [-64, 64) off the lattice.
        float a = (game_rand() - 16384) / 256.0f + 0.37f;
        float b = (game_rand() - 16384) / 256.0f + 0.61f;
        float c = (game_rand() - 16384) / 256.0f + 0.13f;
        float n1 = p.noise1(a);
        float v2[2] = {a, b};
        float n2 = p.noise2(v2);
        float v3[3] = {a, b, c};
        float n3 = p.noise3(v3);
        ASSERT_LE(std::fabs(n1), kBound1) << a;
        ASSERT_LE(std::fabs(n2), kBound2) << a << "," << b;
        ASSERT_LE(std::fabs(n3), kBound3) << a << "," << b << "," << c;
        peak1 = std::max(peak1, std::fabs(n1));
        peak2 = std::max(peak2, std::fabs(n2));
        peak3 = std::max(peak3, std::fabs(n3));
    }
    EXPECT_GT(peak1, 0.2f);
    EXPECT_GT(peak2, 0.3f);
    EXPECT_GT(peak3, 0.3f);
}

TEST(PerlinTest, FarAndNonFiniteCoordinatesStayFinite) {
    Perlin p(1, 1.0f, 1.0f, 3);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float points[] = {3e9f, -3e9f, 1e30f, -1e30f, 2147483520.5f, inf, -inf, nan};
    for (float a : points) {
        float n1 = p.noise1(a);
        float v2[2] = {a, 0.5f};
        float n2 = p.noise2(v2);
        float v3[3] = {0.25f, a, 0.5f};
        float n3 = p.noise3(v3);
        EXPECT_TRUE(std::isfinite(n1) && std::fabs(n1) <= kBound1) << a;
        EXPECT_TRUE(std::isfinite(n2) && std::fabs(n2) <= kBound2) << a;
        EXPECT_TRUE(std::isfinite(n3) && std::fabs(n3) <= kBound3) << a;
    }
}

TEST(PerlinTest, FirstNoiseReseedsTheGeneratorAndLaterOnesDrawNothing) {
    // Where the generator must stand: seeded with the noise's seed, 7,167 draws on.
    game_srand(1234);
    for (int i = 0; i < kInitDraws; ++i) game_rand();
    int expected = game_rand();

    Perlin p(16, 8.0f, 0.5f, 1234);
    game_srand(99);
    float v[2] = {0.3f, 0.7f};
    p.perlin_noise_2D(v);
    EXPECT_EQ(game_rand(), expected);

    game_srand(5);
    int first = game_rand();
    game_srand(5);
    float w[3] = {0.1f, 0.2f, 0.3f};
    p.noise1(0.4f);
    p.noise2(w);
    p.noise3(w);
    EXPECT_EQ(game_rand(), first);
}

TEST(PerlinTest, TablesArePermutationAndUnitGradients) {
    Perlin p(1, 1.0f, 1.0f, 2024);
    EXPECT_TRUE(p.needsInit);
    p.noise1(0.5f);
    EXPECT_FALSE(p.needsInit);

    std::vector<int> seen(Perlin::B, 0);
    for (int i = 0; i < Perlin::B; ++i) {
        ASSERT_GE(p.perm[i], 0);
        ASSERT_LT(p.perm[i], Perlin::B);
        ++seen[p.perm[i]];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), Perlin::B);
    // The shuffle moved things.
    int fixed_points = 0;
    for (int i = 0; i < Perlin::B; ++i) fixed_points += p.perm[i] == i;
    EXPECT_LT(fixed_points, 20);

    for (int i = 0; i < Perlin::B + 2; ++i) {
        ASSERT_EQ(p.perm[Perlin::B + i], p.perm[i]) << i;
        ASSERT_EQ(p.grad1[Perlin::B + i], p.grad1[i]) << i;
        ASSERT_EQ(p.grad2[Perlin::B + i][1], p.grad2[i][1]) << i;
        ASSERT_EQ(p.grad3[Perlin::B + i][2], p.grad3[i][2]) << i;
    }
    for (int i = 0; i < Perlin::B; ++i) {
        ASSERT_GE(p.grad1[i], -1.0f);
        ASSERT_LT(p.grad1[i], 1.0f);
        float l2 = std::hypot(p.grad2[i][0], p.grad2[i][1]);
        float l3 = std::sqrt(p.grad3[i][0] * p.grad3[i][0] + p.grad3[i][1] * p.grad3[i][1] +
                             p.grad3[i][2] * p.grad3[i][2]);
        // A drawn zero vector stays zero; every other one has length 1.
        ASSERT_TRUE(l2 == 0 || std::fabs(l2 - 1) < 1e-5f) << i << " " << l2;
        ASSERT_TRUE(l3 == 0 || std::fabs(l3 - 1) < 1e-5f) << i << " " << l3;
    }
}

TEST(PerlinTest, SameSeedSameNoise) {
    Perlin a(1, 1.0f, 1.0f, 42), b(1, 1.0f, 1.0f, 42), c(1, 1.0f, 1.0f, 43);
    int differ = 0;
    for (int i = 0; i < 50; ++i) {
        float v[2] = {i * 0.37f, i * 0.11f + 0.5f};
        float w[2] = {v[0], v[1]};
        float u[2] = {v[0], v[1]};
        float na = a.noise2(v);
        EXPECT_EQ(na, b.noise2(w)) << i;
        differ += na != c.noise2(u);
    }
    EXPECT_GT(differ, 40);
}

TEST(PerlinTest, NormalizeLeavesZeroVectorsAlone) {
    Perlin p(1, 1.0f, 1.0f, 1);
    float z2[2] = {0, 0};
    p.normalize2(z2);
    EXPECT_EQ(z2[0], 0.0f);
    EXPECT_EQ(z2[1], 0.0f);
    float z3[3] = {0, 0, 0};
    p.normalize3(z3);
    EXPECT_EQ(z3[0], 0.0f);
    EXPECT_EQ(z3[1], 0.0f);
    EXPECT_EQ(z3[2], 0.0f);

    float v2[2] = {3, -4};
    p.normalize2(v2);
    EXPECT_FLOAT_EQ(v2[0], 0.6f);
    EXPECT_FLOAT_EQ(v2[1], -0.8f);
    float v3[3] = {2, 3, 6};
    p.normalize3(v3);
    EXPECT_FLOAT_EQ(v3[0], 2.0f / 7);
    EXPECT_FLOAT_EQ(v3[1], 3.0f / 7);
    EXPECT_FLOAT_EQ(v3[2], 6.0f / 7);
}

TEST(PerlinTest, OctaveSum) {
    // No octave: 0, no draw from the generator, the point scaled by the frequency all the same.
    Perlin none(0, 8.0f, 0.5f, 9);
    game_srand(11);
    int next = game_rand();
    game_srand(11);
    float v[2] = {0.25f, 0.5f};
    EXPECT_EQ(none.perlin_noise_2D(v), 0.0f);
    EXPECT_EQ(game_rand(), next);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    EXPECT_FLOAT_EQ(v[1], 4.0f);

    // Three octaves: each at twice the frequency and half the amplitude of the one before.
    Perlin sum(3, 2.5f, 0.8f, 600), single(1, 1.0f, 1.0f, 600);
    float p[2] = {0.3f, 0.45f};
    float got = sum.perlin_noise_2D(p);
    float want = 0;
    float amp = 0.8f;
    for (int k = 0; k < 3; ++k) {
        float q[2] = {0.3f * 2.5f * float(1 << k), 0.45f * 2.5f * float(1 << k)};
        want += single.noise2(q) * amp;
        amp *= 0.5f;
    }
    EXPECT_NEAR(got, want, 1e-6f);
    EXPECT_NE(got, 0.0f);
    EXPECT_FLOAT_EQ(p[0], 0.3f * 2.5f * 8);
    EXPECT_FLOAT_EQ(p[1], 0.45f * 2.5f * 8);
}

// A star index comes from one draw of 32768 values, so stars share pixels now and then (about
// n * n / 65536 of them); far fewer lit pixels than stars means stars went missing.
int FewestLit(int stars) {
    return stars - stars / 20 - 1;
}

class StarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = {TEX_COUNT, camera_x, camera_y, grid_w, grid_h};
        TEX_COUNT = 6;
        grid_w = 1360;
        grid_h = 1020;
        camera_x = 680;
        camera_y = 510;
        Window(800, 600);
    }
    void TearDown() override {
        // The textures belong to this test's engine: release them while it still exists.
        Stars_Quit();
        TEX_COUNT = saved.tex;
        camera_x = saved.cx;
        camera_y = saved.cy;
        grid_w = saved.gw;
        grid_h = saved.gh;
    }
    void Window(double w, double h) {
        engine.video.settings["width"].AssignNumber(w);
        engine.video.settings["height"].AssignNumber(h);
    }
    // Stars_Init with its line on standard output captured.
    std::string Init() {
        testing::internal::CaptureStdout();
        Stars_Init();
        return testing::internal::GetCapturedStdout();
    }
    RecordingSprite* Made(size_t i) { return engine.video.made.at(i).get(); }

    struct Saved {
        int tex;
        int16_t cx, cy, gw, gh;
    } saved{};
    testkit::TestEngine engine;
};

TEST_F(StarsTest, TexturesAndCountsTable) {
    struct Case {
        double w, h;
        int star_count, per_texture;
    } cases[] = {
        {800, 600, 480, 80},
        {1360, 1020, 1387, 231},
        {1024, 768, 786, 131},
        {1280, 720, 921, 153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Window(c.w, c.h);
        engine.video.Reset();
        size_t first = engine.video.made.size();
        game_srand(static_cast<unsigned>(c.w));
        EXPECT_EQ(Init(), "6\n");
        EXPECT_EQ(STAR_COUNT, c.star_count);
        ASSERT_EQ(Stars_Textures().size(), 6u);
        ASSERT_EQ(engine.video.Count("NewSprite"), 6u);
        ASSERT_EQ(engine.video.made.size(), first + 6);

        std::vector<Call> loads = engine.video.Named("Sprite::LoadPixels");
        ASSERT_EQ(loads.size(), 6u);
        for (size_t t = 0; t < 6; ++t) {
            RecordingSprite* sprite = Made(first + t);
            EXPECT_EQ(Stars_Textures()[t].sprite, sprite);
            EXPECT_EQ(loads[t].sprite, sprite);
            EXPECT_EQ(loads[t].args, (std::vector<double>{c.w, c.h, 4}));
            float rate = Stars_Textures()[t].rate;
            EXPECT_TRUE(rate >= 250 && rate <= 749 && rate == std::floor(rate)) << rate;

            const std::vector<unsigned char>& px = sprite->pixels;
            ASSERT_EQ(px.size(), size_t(c.w * c.h * 4));
            int stars = 0;
            for (size_t p = 0; p < px.size(); p += 4) {
                ASSERT_EQ(px[p], 255);
                ASSERT_EQ(px[p + 1], 255);
                ASSERT_EQ(px[p + 2], 255);
                if (px[p + 3] == 0) continue;
                ++stars;
                // 96 + 64 * noise, the noise of 16 octaves from 0.5 being within 0.7072.
                ASSERT_GE(px[p + 3], 50);
                ASSERT_LE(px[p + 3], 142);
            }
            EXPECT_LE(stars, c.per_texture);
            EXPECT_GE(stars, FewestLit(c.per_texture));
        }
        Stars_Quit();
    }
}

TEST_F(StarsTest, StarsLandWhereTheGeneratorSendsThem) {
    const double w = 800, h = 600;
    game_srand(4242);
    Init();
    int after = game_rand();

    // Replay the draws: each texture draws its noise seed, its first star, then the noise
    // re-seeds the generator and builds its tables; the other stars and the rate follow.
    game_srand(4242);
    for (size_t t = 0; t < 6; ++t) {
        SCOPED_TRACE(t);
        int seed = game_rand();
        std::set<size_t> expected;
        for (int k = 0; k < 80; ++k) {
            if (k == 1) {
                game_srand(seed);
                for (int i = 0; i < kInitDraws; ++i) game_rand();
            }
            expected.insert(static_cast<size_t>(std::trunc((w * h - 1) * game_rand() / 32767.0)));
        }
        EXPECT_EQ(Stars_Textures()[t].rate, float(game_rand() % 500 + 250));

        std::set<size_t> lit;
        const std::vector<unsigned char>& px = static_cast<RecordingSprite*>(Stars_Textures()[t].sprite)->pixels;
        for (size_t p = 0; p < px.size() / 4; ++p)
            if (px[p * 4 + 3]) lit.insert(p);
        EXPECT_EQ(lit, expected);
    }
    EXPECT_EQ(game_rand(), after);
}

TEST_F(StarsTest, DrawOffsetsTable) {
    Init();
    struct Case {
        int16_t gw, gh, cx, cy;
        int dx, dy;
    } cases[] = {
        {1360, 1020, 680, 510, 0, 0},     {1360, 1020, 775, 510, 9, 0},   {1360, 1020, 585, 415, -9, -9},
        {1360, 1020, 779, 411, 9, -9},    {1361, 1021, 780, 610, 10, 10}, {2000, 1500, 1490, 1117, 49, 36},
        {2000, 1500, 510, 382, -49, -36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        grid_w = c.gw;
        grid_h = c.gh;
        camera_x = c.cx;
        camera_y = c.cy;
        engine.video.Reset();
        Stars_Draw();
        std::vector<Call> draws = engine.video.Named("Sprite::Draw");
        ASSERT_EQ(draws.size(), 6u);
        ASSERT_EQ(engine.video.calls.size(), 12u);
        for (size_t t = 0; t < 6; ++t) {
            // Each texture's colour is set right before it is drawn, in list order.
            EXPECT_EQ(engine.video.calls[2 * t].op, "Sprite::SetColor");
            EXPECT_EQ(engine.video.calls[2 * t].sprite, Stars_Textures()[t].sprite);
            EXPECT_EQ(draws[t].sprite, Stars_Textures()[t].sprite);
            int m = t < 2 ? 0 : 1;
            EXPECT_EQ(draws[t].args[0], c.dx * m) << t;
            EXPECT_EQ(draws[t].args[1], c.dy * m) << t;
            EXPECT_EQ(draws[t].args[2], 0.0);
            // 1 / s at 800 x 600, for one texture pixel per window pixel behind the scaled layer.
            EXPECT_NEAR(draws[t].args[3], 1.7, 1e-6);
        }
    }
}

TEST_F(StarsTest, TwinkleSwingsThroughTheWholeAlphaRange) {
    Init();
    engine.video.Reset();
    const int frames = 400;
    uint32_t before = Stars_Frame();
    for (int i = 0; i < frames; ++i) Stars_Draw();
    EXPECT_EQ(Stars_Frame() - before, uint32_t(frames));

    std::vector<int> lo(6, 255), hi(6, 0);
    std::vector<Call> colours = engine.video.Named("Sprite::SetColor");
    ASSERT_EQ(colours.size(), size_t(6 * frames));
    for (size_t k = 0; k < colours.size(); ++k) {
        uint32_t colour = static_cast<uint32_t>(colours[k].args[0]);
        ASSERT_EQ(colour & 0xffffff00u, 0xffffff00u);
        int alpha = colour & 0xff;
        ASSERT_GE(alpha, 37);
        ASSERT_LE(alpha, 217);
        lo[k % 6] = std::min(lo[k % 6], alpha);
        hi[k % 6] = std::max(hi[k % 6], alpha);
    }
    // 400 frames span more than a whole swing even at the slowest rate.
    for (size_t t = 0; t < 6; ++t) {
        EXPECT_LE(lo[t], 39) << t;
        EXPECT_GE(hi[t], 215) << t;
    }
}

TEST_F(StarsTest, QuitFreesEverySpriteOnce) {
    Init();
    engine.video.Reset();
    std::vector<Vorpane::Video::Base::Sprite*> sprites;
    for (const StarTexture& t : Stars_Textures()) sprites.push_back(t.sprite);

    Stars_Quit();
    std::vector<Call> frees = engine.video.Named("FreeSprite");
    ASSERT_EQ(frees.size(), 6u);
    for (size_t t = 0; t < 6; ++t) EXPECT_EQ(frees[t].sprite, sprites[t]);
    EXPECT_EQ(engine.video.live_sprites, 0);
    EXPECT_TRUE(Stars_Textures().empty());

    // A second Quit has nothing left to free, and a frame now draws nothing.
    engine.video.Reset();
    Stars_Quit();
    uint32_t before = Stars_Frame();
    Stars_Draw();
    EXPECT_TRUE(engine.video.calls.empty());
    EXPECT_EQ(Stars_Frame(), before + 1);
}

TEST_F(StarsTest, DrawBeforeInitOnlyCountsTheFrame) {
    ASSERT_TRUE(Stars_Textures().empty());
    uint32_t before = Stars_Frame();
    Stars_Draw();
    Stars_Draw();
    EXPECT_TRUE(engine.video.calls.empty());
    EXPECT_EQ(Stars_Frame(), before + 2);
}

TEST_F(StarsTest, InitAgainFreesTheFirstSet) {
    Init();
    Window(1024, 768);
    Init();
    ASSERT_EQ(engine.video.made.size(), 12u);
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(Made(i)->freed) << i;
    for (size_t i = 6; i < 12; ++i) {
        EXPECT_FALSE(Made(i)->freed) << i;
        EXPECT_EQ(Stars_Textures()[i - 6].sprite, Made(i));
        EXPECT_EQ(Made(i)->width, 1024);
    }
    EXPECT_EQ(engine.video.live_sprites, 6);

    // Every old texture goes before the first new one is made.
    size_t last_free = 0, first_new = 0;
    for (size_t k = 0; k < engine.video.calls.size(); ++k) {
        const Call& c = engine.video.calls[k];
        if (c.op == "FreeSprite") last_free = k;
        if (c.op == "NewSprite" && c.sprite == Made(6)) first_new = k;
    }
    EXPECT_LT(last_free, first_new);
}

TEST_F(StarsTest, FewTexturesTable) {
    struct Case {
        int tex;
        std::vector<int> m; // 0: the texture stays still, 1: it follows the camera
    } cases[] = {
        {0, {}},
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 1, 1}},
        {9, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
    };
    camera_x = 680 + 90;
    camera_y = 510 - 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tex);
        TEX_COUNT = c.tex;
        EXPECT_EQ(Init(), std::to_string(c.tex) + "\n");
        EXPECT_EQ(STAR_COUNT, 480);
        ASSERT_EQ(Stars_Textures().size(), size_t(c.tex));
        for (const StarTexture& t : Stars_Textures()) {
            const std::vector<unsigned char>& px = static_cast<RecordingSprite*>(t.sprite)->pixels;
            int stars = 0;
            for (size_t p = 3; p < px.size(); p += 4) stars += px[p] != 0;
            EXPECT_LE(stars, 480 / c.tex);
            EXPECT_GE(stars, FewestLit(480 / c.tex));
        }
        engine.video.Reset();
        Stars_Draw();
        std::vector<Call> draws = engine.video.Named("Sprite::Draw");
        ASSERT_EQ(draws.size(), c.m.size());
        for (size_t t = 0; t < draws.size(); ++t) {
            EXPECT_EQ(draws[t].args[0], 9 * c.m[t]) << t;
            EXPECT_EQ(draws[t].args[1], -9 * c.m[t]) << t;
        }
        Stars_Quit();
    }
}

TEST_F(StarsTest, WindowWithoutPixelsMakesNoTextures) {
    const double sizes[][2] = {{0, 600}, {800, 0}, {-800, 600}, {0.5, 0.5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        Window(size[0], size[1]);
        engine.video.Reset();
        EXPECT_EQ(Init(), "0\n");
        EXPECT_TRUE(Stars_Textures().empty());
        EXPECT_EQ(engine.video.Count("NewSprite"), 0u);
        Stars_Draw();
        EXPECT_TRUE(engine.video.calls.empty());
    }
}

} // namespace
