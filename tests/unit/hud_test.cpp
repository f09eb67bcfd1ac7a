// The HUD against the recording video core: icon and text places, the atlas loaded once, the
// layout kept from the first call, and a HUD without a usable atlas.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/hud.h"
#include "game/vexa.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

std::string AtlasPath() { return Game_GFXDir("icons.png", false); }

void SetWindow(testkit::RecordingVideo& video, double w, double h) {
    video.settings["width"].AssignNumber(w);
    video.settings["height"].AssignNumber(h);
}

// The layout is fixed by the first call of the run; every test here expects it made at the
// design size, whatever order the tests run in.
class FirstCallAtDesignSize : public ::testing::Environment {
public:
    void SetUp() override {
        testkit::TestEngine engine;
        SetWindow(engine.video, 1360, 1020);
        UI_HUD();
        sprites.clear();
    }
};

const ::testing::Environment* const first_call = ::testing::AddGlobalTestEnvironment(new FirstCallAtDesignSize);

struct Icon {
    int x, y, top; // top: 0 for a life, the cell width for a bomb
    bool operator==(const Icon& o) const { return x == o.x && y == o.y && top == o.top; }
};

std::ostream& operator<<(std::ostream& out, const Icon& i) {
    return out << "(" << i.x << ", " << i.y << (i.top ? ", bomb)" : ", life)");
}

struct Text {
    std::vector<short> xs, ys;
    bool operator==(const Text& o) const { return xs == o.xs && ys == o.ys; }
};

std::ostream& operator<<(std::ostream& out, const Text& t) {
    out << t.xs.size() << " points";
    if (!t.xs.empty()) out << " from (" << t.xs[0] << ", " << t.ys[0] << ")";
    return out;
}

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        sprites.clear();
        SetWindow(engine.video, 1360, 1020);
        engine.video.sprite_sizes[AtlasPath()] = {48, 96};
        lives = 3;
        bombs = 2;
        total_score = 0;
    }
    void TearDown() override {
        // The sprites belong to this test's recording core.
        sprites.clear();
    }

    // The icons drawn, with the source rectangle and scale every icon must have.
    std::vector<Icon> Icons(int cell, float scale) {
        std::vector<Icon> icons;
        for (const testkit::Call& c : engine.video.Named("Sprite::DrawPart")) {
            int top = static_cast<int>(c.args[3]);
            EXPECT_EQ(c.args[2], 0);
            EXPECT_EQ(c.args[4], cell);
            EXPECT_EQ(c.args[5], top ? cell : cell - 1) << "the life cell is one row short";
            EXPECT_EQ(c.args[6], 0) << "angle";
            EXPECT_FLOAT_EQ(static_cast<float>(c.args[7]), scale);
            icons.push_back({static_cast<int>(c.args[0]), static_cast<int>(c.args[1]), top});
        }
        return icons;
    }

    std::vector<Text> Texts() {
        std::vector<Text> texts;
        for (const testkit::Call& c : engine.video.Named("DrawLines")) {
            EXPECT_EQ(c.args[0], ui_green);
            EXPECT_EQ(c.args[1], 2);
            texts.push_back({c.xs, c.ys});
        }
        return texts;
    }

    // What ui_linetext draws for this text and box, taken from a second recording core.
    static Text TextAt(const std::string& text, short x, short y, short w, short h) {
        testkit::RecordingVideo video;
        testkit::EngineSwap swap(&video, nullptr, nullptr, nullptr);
        ui_linetext(text, x, y, w, h, 2, ui_green);
        return {video.calls.at(0).xs, video.calls.at(0).ys};
    }

    std::vector<Icon> Frame(int cell = 48, float scale = 1) {
        engine.video.Reset();
        UI_HUD();
        return Icons(cell, scale);
    }

    testkit::TestEngine engine;
};

} // namespace

