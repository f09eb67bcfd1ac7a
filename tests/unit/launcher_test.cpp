// The launcher's settings tables, its start-up and shut-down against a recording engine, and the
// main loop's pause handling.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "launcher.h"
#include "scaled.h"
#include "support/defaults.h"
#include "support/menus.h"
#include "support/recording.h"
#include "support/reports.h"
#include "vorpane/frame_clock.h"

using testkit::Call;
using testkit::TestEngine;

namespace {

// Builds a config section from numbers first and texts second. A key named in both lists therefore
// ends up holding the text, because the text pass runs last.
ConfigSection Section(std::initializer_list<std::pair<const char*, double>> numbers,
                      std::initializer_list<std::pair<const char*, const char*>> texts = {}) {
    ConfigSection s;
    for (auto& n : numbers) s[n.first].AssignNumber(n.second);
    for (auto& t : texts) s[t.first].AssignString(t.second);
    return s;
}

// The frame limiter's clock for this program, moved on by the frames' own waits: every start-up
// runs the logo's frames at their pace without waiting for them in wall time.
class DrivenClock : public Vorpane::FrameClock {
public:
    // Registering in the constructor means the single global instance below takes over the frame
    // limiter before any test runs. The destructor hands the limiter back to nullptr at program
    // exit.
    DrivenClock() { Vorpane::SetFrameClock(this); }
    ~DrivenClock() override { Vorpane::SetFrameClock(nullptr); }
    // Reports only the driven time. Nothing advances it except SleepUntil, so a frame that never
    // waits leaves the clock where it was.
    std::chrono::steady_clock::time_point Now() override { return now; }
    // Moves time forward to the due point but never backwards. With now at 20 ms and due at 16 ms,
    // now stays at 20 ms, as a real sleep would return at once.
    void SleepUntil(std::chrono::steady_clock::time_point due) override { now = std::max(now, due); }
    // Starts at the clock's epoch. The timing tests only look at differences from a reading they
    // take first.
    std::chrono::steady_clock::time_point now;
};

// One instance for the whole test program, so every start-up and frame in every test is paced by
// driven time instead of wall time.
DrivenClock frame_clock;

// The first-run bindings with some keys bound otherwise.
ConfigSection First_Run_Controls(std::initializer_list<std::pair<const char*, const char*>> over) {
    // Starts from the first-run defaults that Settings_Controls_Upgrade writes into an empty
    // section, then overwrites the chosen keys. A stored section built here differs from first-run
    // only where a test says.
    ConfigSection bindings;
    Settings_Controls_Upgrade(bindings);
    for (auto& key : over) bindings[key.first].AssignString(key.second);
    return bindings;
}

// Undoes what a start-up leaves in the core's globals, so tests do not see each other.
struct CleanGlobals {
    // Tests declare CleanGlobals before TestEngine, so it is destroyed after the engine and resets
    // these globals last: settings, player one's controls and the sprite map cleared, and the
    // flags back to the main menu outside a game.
    ~CleanGlobals() {
        config.clear();
        controls[0].clear();
        sprites.clear();
        in_game = false;
        paused = false;
        in_main = true;
    }
};

} // namespace

// Checks both sides of the init flag. A section without it gets 800 by 600, windowed, quality 2;
// one with init 1 keeps what it holds.
TEST(Settings, VideoFirstRunAndKept) {
    ConfigSection fresh;
    Settings_Video_Defaults(fresh);
    EXPECT_EQ(fresh["init"].ToNumber(), 1);
    EXPECT_EQ(fresh["width"].ToNumber(), 800);
    EXPECT_EQ(fresh["height"].ToNumber(), 600);
    EXPECT_EQ(fresh["fullscreen"].ToNumber(), 0);
    EXPECT_EQ(fresh["quality"].ToNumber(), 2);

    ConfigSection kept = Section({{"init", 1}, {"width", 1280}, {"height", 720}, {"quality", 0}, {"fullscreen", 1}});
    Settings_Video_Defaults(kept);
    EXPECT_EQ(kept["width"].ToNumber(), 1280);
    EXPECT_EQ(kept["quality"].ToNumber(), 0);
    EXPECT_EQ(kept["fullscreen"].ToNumber(), 1);

    // Same values as the kept case but with init 0, and width, fullscreen and quality are all
    // expected back at first-run values, so the flag decides, not the values.
    ConfigSection reset = Section({{"init", 0}, {"width", 1280}, {"height", 720}, {"quality", 0}, {"fullscreen", 1}});
    Settings_Video_Defaults(reset);
    EXPECT_EQ(reset["width"].ToNumber(), 800);
    EXPECT_EQ(reset["fullscreen"].ToNumber(), 0);
    EXPECT_EQ(reset["quality"].ToNumber(), 2);
}

// Each case says whether Settings_Video_Sanitise must reset the pair. A reset puts both sides at
// 800 by 600 and writes exactly one stderr line; a kept pair leaves the width and writes nothing.
TEST(Settings, UnusableWindowSizesAreReset) {
    struct Case {
        double w, h;
        bool reset;
    } cases[] = {
        {800, 600, false},
        {1280, 720, false},
        {0, 600, true},
        {800, 0, true},
        {-800, 600, true},
        {800, -1, true},
        {NAN, 600, true},
        {800, INFINITY, true},
        {30000, 600, true},
        {0.5, 600, true},
        {9000, 300, false},
        {9700, 300, true},
        {1e12, 1e12, true},
        // What the video core can open, and no smaller than 320 by 240.
        {320, 240, false},
        {319, 240, true},
        {320, 239, true},
        {1, 1, true},
        {16384, 12288, false},
        {16385, 12288, true},
        {16384, 16385, true},
        {20000, 15000, true},
        {65535, 49151, true},
    };
    for (const Case& c : cases) {
        ConfigSection v = Section({{"width", c.w}, {"height", c.h}});
        // Capturing stderr around each single call makes the report count belong to that one case.
        testing::internal::CaptureStderr();
        bool reset = Settings_Video_Sanitise(v);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(reset, c.reset) << c.w << " x " << c.h;
        if (c.reset) {
            EXPECT_EQ(v["width"].ToNumber(), 800);
            EXPECT_EQ(v["height"].ToNumber(), 600);
            // One line per reset, not one per bad side: 1e12 by 1e12 and 20000 by 15000 have both
            // sides out and still expect a single line.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            // On the kept path only the width is compared, and the captured text must be empty.
            EXPECT_EQ(v["width"].ToNumber(), c.w);
            EXPECT_TRUE(err.empty());
        }
    }
    // A text where a number belongs reads as 0: reset as well.
    ConfigSection text = Section({}, {{"width", "wide"}, {"height", "600"}});
    // Only the return value is checked here; the report is captured to keep it out of the test
    // log.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Settings_Video_Sanitise(text));
    testing::internal::GetCapturedStderr();
}

