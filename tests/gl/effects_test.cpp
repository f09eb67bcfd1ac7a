// The glow pass on a real OpenGL context, read back from the window: the halo against the blur's
// taps, no halo left behind, the GL state handed back, misuse, and other drivers: those
// that lack what the pass needs (forced through Mesa's overrides in a child process).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/effects.h"
#include "game/effects_local.h"
#include "game/error.h"
#include "game/state.h"
#include "support/child.h"
#include "support/gl_window.h"
#include "support/program.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

using Vorpane::Video::Base::Color;

const std::string effects_source = "../src/game/effects";

// The blur the glow is meant to have: nine taps a 768th of the texture apart, with these weights
// from the outermost left tap to the outermost right one. Written out here, not taken from the
// pass's own tables, so that a change of those shows.
const double blur_weights[] = {0.05, 0.09, 0.12, 0.15, 0.16, 0.15, 0.12, 0.09, 0.05};
constexpr int blur_taps = 9;
const double blur_step = 1.0 / 768.0;

// Where the scene test leaves its pictures, when someone wants to look at them.
const char* const shots_variable = "PELLDRIFT_GLOW_SHOTS";

struct Frame {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    int At(int x, int y, int channel = 0) const { return rgb[(static_cast<size_t>(y) * w + x) * 3 + channel]; }
    int Brightest() const {
        int m = 0;
        for (unsigned char v : rgb) m = std::max(m, static_cast<int>(v));
        return m;
    }
};

// A window of the engine's OpenGL core, installed as the game's video core for the test.
class GlowTest : public ::testing::Test {
protected:
    void TearDown() override {
        Effects_Quit();
        swap.reset();
        if (core) core->Quit();
        config.erase("glow");
    }

    void Open(int w, int h, double glow) {
        config["glow"].AssignNumber(glow);
        core = testkit::New_GL_Window(w, h, "glow test");
        ASSERT_TRUE(core->Init());
        swap = std::make_unique<testkit::EngineSwap>(core.get(), nullptr, nullptr, nullptr);
    }

    // One frame as the main loop draws it: the pass opened, the engine's clear, line art, the
    // pass closed, the frame shown; then what was shown.
    Frame Draw(const std::function<void()>& art) {
        Effects_Begin();
        core->Clear();
        core->SetBlendMode(2);
        art();
        Effects_End();
        return Show();
    }

    Frame Show() {
        core->Loop();
        Frame f;
        f.w = core->settings["width"].ToNumber();
        f.h = core->settings["height"].ToNumber();
        unsigned char* pixels = core->ReadScreenPixels();
        EXPECT_NE(pixels, nullptr);
        if (pixels) f.rgb.assign(pixels, pixels + static_cast<size_t>(f.w) * f.h * 3);
        delete[] pixels;
        return f;
    }

    std::unique_ptr<Vorpane::Video::Base::Core> core;
    std::unique_ptr<testkit::EngineSwap> swap;
};

