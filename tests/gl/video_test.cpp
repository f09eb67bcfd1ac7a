// The OpenGL video core, read back pixel by pixel and compared with the geometry drawn.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "scaled.h"
#include "support/gl_window.h"
#include "support/reports.h"
#include "vorpane/backends.h"

namespace {

using Vorpane::Video::Base::Color;
using Vorpane::Video::Base::Core;
using Vorpane::Video::Base::Sprite;

constexpr int window_w = 320;
constexpr int window_h = 240;
constexpr Color white = 0xFFFFFFFFu;

struct RGB {
    int r, g, b;
};

// A frame as ReadScreenPixels gives it: top row first, 3 bytes a pixel.
struct Frame {
    int w = 0, h = 0;
    std::vector<unsigned char> bytes;

    // Pixels outside the frame read as black, so Dark is true and Lit false there. That lets
    // probes such as a point three pixels past a line's end or a circle's rim stay harmless at the
    // window's edge. Example: (2, 1) in a 320-wide frame starts at byte (1 * 320 + 2) * 3 = 966.
    RGB At(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0};
        const unsigned char* p = &bytes[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Any one channel above 128 counts, so pure red, green or blue pixels are lit. Dark needs all
    // three channels below 24, so a mid grey such as (100, 100, 100) is neither lit nor dark.
    bool Lit(int x, int y) const {
        RGB c = At(x, y);
        return c.r > 128 || c.g > 128 || c.b > 128;
    }
    bool Dark(int x, int y) const {
        RGB c = At(x, y);
        return c.r < 24 && c.g < 24 && c.b < 24;
    }
    // Red and Green need their channel near full and the other two near zero. A pixel blended
    // half-way, or tinted, fails both.
    bool Red(int x, int y) const {
        RGB c = At(x, y);
        return c.r > 200 && c.g < 40 && c.b < 40;
    }
    bool Green(int x, int y) const {
        RGB c = At(x, y);
        return c.g > 200 && c.r < 40 && c.b < 40;
    }
    // Both corners are inclusive: LitCount(17, 17, 23, 23) looks at 7 * 7 = 49 pixels. A range
    // with x0 > x1 or y0 > y1 counts nothing. Pixels outside the frame count as unlit through At.
    int LitCount(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += Lit(x, y);
        return n;
    }
};

// With PELLDRIFT_TEST_DATA unset the path starts at "/", and the FileExists checks before each
// load then fail with the path in the message.
std::string TestData(const std::string& relative) {
    const char* dir = std::getenv("PELLDRIFT_TEST_DATA");
    return std::string(dir ? dir : "") + "/" + relative;
}

// Only asks whether an input stream on the path opens. Callers use it to stop early with a clear
// message when a generated picture is absent.
bool FileExists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// Counts newline characters. A report of one line ending in '\n' gives 1, and an empty report
// gives 0.
int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// The same picture as the generated marker: 32 x 32 opaque, rows 0-7 red, rows 8-31 green.
std::vector<unsigned char> MarkerPixels() {
    // RGBA, 4 bytes a pixel, 4096 bytes in all, laid out top row first like the frames read back.
    std::vector<unsigned char> p(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Row-major byte offset: pixel (3, 2) starts at (2 * 32 + 3) * 4 = 268.
            unsigned char* q = &p[(y * 32 + x) * 4];
            q[0] = y < 8 ? 255 : 0;
            q[1] = y < 8 ? 0 : 255;
            q[2] = 0;
            q[3] = 255;
        }
    return p;
}

class VideoTest : public ::testing::Test {
protected:
    // Each TEST_F gets a fresh window and context. A failed Init stops the test here before any
    // drawing.
    void SetUp() override {
        core = testkit::New_GL_Window(window_w, window_h, "video test");
        ASSERT_TRUE(core->Init());
        core->Clear();
    }
    void TearDown() override {
        // Some tests quit and re-init the core themselves. This final Quit runs on whatever state
        // they leave.
        if (core) core->Quit();
    }

    // Shows the frame and reads it back.
    Frame Shot() {
        // The frame must be shown before it is read: ReadScreenPixels gives nothing before the
        // first Loop.
        core->Loop();
        Frame f;
        unsigned char* p = core->ReadScreenPixels();
        // On a failed read the test is marked failed and an empty frame comes back. Its At is
        // black everywhere, so later Lit checks fail rather than crash.
        if (!p) {
            ADD_FAILURE() << "no frame read back";
            return f;
        }
        // The size comes from the settings, not from the window constants, because the buffer
        // ReadScreenPixels returns follows the settings.
        f.w = static_cast<int>(core->settings["width"].ToNumber());
        f.h = static_cast<int>(core->settings["height"].ToNumber());
        f.bytes.assign(p, p + static_cast<size_t>(f.w) * f.h * 3);
        // The buffer is the caller's to release with delete[].
        delete[] p;
        return f;
    }

    // The caller owns the sprite and must hand it back with FreeSprite on the same core.
    Sprite* MarkerSprite() {
        std::vector<unsigned char> p = MarkerPixels();
        Sprite* s = core->NewSprite();
        s->LoadPixels(p.data(), 32, 32, 4);
        return s;
    }

