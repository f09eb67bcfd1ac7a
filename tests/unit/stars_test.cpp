// The starfield and its gradient noise against the recording engine: the layers' stars and the
// generator sequence that makes them, the per-frame offsets and twinkle, and the set's lifetime.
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

// Draws the noise makes while it builds its tables.
constexpr int init_draws = 7167;

// The largest magnitude of n-dimensional gradient noise with gradients of length at most 1.
const float bound_1 = 0.5f + 1e-5f;
// The slack of 1e-5 absorbs float rounding: sqrt(2) / 2 is about 0.70711, so the bound is about
// 0.70712, the figure the alpha range in the layer test rests on.
const float bound_2 = std::sqrt(2.0f) / 2 + 1e-5f;
const float bound_3 = std::sqrt(3.0f) / 2 + 1e-5f;

// At an integer point each corner's offset is zero, so every dimension must give exactly 0; the
// list holds negative and large values so that the wrap into the tables is checked too.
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

// Checks the bounds at 4000 random points, and that the noise is not flat.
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
        // An assert stops at the first point out of bounds instead of flooding the log.
        ASSERT_LE(std::fabs(n1), bound_1) << a;
        ASSERT_LE(std::fabs(n2), bound_2) << a << "," << b;
        ASSERT_LE(std::fabs(n3), bound_3) << a << "," << b << "," << c;
        peak1 = std::max(peak1, std::fabs(n1));
        peak2 = std::max(peak2, std::fabs(n2));
        peak3 = std::max(peak3, std::fabs(n3));
    }
    // Peaks this high show the noise reaches a fair part of its range and is not stuck near zero.
    EXPECT_GT(peak1, 0.2f);
    EXPECT_GT(peak2, 0.3f);
    EXPECT_GT(peak3, 0.3f);
}

// Huge, infinite and NaN inputs must still give a finite value within the same bounds; the third
// dimension takes the odd value in its middle coordinate.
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
        EXPECT_TRUE(std::isfinite(n1) && std::fabs(n1) <= bound_1) << a;
        EXPECT_TRUE(std::isfinite(n2) && std::fabs(n2) <= bound_2) << a;
        EXPECT_TRUE(std::isfinite(n3) && std::fabs(n3) <= bound_3) << a;
    }
}

TEST(PerlinTest, FirstNoiseReseedsTheGeneratorAndLaterOnesDrawNothing) {
    // Where the generator must stand: seeded with the noise's seed, 7,167 draws on.
    game_srand(1234);
    for (int i = 0; i < init_draws; ++i) game_rand();
    int expected = game_rand();

    Perlin p(16, 8.0f, 0.5f, 1234);
    // This seed is thrown away by the noise's own reseeding, so the result depends only on the
    // noise seed 1234.
    game_srand(99);
    float v[2] = {0.3f, 0.7f};
    p.perlin_noise_2D(v);
    EXPECT_EQ(game_rand(), expected);

    // With the tables built, the three noise calls must draw nothing: the next value stays the
    // first after seeding 5.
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
    // The tables are built lazily, on the first noise call.
    EXPECT_TRUE(p.needsInit);
    p.noise1(0.5f);
    EXPECT_FALSE(p.needsInit);

    std::vector<int> seen(Perlin::B, 0);
    for (int i = 0; i < Perlin::B; ++i) {
        ASSERT_GE(p.perm[i], 0);
        ASSERT_LT(p.perm[i], Perlin::B);
        ++seen[p.perm[i]];
    }
    // Each value of [0, B) seen exactly once makes perm a permutation.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), Perlin::B);
    // The shuffle moved things.
    int fixed_points = 0;
    for (int i = 0; i < Perlin::B; ++i) fixed_points += p.perm[i] == i;
    EXPECT_LT(fixed_points, 20);

    // The tables hold B + 2 more entries copying the first ones, so indices past B read the same
    // values without wrapping; one component per vector is compared.
    for (int i = 0; i < Perlin::B + 2; ++i) {
        ASSERT_EQ(p.perm[Perlin::B + i], p.perm[i]) << i;
        ASSERT_EQ(p.grad1[Perlin::B + i], p.grad1[i]) << i;
        ASSERT_EQ(p.grad2[Perlin::B + i][1], p.grad2[i][1]) << i;
        ASSERT_EQ(p.grad3[Perlin::B + i][2], p.grad3[i][2]) << i;
    }
    for (int i = 0; i < Perlin::B; ++i) {
        // One-dimensional gradients lie in [-1, 1).
        ASSERT_GE(p.grad1[i], -1.0f);
        ASSERT_LT(p.grad1[i], 1.0f);
        float l2 = std::hypot(p.grad2[i][0], p.grad2[i][1]);
        float l3 =
            std::sqrt(p.grad3[i][0] * p.grad3[i][0] + p.grad3[i][1] * p.grad3[i][1] + p.grad3[i][2] * p.grad3[i][2]);
        // A drawn zero vector stays zero; every other one has length 1.
        ASSERT_TRUE(l2 == 0 || std::fabs(l2 - 1) < 1e-5f) << i << " " << l2;
        ASSERT_TRUE(l3 == 0 || std::fabs(l3 - 1) < 1e-5f) << i << " " << l3;
    }
}

