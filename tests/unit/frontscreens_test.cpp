// The start-up logo, the main and pause menus' backgrounds and the credits, on the recording
// engine: what each frame draws, how many frames run, and how they end.
#include <gtest/gtest.h>

#include "intro.h"
#include "launcher.h"
#include "support/menus.h"

namespace {

using testkit::Call;
using testkit::MenuTest;

// The logo's emblem lines of every frame: seven DrawLine calls a frame, in order.
std::vector<std::vector<Call>> Emblem_Frames(const testkit::RecordingVideo& video) {
    std::vector<std::vector<Call>> frames(1);
    for (const Call& c : video.calls) {
        if (c.op == "Loop") frames.emplace_back();
        if (c.op == "DrawLine") frames.back().push_back(c);
    }
    frames.pop_back();
    return frames;
}

std::vector<Call> Wordmark_Frames(const testkit::RecordingVideo& video) {
    std::vector<Call> frames;
    bool drawn = false;
    for (const Call& c : video.calls) {
        if (c.op == "DrawLines") {
            frames.push_back(c);
            drawn = true;
        }
        if (c.op == "Loop") {
            if (!drawn) frames.push_back(Call());
            drawn = false;
        }
    }
    return frames;
}

int Preload_Steps = 0;
bool Count_Preload(int step) {
    ++Preload_Steps;
    return step >= 4;
}

class Intro : public MenuTest {};

TEST_F(Intro, EmblemShrinksAndFadesInThenStays) {
    Intro_Play();
    auto frames = Emblem_Frames(engine.video);
    ASSERT_EQ(frames.size(), 151u);
    EXPECT_EQ(engine.video.Count("Loop"), 151u);
    EXPECT_EQ(grid_w, 1392);
    EXPECT_EQ(grid_h, 1052);
    for (auto& f : frames) ASSERT_EQ(f.size(), 7u);
    auto color = [](uint32_t a) { return double((0xAAFF00C0u & 0xFFFFFF00u) | a); };
    // Frame 0: corners at (680, 32), (0, 712), (1360, 712), (680, 1392).
    EXPECT_EQ(frames[0][0].args, (std::vector<double>{680, 32, 0, 712, color(0), 3}));
    EXPECT_EQ(frames[0][3].args, (std::vector<double>{680, 1392, 1360, 712, color(0), 3}));
    // From frame 30 on: 340 to 1020 across, the zig-zag through (624, 428) and (736, 316).
    EXPECT_EQ(frames[30][1].args, (std::vector<double>{680, 32, 1020, 372, color(192), 3}));
    EXPECT_EQ(frames[30][4].args, (std::vector<double>{680, 32, 624, 428, color(192), 3}));
    EXPECT_EQ(frames[30][5].args, (std::vector<double>{624, 428, 736, 316, color(192), 3}));
    EXPECT_EQ(frames[150][6].args, (std::vector<double>{680, 712, 736, 316, color(192), 3}));
    EXPECT_EQ(frames[29][0].args[4], color(185));

    const std::pair<int, int> radius[] = {{0, 680}, {10, 642}, {20, 529}, {29, 363}, {30, 340}, {150, 340}};
    for (auto& r : radius) EXPECT_EQ(Intro_Radius(r.first), r.second) << r.first;
    const std::pair<int, int> alpha[] = {{0, 0}, {1, 6}, {2, 12}, {29, 185}, {30, 192}, {150, 192}};
    for (auto& a : alpha) EXPECT_EQ(Intro_Alpha(a.first), a.second) << a.first;
}

TEST_F(Intro, WordmarkComesAndGoesGlyphByGlyph) {
    Intro_Play();
    auto frames = Wordmark_Frames(engine.video);
    ASSERT_EQ(frames.size(), 151u);
    std::vector<size_t> segments(intro_glyphs + 1, 0); // segments of the first k glyphs
    for (int i = 0; i < intro_glyphs; ++i) segments[i + 1] = segments[i] + Intro_Glyph(i).size();
    struct Case {
        int t;
        bool drawn;    // a DrawLines call at all (from frame 46 on, also empty)
        size_t points; // 2 per segment
    };
    const Case cases[] = {{45, false, 0},
                          {46, true, segments[1] * 2},
                          {47, true, segments[2] * 2},
                          {63, true, segments[10] * 2},
                          {64, true, segments[10] * 2},
                          {100, true, segments[10] * 2},
                          {117, true, (segments[10] - segments[9]) * 2},
                          {118, true, 0},
                          {150, true, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(!frames[c.t].op.empty(), c.drawn) << c.t;
        EXPECT_EQ(frames[c.t].xs.size(), c.points) << c.t;
    }
    // At scale 1 the row lies between 680 - 706 and 680 + 730, and 798 to 924 down.
    auto& full = frames[80];
    EXPECT_EQ(*std::min_element(full.xs.begin(), full.xs.end()), -26);
    EXPECT_LE(*std::max_element(full.xs.begin(), full.xs.end()), 1410);
    EXPECT_GT(*std::max_element(full.xs.begin(), full.xs.end()), 1360);
    EXPECT_EQ(*std::min_element(full.ys.begin(), full.ys.end()), 798);
    EXPECT_EQ(*std::max_element(full.ys.begin(), full.ys.end()), 924);
    for (int i = 0; i < intro_glyphs; ++i) EXPECT_GE(Intro_Glyph(i).size(), 2u) << i;
    EXPECT_TRUE(Intro_Glyph(10).empty());
}

TEST_F(Intro, ShrinksWithTheWindowAndStepsThePreloading) {
    Window(800, 600);
    obj_plugins["zz_counted"] = new ObjectKindEntry{"zz_counted", "t", nullptr, Count_Preload, nullptr};
    Object_Reset_Preload();
    Preload_Steps = 0;
    Intro_Play();
    auto frames = Emblem_Frames(engine.video);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0][0].args[1], 18); // top: trunc(0.588 · 64) / 2
    auto words = Wordmark_Frames(engine.video);
    EXPECT_EQ(*std::min_element(words[80].xs.begin(), words[80].xs.end()), 264); // 680 - 706 · 0.588
    EXPECT_EQ(Preload_Steps, 5);
    EXPECT_EQ(preload_state, 2);
    delete obj_plugins["zz_counted"];
    obj_plugins.erase("zz_counted");
}