TEST_F(GlowTest, StartsCleanlyAndHandsTheStateBack) {
    Open(640, 480, 1);
    testkit::ReportCapture reports;
    while (glGetError() != GL_NO_ERROR) {
    }
    Effects_Init();
    EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
    EXPECT_TRUE(Effects_Ready());
    EXPECT_FALSE(Effects_Active());
    EXPECT_EQ(config["glow"].ToNumber(), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLint viewport_before[4], viewport_after[4];
    GLfloat projection_before[16], projection_after[16];
    glGetIntegerv(GL_VIEWPORT, viewport_before);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_before);
    Draw([&] { core->DrawLine(100, 100, 500, 300, 0xFFFFFFFFu, 1); });
    EXPECT_FALSE(Effects_Active());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(reports.lines.empty());

    glGetIntegerv(GL_VIEWPORT, viewport_after);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_after);
    EXPECT_EQ(0, std::memcmp(viewport_before, viewport_after, sizeof viewport_before));
    EXPECT_EQ(0, std::memcmp(projection_before, projection_after, sizeof projection_before));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint env = 0, program = -1, framebuffer = -1, src = 0, dst = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(env, GL_MODULATE);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(framebuffer, 0);
    // Every unit the pass used is left with no texture, and no sampler overriding a sprite's
    // filtering, and unit 0 active.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    auto active_texture = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(SDL_GL_GetProcAddress("glActiveTexture"));
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        active_texture(unit);
        GLint texture = -1, sampler = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        GLint layers = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &layers);
        EXPECT_EQ(texture, 0) << "unit " << unit - GL_TEXTURE0;
        EXPECT_EQ(layers, 0) << "unit " << unit - GL_TEXTURE0;
        EXPECT_EQ(sampler, 0) << "unit " << unit - GL_TEXTURE0;
    }
    active_texture(GL_TEXTURE0);
    // Left in the line-art blend mode, as the frame began.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);

    Effects_Quit();
    EXPECT_FALSE(Effects_Ready());
    Effects_Quit();
    EXPECT_FALSE(Effects_Ready());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(reports.lines.empty());
}

TEST_F(GlowTest, OffDrawsExactlyAsDirectDrawing) {
    Open(320, 240, 0);
    auto art = [&] {
        core->DrawLine(10, 10, 300, 200, 0x40C0FFFFu, 1);
        core->DrawCircle(160, 120, 50, 0xFF8000FFu, 3);
        core->SetBlendMode(1);
        core->DrawRect(20, 150, 120, 220, 0x00FF0080u, 0);
        core->SetBlendMode(2);
    };
    testkit::ReportCapture reports;
    Effects_Init();
    EXPECT_FALSE(Effects_Ready());
    EXPECT_EQ(config["glow"].ToNumber(), 0);

    core->Clear();
    core->SetBlendMode(2);
    art();
    Frame direct = Show();

    Frame through = Draw(art);
    // Out of order as well: with the glow off neither call does or says anything.
    Effects_End();
    Effects_Begin();
    Effects_Begin();
    core->Clear();
    core->SetBlendMode(2);
    art();
    Effects_End();
    Effects_End();
    Frame misordered = Show();

    EXPECT_TRUE(reports.lines.empty());
    EXPECT_GT(direct.Brightest(), 200);
    EXPECT_TRUE(direct.rgb == through.rgb);
    EXPECT_TRUE(direct.rgb == misordered.rgb);
}

// A line one pixel wide, drawn across the whole window. At 768 pixels a tap is exactly one
// texel, so the halo beside the line is the taps themselves; elsewhere the taps fall between
// texels, and the halo spreads but stays symmetric and keeps its total.
struct HaloCase {
    int w, h;
    bool vertical_line;
    bool taps_on_texels;
};

void PrintTo(const HaloCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << (c.vertical_line ? " vertical" : " horizontal");
}

class GlowHalo : public GlowTest, public ::testing::WithParamInterface<HaloCase> {};