    std::unique_ptr<Core> core;
};

// ---- lines ----

struct LineCase {
    const char* what;
    short x1, y1, x2, y2;
    unsigned short width;
};

TEST_F(VideoTest, LinesLightTheirPixelsAtTheirWidth) {
    const LineCase cases[] = {
        {"horizontal", 20, 30, 200, 30, 1},
        {"horizontal width 0 is one wide", 20, 60, 200, 60, 0},
        {"horizontal wide", 20, 100, 200, 100, 5},
        {"vertical", 250, 20, 250, 200, 1},
        {"vertical wide", 290, 20, 290, 200, 4},
        {"shallow diagonal", 20, 140, 200, 200, 1},
        {"shallow diagonal wide", 20, 160, 200, 220, 3},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        core->Clear();
        // width 0 is passed straight through, so the core decides how to draw it. The check below
        // expects one pixel.
        core->DrawLine(c.x1, c.y1, c.x2, c.y2, white, c.width);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Frame f = Shot();
        // A width of 0 is expected to draw as 1 pixel wide.
        int want = c.width == 0 ? 1 : c.width;
        // Picks which way to scan across the line. For the shallow diagonal |180| >= |60|, so it
        // is x-major and the scan runs down each column.
        bool x_major = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
        // Along the line (ends aside) the run of lit pixels across the minor axis is as wide as
        // the line and centred on the ideal line.
        for (double t = 0.05; t < 0.96; t += 0.05) {
            // t runs over 0.05, 0.10 … 0.95, 19 samples that skip both ends, where caps may widen
            // or shorten the line. For the shallow diagonal, t = 0.5 gives (110, 170).
            double ix = c.x1 + t * (c.x2 - c.x1), iy = c.y1 + t * (c.y2 - c.y1);
            int px = static_cast<int>(std::lround(ix)), py = static_cast<int>(std::lround(iy));
            int run = 0;
            double centre = 0;
            // ±10 pixels covers the widest case, 5, with room to see stray pixels.
            for (int d = -10; d <= 10; ++d) {
                bool lit = x_major ? f.Lit(px, py + d) : f.Lit(px + d, py);
                if (lit) {
                    // Sums the offsets of lit pixels, so centre / run is their mean offset. Width
                    // 5 lit at -2…2 sums to 0, which means it is centred.
                    ++run;
                    centre += d;
                }
            }
            ASSERT_GT(run, 0) << "gap at t=" << t;
            // One pixel of slack either way for rasterising a fractional width or an odd width
            // about a half-pixel centre.
            EXPECT_NEAR(run, want, 1) << "at t=" << t;
            EXPECT_NEAR(centre / run, 0.0, 1.0) << "at t=" << t;
        }
        // Nothing beyond the ends.
        int dx = c.x2 > c.x1 ? 1 : (c.x2 < c.x1 ? -1 : 0), dy = c.y2 > c.y1 ? 1 : (c.y2 < c.y1 ? -1 : 0);
        // Three pixels past each end along the line's direction must be dark. For the vertical
        // line dx = 0, dy = 1, so (250, 17) and (250, 203) are checked.
        EXPECT_TRUE(f.Dark(c.x1 - 3 * dx, c.y1 - 3 * dy));
        EXPECT_TRUE(f.Dark(c.x2 + 3 * dx, c.y2 + 3 * dy));
    }
}

TEST_F(VideoTest, DrawLinesPairsPointsOnlyUpToTheShorterList) {
    // Three usable points: one segment, and the odd third point is left out (its partner would
    // lie past the end of xs).
    std::vector<short> xs = {10, 300, 10};
    std::vector<short> ys = {20, 20, 60, 60, 100};
    // Only three points pair up: (10, 20)–(300, 20) becomes a segment, and (10, 60) has no
    // partner, so rows below 20 must stay dark.
    core->DrawLines(xs, ys, white, 1);
    // Lists of one point or none draw nothing and read nothing.
    core->DrawLines({150}, {150, 200}, white, 1);
    core->DrawLines({}, {}, white, 1);
    core->DrawLines({10, 300, 10, 300}, {200}, white, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame f = Shot();
    // The segment spans columns 10…300, 291 pixels. Above 280 leaves room for the ends.
    EXPECT_GT(f.LitCount(0, 20, window_w - 1, 20), 280);
    // Only the single segment may be lit: the leftover third point must draw nothing below row 20.
    EXPECT_EQ(f.LitCount(0, 21, window_w - 1, window_h - 1), 0);
    EXPECT_EQ(f.LitCount(0, 0, window_w - 1, 19), 0);
}

TEST_F(VideoTest, DrawLinesDrawsEverySegmentOfEvenLists) {
    std::vector<short> xs, ys;
    // Eleven rows, y = 10, 30 … 210, each a separate segment from column 5 to 315.
    for (short y = 10; y < 230; y += 20) {
        xs.push_back(5);
        ys.push_back(y);
        xs.push_back(315);
        ys.push_back(y);
    }
    core->DrawLines(xs, ys, white, 1);
    Frame f = Shot();
    for (short y = 10; y < 230; y += 20) {
        // Columns 5…315 are 311 pixels, so each row proves its segment drawn; the row below stays
        // dark for width 1.
        EXPECT_GT(f.LitCount(0, y, window_w - 1, y), 300) << "row " << y;
        EXPECT_EQ(f.LitCount(0, y + 1, window_w - 1, y + 1), 0) << "row " << y + 1;
    }
}

// ---- rectangles ----

struct RectCase {
    const char* what;
    short x1, y1, x2, y2;
    unsigned short width;
};

TEST_F(VideoTest, RectanglesFillOrOutlineTheirCorners) {
    const RectCase cases[] = {
        {"filled", 50, 60, 120, 110, 0},
        {"filled, corners given backwards", 120, 110, 50, 60, 0},
        {"outline", 50, 60, 120, 110, 1},
        {"wide outline", 50, 60, 120, 110, 5},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        core->Clear();
        core->DrawRect(c.x1, c.y1, c.x2, c.y2, white, c.width);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Frame f = Shot();
        // Corners given in either order normalise to the same box, so the backwards case is
        // checked against the same area.
        int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2), t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
        // For width 5 the band may reach 2 pixels past the corner, plus 2 of slack: 4. Width 0 and
        // width 1 both give 2.
        int reach = c.width / 2 + 2; // how far past the corners a band may go, plus a pixel
        // Four strips outside the box grown by reach must be dark. For the filled case, rows 0…58
        // above it must be dark.
        EXPECT_EQ(f.LitCount(0, 0, window_w - 1, t - reach), 0);
        EXPECT_EQ(f.LitCount(0, b + reach, window_w - 1, window_h - 1), 0);
        EXPECT_EQ(f.LitCount(0, 0, l - reach, window_h - 1), 0);
        EXPECT_EQ(f.LitCount(r + reach, 0, window_w - 1, window_h - 1), 0);
        // The corners and the edge midpoints are lit whether the box is filled or outlined.
        EXPECT_TRUE(f.Lit(l, t));
        EXPECT_TRUE(f.Lit(r, b));
        EXPECT_TRUE(f.Lit((l + r) / 2, t));
        EXPECT_TRUE(f.Lit(l, (t + b) / 2));
        if (c.width == 0) {
            // Every pixel strictly inside is lit. For 50…120 by 60…110 that is 69 * 49 = 3381.
            EXPECT_EQ(f.LitCount(l + 1, t + 1, r - 1, b - 1), (r - l - 1) * (b - t - 1));
        } else {
            // Outline only: the inside, kept clear of the band, is dark. Width 1 gives an inset of
            // 2, so columns 52…118 by rows 62…108 are dark.
            int inset = c.width / 2 + 2;
            EXPECT_EQ(f.LitCount(l + inset, t + inset, r - inset, b - inset), 0);
            int run = 0; // across the top edge
            // Counts lit pixels down column 85 across the top edge, rows t-10 … t+10. It must
            // match the width within one.
            for (int y = t - 10; y <= t + 10; ++y) run += f.Lit((l + r) / 2, y);
            EXPECT_NEAR(run, c.width, 1);
        }
    }
}

// ---- circles ----

struct CircleCase {
    const char* what;
    unsigned short radius, width;
};

TEST_F(VideoTest, CirclesAreRingsAtTheRadiusOrDiscs) {
    const CircleCase cases[] = {
        {"outline", 60, 1},
        {"wide outline", 60, 6},
        {"small outline", 8, 1},
        {"filled", 60, 0},
    };
    const int cx = 160, cy = 120;
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.what);
        core->Clear();
        core->DrawCircle(cx, cy, c.radius, white, c.width);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Frame f = Shot();
        double half = c.width / 2.0;
        // 32 directions, every 11.25 degrees, about the centre.
        for (int i = 0; i < 32; ++i) {
            double a = i * 2 * M_PI / 32, ca = std::cos(a), sa = std::sin(a);
            // A 3 x 3 window around the rounded point absorbs the pixel the rasterised rim may sit
            // off the ideal radius.
            auto lit_near = [&](double r) {
                // within a pixel of the point at distance r
                int x = static_cast<int>(std::lround(cx + r * ca)), y = static_cast<int>(std::lround(cy + r * sa));
                return f.LitCount(x - 1, y - 1, x + 1, y + 1) > 0;
            };
            auto dark_at = [&](double r) {
                return f.Dark(static_cast<int>(std::lround(cx + r * ca)), static_cast<int>(std::lround(cy + r * sa)));
            };
            EXPECT_TRUE(lit_near(c.radius)) << "angle " << i;
            // Just outside the band must be dark. Width 6 at radius 60 checks 60 + 3 + 2.5 = 65.5
            // from the centre.
            EXPECT_TRUE(dark_at(c.radius + half + 2.5)) << "angle " << i;
            if (c.width == 0) {
                // A disc is lit two pixels inside its rim in every direction.
                EXPECT_TRUE(f.Lit(static_cast<int>(std::lround(cx + (c.radius - 2) * ca)),
                                  static_cast<int>(std::lround(cy + (c.radius - 2) * sa))))
                    << "angle " << i;
            } else {
                // A ring is dark inside its band: width 1 at radius 60 checks 60 - 0.5 - 2.5 = 57
                // from the centre.
                EXPECT_TRUE(dark_at(c.radius - half - 2.5)) << "angle " << i;
            }
        }
        // The centre is lit only for the disc.
        EXPECT_EQ(f.Lit(cx, cy), c.width == 0);
    }
}

// ---- the other figures ----