TEST_F(HudTest, PlacesAtTheDesignSize) {
    struct Case {
        const char* what;
        int lives, bombs, score;
        std::vector<Icon> icons;
        std::vector<Text> texts;
    } cases[] = {
        {"three lives, two bombs",
         3,
         2,
         0,
         {{620, 16, 0}, {571, 16, 0}, {522, 16, 0}, {692, 16, 48}, {741, 16, 48}},
         {TextAt("Score:", 16, 16, 24, 24), TextAt("0", 16, 52, 48, 48)}},
        {"four lives: one icon and the number to its left",
         4,
         2,
         75,
         {{620, 16, 0}, {692, 16, 48}, {741, 16, 48}},
         {TextAt("4", 560, 16, 48, 48), TextAt("Score:", 16, 16, 24, 24), TextAt("75", 16, 52, 48, 48)}},
        {"twelve lives, five bombs",
         12,
         5,
         1,
         {{620, 16, 0}, {692, 16, 48}},
         {TextAt("12", 560, 16, 48, 48), TextAt("5", 752, 16, 48, 48), TextAt("Score:", 16, 16, 24, 24),
          TextAt("1", 16, 52, 48, 48)}},
        // Three is the most drawn as icons; one more turns both rows into an icon and a number.
        {"three of each: three icons each",
         3,
         3,
         0,
         {{620, 16, 0}, {571, 16, 0}, {522, 16, 0}, {692, 16, 48}, {741, 16, 48}, {790, 16, 48}},
         {TextAt("Score:", 16, 16, 24, 24), TextAt("0", 16, 52, 48, 48)}},
        {"four of each: an icon and a number each",
         4,
         4,
         0,
         {{620, 16, 0}, {692, 16, 48}},
         {TextAt("4", 560, 16, 48, 48), TextAt("4", 752, 16, 48, 48), TextAt("Score:", 16, 16, 24, 24),
          TextAt("0", 16, 52, 48, 48)}},
        {"none left, negative score",
         0,
         0,
         -1234,
         {},
         {TextAt("Score:", 16, 16, 24, 24), TextAt("-1234", 16, 52, 48, 48)}},
        {"negative counts draw nothing",
         -2,
         -100,
         0,
         {},
         {TextAt("Score:", 16, 16, 24, 24), TextAt("0", 16, 52, 48, 48)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lives = static_cast<int8_t>(c.lives);
        bombs = static_cast<int8_t>(c.bombs);
        total_score = c.score;
        EXPECT_EQ(Frame(), c.icons);
        EXPECT_EQ(Texts(), c.texts);
    }
}

TEST_F(HudTest, TheMinusSignIsTheOutlinedBar) {
    total_score = -7;
    Frame();
    std::vector<Text> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    // Four segments of the bar, then the 7.
    Text bar = TextAt("-", 16, 52, 48, 48);
    ASSERT_EQ(bar.xs.size(), 8u);
    EXPECT_EQ(std::vector<short>(texts[1].xs.begin(), texts[1].xs.begin() + 8), bar.xs);
}

TEST_F(HudTest, LoadsTheAtlasOnceUntilTheTableIsEmptied) {
    Frame();
    Frame();
    std::vector<testkit::Call> loads = engine.video.Named("LoadSprite");
    EXPECT_EQ(engine.video.made.size(), 1u);
    ASSERT_TRUE(sprites.count("icons"));
    EXPECT_EQ(sprites["icons"]->name, AtlasPath());
    // A video restart frees every sprite and empties the table; the next frame loads again.
    engine.video.FreeSprite(sprites["icons"]);
    sprites.clear();
    engine.video.Reset();
    UI_HUD();
    loads = engine.video.Named("LoadSprite");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, AtlasPath());
    EXPECT_EQ(Icons(48, 1).size(), 5u);
}

TEST_F(HudTest, LayoutStaysFromTheFirstCallWhileTheViewWidthFollows) {
    // 1280 by 720 would give 34-unit icons; the first call was made at the design size.
    SetWindow(engine.video, 1280, 720);
    lives = 5;
    bombs = 1;
    total_score = 9;
    // The view is 1813.33 units wide: its centre is 906.67.
    EXPECT_EQ(Frame(), (std::vector<Icon>{{846, 16, 0}, {918, 16, 48}}));
    EXPECT_EQ(Texts(), (std::vector<Text>{TextAt("5", 786, 16, 48, 48), TextAt("Score:", 16, 16, 24, 24),
                                          TextAt("9", 16, 52, 48, 48)}));
}

TEST_F(HudTest, AnAtlasOfAnotherSizeIsScaledToTheIconSize) {
    engine.video.sprite_sizes[AtlasPath()] = {64, 128};
    lives = 2;
    bombs = 2;
    // Centre 680: lives from 680 - 80, stepping 65; bombs from 680 + 16.
    EXPECT_EQ(Frame(64, 0.75f), (std::vector<Icon>{{600, 16, 0}, {535, 16, 0}, {696, 16, 64}, {761, 16, 64}}));
}

TEST_F(HudTest, WithoutAUsableAtlasOnlyTheTextsAreDrawn) {
    // A missing file gives an empty sprite (0 by 0).
    engine.video.sprite_sizes[AtlasPath()] = {0, 0};
    lives = 3;
    bombs = 5;
    total_score = 40;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(Frame().empty());
        // The number keeps the place it has beside an atlas drawn at icon size.
        EXPECT_EQ(Texts(), (std::vector<Text>{TextAt("5", 752, 16, 48, 48), TextAt("Score:", 16, 16, 24, 24),
                                              TextAt("40", 16, 52, 48, 48)}));
    }
    EXPECT_EQ(engine.video.made.size(), 1u) << "the failed load is not retried every frame";
    // Once the table is emptied (a video restart), the next frame tries again.
    engine.video.sprite_sizes[AtlasPath()] = {48, 96};
    sprites.clear();
    EXPECT_EQ(Frame().size(), 4u);
    EXPECT_EQ(engine.video.made.size(), 2u);
}