TEST_P(GlowHalo, FollowsTheTapsAndIsSymmetric) {
    const HaloCase c = GetParam();
    Open(c.w, c.h, 1);
    testkit::ReportCapture reports;
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());

    const int grey = 200;
    const Color color = 0xC8C8C8FFu;
    const int at = (c.vertical_line ? c.w : c.h) / 2;
    auto art = [&] {
        if (c.vertical_line)
            core->DrawLine(at, 0, at, c.h - 1, color, 1);
        else
            core->DrawLine(0, at, c.w - 1, at, color, 1);
    };
    Frame f = Draw(art);
    ASSERT_TRUE(reports.lines.empty());

    // Read across the line, well away from its ends.
    auto across = [&](int d) { return c.vertical_line ? f.At(at + d, c.h / 2) : f.At(c.w / 2, at + d); };
    // Blurred along the line, a full line keeps the sum of the taps; the halo is then added with
    // its own alpha, which the two passes took down by the same sum twice.
    double sum = 0;
    for (double wgt : blur_weights) sum += wgt;
    const double along = sum;
    const double alpha = sum * sum;

    for (int d = 1; d <= 12; ++d) {
        SCOPED_TRACE(testing::Message() << "offset " << d);
        EXPECT_NEAR(across(-d), across(d), 2);
    }
    EXPECT_GT(across(1), 0);
    if (c.taps_on_texels) {
        for (int k = -4; k <= 4; ++k) {
            SCOPED_TRACE(testing::Message() << "tap " << k);
            double halo = grey * blur_weights[k + 4] * along * alpha;
            EXPECT_NEAR(across(k), (k == 0 ? grey : 0) + halo, 2);
        }
        EXPECT_EQ(across(5), 0);
        EXPECT_EQ(across(-5), 0);
    } else {
        // The line itself stays sharp under its halo; the halo reaches four taps out and no
        // further, and the whole of it carries what the taps add up to.
        double total = 0;
        for (int d = -12; d <= 12; ++d) total += across(d);
        total -= grey;
        EXPECT_NEAR(total, grey * sum * along * alpha, 8);
        const double reach = 4 * blur_step * (c.vertical_line ? c.w : c.h);
        EXPECT_GT(across(static_cast<int>(reach)), 0);
        EXPECT_EQ(across(static_cast<int>(std::ceil(reach)) + 1), 0);
    }
    // Far from the line the window stays black.
    EXPECT_EQ(c.vertical_line ? f.At(at / 2, c.h / 2) : f.At(c.w / 2, at / 2), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, GlowHalo,
                         ::testing::Values(HaloCase{768, 768, true, true}, HaloCase{768, 768, false, true},
                                           HaloCase{1360, 1020, true, false}, HaloCase{1360, 1020, false, false}),
                         [](const ::testing::TestParamInfo<HaloCase>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
                                    (info.param.vertical_line ? "_vertical" : "_horizontal");
                         });

TEST_F(GlowTest, ARemovedLineLeavesNoHalo) {
    Open(400, 300, 1);
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());
    Frame lit = Draw([&] {
        for (int i = 0; i < 5; ++i) core->DrawLine(50, 50 + 40 * i, 350, 60 + 40 * i, 0xFFFFFFFFu, 3);
    });
    EXPECT_EQ(lit.Brightest(), 255);
    Frame next = Draw([] {});
    Frame after = Draw([] {});
    EXPECT_EQ(next.Brightest(), 0);
    EXPECT_EQ(after.Brightest(), 0);
}

TEST_F(GlowTest, MisuseIsReportedAndTheFrameGoesOn) {
    Open(320, 240, 1);
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());
    testkit::ReportCapture reports;

    // The end of a frame that never began: reported, and the window untouched.
    core->Clear();
    core->DrawLine(20, 120, 300, 120, 0xFFFFFFFFu, 1);
    Effects_End();
    Frame unbegun = Show();
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0], Error_Text(effects_source, "void Effects_End()", 146,
                                           "Attempt to call Effects_End() when effects not yet active!"));
    EXPECT_EQ(unbegun.At(160, 120), 255);
    EXPECT_EQ(unbegun.At(160, 121), 0);

    // A second begin is reported; the first one's redirection stays, so the frame still glows.
    reports.lines.clear();
    Frame twice = Draw([&] {
        Effects_Begin();
        core->DrawLine(20, 120, 300, 120, 0xFFFFFFFFu, 1);
    });
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0], Error_Text(effects_source, "void Effects_Begin()", 131,
                                           "Attempt to call Effects_Begin() when effects already active!"));
    EXPECT_EQ(twice.At(160, 120), 255);
    EXPECT_GT(twice.At(160, 121), 20);
    EXPECT_FALSE(Effects_Active());
}

