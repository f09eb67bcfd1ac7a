// The animated grid drawn on the engine's OpenGL context at scale 1 and read back: thin lines one
// pixel wide, walls three, in the grid colour, and the GL state left as it was found.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/grid_local.h"
#include "game/vexa.h"
#include "support/gl_window.h"
#include "support/recording.h"

namespace {

constexpr int window_w = 1360;
constexpr int window_h = 1020;

struct Frame {
    std::vector<unsigned char> bytes;
    const unsigned char* At(int x, int y) const { return &bytes[(static_cast<size_t>(y) * window_w + x) * 3]; }
    // The grid colour below is a pure green.
    // Green: the thin lines' pure green, or the walls' green lifted toward white.
    bool Lit(int x, int y) const { return At(x, y)[1] > 200 && At(x, y)[0] < 160 && At(x, y)[2] < 160; }
    bool Dark(int x, int y) const { return At(x, y)[0] < 24 && At(x, y)[1] < 24 && At(x, y)[2] < 24; }
};

TEST(GridRender, ThinLinesAndWallsAtScaleOne) {
    std::unique_ptr<Vorpane::Video::Base::Core> core = testkit::New_GL_Window(window_w, window_h, "grid test");
    ASSERT_TRUE(core->Init());
    testkit::EngineSwap swap(core.get(), nullptr, nullptr, nullptr);

    grid_w = 1360;
    grid_h = 1020;
    camera_rxmin = camera_rymin = 0;
    grid_color = 0x00FF00FFu;
    Grid_Init();
    // An inner wall along row 20 (y 320) over columns 10 to 30 (x 160 to 480).
    for (int c = 10; c <= 30; ++c) (*grid)(c, 20, flags) = static_cast<short>((*grid)(c, 20, flags) | GRID_FIXED);

    core->Clear();
    // A sprite's state left behind: a black texture bound and enabled, replacing the colour. The
    // grid must be drawn untextured and leave all of it as it was.
    GLuint black = 0;
    const unsigned char texel[4] = {0, 0, 0, 255};
    glGenTextures(1, &black);
    glBindTexture(GL_TEXTURE_2D, black);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glLineWidth(5.0f);
    while (glGetError() != GL_NO_ERROR) {
    }

    Grid_Render();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_REPLACE);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &black);
    glLineWidth(1.0f);

    core->Loop();
    unsigned char* pixels = core->ReadScreenPixels();
    ASSERT_NE(pixels, nullptr);
    Frame f;
    f.bytes.assign(pixels, pixels + static_cast<size_t>(window_w) * window_h * 3);
    delete[] pixels;

    // Sample between the grid lines of the other direction (cell middles at 16 k + 8).
    for (int y = 200; y <= 700; y += 100) {
        const int mid = y / 16 * 16 + 8;
        SCOPED_TRACE(testing::Message() << "y " << mid);
        // A thin column at x 32: exactly one pixel wide.
        EXPECT_TRUE(f.Lit(32, mid));
        EXPECT_TRUE(f.Dark(31, mid));
        EXPECT_TRUE(f.Dark(33, mid));
        // The left border wall at x 16: three wide, centred.
        EXPECT_TRUE(f.Lit(15, mid) && f.Lit(16, mid) && f.Lit(17, mid));
        EXPECT_TRUE(f.Dark(14, mid));
        EXPECT_TRUE(f.Dark(18, mid));
    }
    for (int x : {168, 248, 472}) {
        SCOPED_TRACE(testing::Message() << "wall x " << x);
        EXPECT_TRUE(f.Lit(x, 319) && f.Lit(x, 320) && f.Lit(x, 321));
        EXPECT_TRUE(f.Dark(x, 318));
        EXPECT_TRUE(f.Dark(x, 322));
    }
    for (int x : {504, 600, 1000}) {
        SCOPED_TRACE(testing::Message() << "thin row x " << x);
        EXPECT_TRUE(f.Lit(x, 320));
        EXPECT_TRUE(f.Dark(x, 319));
        EXPECT_TRUE(f.Dark(x, 321));
    }
    // Whole lines without gaps, from border to border.
    int gaps = 0;
    for (int y = 18; y <= 1006; ++y) gaps += !f.Lit(32, y);
    for (int x = 18; x <= 1358; ++x) gaps += !f.Lit(x, 32);
    EXPECT_EQ(gaps, 0);
    // Nothing beyond the border: the void ring is not drawn.
    EXPECT_TRUE(f.Dark(8, 500));
    EXPECT_TRUE(f.Dark(500, 8));

    delete grid;
    grid = nullptr;
    core->Quit();
}

} // namespace
