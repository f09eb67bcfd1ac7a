// Every screen of the front end on the real OpenGL core at 1360 by 1020, driven through the
// launcher's own frame with scripted keys: the logo, the main menu, the game selection with a
// preview, the preferences, the key capture, the high scores, the credits with the glow on and
// the pause. Each picture is saved under the build folder (screenshots/) to be looked at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>

#include "game/effects_local.h"
#include "game/menu_local.h"
#include "game/vexa.h"
#include "launcher.h"
#include "scaled.h"
#include "support/defaults.h"
#include "support/gl_window.h"
#include "support/menus.h"
#include "support/picture.h"
#include "support/recording.h"
#include "support/reports.h"
#include "vorpane/backends.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 1360, H = 1020;

// The window-sized picture, measured by rectangles.
struct Picture : testkit::Picture {
    // Pixels brighter than the threshold inside the rectangle [x0, x1) by [y0, y1).
    int Lit(int x0, int y0, int x1, int y1, int threshold = 90) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                size_t p = (static_cast<size_t>(y) * width + x) * 3;
                if (p + 2 < rgb.size() && rgb[p] + rgb[p + 1] + rgb[p + 2] > threshold) ++n;
            }
        return n;
    }
    // Mostly green: the menus' colour (170, 255, 0).
    int Green(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                size_t p = (static_cast<size_t>(y) * width + x) * 3;
                if (p + 2 < rgb.size() && rgb[p + 1] > 150 && rgb[p + 2] < 90 && rgb[p] < rgb[p + 1]) ++n;
            }
        return n;
    }
};

