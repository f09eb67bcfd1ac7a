// Splash particles: the random make-up of a particle, fading and retiring, the colour order, and
// the streak geometry handed to OpenGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <tuple>
#include <vector>

#include "game/splash.h"
#include "game/splash_local.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        splash_list.clear();
        config.erase("splash");
    }
    void TearDown() override {
        splash_list.clear();
        config.erase("splash");
        Splash_Allow_Wide(true);
    }

    static uint32_t Alpha(const splash& p) { return p.color & 0xff; }

    // A still particle that lives long enough for every test that steps it.
    static splash* Still(double x, Vorpane::Video::Base::Color color, uint32_t life = 1000) {
        splash* p = Splash_Create(x, 0, color);
        p->vx = p->vy = 0;
        p->life = life;
        return p;
    }
};

TEST_F(SplashTest, ParticleTakesItsFourDrawsInOrder) {
    config["splash"].AssignNumber(2);
    for (unsigned seed : {1u, 42u, 31337u, 900001u}) {
        SCOPED_TRACE(seed);
        game_srand(seed);
        const double a = game_rand() / 32767.0, b = game_rand() / 32767.0, c = game_rand() / 32767.0,
                     d = game_rand() / 32767.0;
        game_srand(seed);
        splash p(12.5f, -3.25f);
        EXPECT_FALSE(p.dead);
        EXPECT_EQ(p.age, 0u);
        EXPECT_EQ(p.x, 12.5);
        EXPECT_EQ(p.y, -3.25);
        EXPECT_EQ(p.life, static_cast<uint32_t>(d * 60 + 180));
        EXPECT_NEAR(std::hypot(p.tailX, p.tailY), a * 8 + 6, 1e-4);
        EXPECT_NEAR(std::hypot(p.vx, p.vy), b * 5 + 1, 1e-4);
        // The streak lies along the flight.
        double heading = std::atan2(p.vy, p.vx);
        if (heading < 0) heading += 6.283185307179586;
        EXPECT_NEAR(heading, c * 6.283185307179586, 1e-4);
        EXPECT_NEAR(std::atan2(p.tailY, p.tailX), std::atan2(p.vy, p.vx), 1e-5);
        const int after = game_rand();
        game_srand(seed);
        for (int n = 0; n < 4; ++n) game_rand();
        EXPECT_EQ(after, game_rand()) << "a particle draws exactly four numbers";
    }
}

