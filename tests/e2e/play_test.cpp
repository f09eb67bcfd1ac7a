// The real program played as a person would, under the display with xdotool: a game of the
// default mode paused and quit with a name typed into the table; a control rebound in the
// preferences and used by the next start; the window size changed in the video preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "game/state.h"
#include "support/picture.h"
#include "support/program.h"
#include "support/reports.h"
#include "support/store.h"

namespace fs = std::filesystem;
using testkit::Env;
using testkit::Store;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using testkit::Within;

// A rectangle of the 1360 by 1020 design area.
struct Area {
    int x0, y0, x1, y1;
};
// Where the menus draw their rows.
constexpr Area menu_rows{0, 500, 1360, 1020};
// The name being typed after a game that made the table, drawn at twice the glyph size.
constexpr Area typed_name{0, 670, 1360, 790};

// The interface's green, as the window shows it.
bool Green_Pixel(const unsigned char* p) { return p[1] > 150 && p[2] < 100 && p[0] < p[1]; }

class Played : public testing::Test {
protected:
    void SetUp() override { settings_file = home / "Brasswick/Pell Drift/pelldrift.ini"; }

    std::string Installed(const char* name) { return Env("PELLDRIFT_BIN") + "/" + name; }

    // Starts the program and waits until its logo has given way to the main menu.
    void Start() {
        program.reset(new testkit::Program(Installed("pelldrift"), {}, {{"XDG_DATA_HOME", home.path()}}, home.path(),
                                           home / "terminal.log"));
        ASSERT_TRUE(program->Started());
        window = testkit::FindWindow(game_tagline, 60);
        ASSERT_NE(window, 0ul) << testkit::ReadFile(home / "terminal.log");
        Focus();
        // The logo runs for 151 frames, which under a software renderer takes a while: the main
        // menu is there once its tagline is.
        ASSERT_TRUE(Within(60, [&] { return Menu_Shown(); })) << "no main menu after a minute";
        ASSERT_TRUE(Frames(3)) << "the main menu stands still";
    }
    void Focus() { testkit::Shell("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null"); }
    void Strike(const std::string& key) { testkit::Shell("xdotool key --clearmodifiers " + key + " 2>/dev/null"); }
    // One key struck, and the program given the time to take it in: three frames drawn since.
    void Key(const std::string& key) {
        Strike(key);
        if (!Frames(3)) {
            ADD_FAILURE() << "the program drew nothing for 20 seconds after " << key;
            Keep_Picture("still-" + key);
        }
    }
    // One key struck, then the wait until the screen shows what it leads to.
    template <class Cond>
    void Key_Until(const std::string& key, Cond shown, const char* what) {
        Strike(key);
        if (!Within(30, shown)) {
            ADD_FAILURE() << "no " << what << " 30 seconds after " << key;
            Keep_Picture(std::string("not-") + what);
        }
    }
    // Waits until the window has shown n new pictures. Every screen moves (the grid, the stars,
    // the game), so each frame drawn changes the picture; after n of them the program has read
    // what was struck before.
    bool Frames(int n) {
        std::vector<unsigned char> last = Take().rgb;
        int drawn = 0;
        return Within(20, [&] {
            std::vector<unsigned char> now = Take().rgb;
            if (now != last) {
                ++drawn;
                last = std::move(now);
            }
            return drawn >= n;
        });
    }
    void Down(const std::string& keys) { testkit::Shell("xdotool keydown " + keys + " 2>/dev/null"); }
    void Up(const std::string& keys) { testkit::Shell("xdotool keyup " + keys + " 2>/dev/null"); }
    int Finish() {
        int code = -1;
        if (!program->Wait(60, &code)) return -1;
        return code;
    }

    // The window's pixels, and its scale from the design area (a window of 4:3).
    struct Shot {
        int w = 0, h = 0;
        double s = 0;
        std::vector<unsigned char> rgb;
        const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
    };
    Shot Take() {
        Shot shot;
        shot.rgb = testkit::WindowPixels(window, &shot.w, &shot.h);
        shot.s = shot.h / 1020.0;
        return shot;
    }
    // Calls f with the design area's x and the pixel, for every pixel of the area.
    template <class F>
    static void Each(const Shot& shot, const Area& a, F f) {
        if (shot.rgb.empty()) return;
        for (int y = static_cast<int>(a.y0 * shot.s); y < std::min(shot.h, static_cast<int>(a.y1 * shot.s)); ++y)
            for (int x = static_cast<int>(a.x0 * shot.s); x < std::min(shot.w, static_cast<int>(a.x1 * shot.s)); ++x)
                f(static_cast<int>(x / shot.s), shot.At(x, y));
    }
    // What the window showed when a wait gave up, under the build folder, to be looked at.
    void Keep_Picture(const std::string& name) {
        const Shot shot = Take();
        if (shot.rgb.empty()) return;
        testkit::Save_Screenshot(testkit::Picture{shot.w, shot.h, shot.rgb}, "play-" + name + ".png");
    }

    // Green pixels in the area, and the rightmost one's x.
    int Green(const Area& a, int* right = nullptr) {
        int n = 0;
        if (right) *right = 0;
        Each(Take(), a, [&](int x, const unsigned char* p) {
            if (!Green_Pixel(p)) return;
            ++n;
            if (right) *right = std::max(*right, x);
        });
        return n;
    }
    // The menus' tagline, a full line of text where the logo has only its emblem's edges.
    bool Menu_Shown() { return Green({100, 280, 1260, 332}) > 1500; }
    // The game selection: the left edge of the picture's frame, above the wheel's titles.
    bool Selection_Shown() { return Green({695, 405, 706, 500}) > 30; }
    // A game: the score in the corner.
    bool Playing() { return Green({0, 30, 300, 58}) > 20; }
    // The high-score table: its divider runs down the middle from 530 to 1000.
    bool Table_Shown() { return Green({676, 560, 685, 990}) > 200; }
    // The score under "Score:" in the corner has more than one digit once anything was scored;
    // the row of the one "0" it starts with ends near x 40, above the mode's multiplier line.
    bool Scored() {
        int right = 0;
        Green({0, 30, 300, 58}, &right);
        return right > 55;
    }