TEST_F(GlowTest, AFrameOpenedIsFinishedWhenTheGlowTurnsOffMeanwhile) {
    Open(320, 240, 1);
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());
    testkit::ReportCapture reports;
    Frame opened = Draw([&] {
        core->DrawLine(20, 120, 300, 120, 0xFFFFFFFFu, 1);
        config["glow"].AssignNumber(0);
    });
    EXPECT_FALSE(Effects_Active());
    EXPECT_TRUE(reports.lines.empty());
    // The frame reaches the window, halo and all.
    EXPECT_EQ(opened.At(160, 120), 255);
    EXPECT_GT(opened.At(160, 121), 20);

    // The next frames, without the glow, are drawn straight onto the window and shown.
    for (int y : {60, 180}) {
        Frame plain = Draw([&] { core->DrawLine(20, y, 300, y, 0xFFFFFFFFu, 1); });
        EXPECT_EQ(plain.At(160, y), 255) << y;
        EXPECT_EQ(plain.At(160, y + 1), 0) << y;
        EXPECT_EQ(plain.At(160, 120), 0) << y;
    }
    EXPECT_TRUE(reports.lines.empty());
}

TEST_F(GlowTest, ARestartWithoutAStopLeavesTheNewContextsNamesAlone) {
    Open(320, 240, 1);
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());
    core->Quit();
    ASSERT_TRUE(core->Init());

    // A picture of the new context, whose texture may carry a number the pass held before.
    std::vector<unsigned char> red(16 * 16 * 4, 255);
    for (size_t p = 0; p < red.size(); p += 4) red[p + 1] = red[p + 2] = 0;
    Vorpane::Video::Base::Sprite* sprite = core->NewSprite();
    sprite->LoadPixels(red.data(), 16, 16, 4);
    Effects_Init();
    EXPECT_TRUE(Effects_Ready());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    Frame f = Draw([&] {
        core->SetBlendMode(1);
        sprite->Draw(100, 100, 0, 1);
        core->SetBlendMode(2);
    });
    // Red as loaded: a texture deleted under the sprite would draw in its plain white tint.
    EXPECT_EQ(f.At(108, 108, 0), 255);
    EXPECT_EQ(f.At(108, 108, 1), 0);
    EXPECT_EQ(f.At(60, 60), 0);
    core->FreeSprite(sprite);
}

TEST_F(GlowTest, SurvivesAVideoRestartInTheMiddleOfAFrame) {
    Open(320, 240, 1);
    testkit::ReportCapture reports;
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());

    // What the video preferences do: stop the pass within the frame, restart the video at a new
    // size, start the pass again and reopen the frame.
    Effects_Begin();
    core->Clear();
    Effects_Quit();
    EXPECT_FALSE(Effects_Ready());
    EXPECT_TRUE(Effects_Active());
    core->Quit();
    core->settings["width"].AssignNumber(480);
    core->settings["height"].AssignNumber(360);
    ASSERT_TRUE(core->Init());
    Effects_Init();
    EXPECT_TRUE(Effects_Ready());
    EXPECT_FALSE(Effects_Active());
    Effects_Begin();
    core->Clear();
    core->SetBlendMode(2);
    core->DrawLine(400, 0, 400, 359, 0xFFFFFFFFu, 1);
    Effects_End();
    Frame f = Show();

    EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
    EXPECT_EQ(f.w, 480);
    // The line lands where it was drawn on the larger window, with its halo on both sides.
    EXPECT_EQ(f.At(400, 180), 255);
    EXPECT_GT(f.At(398, 180), 10);
    EXPECT_NEAR(f.At(398, 180), f.At(402, 180), 2);
    EXPECT_EQ(f.At(200, 180), 0);
}