// A stand-in preview for a mode whose picture is not installed: a frame of lines in the game's
// colours, 640 by 480.
void Write_Preview(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
    for (int i = 0; i < 640; i += 32) {
        SDL_Rect v{i, 0, 1, 480};
        SDL_FillRect(s, &v, SDL_MapRGBA(s->format, 0, 85, 255, 255));
    }
    for (int j = 0; j < 480; j += 32) {
        SDL_Rect h{0, j, 640, 1};
        SDL_FillRect(s, &h, SDL_MapRGBA(s->format, 0, 85, 255, 255));
    }
    SDL_Rect ship{300, 220, 40, 40};
    SDL_FillRect(s, &ship, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

class IdleMode : public rulesets::base {
public:
    void init() override {}
    void main() override {}
};
rulesets::base* Idle_Create() { return new IdleMode; }

const char* const mode_ids[] = {"asteroids", "chainreaction", "default", "maze", "physics", "survival"};

class Screens : public testing::Test {
protected:
    /// The window the screens are drawn on, in pixels.
    virtual std::pair<int, int> Size() const { return {W, H}; }

    void SetUp() override {
        std::tie(width, height) = Size();
        testkit::Menu_Reset_State();
        // An installation of our own: the installed pictures, and a stand-in for a missing preview.
        const std::string bin = testkit::Env("PELLDRIFT_BIN", ".");
        std::error_code ec;
        fs::create_directories(install / "gfx/rulesets", ec);
        for (const auto& e : fs::directory_iterator(bin + "/gfx", ec))
            if (e.path().filename() != "rulesets")
                fs::create_symlink(e.path(), install / ("gfx/" + e.path().filename().string()), ec);
        for (const char* id : mode_ids) {
            const std::string name = std::string(id) + ".png";
            if (fs::exists(bin + "/gfx/rulesets/" + name))
                fs::copy_file(bin + "/gfx/rulesets/" + name, install / ("gfx/rulesets/" + name), ec);
            else
                Write_Preview(install / ("gfx/rulesets/" + name));
        }
        saved_datadir = game_datadir;
        game_datadir = install.path();

        video = testkit::New_GL_Window(width, height, "screens test", 2);
        ASSERT_TRUE(video->Init());
        layer.reset(new Vorpane::Video::Scaled::Core(video.get()));
        store.reset(Vorpane::Backends::NewMemoryConfig());
        store->Init();
        swap.reset(new testkit::EngineSwap(layer.get(), &audio, &input, store.get()));

        saved_plugins = rs_plugins;
        rs_plugins.clear();
        for (const char* id : mode_ids) {
            std::string title = id;
            title[0] = static_cast<char>(title[0] - 'a' + 'A');
            entries.push_back(new RulesetEntry{id, title, "Waves of drifting shapes\nin a ringing grid", Idle_Create});
            rs_plugins[id] = entries.back();
        }
        for (auto& b : testkit::default_bindings) controls[0][b.first].AssignString(b.second);
        controls[0]["aim_mode"].AssignNumber(0);
        config["grid_mode"].AssignNumber(1);
        config["splash"].AssignNumber(2);
        config["glow"].AssignNumber(0);
        config["musicvol"].AssignNumber(50);
        config["soundvol"].AssignNumber(50);
        layer->SetBlendMode(2);
        Stars_Init();
        in_main = true;
        in_game = false;
        paused = false;
    }

    void TearDown() override {
        if (in_game) Game_Over();
        in_game = false;
        paused = false;
        Effects_Quit();
        Stars_Quit();
        for (auto& s : sprites) layer->FreeSprite(s.second);
        sprites.clear();
        splash_list.clear();
        scores.clear();
        testkit::Menu_Reset_State();
        config.clear();
        controls[0].clear();
        for (RulesetEntry* e : entries) delete e;
        rs_plugins = saved_plugins;
        in_main = true;
        game_datadir = saved_datadir;
        swap.reset();
        layer.reset();
        video->Quit();
        store->Quit();
    }

    Picture Read() {
        Picture p;
        p.width = width;
        p.height = height;
        unsigned char* pixels = game.videoCore->ReadScreenPixels();
        if (pixels) {
            p.rgb.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
            delete[] pixels;
        }
        return p;
    }
    // Frames of the launcher's own loop, the keys going down in the first of them.
    Picture Frames(int n, std::initializer_list<const char*> keys = {}) {
        for (const char* k : keys) input.Press(k, input.frame + 1);
        for (int i = 0; i < n; ++i) Launcher_Frame();
        return Read();
    }
    void Glow_On() {
        config["glow"].AssignNumber(1);
        Effects_Init();
        ASSERT_EQ(config["glow"].ToNumber(), 1) << "the glow pass should be available on this display";
    }

    int width = W, height = H;
    testkit::TempDir install;
    testkit::RecordingAudio audio;
    testkit::ScriptedInput input;
    std::unique_ptr<Vorpane::Video::Base::Core> video;
    std::unique_ptr<Vorpane::Video::Scaled::Core> layer;
    std::unique_ptr<Vorpane::Config::Base::Core> store;
    std::unique_ptr<testkit::EngineSwap> swap;
    std::map<std::string, RulesetEntry*> saved_plugins;
    std::vector<RulesetEntry*> entries;
    std::string saved_datadir;
};

} // namespace

TEST_F(Screens, LogoAndMainMenu) {
    // The logo's 81st frame: the emblem in place and the whole wordmark.
    input.StopAt(input.frame + 81);
    Intro_Play();
    Picture logo = Read();
    testkit::Save_Screenshot(logo, "screen-logo.png");
    EXPECT_GT(logo.Green(330, 20, 1030, 720), 2000) << "the emblem";
    EXPECT_GT(logo.Green(0, 790, W, 930), 2000) << "the wordmark";

    input.StopAt(1 << 30);
    grid_w = to_short(W * 1020.0 / H);
    Picture menu = Frames(40);
    testkit::Save_Screenshot(menu, "screen-main-menu.png");
    EXPECT_GT(menu.Green(400, 500, 960, 780), 2000) << "the four items";
    EXPECT_GT(menu.Green(0, 190, W, 340), 2000) << "the build line and the tagline";
    if (fs::exists(game_datadir + "/gfx/logo.png")) {
        EXPECT_GT(menu.Lit(136, 0, 1224, 190), 2000) << "the logo";
    }
}

TEST_F(Screens, GameSelectionWithAPreview) {
    Frames(2);
    Picture p = Frames(20, {"keyboard.return"}); // Play Game
    ASSERT_EQ(menu_index, 1);
    testkit::Save_Screenshot(p, "screen-game-selection.png");
    EXPECT_GT(p.Lit(701, 401, 1339, 879), 5000) << "the preview inside its frame";
    EXPECT_GT(p.Green(0, 440, 680, 840), 1500) << "the wheel of titles";
    EXPECT_GT(p.Lit(700, 895, 1360, 960, 60), 300) << "the description, at half strength";
}

TEST_F(Screens, PreferencesAndKeyCapture) {
    Frames(2);
    Frames(1, {"keyboard.down"});
    Frames(2, {"keyboard.return"}); // Preferences
    Frames(1, {"keyboard.down"});
    Picture video_screen = Frames(20, {"keyboard.return"}); // Video
    ASSERT_EQ(menu_index, 21);
    testkit::Save_Screenshot(video_screen, "screen-preferences-video.png");
    EXPECT_GT(video_screen.Green(100, 500, 680, 1000), 3000) << "the labels, ending at the middle";
    EXPECT_GT(video_screen.Green(700, 500, 1300, 1000), 1500) << "the options, right of it";

    Frames(1, {"keyboard.escape"});
    Frames(1, {"keyboard.down"});
    Frames(1, {"keyboard.down"});
    Frames(2, {"keyboard.return"}); // Controls
    Frames(2, {"keyboard.return"}); // Movement
    Picture binding = Frames(10);
    testkit::Save_Screenshot(binding, "screen-preferences-movement.png");
    Picture capture = Frames(20, {"keyboard.return"}); // Move Up
    ASSERT_EQ(menu_index, 2200);
    testkit::Save_Screenshot(capture, "screen-key-capture.png");
    EXPECT_GT(capture.Green(300, 500, 1060, 560), 1000) << "Enter a Key";
    Frames(2, {"keyboard.i"});
    EXPECT_EQ(controls[0]["move.0"].ToString(), "keyboard.i");
    EXPECT_EQ(menu_index, 222);
}

TEST_F(Screens, HighScores) {
    config["ruleset"].AssignString("default");
    Highscores_Update("default", "ORBIT", 48200);
    Highscores_Update("default", "VEX", 31050);
    Highscores_Update("default", "KITE", 9990);
    total_score = 12000;
    Menu_Goto(5);
    input.Press("keyboard.n", input.frame + 2);
    input.Press("keyboard.o", input.frame + 3);
    input.Press("keyboard.v", input.frame + 4);
    input.Press("keyboard.a", input.frame + 5);
    Picture entry = Frames(10);
    testkit::Save_Screenshot(entry, "screen-name-entry.png");
    EXPECT_GT(entry.Green(300, 670, 1060, 780), 2000) << "the typed name, twice the size";
    Picture table = Frames(10, {"keyboard.return"});
    ASSERT_EQ(menu_index, 51);
    testkit::Save_Screenshot(table, "screen-high-scores.png");
    EXPECT_GT(table.Green(0, 580, 680, 880), 3000) << "five rows";
    EXPECT_GT(table.Lit(678, 540, 683, 990), 400) << "the divider";
    EXPECT_EQ(Highscores_Get("default")[2], (std::pair<std::string, uint32_t>{"nova", 12000}));
}

TEST_F(Screens, CreditsWithTheGlowOn) {
    Glow_On();
    // Sped up by the back key, stopped in the middle of the scroll.
    input.Press("keyboard.escape", input.frame + 2);
    input.StopAt(input.frame + 24);
    menu_index = 3;
    Launcher_Frame();
    EXPECT_EQ(menu_index, 3);
    Picture p = Read();
    testkit::Save_Screenshot(p, "screen-credits-glow.png");
    EXPECT_GT(p.Green(0, 0, W, H), 5000) << "the credit lines reach the window through the glow";
}

TEST_F(Screens, PauseOverTheGame) {
    config["ruleset"].AssignString("default");
    in_game = true;
    Frames(30);
    input.Press("keyboard.escape", input.frame + 1);
    Picture p = Frames(12);
    ASSERT_TRUE(paused);
    testkit::Save_Screenshot(p, "screen-pause.png");
    EXPECT_GT(p.Green(400, 500, 960, 880), 2000) << "the five items of the pause list";
    EXPECT_GT(p.Lit(0, 0, W, H, 30), 20000) << "the dimmed game underneath";

    // Quit Game: the table of the mode, then the main menu at full music volume.
    Frames(1, {"keyboard.down"});
    // A key goes down with one frame's engine Loop and acts in the next; Quit Game then needs a
    // frame to end the game and one for the table to see that the score does not enter.
    Frames(4, {"keyboard.return"});
    EXPECT_FALSE(in_game);
    EXPECT_FALSE(paused);
    EXPECT_EQ(menu_index, 51);
    EXPECT_EQ(audio.Named("SetMusicVolume").back().args[0], 50);
}

TEST_F(Screens, SwitchingTheGlowOffMidFrameLeavesTheMenuOnTheWindow) {
    Glow_On();
    Menu_Goto(21);
    Frames(3);
    menu_items[5].current = 0; // Glow Effect: Off
    for (int i = 0; i < 6; ++i) Frames(2, {"keyboard.down"});
    ASSERT_EQ(menu_selection, 6);
    Frames(3, {"keyboard.return"}); // Back, the apply step, then the preferences list
    EXPECT_EQ(config["glow"].ToNumber(), 0);
    Picture p = Frames(10);
    EXPECT_EQ(menu_index, 2);
    EXPECT_GT(p.Green(300, 500, 1060, 780), 2000) << "the preferences list is drawn on the window";
}

TEST_F(Screens, AMissingPictureIsReportedOnceHoweverOftenOneSpriteTriesIt) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) Frames(1);
    Vorpane::Video::Base::Sprite* tried = layer->LoadSprite(install / "gfx/nothing-here.png");
    for (int i = 0; i < 3; ++i) tried->Load(install / "gfx/nothing-here.png");
    // Another sprite, or the same one after another file, is told again.
    Vorpane::Video::Base::Sprite* other = layer->LoadSprite(install / "gfx/nothing-here.png");
    tried->Load(install / "gfx/elsewhere.png");
    tried->Load(install / "gfx/nothing-here.png");
    const std::string err = testing::internal::GetCapturedStderr();
    layer->FreeSprite(tried);
    layer->FreeSprite(other);
    auto reports = [&err](const std::string& file) {
        const std::string line = "Could not load the picture \"" + file + "\"";
        size_t n = 0;
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(reports(install / "gfx/nothing-here.png"), 3u) << err;
    EXPECT_EQ(reports(install / "gfx/elsewhere.png"), 1u) << err;
    if (!fs::exists(game_datadir + "/gfx/logo.png")) {
        EXPECT_EQ(reports(game_datadir + "/gfx/logo.png"), 1u) << err;
    }
}