TEST_F(SplashTest, LifeRangeFollowsTheSplashSetting) {
    struct Case {
        const char* what;
        bool stored;
        double setting;
        uint32_t lo, hi;
    };
    const Case cases[] = {
        {"never stored", false, 0, 45, 60}, {"0", true, 0, 45, 60},   {"1", true, 1, 90, 120},
        {"2", true, 2, 180, 240},           {"7", true, 7, 180, 240}, {"0.5", true, 0.5, 180, 240},
        {"-1", true, -1, 180, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.erase("splash");
        if (c.stored) config["splash"].AssignNumber(c.setting);
        game_srand(7);
        uint32_t lo = ~0u, hi = 0;
        for (int n = 0; n < 3000; ++n) {
            splash p(0, 0);
            lo = std::min(lo, p.life);
            hi = std::max(hi, p.life);
        }
        EXPECT_GE(lo, c.lo);
        EXPECT_LE(hi, c.hi);
        // Both ends of the range are actually reached.
        EXPECT_LE(lo, c.lo + 1);
        EXPECT_GE(hi, c.hi - 1);
    }
}

TEST_F(SplashTest, ParticleFadesLinearlyAndMovesStraight) {
    splash* p = Still(100, ui_cyan, 200);
    p->vx = 1.5;
    p->vy = -0.25;
    struct Step {
        uint32_t updates;
        uint32_t alpha;
    };
    // 255 - round(k * 1.275)
    const Step steps[] = {{1, 254}, {2, 252}, {40, 204}, {120, 102}, {199, 1}};
    uint32_t done = 0;
    for (const Step& s : steps) {
        while (done < s.updates) {
            p->update();
            ++done;
        }
        SCOPED_TRACE(s.updates);
        EXPECT_EQ(Alpha(*p), s.alpha);
        EXPECT_EQ(p->color & 0xffffff00u, ui_cyan & 0xffffff00u);
        EXPECT_FALSE(p->dead);
        EXPECT_DOUBLE_EQ(p->x, 100 + 1.5 * s.updates);
        EXPECT_DOUBLE_EQ(p->y, -0.25 * s.updates);
    }
    p->update();
    EXPECT_TRUE(p->dead);
    EXPECT_EQ(Alpha(*p), 0u);
}

TEST_F(SplashTest, AdvanceErasesAParticleInTheFrameItReachesItsLife) {
    Still(1, ui_white, 200);
    for (int frame = 1; frame < 200; ++frame) {
        Splash_Advance();
        ASSERT_EQ(splash_list.size(), 1u) << "frame " << frame;
    }
    EXPECT_EQ(splash_list.front().age, 199u);
    Splash_Advance();
    EXPECT_TRUE(splash_list.empty());
}

TEST_F(SplashTest, ParticleOfNoLifeIsDeadAtOnce) {
    splash* p = Still(5, ui_green, 0);
    splash q = *p;
    q.update();
    EXPECT_TRUE(q.dead);
    EXPECT_EQ(Alpha(q), 0u);
    EXPECT_EQ(q.color & 0xffffff00u, ui_green & 0xffffff00u);
    Splash_Advance();
    EXPECT_TRUE(splash_list.empty());
}

TEST_F(SplashTest, CreateAppendsCountParticlesOfTheColour) {
    Splash_Create(0, 10, 10, ui_pink);
    EXPECT_TRUE(splash_list.empty());
    Splash_Create(5, 10.0, 20.0, ui_pink);
    Splash_Create(1, 30.0, 40.0, ui_white);
    ASSERT_EQ(splash_list.size(), 6u);
    int n = 0;
    for (const splash& p : splash_list) {
        EXPECT_EQ(p.color, n < 5 ? ui_pink : ui_white);
        EXPECT_EQ(p.x, n < 5 ? 10.0 : 30.0);
        EXPECT_EQ(p.y, n < 5 ? 20.0 : 40.0);
        ++n;
    }
    splash* last = Splash_Create(7.0, 8.0, ui_yellow);
    EXPECT_EQ(last, &splash_list.back());
    EXPECT_EQ(last->color, ui_yellow);
}

TEST_F(SplashTest, SortIsAscendingByColourAndStableWithinAColour) {
    // x tags each particle with its place of creation.
    const Vorpane::Video::Base::Color order[] = {ui_redpink, ui_cyan, ui_redpink, ui_white, ui_cyan,
                                                 ui_blue,    ui_cyan, ui_redpink, ui_blue};
    double tag = 0;
    for (auto c : order) Still(tag++, c);
    Splash_Advance(); // same age and life everywhere: one alpha, so the RGB decides
    std::vector<std::pair<uint32_t, double>> got;
    for (const splash& p : splash_list) got.push_back({p.color >> 8, p.x});
    const std::vector<std::pair<uint32_t, double>> want = {
        {ui_blue >> 8, 5},    {ui_blue >> 8, 8},    {ui_cyan >> 8, 1},    {ui_cyan >> 8, 4},  {ui_cyan >> 8, 6},
        {ui_redpink >> 8, 0}, {ui_redpink >> 8, 2}, {ui_redpink >> 8, 7}, {ui_white >> 8, 3},
    };
    EXPECT_EQ(got, want);

    // The alpha is part of the colour: an older particle of the same hue sorts before a younger.
    splash_list.clear();
    Still(0, ui_cyan, 100);
    Splash_Advance();
    Splash_Advance();
    Still(1, ui_cyan, 100);
    Splash_Advance();
    ASSERT_EQ(splash_list.size(), 2u);
    EXPECT_EQ(splash_list.front().x, 0);
    EXPECT_LT(Alpha(splash_list.front()), Alpha(splash_list.back()));

    splash a(0, 0), b(0, 0);
    a.color = 0x7fffffff;
    b.color = 0x80000000; // unsigned: the high bit is not a sign
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
}

// The order is kept up as bursts arrive and fades cross; frame after frame it must be exactly
// what a stable sort of the whole list by colour gives, whatever arrives, dies or is taken out.
TEST_F(SplashTest, OrderIsAStableSortOfTheWholeListEveryFrame) {
    struct Case {
        const char* what;
        int frames;
        int most_per_frame;   // particles of one burst
        int hues;             // distinct RGB values the bursts take
        bool erase_some;      // someone takes particles out of the middle between frames
        bool reorder = false; // someone moves particles about in the list between frames
        bool white = false;   // one hue is white, the top of the colour range
    } cases[] = {
        {"few hues, many bursts", 300, 40, 2, false},
        {"many hues", 200, 25, 12, false},
        {"particles taken out between frames", 200, 30, 3, true},
        {"list reordered between frames", 200, 60, 4, false, true},
        {"white among the hues", 200, 40, 3, false, false, true},
    };
    auto key = [](const splash& p) { return std::make_tuple(p.color, p.x, p.y, p.age, p.life); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        splash_list.clear();
        std::list<splash> reference;
        game_srand(31);
        double tag = 0;
        for (int frame = 0; frame < c.frames; ++frame) {
            const int bursts = game_rand() % 3;
            for (int b = 0; b < bursts; ++b) {
                config["splash"].AssignNumber(game_rand() % 3);
                const int pick = game_rand() % c.hues;
                const Vorpane::Video::Base::Color hue =
                    c.white && pick == 0 ? 0xffffffffu : 0x203040ffu + 0x11223300u * static_cast<unsigned>(pick);
                const int count = game_rand() % (c.most_per_frame + 1);
                for (int n = 0; n < count; ++n) {
                    splash* p = Splash_Create(tag++, 0, hue);
                    if (n % 7 == 0) p->life = 120; // set after creation, as the playground does
                    reference.push_back(*p);
                }
            }
            if (c.erase_some && frame % 5 == 4 && splash_list.size() > 10) {
                auto at = std::next(splash_list.begin(), static_cast<long>(splash_list.size() / 3));
                auto ref_at = std::next(reference.begin(), static_cast<long>(splash_list.size() / 3));
                splash_list.erase(at, std::next(at, 3));
                reference.erase(ref_at, std::next(ref_at, 3));
            }
            if (c.reorder && frame % 3 == 2 && splash_list.size() > 10) {
                // The last to the front, and a stretch in the middle the wrong way round.
                splash_list.splice(splash_list.begin(), splash_list, std::prev(splash_list.end()));
                reference.splice(reference.begin(), reference, std::prev(reference.end()));
                const long from = static_cast<long>(splash_list.size() / 3), to = 2 * from;
                std::reverse(std::next(splash_list.begin(), from), std::next(splash_list.begin(), to));
                std::reverse(std::next(reference.begin(), from), std::next(reference.begin(), to));
            }
            Splash_Advance();
            for (auto it = reference.begin(); it != reference.end();) {
                it->update();
                it = it->dead ? reference.erase(it) : std::next(it);
            }
            reference.sort([](const splash& l, const splash& r) { return l < r; });

            ASSERT_EQ(splash_list.size(), reference.size()) << frame;
            auto got = splash_list.begin();
            for (auto want = reference.begin(); want != reference.end(); ++want, ++got)
                ASSERT_EQ(key(*got), key(*want)) << "frame " << frame;
        }
        EXPECT_GT(tag, 1000);
    }
}

// FNV-1a, a whole value at a time, over what a frame leaves behind.
void Mix(uint64_t& h, uint64_t v) { h = (h ^ v) * 1099511628211ull; }

// A guard for reworking the step and the drawing, not a statement of the rules: the hash was
// taken from a run of the code as first written, and only says that a change left every frame as
// it was (the rules themselves are held by the tests above). Many seeded frames of bursts, trails
// whose life is set after creation and particles taken out between frames: the order, ages and
// colours of the list and every vertex and batch built from it go into one hash. Positions enter
// through the rounded vertices only, which a last-bit difference of the C library's sine would
// not move.
TEST_F(SplashTest, BusyFramesMatchTheRecordedRun) {
    game_srand(77);
    uint64_t h = 1469598103934665603ull;
    SplashGeometry g;
    for (int frame = 0; frame < 400; ++frame) {
        const int bursts = game_rand() % 4;
        for (int b = 0; b < bursts; ++b) {
            config["splash"].AssignNumber(game_rand() % 3);
            const Vorpane::Video::Base::Color hue = 0x40a0f0ffu + 0x0b132700u * (game_rand() % 6);
            const int x = game_rand() % 1500 - 70, y = game_rand() % 1100 - 40;
            Splash_Create(static_cast<unsigned short>(game_rand() % 33), x, y, hue);
        }
        for (int t = game_rand() % 5; t > 0; --t) {
            splash* p = Splash_Create(game_rand() % 1360, game_rand() % 1020, 0xff8020ffu);
            p->tailX = (game_rand() % 200 - 100) / 10.0;
            p->tailY = (game_rand() % 200 - 100) / 10.0;
            p->vx = -p->tailX / 3;
            p->vy = -p->tailY / 3;
            p->life = t % 2 ? 15 : 30;
        }
        if (frame % 37 == 36 && splash_list.size() > 20) {
            auto at = std::next(splash_list.begin(), static_cast<long>(splash_list.size() / 2));
            splash_list.erase(at, std::next(at, 5));
        }
        Splash_Advance();
        const int16_t rx = static_cast<int16_t>(frame % 50 - 10), ry = static_cast<int16_t>(frame % 30 - 15);
        Splash_Build(splash_list, frame % 2 ? 1.0f : std::min(1024.0f / 1360, 768.0f / 1020), rx, ry, g);
        Mix(h, splash_list.size());
        for (const splash& p : splash_list) Mix(h, uint64_t{p.color} << 32 | p.age << 16 | p.life);
        for (double v : g.xy) Mix(h, static_cast<uint64_t>(static_cast<int64_t>(v * 4096)));
        for (const SplashGeometry::Batch& b : g.batches) Mix(h, uint64_t{b.color} << 32 | b.first << 16 | b.count);
    }
    EXPECT_GT(splash_list.size(), 500u);
    EXPECT_EQ(h, 12159270930779151406ull) << "golden hash of the busy particles: " << h;
}

// What Splash_Draw draws is built in the same walk that steps the list: frame after frame, list
// and geometry must be exactly those of the step and the drawing taken apart, whatever arrives,
// dies, fades across a neighbour or is taken out in between.
TEST_F(SplashTest, DrawnFrameIsTheStepThenTheDrawing) {
    auto Fields = [](const splash& p) {
        return std::make_tuple(p.dead, p.x, p.y, p.tailX, p.tailY, p.vx, p.vy, p.age, p.life, p.color);
    };
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "four lanes where the processor has them" : "two lanes");
        Splash_Allow_Wide(wide);
        splash_list.clear();
        SplashGeometry apart, together;
        std::list<splash> twin;
        game_srand(5);
        for (int frame = 0; frame < 300; ++frame) {
            for (int b = game_rand() % 3; b > 0; --b) {
                config["splash"].AssignNumber(game_rand() % 3);
                const Vorpane::Video::Base::Color hue = 0x102030ffu + 0x31415900u * (game_rand() % 4);
                Splash_Create(static_cast<unsigned short>(game_rand() % 40), game_rand() % 900, game_rand() % 700, hue);
            }
            if (frame % 23 == 22 && splash_list.size() > 12) {
                auto at = std::next(splash_list.begin(), static_cast<long>(splash_list.size() / 4));
                splash_list.erase(at, std::next(at, 4));
            }
            const float scale = frame % 3 ? 0.75f : 1.0f;
            const int16_t rx = static_cast<int16_t>(frame % 40 - 20), ry = static_cast<int16_t>(7 - frame % 25);
            twin = splash_list;
            Splash_Advance();
            Splash_Build(splash_list, scale, rx, ry, apart);
            std::swap(twin, splash_list); // the same frame again from the same start, in one walk
            Splash_Advance_Build(scale, rx, ry, together);

            ASSERT_EQ(splash_list.size(), twin.size()) << frame;
            auto want = twin.begin();
            for (const splash& p : splash_list) {
                ASSERT_EQ(Fields(p), Fields(*want)) << "frame " << frame;
                ++want;
            }
            ASSERT_EQ(together.xy, apart.xy) << frame;
            ASSERT_EQ(together.batches.size(), apart.batches.size()) << frame;
            for (size_t k = 0; k < apart.batches.size(); ++k) {
                EXPECT_EQ(together.batches[k].color, apart.batches[k].color);
                EXPECT_EQ(together.batches[k].first, apart.batches[k].first);
                ASSERT_EQ(together.batches[k].count, apart.batches[k].count) << frame;
            }
        }
        EXPECT_GT(splash_list.size(), 200u);
    }
}

