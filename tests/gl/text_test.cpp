// The vector font drawn through the OpenGL video core and read back: strokes land on the glyph
// geometry and the box's inside stays dark.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/vexa.h"
#include "support/gl_window.h"
#include "support/recording.h"

namespace {

constexpr int window_w = 320;
constexpr int window_h = 240;

} // namespace

TEST(TextGL, GlyphStrokesLandOnTheirGeometry) {
    std::unique_ptr<Vorpane::Video::Base::Core> core = testkit::New_GL_Window(window_w, window_h, "text test");
    ASSERT_TRUE(core->Init());
    {
        testkit::EngineSwap swap(core.get(), nullptr, nullptr, nullptr);
        core->Clear();
        // H in a 64 box at (40, 40), and on the next line (64 + 16 lower) an underscore.
        ui_linetext("H\n_", 40, 40, 64, 64, 3, 0xFFFFFFFFu);
        core->Loop();
    }
    unsigned char* pixels = core->ReadScreenPixels();
    core->Quit();
    ASSERT_NE(pixels, nullptr);
    std::vector<unsigned char> frame(pixels, pixels + window_w * window_h * 3);
    delete[] pixels;
    auto lit = [&](int x, int y) {
        const unsigned char* p = &frame[(static_cast<size_t>(y) * window_w + x) * 3];
        return p[0] > 128 && p[1] > 128 && p[2] > 128;
    };
    struct Probe {
        const char* what;
        int x, y;
        bool lit;
    } probes[] = {
        {"left upright", 40, 56, true},
        {"left upright, low", 40, 100, true},
        {"right upright", 104, 60, true},
        {"right upright, low", 104, 98, true},
        {"bar", 72, 72, true},
        {"bar, right half", 92, 72, true},
        {"underscore", 72, 184, true},
        {"underscore, left", 48, 184, true},
        {"inside, above the bar", 72, 52, false},
        {"inside, below the bar", 72, 92, false},
        {"between the lines", 72, 150, false},
        {"left of the glyph", 30, 72, false},
        {"right of the glyph", 114, 72, false},
        {"below the underscore", 72, 194, false},
    };
    for (const Probe& p : probes) EXPECT_EQ(lit(p.x, p.y), p.lit) << p.what << " at " << p.x << ", " << p.y;
}