// Equal seeds give equal noise; seed 43 must differ at more than 40 of the 50 points.
TEST(PerlinTest, SameSeedSameNoise) {
    Perlin a(1, 1.0f, 1.0f, 42), b(1, 1.0f, 1.0f, 42), c(1, 1.0f, 1.0f, 43);
    int differ = 0;
    for (int i = 0; i < 50; ++i) {
        float v[2] = {i * 0.37f, i * 0.11f + 0.5f};
        // Each object gets its own copy of the point, as noise2 takes it through a non-const
        // pointer.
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
    // A zero vector must stay zero instead of turning into NaN from dividing by its length.
    p.normalize2(z2);
    EXPECT_EQ(z2[0], 0.0f);
    EXPECT_EQ(z2[1], 0.0f);
    float z3[3] = {0, 0, 0};
    p.normalize3(z3);
    EXPECT_EQ(z3[0], 0.0f);
    EXPECT_EQ(z3[1], 0.0f);
    EXPECT_EQ(z3[2], 0.0f);

    // 3-4-5 and 2-3-6-7 give exact expected components.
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
    // The point is scaled by the frequency 8: 0.25 becomes 2 and 0.5 becomes 4.
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    EXPECT_FLOAT_EQ(v[1], 4.0f);

    // Three octaves: each at twice the frequency and half the amplitude of the one before.
    Perlin sum(3, 2.5f, 0.8f, 600), single(1, 1.0f, 1.0f, 600);
    float p[2] = {0.3f, 0.45f};
    float got = sum.perlin_noise_2D(p);
    float want = 0;
    float amp = 0.8f;
    for (int k = 0; k < 3; ++k) {
        // Octave k evaluates the point times 2.5 * 2^k with amplitude 0.8 * 0.5^k: 0.8, 0.4 and
        // 0.2.
        float q[2] = {0.3f * 2.5f * float(1 << k), 0.45f * 2.5f * float(1 << k)};
        want += single.noise2(q) * amp;
        amp *= 0.5f;
    }
    EXPECT_NEAR(got, want, 1e-6f);
    EXPECT_NE(got, 0.0f);
    // The point is left scaled by 2.5 and doubled three times, 2.5 * 8 in all.
    EXPECT_FLOAT_EQ(p[0], 0.3f * 2.5f * 8);
    EXPECT_FLOAT_EQ(p[1], 0.45f * 2.5f * 8);
}

// A star index comes from one draw of 32768 values, so stars share pixels now and then (about
// n * n / 65536 of them); far fewer lit pixels than stars means stars went missing.
int FewestLit(int stars) { return stars - stars / 20 - 1; }

// Sets six layers, a 1360 x 1020 grid with the camera at its centre and an 800 x 600 window, and
// restores the globals afterwards.
class StarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before overwriting, so TearDown can hand later tests the values they had.
        saved = {TEX_COUNT, camera_x, camera_y, grid_w, grid_h};
        TEX_COUNT = 6;
        grid_w = 1360;
        grid_h = 1020;
        camera_x = 680;
        camera_y = 510;
        Window(800, 600);
    }
    void TearDown() override {
        // Frees the layers first, so no test leaves a starfield behind.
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

    struct Saved {
        int tex;
        int16_t cx, cy, gw, gh;
    } saved{};
    testkit::TestEngine engine;
};