namespace {

// A video core whose sprite loading yields nothing at all.
class NoSprites : public testkit::RecordingVideo {
public:
    Vorpane::Video::Base::Sprite* LoadSprite(std::string path) override {
        testkit::Call c;
        c.op = "LoadSprite";
        c.text = path;
        calls.push_back(c);
        return nullptr;
    }
};

} // namespace

TEST_F(HudTest, ANullAtlasIsRememberedToo) {
    NoSprites video;
    SetWindow(video, 1360, 1020);
    testkit::EngineSwap swap(&video, nullptr, nullptr, nullptr);
    lives = 2;
    bombs = 2;
    for (int frame = 0; frame < 3; ++frame) UI_HUD();
    EXPECT_EQ(video.Count("LoadSprite"), 1u);
    EXPECT_EQ(video.Count("DrawLines"), 6u);
    sprites.clear();
    UI_HUD();
    EXPECT_EQ(video.Count("LoadSprite"), 2u);
}

TEST(HudAtlas, TheGeneratedAtlasFitsTheLayout) {
    std::string path = testkit::Env("PELLDRIFT_BIN") + "/gfx/icons.png";
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << path;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    // Drawn at 48 units on the design-size window: one atlas pixel per unit there.
    EXPECT_EQ(s->w, 48);
    EXPECT_EQ(s->h, 96);
    auto alpha = [s](int x, int y) { return static_cast<uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
    auto strongest = [&](int y0, int y1) {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < s->w; ++x) best = std::max(best, static_cast<int>(alpha(x, y)));
        return best;
    };
    EXPECT_GT(strongest(0, 47), 200) << "a life icon in the top cell";
    EXPECT_EQ(strongest(47, 48), 0) << "the row the HUD leaves out of the life cell is clear";
    EXPECT_GT(strongest(48, 96), 200) << "a bomb icon in the bottom cell";
    SDL_FreeSurface(s);
}