// Values inside 0 to 2 are kept even when fractional, so 1.5 stays 1.5. Below 0 goes to 0, above 2
// goes to 2, NaN to 0 and infinity to 2. Each clamp returns true and is told in one stderr line.
TEST(Settings, QualityIsClampedToItsThreeLevels) {
    struct Case {
        double stored, used;
        bool told;
    } cases[] = {
        {0, 0, false},   {1, 1, false},   {2, 2, false},   {1.5, 1.5, false}, {-1, 0, true},       {3, 2, true},
        {1000, 2, true}, {5000, 2, true}, {-0.5, 0, true}, {NAN, 0, true},    {INFINITY, 2, true},
    };
    for (const Case& c : cases) {
        ConfigSection v = Section({{"quality", c.stored}});
        testing::internal::CaptureStderr();
        EXPECT_EQ(Settings_Video_Quality(v), c.told) << c.stored;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(v["quality"].ToNumber(), c.used) << c.stored;
        // The return flag and the line count must agree: one line when clamped, none otherwise.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.told ? 1 : 0) << err;
    }
}

// Saves HOME and XDG_DATA_HOME, then reads the folder three ways: no HOME, empty HOME, and HOME
// set. It restores the variables before any assertion, so a failing check cannot leave the process
// environment changed for later tests.
TEST(Settings, WithoutHomeTheAccountsHomeFolderIsUsed) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"HOME", "", false}, {"XDG_DATA_HOME", "", false}};
    for (Saved& s : saved) {
        const char* v = std::getenv(s.name);
        s.set = v != nullptr;
        if (v) s.value = v;
        // Unsetting XDG_DATA_HOME as well keeps every result under .local/share of whichever home
        // is chosen.
        unsetenv(s.name);
    }
    std::string folder = User_Folder();
    setenv("HOME", "", 1);
    // An empty HOME is expected to count as unset: the result must equal the no-HOME folder.
    std::string empty_home = User_Folder();
    setenv("HOME", "/elsewhere", 1);
    std::string from_home = User_Folder();
    for (Saved& s : saved) {
        // Restores each variable to the value it had, or removes it if it was absent at the start.
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
    // The account database entry for the current user gives the home folder expected when HOME is
    // missing or empty.
    passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(folder, std::string(account->pw_dir) + "/.local/share/Brasswick/Pell Drift");
    EXPECT_EQ(empty_home, folder);
    EXPECT_EQ(from_home, "/elsewhere/.local/share/Brasswick/Pell Drift");
}

// Every field starts at 9, so a field the upgrade leaves alone still reads 9. Below ver 3 all four
// groups reset, and each later version drops one: grid at 3, volumes at 4, splash at 5, glow at 6.
// A ver of 4.5 behaves like 4, and every case ends with ver 6, even one stored as 7.
TEST(Settings, GameUpgradeTable) {
    struct Case {
        double ver;
        bool grid, volumes, splash, glow;
    } cases[] = {
        {0, true, true, true, true},     {2, true, true, true, true},     {3, false, true, true, true},
        {4, false, false, true, true},   {5, false, false, false, true},  {6, false, false, false, false},
        {7, false, false, false, false}, {4.5, false, false, true, true},
    };
    for (const Case& c : cases) {
        ConfigSection s =
            Section({{"ver", c.ver}, {"grid_mode", 9}, {"musicvol", 9}, {"soundvol", 9}, {"splash", 9}, {"glow", 9}});
        Settings_Game_Upgrade(s);
        EXPECT_EQ(s["ver"].ToNumber(), 6) << c.ver;
        EXPECT_EQ(s["grid_mode"].ToNumber(), c.grid ? 1 : 9) << c.ver;
        EXPECT_EQ(s["musicvol"].ToNumber(), c.volumes ? 50 : 9) << c.ver;
        EXPECT_EQ(s["soundvol"].ToNumber(), c.volumes ? 50 : 9) << c.ver;
        EXPECT_EQ(s["splash"].ToNumber(), c.splash ? 2 : 9) << c.ver;
        EXPECT_EQ(s["glow"].ToNumber(), c.glow ? 1 : 9) << c.ver;
    }
    // An empty section is expected to get no ruleset at all and an empty last name.
    ConfigSection first;
    Settings_Game_Upgrade(first);
    EXPECT_EQ(first["ruleset"].GetKind(), Vorpane::Config::Base::ConfigKey::Unset);
    EXPECT_EQ(first["lastname"].ToString(), "");
}

