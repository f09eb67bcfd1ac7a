// The preferences on the recording engine: the Video screen and its apply step with the video
// and input restart, the Audio screen's preview, the binding screens and the key capture.
#include <gtest/gtest.h>

#include <cstdio>

#include "launcher.h"
#include "support/menus.h"
#include "support/reports.h"
#include "vorpane/backends.h"

namespace {

using testkit::MenuTest;

class Preferences : public MenuTest {
protected:
    void Open(uint16_t index) {
        Menu_Goto(index);
        Frame();
    }
    std::vector<std::string> Options(size_t row) { return menu_items.at(row).options; }
    std::map<std::string, std::string> Bindings() {
        std::map<std::string, std::string> out;
        for (auto& b : controls[0]) out[b.first] = b.second.ToString();
        return out;
    }
    // Moves to a row and selects it, one key a frame as a player would.
    void Choose(size_t row) {
        while (menu_selection != row) Frame({"keyboard.down"});
        Frame({"keyboard.return"});
    }
};

TEST_F(Preferences, TheListResetsTheVolumesFromTheSettings) {
    config["musicvol"].AssignNumber(55);
    config["soundvol"].AssignNumber(30);
    for (bool pause : {false, true}) {
        paused = pause;
        engine.audio.calls.clear();
        Open(2);
        EXPECT_EQ(Labels(), (std::vector<std::string>{"Audio", "Video", "Controls", "Back"}));
        EXPECT_EQ(engine.audio.Named("SetMusicVolume").at(0).args[0], pause ? 27 : 55);
        EXPECT_EQ(engine.audio.Named("SetSoundVolume").at(0).args[0], 30);
    }
}

TEST_F(Preferences, VideoScreenOffersTheWindowSizeAndClampsStoredValues) {
    Window(1024, 700);
    engine.video.settings["quality"].AssignNumber(7);
    engine.video.settings["fullscreen"].AssignNumber(1);
    config["glow"].AssignNumber(-3);
    config["splash"].AssignNumber(2);
    config["grid_mode"].AssignNumber(1);
    Open(21);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Screen Size", "Fullscreen", "Grid Quality", "Splash", "GFX Quality",
                                                  "Glow Effect", "Back"}));
    EXPECT_EQ(Options(0), (std::vector<std::string>{"1360x1020", "1024x768", "800x600", "1024x700"}));
    std::vector<uint16_t> current;
    for (const MenuItem& i : menu_items) current.push_back(i.current);
    // A glow of -3 runs the glow pass: it shows as On.
    EXPECT_EQ(current, (std::vector<uint16_t>{3, 1, 1, 2, 2, 1, 0}));
    EXPECT_EQ(menu_items[6].target, 210);
    EXPECT_TRUE(menu_keep);

    // The added size stays offered; the sizes are asked for once a run.
    Window(800, 600);
    engine.video.Reset();
    Open(21);
    EXPECT_EQ(Options(0).size(), 4u);
    EXPECT_EQ(menu_items[0].current, 2);
    EXPECT_EQ(engine.video.Count("GetScreenSizes"), 0u);
}

struct ShownCase {
    bool video; // a video setting, else a game setting
    const char* key;
    double stored;
    size_t row;
    const char* shown;
};

TEST_F(Preferences, AStoredValueOutsideTheOptionsShowsWhatTheGameDoesWithIt) {
    // The video core opens full screen for a whole 1, the grid is complex for exactly 1, the
    // particle and picture levels are low and middle for 0 and 1 and full for anything else,
    // and the glow runs for anything but 0.
    const ShownCase cases[] = {
        {true, "fullscreen", 2, 1, "No"},   {true, "fullscreen", -1, 1, "No"}, {true, "fullscreen", 1.5, 1, "Yes"},
        {true, "fullscreen", 1, 1, "Yes"},  {false, "grid_mode", 3, 2, "Low"}, {false, "grid_mode", 0.5, 2, "Low"},
        {false, "grid_mode", 1, 2, "High"}, {false, "splash", -1, 3, "High"},  {false, "splash", 1.5, 3, "High"},
        {false, "splash", 1, 3, "Medium"},  {true, "quality", 0.5, 4, "High"}, {true, "quality", 0, 4, "Low"},
        {false, "glow", 5, 5, "On"},        {false, "glow", 0.25, 5, "On"},    {false, "glow", 0, 5, "Off"},
    };
    for (const ShownCase& c : cases) {
        engine.video.settings["fullscreen"].AssignNumber(0);
        engine.video.settings["quality"].AssignNumber(2);
        config["grid_mode"].AssignNumber(1);
        config["splash"].AssignNumber(2);
        config["glow"].AssignNumber(0);
        (c.video ? engine.video.settings : config)[c.key].AssignNumber(c.stored);
        Open(21);
        const MenuItem& item = menu_items.at(c.row);
        EXPECT_EQ(item.options.at(item.current), c.shown) << c.key << " = " << c.stored;
        Frame({"keyboard.escape"});
    }
}