TEST_F(Intro, AClosedWindowEndsItAtTheNextFrame) {
    engine.input.StopAt(engine.input.frame + 10);
    Intro_Play();
    EXPECT_EQ(engine.video.Count("Loop"), 10u);
}

class MainMenu : public MenuTest {};

TEST_F(MainMenu, BackgroundGridLinesAndLogo) {
    grid_w = 1360;
    grid_color = 0;
    engine.video.sprite_sizes[game_datadir + "/gfx/logo.png"] = {2048, 512};
    Main_Menu();
    EXPECT_EQ(engine.audio.Named("PlayMusic").at(0).text, "menu.ogg");
    EXPECT_EQ(engine.audio.music, "menu.ogg");
    EXPECT_EQ(grid_w, 1392);
    EXPECT_EQ(grid_h, 1052);
    EXPECT_EQ(grid_color, ui_blue);
    auto loads = engine.video.Named("LoadSprite");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, game_datadir + "/gfx/logo.png");
    auto draws = engine.video.Named("Sprite::Draw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<double>{136, -12, 0, 0.53125}));
    // The build line and the tagline; then the main list (48-unit glyphs from y 512).
    auto texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].top, 210);
    EXPECT_EQ(texts[1].top, 282);
    EXPECT_EQ(texts[0].height, 48);
    // The first burst came in the first frame.
    EXPECT_EQ(splash_list.size(), 40u);
    engine.video.Reset();
    for (int i = 0; i < 89; ++i) Main_Menu();
    EXPECT_EQ(engine.video.Count("LoadSprite"), 0u); // a logo that loaded stays
    EXPECT_EQ(engine.audio.Count("PlayMusic"), 90u);
    splash_list.clear();
}

TEST_F(MainMenu, OnAWideWindowTheTaglineStaysClearOfThePreviewBelowIt) {
    // The game selection's preview frame starts at y 400 under the same logo and tagline.
    engine.video.sprite_sizes[game_datadir + "/gfx/logo.png"] = {2048, 512};
    for (auto [w, h] : testkit::Window_Sizes()) {
        Window(w, h);
        engine.video.Reset();
        Main_Menu();
        const double vw = w * 1020.0 / h;
        auto texts = Texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_LT(texts[1].top + texts[1].height, 400 - 8) << w << "x" << h << ": the tagline";
        auto draws = engine.video.Named("Sprite::Draw");
        ASSERT_EQ(draws.size(), 1u);
        const double logo_width = 2048 * draws[0].args[3];
        EXPECT_LE(logo_width, vw * 0.8 + 1) << w << "x" << h;
        EXPECT_NEAR(draws[0].args[0] + logo_width / 2, vw / 2, 1) << w << "x" << h << ": centred";
    }
    splash_list.clear();
}

TEST_F(MainMenu, AMissingLogoIsTriedAgainWithoutPilingUpSprites) {
    engine.video.sprite_sizes[game_datadir + "/gfx/logo.png"] = {0, 0};
    for (int i = 0; i < 5; ++i) Main_Menu();
    EXPECT_EQ(engine.video.Count("LoadSprite"), 1u);
    EXPECT_EQ(engine.video.Count("Sprite::Load"), 5u); // the same sprite asked again each frame
    EXPECT_EQ(engine.video.Count("Sprite::Draw"), 0u);
    EXPECT_EQ(engine.video.live_sprites, 1);
    splash_list.clear();
}