// Every pixel of a layer as alpha values, row by row, the way a window-sized picture holds it.
std::vector<int> Picture(const StarLayer& layer, int w, int h) {
    std::vector<int> alpha(static_cast<size_t>(w) * h, 0);
    for (const Star& star : layer.stars) {
        EXPECT_TRUE(star.x >= 0 && star.x < w && star.y >= 0 && star.y < h) << star.x << "," << star.y;
        int& at = alpha.at(static_cast<size_t>(star.y) * w + star.x);
        EXPECT_EQ(at, 0) << "two stars on " << star.x << "," << star.y;
        at = star.alpha;
    }
    return alpha;
}

TEST_F(StarsTest, LayersAndCountsTable) {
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
        // A seed per case, taken from the width.
        game_srand(static_cast<unsigned>(c.w));
        // Init prints the number of layers it made.
        EXPECT_EQ(Init(), "6\n");
        EXPECT_EQ(STAR_COUNT, c.star_count);
        ASSERT_EQ(Stars_Layers().size(), 6u);
        // No picture of the window's size is made for the stars.
        EXPECT_TRUE(engine.video.calls.empty());

        for (const StarLayer& layer : Stars_Layers()) {
            // A whole rate in [250, 749], as game_rand() % 500 + 250 gives.
            EXPECT_TRUE(layer.rate >= 250 && layer.rate <= 749 && layer.rate == std::floor(layer.rate)) << layer.rate;
            std::vector<int> alpha = Picture(layer, static_cast<int>(c.w), static_cast<int>(c.h));
            int stars = 0;
            for (int a : alpha) {
                if (a == 0) continue;
                ++stars;
                // 96 + 64 * noise, the noise of 16 octaves from 0.5 being within 0.7072.
                ASSERT_GE(a, 50);
                // 96 - 64 * 0.7072 is about 50.7 and 96 + 64 * 0.7072 about 141.3.
                ASSERT_LE(a, 142);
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
    // Marks where the generator stands after Init, to check that the replay makes the same number
    // of draws.
    int after = game_rand();

    // Replay the draws: each layer draws its noise seed, its first star, then the noise
    // re-seeds the generator and builds its tables; the other stars and the rate follow.
    game_srand(4242);
    for (size_t t = 0; t < 6; ++t) {
        SCOPED_TRACE(t);
        int seed = game_rand();
        std::set<size_t> expected;
        for (int k = 0; k < 80; ++k) {
            // The noise is first evaluated after star 0 is placed, so its reseed and table draws
            // fall between stars 0 and 1.
            if (k == 1) {
                game_srand(seed);
                for (int i = 0; i < init_draws; ++i) game_rand();
            }
            // A draw r picks pixel trunc((w * h - 1) * r / 32767): r = 0 gives pixel 0 and r =
            // 32767 gives 479999, the last one.
            expected.insert(static_cast<size_t>(std::trunc((w * h - 1) * game_rand() / 32767.0)));
        }
        EXPECT_EQ(Stars_Layers()[t].rate, float(game_rand() % 500 + 250));

        std::set<size_t> lit;
        // The pixel index is row times the window width plus column.
        for (const Star& star : Stars_Layers()[t].stars) lit.insert(static_cast<size_t>(star.y) * 800 + star.x);
        EXPECT_EQ(lit, expected);
    }
    EXPECT_EQ(game_rand(), after);
}

TEST_F(StarsTest, DrawOffsetsTable) {
    Init();
    // At 800 x 600 a design unit is 1 / 1.7 window pixels.
    const double s = 600 / 1020.0;
    struct Case {
        int16_t gw, gh, cx, cy;
        int dx, dy; // the shift in design units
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
        StarFrame frame;
        Stars_Build(1234, s, frame);
        ASSERT_EQ(frame.layers.size(), 6u);
        size_t next = 0;
        for (size_t t = 0; t < 6; ++t) {
            // Of six layers, the first two stay still and the others follow the camera.
            int m = t < 2 ? 0 : 1;
            const StarFrame::Layer& l = frame.layers[t];
            // Scaled to window pixels and truncated: 49 * 0.588 is about 28.8, so 28.
            EXPECT_EQ(l.x, static_cast<int>(std::trunc(c.dx * m * s))) << t;
            EXPECT_EQ(l.y, static_cast<int>(std::trunc(c.dy * m * s))) << t;
            // Each star is a point on its pixel's centre, as bright as the tinted picture's pixel.
            for (const Star& star : Stars_Layers()[t].stars) {
                // The star's alpha is tinted by the layer's twinkle and rounded; a star that
                // rounds to 0 adds no point.
                int a = static_cast<int>(std::lround(star.alpha * l.alpha / 255.0));
                if (a == 0) continue;
                ASSERT_LT(next, frame.points.size());
                const StarFrame::Point& p = frame.points[next++];
                EXPECT_EQ(p.x, star.x + l.x + 0.5f);
                EXPECT_EQ(p.y, star.y + l.y + 0.5f);
                EXPECT_EQ(p.alpha, a);
            }
        }
        // Every point belongs to a star; none is left over.
        EXPECT_EQ(next, frame.points.size());
    }
    // The frame is drawn straight on the engine's context: no sprite and no core call.
    engine.video.Reset();
    Stars_Draw();
    EXPECT_TRUE(engine.video.calls.empty());
}

TEST_F(StarsTest, TwinkleSwingsThroughTheWholeAlphaRange) {
    Init();
    const int frames = 400;
    uint32_t before = Stars_Frame();
    for (int i = 0; i < frames; ++i) Stars_Draw();
    // Each Stars_Draw advances the frame counter by one.
    EXPECT_EQ(Stars_Frame() - before, uint32_t(frames));

    std::vector<int> lo(6, 255), hi(6, 0);
    StarFrame frame;
    for (int k = 0; k < frames; ++k) {
        // Rebuilding frames before + k gives the same twinkle those draws used.
        Stars_Build(before + k, 1.0, frame);
        ASSERT_EQ(frame.layers.size(), 6u);
        for (size_t t = 0; t < 6; ++t) {
            int alpha = frame.layers[t].alpha;
            // The twinkle alpha stays within [37, 217].
            ASSERT_GE(alpha, 37);
            ASSERT_LE(alpha, 217);
            lo[t] = std::min(lo[t], alpha);
            hi[t] = std::max(hi[t], alpha);
        }
    }
    // 400 frames span more than a whole swing even at the slowest rate.
    for (size_t t = 0; t < 6; ++t) {
        // Within 2 of both ends, so each layer reaches the whole range.
        EXPECT_LE(lo[t], 39) << t;
        EXPECT_GE(hi[t], 215) << t;
    }
}

TEST_F(StarsTest, QuitEmptiesTheField) {
    Init();
    Stars_Quit();
    EXPECT_TRUE(Stars_Layers().empty());
    StarFrame frame;
    // With no layers, a built frame has neither layers nor points.
    Stars_Build(0, 1.0, frame);
    EXPECT_TRUE(frame.layers.empty());
    EXPECT_TRUE(frame.points.empty());

    // A second Quit has nothing left to free, and a frame now only counts.
    Stars_Quit();
    uint32_t before = Stars_Frame();
    Stars_Draw();
    EXPECT_EQ(Stars_Frame(), before + 1);
}

TEST_F(StarsTest, DrawBeforeInitOnlyCountsTheFrame) {
    ASSERT_TRUE(Stars_Layers().empty());
    uint32_t before = Stars_Frame();
    Stars_Draw();
    Stars_Draw();
    EXPECT_TRUE(engine.video.calls.empty());
    // Without layers a draw only counts the frame.
    EXPECT_EQ(Stars_Frame(), before + 2);
}

// A second Init must give the same stars as Quit followed by Init from the same seed, so nothing
// of the first set carries over.
TEST_F(StarsTest, InitAgainReplacesTheFirstSet) {
    Init();
    Window(1024, 768);
    game_srand(99);
    Init();
    ASSERT_EQ(Stars_Layers().size(), 6u);
    std::vector<StarLayer> second = Stars_Layers();
    // Seeding before Quit also shows that Quit leaves the generator as it found it.
    game_srand(99);
    Stars_Quit();
    Init();
    ASSERT_EQ(Stars_Layers().size(), 6u);
    for (size_t t = 0; t < 6; ++t) {
        ASSERT_EQ(Stars_Layers()[t].stars.size(), second[t].stars.size()) << t;
        // Checks the second set fits 1024 x 768 with no shared pixel.
        Picture(second[t], 1024, 768);
        for (size_t k = 0; k < second[t].stars.size(); ++k) {
            EXPECT_EQ(Stars_Layers()[t].stars[k].x, second[t].stars[k].x);
            EXPECT_EQ(Stars_Layers()[t].stars[k].y, second[t].stars[k].y);
            EXPECT_EQ(Stars_Layers()[t].stars[k].alpha, second[t].stars[k].alpha);
        }
    }
}

TEST_F(StarsTest, FewLayersTable) {
    struct Case {
        int tex;
        std::vector<int> m; // 0: the layer stays still, 1: it follows the camera
    } cases[] = {
        {0, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 1, 1}}, {9, {0, 0, 0, 1, 1, 1, 1, 1, 1}},
    };
    // The camera 90 right of and 90 above centre gives shifts of 9 and -9 at scale 1.
    camera_x = 680 + 90;
    camera_y = 510 - 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tex);
        TEX_COUNT = c.tex;
        EXPECT_EQ(Init(), std::to_string(c.tex) + "\n");
        // The star count depends on the window only, not on how many layers share it.
        EXPECT_EQ(STAR_COUNT, 480);
        ASSERT_EQ(Stars_Layers().size(), size_t(c.tex));
        for (const StarLayer& layer : Stars_Layers()) {
            std::vector<int> alpha = Picture(layer, 800, 600);
            int stars = static_cast<int>(std::count_if(alpha.begin(), alpha.end(), [](int a) { return a != 0; }));
            // With no layers this loop never runs, so 480 / 0 is never evaluated.
            EXPECT_LE(stars, 480 / c.tex);
            EXPECT_GE(stars, FewestLit(480 / c.tex));
        }
        StarFrame frame;
        Stars_Build(0, 1.0, frame);
        ASSERT_EQ(frame.layers.size(), c.m.size());
        for (size_t t = 0; t < frame.layers.size(); ++t) {
            EXPECT_EQ(frame.layers[t].x, 9 * c.m[t]) << t;
            EXPECT_EQ(frame.layers[t].y, -9 * c.m[t]) << t;
        }
        Stars_Quit();
    }
}

// A zero, negative or below-one-pixel window makes no layers, prints 0 and draws nothing.
TEST_F(StarsTest, WindowWithoutPixelsMakesNoStars) {
    const double sizes[][2] = {{0, 600}, {800, 0}, {-800, 600}, {0.5, 0.5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        Window(size[0], size[1]);
        engine.video.Reset();
        EXPECT_EQ(Init(), "0\n");
        EXPECT_TRUE(Stars_Layers().empty());
        Stars_Draw();
        EXPECT_TRUE(engine.video.calls.empty());
    }
}

} // namespace
