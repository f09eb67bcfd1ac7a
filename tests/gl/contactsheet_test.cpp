// Every kind's sprite in every quality folder drawn through the real OpenGL core at 0, 45 and 90
// degrees, the way the kinds draw them (centred, line-art blending). The sheet is saved under the
// build folder (screenshots/contactsheet.png) to be looked at, and checked for what would show
// wrong in a game: a missing picture, one off its centre, a heading that does not point where
// the ship flies, a symmetric figure that jumps when its angle wraps.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/gl_window.h"
#include "support/reports.h"

namespace {

using Vorpane::Video::Base::Core;
using Vorpane::Video::Base::Sprite;

const char* const looks[] = {"low", "med", "high", "glow"};
const float angles[] = {0, 45, 90};

struct Entry {
    const char* file;
    int fold;          // 0: not symmetric under a quarter turn
    bool heading;      // drawn turned to where it moves, so its art points up
    bool wide = false; // its wings reach wider than its nose reaches ahead, as its body does
};

const Entry sheet_sprites[] = {
    {"player.png", 0, true, true}, {"player_shield.png", 4, false}, {"cursor.png", 4, false},
    {"bullet.png", 0, true},       {"button.png", 4, false},        {"pinwheel.png", 4, false},
    {"diamond.png", 4, false},     {"dodger.png", 0, false},        {"quark.png", 4, false},
    {"proton.png", 0, false},      {"spinner.png", 4, false},       {"splitter.png", 0, false},
    {"splitter2.png", 0, false},   {"asteroid1.png", 0, false},     {"asteroid2.png", 0, false},
    {"asteroid3.png", 0, false},   {"snake.png", 0, false},         {"snake2.png", 4, false},
    {"turret.png", 0, true},       {"bomb.png", 4, false},          {"vortex.png", 0, false},
};
constexpr int sheet_count = sizeof(sheet_sprites) / sizeof(sheet_sprites[0]);
constexpr int cell = 72;
constexpr int W = sheet_count * cell;
constexpr int H = 4 * 3 * cell;

struct Sheet {
    std::vector<unsigned char> rgb;
    int Level(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
        return std::max({p[0], p[1], p[2]});
    }
};

// Brightness-weighted centre of a cell, relative to the cell's centre, and the total light.
struct Light {
    double x = 0, y = 0, total = 0;
};

Light CellLight(const Sheet& s, int column, int row) {
    Light l;
    for (int y = row * cell; y < (row + 1) * cell; ++y)
        for (int x = column * cell; x < (column + 1) * cell; ++x) {
            int v = s.Level(x, y);
            l.total += v;
            l.x += v * (x + 0.5 - (column + 0.5) * cell);
            l.y += v * (y + 0.5 - (row + 0.5) * cell);
        }
    if (l.total > 0) {
        l.x /= l.total;
        l.y /= l.total;
    }
    return l;
}

// How far the lit part of a cell reaches from the cell's centre: up, down, left, right.
struct Reach {
    int up = 0, down = 0, left = 0, right = 0;
};

Reach CellReach(const Sheet& s, int column, int row) {
    Reach r;
    const int cx = column * cell + cell / 2, cy = row * cell + cell / 2;
    for (int y = row * cell; y < (row + 1) * cell; ++y)
        for (int x = column * cell; x < (column + 1) * cell; ++x) {
            if (s.Level(x, y) < 64) continue;
            r.up = std::max(r.up, cy - y);
            r.down = std::max(r.down, y - cy);
            r.left = std::max(r.left, cx - x);
            r.right = std::max(r.right, x - cx);
        }
    return r;
}

// Mean difference of two cells, relative to their mean brightness.
double CellDifference(const Sheet& s, int column, int row_a, int row_b) {
    double diff = 0, sum = 0;
    for (int y = 0; y < cell; ++y)
        for (int x = column * cell; x < (column + 1) * cell; ++x) {
            int a = s.Level(x, row_a * cell + y), b = s.Level(x, row_b * cell + y);
            diff += std::abs(a - b);
            sum += a + b;
        }
    return sum > 0 ? 2 * diff / sum : 1;
}

int Row(int look, int angle) { return look * 3 + angle; }

class ContactSheet : public testing::Test {
protected:
    static void SetUpTestSuite() {
        core = testkit::New_GL_Window(W, H, "contact sheet");
        ready = core->Init();
        if (!ready) return;
        const std::string bin = testkit::Env("PELLDRIFT_BIN", ".");
        core->Clear();
        core->SetBlendMode(2);
        for (int l = 0; l < 4; ++l)
            for (int i = 0; i < sheet_count; ++i) {
                Sprite* sprite = core->LoadSprite(bin + "/gfx/" + looks[l] + "/" + sheet_sprites[i].file);
                sizes[l][i] = {sprite->GetWidth(), sprite->GetHeight()};
                sprite->SetOffset(-sprite->GetWidth() / 2, -sprite->GetHeight() / 2);
                for (int a = 0; a < 3; ++a)
                    sprite->Draw(i * cell + cell / 2, Row(l, a) * cell + cell / 2, angles[a], 1.0f);
                core->FreeSprite(sprite);
            }
        core->Loop();
        unsigned char* pixels = core->ReadScreenPixels();
        if (pixels) {
            sheet.rgb.assign(pixels, pixels + static_cast<size_t>(W) * H * 3);
            delete[] pixels;
        }
        std::string dir = bin + "/../screenshots";
        std::filesystem::create_directories(dir);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(sheet.rgb.data(), W, H, 24, W * 3, SDL_PIXELFORMAT_RGB24);
        if (s) {
            IMG_SavePNG(s, (dir + "/contactsheet.png").c_str());
            SDL_FreeSurface(s);
        }
    }
    static void TearDownTestSuite() {
        if (core) core->Quit();
        core.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(ready);
        ASSERT_EQ(sheet.rgb.size(), static_cast<size_t>(W) * H * 3);
    }

