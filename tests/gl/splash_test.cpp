// Splash particles drawn on a real OpenGL context, read back and compared with their streaks.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "game/splash.h"
#include "game/state.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/recording.h"

namespace {

// Half the design size: the scale is 0.5.
constexpr int window_w = 680;
constexpr int window_h = 510;
constexpr GLenum texture_rectangle = 0x84F5;

class SplashGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        core = testkit::New_GL_Window(window_w, window_h, "splash test");
        ASSERT_TRUE(core->Init());
        swap = std::make_unique<testkit::EngineSwap>(core.get(), nullptr, nullptr, nullptr);
        core->Clear();
        splash_list.clear();
        saved_rx = camera_rxmin;
        saved_ry = camera_rymin;
    }
    void TearDown() override {
        splash_list.clear();
        camera_rxmin = saved_rx;
        camera_rymin = saved_ry;
        swap.reset();
        if (core) core->Quit();
    }

    // The frame before the swap: top row first, 3 bytes a pixel.
    std::vector<unsigned char> Shot() { return testkit::Shoot_Rgb(*core, window_w, window_h); }
    static std::array<int, 3> At(const std::vector<unsigned char>& f, int x, int y) {
        if (x < 0 || y < 0 || x >= window_w || y >= window_h || f.empty()) return {0, 0, 0};
        const unsigned char* p = &f[(static_cast<size_t>(y) * window_w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    static bool Lit(const std::vector<unsigned char>& f, int x, int y) {
        auto c = At(f, x, y);
        return c[0] > 100 || c[1] > 100 || c[2] > 100;
    }
    // Lit pixels within d of (x, y) across the given axis.
    static bool LitNear(const std::vector<unsigned char>& f, int x, int y, bool across_y, int d = 2) {
        for (int k = -d; k <= d; ++k)
            if (Lit(f, across_y ? x : x + k, across_y ? y + k : y)) return true;
        return false;
    }

    // A pixel within 2 of (x, y) across the axis that is bright in channel ch and dark in the others.
    static bool HueNear(const std::vector<unsigned char>& f, int x, int y, bool across_y, int ch) {
        for (int k = -2; k <= 2; ++k) {
            auto c = At(f, across_y ? x : x + k, across_y ? y + k : y);
            bool others_dark = true;
            for (int o = 0; o < 3; ++o) others_dark &= o == ch || c[o] < 60;
            if (c[ch] > 200 && others_dark) return true;
        }
        return false;
    }

    static splash* Streak(double x, double y, double tx, double ty, Vorpane::Video::Base::Color c, uint32_t life) {
        splash* p = Splash_Create(x, y, c);
        p->vx = p->vy = 0;
        p->tailX = tx;
        p->tailY = ty;
        p->life = life;
        return p;
    }

    std::unique_ptr<Vorpane::Video::Base::Core> core;
    std::unique_ptr<testkit::EngineSwap> swap;
    int16_t saved_rx = 0, saved_ry = 0;
};

TEST_F(SplashGLTest, StreaksLandWhereTheCameraAndScalePutThem) {
    camera_rxmin = 100;
    camera_rymin = 50;
    Streak(400, 200, 100, 0, 0xFF0000FFu, 1000); // window x 125..175 at y 75
    Streak(800, 600, 0, 80, 0x00FF00FFu, 1000);  // window x 350, y 255..295
    Streak(1000, 300, 60, 0, 0xFF0000FFu, 1000); // second red: same batch colour after the sort
    Streak(300, 800, 80, 0, 0xFFFFFFFFu, 1);     // dies in this frame: never drawn

    GLdouble projection[16], modelview[16], projection_after[16], modelview_after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    Splash_Draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(texture_rectangle));
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_after);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview_after);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(projection_after[n], projection[n]);
        EXPECT_EQ(modelview_after[n], modelview[n]);
    }
    EXPECT_EQ(splash_list.size(), 3u);

    std::vector<unsigned char> f = Shot();
    ASSERT_FALSE(f.empty());
    for (int x = 128; x <= 172; x += 4) EXPECT_TRUE(HueNear(f, x, 75, true, 0)) << "red streak at x " << x;
    for (int y = 258; y <= 292; y += 4) EXPECT_TRUE(HueNear(f, 350, y, false, 1)) << "green streak at y " << y;
    for (int x = 437; x <= 463; x += 4) EXPECT_TRUE(HueNear(f, x, 125, true, 0)) << "second red at x " << x;
    // Nothing past the ends, and nothing of the dead particle near (100, 375).
    EXPECT_FALSE(LitNear(f, 120, 75, true, 3));
    EXPECT_FALSE(LitNear(f, 180, 75, true, 3));
    EXPECT_FALSE(LitNear(f, 350, 250, false, 3));
    EXPECT_FALSE(LitNear(f, 350, 300, false, 3));
    int lit = 0, lit_dead = 0;
    for (int y = 0; y < window_h; ++y)
        for (int x = 0; x < window_w; ++x) {
            lit += Lit(f, x, y);
            if (x >= 70 && x <= 130 && y >= 365 && y <= 385) lit_dead += Lit(f, x, y);
        }
    EXPECT_EQ(lit_dead, 0);
    // Three streaks of 50, 40 and 30 px at width 2, give or take their ends.
    EXPECT_GT(lit, 2 * (50 + 40 + 30) - 30);
    EXPECT_LT(lit, 2 * (50 + 40 + 30) + 60);
}

TEST_F(SplashGLTest, NoParticlesTouchNoGLState) {
    Streak(300, 300, 10, 0, 0xFFFFFFFFu, 1); // retired before anything would be drawn
    glEnable(GL_TEXTURE_2D);
    glLineWidth(5.0f);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    Splash_Draw();
    Splash_Draw();
    EXPECT_TRUE(splash_list.empty());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat width = 0, colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(width, 5.0f);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