// A first-run controls section holds ver 2, aim_mode stored as the number 0, and every pair from
// testkit::default_bindings.
TEST(Settings, ControlsFirstRunGetsEveryDefault) {
    ConfigSection c;
    Settings_Controls_Upgrade(c);
    EXPECT_EQ(c["ver"].ToNumber(), 2);
    EXPECT_EQ(c["aim_mode"].ToNumber(), 0);
    EXPECT_EQ(c["aim_mode"].GetKind(), Vorpane::Config::Base::ConfigKey::Number);
    for (auto& b : testkit::default_bindings) EXPECT_EQ(c[b.first].ToString(), b.second) << b.first;
}

TEST(Settings, ControlsUpgradeTable) {
    // ver 1 with an empty bomb gets the space bar and the menu keys; with a bomb it keeps it;
    // ver 2 with an empty bomb stays without one.
    struct Case {
        double ver;
        const char* bomb;
        const char* bomb_after;
        bool menu_keys;
    } cases[] = {
        {1, "", "keyboard.space", true},
        {1, "keyboard.b", "keyboard.b", true},
        {2, "", "", false},
        {3, "", "", false},
    };
    // move.0 is rebound in every case, to show the upgrade never touches a binding the player
    // changed. menu.s reading keyboard.return marks that the menu keys were added; from ver 2 up
    // it stays unset and reads empty.
    for (const Case& k : cases) {
        ConfigSection c = Section({{"ver", k.ver}}, {{"bomb", k.bomb}, {"move.0", "keyboard.i"}});
        Settings_Controls_Upgrade(c);
        EXPECT_EQ(c["bomb"].ToString(), k.bomb_after) << k.ver;
        EXPECT_EQ(c["move.0"].ToString(), "keyboard.i") << k.ver;
        // ver is raised to 2 at least, while a higher value such as 3 is left as it is.
        EXPECT_EQ(c["ver"].ToNumber(), std::max(2.0, k.ver)) << k.ver;
        EXPECT_EQ(c["menu.s"].ToString(), k.menu_keys ? "keyboard.return" : "") << k.ver;
    }
}

// Each case overlays keys on the first-run bindings, plus move.0 on keyboard.i. With reason null
// nothing may change. Otherwise Settings_Menu_Keys_Usable returns true, writes one line containing
// the reason, and puts every menu key back to first-run while other keys keep their stored values.
TEST(Settings, MenuKeysThatWouldLockTheMenusGoBackToTheirFirstKeys) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> stored; // over the first-run keys
        const char* reason;                                      // null: kept as stored
    };
    const Case cases[] = {
        {"select on the back key", {{"menu.s", "keyboard.escape"}}, "Select needs a key of its own"},
        {"select on a move key", {{"menu.s", "keyboard.k"}, {"menu.3", "keyboard.k"}}, "Select needs a key of its own"},
        {"select unbound", {{"menu.s", ""}}, "Select needs a key of its own"},
        {"up and down on the pause key",
         {{"menu.0", "keyboard.escape"}, {"menu.1", "keyboard.escape"}},
         "Menu Up or Down needs its own key"},
        {"rebound but usable",
         {{"menu.s", "keyboard.k"}, {"menu.b", "keyboard.j"}, {"menu.0", "keyboard.escape"}},
         nullptr},
    };
    for (const Case& c : cases) {
        ConfigSection bindings;
        Settings_Controls_Upgrade(bindings);
        // first is copied before any change and stored after all of them, so the checks below can
        // compare against both snapshots.
        const ConfigSection first = bindings;
        bindings["move.0"].AssignString("keyboard.i");
        for (const auto& key : c.stored) bindings[key.first].AssignString(key.second);
        const ConfigSection stored = bindings;

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Settings_Menu_Keys_Usable(bindings), c.reason != nullptr) << c.what;
        const std::string report = ::testing::internal::GetCapturedStderr();
        for (const auto& entry : stored) {
            // rfind at position 0 is a prefix test: true only for keys starting with "menu.".
            const bool menu_key = entry.first.rfind("menu.", 0) == 0;
            // After a reset, menu keys must equal the first-run copy and everything else the
            // stored copy, so move.0 must still read keyboard.i.
            const ConfigSection& expected = c.reason && menu_key ? first : stored;
            EXPECT_EQ(bindings[entry.first].ToString(), expected.at(entry.first).ToString())
                << c.what << ": " << entry.first;
        }
        if (c.reason) {
            EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
            EXPECT_NE(report.find(c.reason), std::string::npos) << report;
            // After the reset Menu_Keys_Fault reports nothing, so a second check would change
            // nothing.
            EXPECT_EQ(Menu_Keys_Fault(bindings), nullptr) << c.what;
        } else {
            EXPECT_EQ(report, "") << c.what;
        }
    }
}