// A viewport no longer the size of the targets (a window resized under the game): the frame is
// stretched over it through filtered reads, halo and all, and the state stays clean.
TEST_F(GlowTest, AViewportNoLongerTheTargetsSizeStillGlows) {
    Open(768, 768, 1);
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());
    testkit::ReportCapture reports;
    while (glGetError() != GL_NO_ERROR) {
    }
    glViewport(0, 0, 384, 384);
    Frame f = Draw([&] { core->DrawLine(0, 384, 767, 384, 0xFFFFFFFFu, 2); });
    glViewport(0, 0, 768, 768);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(reports.lines.empty());
    // The window's lower half holds the frame at half size: the line at its middle row, with a
    // halo of a few pixels on either side.
    int line = 0, above = 0, below = 0;
    for (int d = 1; d <= 6; ++d) {
        above += f.At(192, 576 - d) > 10;
        below += f.At(192, 576 + d) > 10;
    }
    for (int y = 570; y <= 582; ++y) line = std::max(line, f.At(192, y));
    EXPECT_GT(line, 200);
    EXPECT_GE(above, 2);
    EXPECT_GE(below, 2);
}

bool SavePng(const Frame& f, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(f.rgb.data()), f.w, f.h, 24, f.w * 3,
                                                        SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// A small arena of line art, once with the glow and once without. The halo lights the dark
// around every stroke and leaves the strokes themselves as they were drawn.
TEST_F(GlowTest, SceneGlowsAroundItsStrokes) {
    Open(480, 360, 1);
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());
    auto art = [&] {
        for (int x = 0; x < 480; x += 24) core->DrawLine(x, 0, x, 359, 0x1840A0FFu, 1);
        for (int y = 0; y < 360; y += 24) core->DrawLine(0, y, 479, y, 0x1840A0FFu, 1);
        core->DrawCircle(120, 180, 40, 0xFF60E0FFu, 2);
        core->DrawLine(240, 100, 300, 260, 0x60FF60FFu, 2);
        core->DrawLine(300, 260, 400, 140, 0x60FF60FFu, 2);
        core->DrawRect(330, 40, 440, 90, 0xFFC020FFu, 2);
    };
    Frame glow = Draw(art);
    config["glow"].AssignNumber(0);
    Frame plain = Draw(art);

    if (const char* dir = std::getenv(shots_variable)) {
        EXPECT_TRUE(SavePng(glow, std::string(dir) + "/glow_on.png"));
        EXPECT_TRUE(SavePng(plain, std::string(dir) + "/glow_off.png"));
    }

    long brighter = 0, darker = 0;
    for (size_t i = 0; i < glow.rgb.size(); ++i) {
        if (glow.rgb[i] > plain.rgb[i]) ++brighter;
        if (glow.rgb[i] < plain.rgb[i]) ++darker;
    }
    // The ends of wide lines fall on pixel edges, where a texture target and the window may break
    // the tie differently: a pixel or two per end, never a dimmed stroke.
    EXPECT_LE(darker, 4 * 3 * 2);
    EXPECT_GT(brighter, static_cast<long>(glow.rgb.size() / 4));
    // Between two grid lines, more than four taps from either, the dark stays dark.
    EXPECT_EQ(glow.At(12, 12, 2), plain.At(12, 12, 2));
    config["glow"].AssignNumber(1);
}

// The frame as the glow pass receives it: the line art drawn into an RGBA target of the window's
// size, read back with its alpha, the top row first.
class SceneTarget {
public:
    SceneTarget(int w, int h) : w(w), h(h) {
        Fetch(gen_framebuffers, "glGenFramebuffers");
        Fetch(delete_framebuffers, "glDeleteFramebuffers");
        Fetch(bind_framebuffer, "glBindFramebuffer");
        Fetch(framebuffer_texture, "glFramebufferTexture2D");
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        gen_framebuffers(1, &fbo);
    }
    ~SceneTarget() {
        delete_framebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
    }