TEST_F(SplashTest, PointerSurvivesOtherParticlesComingAndGoing) {
    Splash_Create(20, 0.0, 0.0, ui_white);
    splash* kept = Still(-1, ui_blue);
    kept->tailX = 123.0;
    for (int n = 0; n < 50; ++n) Still(n, ui_redpink, n % 2 ? 1 : 1000); // half die at once
    Splash_Create(10, 0.0, 0.0, ui_cyan);
    for (int frame = 0; frame < 5; ++frame) Splash_Advance();
    Splash_Create(10, 0.0, 0.0, ui_green);
    EXPECT_EQ(kept->tailX, 123.0);
    EXPECT_EQ(kept->x, -1.0);
    EXPECT_EQ(kept->age, 5u);
    bool found = false;
    for (splash& p : splash_list) found |= &p == kept;
    EXPECT_TRUE(found);
    EXPECT_EQ(splash_list.size(), 20u + 1 + 25 + 10 + 10);
}

TEST_F(SplashTest, GeometryIsScaledShiftedAndBatchedByColour) {
    std::list<splash> ps;
    auto add = [&](double x, double y, double tx, double ty, Vorpane::Video::Base::Color c) {
        ps.emplace_back(0.0f, 0.0f);
        splash& p = ps.back();
        p.x = x;
        p.y = y;
        p.tailX = tx;
        p.tailY = ty;
        p.color = c;
    };
    add(200, 100, 10, 0, 0x112233ffu);   // ends 195 and 205
    add(200.5, 100, 0, -7, 0x112233ffu); // halves round away from zero: 201; ends 103.5 -> 104, 96.5 -> 97
    add(-10, -20, 1, 1, 0x445566ffu);    // negative halves too: -10.5 -> -11, -9.5 -> -10
    add(40000, 0, 0, 0, 0x445566ffu);    // 40000 - 100 wraps at 16 bits
    add(300, 300, 4, 4, 0x112233ffu);    // a colour seen before starts a new batch
    SplashGeometry g;
    Splash_Build(ps, 0.5f, 100, 50, g);

    const std::vector<double> want = {
        0.5 * (195 - 100), 0.5 * (100 - 50),  0.5 * (205 - 100),     0.5 * (100 - 50),  0.5 * (201 - 100),
        0.5 * (104 - 50),  0.5 * (201 - 100), 0.5 * (97 - 50),       0.5 * (-11 - 100), 0.5 * (-21 - 50),
        0.5 * (-10 - 100), 0.5 * (-20 - 50),  0.5 * (39900 - 65536), 0.5 * (0 - 50),    0.5 * (39900 - 65536),
        0.5 * (0 - 50),    0.5 * (298 - 100), 0.5 * (298 - 50),      0.5 * (302 - 100), 0.5 * (302 - 50),
    };
    ASSERT_EQ(g.xy.size(), want.size());
    for (size_t n = 0; n < want.size(); ++n) EXPECT_DOUBLE_EQ(g.xy[n], want[n]) << "value " << n;

    ASSERT_EQ(g.batches.size(), 3u);
    EXPECT_EQ(g.batches[0].color, 0x112233ffu);
    EXPECT_EQ(g.batches[0].first, 0u);
    EXPECT_EQ(g.batches[0].count, 4u);
    EXPECT_EQ(g.batches[1].color, 0x445566ffu);
    EXPECT_EQ(g.batches[1].first, 4u);
    EXPECT_EQ(g.batches[1].count, 4u);
    EXPECT_EQ(g.batches[2].first, 8u);
    EXPECT_EQ(g.batches[2].count, 2u);

    // A rebuild replaces what was there.
    ps.erase(std::next(ps.begin()), ps.end());
    Splash_Build(ps, 1.0f, 0, 0, g);
    EXPECT_EQ(g.xy, (std::vector<float>{195, 100, 205, 100}));
    ASSERT_EQ(g.batches.size(), 1u);
    ps.clear();
    Splash_Build(ps, 1.0f, 0, 0, g);
    EXPECT_TRUE(g.xy.empty());
    EXPECT_TRUE(g.batches.empty());
}