// Unlike the usable-keys test, a binding here counts as unusable when it names something the
// scripted devices lack, or a name spelled other than the devices spell it. Case, bare number,
// pointer axis and stick all count. For those, Settings_Menu_Keys_Present returns true and the run
// takes the first-run menu keys.
TEST(Settings, MenuKeysOnControlsNoDeviceHasGiveTheRunTheFirstKeysAndStayStored) {
    // The scripted devices: a keyboard, a mouse with three buttons, joystick0 with two buttons.
    testkit::ScriptedInput input;
    const auto devices = input.GetDevices();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> stored; // over the first-run keys
        bool stand_in;
    };
    // Read from the table: up on an absent pad with down still on a key is usable, and so are
    // left, right and pause on one. Up and down together, select, or back on an absent pad are
    // not.
    const Case cases[] = {
        {"select on a pad that is not plugged in", {{"menu.s", "joystick1.button3"}}, true},
        {"select on a button the pad does not have", {{"menu.s", "joystick0.button3"}}, true},
        {"select on a key name written in capitals", {{"menu.s", "keyboard.Return"}}, true},
        {"select on a bare number", {{"menu.s", "3"}}, true},
        {"select on the mouse's pointer axis", {{"menu.s", "mouse.x"}}, true},
        {"select on a stick", {{"menu.s", "joystick0.axis1"}}, true},
        {"up and down on an absent pad", {{"menu.0", "joystick1.button0"}, {"menu.1", "joystick1.button1"}}, true},
        {"back on an absent pad", {{"menu.b", "joystick1.button0"}, {"menu.p", "keyboard.p"}}, true},
        {"back unbound", {{"menu.b", ""}}, true},
        // What the devices here have serves.
        {"select on the pad's button", {{"menu.s", "joystick0.button1"}}, false},
        {"select on a mouse button", {{"menu.s", "mouse.b2"}}, false},
        {"up on an absent pad, down on a key", {{"menu.0", "joystick1.button0"}}, false},
        {"left, right and the pause on an absent pad",
         {{"menu.2", "joystick1.button0"}, {"menu.3", "joystick1.button1"}, {"menu.p", "joystick1.button2"}},
         false},
    };
    for (const Case& c : cases) {
        ConfigSection bindings;
        Settings_Controls_Upgrade(bindings);
        const ConfigSection first = bindings;
        for (const auto& key : c.stored) bindings[key.first].AssignString(key.second);
        const ConfigSection stored = bindings;

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Settings_Menu_Keys_Present(bindings, devices), c.stand_in) << c.what;
        const std::string report = ::testing::internal::GetCapturedStderr();
        // Walks the first-run keys. When the first-run set is taken, each menu key must read its
        // first-run value and every other key its stored one.
        for (const auto& entry : first) {
            const bool menu_key = entry.first.rfind("menu.", 0) == 0;
            const ConfigSection& used = c.stand_in && menu_key ? first : stored;
            EXPECT_EQ(bindings[entry.first].ToString(), used.at(entry.first).ToString())
                << c.what << ": " << entry.first;
        }
        // The store is handed the keys as they were stored, whatever stands in for them.
        ConfigSection kept = Menu_Keys_Stored(bindings);
        // Menu_Keys_Stored must give back each stored value exactly, unusable ones included, so
        // what gets saved is what the player had.
        for (const auto& entry : stored)
            EXPECT_EQ(kept[entry.first].ToString(), entry.second.ToString()) << c.what << ": stored " << entry.first;
        if (c.stand_in) {
            EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
            // The single report line must quote the first overlaid value, e.g. "joystick1.button3"
            // for the absent-pad case.
            EXPECT_NE(report.find(std::string("\"") + c.stored[0].second + "\""), std::string::npos) << report;
            // With these devices, the bindings now in use show no fault.
            EXPECT_EQ(Menu_Keys_Fault(bindings, devices), nullptr) << c.what;
        } else {
            EXPECT_EQ(report, "") << c.what;
        }
    }
    // Without a keyboard the first-run keys would not serve either: nothing changes, nothing is said.
    ConfigSection bindings;
    Settings_Controls_Upgrade(bindings);
    bindings["menu.s"].AssignString("joystick1.button3");
    ::testing::internal::CaptureStderr();
    // An empty device list has no keyboard either, so the expected outcome is a false return, no
    // output and menu.s left on joystick1.button3.
    EXPECT_FALSE(Settings_Menu_Keys_Present(bindings, {}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(bindings["menu.s"].ToString(), "joystick1.button3");
}

// "keyboard." is 9 characters, so with binding_limit - 9 x's the bomb value is exactly
// binding_limit long and is kept. With binding_limit - 8 x's move.1 is one over and falls back to
// keyboard.s. fire.0, menu.s and the unknown key extra also go back, extra to empty, making the
// four in "4 key bindings".
TEST(Settings, OverlongBindingsGoBackToTheirFirstKeysWithOneReport) {
    const std::string huge(200000, 'k');
    struct Row {
        const char* key;
        std::string stored;
        std::string read;
    };
    const Row rows[] = {
        {"fire.0", huge, "keyboard.up"},
        {"menu.s", huge, "keyboard.return"},
        {"bomb", "keyboard." + std::string(binding_limit - 9, 'x'), "keyboard." + std::string(binding_limit - 9, 'x')},
        {"move.1", "keyboard." + std::string(binding_limit - 8, 'x'), "keyboard.s"},
        {"move.0", "keyboard.i", "keyboard.i"},
        {"extra", huge, ""},
    };
    // ver and aim_mode are numbers alongside the bindings; the checks at the end show they pass
    // through untouched.
    ConfigSection bindings;
    bindings["ver"].AssignNumber(2);
    bindings["aim_mode"].AssignNumber(1);
    for (const Row& r : rows) bindings[r.key].AssignString(r.stored);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Settings_Controls_Bound(bindings));
    std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_NE(report.find("4 key bindings"), std::string::npos) << report;
    for (const Row& r : rows) EXPECT_EQ(bindings[r.key].ToString(), r.read) << r.key;
    EXPECT_EQ(bindings["ver"].ToNumber(), 2);
    EXPECT_EQ(bindings["aim_mode"].ToNumber(), 1);

    // Bindings that fit say nothing.
    ::testing::internal::CaptureStderr();
    // A second call over bindings that now fit returns false and prints nothing, so a report only
    // comes with a change.
    EXPECT_FALSE(Settings_Controls_Bound(bindings));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// With an empty store, Launcher_Open must wrap the recording video core in the Scaled layer and
// init it once. It must also apply first-run settings and volumes. Launcher_Stop must then store
// sections without the runtime-only title, fps and audio folders.
TEST(Startup, FirstRunThroughTheRecordingEngine) {
    CleanGlobals clean;
    TestEngine engine;
    Launcher_Open();
    // dynamic_cast gives null if game.videoCore is anything other than the Scaled layer, and the
    // ASSERT stops there.
    auto* layer = dynamic_cast<Vorpane::Video::Scaled::Core*>(game.videoCore);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Wrapped(), &engine.video);
    EXPECT_EQ(engine.video.Count("Init"), 1u);
    // Frames are not copied for reading back unless one asks.
    auto keep = engine.video.Named("KeepEveryFrame");
    ASSERT_EQ(keep.size(), 1u);
    // Exactly one KeepEveryFrame call, with argument 0.
    EXPECT_EQ(keep[0].args, std::vector<double>{0});

    ConfigSection& video = game.videoCore->settings;
    EXPECT_EQ(video["title"].ToString(), game_tagline);
    EXPECT_EQ(video["fps"].ToNumber(), 60);
    EXPECT_EQ(video["width"].ToNumber(), 800);
    // grid_w is 1360 for the first-run 800 by 600 window; the upgrade test expects 1813 at 1280 by
    // 720.
    EXPECT_EQ(grid_w, 1360);
    EXPECT_EQ(engine.audio.settings["musicdir"].ToString(), game_datadir + "/audio/music/");
    EXPECT_EQ(engine.audio.settings["sounddir"].ToString(), game_datadir + "/audio/");
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").at(0).args[0], 50);
    EXPECT_EQ(engine.audio.Named("SetSoundVolume").at(0).args[0], 50);
    // back() takes the last blend mode set during start-up.
    EXPECT_EQ(engine.video.Named("SetBlendMode").back().args[0], 2);
    EXPECT_EQ(config["ver"].ToNumber(), 6);
    EXPECT_EQ(controls[0]["menu.p"].ToString(), "keyboard.escape");

    // Stopping writes the sections to the store; everything after this reads them back.
    Launcher_Stop();
    auto stored_video = engine.store->GetSection("pelldrift_video");
    // Title and fps are on the live settings at start-up but have count 0 in the stored section.
    EXPECT_EQ(stored_video.count("title"), 0u);
    EXPECT_EQ(stored_video.count("fps"), 0u);
    EXPECT_EQ(stored_video["init"].ToNumber(), 1);
    EXPECT_EQ(stored_video["quality"].ToNumber(), 2);
    EXPECT_EQ(engine.audio.settings.count("musicdir"), 0u);
    EXPECT_EQ(engine.audio.settings.count("sounddir"), 0u);
    // Without a GL context the glow pass cannot start and turns the setting off again.
    EXPECT_EQ(engine.store->GetSection("pelldrift")["glow"].GetKind(), Vorpane::Config::Base::ConfigKey::Number);
    // The controls stored under controls.p1 carry ver 2.
    EXPECT_EQ(engine.store->GetSection("controls.p1")["ver"].ToNumber(), 2);
    // The layer handed its settings back when the engine stopped the video core.
    EXPECT_EQ(engine.video.settings.count("title"), 0u);
    EXPECT_EQ(engine.video.Count("Quit"), 1u);
    delete layer;
}

