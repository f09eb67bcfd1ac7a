// The scaled video layer against a recording engine core.
#include <gtest/gtest.h>

#include "scaled.h"
#include "support/recording.h"

using testkit::RecordingVideo;
using Vorpane::Video::Scaled::Core;

namespace {

// Sets the engine's width and height before building the Core, which reads them. engine is
// declared before layer, so it is built first and destroyed after the layer that points to it.
struct Layer {
    Layer(double w, double h) {
        engine.settings["width"].AssignNumber(w);
        engine.settings["height"].AssignNumber(h);
        layer.reset(new Core(&engine));
    }
    RecordingVideo engine;
    std::unique_ptr<Core> layer;
};

} // namespace

// Coordinates come in a 1360 by 1020 space and are multiplied by the smaller of width/1360 and
// height/1020, then truncated toward zero. At 1280x720 the factor is 720/1020, so 1813 gives 1279
// and radius 340 gives 240; at 800x600, -10 gives -5 and radius 1 gives 0.
TEST(ScaledLayer, LinesAndCirclesTable) {
    struct Case {
        double w, h;
        short x1, y1, x2, y2;
        short ex1, ey1, ex2, ey2;
        unsigned short radius, eradius;
    } cases[] = {
        {1360, 1020, 0, 0, 1360, 1020, 0, 0, 1360, 1020, 100, 100},
        {800, 600, 0, 0, 1360, 1020, 0, 0, 800, 600, 100, 58},
        {800, 600, -10, 10, 18, -18, -5, 5, 10, -10, 1, 0},
        {1280, 720, 1813, 680, 680, 1020, 1279, 480, 480, 720, 340, 240},
        {1280, 1024, 1360, 1020, 1275, 0, 1280, 960, 1200, 0, 100, 94},
    };
    for (const Case& c : cases) {
        Layer l(c.w, c.h);
        l.layer->DrawLine(c.x1, c.y1, c.x2, c.y2, 0x11223344, 3);
        l.layer->DrawRect(c.x1, c.y1, c.x2, c.y2, 0x55667788, 0);
        l.layer->DrawCircle(c.x1, c.y1, c.radius, 0x99aabbcc, 2);
        // The line and the rect carry their corners in args 0 to 3, so both are checked the same
        // way; the circle's radius is arg 2.
        ASSERT_EQ(l.engine.calls.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            const testkit::Call& call = l.engine.calls[i];
            EXPECT_EQ(call.args[0], c.ex1) << c.w << "x" << c.h << " " << call.op;
            EXPECT_EQ(call.args[1], c.ey1) << c.w << "x" << c.h << " " << call.op;
            EXPECT_EQ(call.args[2], c.ex2) << c.w << "x" << c.h << " " << call.op;
            EXPECT_EQ(call.args[3], c.ey2) << c.w << "x" << c.h << " " << call.op;
        }
        // Colours and line widths pass unchanged.
        EXPECT_EQ(l.engine.calls[0].args[4], 0x11223344);
        EXPECT_EQ(l.engine.calls[0].args[5], 3);
        EXPECT_EQ(l.engine.calls[1].args[5], 0);
        EXPECT_EQ(l.engine.calls[2].args[2], c.eradius) << c.w << "x" << c.h;
        EXPECT_EQ(l.engine.calls[2].args[4], 2);
    }
}

TEST(ScaledLayer, CoordinatesPastSixteenBitsAreClamped) {
    // A height of 4080 gives the factor 4, which is smaller than the width ratio. 10000 and 32767
    // scale past 32767 and are clamped there; negatives clamp at -32767, not at -32768.
    Layer l(32767 * 4, 1020 * 4); // s = 4
    l.layer->DrawLine(10000, -10000, 32767, -32768, 0, 1);
    const testkit::Call& c = l.engine.calls.at(0);
    EXPECT_EQ(c.args[0], 32767);
    EXPECT_EQ(c.args[1], -32767);
    EXPECT_EQ(c.args[2], 32767);
    EXPECT_EQ(c.args[3], -32767);
    // A radius of 40000 times 4 clamps at 65535, the top of the unsigned short range.
    l.layer->DrawCircle(0, 0, 40000, 0, 1);
    EXPECT_EQ(l.engine.calls.at(1).args[2], 65535);
}