TEST_F(Preferences, BackKeyLeavesTheVideoScreenWithNothingChanged) {
    Window(800, 600);
    Open(21);
    Frame({"keyboard.right"}); // a size changed, then abandoned
    Frame({"keyboard.escape"});
    EXPECT_EQ(menu_index, 2);
    EXPECT_EQ(engine.video.settings["width"].ToNumber(), 800);
    EXPECT_EQ(engine.video.Count("Quit"), 0u);
}

bool Reset_Called = false;
std::vector<int> Stepwise_Steps;
void Reset_Kind() { Reset_Called = true; }

TEST_F(Preferences, ApplyingTheVideoScreenRestartsAndReloadsEverything) {
    obj_plugins["zz_without"] = new ObjectKindEntry{"zz_without", "t", nullptr, nullptr, nullptr};
    obj_plugins["zz_with"] = new ObjectKindEntry{"zz_with", "t", nullptr, nullptr, Reset_Kind};
    Window(800, 600);
    config["glow"].AssignNumber(1);
    auto* logo = engine.video.LoadSprite("logo.png");
    auto* snapshot = engine.video.NewSprite();
    sprites["logo"] = logo;
    sprites["pause"] = snapshot;
    Open(21);
    menu_items[0].current = 0; // 1360x1020
    menu_items[4].current = 0; // GFX Low
    menu_items[5].current = 0; // Glow Off
    engine.video.Reset();
    testkit::ReportCapture reports;
    Choose(6);
    Frame(); // the apply step

    EXPECT_EQ(menu_index, 2);
    EXPECT_FALSE(menu_built);
    EXPECT_EQ(engine.video.settings["width"].ToNumber(), 1360);
    EXPECT_EQ(engine.video.settings["height"].ToNumber(), 1020);
    EXPECT_EQ(engine.video.settings["quality"].ToNumber(), 0);
    EXPECT_EQ(config["glow"].ToNumber(), 0);
    EXPECT_EQ(config["splash"].ToNumber(), 0);
    EXPECT_TRUE(Reset_Called);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0], "Error:../src/game/menu:bool Menu_Preferences(short unsigned int&):375:\tUnable to "
                                "unload graphics of zz_without");
    EXPECT_TRUE(sprites.empty());
    EXPECT_TRUE(static_cast<testkit::RecordingSprite*>(logo)->freed);
    EXPECT_TRUE(static_cast<testkit::RecordingSprite*>(snapshot)->freed);
    std::vector<std::string> ops;
    for (const testkit::Call& c : engine.video.calls)
        if (c.op == "Quit" || c.op == "Init") ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"Quit", "Init"}));
    delete obj_plugins["zz_without"];
    delete obj_plugins["zz_with"];
    obj_plugins.erase("zz_without");
    obj_plugins.erase("zz_with");
}

// The kinds' graphics are all back with the new window: none of them waits for later frames.
bool Stepwise_Kind(int step) {
    Stepwise_Steps.push_back(step);
    return step == 3;
}

TEST_F(Preferences, ApplyingTheVideoScreenPreloadsEveryKindAtOnce) {
    obj_plugins["zz_stepwise"] = new ObjectKindEntry{"zz_stepwise", "t", nullptr, Stepwise_Kind, Reset_Kind};
    Window(800, 600);
    Open(21);
    Stepwise_Steps.clear();
    Choose(6);
    Frame(); // the apply step
    EXPECT_EQ(menu_index, 2);
    EXPECT_EQ(preload_state, 2);
    EXPECT_EQ(Stepwise_Steps, (std::vector<int>{0, 1, 2, 3}));
    delete obj_plugins["zz_stepwise"];
    obj_plugins.erase("zz_stepwise");
}