TEST(Startup, TheLogoTakesItsFramesAtSixtyASecond) {
    CleanGlobals clean;
    TestEngine engine;
    // Reading the driven clock just before opening makes only the logo's waits count.
    const auto start = frame_clock.now;
    ASSERT_TRUE(Launcher_Open());
    // The logo takes 151 engine Loops inside Launcher_Open.
    EXPECT_EQ(engine.video.Count("Loop"), 151u);
    // 151 frames of a 60th of a second: 2516666666.7 ns, give or take the rounding of each due time.
    const long long took = std::chrono::duration_cast<std::chrono::nanoseconds>(frame_clock.now - start).count();
    EXPECT_LE(std::llabs(took - 2516666667LL), 2) << took << " ns";
    // The main loop keeps the pace.
    const auto before = frame_clock.now;
    ASSERT_TRUE(Launcher_Frame());
    const long long frame = std::chrono::duration_cast<std::chrono::nanoseconds>(frame_clock.now - before).count();
    // One frame is 1e9/60 = 16666666.7 ns, so the check is 16666667 within 2 ns.
    EXPECT_LE(std::llabs(frame - 16666667LL), 2) << frame << " ns";
    Launcher_Stop();
    delete game.videoCore;
}

// Stored at ver 4 with 1280 by 720. Per the upgrade table, ver 4 keeps grid_mode 0 and both
// volumes but resets splash to 2. The music volume of 37.9 reaches the audio core as 37, its
// fraction dropped.
TEST(Startup, StoredSectionsAreUpgradedAndVolumesTruncated) {
    CleanGlobals clean;
    TestEngine engine;
    engine.store->SetSection("pelldrift_video",
                             Section({{"init", 1}, {"width", 1280}, {"height", 720}, {"quality", 1}}));
    engine.store->SetSection("pelldrift",
                             Section({{"ver", 4}, {"musicvol", 37.9}, {"soundvol", 80}, {"grid_mode", 0}}));
    Launcher_Open();
    EXPECT_EQ(grid_w, 1813);
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").at(0).args[0], 37);
    EXPECT_EQ(engine.audio.Named("SetSoundVolume").at(0).args[0], 80);
    EXPECT_EQ(config["grid_mode"].ToNumber(), 0);
    EXPECT_EQ(config["splash"].ToNumber(), 2);
    EXPECT_EQ(config["ver"].ToNumber(), 6);
    Launcher_Stop();
    delete game.videoCore; // the layer; EngineSwap puts the recording core back
}

TEST(Startup, AnOverlongStoredBindingIsResetWhenRead) {
    CleanGlobals clean;
    TestEngine engine;
    ConfigSection stored = Section(
        {{"ver", 2}},
        {{"fire.0", "keyboard.j"}, {"menu.b", "keyboard.q"}, {"menu.s", "keyboard.return"}, {"menu.0", "keyboard.up"}});
    // Assigning after Section replaces the keyboard.j text with 200000 characters.
    stored["fire.0"].AssignString(std::string(200000, 'j'));
    engine.store->SetSection("controls.p1", stored);
    Launcher_Open();
    // The overlong fire.0 is back on its first-run keyboard.up, menu.b keeps keyboard.q, and
    // Launcher_Stop stores the reset value.
    EXPECT_EQ(controls[0]["fire.0"].ToString(), "keyboard.up");
    EXPECT_EQ(controls[0]["menu.b"].ToString(), "keyboard.q");
    Launcher_Stop();
    EXPECT_EQ(engine.store->GetSection("controls.p1")["fire.0"].ToString(), "keyboard.up");
    delete game.videoCore;
}