namespace {

// The same screens at the window sizes a player is offered, the smallest and the largest, a
// wide one and the narrow 5:4 among them: no text runs over the window's edges.
class SizedScreens : public Screens, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    std::pair<int, int> Size() const override { return GetParam(); }

    // Frames of the launcher's loop, the last of them without the main menu's particle bursts,
    // so that the green left on the window is text and the marker.
    Picture Still(int n, std::initializer_list<const char*> keys = {}) {
        Frames(n, keys);
        do {
            splash_list.clear();
            Launcher_Frame();
        } while (!splash_list.empty());
        return Read();
    }
    // Which of the window's edges no text may cross: the credits scroll over the top and the
    // bottom, and the game under the pause list has texts of its own at the edges.
    enum Edges { All, Sides, None };
    int Edge_Green(const Picture& p, Edges edges) const {
        const int e = 3;
        int n = p.Green(0, 0, e, height) + p.Green(width - e, 0, width, height);
        if (edges == All) n += p.Green(0, 0, width, e) + p.Green(0, height - e, width, height);
        return n;
    }
    // The menus' green, also where a stroke crosses a line of the blue grid and takes on some of
    // its blue; the grid's lines and its bright border lean to blue.
    static int Text_Green(const Picture& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
                const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
                n += p.rgb[i + 1] > 150 && p.rgb[i] < p.rgb[i + 1] && p.rgb[i + 2] < p.rgb[i + 1];
            }
        return n;
    }
    // The design-unit scale of the window, as the scaled video layer takes it.
    double Scale() const { return std::min(width / 1360.0, height / 1020.0); }
    // The game selection's pointer, whole: in the band of the wheel's middle slot the leftmost
    // green is the pointer, clear of the window's edge, its upright side its full 37 units tall,
    // and its tip short of the titles by a blank stretch (a pointer off the window leaves at most
    // the tips of its slanted sides at the edge, and the first title's letter is no pointer).
    void Expect_Pointer_Whole(const Picture& p) const {
        const double s = Scale();
        const int y0 = static_cast<int>(560 * s), y1 = static_cast<int>(760 * s);
        auto green_column = [&](int x) { return Text_Green(p, x, y0, x + 1, y1) >= 2; };
        int x = 0;
        while (x < width / 2 && !green_column(x)) ++x;
        const int start = x;
        while (x < width / 2 && green_column(x)) ++x;
        const int end = x;
        while (x < width / 2 && !green_column(x)) ++x;
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        ASSERT_LT(start, width / 2) << size << ": no pointer";
        EXPECT_GE(start, 3) << size << ": the pointer at the window's edge";
        EXPECT_GE(Text_Green(p, start, y0, start + 3, y1), static_cast<int>(0.7 * 37 * 0.9 * s))
            << size << ": the pointer's upright side, at x " << start;
        EXPECT_LE(end - start, 25 * s) << size << ": the pointer, 18.5 units wide, from x " << start;
        EXPECT_GE(x - end, 20 * s) << size << ": the blank between the pointer's tip and the titles, from x " << end;
    }
    // Rows without green between the high-score title and "Local" under it, in the columns of
    // "Local": the title's strokes must not crowd the word.
    void Expect_Title_Clear(const Picture& p) const {
        const double s = Scale(), vw = width * 1020.0 / height;
        const int x0 = static_cast<int>((vw / 2 - 288) / 2 * s), x1 = static_cast<int>((vw / 2 + 288) / 2 * s);
        auto green_row = [&](int y) { return Text_Green(p, x0, y, x1, y + 1) >= 2; };
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        int y = static_cast<int>(420 * s);
        const int end = static_cast<int>(600 * s);
        while (y < end && !green_row(y)) ++y;
        ASSERT_LT(y, end) << size << ": no title";
        while (y < end && green_row(y)) ++y;
        const int title_end = y;
        while (y < end && !green_row(y)) ++y;
        EXPECT_LE(y, static_cast<int>(536 * s)) << size << ": the next text after the title is \"Local\"";
        EXPECT_GE(y - title_end, 16 * s) << size << ": blank rows between the title and \"Local\", from row "
                                         << title_end;
    }
    void Shoot(const std::string& screen, const Picture& p, Edges edges = All) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        testkit::Save_Screenshot(p, "screen-" + screen + "-" + size + ".png");
        EXPECT_GT(p.Green(0, 0, width, height), 300) << screen << " at " << size << ": drawn";
        if (edges != None) {
            EXPECT_EQ(Edge_Green(p, edges), 0) << screen << " at " << size << ": text over the window's edge";
        }
    }
};

