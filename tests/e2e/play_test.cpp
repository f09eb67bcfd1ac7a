// The real program played as a person would, under the display with xdotool: a game of the
// default mode paused and quit with a name typed into the table; a control rebound in the
// preferences and used by the next start; the window size changed in the video preferences.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "game/state.h"
#include "support/program.h"
#include "support/reports.h"
#include "support/store.h"

namespace fs = std::filesystem;
using testkit::Env;
using testkit::Store;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
        for (int i = 0; i < 240 && !Menu_Shown(); ++i) Sleep(250);
        ASSERT_TRUE(Menu_Shown()) << "no main menu after a minute";
        Sleep(500);
    }
    void Focus() { testkit::Shell("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null"); }
    // One key struck, then time for the program to take it in and draw what follows.
    void Key(const std::string& key, int wait_ms = 800) {
        testkit::Shell("xdotool key --clearmodifiers " + key + " 2>/dev/null");
        Sleep(wait_ms);
    }
    void Down(const std::string& keys) { testkit::Shell("xdotool keydown " + keys + " 2>/dev/null"); }
    void Up(const std::string& keys) { testkit::Shell("xdotool keyup " + keys + " 2>/dev/null"); }
    int Finish() {
        int code = -1;
        if (!program->Wait(60, &code)) return -1;
        return code;
    }

    // Green pixels (the interface's colour) inside a rectangle given in the 1360 by 1020 design
    // area, on a window of 4:3.
    int Green(int x0, int y0, int x1, int y1, int* right = nullptr) {
        int w = 0, h = 0;
        std::vector<unsigned char> rgb = testkit::WindowPixels(window, &w, &h);
        if (rgb.empty()) return 0;
        const double s = h / 1020.0;
        int n = 0;
        if (right) *right = 0;
        for (int y = static_cast<int>(y0 * s); y < std::min(h, static_cast<int>(y1 * s)); ++y)
            for (int x = static_cast<int>(x0 * s); x < std::min(w, static_cast<int>(x1 * s)); ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                if (p[1] > 150 && p[2] < 100 && p[0] < p[1]) {
                    ++n;
                    if (right && x / s > *right) *right = static_cast<int>(x / s);
                }
            }
        return n;
    }
    // The main menu's tagline, a full line of text where the logo has only its emblem's edges.
    bool Menu_Shown() { return Green(100, 280, 1260, 332) > 1500; }
    // The high-score table: its divider runs down the middle from 530 to 1000.
    bool Table_Shown() { return Green(676, 560, 685, 990) > 200; }
    // The score under "Score:" in the corner has more than one digit once anything was scored;
    // the row of the one "0" it starts with ends near x 40, above the mode's multiplier line.
    bool Scored() {
        int right = 0;
        Green(0, 30, 300, 58, &right);
        return right > 55;
    }

    testkit::TempDir home;
    std::string settings_file;
    std::unique_ptr<testkit::Program> program;
    unsigned long window = 0;
};

} // namespace

TEST_F(Played, AGameOfTheDefaultModeEndsInTheTable) {
    if (!fs::exists(Installed("plugins/modepak.so"))) GTEST_SKIP() << "the game modes are not installed (plugins/modepak.so)";
    Start();
    Key("Return", 1500); // Play Game
    Key("Return", 2000); // the selection starts on the default mode
    // Shoot round the compass, a direction at a time, until something is hit.
    const char* const aims[] = {"Up", "Up Right", "Right", "Right Down", "Down", "Down Left", "Left", "Left Up"};
    bool scored = false;
    for (int i = 0; i < 400 && !scored; ++i) {
        std::string keys = aims[i % 8];
        Down(keys);
        Sleep(250);
        Up(keys);
        if (i % 4 == 3) scored = Scored();
    }
    ASSERT_TRUE(scored) << "nothing was hit in 100 seconds of shooting";
    Key("Escape", 1000); // pause
    Key("Down");
    Key("Return", 1500); // Quit Game: the score enters the empty table
    EXPECT_FALSE(Table_Shown()) << "the name entry comes first";
    for (int i = 0; i < 12; ++i) Key("BackSpace", 100);
    testkit::Shell("xdotool type --delay 200 ace 2>/dev/null");
    Sleep(500);
    Key("Return", 1200);
    EXPECT_TRUE(Table_Shown());
    Key("Return", 1000); // to the main menu
    Key("Escape", 500);  // Exit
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
    for (int i = 0; i < 6; ++i) Key("j", 300); // down with the new key, to the last Back
    Key("Return"); // stores the bindings: the preferences list
    Key("Escape");
    Key("Escape", 300); // Exit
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
    for (int i = 0; i < 6; ++i) Key("j", 300);
    const unsigned long old_window = window;
    Key("Return", 3000); // Back: the window opens again at the new size
    window = testkit::FindWindow(game_tagline, 30);
    ASSERT_NE(window, 0ul);
    Focus();
    std::pair<int, int> size = testkit::WindowSize(window);
    EXPECT_NE(size, std::make_pair(800, 600)) << "the display offered no other size, or the window stayed";
    (void)old_window;
    Key("Escape");
    Key("Escape", 300);
    ASSERT_EQ(Finish(), 0) << testkit::ReadFile(home / "terminal.log");
    Store store(settings_file);
    ConfigSection video = store.Get("pelldrift_video");
    EXPECT_EQ(std::make_pair(static_cast<int>(video["width"].ToNumber()), static_cast<int>(video["height"].ToNumber())),
              size);
}