TEST(Startup, StoredMenuKeysThatLockTheMenusAreResetWhenRead) {
    CleanGlobals clean;
    TestEngine engine;
    engine.store->SetSection(
        "controls.p1",
        First_Run_Controls({{"menu.s", "keyboard.escape"}, {"menu.b", "keyboard.escape"}, {"move.0", "keyboard.i"}}));
    Launcher_Open();
    // Select and back both on escape lock the menus. After reading, select is back on
    // keyboard.return, back reads keyboard.escape, and move.0 keeps keyboard.i.
    EXPECT_EQ(controls[0]["menu.s"].ToString(), "keyboard.return");
    EXPECT_EQ(controls[0]["menu.b"].ToString(), "keyboard.escape");
    EXPECT_EQ(controls[0]["move.0"].ToString(), "keyboard.i");
    Launcher_Stop();
    EXPECT_EQ(engine.store->GetSection("controls.p1")["menu.s"].ToString(), "keyboard.return");
    delete game.videoCore;
}

TEST(Startup, StoredMenuKeysOnAnAbsentPadLeaveTheMenusUsableAndTheStoreAsItWas) {
    CleanGlobals clean;
    TestEngine engine;
    engine.store->SetSection("controls.p1", First_Run_Controls({{"menu.s", "joystick1.button3"},
                                                                {"menu.0", "joystick1.button0"},
                                                                {"menu.1", "joystick1.button1"}}));
    // Menu state is reset before and after, so menu_index and the rest carry nothing into or out
    // of this test.
    testkit::Menu_Reset_State();
    ::testing::internal::CaptureStderr();
    Launcher_Open();
    const std::string report = ::testing::internal::GetCapturedStderr();
    // One report must name the first-run menu keys and quote the first absent-pad value.
    EXPECT_NE(report.find("first-run menu keys"), std::string::npos) << report;
    EXPECT_NE(report.find("\"joystick1.button3\""), std::string::npos) << report;

    // Down and Return reach the preferences; Escape goes back instead of ending the game.
    Do_Menu();
    // Press schedules for the next input frame; the Loop after it delivers the press to the
    // Do_Menu call that follows.
    engine.input.Press("keyboard.down", engine.input.frame + 1);
    engine.input.Loop();
    Do_Menu();
    engine.input.Press("keyboard.return", engine.input.frame + 1);
    engine.input.Loop();
    Do_Menu();
    EXPECT_EQ(menu_index, 2);
    engine.input.Press("keyboard.escape", engine.input.frame + 1);
    engine.input.Loop();
    Do_Menu();
    EXPECT_EQ(menu_index, 0);
    // in_main still true shows escape only left the preferences.
    EXPECT_TRUE(in_main);

    Launcher_Stop();
    ConfigSection kept = engine.store->GetSection("controls.p1");
    EXPECT_EQ(kept["menu.s"].ToString(), "joystick1.button3");
    EXPECT_EQ(kept["menu.0"].ToString(), "joystick1.button0");
    EXPECT_EQ(kept["menu.1"].ToString(), "joystick1.button1");
    // menu.b was never overlaid, so its first-run escape is stored alongside the kept pad keys.
    EXPECT_EQ(kept["menu.b"].ToString(), "keyboard.escape");
    testkit::Menu_Reset_State();
    delete game.videoCore;
}