TEST_P(SizedScreens, EveryScreenStaysInsideTheWindow) {
    // Bindings with long names, as a player may capture them.
    controls[0]["move.0"].AssignString("keyboard.left shift");
    controls[0]["move.3"].AssignString("keyboard.keypad enter");
    controls[0]["fire.2"].AssignString("joystick0.button11");
    controls[0]["menu.p"].AssignString("keyboard.right shift");
    Shoot("main-menu", Still(30));
    Picture selection = Still(20, {"keyboard.return"});
    Shoot("game-selection", selection);
    ASSERT_EQ(menu_index, 1);
    Expect_Pointer_Whole(selection);
    const std::pair<uint16_t, const char*> lists[] = {
        {2, "preferences"}, {21, "video"},     {23, "audio"},      {22, "controls"},
        {222, "movement"},  {223, "shooting"}, {225, "misc-menu"}, {2215, "key-capture"},
    };
    for (auto& list : lists) {
        Menu_Goto(list.first);
        Shoot(list.second, Still(12));
        ASSERT_EQ(menu_index, list.first) << list.second;
    }
    // Return as Back: refused, with the reason and the way to keep the key under "Enter a Key".
    Shoot("key-capture-refused", Still(6, {"keyboard.return"}));
    ASSERT_EQ(menu_index, 2215);
    EXPECT_EQ(controls[0]["menu.b"].ToString(), "keyboard.escape");
    EXPECT_EQ(menu_items.back().label, "Press keyboard.escape to keep it");
    Still(2, {"keyboard.escape"});
    EXPECT_EQ(menu_index, 225) << "the key it had leaves the capture";
    EXPECT_EQ(controls[0]["menu.b"].ToString(), "keyboard.escape");

    config["ruleset"].AssignString("default");
    Highscores_Update("default", "MMMMMMMMMMMM", 4000000000u);
    Highscores_Update("default", "WWWWWWWWWWWW", 31050);
    Highscores_Update("default", "KITE", 9990);
    config["lastname"].AssignString("WWWWWWWWWWWW");
    total_score = 2000000000;
    Menu_Goto(5);
    Shoot("name-entry", Still(8));
    ASSERT_EQ(menu_index, 5);
    Picture table = Still(8, {"keyboard.return"});
    Shoot("high-scores", table);
    ASSERT_EQ(menu_index, 51);
    Expect_Title_Clear(table);

    // The credits, sped up by the back key: the title coming in, then the longest lines.
    for (int frames : {30, 96}) {
        testkit::Menu_Reset_State();
        input.Press("keyboard.escape", input.frame + 2);
        input.StopAt(input.frame + frames);
        menu_index = 3;
        Launcher_Frame();
        ASSERT_EQ(menu_index, 3);
        Shoot("credits-" + std::to_string(frames), Read(), Sides);
        input.StopAt(1 << 30);
    }

    // The pause list over the game (the game's own texts may reach the edges).
    testkit::Menu_Reset_State();
    in_game = true;
    Frames(10);
    Picture p = Frames(12, {"keyboard.right shift"});
    ASSERT_TRUE(paused);
    Shoot("pause", p, None);
    EXPECT_GT(p.Green(0, height / 2, width, height), 1000) << "the pause list";
}

std::string Size_Name(const testing::TestParamInfo<std::pair<int, int>>& info) {
    return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

INSTANTIATE_TEST_SUITE_P(Windows, SizedScreens,
                         testing::Values(std::make_pair(800, 600), std::make_pair(1280, 720),
                                         std::make_pair(1360, 1020), std::make_pair(1600, 1200),
                                         std::make_pair(1280, 1024)),
                         Size_Name);

} // namespace