    testkit::TempDir home;
    std::string settings_file;
    std::unique_ptr<testkit::Program> program;
    unsigned long window = 0;
};

} // namespace

TEST_F(Played, AGameOfTheDefaultModeEndsInTheTable) {
    if (!fs::exists(Installed("plugins/modepak.so")))
        GTEST_SKIP() << "the game modes are not installed (plugins/modepak.so)";
    Start();
    Key_Until(
        "Return", [&] { return Selection_Shown(); }, "game selection"); // Play Game
    // The selection starts on the default mode.
    Key_Until(
        "Return", [&] { return Playing(); }, "game");
    // Shoot round the compass, a direction at a time, until something is hit.
    const char* const aims[] = {"Up", "Up Right", "Right", "Right Down", "Down", "Down Left", "Left", "Left Up"};
    bool scored = false;
    for (int i = 0; i < 400 && !scored; ++i) {
        std::string keys = aims[i % 8];
        Down(keys);
        Sleep(250); // held as a player holds it, long enough for a few shots
        Up(keys);
        if (i % 4 == 3) scored = Scored();
    }
    ASSERT_TRUE(scored) << "nothing was hit in 100 seconds of shooting";
    Key("Escape"); // pause: the game stands still under the list
    Key("Down");
    Key("Return"); // Quit Game: the score enters the empty table
    EXPECT_FALSE(Table_Shown()) << "the name entry comes first";
    for (int i = 0; i < 12 && Green(typed_name) > 0; ++i) Key("BackSpace");
    for (const char* letter : {"a", "c", "e"}) Key(letter);
    Key_Until(
        "Return", [&] { return Table_Shown(); }, "table");
    EXPECT_TRUE(Table_Shown());
    Key("Return");    // to the main menu
    Strike("Escape"); // Exit
    ASSERT_EQ(Finish(), 0) << testkit::ReadFile(home / "terminal.log");

    Store store(settings_file);
    EXPECT_EQ(store.Get("pelldrift")["lastname"].ToString(), "ace");
    EXPECT_EQ(store.Get("pelldrift")["ruleset"].ToString(), "default");
    ConfigSection table = store.Get("highscores.default");
    EXPECT_EQ(table["name.0"].ToString(), "ace");
    EXPECT_GT(table["score.0"].ToNumber(), 0);
    EXPECT_NE(testkit::ReadFile(home / "Brasswick/Pell Drift/stdout.log").find("Selected ruleset: default"),
              std::string::npos);
}

TEST_F(Played, AReboundKeyServesTheNextStartWhichChangesTheWindowSize) {
    // First run: Preferences, Controls, Misc/Menu, Menu Down bound to J, then the last Back.
    Start();
    Key("Down");
    Key("Return"); // Preferences
    Key("Down");
    Key("Down");
    Key("Return"); // Controls
    Key("Down");
    Key("Down");
    Key("Return"); // Misc/Menu
    Key("Down");
    Key("Return"); // Menu Down: the capture
    Key("j");
    for (int i = 0; i < 6; ++i) Key("j"); // down with the new key, to the last Back
    Key("Return");                        // stores the bindings: the preferences list
    Key("Escape");
    Strike("Escape"); // Exit
    ASSERT_EQ(Finish(), 0) << testkit::ReadFile(home / "terminal.log");
    {
        Store store(settings_file);
        EXPECT_EQ(store.Get("controls.p1")["menu.1"].ToString(), "keyboard.j");
        EXPECT_EQ(store.Get("controls.p1")["menu.0"].ToString(), "keyboard.up");
    }

    // Second run: down is J now. Preferences, Video, the next screen size, Back applies it.
    Start();
    EXPECT_EQ(testkit::WindowSize(window), std::make_pair(800, 600));
    Key("j");
    Key("Return"); // Preferences
    Key("j");
    Key("Return"); // Video
    Key("Right");
    for (int i = 0; i < 6; ++i) Key("j");
    // Back: the window opens again at the new size, as a new window or the old one resized.
    const unsigned long old_window = window;
    Strike("Return");
    ASSERT_TRUE(Within(30, [&] {
        const unsigned long found = testkit::FindWindow(game_tagline, 0);
        // The old window may be found and then go before its size is asked: a size of nothing
        // is a window that is gone, not one of another size.
        const std::pair<int, int> found_size = found ? testkit::WindowSize(found) : std::make_pair(0, 0);
        if (found_size.first <= 0 || (found == old_window && found_size == std::make_pair(800, 600))) return false;
        window = found;
        return true;
    })) << "the window did not open again at another size";
    Focus();
    // The preferences list again, drawn in the new window.
    ASSERT_TRUE(Within(30, [&] { return Green(menu_rows) > 200; }));
    std::pair<int, int> size = testkit::WindowSize(window);
    EXPECT_NE(size, std::make_pair(800, 600)) << "the display offered no other size, or the window stayed";
    Key("Escape");
    Strike("Escape"); // Exit
    ASSERT_EQ(Finish(), 0) << testkit::ReadFile(home / "terminal.log");
    Store store(settings_file);
    ConfigSection video = store.Get("pelldrift_video");
    EXPECT_EQ(std::make_pair(static_cast<int>(video["width"].ToNumber()), static_cast<int>(video["height"].ToNumber())),
              size);
}