    std::vector<unsigned char> Draw(Vorpane::Video::Base::Core& core, const std::function<void()>& art) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        bind_framebuffer(GL_FRAMEBUFFER, fbo);
        framebuffer_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glViewport(0, 0, w, h);
        core.Clear();
        core.SetBlendMode(2);
        art();
        std::vector<unsigned char> bottom_up(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
        bind_framebuffer(GL_FRAMEBUFFER, 0);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        std::vector<unsigned char> rgba(bottom_up.size());
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::memcpy(&rgba[static_cast<size_t>(y) * row], &bottom_up[static_cast<size_t>(h - 1 - y) * row], row);
        return rgba;
    }

private:
    template <typename T>
    static void Fetch(T& slot, const char* name) {
        slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    }
    int w, h;
    GLuint texture = 0, fbo = 0;
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture = nullptr;
};

// One channel of a picture, 0 to 1, the top row first.
struct Plane {
    int w = 0, h = 0;
    std::vector<double> v;
    double At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return v[static_cast<size_t>(y) * w + x];
    }
};

// The blur as it is meant, in double precision: nine taps blur_step apart (in texture
// coordinates) along one axis, each read between texels by linear interpolation, the edge texels
// standing for everything beyond the edge.
Plane Blur(const Plane& in, bool across) {
    Plane out{in.w, in.h, std::vector<double>(in.v.size())};
    const double step = blur_step * (across ? in.w : in.h);
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            double sum = 0;
            for (int i = 0; i < blur_taps; ++i) {
                const double at = (across ? x : y) + (i - blur_taps / 2) * step;
                const int whole = static_cast<int>(std::floor(at));
                const double part = at - whole;
                const double a = across ? in.At(whole, y) : in.At(x, whole);
                const double b = across ? in.At(whole + 1, y) : in.At(x, whole + 1);
                sum += blur_weights[i] * ((1 - part) * a + part * b);
            }
            out.v[static_cast<size_t>(y) * in.w + x] = sum;
        }
    }
    return out;
}

