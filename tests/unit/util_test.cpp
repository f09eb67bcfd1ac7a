// The core's small utilities, the port's number helpers and the error report's exact text.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/vexa.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

// When set, gettimeofday below returns fake_now; Microtime turns it on and back off.
bool fake_clock = false;
timeval fake_now{};

} // namespace

// Interposes the C library's clock for the core, so microtime can be checked at a known instant.
extern "C" __attribute__((visibility("default"))) int gettimeofday(struct timeval* tv, void*) {
    if (fake_clock) {
        *tv = fake_now;
        return 0;
    }
    // Otherwise the real time is read and its nanoseconds cut to microseconds, so callers outside
    // the Microtime test still get the current time.
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tv->tv_sec = ts.tv_sec;
    tv->tv_usec = ts.tv_nsec / 1000;
    return 0;
}

// Radixes 0, 1 and 17 give an empty string, and INT_MIN must come out whole though its magnitude
// is one more than INT_MAX.
TEST(Itoa, Table) {
    struct Case {
        int value, radix;
        const char* text;
    } cases[] = {
        {255, 16, "ff"},
        {-10, 10, "-10"},
        {0, 2, "0"},
        {5, 1, ""},
        {5, 17, ""},
        {5, 0, ""},
        {7, 2, "111"},
        {-255, 16, "-ff"},
        {2147483647, 16, "7fffffff"},
        {std::numeric_limits<int>::min(), 10, "-2147483648"},
        {std::numeric_limits<int>::min(), 2, "-10000000000000000000000000000000"},
        {123456, 10, "123456"},
        {35, 3, "1022"},
    };
    for (const Case& c : cases) EXPECT_EQ(itoa(c.value, c.radix), c.text) << c.value << " radix " << c.radix;
}

// The expected texts follow %g with six significant digits: 1234567 becomes 1.23457e+06.
TEST(Ftoa, Table) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},   {100, "100"},    {1234567, "1.23457e+06"}, {0, "0"},
        {-2.5, "-2.5"}, {1e-7, "1e-07"}, {123456, "123456"},       {0.000123456789, "0.000123457"},
    };
    for (const Case& c : cases) EXPECT_EQ(ftoa(c.value), c.text);
}

TEST(Microtime, AddsMicrosecondsToSeconds) {
    fake_clock = true;
    fake_now.tv_sec = 1000;
    fake_now.tv_usec = 250000;
    // 1000 + 250000 / 1e6 = 1000.25.
    EXPECT_DOUBLE_EQ(microtime(), 1000.25);
    fake_now.tv_usec = 0;
    EXPECT_DOUBLE_EQ(microtime(), 1000.0);
    fake_now.tv_usec = 999999;
    EXPECT_LT(microtime(), 1001.0);
    // With the real clock back, microtime must agree with gettimeofday to within a second.
    fake_clock = false;
    timeval now;
    gettimeofday(&now, nullptr);
    EXPECT_NEAR(microtime(), now.tv_sec + now.tv_usec / 1e6, 1.0);
}

// Quality 0, 1 and 2 pick low, med and high, and 5 picks high; glow 1 gives the glow folder only
// at quality 2; with the flag false the file sits under gfx directly.
TEST(GfxDir, QualityFoldersTable) {
    testkit::TestEngine engine;
    std::string saved = game_datadir;
    game_datadir = "/opt/pd";
    struct Case {
        double quality, glow;
        bool flag;
        const char* path;
    } cases[] = {
        {2, 1, true, "/opt/pd/gfx/glow/player.png"}, {2, 0, true, "/opt/pd/gfx/high/player.png"},
        {0, 1, true, "/opt/pd/gfx/low/player.png"},  {1, 1, true, "/opt/pd/gfx/med/player.png"},
        {5, 0, true, "/opt/pd/gfx/high/player.png"}, {0, 1, false, "/opt/pd/gfx/player.png"},
        {2, 1, false, "/opt/pd/gfx/player.png"},
    };
    for (const Case& c : cases) {
        engine.video.settings["quality"].AssignNumber(c.quality);
        config["glow"].AssignNumber(c.glow);
        EXPECT_EQ(Game_GFXDir("player.png", c.flag), c.path) << c.quality << " " << c.glow;
    }
    // Both are globals, so they are put back for later tests.
    config.clear();
    game_datadir = saved;
}