// Each list is scaled on its own and keeps its own length, so 3 xs with 1 y pass through as 3 and
// 1; empty lists pass through empty.
TEST(ScaledLayer, ListsOfDifferentLengthsAreScaledOverTheirOwnLength) {
    Layer l(800, 600);
    std::vector<short> xs{1360, 680, 0};
    std::vector<short> ys{1020};
    l.layer->DrawLines(xs, ys, 0xffffffff, 1);
    l.layer->DrawPolyline(ys, xs, 0xffffffff, 1);
    l.layer->DrawPolygon({}, {}, 0xffffffff, 0);
    ASSERT_EQ(l.engine.calls.size(), 3u);
    EXPECT_EQ(l.engine.calls[0].xs, (std::vector<short>{800, 400, 0}));
    EXPECT_EQ(l.engine.calls[0].ys, (std::vector<short>{600}));
    EXPECT_EQ(l.engine.calls[1].xs, (std::vector<short>{600}));
    EXPECT_EQ(l.engine.calls[1].ys, (std::vector<short>{800, 400, 0}));
    EXPECT_TRUE(l.engine.calls[2].xs.empty());
}

// At 800x600 the point's position scales. DrawFigure scales its position and its size, 100 to
// 58.82, but not args 2 and 6, and the mark's 17 becomes 10.
TEST(ScaledLayer, TheOtherOperationsScaleTheirPositionsAndSizes) {
    Layer l(800, 600);
    l.layer->DrawPoint(1360, 1020, 7);
    l.layer->DrawFigure(680, 510, 5, 100.0f, 7, 2, 450);
    l.layer->DrawMark(680, 510, 17.0f, 1);
    const auto& c = l.engine.calls;
    EXPECT_EQ(c[0].args, (std::vector<double>{800, 600, 7}));
    EXPECT_EQ(c[1].args[0], 400);
    EXPECT_EQ(c[1].args[1], 300);
    EXPECT_EQ(c[1].args[2], 5);
    EXPECT_NEAR(c[1].args[3], 58.8235, 1e-3);
    EXPECT_EQ(c[1].args[6], 450);
    EXPECT_NEAR(c[2].args[2], 10.0, 1e-5);
}

// The layer reads its own settings at every draw, so changing them rescales the very next call.
TEST(ScaledLayer, ScaleFollowsTheSettingsAtEveryValue) {
    Layer l(1360, 1020);
    l.layer->DrawLine(1360, 0, 0, 0, 0, 1);
    l.layer->settings["width"].AssignNumber(800);
    l.layer->settings["height"].AssignNumber(600);
    l.layer->DrawLine(1360, 0, 0, 0, 0, 1);
    EXPECT_EQ(l.engine.calls[0].args[0], 1360);
    EXPECT_EQ(l.engine.calls[1].args[0], 800);
    // The engine's own copy is untouched until the layer hands it back at Quit.
    EXPECT_EQ(l.engine.settings["width"].ToNumber(), 1360);
    l.layer->Quit();
    EXPECT_EQ(l.engine.settings["width"].ToNumber(), 800);
    // Quit and Init are each forwarded to the engine exactly once.
    EXPECT_EQ(l.engine.Count("Quit"), 1u);
    l.layer->Init();
    EXPECT_EQ(l.engine.Count("Init"), 1u);
}

// Screen sizes are the engine's and are not scaled: the first is 1360 wide although the window is
// 800. The pixel buffer has the window's size and belongs to the caller, who frees it with
// delete[].
TEST(ScaledLayer, WindowSizesAndPixelsPassUnscaled) {
    Layer l(800, 600);
    auto sizes = l.layer->GetScreenSizes();
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].width, 1360);
    l.engine.canned_screen = true;
    l.engine.screen.assign(800 * 600 * 3, 9);
    unsigned char* p = l.layer->ReadScreenPixels();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[800 * 600 * 3 - 1], 9);
    delete[] p;
    l.layer->SetBlendMode(2);
    l.layer->Clear();
    EXPECT_EQ(l.engine.Named("SetBlendMode").at(0).args[0], 2);
    EXPECT_EQ(l.engine.Count("Clear"), 1u);
}