// A refused stored size gets one retry at 800 by 600 windowed, keeping quality. If the first-run
// settings themselves fail there is no second Init. A failed open gives one report and leaves the
// store untouched.
TEST(Startup, AWindowThatDoesNotOpenIsTriedOnceAt800By600) {
    struct Case {
        const char* what;
        ConfigSection stored;
        std::function<bool(const ConfigSection&)> opens;
        size_t inits;
        bool started;
    };
    // Accepts only 800 by 600 windowed.
    auto small_window = [](const ConfigSection& s) {
        // Reads a copy, so the lookups never touch the section the core was handed.
        ConfigSection v = s;
        return v["width"].ToNumber() == 800 && v["height"].ToNumber() == 600 && v["fullscreen"].ToNumber() == 0;
    };
    const Case cases[] = {
        {"a size the display refuses, then the first-run window",
         Section({{"init", 1}, {"width", 1280}, {"height", 720}, {"fullscreen", 1}, {"quality", 1}}), small_window, 2,
         true},
        {"no window at all", Section({{"init", 1}, {"width", 1280}, {"height", 720}}),
         [](const ConfigSection&) { return false; }, 2, false},
        {"the first-run window itself fails: no second try", ConfigSection(),
         [](const ConfigSection&) { return false; }, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh CleanGlobals and TestEngine per case, destroyed at the end of each loop pass in
        // reverse order.
        CleanGlobals clean;
        TestEngine engine;
        engine.video.opens = c.opens;
        engine.store->SetSection("pelldrift_video", c.stored);
        // Glow 1 and no grid_mode here; after a failure both must read back the same.
        engine.store->SetSection("pelldrift", Section({{"ver", 6}, {"glow", 1}, {"musicvol", 30}}));
        testkit::ReportCapture reports;
        testing::internal::CaptureStderr();
        bool started = Launcher_Open();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(engine.video.Count("Init"), c.inits);
        if (c.started) {
            ConfigSection& video = game.videoCore->settings;
            EXPECT_EQ(video["width"].ToNumber(), 800);
            EXPECT_EQ(video["height"].ToNumber(), 600);
            EXPECT_EQ(video["fullscreen"].ToNumber(), 0);
            // Quality 1 from the stored section survives the retry; only size and fullscreen
            // change.
            EXPECT_EQ(video["quality"].ToNumber(), 1);
            EXPECT_NE(err.find("trying 800 by 600 in a window"), std::string::npos) << err;
            for (const std::string& line : reports.lines)
                EXPECT_EQ(line.find("Unable to open the game's window"), std::string::npos) << line;
            Launcher_Stop();
            delete game.videoCore;
            // The failure checks below apply only to the cases that do not start.
            continue;
        }
        ASSERT_EQ(reports.lines.size(), 1u);
        EXPECT_NE(reports.lines[0].find("Unable to open the game's window"), std::string::npos);
        // Nothing was stored: the sections are as they were, the glow not switched off.
        EXPECT_EQ(engine.store->GetSection("pelldrift")["glow"].ToNumber(), 1);
        EXPECT_EQ(engine.store->GetSection("pelldrift").count("grid_mode"), 0u);
        EXPECT_EQ(engine.store->GetSection("controls.p1").size(), 0u);
        // init is present exactly as stored: 1 in the second case, absent in the third.
        EXPECT_EQ(engine.store->GetSection("pelldrift_video").count("init"), c.stored.count("init"));
        // After a failed open, game.videoCore is not the Scaled layer.
        EXPECT_EQ(dynamic_cast<Vorpane::Video::Scaled::Core*>(game.videoCore), nullptr);
    }
}

namespace {

// A mode that keeps the game running and does nothing else.
class IdleMode : public rulesets::base {
public:
    // init and main do nothing, so frames run with no mode activity.
    void init() override {}
    void main() override {}
};

rulesets::base* Idle_Create() { return new IdleMode; }

// A started launcher on the recording engine, in a running game at 800 by 600.
struct LoopFixture : testing::Test {
    // clean and engine are built before SetUp and destroyed after TearDown in reverse order:
    // layer, engine, then clean. Clearing recorded calls at the end of SetUp lets each test see
    // only its own frames.
    void SetUp() override {
        // The entry is allocated here; TearDown frees it and removes the key.
        rs_plugins["idle"] = new RulesetEntry{"idle", "Idle", "", Idle_Create};
        Launcher_Open();
        config["ruleset"].AssignString("idle");
        // layer is kept so TearDown can put it back into game.videoCore before stopping and delete
        // it after.
        layer = game.videoCore;
        engine.video.canned_screen = true;
        // 800*600*3 = 1440000 bytes of 0x40, so a read-back byte of 0x40 came from the frame and a
        // 0 did not.
        engine.video.screen.assign(800 * 600 * 3, 0x40);
        // 55 is the level the pause tests expect music to be dimmed from and restored to.
        config["musicvol"].AssignNumber(55);
        in_game = true;
        // Drops the calls made during Launcher_Open.
        engine.video.Reset();
        engine.audio.calls.clear();
    }
    void TearDown() override {
        // Game_Over runs only if the test left the game running.
        if (in_game) Game_Over();
        delete rs_plugins["idle"];
        rs_plugins.erase("idle");
        game.videoCore = layer;
        Launcher_Stop();
        delete layer;
    }
    CleanGlobals clean;
    TestEngine engine;
    Vorpane::Video::Base::Core* layer = nullptr;
};

} // namespace

// The first Launcher_Frame delivers the escape press and the second pauses. The test expects music
// at 27 against the 55 set in SetUp, and one DrawRect over the whole 800 by 600.
TEST_F(LoopFixture, PauseDimsTheMusicAndTakesAVeiledSnapshot) {
    engine.input.Press("keyboard.escape", engine.input.frame + 1);
    ASSERT_TRUE(Launcher_Frame()); // the press arrives with this frame's engine Loop
    EXPECT_FALSE(paused);
    ASSERT_TRUE(Launcher_Frame());
    EXPECT_TRUE(paused);
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").at(0).args[0], 27);

    // The veil, then the frame is shown, then read back and loaded W x H.
    std::vector<std::string> order;
    for (const Call& c : engine.video.calls) order.push_back(c.op);
    // Gives the index of the first call with that op, or order.size() if there is none.
    auto at = [&](const std::string& op) { return std::find(order.begin(), order.end(), op) - order.begin(); };
    auto rect = engine.video.Named("DrawRect");
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_EQ(rect[0].args, (std::vector<double>{0, 0, 800, 600, 0x00000060, 0}));
    // Index of the first Loop after DrawRect: the frame that shows the veil.
    auto shown = std::find(order.begin() + at("DrawRect"), order.end(), "Loop") - order.begin();
    EXPECT_LT(shown, at("ReadScreenPixels"));
    // Only the veiled frame is kept: the one Loop after the request is the one read back.
    EXPECT_EQ(engine.video.Count("KeepNextFrame"), 1u);
    EXPECT_LT(at("DrawRect"), at("KeepNextFrame"));
    // The first Loop after KeepNextFrame is that same Loop, so the kept frame is the veiled one.
    EXPECT_EQ(std::find(order.begin() + at("KeepNextFrame"), order.end(), "Loop") - order.begin(), shown);
    auto load = engine.video.Named("Sprite::LoadPixels");
    ASSERT_EQ(load.size(), 1u);
    // Width 800, height 600, 3 bytes per pixel.
    EXPECT_EQ(load[0].args, (std::vector<double>{800, 600, 3}));
    ASSERT_TRUE(sprites.count("pause"));
    // The pausing press was consumed by an extra input Loop before the pause menu ran.
    EXPECT_FALSE(game.inputCore->GetButtonPress("keyboard.escape"));
}

// Escape at f+1 pauses within the three frames and f+4 resumes, so the wait for pause to clear
// must see music back at 55. f+8 pauses again, and the new snapshot replaces the old.
TEST_F(LoopFixture, ResumeRestoresTheMusicAndASecondPauseReplacesTheSnapshot) {
    int f = engine.input.frame;
    engine.input.Press("keyboard.escape", f + 1);
    engine.input.Press("keyboard.escape", f + 4);
    engine.input.Press("keyboard.escape", f + 8);
    for (int i = 0; i < 3; ++i) Launcher_Frame();
    ASSERT_TRUE(paused);
    // Keeps the engine sprite under the first snapshot to check it after the replacement.
    auto* first = static_cast<testkit::RecordingSprite*>(
        static_cast<Vorpane::Video::Scaled::Sprite*>(sprites["pause"])->Wrapped());
    while (paused) Launcher_Frame();
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").back().args[0], 55);
    while (!paused) Launcher_Frame();
    // The first snapshot was freed through the layer, so its engine sprite is released too.
    EXPECT_TRUE(first->freed);
    auto* second = static_cast<Vorpane::Video::Scaled::Sprite*>(sprites["pause"])->Wrapped();
    // The second snapshot's engine sprite is still live.
    EXPECT_FALSE(static_cast<testkit::RecordingSprite*>(second)->freed);
}

TEST_F(LoopFixture, SnapshotIsReadAndLoadedAtOneSize) {
    // The preferences have changed the size, the video core not yet restarted: the frame is
    // 800 by 600, the layer's settings say otherwise.
    struct Case {
        int w, h;
    } cases[] = {{1280, 960}, {640, 480}, {800, 600}};
    // For each size the settings say c.w by c.h while the canned frame stays 800 by 600, and the
    // snapshot must be c.w*c.h*3 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        ASSERT_FALSE(paused);
        game.videoCore->settings["width"].AssignNumber(c.w);
        game.videoCore->settings["height"].AssignNumber(c.h);
        int f = engine.input.frame;
        engine.input.Press("keyboard.escape", f + 1);
        // The second press at f+3 unpauses, so the loop at the end of the pass can leave the pause
        // before the next case.
        engine.input.Press("keyboard.escape", f + 3);
        while (!paused) Launcher_Frame();
        auto* shot = static_cast<testkit::RecordingSprite*>(
            static_cast<Vorpane::Video::Scaled::Sprite*>(sprites["pause"])->Wrapped());
        ASSERT_EQ(shot->pixels.size(), size_t(c.w) * c.h * 3);
        // The frame where both have it, black where only the new size reaches.
        EXPECT_EQ(shot->pixels[0], 0x40);
        // Last frame pixel: for 1280 by 960 that is row 599, column 799, (599*1280 + 799)*3 =
        // 2302557. For 640 by 480 it is row 479, column 639, (479*640 + 639)*3 = 921597.
        size_t last_of_frame = (size_t(std::min(c.h, 600) - 1) * c.w + std::min(c.w, 800) - 1) * 3;
        EXPECT_EQ(shot->pixels[last_of_frame], 0x40);
        if (c.w > 800) {
            // Byte 800*3 is row 0, column 800, just right of the frame, present only when wider.
            EXPECT_EQ(shot->pixels[800 * 3], 0);
        }
        if (c.h > 600) {
            // back() is the last byte, in a row below row 600.
            EXPECT_EQ(shot->pixels.back(), 0);
        }
        while (paused) Launcher_Frame();
    }
    // Puts the settings back to match the frame before TearDown.
    game.videoCore->settings["width"].AssignNumber(800);
    game.videoCore->settings["height"].AssignNumber(600);
}

