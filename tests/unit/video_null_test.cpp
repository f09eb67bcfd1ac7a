// The null video back end: starts without a display, draws nothing, and still hands out a
// frame and sprites that code can use as it would the real ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vorpane/backends.h"

namespace {

using Vorpane::Video::Base::Core;
using Vorpane::Video::Base::Sprite;

// A frame size to request from the null back end and whether it should then hand back a frame.
struct FrameCase {
    double width, height;
    bool frame;
};

// Zero, negative and too-large sizes expect no frame. The rest expect 3 bytes per pixel at the
// truncated size, all zero, even after a white rectangle is drawn.
TEST(NullVideo, FrameIsBlackAndOfTheSettingsSize) {
    const FrameCase cases[] = {
        {320, 240, true}, {1.9, 3.5, true}, {0, 240, false}, {320, -1, false}, {1e12, 10, false},
    };
    std::unique_ptr<Core> core(Vorpane::Backends::NewNullVideo());
    ASSERT_TRUE(core->Init());
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        core->settings["width"].AssignNumber(c.width);
        core->settings["height"].AssignNumber(c.height);
        core->Clear();
        core->DrawRect(0, 0, 10, 10, 0xFFFFFFFF, 0);
        core->Loop();
        unsigned char* p = core->ReadScreenPixels();
        EXPECT_EQ(p != nullptr, c.frame);
        if (!p) continue;
        // Each side is truncated to int first, so 1.9 by 3.5 reads 1 * 3 * 3 = 9 bytes.
        size_t n = static_cast<size_t>(static_cast<int>(c.width)) * static_cast<int>(c.height) * 3;
        size_t lit = 0;
        for (size_t i = 0; i < n; ++i) lit += p[i] != 0;
        EXPECT_EQ(lit, 0u);
        // The caller owns the returned array and frees it with delete[].
        delete[] p;
    }
    core->Quit();
}

TEST(NullVideo, SpritesAreEmptyButKeepTheirName) {
    std::unique_ptr<Core> core(Vorpane::Backends::NewNullVideo());
    ASSERT_TRUE(core->Init());
    Sprite* s = core->LoadSprite("gfx/ship.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "gfx/ship.png");
    EXPECT_EQ(s->GetWidth(), 0);
    EXPECT_EQ(s->GetHeight(), 0);
    // None of these calls may crash on an empty sprite, and LoadPart renames it to the sheet's
    // path.
    s->SetOffset(-5, -5);
    s->Draw(10, 10, 90, 2);
    s->LoadPart("gfx/sheet.png", 0, 0, 8, 8);
    EXPECT_EQ(s->name, "gfx/sheet.png");
    core->FreeSprite(s);
    // FreeSprite must accept nullptr without effect.
    core->FreeSprite(nullptr);

    Sprite* blank = core->NewSprite();
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->name.empty());
    EXPECT_EQ(blank->GetWidth(), 0);
    core->FreeSprite(blank);
    // The null back end offers no screen sizes.
    EXPECT_TRUE(core->GetScreenSizes().empty());
}

} // namespace