int Level(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

// What the window shows after the pass, worked out from the frame (RGBA, top row first): the
// frame blurred across and stored at 8 bits as the pass's target holds it, that blurred down,
// and the halo added to the frame as line art with its own alpha. RGB, top row first.
std::vector<unsigned char> Reference_Glow(const std::vector<unsigned char>& rgba, int w, int h) {
    Plane down[4];
    for (int c = 0; c < 4; ++c) {
        Plane frame{w, h, std::vector<double>(static_cast<size_t>(w) * h)};
        for (size_t i = 0; i < frame.v.size(); ++i) frame.v[i] = rgba[i * 4 + c] / 255.0;
        Plane across = Blur(frame, true);
        for (double& v : across.v) v = Level(v) / 255.0;
        down[c] = Blur(across, false);
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = static_cast<unsigned char>(Level(rgba[i * 4 + c] / 255.0 + down[c].v[i] * down[3].v[i]));
    return rgb;
}

struct GlowSize {
    int w, h;
};

void PrintTo(const GlowSize& s, std::ostream* out) { *out << s.w << "x" << s.h; }

class GlowPicture : public GlowTest, public ::testing::WithParamInterface<GlowSize> {};

// Against the blur worked out on the CPU. The pass reads whole texels where it can, and the
// rasteriser's filtered reads carry weights of a few bits; one level covers both, and the rounding
// of the halo's colour, squared in its alpha, where the two fall on either side of a half.
TEST_P(GlowPicture, WithinOneOfTheBlurWorkedOutExactly) {
    const int w = GetParam().w, h = GetParam().h;
    Open(w, h, 1);
    Effects_Init();
    ASSERT_TRUE(Effects_Ready());
    // Line art in every colour and brightness, translucent fills that leave the frame's alpha
    // below one, and strokes against the window's edges, where the blur clamps.
    auto art = [&] {
        unsigned state = 777;
        auto next = [&state](int range) {
            state = state * 214013u + 2531011u;
            return static_cast<int>((state >> 16) & 0x7fff) % range;
        };
        for (int x = 0; x < w; x += 32) core->DrawLine(x, 0, x, h - 1, 0x1840A0C0u, 1);
        for (int y = 0; y < h; y += 32) core->DrawLine(0, y, w - 1, y, 0x1840A0C0u, 1);
        for (int i = 0; i < 300; ++i) {
            short x = static_cast<short>(next(w)), y = static_cast<short>(next(h));
            Color c = (static_cast<Color>(next(256)) << 24) | (static_cast<Color>(next(256)) << 16) |
                      (static_cast<Color>(next(256)) << 8) | static_cast<Color>(64 + next(192));
            core->DrawLine(x, y, static_cast<short>(x + next(81) - 40), static_cast<short>(y + next(81) - 40), c,
                           static_cast<unsigned short>(1 + next(3)));
        }
        core->DrawLine(0, 0, static_cast<short>(w - 1), 0, 0xFFFFFFFFu, 2);
        core->DrawLine(static_cast<short>(w - 1), 0, static_cast<short>(w - 1), static_cast<short>(h - 1), 0xFF8000FFu,
                       2);
        core->SetBlendMode(1);
        core->DrawRect(static_cast<short>(w / 4), static_cast<short>(h / 4), static_cast<short>(w / 2),
                       static_cast<short>(h / 2), 0x80FF4060u, 0);
        core->DrawCircle(static_cast<short>(w * 3 / 4), static_cast<short>(h / 2), 60, 0x40C0FFA0u, 0);
        core->SetBlendMode(2);
    };
    Frame got = Draw(art);
    std::vector<unsigned char> want;
    {
        SceneTarget scene(w, h);
        want = Reference_Glow(scene.Draw(*core, art), w, h);
    }
    ASSERT_EQ(got.rgb.size(), want.size());
    int worst = 0;
    long halo = 0;
    for (size_t i = 0; i < got.rgb.size(); ++i) {
        worst = std::max(worst, std::abs(got.rgb[i] - want[i]));
        halo += want[i] > 0 && want[i] < 255;
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(halo, static_cast<long>(got.rgb.size() / 4));
}

// A width that is no multiple of the pass's eight-pixel fragments, too.
INSTANTIATE_TEST_SUITE_P(Windows, GlowPicture,
                         ::testing::Values(GlowSize{800, 600}, GlowSize{1360, 1020}, GlowSize{1366, 768}),
                         [](const ::testing::TestParamInfo<GlowSize>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Whether libvexa's dynamic symbols include one named like a GL function: such a global takes
// the place of libGL's own.
TEST(GlowSymbols, NoGLNamesExported) {
    std::string lib = testkit::Env("PELLDRIFT_BIN") + "/libvexa.so";
    ASSERT_EQ(access(lib.c_str(), R_OK), 0) << lib;
    std::string command = "nm -D --defined-only '" + lib + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    bool saw_core = false;
    std::vector<std::string> gl_names;
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (text.find("Effects_Init") != std::string::npos) saw_core = true;
        size_t name = text.find_last_of(' ');
        if (name == std::string::npos) continue;
        std::string symbol = text.substr(name + 1);
        if (symbol.size() > 2 && symbol.compare(0, 2, "gl") == 0 && std::isupper(static_cast<unsigned char>(symbol[2])))
            gl_names.push_back(symbol);
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_TRUE(saw_core) << "nm listed nothing of the core";
    EXPECT_TRUE(gl_names.empty()) << gl_names.front();
}

// Each driver runs in a child process of its own: Mesa reads its overrides once, when it loads.
struct Driver {
    const char* name;
    std::map<std::string, std::string> overrides; // what Mesa is told to take away
    const char* refusal;                          // the report expected, or null when the glow should work
};

const Driver drivers[] = {
    {"OldGL",
     {{"MESA_GL_VERSION_OVERRIDE", "1.5"}},
     "GPU does not support OpenGL >= 2.0, which is required for glow effects."},
    {"NoFramebuffers",
     {{"MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_object"}},
     "GPU does not support framebuffer objects, which are required for glow effects."},
    // An older driver with only the EXT names of the framebuffer functions.
    {"FramebuffersByEXTNamesOnly",
     {{"MESA_GL_VERSION_OVERRIDE", "2.1"}, {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_framebuffer_object"}},
     nullptr},
};

const char* const child_variable = "PELLDRIFT_GLOW_EXPECT";
// The child's variable when the glow should work: an empty one would not reach the child.
const char* const glow_works = "works";

void PrintTo(const Driver& d, std::ostream* os) { *os << d.name; }

class GlowDriver : public ::testing::TestWithParam<Driver> {};

TEST_P(GlowDriver, WorksOrTurnsTheGlowOffAndSaysWhy) {
    const Driver r = GetParam();
    std::map<std::string, std::string> env = r.overrides;
    env[child_variable] = r.refusal ? r.refusal : glow_works;
    std::string output;
    EXPECT_EQ(testkit::Run_Self("GlowDriverChild.Run", env, &output), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Mesa, GlowDriver, ::testing::ValuesIn(drivers),
                         [](const ::testing::TestParamInfo<Driver>& info) { return std::string(info.param.name); });

// The child's side of GlowDriver, in a process of its own with Mesa's overrides set.
void Glow_Driver_Child() {
    const char* expected = std::getenv(child_variable);
    ASSERT_NE(expected, nullptr);
    const bool refused = std::strcmp(expected, glow_works) != 0;
    config["glow"].AssignNumber(1);
    std::unique_ptr<Vorpane::Video::Base::Core> core = testkit::New_GL_Window(320, 240, "glow driver");
    ASSERT_TRUE(core->Init());
    testkit::EngineSwap swap(core.get(), nullptr, nullptr, nullptr);
    std::printf("GL_VERSION %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    testkit::ReportCapture reports;
    Effects_Init();
    if (refused) {
        ASSERT_EQ(reports.lines.size(), 1u);
        const std::string prefix = "Error:" + effects_source + ":void Effects_Init():";
        EXPECT_EQ(reports.lines[0].compare(0, prefix.size(), prefix), 0) << reports.lines[0];
        const std::string tail = std::string(":\t") + expected;
        ASSERT_GE(reports.lines[0].size(), tail.size());
        EXPECT_EQ(reports.lines[0].substr(reports.lines[0].size() - tail.size()), tail) << reports.lines[0];
        EXPECT_EQ(config["glow"].GetKind(), Vorpane::Config::Base::ConfigKey::Number);
        EXPECT_EQ(config["glow"].ToNumber(), 0);
        EXPECT_FALSE(Effects_Ready());
    } else {
        EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
        EXPECT_EQ(config["glow"].ToNumber(), 1);
        EXPECT_TRUE(Effects_Ready());
    }

    // Refused, the game goes on drawing straight to the window and the pass stays out of the way.
    Effects_Begin();
    core->Clear();
    core->SetBlendMode(2);
    core->DrawLine(10, 120, 310, 120, 0xFFFFFFFFu, 1);
    Effects_End();
    core->Loop();
    EXPECT_EQ(reports.lines.size(), refused ? 1u : 0u);
    unsigned char* pixels = core->ReadScreenPixels();
    ASSERT_NE(pixels, nullptr);
    auto at = [&](int y) { return static_cast<int>(pixels[(y * 320 + 160) * 3]); };
    EXPECT_EQ(at(120), 255);
    if (refused) {
        EXPECT_EQ(at(121), 0);
    } else {
        EXPECT_GT(at(121), 20);
        EXPECT_NEAR(at(119), at(121), 2);
    }
    EXPECT_EQ(at(20), 0);
    delete[] pixels;
    Effects_Quit();
    core->Quit();
    config.erase("glow");
}

const bool child_registered =
    testkit::Register_Child(child_variable, "GlowDriverChild", Glow_Driver_Child, __FILE__, __LINE__);

} // namespace