// Streak ends far outside any screen take the same rounding, camera shift and 16-bit wrap as
// the near ones, up to where doubles are whole and beyond; a non-number lands on 0.
TEST_F(SplashTest, GeometryOfFarEndsWrapsAsTheNearOnes) {
    const double nan = std::nan("");
    const double cases[] = {-40000.5, 2147418111.5, 2147418112.5, -3000000000.5, 5e9 + 0.5, 4503599627370497.0,
                            1e17,     -1e300,       nan};
    for (double x : cases) {
        SCOPED_TRACE(x);
        std::list<splash> ps;
        ps.emplace_back(0.0f, 0.0f);
        ps.back().x = x;
        ps.back().y = 7;
        ps.back().tailX = ps.back().tailY = 0;
        SplashGeometry g;
        Splash_Build(ps, 0.5f, 100, -3, g);
        ASSERT_EQ(g.xy.size(), 4u);
        const double want = std::isnan(x) ? 0.0 : static_cast<double>(0.5f * to_short(std::round(x) - 100));
        EXPECT_DOUBLE_EQ(g.xy[0], want);
        EXPECT_DOUBLE_EQ(g.xy[2], want);
        EXPECT_DOUBLE_EQ(g.xy[1], 0.5 * 10);
    }
}

// The drawn frame takes the same far ends the same way, among near ones, whichever comes first.
TEST_F(SplashTest, DrawnFrameWrapsFarEndsAsTheGeometryDoes) {
    const double far[] = {40000.25, -40000.5, 32867.5, -32669.5, 2147418112.5, -3000000000.5, 1e17, std::nan("")};
    for (bool wide : {true, false}) {
        for (double x : far) {
            SCOPED_TRACE(x);
            Splash_Allow_Wide(wide);
            splash_list.clear();
            for (int n = 0; n < 9; ++n) {
                splash* p = Still(n == 4 ? x : 20.0 * n, ui_cyan);
                p->y = n == 6 ? x : 7;
                p->tailX = 3;
                p->tailY = -5;
            }
            SplashGeometry drawn, built;
            Splash_Advance_Build(0.5f, 100, -3, drawn);
            Splash_Build(splash_list, 0.5f, 100, -3, built);
            EXPECT_EQ(drawn.xy, built.xy) << (wide ? "four lanes" : "two lanes");
        }
    }
}

TEST_F(SplashTest, GeometryKeepsTheFractionOfTheScale) {
    std::list<splash> ps;
    ps.emplace_back(0.0f, 0.0f);
    ps.back().x = 101;
    ps.back().y = 33;
    ps.back().tailX = ps.back().tailY = 0;
    SplashGeometry g;
    const float s = std::min(1024.0f / 1360, 768.0f / 1020);
    Splash_Build(ps, s, 0, 0, g);
    ASSERT_EQ(g.xy.size(), 4u);
    EXPECT_DOUBLE_EQ(g.xy[0], static_cast<double>(s * 101)); // not truncated to whole pixels
    EXPECT_DOUBLE_EQ(g.xy[1], static_cast<double>(s * 33));
}

} // namespace