TEST_F(VideoTest, PointsMarksPolygonsAndFiguresLightTheirShapes) {
    core->DrawPoint(20, 20, white);
    // The checks below expect mark kind 0 to light a plus through (60, 30) with arms of 5 pixels,
    // and kind 1 an X through (100, 30).
    core->DrawMark(60, 30, 5, 0);
    core->DrawMark(100, 30, 5, 1);
    // Two squares of side 30 with the same corners: at width 0 filled, at width 1 outlined.
    core->DrawPolygon({10, 40, 40, 10}, {60, 60, 90, 90}, white, 0);
    core->DrawPolygon({60, 90, 90, 60}, {60, 60, 90, 90}, white, 1);
    core->DrawPolyline({110, 150, 150}, {60, 60, 100}, white, 1);
    // The last argument is taken in tenths of a degree, so 450 is the 45-degree turn.
    core->DrawFigure(60, 170, 4, 30, white, 0, 0);    // a diamond: first corner up
    core->DrawFigure(160, 170, 4, 30, white, 0, 450); // turned 45 degrees: a square
    core->DrawFigure(260, 170, 2, 30, white, 0, 0);   // too few corners: nothing
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame f = Shot();

    EXPECT_TRUE(f.Lit(20, 20));
    // The 7 x 7 block around the point holds exactly one lit pixel, so a point is a single pixel.
    EXPECT_EQ(f.LitCount(17, 17, 23, 23), 1);

    for (int d = -5; d <= 5; ++d) {
        EXPECT_TRUE(f.Lit(60 + d, 30)) << d;
        EXPECT_TRUE(f.Lit(60, 30 + d)) << d;
        EXPECT_TRUE(f.Lit(100 + d, 30 + d)) << d;
        EXPECT_TRUE(f.Lit(100 + d, 30 - d)) << d;
    }
    // (63, 33) lies off both arms of the plus, and (60, 37) is two pixels past the end of its
    // lower arm at 35.
    EXPECT_TRUE(f.Dark(63, 33));
    EXPECT_TRUE(f.Dark(60, 37));
    // (100, 25) sits between the X's upper arm ends at (95, 25) and (105, 25). Rows 18…22 lie
    // above those ends entirely.
    EXPECT_TRUE(f.Dark(100, 25));
    EXPECT_EQ(f.LitCount(94, 18, 106, 22), 0);

    // The filled square is lit inside at (25, 75). The outlined one is lit on its left and right
    // edges, 60 and 90, and dark at its centre, 75.
    EXPECT_TRUE(f.Lit(25, 75));
    EXPECT_TRUE(f.Dark(45, 75));
    EXPECT_TRUE(f.Lit(60, 75));
    EXPECT_TRUE(f.Lit(90, 75));
    EXPECT_TRUE(f.Dark(75, 75));

    EXPECT_TRUE(f.Lit(130, 60));
    EXPECT_TRUE(f.Lit(150, 80));
    // (130, 80) lies on the line from the last point (150, 100) back to the first (110, 60). It is
    // dark only if that closing segment is not drawn.
    EXPECT_TRUE(f.Dark(130, 80)); // the polyline stays open

    // The diamond's top corner sits at (60, 140). At row 150 its half-width is 10, so (80, 150)
    // lies outside it.
    EXPECT_TRUE(f.Lit(60, 145));   // inside the diamond's upper corner
    EXPECT_TRUE(f.Dark(80, 150));  // outside it
    EXPECT_TRUE(f.Dark(160, 145)); // above the square's top edge at about 170 - 21
    // The turned square spans about 139…181 by 149…191, and (175, 155) falls inside it.
    EXPECT_TRUE(f.Lit(175, 155));
    // The two-corner figure would sit about (260, 170) with radius 30. The whole box around it
    // must stay dark.
    EXPECT_EQ(f.LitCount(225, 135, 295, 205), 0);
}

// ---- blending ----

struct BlendCase {
    const char* what;
    int mode;
    // Colours are written 0xRRGGBBAA, as the wanted values below show.
    Color first, second;
    RGB want;
};

TEST_F(VideoTest, BlendModesMixAsTranslucentOrAdditive) {
    // Translucent mixing by source alpha: blue at alpha 0x80 ≈ 0.5 over opaque red gives red 255 *
    // 0.5 ≈ 127 and blue 128. Additive mode adds the colour weighted by alpha and clamps: 0x80 +
    // 0x80 saturates to 255. At alpha 0x80, red 0x40 adds about 32 each time, so two draws give
    // 64.
    const BlendCase cases[] = {
        {"translucent over opaque", 1, 0xFF0000FF, 0x0000FF80, {127, 0, 128}},
        {"translucent over black", 1, 0x00000000, 0x00FF0040, {0, 64, 0}},
        {"additive saturates", 2, 0x808080FF, 0x808080FF, {255, 255, 255}},
        {"additive weighs by alpha", 2, 0x40000080, 0x40000080, {64, 0, 0}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.what);
        core->Clear();
        // The mode is set before both rectangles, so the first also draws under it. Blending the
        // first onto the cleared black frame matters in the translucent-over-black case.
        core->SetBlendMode(c.mode);
        core->DrawRect(10, 10, 50, 50, c.first, 0);
        core->DrawRect(10, 10, 50, 50, c.second, 0);
        Frame f = Shot();
        RGB got = f.At(30, 30);
        // Three levels of slack for the rounding of alpha weights.
        EXPECT_NEAR(got.r, c.want.r, 3);
        EXPECT_NEAR(got.g, c.want.g, 3);
        EXPECT_NEAR(got.b, c.want.b, 3);
    }
}

TEST(VideoStart, StartsInTranslucentMode) {
    std::unique_ptr<Core> core(Vorpane::Backends::NewOpenGLVideo());
    // The settings must be in place before Init, which opens the window at their size.
    core->settings["width"].AssignNumber(64);
    core->settings["height"].AssignNumber(64);
    ASSERT_TRUE(core->Init());
    core->Clear();
    core->DrawRect(0, 0, 63, 63, 0xFF000080, 0);
    core->DrawRect(0, 0, 63, 63, 0xFF000080, 0);
    core->Loop();
    unsigned char* p = core->ReadScreenPixels();
    ASSERT_NE(p, nullptr);
    // Reads the red byte of pixel (32, 32).
    EXPECT_NEAR(p[(32 * 64 + 32) * 3], 191, 3); // 128, then half of it again over it; additive would give 255
    delete[] p;
    core->Quit();
}

// ---- sprites ----

// Where the red band of the centred marker lies, sampled 12 pixels from the centre.
enum Side { Top, Left, Bottom, Right };

struct TurnCase {
    const char* what;
    float angle;
    bool flip_h, flip_v;
    Side red;
};

void ExpectRedOn(const Frame& f, int cx, int cy, Side red) {
    // Offsets indexed by Side in enum order, each 12 pixels from the centre.
    const int dx[] = {0, -12, 0, 12};
    const int dy[] = {-12, 0, 12, 0};
    for (int s = Top; s <= Right; ++s) {
        int x = cx + dx[s], y = cy + dy[s];
        if (s == red)
            EXPECT_TRUE(f.Red(x, y)) << "side " << s;
        else
            EXPECT_TRUE(f.Green(x, y)) << "side " << s;
    }
    // A 32-pixel marker centred on (cx, cy) spans ±16 at any quarter turn, so (+18, +18) is
    // outside it.
    EXPECT_TRUE(f.Dark(cx + 18, cy + 18)); // past the picture's corner at any quarter turn
}

// Angles are degrees, counter-clockwise on screen. A turn of 90 carries the top band to the left.
// A vertical flip is applied before the turn: the band goes to the bottom, and turning 90 then
// carries it to the right.
const TurnCase turn_cases[] = {
    {"upright", 0, false, false, Top},
    {"90 degrees counter-clockwise", 90, false, false, Left},
    {"180 degrees", 180, false, false, Bottom},
    {"270 degrees", 270, false, false, Right},
    {"-90 degrees is clockwise", -90, false, false, Right},
    {"vertical flip", 0, false, true, Bottom},
    {"horizontal flip keeps the band", 0, true, false, Top},
    {"vertical flip, then turned 90", 90, false, true, Right},
};