TEST_F(Preferences, AWindowThatCannotOpenPutsThePreviousSettingsBack) {
    Window(800, 600);
    engine.video.refuse_width_above = 1100;
    Open(21);
    menu_items[0].current = 0; // 1360x1020, refused
    menu_items[1].current = 1; // full screen as well
    testkit::ReportCapture reports;
    Choose(6);
    Frame();
    EXPECT_EQ(engine.video.settings["width"].ToNumber(), 800);
    EXPECT_EQ(engine.video.settings["height"].ToNumber(), 600);
    EXPECT_EQ(engine.video.settings["fullscreen"].ToNumber(), 0);
    auto inits = engine.video.Named("Init");
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[1].args, (std::vector<double>{800, 600}));
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find("Unable to open the window at 1360x1020"), std::string::npos);
}

// The game's own save at a lost display, then what it stored, where the test reads it: the
// process that saved is gone by then.
void Save_And_Show() {
    Launcher_Save();
    ConfigSection video = game.configCore->GetSection("pelldrift_video");
    std::fprintf(stderr, "stored %sx%s, full screen %s, glow %s\n", video["width"].ToString().c_str(),
                 video["height"].ToString().c_str(), video["fullscreen"].ToString().c_str(),
                 game.configCore->GetSection("pelldrift")["glow"].ToString().c_str());
}

TEST_F(Preferences, AWindowThatCannotOpenAgainEndsTheGameAsALostDisplayDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Window(800, 600);
    config["glow"].AssignNumber(1);
    engine.video.opens = [](const Vorpane::Config::Base::Section&) { return false; };
    Open(21);
    menu_items[0].current = 0; // 1360x1020
    menu_items[1].current = 1; // full screen
    menu_items[5].current = 0; // Glow Off
    Vorpane::Backends::SetDisplayLostHandler(Save_And_Show);
    // Without a window the game would run on unseen, with no way to reach it.
    EXPECT_EXIT(
        {
            Choose(6);
            Frame();
        },
        testing::ExitedWithCode(1),
        "Unable to open the window at 1360x1020, and the previous settings failed too.*\n"
        "The connection to the display was lost: the game ends\n"
        "stored 800x600, full screen 0, glow 0\n");
    Vorpane::Backends::SetDisplayLostHandler(nullptr);
}

TEST_F(Preferences, AudioStartsFromTheStoredVolumesAndPreviewsThem) {
    config["musicvol"].AssignNumber(52);
    config["soundvol"].AssignNumber(140);
    paused = true;
    engine.audio.SetMusicVolume(26); // what the pause left playing
    Open(23);
    EXPECT_EQ(menu_items[0].current, 10);
    EXPECT_EQ(menu_items[0].options[menu_items[0].current], "50");
    EXPECT_EQ(menu_items[1].current, 20);
    EXPECT_EQ(menu_items[1].options.size(), 21u);
    Frame({"keyboard.left"});
    Frame(); // the preview runs before the keys of its frame
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").back().args[0], 45);
    // The back key undoes the preview: the list sets the stored (here halved) volume again.
    Frame({"keyboard.escape"});
    Frame();
    EXPECT_EQ(menu_index, 2);
    EXPECT_EQ(engine.audio.Named("SetMusicVolume").back().args[0], 26);
    EXPECT_EQ(config["musicvol"].ToNumber(), 52);

    // Back stores what it shows; every visit starts from the stored value, not the halved one.
    for (int visit = 0; visit < 2; ++visit) {
        Open(23);
        EXPECT_EQ(menu_items[0].current, 10) << visit;
        Choose(2);
        Frame();
        EXPECT_EQ(config["musicvol"].ToNumber(), 50) << visit;
        EXPECT_EQ(config["soundvol"].ToNumber(), 100) << visit;
    }
}

TEST_F(Preferences, BindingScreensShowTheirKeys) {
    controls[0]["move.1"].AssignString("");
    Open(222);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Move Up", "Move Down", "Move Left", "Move Right", "Back"}));
    EXPECT_EQ(Options(0), std::vector<std::string>{"keyboard.w"});
    EXPECT_EQ(Options(1), std::vector<std::string>{""});
    EXPECT_TRUE(Options(4).empty());
    EXPECT_EQ(menu_items[4].target, 224);

    Open(225);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Menu Up", "Menu Down", "Menu Left", "Menu Right", "Select", "Back",
                                                  "Pause", "Back"}));
    EXPECT_EQ(menu_items[5].target, 2215);
    EXPECT_EQ(menu_items[7].target, 224);
}