    static std::unique_ptr<Core> core;
    static bool ready;
    static Sheet sheet;
    static std::pair<int, int> sizes[4][sheet_count];
};
std::unique_ptr<Core> ContactSheet::core;
bool ContactSheet::ready = false;
Sheet ContactSheet::sheet;
std::pair<int, int> ContactSheet::sizes[4][sheet_count];

} // namespace

TEST_F(ContactSheet, EveryPictureShowsCentredAndTheSameSizeInEveryLook) {
    for (int i = 0; i < sheet_count; ++i) {
        SCOPED_TRACE(sheet_sprites[i].file);
        for (int l = 0; l < 4; ++l) {
            EXPECT_GT(sizes[l][i].first, 0) << looks[l];
            EXPECT_EQ(sizes[l][i], sizes[0][i]) << looks[l];
            for (int a = 0; a < 3; ++a) {
                Light light = CellLight(sheet, i, Row(l, a));
                EXPECT_GT(light.total, 255 * 20.0) << looks[l] << " at " << angles[a] << " is nearly dark";
                if (sheet_sprites[i].heading) continue;
                EXPECT_LT(std::hypot(light.x, light.y), 4.0) << looks[l] << " at " << angles[a] << " is off its centre";
            }
        }
    }
}

// The nose is the part that reaches farthest from the centre: up as drawn, left a quarter turn on.
TEST_F(ContactSheet, HeadingArtPointsWhereTheAngleTurnsIt) {
    for (int i = 0; i < sheet_count; ++i) {
        if (!sheet_sprites[i].heading) continue;
        SCOPED_TRACE(sheet_sprites[i].file);
        for (int l = 0; l < 4; ++l) {
            Reach up = CellReach(sheet, i, Row(l, 0));
            Reach left = CellReach(sheet, i, Row(l, 2));
            // The nose leads the tail always, and the sides too unless the body is wider than long.
            const bool wide = sheet_sprites[i].wide;
            EXPECT_GT(up.up, std::max(up.down, wide ? 0 : std::max(up.left, up.right))) << looks[l] << " at 0 degrees";
            EXPECT_NEAR(up.left, up.right, 1) << looks[l] << " at 0 degrees";
            EXPECT_GT(left.left, std::max(left.right, wide ? 0 : std::max(left.up, left.down)))
                << looks[l] << " at 90 degrees";
            EXPECT_NEAR(left.up, left.down, 1) << looks[l] << " at 90 degrees";
        }
    }
}

TEST_F(ContactSheet, FourFoldFiguresLookTheSameAQuarterTurnOn) {
    for (int i = 0; i < sheet_count; ++i) {
        if (sheet_sprites[i].fold != 4) continue;
        SCOPED_TRACE(sheet_sprites[i].file);
        for (int l = 0; l < 4; ++l) EXPECT_LT(CellDifference(sheet, i, Row(l, 0), Row(l, 2)), 0.08) << looks[l];
    }
}