// The same turns are checked for any sprite, and the frame comes from the caller's function. An
// offset of -16, -16 centres the marker on the drawing point (160, 120).
void CheckTurns(Core& core, Sprite& sprite, const std::function<Frame()>& shot) {
    sprite.SetOffset(-16, -16);
    for (const TurnCase& c : turn_cases) {
        SCOPED_TRACE(c.what);
        core.Clear();
        // Flip is set for every case, including no flip, so no earlier case's flip can carry into
        // the next.
        sprite.SetFlip(c.flip_h, c.flip_v);
        sprite.Draw(160, 120, c.angle, 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ExpectRedOn(shot(), 160, 120, c.red);
    }
}

TEST_F(VideoTest, SpriteFromPixelsTurnsCounterClockwise) {
    Sprite* s = MarkerSprite();
    EXPECT_EQ(s->GetWidth(), 32);
    EXPECT_EQ(s->GetHeight(), 32);
    CheckTurns(*core, *s, [this] { return Shot(); });
    core->FreeSprite(s);
}

TEST_F(VideoTest, SpriteFromFileTurnsCounterClockwise) {
    std::string path = TestData("gfx/marker.png");
    ASSERT_TRUE(FileExists(path)) << "generated test picture missing: " << path;
    Sprite* s = core->LoadSprite(path);
    // A sprite loaded by LoadSprite keeps the path it came from as its name.
    EXPECT_EQ(s->name, path);
    EXPECT_EQ(s->GetWidth(), 32);
    EXPECT_EQ(s->GetHeight(), 32);
    CheckTurns(*core, *s, [this] { return Shot(); });
    core->FreeSprite(s);
}

TEST_F(VideoTest, SpriteCornerOffsetAndScale) {
    Sprite* s = MarkerSprite();
    // No offset: the corner is at the drawing point, exactly.
    s->Draw(20, 30, 0, 1);
    // Centred and doubled: 64 x 64 about (200, 120).
    s->SetOffset(-16, -16);
    // Scale 2 about the point with the offset doubled too: 168…231 by 88…151, red rows 88…103. So
    // (230, 102) is red and (200, 105) green.
    s->Draw(200, 120, 0, 2);
    // Separate factors: 16 wide, 96 high, corner offset scaled with them.
    s->SetOffset(0, 0);
    // Scale 0.5 across and 3 down: 16 wide (280…295) and 96 high (20…115), red rows 20…43. (298,
    // 60) and (288, 118) lie just outside.
    s->DrawScaled(280, 20, 0, 0.5f, 3.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame f = Shot();

    EXPECT_TRUE(f.Red(20, 30));
    EXPECT_TRUE(f.Red(51, 37));
    EXPECT_TRUE(f.Green(20, 38));
    EXPECT_TRUE(f.Green(51, 61));
    EXPECT_TRUE(f.Dark(19, 30));
    EXPECT_TRUE(f.Dark(52, 45));
    EXPECT_TRUE(f.Dark(30, 29));
    EXPECT_TRUE(f.Dark(30, 62));

    EXPECT_TRUE(f.Red(169, 89));
    EXPECT_TRUE(f.Red(230, 102));
    EXPECT_TRUE(f.Green(200, 105));
    EXPECT_TRUE(f.Green(230, 150));
    EXPECT_TRUE(f.Dark(166, 120));
    EXPECT_TRUE(f.Dark(234, 120));
    EXPECT_TRUE(f.Dark(200, 86));
    EXPECT_TRUE(f.Dark(200, 154));

    EXPECT_TRUE(f.Red(288, 30));
    EXPECT_TRUE(f.Green(288, 60));
    EXPECT_TRUE(f.Dark(298, 60));
    EXPECT_TRUE(f.Dark(288, 118));
    core->FreeSprite(s);
}

TEST_F(VideoTest, SpriteTintAndTranslucency) {
    Sprite* s = MarkerSprite();
    // Alpha 0x80 under the translucent start mode halves each band: green about 128 at (20, 20),
    // red about 128 at row 12.
    s->SetColor(0xFFFFFF80);
    s->Draw(10, 10, 0, 1);
    s->SetColor(0x00FFFFFF); // no red: the red band goes black, green stays
    s->Draw(60, 10, 0, 1);
    // Later draws must show the marker's own colours again, at (110, 10).
    s->ResetColor();
    s->Draw(110, 10, 0, 1);
    Frame f = Shot();
    EXPECT_NEAR(f.At(20, 20).g, 128, 3);
    EXPECT_NEAR(f.At(20, 2 + 10).r, 128, 3);
    EXPECT_TRUE(f.Dark(70, 12));
    EXPECT_TRUE(f.Green(70, 30));
    EXPECT_TRUE(f.Red(120, 12));
    EXPECT_TRUE(f.Green(120, 30));
    core->FreeSprite(s);
}

TEST_F(VideoTest, SpritePartsAndPartsOfFiles) {
    Sprite* s = MarkerSprite();
    // Source rectangle x, y, w, h, then angle and scale, as used here. Rows 0…7 give a red strip
    // at 20…51 by 20…27, and row 28 below it is dark.
    s->DrawPart(20, 20, 0, 0, 32, 8, 0, 1);          // the red band alone
    // A source 100 rows high from row 24 is cut to the picture's 8 remaining green rows. They are
    // drawn at 20…27, so row 28 is dark.
    s->DrawPart(80, 20, 0, 24, 32, 100, 0, 1);       // runs past the picture: only rows 24-31
    // Source rows 4…11 are 4 red and 4 green, and 8 columns wide. Doubled, this gives 140…155 by
    // 20…35: red rows 20…27, green rows 28…35.
    s->DrawPartScaled(140, 20, 0, 4, 8, 8, 0, 2, 2); // half red, half green, doubled
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame f = Shot();
    EXPECT_TRUE(f.Red(20, 20));
    EXPECT_TRUE(f.Red(51, 27));
    EXPECT_TRUE(f.Dark(30, 28));
    EXPECT_TRUE(f.Green(80, 20));
    EXPECT_TRUE(f.Green(111, 27));
    EXPECT_TRUE(f.Dark(90, 28));
    EXPECT_TRUE(f.Red(140, 20));
    EXPECT_TRUE(f.Red(155, 26));
    EXPECT_TRUE(f.Green(140, 29));
    EXPECT_TRUE(f.Green(155, 35));
    EXPECT_TRUE(f.Dark(157, 20));
    EXPECT_TRUE(f.Dark(140, 37));
    core->FreeSprite(s);

    std::string path = TestData("gfx/marker.png");
    ASSERT_TRUE(FileExists(path)) << "generated test picture missing: " << path;
    s = core->NewSprite();
    // Source rows 6…31: 2 red rows then 24 green. Drawn at y = 10, rows 10–11 are red, rows 12…35
    // green, and row 36 dark.
    s->LoadPart(path, 0, 6, 32, 26);
    EXPECT_EQ(s->GetWidth(), 32);
    EXPECT_EQ(s->GetHeight(), 26);
    core->Clear();
    s->Draw(10, 10, 0, 1);
    f = Shot();
    EXPECT_TRUE(f.Red(20, 11));
    EXPECT_TRUE(f.Green(20, 12));
    EXPECT_TRUE(f.Green(20, 35));
    EXPECT_TRUE(f.Dark(20, 36));
    core->FreeSprite(s);
}

TEST_F(VideoTest, SpriteFromMemoryDecodesTheFile) {
    std::string path = TestData("gfx/marker.png");
    ASSERT_TRUE(FileExists(path)) << "generated test picture missing: " << path;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Sprite* s = core->NewSprite();
    // The whole file read into memory. The decoded size must match the file's 32 x 32.
    s->LoadMemory(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(s->GetWidth(), 32);
    EXPECT_EQ(s->GetHeight(), 32);
    s->Draw(40, 40, 0, 1);
    Frame f = Shot();
    EXPECT_TRUE(f.Red(50, 41));
    EXPECT_TRUE(f.Green(50, 60));
    core->FreeSprite(s);
}

TEST_F(VideoTest, RgbPixelsOfOddWidthLoadUpright) {
    // 5 x 3 RGB: rows are 15 bytes, not a multiple of 4.
    std::vector<unsigned char> p(5 * 3 * 3, 0);
    for (int x = 0; x < 5; ++x) {
        p[(0 * 5 + x) * 3 + 0] = 255; // top row red
        p[(2 * 5 + x) * 3 + 2] = 255; // bottom row blue
    }
    Sprite* s = core->NewSprite();
    s->LoadPixels(p.data(), 5, 3, 3);
    // Nearest sampling keeps the 4x blocks hard-edged: 20 x 12 at 10…29 by 10…21, with the red row
    // at 10…13, black at 14…17 and blue at 18…21.
    s->SetSmooth(false);
    s->Draw(10, 10, 0, 4);
    Frame f = Shot();
    EXPECT_TRUE(f.Red(12, 11));
    EXPECT_TRUE(f.Red(29, 13));
    EXPECT_TRUE(f.Dark(20, 17));
    EXPECT_GT(f.At(20, 20).b, 200);
    // (30, 20) is one column past the sprite's right edge at 29.
    EXPECT_TRUE(f.Dark(30, 20));
    core->FreeSprite(s);
}

struct BadPicture {
    const char* what;
    std::function<void(Sprite&)> load;
    std::string names; // a text the report must hold
};

TEST_F(VideoTest, UnusablePicturesGiveEmptySpritesAndOneReport) {
    std::string missing = TestData("gfx/no-such-picture.png");
    std::string broken = TestData("gfx/broken.png");
    ASSERT_TRUE(FileExists(broken)) << "generated test file missing: " << broken;
    // A zeroed 4 x 4 RGBA buffer, so in the pixel cases only the argument under test is bad.
    unsigned char pixels[4 * 4 * 4] = {};
    const BadPicture cases[] = {
        {"missing file", [&](Sprite& s) { s.Load(missing); }, missing},
        {"not a picture", [&](Sprite& s) { s.Load(broken); }, broken},
        {"part of a missing file", [&](Sprite& s) { s.LoadPart(missing, 0, 0, 4, 4); }, missing},
        {"part outside the picture", [&](Sprite& s) { s.LoadPart(TestData("gfx/marker.png"), 40, 40, 8, 8); },
         "marker.png"},
        {"memory that is no picture",
         [&](Sprite& s) { s.LoadMemory(reinterpret_cast<const unsigned char*>("nothing"), 7); }, "memory"},
        {"no memory", [&](Sprite& s) { s.LoadMemory(nullptr, 10); }, "memory"},
        {"two bytes a pixel", [&](Sprite& s) { s.LoadPixels(pixels, 4, 4, 2); }, "pixels"},
        {"no pixels", [&](Sprite& s) { s.LoadPixels(nullptr, 4, 4, 4); }, "pixels"},
        {"no width", [&](Sprite& s) { s.LoadPixels(pixels, 0, 4, 4); }, "pixels"},
        {"negative height", [&](Sprite& s) { s.LoadPixels(pixels, 4, -4, 4); }, "pixels"},
    };
    for (const BadPicture& c : cases) {
        SCOPED_TRACE(c.what);
        // A sprite that had a picture loses it.
        Sprite* s = MarkerSprite();
        testing::internal::CaptureStderr();
        c.load(*s);
        std::string report = testing::internal::GetCapturedStderr();
        // Exactly one line on stderr, holding the name of the source that failed.
        EXPECT_EQ(Lines(report), 1) << report;
        EXPECT_NE(report.find(c.names), std::string::npos) << report;
        EXPECT_EQ(s->GetWidth(), 0);
        EXPECT_EQ(s->GetHeight(), 0);
        core->Clear();
        s->SetOffset(-16, -16);
        s->Draw(160, 120, 0, 1);
        // Neither a whole draw nor a part, turned and scaled, of an empty sprite may draw or leave
        // a GL error.
        s->DrawPart(160, 120, 0, 0, 8, 8, 45, 2);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(Shot().LitCount(0, 0, window_w - 1, window_h - 1), 0);
        core->FreeSprite(s);
    }

    testing::internal::CaptureStderr();
    Sprite* s = core->LoadSprite(missing);
    std::string report = testing::internal::GetCapturedStderr();
    // Even a missing file gives a sprite, named with the path and reported once. FreeSprite also
    // accepts null.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, missing);
    EXPECT_EQ(Lines(report), 1) << report;
    core->FreeSprite(s);
    core->FreeSprite(nullptr);
}

namespace {

uint32_t Crc32(const std::string& bytes) {
    // Bitwise CRC-32, the check value PNG chunks end with. 0u - (crc & 1u) is all ones when the
    // low bit is set and zero otherwise, so the xor applies only then.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(uint32_t v) {
    // Most significant byte first, the order PNG uses for lengths, sizes and CRCs.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(const char* type, const std::string& data) {
    std::string body = std::string(type, 4) + data;
    // The length counts the data only; the CRC covers the type and the data.
    return BigEndian(static_cast<uint32_t>(data.size())) + body + BigEndian(Crc32(body));
}

// A PNG of w by h white RGBA pixels, stored without compression (one row fits a stored block);
// with pixels false only its header, which still names the size.
std::string Png(uint32_t w, uint32_t h, bool pixels = true) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += Chunk("IHDR", BigEndian(w) + BigEndian(h) + std::string("\x08\x06\x00\x00\x00", 5));
    // Zero bytes stand where the image data would be. Only a loader that judges the size from the
    // header alone can report this one's size.
    if (!pixels) return png + std::string(64, '\0');
    std::string raw;
    // Each row is a zero byte followed by w * 4 bytes of 0xff. A 4096 x 1 picture gives one row of
    // 16385 bytes.
    for (uint32_t y = 0; y < h; ++y) raw += '\0' + std::string(w * 4, '\xff');
    std::string z = "\x78\x01";
    // The stream is split into uncompressed blocks of at most 65535 bytes. The at == 0 test makes
    // at least one block even when raw is empty. All three pictures built here fit one block: 4096
    // x 1 is 16385 bytes, 4097 x 1 is 16389, 1 x 4097 is 4097 * 5 = 20485.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        // 1 marks the block that reaches the end of raw. The length then follows low byte first,
        // then its complement the same way.
        z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xff);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xff);
        z += static_cast<char>((~n >> 8) & 0xff);
        z += raw.substr(at, n);
    }
    // Adler-32 over the uncompressed bytes, sums mod 65521. It is appended big-endian after the
    // blocks.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    z += BigEndian((b << 16) | a);
    return png + Chunk("IDAT", z) + Chunk("IEND", "");
}

} // namespace