// Draw positions scale like coordinates, and each sprite scale argument is multiplied by the
// factor 800/1360. The sprite's size, the angle, the offset, the colour and the source rectangle
// pass unchanged.
TEST(ScaledLayer, SpriteDrawsAreScaledAndTheRestForwarded) {
    Layer l(800, 600);
    l.engine.sprite_sizes["ship.png"] = {64, 48};
    Vorpane::Video::Base::Sprite* s = l.layer->LoadSprite("ship.png");
    // The wrapper loads through one engine sprite; the engine's LoadSprite is never used.
    EXPECT_EQ(l.engine.Count("LoadSprite"), 0u);
    EXPECT_EQ(l.engine.Count("NewSprite"), 1u);
    EXPECT_EQ(s->GetWidth(), 64);
    EXPECT_EQ(s->GetHeight(), 48);
    s->SetOffset(-32, -24);
    s->SetColor(0xff0000ff);
    s->Draw(1360, 1020, 90.0f, 1.0f);
    s->DrawScaled(-10, 10, 45.0f, 2.0f, 0.5f);
    s->DrawPart(680, 0, 1, 2, 3, 4, 10.0f, 2.0f);
    s->DrawPartScaled(680, 0, 1, 2, 3, 4, 10.0f, 1.0f, 3.0f);
    auto draws = l.engine.Named("Sprite::Draw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], 800);
    EXPECT_EQ(draws[0].args[1], 600);
    EXPECT_EQ(draws[0].args[2], 90.0);
    EXPECT_NEAR(draws[0].args[3], 800.0 / 1360, 1e-6);
    auto scaled = l.engine.Named("Sprite::DrawScaled").at(0);
    EXPECT_EQ(scaled.args[0], -5);
    EXPECT_NEAR(scaled.args[3], 2 * 800.0 / 1360, 1e-6);
    EXPECT_NEAR(scaled.args[4], 0.5 * 800.0 / 1360, 1e-6);
    auto part = l.engine.Named("Sprite::DrawPart").at(0);
    EXPECT_EQ(part.args, (std::vector<double>{400, 0, 1, 2, 3, 4, 10.0, part.args[7]}));
    EXPECT_NEAR(part.args[7], 2 * 800.0 / 1360, 1e-6);
    auto partScaled = l.engine.Named("Sprite::DrawPartScaled").at(0);
    EXPECT_NEAR(partScaled.args[8], 3 * 800.0 / 1360, 1e-6);
    EXPECT_EQ(l.engine.Named("Sprite::SetOffset").at(0).args, (std::vector<double>{-32, -24}));
    EXPECT_EQ(l.engine.Named("Sprite::SetColor").at(0).args[0], 0xff0000ff);
}

// Freeing null makes no engine call. Each wrapper, whether it came from NewSprite or LoadSprite,
// releases exactly its one engine sprite.
TEST(ScaledLayer, FreeingAWrapperReleasesItsEngineSprite) {
    Layer l(800, 600);
    l.layer->FreeSprite(nullptr);
    EXPECT_EQ(l.engine.Count("FreeSprite"), 0u);
    std::vector<Vorpane::Video::Base::Sprite*> made;
    for (int i = 0; i < 5; ++i) made.push_back(i % 2 ? l.layer->NewSprite() : l.layer->LoadSprite("x.png"));
    EXPECT_EQ(l.engine.live_sprites, 5);
    for (auto* s : made) l.layer->FreeSprite(s);
    EXPECT_EQ(l.engine.live_sprites, 0);
    EXPECT_EQ(l.engine.Count("FreeSprite"), 5u);
}