TEST(Random, ClassicSequenceAndRange) {
    // The classic generator seeded with 1 starts 41, 18467, 6334.
    game_srand(1);
    EXPECT_EQ(game_rand(), 41);
    EXPECT_EQ(game_rand(), 18467);
    EXPECT_EQ(game_rand(), 6334);
    game_srand(12345);
    int first = game_rand();
    // Both ends of the range must be reached in 100000 draws, and reseeding must restart the
    // sequence.
    int low = GAME_RAND_MAX, high = 0;
    for (int i = 0; i < 100000; ++i) {
        int r = game_rand();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, GAME_RAND_MAX);
    game_srand(12345);
    EXPECT_EQ(game_rand(), first);
}

// Bit for bit what std::round gives, the sign of a zero included.
TEST(RoundHalfAway, SameAsTheLibrary) {
    // 0.49999999999999994 is the largest double below one half, where x + 0.5 rounds to 1.0 in
    // double arithmetic; 4503599627370495.5 is 2^52 - 0.5, the last place a half is exact.
    const double cases[] = {0.0,
                            -0.0,
                            0.4,
                            -0.4,
                            0.5,
                            -0.5,
                            1.5,
                            -1.5,
                            2.5,
                            0.49999999999999994,
                            -0.49999999999999994,
                            4503599627370495.5,
                            -4503599627370495.5,
                            4503599627370496.0,
                            9007199254740993.0,
                            1e300,
                            -1e300,
                            INFINITY,
                            -INFINITY,
                            std::nan(""),
                            5e-324};
    // Bytes are compared, so 0.0 and -0.0 differ and a NaN matches only one with the same bits.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (double x : cases) EXPECT_TRUE(same(round_half_away(x), std::round(x))) << x;
    game_srand(3);
    for (int i = 0; i < 200000; ++i) {
        const double x = (game_rand() - 16384) * (game_rand() / 8.0) / (1 + game_rand() % 97);
        ASSERT_TRUE(same(round_half_away(x), std::round(x))) << x;
    }
}

// Values are cut toward zero, then wrapped into 16 bits: 32768 becomes -32768 and -32769 becomes
// 32767; -65536.5 cuts to -65536, which wraps to 0.
TEST(ToShort, Table) {
    struct Case {
        double value;
        int16_t result;
    } cases[] = {
        {0, 0},         {1.9, 1},        {-1.9, -1},      {32767, 32767},    {32768, -32768},
        {65536 + 5, 5}, {-32769, 32767}, {1813.33, 1813}, {std::nan(""), 0}, {INFINITY, 0},
        {-INFINITY, 0}, {1e300, 0},      {-65536.5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(to_short(c.value), c.result) << c.value;
}

// Unlike to_short, out-of-range values saturate at the int limits rather than wrap.
TEST(ToInt, Table) {
    EXPECT_EQ(to_int(37.9), 37);
    EXPECT_EQ(to_int(-37.9), -37);
    EXPECT_EQ(to_int(std::nan("")), 0);
    EXPECT_EQ(to_int(1e100), std::numeric_limits<int>::max());
    EXPECT_EQ(to_int(-1e100), std::numeric_limits<int>::min());
}

// The report is "Error:", then file, function and line each ended by a colon, then a tab and the
// message; stderr gets a line end, the sink does not.
TEST(ErrorReport, ExactLineOnStderrAndSink) {
    testkit::ReportCapture capture;
    testing::internal::CaptureStderr();
    Error_Report("../src/main", "int main(int, char**)", 60, "No framerate manager, cannot ensure a stable FPS");
    std::string err = testing::internal::GetCapturedStderr();
    const char* expected =
        "Error:../src/main:int main(int, char**):60:\tNo framerate manager, cannot ensure a stable FPS";
    EXPECT_EQ(err, std::string(expected) + "\n");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0], expected);
}

// Error_SetSink returns the sink it replaces; when the inner ReportCapture ends, the outer sink
// must be back, so only the second report reaches outer.
TEST(ErrorReport, SinkIsRestored) {
    std::vector<std::string> outer;
    ErrorSink previous = Error_SetSink([&](const std::string& t) { outer.push_back(t); });
    {
        testkit::ReportCapture inner;
        testing::internal::CaptureStderr();
        Error_Report("a", "void f()", 1, "inner");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(inner.lines.size(), 1u);
    }
    testing::internal::CaptureStderr();
    Error_Report("a", "void f()", 2, "outer");
    testing::internal::GetCapturedStderr();
    Error_SetSink(previous);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_NE(outer[0].find("outer"), std::string::npos);
}