TEST_F(VideoTest, PicturesThatAreNoRegularFileNoPngOrTooLargeGiveEmptySprites) {
    testkit::TempDir dir;
    // A FIFO opened for reading blocks until a writer opens it, so a loader that opens it before
    // checking the file type would hang.
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir / "folder.png").c_str(), 0755), 0);
    // 4096 is the largest side expected to load, and one more in either direction is refused. huge
    // carries only a header naming 16384 x 16384.
    const std::string at_limit = Png(4096, 1), wide = Png(4097, 1), tall = Png(1, 4097),
                      huge = Png(16384, 16384, false);
    // A few bytes of other formats that ask for 16384 by 16384: a decoder given one would take
    // gigabytes and seconds before the size could be judged. A small genuine BMP is no PNG either.
    auto le16 = [](unsigned v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    auto le32 = [&](unsigned v) { return le16(v & 0xffff) + le16(v >> 16); };
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16384\" height=\"16384\">"
                            "<rect width=\"16384\" height=\"16384\" fill=\"red\"/></svg>";
    // The size check below catches an edit to the literals that changes the file's length.
    const std::string gif = "GIF89a" + le16(16384) + le16(16384) + std::string("\x80\0\0\0\0\0\xff\xff\xff,", 10) +
                            le32(0) + le16(16384) + le16(16384) + std::string("\0\x02\x02\x44\x01\0;", 7);
    auto bmp = [&](unsigned side, const std::string& pixels) {
        return "BM" + le32(54 + static_cast<unsigned>(pixels.size())) + le32(0) + le32(54) + le32(40) + le32(side) +
               le32(side) + le16(1) + le16(24) + std::string(24, '\0') + pixels;
    };
    // The large BMP has a header only. The small one carries pixel data, so it shows that even a
    // complete picture in another format is refused.
    const std::string huge_bmp = bmp(16384, ""), small_bmp = bmp(2, std::string(16, '\xff'));
    ASSERT_EQ(gif.size(), 35u);
    // Every file gets a .png name, so only the content can tell the loader what it is.
    for (auto& f : std::vector<std::pair<const char*, const std::string*>>{{"limit.png", &at_limit},
                                                                           {"wide.png", &wide},
                                                                           {"tall.png", &tall},
                                                                           {"huge.png", &huge},
                                                                           {"svg.png", &svg},
                                                                           {"gif.png", &gif},
                                                                           {"bmp.png", &huge_bmp},
                                                                           {"small.png", &small_bmp}})
        std::ofstream(dir / f.first, std::ios::binary) << *f.second;
    struct Case {
        const char* what;
        std::function<void(Sprite&)> load;
        // With names null the load must succeed silently with the given size; otherwise w and h
        // are 0.
        const char* names; // in the report; null: the picture loads
        int w, h;
    };
    // The loader keeps a reference to bytes, so the strings must outlive the cases; here they live
    // for the whole test.
    auto memory = [](const std::string& bytes) {
        return [&bytes](Sprite& s) {
            s.LoadMemory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        };
    };
    const Case cases[] = {
        {"a FIFO", [&](Sprite& s) { s.Load(dir / "fifo.png"); }, "not a regular file", 0, 0},
        {"part of a FIFO", [&](Sprite& s) { s.LoadPart(dir / "fifo.png", 0, 0, 2, 2); }, "not a regular file", 0, 0},
        {"a folder", [&](Sprite& s) { s.Load(dir / "folder.png"); }, "not a regular file", 0, 0},
        {"a device", [&](Sprite& s) { s.Load("/dev/zero"); }, "not a regular file", 0, 0},
        {"4096 wide", [&](Sprite& s) { s.Load(dir / "limit.png"); }, nullptr, 4096, 1},
        {"4097 wide", [&](Sprite& s) { s.Load(dir / "wide.png"); }, "4097 x 1 pixels is larger than 4096 x 4096", 0, 0},
        {"4097 tall", [&](Sprite& s) { s.Load(dir / "tall.png"); }, "1 x 4097 pixels", 0, 0},
        {"16384 square, refused by its header", [&](Sprite& s) { s.Load(dir / "huge.png"); }, "16384 x 16384 pixels", 0,
         0},
        {"4096 wide from memory", memory(at_limit), nullptr, 4096, 1},
        {"4097 wide from memory", memory(wide), "4097 x 1 pixels", 0, 0},
        {"16384 square from memory", memory(huge), "16384 x 16384 pixels", 0, 0},
        {"an SVG", [&](Sprite& s) { s.Load(dir / "svg.png"); }, "svg.png\": not a PNG picture", 0, 0},
        {"a GIF", [&](Sprite& s) { s.Load(dir / "gif.png"); }, "gif.png\": not a PNG picture", 0, 0},
        {"a BMP", [&](Sprite& s) { s.Load(dir / "bmp.png"); }, "bmp.png\": not a PNG picture", 0, 0},
        {"a small BMP", [&](Sprite& s) { s.Load(dir / "small.png"); }, "small.png\": not a PNG picture", 0, 0},
        {"part of a GIF", [&](Sprite& s) { s.LoadPart(dir / "gif.png", 0, 0, 8, 8); }, "gif.png\": not a PNG", 0, 0},
        {"an SVG from memory", memory(svg), "bytes): not a PNG picture", 0, 0},
        {"a GIF from memory", memory(gif), "bytes): not a PNG picture", 0, 0},
        {"a small BMP from memory", memory(small_bmp), "bytes): not a PNG picture", 0, 0},
    };
    // Bounds the run of cases below, since a blocked read of the FIFO or a decode of a huge
    // picture would otherwise stall it.
    testkit::Watchdog watchdog(30, "a picture that is no regular file, no PNG or too large");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* s = MarkerSprite();
        testing::internal::CaptureStderr();
        c.load(*s);
        std::string report = testing::internal::GetCapturedStderr();
        if (c.names) {
            EXPECT_EQ(Lines(report), 1) << report;
            EXPECT_NE(report.find(c.names), std::string::npos) << report;
        } else {
            // A picture that loads prints nothing at all.
            EXPECT_EQ(report, "");
        }
        EXPECT_EQ(s->GetWidth(), c.w);
        EXPECT_EQ(s->GetHeight(), c.h);
        if (c.names) {
            // Empty, and still a sprite: it draws nothing and takes a picture again.
            core->Clear();
            s->Draw(160, 120, 0, 1);
            EXPECT_EQ(Shot().LitCount(0, 0, window_w - 1, window_h - 1), 0);
            s->Load(TestData("gfx/marker.png"));
            EXPECT_EQ(s->GetWidth(), 32);
        }
        core->FreeSprite(s);
    }
}