TEST_F(MainMenu, PauseShowsTheSnapshotPixelForPixel) {
    Window(800, 600);
    paused = true;
    sprites["pause"] = engine.video.NewSprite();
    Pause_Menu();
    auto draws = engine.video.Named("Sprite::Draw");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], 0);
    EXPECT_FLOAT_EQ(draws[0].args[3], 1.0f / (600.0f / 1020.0f));
    EXPECT_EQ(Labels().at(0), "Resume Game");

    // After a video apply the snapshot is gone: the stars and the list only.
    sprites.clear();
    engine.video.Reset();
    Pause_Menu();
    EXPECT_EQ(engine.video.Count("Sprite::Draw"), 0u);
    EXPECT_EQ(sprites.count("pause"), 1u);
}

class Credits : public MenuTest {};

TEST_F(Credits, ScrollToTheEndThenPauseAndBackToTheMenu) {
    menu_index = 3;
    Do_Menu();
    EXPECT_EQ(menu_index, 0);
    EXPECT_EQ(engine.video.Count("Loop"), 2652u + 89u);
    EXPECT_EQ(engine.audio.Named("PlayMusic").at(0).text, "jump.ogg");
    EXPECT_EQ(engine.audio.Named("StopMusic").at(0).args[0], 1500);
    // The first frame: the title at y 1020, twice the glyph size, centred.
    std::vector<std::string> lines = Credits_Lines();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0].size(), 10u);
    // Every line is drawn by the font and fits the drawing space: at 4:3 (1360 units, glyphs of
    // 48 with the advance 60) and at 5:4 (1275 units, 45 and 56); the title is twice the size.
    for (size_t i = 0; i < lines.size(); ++i) {
        for (char c : lines[i]) EXPECT_TRUE(ui_drawable(c)) << lines[i];
        const int k = i == 0 ? 2 : 1, n = static_cast<int>(lines[i].size());
        EXPECT_LE(n * 60 * k - 12, 1360) << lines[i];
        EXPECT_LE(n * 56 * k - 11, 1275) << lines[i];
    }
}

TEST_F(Credits, LayoutOfTheFirstFrame) {
    Window(800, 600);
    engine.input.StopAt(engine.input.frame);
    menu_index = 3;
    Do_Menu();
    // The window closed before the first frame was shown: nothing more, and the index stays.
    EXPECT_EQ(menu_index, 3);
    EXPECT_EQ(engine.video.Count("Loop"), 0u);
    auto texts = Texts();
    // Stars and grid first; the credit lines are the last eighteen texts.
    ASSERT_GE(texts.size(), 18u);
    std::vector<Text> credits(texts.end() - 18, texts.end());
    // The sizes are drawing units, as at 1360 by 1020: g 48, L 72; the scroll starts at the
    // bottom edge of the drawing space, which the scaled layer puts on the window's.
    EXPECT_EQ(credits[0].top, 1020);
    EXPECT_EQ(credits[0].height, 96);
    EXPECT_EQ(credits[1].top, 1020 + 2 * 72);
    EXPECT_EQ(credits[17].top, 1020 + 21 * 72);
    EXPECT_EQ(credits[17].height, 48);
}

TEST_F(Credits, EveryLineStaysWithinTheWindowAtEverySize) {
    for (auto [w, h] : testkit::Window_Sizes()) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        Window(w, h);
        const double W = w * 1020.0 / h;
        engine.video.Reset();
        menu_index = 3;
        engine.input.Press("keyboard.escape", engine.input.frame + 1);
        Do_Menu();
        ASSERT_EQ(menu_index, 0) << where;
        // Frame by frame: every line inside the view across, none touching another.
        std::vector<std::vector<Box>> frames(1);
        std::vector<Box> all = Boxes();
        size_t at = 0;
        for (const testkit::Call& c : engine.video.calls) {
            if (c.op == "Loop") frames.emplace_back();
            if (c.op == "DrawLines" && (static_cast<uint32_t>(c.args[0]) >> 8) == (ui_green >> 8) && !c.xs.empty())
                frames.back().push_back(all.at(at++));
        }
        size_t lines = 0;
        for (size_t f = 0; f < frames.size(); ++f) {
            const auto& boxes = frames[f];
            lines += boxes.size();
            testkit::Expect_Readable(boxes, W, where + ", frame " + std::to_string(f), false);
        }
        EXPECT_GT(lines, 18u) << where;
        // The title comes in from the bottom edge of the view.
        ASSERT_FALSE(frames[0].empty()) << where;
        EXPECT_GE(frames[0][0].y0, 1000) << where;
    }
}

TEST_F(Credits, TheBackKeySpeedsUpTheRest) {
    menu_index = 3;
    engine.input.Press("keyboard.escape", engine.input.frame + 101);
    engine.input.Press("keyboard.escape", engine.input.frame + 300);
    Do_Menu();
    // 101 frames at 1 (the press comes with the 101st engine Loop), then 20 a frame from 919
    // until past -1632; the second press changes nothing.
    EXPECT_EQ(engine.video.Count("Loop"), 101u + 128u + 89u);
    EXPECT_EQ(menu_index, 0);
}

} // namespace
