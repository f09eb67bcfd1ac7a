// The grid and the particles each go to GL in as few calls as they can; these draw a busy frame
// both ways on a real context and read it back: the few calls must light exactly the pixels of
// one plain draw per batch.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "game/grid_local.h"
#include "game/splash_local.h"
#include "game/ui.h"
#include "game/vexa.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/recording.h"

namespace {

class BatchedDraws : public ::testing::Test {
protected:
    void Open(int w, int h) {
        this->w = w;
        this->h = h;
        core = testkit::New_GL_Window(w, h, "batched draws test");
        ASSERT_TRUE(core->Init());
        swap = std::make_unique<testkit::EngineSwap>(core.get(), nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        splash_list.clear();
        delete grid;
        grid = nullptr;
        camera_rxmin = camera_rymin = 0;
        swap.reset();
        if (core) core->Quit();
    }

    // One frame as the game draws it: cleared, additive blending, then the art.
    template <typename Art>
    std::vector<unsigned char> Shot(Art art) {
        core->Clear();
        core->SetBlendMode(2);
        art();
        return testkit::Shoot_Rgb(*core, w, h);
    }

    // Every byte alike, and enough of them lit for the comparison to mean something.
    static void ExpectSame(const std::vector<unsigned char>& batched, const std::vector<unsigned char>& plain,
                           size_t min_lit) {
        ASSERT_EQ(batched.size(), plain.size());
        size_t lit = 0, differ = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            lit += plain[i] != 0;
            differ += batched[i] != plain[i];
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(lit, min_lit) << "the frame holds hardly anything";
    }

    static void Color(Vorpane::Video::Base::Color c) {
        glColor4ub(static_cast<GLubyte>(c >> 24), static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8),
                   static_cast<GLubyte>(c));
    }

    int w = 0, h = 0;
    std::unique_ptr<Vorpane::Video::Base::Core> core;
    std::unique_ptr<testkit::EngineSwap> swap;
};

TEST_F(BatchedDraws, GridLinesLightThePixelsOfADrawPerBatch) {
    Open(1360, 1020);
    grid_w = 1360;
    grid_h = 1020;
    camera_rxmin = 37;
    camera_rymin = -21;
    grid_color = 0x60C0FF80u;
    Grid_Init();
    // Walls of several lengths, so that the thick segments and the thin strips interleave.
    for (int c = 10; c <= 30; ++c) (*grid)(c, 20, flags) = static_cast<short>((*grid)(c, 20, flags) | GRID_FIXED);
    for (int r = 5; r <= 40; ++r) (*grid)(50, r, flags) = static_cast<short>((*grid)(50, r, flags) | GRID_FIXED);
    // Rippled, so the strips bend at many nodes and cross each other.
    for (int k = 0; k < 12; ++k) Grid_Move(static_cast<short>(90 + k * 101), static_cast<short>(70 + k * 77), 0, 0, 60);
    for (int f = 0; f < 25; ++f) Grid_Update();

    const std::vector<unsigned char> batched = Shot([] { Grid_Render(); });
    const std::vector<unsigned char> plain = Shot([] {
        GridLines lines;
        Grid_Build_Lines(lines, Grid_Scale());
        std::vector<GLfloat> centres;
        for (size_t p = 0; p < lines.xs.size(); ++p) {
            centres.push_back(static_cast<GLfloat>(lines.xs[p] + 0.5));
            centres.push_back(static_cast<GLfloat>(lines.ys[p] + 0.5));
        }
        glDisable(GL_TEXTURE_2D);
        for (const GridLines::Batch& b : lines.batches) {
            Color(b.kind == GridLines::Strip ? lines.color : lines.wall_color);
            glLineWidth(b.width);
            glBegin(b.kind == GridLines::Strip ? GL_LINE_STRIP : GL_LINES);
            for (uint32_t v = b.first; v < b.first + b.count; ++v) glVertex2f(centres[2 * v], centres[2 * v + 1]);
            glEnd();
        }
        glLineWidth(1);
    });
    ExpectSame(batched, plain, plain.size() / 40);
}

TEST_F(BatchedDraws, ParticlesLightThePixelsOfADrawPerColour) {
    // Not the design size: the streaks land between pixels.
    Open(800, 600);
    camera_rxmin = 120;
    camera_rymin = 90;
    game_srand(31);
    const Vorpane::Video::Base::Color colours[] = {0xFF4020FFu, 0x40C0FFFFu, 0xFFFF40C0u, 0x80FF80FFu};
    // Bursts that overlap, of several colours and ages, so the list holds many colour runs.
    for (int f = 0; f < 40; ++f) {
        Splash_Create(30, 300 + (f * 37) % 700, 250 + (f * 53) % 500, colours[f % 4]);
        Splash_Advance();
    }
    ASSERT_GT(splash_list.size(), 600u);
    const std::list<splash> before = splash_list;

    const std::vector<unsigned char> batched = Shot([] { Splash_Draw(); });
    splash_list = before;
    const std::vector<unsigned char> plain = Shot([] {
        Splash_Advance();
        SplashGeometry g;
        Splash_Build(splash_list, static_cast<float>(ui_scale()), camera_rxmin, camera_rymin, g);
        ASSERT_GT(g.batches.size(), 20u);
        glDisable(GL_TEXTURE_2D);
        glLineWidth(2);
        for (const SplashGeometry::Batch& b : g.batches) {
            Color(b.color);
            glBegin(GL_LINES);
            for (size_t v = b.first; v < b.first + b.count; ++v) glVertex2d(g.xy[2 * v], g.xy[2 * v + 1]);
            glEnd();
        }
        glLineWidth(1);
    });
    ExpectSame(batched, plain, 2000);

    // The colour left current is the last one drawn, as after a draw per colour.
    GLfloat current[4] = {0, 0, 0, 0};
    splash_list = before;
    Splash_Draw();
    glGetFloatv(GL_CURRENT_COLOR, current);
    const Vorpane::Video::Base::Color last = splash_list.back().color;
    EXPECT_FLOAT_EQ(current[3], static_cast<float>(last & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(current[0], static_cast<float>(last >> 24) / 255.0f);
}

} // namespace