// ---- the frame read back ----

// Something lopsided in every colour, so a mirrored or shifted copy cannot pass for it.
void DrawPattern(Core& core) {
    // Red top left, green bottom right, a blue ring, a yellow diagonal and a white point in the
    // top-right corner. A flipped or shifted copy moves at least one of them.
    core.DrawRect(10, 10, 100, 40, 0xFF0000FF, 0);
    core.DrawRect(200, 150, 300, 230, 0x00FF00FF, 0);
    core.DrawCircle(80, 170, 30, 0x0000FFFF, 3);
    core.DrawLine(0, 0, 319, 239, 0xFFFF00FF, 1);
    core.DrawPoint(319, 0, white);
}

TEST_F(VideoTest, NoFrameBeforeTheFirstLoopNorAfterQuit) {
    DrawPattern(*core);
    // Before any Loop there is nothing to read.
    EXPECT_EQ(core->ReadScreenPixels(), nullptr);
    core->Loop();
    unsigned char* p = core->ReadScreenPixels();
    EXPECT_NE(p, nullptr);
    delete[] p;
    core->Quit();
    // After Quit there is no frame, and none after a new Init until the next Loop.
    EXPECT_EQ(core->ReadScreenPixels(), nullptr);
    ASSERT_TRUE(core->Init());
    EXPECT_EQ(core->ReadScreenPixels(), nullptr);
}