TEST_F(Preferences, ShootingRowsFollowTheFireMode) {
    struct Case {
        double stored;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> axis = {"Fire Mode",  "Fire Up", "Fire Down", "Fire Left",
                                           "Fire Right", "Bomb",    "Back"};
    const std::vector<std::string> mouse = {"Fire Mode", "Fire", "Bomb", "Back"};
    const Case cases[] = {{0, axis}, {1, mouse}, {7, axis}, {-1, axis}};
    for (const Case& c : cases) {
        controls[0]["aim_mode"].AssignNumber(c.stored);
        Open(223);
        EXPECT_EQ(Labels(), c.labels) << c.stored;
        EXPECT_EQ(controls[0]["aim_mode"].ToNumber(), c.stored == 1 ? 1 : 0) << c.stored;
    }
    // Turning the mode shows its rows from the next frame on.
    controls[0]["aim_mode"].AssignNumber(0);
    Open(223);
    Frame({"keyboard.right"});
    Frame();
    EXPECT_EQ(Labels(), mouse);
    EXPECT_EQ(Options(1), std::vector<std::string>{"mouse.b1"});
}

struct CaptureCase {
    uint16_t index;
    const char* control; // a button pressed, or an axis moved when axis is set
    bool axis;
    std::vector<std::pair<const char*, const char*>> want;
    uint16_t back;
    uint16_t row;
};

TEST_F(Preferences, CaptureStoresWhatWasPressedOrMovedAndReturnsToItsRow) {
    const CaptureCase cases[] = {
        {2200, "joystick0.axis1", true, {{"move.0", "joystick0.axis1"}, {"move.1", ""}}, 222, 0},
        {2201, "keyboard.k", false, {{"move.0", "keyboard.w"}, {"move.1", "keyboard.k"}}, 222, 1},
        {2203, "joystick0.axis0", true, {{"move.2", "joystick0.axis0"}, {"move.3", ""}}, 222, 3},
        {2207, "keyboard.l", false, {{"fire.3", "keyboard.l"}, {"fire.2", "keyboard.left"}}, 223, 4},
        {2208, "joystick0.button1", false, {{"bomb", "joystick0.button1"}}, 223, 5},
        {2209, "mouse.b3", false, {{"fire", "mouse.b3"}}, 223, 1},
        {2215, "keyboard.escape", false, {{"menu.b", "keyboard.escape"}}, 225, 5},
        // The back key on a capture screen binds its own button where the menus keep working.
        {2210, "keyboard.escape", false, {{"menu.0", "keyboard.escape"}}, 225, 0},
        {2214, "keyboard.k", false, {{"menu.s", "keyboard.k"}}, 225, 4},
        {2216, "keyboard.p", false, {{"menu.p", "keyboard.p"}}, 225, 6},
    };
    for (const CaptureCase& c : cases) {
        for (auto& b : testkit::default_bindings) controls[0][b.first].AssignString(b.second);
        Open(c.index);
        EXPECT_EQ(Labels(), std::vector<std::string>{"Enter a Key"}) << c.index;
        Frame();
        EXPECT_EQ(menu_index, c.index) << "nothing pressed yet";
        if (c.axis) {
            engine.input.SetAxis(c.control, engine.input.frame + 1, -0.6f);
            Frame();
            engine.input.SetAxis(c.control, engine.input.frame + 1, 0.0f);
        } else {
            Frame({c.control});
        }
        for (auto& w : c.want) EXPECT_EQ(controls[0][w.first].ToString(), w.second) << c.index << " " << w.first;
        EXPECT_EQ(menu_index, c.back) << c.index;
        EXPECT_EQ(menu_selection, c.row) << c.index;
        Frame();
        EXPECT_EQ(menu_selection, c.row) << c.index;
        Idle();
    }
}

TEST_F(Preferences, AnAxisIsTakenOnlyBeyondATenthOfItsTravel) {
    // Values clear of the tenth on either side, as floats: one at the tenth itself would test
    // how 0.1 rounds, not the rule.
    const struct {
        float value;
        bool taken;
    } cases[] = {{0.11f, true}, {-0.11f, true}, {0.09f, false}, {-0.09f, false}, {1.0f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        for (auto& b : testkit::default_bindings) controls[0][b.first].AssignString(b.second);
        Open(2202);
        Frame();
        engine.input.SetAxis("joystick0.axis2", engine.input.frame + 1, c.value);
        Frame();
        EXPECT_EQ(controls[0]["move.2"].ToString(), c.taken ? "joystick0.axis2" : "keyboard.a") << c.value;
        EXPECT_EQ(menu_index, c.taken ? 222 : 2202) << c.value;
        engine.input.SetAxis("joystick0.axis2", engine.input.frame + 1, 0.0f);
        Idle();
    }
}

TEST_F(Preferences, TheStoreKeepsTheMenuKeysThatFirstRunKeysStandInFor) {
    // Select and back on a pad that is not plugged in: the first-run keys serve the run.
    controls[0]["menu.s"].AssignString("joystick3.button0");
    controls[0]["menu.b"].AssignString("joystick3.button1");
    controls[0]["menu.0"].AssignString("joystick3.button2");
    ConfigSection first_run;
    for (auto& b : testkit::default_bindings)
        if (std::string(b.first).compare(0, 5, "menu.") == 0) first_run[b.first].AssignString(b.second);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Menu_Keys_Stand_In(controls[0], first_run, engine.input.GetDevices()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(controls[0]["menu.s"].ToString(), "keyboard.return");

    // Up captured anew during the run is stored as captured; the others as they were stored.
    Open(225);
    Frame({"keyboard.return"});
    ASSERT_EQ(menu_index, 2210);
    Frame({"keyboard.k"});
    ASSERT_EQ(menu_index, 225);
    Choose(7);
    Frame();
    ASSERT_EQ(menu_index, 2);
    ConfigSection stored = engine.store->GetSection("controls.p1");
    EXPECT_EQ(stored["menu.s"].ToString(), "joystick3.button0");
    EXPECT_EQ(stored["menu.b"].ToString(), "joystick3.button1");
    EXPECT_EQ(stored["menu.0"].ToString(), "keyboard.k");
    EXPECT_EQ(stored["menu.1"].ToString(), "keyboard.down");
    EXPECT_EQ(controls[0]["menu.s"].ToString(), "keyboard.return") << "the run goes on with the stand-ins";
    // A run whose keys work stands in for nothing, and stores what it has.
    EXPECT_FALSE(Menu_Keys_Stand_In(controls[0], first_run, engine.input.GetDevices()));
    EXPECT_EQ(Menu_Keys_Stored(controls[0])["menu.s"].ToString(), "keyboard.return");
}

struct RefusalCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> stored; // bindings before the capture
    uint16_t index;
    const char* key; // the binding captured
    const char* control;
    const char* why; // null: the capture is taken
};

TEST_F(Preferences, ACaptureThatWouldLockTheMenusIsRefusedWithItsReason) {
    const char* own = "Select needs a key of its own";
    const char* move = "Menu Up or Down needs its own key";
    const RefusalCase cases[] = {
        {"back on select's key", {}, 2215, "menu.b", "keyboard.return", own},
        {"select on back's key", {}, 2214, "menu.s", "keyboard.escape", own},
        {"select on up's key", {}, 2214, "menu.s", "keyboard.up", own},
        {"select on left's key", {}, 2214, "menu.s", "keyboard.left", own},
        {"pause on select's key", {}, 2216, "menu.p", "keyboard.return", own},
        {"down on select's key", {}, 2211, "menu.1", "keyboard.return", own},
        {"down on back's key with up there already",
         {{"menu.0", "keyboard.escape"}},
         2211,
         "menu.1",
         "keyboard.escape",
         move},
        {"down on the pause key with up on back's",
         {{"menu.0", "keyboard.escape"}, {"menu.p", "keyboard.p"}},
         2211,
         "menu.1",
         "keyboard.p",
         move},
        {"back on the one moving key", {{"menu.1", "keyboard.up"}}, 2215, "menu.b", "keyboard.up", move},
        // Everything else the capture allows stays allowed.
        {"up on back's key, down still moving", {}, 2210, "menu.0", "keyboard.escape", nullptr},
        {"up and down on one key", {}, 2211, "menu.1", "keyboard.up", nullptr},
        {"pause on another key", {}, 2216, "menu.p", "keyboard.p", nullptr},
        {"back on a joystick button", {}, 2215, "menu.b", "joystick0.button1", nullptr},
        {"a game key on select's key", {}, 2208, "bomb", "keyboard.return", nullptr},
        {"left on right's key", {}, 2212, "menu.2", "keyboard.right", nullptr},
        // Bindings already broken by an old settings file can still be mended one by one.
        {"up while select is on back's key", {{"menu.s", "keyboard.escape"}}, 2210, "menu.0", "keyboard.k", nullptr},
        {"back away from select", {{"menu.s", "keyboard.escape"}}, 2215, "menu.b", "keyboard.q", nullptr},
    };
    for (const RefusalCase& c : cases) {
        testkit::Menu_Reset_State();
        for (auto& b : testkit::default_bindings) controls[0][b.first].AssignString(b.second);
        for (auto& b : c.stored) controls[0][b.first].AssignString(b.second);
        const std::map<std::string, std::string> before = Bindings();
        Open(c.index);
        Frame();
        Frame({c.control});
        if (!c.why) {
            EXPECT_NE(menu_index, c.index) << c.what;
            EXPECT_NE(Bindings(), before) << c.what;
            continue;
        }
        EXPECT_EQ(menu_index, c.index) << c.what << ": the capture screen stays";
        EXPECT_EQ(Bindings(), before) << c.what << ": nothing is stored";
        // Under the reason, the way to leave the binding as it is: the key it has now.
        const std::string now = before.at(c.key);
        EXPECT_EQ(Labels(), (std::vector<std::string>{"Enter a Key", "", c.why, "Press " + now + " to keep it"}))
            << c.what;
        EXPECT_TRUE(in_main) << c.what;
        // The reason is on the screen, and stays while the screen waits.
        Frame();
        EXPECT_EQ(Labels()[2], c.why) << c.what;
        EXPECT_EQ(engine.video.Named("DrawLines").empty(), false) << c.what;
        Frame({now.c_str()});
        EXPECT_EQ(menu_index, 225) << c.what << ": the key it has leaves the capture";
        EXPECT_EQ(Bindings(), before) << c.what << ": and changes nothing";
    }
}

TEST_F(Preferences, AfterARefusalTheMenusStillMoveSelectAndGoBack) {
    // Return as Back is refused; a key of its own is then taken, and the menus work on.
    Open(225);
    Choose(5);
    ASSERT_EQ(menu_index, 2215);
    Frame({"keyboard.return"});
    EXPECT_EQ(menu_index, 2215);
    Frame({"keyboard.b"});
    EXPECT_EQ(menu_index, 225);
    EXPECT_EQ(controls[0]["menu.b"].ToString(), "keyboard.b");
    EXPECT_EQ(controls[0]["menu.s"].ToString(), "keyboard.return");
    Frame({"keyboard.down"});
    EXPECT_EQ(menu_selection, 6);
    Frame({"keyboard.b"});
    EXPECT_EQ(menu_index, 22);
    Frame({"keyboard.return"});
    EXPECT_EQ(menu_index, 222);
}

TEST_F(Preferences, OneKeyForEveryMenuKeyLeavesSelectBackAndAMoveOfTheirOwn) {
    // Space for each menu key and the pause in turn: the moves take it, select, back and the
    // pause would lock the menus and keep their keys.
    for (uint16_t index = 2210; index <= 2216; ++index) {
        Open(index);
        Frame();
        Frame({"keyboard.space"});
        Idle();
    }
    const std::pair<const char*, const char*> want[] = {
        {"menu.0", "keyboard.space"},  {"menu.1", "keyboard.space"},  {"menu.2", "keyboard.space"},
        {"menu.3", "keyboard.space"},  {"menu.s", "keyboard.return"}, {"menu.b", "keyboard.escape"},
        {"menu.p", "keyboard.escape"},
    };
    for (auto& w : want) EXPECT_EQ(controls[0][w.first].ToString(), w.second) << w.first;
    // The menus still move, select and go back.
    Open(22);
    Frame({"keyboard.space"});
    EXPECT_EQ(menu_selection, 3);
    Frame({"keyboard.return"});
    EXPECT_EQ(menu_index, 2);
    Frame({"keyboard.escape"});
    EXPECT_EQ(menu_index, 0);
}

TEST_F(Preferences, BombCaptureInMouseModeReturnsToItsOwnRow) {
    controls[0]["aim_mode"].AssignNumber(1);
    Open(2208);
    Frame({"keyboard.b"});
    EXPECT_EQ(menu_index, 223);
    EXPECT_EQ(menu_selection, 2);
    Frame();
    EXPECT_EQ(menu_items[menu_selection].label, "Bomb");
}

TEST_F(Preferences, TheLastBackStoresTheBindingsAndTheBackKeyDoesNot) {
    Open(222);
    Frame({"keyboard.escape"});
    EXPECT_EQ(menu_index, 22);
    EXPECT_TRUE(engine.store->GetSection("controls.p1").empty());

    controls[0]["move.0"].AssignString("keyboard.i");
    Open(222);
    Choose(4);
    Frame();
    EXPECT_EQ(menu_index, 2);
    EXPECT_EQ(engine.store->GetSection("controls.p1")["move.0"].ToString(), "keyboard.i");
}

} // namespace