TEST_F(LoopFixture, NoPixelsMeansNoSnapshotPicture) {
    // Without a canned screen the read-back yields nothing, so no LoadPixels call, yet the pause
    // sprite key still exists.
    engine.video.canned_screen = false;
    engine.input.Press("keyboard.escape", engine.input.frame + 1);
    Launcher_Frame();
    Launcher_Frame();
    ASSERT_TRUE(paused);
    EXPECT_EQ(engine.video.Count("Sprite::LoadPixels"), 0u);
    EXPECT_TRUE(sprites.count("pause"));
}

// Outside a game, escape over three frames neither pauses nor draws the veil.
TEST_F(LoopFixture, PauseKeyDoesNothingOutsideAGame) {
    in_game = false;
    engine.input.Press("keyboard.escape", engine.input.frame + 1);
    for (int i = 0; i < 3; ++i) Launcher_Frame();
    EXPECT_FALSE(paused);
    EXPECT_EQ(engine.video.Count("DrawRect"), 0u);
}

TEST_F(LoopFixture, FrameOrderAndEnding) {
    // One frame: Clear and SetBlendMode first, Loop last.
    Launcher_Frame();
    std::vector<std::string> ops;
    for (const Call& c : engine.video.calls) ops.push_back(c.op);
    // The launcher clears and sets line art before the frame's drawing and shows it last.
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[0], "Clear");
    EXPECT_EQ(ops[1], "SetBlendMode");
    EXPECT_EQ(ops.back(), "Loop");
    // A frame that is only shown asks for no copy of itself.
    EXPECT_EQ(engine.video.Count("KeepNextFrame"), 0u);
    // With in_main false, Launcher_Frame returns false and no video call is recorded.
    in_main = false;
    engine.video.Reset();
    EXPECT_FALSE(Launcher_Frame());
    EXPECT_TRUE(engine.video.calls.empty()); // Exit ends the loop before the next frame begins
    in_main = true;
    // StopAt makes the input core report the window closing at the next input frame, so this frame
    // runs one Loop and then returns false.
    engine.input.StopAt(engine.input.frame + 1);
    EXPECT_FALSE(Launcher_Frame()); // the window closed during this frame's engine Loop
    EXPECT_EQ(engine.video.Count("Loop"), 1u);
}