TEST_F(VideoTest, OnlyAFrameAskedForIsKept) {
    // Steps in order: how frames are kept, then whether the Loop's frame reads back.
    struct Step {
        const char* what;
        std::function<void()> before;
        bool readable;
    } steps[] = {
        {"every frame by default", [] {}, true},
        {"asked for by no one", [&] { core->KeepEveryFrame(false); }, false},
        {"asked for", [&] { core->KeepNextFrame(); }, true},
        {"the one after", [] {}, false},
        {"asked for after a restart",
         [&] {
             core->Quit();
             ASSERT_TRUE(core->Init());
             core->KeepNextFrame();
         },
         true},
        {"not asked after a restart", [] {}, false},
        {"every frame again", [&] { core->KeepEveryFrame(true); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        core->Clear();
        DrawPattern(*core);
        core->Loop();
        unsigned char* p = core->ReadScreenPixels();
        EXPECT_EQ(p != nullptr, step.readable);
        if (p) {
            // The red bar at the top left, where the rows begin.
            const unsigned char* q = p + (25 * window_w + 50) * 3;
            EXPECT_GT(q[0], 200);
            EXPECT_LT(q[1], 50);
        }
        delete[] p;
    }
}

TEST_F(VideoTest, SnapshotIsTheFrameJustShownTopRowFirst) {
    DrawPattern(*core);
    Frame f = Shot();
    EXPECT_TRUE(f.Red(50, 25));
    EXPECT_TRUE(f.Green(250, 200));
    // The ring's top at (80, 140), 30 above its centre.
    EXPECT_GT(f.At(80, 140).b, 200);
    EXPECT_TRUE(f.Lit(319, 0));
    // The diagonal runs from the top-left to the bottom-right corner, so the bottom-left corner
    // stays dark.
    EXPECT_TRUE(f.Dark(0, 239));
    // The red bar alone lights 91 * 31 = 2821 pixels, and the green block adds many more.
    EXPECT_GT(f.LitCount(0, 0, window_w - 1, window_h - 1), 3000);
}

TEST_F(VideoTest, SnapshotLoadedAsPixelsDrawsBackUpright) {
    DrawPattern(*core);
    Frame first = Shot();
    std::vector<unsigned char> copy = first.bytes;
    Sprite* s = core->NewSprite();
    // The snapshot fed back as 3-byte pixels, top row first. Drawn at the corner at scale 1, it
    // must match the first frame byte for byte within 2.
    s->LoadPixels(copy.data(), window_w, window_h, 3);
    EXPECT_EQ(s->GetWidth(), window_w);
    EXPECT_EQ(s->GetHeight(), window_h);
    core->Clear();
    s->Draw(0, 0, 0, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame again = Shot();
    int differ = 0;
    for (size_t i = 0; i < first.bytes.size(); ++i) differ += std::abs(first.bytes[i] - again.bytes[i]) > 2;
    EXPECT_EQ(differ, 0);
    core->FreeSprite(s);
}

struct SizeCase {
    int w, h;
};

TEST_F(VideoTest, SnapshotIsExactlyTheSettingsSize) {
    // Settings changed without a restart: the window stays 320 x 240, the copy follows the
    // settings, and what the window does not cover is black.
    const SizeCase cases[] = {{window_w, window_h}, {400, 300}, {200, 100}, {320, 1}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Settings change without a restart: the window stays 320 x 240 and the copy follows the
        // settings, with black where the window does not reach.
        core->settings["width"].AssignNumber(c.w);
        core->settings["height"].AssignNumber(c.h);
        core->Clear();
        core->DrawRect(0, 0, window_w - 1, window_h - 1, white, 0);
        core->Loop();
        unsigned char* p = core->ReadScreenPixels();
        ASSERT_NE(p, nullptr);
        // The buffer is read as width * height * 3 bytes from the settings, so a smaller buffer
        // would show up here.
        std::vector<unsigned char> bytes(p, p + static_cast<size_t>(c.w) * c.h * 3);
        delete[] p;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                bool inside = x < window_w && y < window_h;
                unsigned char v = bytes[(static_cast<size_t>(y) * c.w + x) * 3];
                if (inside != (v > 200)) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << " reads " << int(v);
                    // Stops at the first wrong pixel instead of reporting thousands.
                    return;
                }
            }
    }
    // A zero width gives no frame at all.
    core->settings["width"].AssignNumber(0);
    core->Loop();
    EXPECT_EQ(core->ReadScreenPixels(), nullptr);
}

TEST_F(VideoTest, SnapshotThroughTheScaledLayerHasTheLayersSize) {
    // The preferences change the layer's size; the window keeps its own until the restart. The
    // frame must come back at the size the caller reads from the layer's settings.
    Vorpane::Video::Scaled::Core layer(core.get());
    const SizeCase cases[] = {{window_w, window_h}, {480, 360}, {160, 120}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        layer.settings["width"].AssignNumber(c.w);
        layer.settings["height"].AssignNumber(c.h);
        core->Clear();
        core->DrawRect(0, 0, window_w - 1, window_h - 1, white, 0);
        layer.Loop();
        unsigned char* p = layer.ReadScreenPixels();
        ASSERT_NE(p, nullptr);
        std::vector<unsigned char> bytes(p, p + static_cast<size_t>(c.w) * c.h * 3);
        delete[] p;
        EXPECT_GT(bytes[0], 200);
        // The last pixel covered by both the copy and the window must be lit. For 160 x 120 that
        // is row 119, column 159. For 480 x 360 it is row 239, column 319.
        EXPECT_GT(bytes[(static_cast<size_t>(std::min(c.h, window_h) - 1) * c.w + std::min(c.w, window_w) - 1) * 3],
                  200);
        if (c.w > window_w) {
            // In a copy wider than the window, column 320 of the top row and the copy's last byte
            // lie beyond it and must be black.
            EXPECT_EQ(bytes[static_cast<size_t>(window_w) * 3], 0);
            EXPECT_EQ(bytes.back(), 0);
        }
    }
}

// ---- restarts ----

TEST_F(VideoTest, SpriteFromBeforeARestartIsHarmless) {
    Sprite* old_sprite = MarkerSprite();
    core->Quit();
    EXPECT_EQ(old_sprite->GetWidth(), 32);
    // With no context at all, drawing must neither crash nor draw; the width is still kept.
    old_sprite->Draw(10, 10, 0, 1); // no context at all
    ASSERT_TRUE(core->Init());

    // The new context hands out the same texture names again, so a careless free of the old
    // sprite would take the new sprite's picture.
    Sprite* fresh = MarkerSprite();
    core->Clear();
    // Neither the plain draw nor the turned, doubled one may show: columns 0…150 stay dark below.
    old_sprite->Draw(10, 10, 0, 1);
    old_sprite->SetOffset(-16, -16);
    old_sprite->Draw(160, 120, 30, 2);
    EXPECT_EQ(old_sprite->GetWidth(), 32);
    EXPECT_EQ(old_sprite->GetHeight(), 32);
    // Freeing the old sprite must leave the fresh sprite's picture in place. The fresh one is
    // drawn afterwards at 200…231 by 20…51.
    core->FreeSprite(old_sprite);
    fresh->Draw(200, 20, 0, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Frame f = Shot();
    EXPECT_EQ(f.LitCount(0, 0, 150, window_h - 1), 0);
    EXPECT_TRUE(f.Red(210, 22));
    EXPECT_TRUE(f.Green(210, 40));
    core->FreeSprite(fresh);
}

TEST_F(VideoTest, AWindowLargerThanTheDisplayOpensAtTheDisplaysSizeSaidOnce) {
    SDL_Rect usable{0, 0, 0, 0};
    // Sizes are taken from display 0's usable area, which excludes what the desktop reserves.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    // Through the scaled layer, as the preferences restart the window: the layer draws at the
    // size the window opened at.
    Vorpane::Video::Scaled::Core layer(core.get());
    struct Case {
        int w, h; // asked for
        int fit_w, fit_h;
        bool told; // a line on stderr
    };
    // Twice the display is cut to fit and said once. Asking for it again prints nothing. A
    // different size that is only one pixel too wide is said again. Sizes that fit print nothing.
    const Case cases[] = {
        {2 * usable.w, 2 * usable.h, usable.w, usable.h, true},
        {2 * usable.w, 2 * usable.h, usable.w, usable.h, false}, // said once a run
        {usable.w + 1, 200, usable.w, 200, true},
        {usable.w, usable.h, usable.w, usable.h, false},
        {window_w, window_h, window_w, window_h, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Quit first: Init opens the window from the settings as they stand then.
        layer.Quit();
        layer.settings["width"].AssignNumber(c.w);
        layer.settings["height"].AssignNumber(c.h);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(layer.Init());
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(report), c.told ? 1 : 0) << report;
        if (c.told) {
            EXPECT_NE(report.find("larger than the display"), std::string::npos) << report;
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
        EXPECT_EQ(w, c.fit_w);
        EXPECT_EQ(h, c.fit_h);
        // Both the layer's and the core's settings are rewritten to the size the window actually
        // opened at.
        EXPECT_EQ(layer.settings["width"].ToNumber(), c.fit_w);
        EXPECT_EQ(layer.settings["height"].ToNumber(), c.fit_h);
        EXPECT_EQ(core->settings["width"].ToNumber(), c.fit_w);
    }
}

TEST_F(VideoTest, RestartOpensTheWindowWithTheSettingsOfThen) {
    core->Quit();
    // Expected to open 200 wide, the fraction dropped.
    core->settings["width"].AssignNumber(200.9); // truncated toward zero
    core->settings["height"].AssignNumber(150);
    ASSERT_TRUE(core->Init());
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    core->Clear();
    // The block fills 190…199 by 140…149, the last pixels of the smaller window. (185, 145) is
    // left of it.
    core->DrawRect(190, 140, 199, 149, white, 0); // the new bottom-right corner
    Frame f = Shot();
    EXPECT_EQ(f.w, 200);
    EXPECT_TRUE(f.Lit(195, 145));
    EXPECT_TRUE(f.Lit(199, 149));
    EXPECT_TRUE(f.Dark(185, 145));
}

TEST(VideoStart, AWindowThatCannotBeMadeLeavesAHarmlessCore) {
    std::unique_ptr<Core> core(Vorpane::Backends::NewOpenGLVideo());
    // A zero width cannot open a window: Init fails with one line on stderr.
    core->settings["width"].AssignNumber(0);
    core->settings["height"].AssignNumber(240);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(core->Init());
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(report), 1) << report;
    // After the failed Init every call must be harmless, and no frame can be read. Quit is still
    // allowed.
    core->Clear();
    core->DrawLine(0, 0, 10, 10, white, 1);
    core->DrawCircle(5, 5, 3, white, 0);
    core->SetBlendMode(2);
    Sprite* s = core->NewSprite();
    std::vector<unsigned char> p = MarkerPixels();
    s->LoadPixels(p.data(), 32, 32, 4);
    s->Draw(0, 0, 0, 1);
    core->FreeSprite(s);
    core->Loop();
    EXPECT_EQ(core->ReadScreenPixels(), nullptr);
    core->Quit();
}

TEST(VideoStart, DeletingARunningCoreClosesIt) {
    std::unique_ptr<Core> core(Vorpane::Backends::NewOpenGLVideo());
    core->settings["width"].AssignNumber(64);
    core->settings["height"].AssignNumber(64);
    ASSERT_TRUE(core->Init());
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    Sprite* s = core->NewSprite();
    std::vector<unsigned char> p = MarkerPixels();
    s->LoadPixels(p.data(), 32, 32, 4);
    // Destroying the running core closes its context and shuts down SDL video.
    core.reset();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // The sprite keeps its size after its core is gone.
    EXPECT_EQ(s->GetWidth(), 32);
    delete s; // outlives its core: must not touch the dead context
}

TEST_F(VideoTest, ScreenSizesAreUniqueLargestFirst) {
    std::vector<Vorpane::Video::Base::ScreenSize> sizes = core->GetScreenSizes();
    // Some video drivers know no usable modes at all; then the list is empty.
    int usable = 0;
    for (int i = 0; i < SDL_GetNumDisplayModes(0); ++i) {
        SDL_DisplayMode mode;
        usable += SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0;
    }
    // The list is empty exactly when display 0 offers no mode with a positive size.
    EXPECT_EQ(sizes.empty(), usable == 0);
    for (size_t i = 1; i < sizes.size(); ++i) {
        // Each size must be strictly smaller than the one before, by width first and then height.
        // This rules out duplicates as well as wrong order.
        bool smaller = sizes[i].width < sizes[i - 1].width ||
                       (sizes[i].width == sizes[i - 1].width && sizes[i].height < sizes[i - 1].height);
        EXPECT_TRUE(smaller) << i;
    }
}

// ---- GL state left as found ----

struct GlState {
    // The fixed-function state the engine touches while drawing.
    GLint viewport[4];
    GLfloat projection[16];
    GLfloat modelview[16];
    GLboolean texture_2d;
    GLint env_mode;
    GLint matrix_mode;

    // Reads legacy matrix and texture-environment state, which a compatibility context provides.
    static GlState Take() {
        GlState s;
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        s.texture_2d = glIsEnabled(GL_TEXTURE_2D);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.env_mode);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
        return s;
    }
    // Floats are compared exactly, so each matrix must come back equal bit for bit, not merely
    // close.
    bool operator==(const GlState& o) const {
        for (int i = 0; i < 4; ++i)
            if (viewport[i] != o.viewport[i]) return false;
        for (int i = 0; i < 16; ++i)
            if (projection[i] != o.projection[i] || modelview[i] != o.modelview[i]) return false;
        return texture_2d == o.texture_2d && env_mode == o.env_mode && matrix_mode == o.matrix_mode;
    }
};

TEST_F(VideoTest, DrawingLeavesTheGlStateAsFound) {
    Sprite* s = MarkerSprite();
    s->SetOffset(-16, -16);
    // Every entry point that could touch GL, checked one at a time.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Clear", [&] { core->Clear(); }},
        {"DrawLine", [&] { core->DrawLine(1, 2, 100, 50, white, 3); }},
        {"DrawLines",
         [&] {
             core->DrawLines({1, 50, 3, 90}, {1, 60, 8, 9}, white, 2);
         }},
        {"DrawPolyline",
         [&] {
             core->DrawPolyline({1, 50, 3}, {1, 60, 8}, white, 1);
         }},
        {"DrawCircle", [&] { core->DrawCircle(100, 100, 20, white, 4); }},
        {"DrawCircle filled", [&] { core->DrawCircle(100, 100, 20, white, 0); }},
        {"DrawRect", [&] { core->DrawRect(5, 5, 60, 60, white, 2); }},
        {"DrawPolygon",
         [&] {
             core->DrawPolygon({1, 50, 3}, {1, 60, 8}, white, 0);
         }},
        {"DrawPoint", [&] { core->DrawPoint(7, 7, white); }},
        {"DrawFigure", [&] { core->DrawFigure(50, 50, 6, 20, white, 2, 100); }},
        {"DrawMark", [&] { core->DrawMark(50, 50, 4, 1); }},
        {"SetBlendMode", [&] { core->SetBlendMode(2); }},
        {"Sprite Draw", [&] { s->Draw(100, 100, 33, 1.5f); }},
        {"Sprite DrawPartScaled", [&] { s->DrawPartScaled(100, 100, 2, 2, 10, 10, 10, 2, 3); }},
        {"Sprite SetSmooth then Draw",
         [&] {
             s->SetSmooth(false);
             s->Draw(50, 50, 0, 2);
         }},
        {"LoadPixels",
         [&] {
             std::vector<unsigned char> p = MarkerPixels();
             s->LoadPixels(p.data(), 32, 32, 4);
         }},
        {"Loop", [&] { core->Loop(); }},
        {"ReadScreenPixels", [&] { delete[] core->ReadScreenPixels(); }},
    };
    // Someone else's transform and matrix mode must survive as well as the engine's own.
    glMatrixMode(GL_MODELVIEW);
    // A translated modelview and projection left as the current mode make a drawer show up if it
    // resets the matrix to identity or leaves the mode switched.
    glTranslatef(3, 4, 0);
    glMatrixMode(GL_PROJECTION);
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        // State taken just before each call and compared just after, so a failure names the call
        // that changed it.
        GlState before = GlState::Take();
        call.second();
        EXPECT_TRUE(GlState::Take() == before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    core->FreeSprite(s);
}

} // namespace
