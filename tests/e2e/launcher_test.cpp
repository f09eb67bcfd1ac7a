// The real program under the display: first run, upgrades of older settings, a corrupted store,
// an unusable window size and the promotion of the updater's pending copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "game/state.h"
#include "support/program.h"
#include "support/defaults.h"
#include "support/reports.h"
#include "vorpane/backends.h"

namespace fs = std::filesystem;
using testkit::Env;

namespace {

struct Store {
    explicit Store(const std::string& file) : core(Vorpane::Backends::NewIniConfig()) {
        core->settings["file"].AssignString(file);
        core->Init();
    }
    ~Store() { core->Quit(); }
    ConfigSection Get(const char* name) { return core->GetSection(name); }
    std::unique_ptr<Vorpane::Config::Base::Core> core;
};

class LauncherRun : public testing::Test {
protected:
    void SetUp() override {
        user = home / "Brasswick/Pell Drift";
        settings_file = user + "/pelldrift.ini";
    }

    // Starts the program, waits for its window, closes it through the window and returns the
    // exit code (-1 if it did not end by itself in time).
    int RunAndClose(const std::string& program, std::pair<int, int>* size = nullptr) {
        testkit::Program p(program, {}, {{"XDG_DATA_HOME", home.path()}}, home.path(), home / "terminal.log");
        if (!p.Started()) return -1;
        unsigned long window = testkit::FindWindow(game_tagline, 60);
        if (!window) return -2;
        testkit::Shell("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
        // Give it time to reach its frame loop before the close arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (size) *size = testkit::WindowSize(window);
        testkit::CloseWindow(window);
        int code = -1;
        if (!p.Wait(60, &code)) return -1;
        return code;
    }

    std::string Installed(const char* name) { return Env("PELLDRIFT_BIN") + "/" + name; }

    testkit::TempDir home;
    std::string user;
    std::string settings_file;
};

} // namespace

TEST_F(LauncherRun, FirstRunWritesLogsAndEveryDefault) {
    std::pair<int, int> size;
    ASSERT_EQ(RunAndClose(Installed("pelldrift"), &size), 0) << testkit::ReadFile(home / "terminal.log");
    EXPECT_EQ(size, std::make_pair(800, 600));
    EXPECT_TRUE(fs::exists(user + "/stdout.log"));
    EXPECT_TRUE(fs::exists(user + "/stderr.log"));
    ASSERT_TRUE(fs::exists(settings_file));

    Store store(settings_file);
    ConfigSection video = store.Get("pelldrift_video");
    EXPECT_EQ(video["init"].ToNumber(), 1);
    EXPECT_EQ(video["width"].ToNumber(), 800);
    EXPECT_EQ(video["height"].ToNumber(), 600);
    EXPECT_EQ(video["fullscreen"].ToNumber(), 0);
    EXPECT_EQ(video["quality"].ToNumber(), 2);
    EXPECT_EQ(video.count("title"), 0u);
    EXPECT_EQ(video.count("fps"), 0u);

    ConfigSection main = store.Get("pelldrift");
    EXPECT_EQ(main["ver"].ToNumber(), 6);
    EXPECT_EQ(main["grid_mode"].ToNumber(), 1);
    EXPECT_EQ(main["musicvol"].ToNumber(), 50);
    EXPECT_EQ(main["soundvol"].ToNumber(), 50);
    EXPECT_EQ(main["splash"].ToNumber(), 2);
    EXPECT_EQ(main["glow"].ToNumber(), 1);
    EXPECT_EQ(main["ruleset"].ToString(), "");

    ConfigSection keys = store.Get("controls.p1");
    EXPECT_EQ(keys["ver"].ToNumber(), 2);
    EXPECT_EQ(keys["aim_mode"].ToNumber(), 0);
    for (auto& b : testkit::default_bindings) EXPECT_EQ(keys[b.first].ToString(), b.second) << b.first;
}

TEST_F(LauncherRun, OlderSettingsAreUpgradedStepByStep) {
    fs::create_directories(user);
    {
        Store store(settings_file);
        ConfigSection video, main, keys;
        video["init"].AssignNumber(1);
        video["width"].AssignNumber(640);
        video["height"].AssignNumber(480);
        video["quality"].AssignNumber(1);
        main["ver"].AssignNumber(4);
        main["musicvol"].AssignNumber(30);
        main["soundvol"].AssignNumber(20);
        main["grid_mode"].AssignNumber(0);
        main["lastname"].AssignString("ACE \"quoted\" = [x]");
        keys["ver"].AssignNumber(1);
        keys["move.0"].AssignString("keyboard.i");
        keys["bomb"].AssignString("");
        store.core->SetSection("pelldrift_video", video);
        store.core->SetSection("pelldrift", main);
        store.core->SetSection("controls.p1", keys);
    }
    std::pair<int, int> size;
    ASSERT_EQ(RunAndClose(Installed("pelldrift"), &size), 0);
    EXPECT_EQ(size, std::make_pair(640, 480));

    Store store(settings_file);
    ConfigSection video = store.Get("pelldrift_video");
    EXPECT_EQ(video["width"].ToNumber(), 640);
    EXPECT_EQ(video["quality"].ToNumber(), 1);
    ConfigSection main = store.Get("pelldrift");
    EXPECT_EQ(main["ver"].ToNumber(), 6);
    EXPECT_EQ(main["grid_mode"].ToNumber(), 0);
    EXPECT_EQ(main["musicvol"].ToNumber(), 30);
    EXPECT_EQ(main["soundvol"].ToNumber(), 20);
    EXPECT_EQ(main["splash"].ToNumber(), 2);
    EXPECT_EQ(main["glow"].ToNumber(), 1);
    EXPECT_EQ(main["lastname"].ToString(), "ACE \"quoted\" = [x]");
    ConfigSection keys = store.Get("controls.p1");
    EXPECT_EQ(keys["ver"].ToNumber(), 2);
    EXPECT_EQ(keys["move.0"].ToString(), "keyboard.i");
    EXPECT_EQ(keys["move.1"].ToString(), ""); // the ver < 1 defaults are not applied again
    EXPECT_EQ(keys["bomb"].ToString(), "keyboard.space");
    EXPECT_EQ(keys["menu.p"].ToString(), "keyboard.escape");
}

TEST_F(LauncherRun, CorruptedStoreStartsReportsAndIsRewritten) {
    fs::create_directories(user);
    std::string garbage = "\x01\x02[[[broken\n=;#\n\xff\xfe\x00\x10 not a settings file\n";
    garbage += std::string(100000, 'x') + "\n";
    testkit::WriteFile(settings_file, garbage);
    ASSERT_EQ(RunAndClose(Installed("pelldrift")), 0);
    EXPECT_FALSE(testkit::ReadFile(user + "/stderr.log").empty());
    Store store(settings_file);
    EXPECT_EQ(store.Get("pelldrift")["ver"].ToNumber(), 6);
    EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 800);
    EXPECT_EQ(store.Get("controls.p1")["menu.s"].ToString(), "keyboard.return");
}

TEST_F(LauncherRun, UnusableWindowSizeIsResetWithOneLine) {
    fs::create_directories(user);
    {
        Store store(settings_file);
        ConfigSection video;
        video["init"].AssignNumber(1);
        video["width"].AssignNumber(0);
        video["height"].AssignNumber(-5);
        store.core->SetSection("pelldrift_video", video);
    }
    std::pair<int, int> size;
    ASSERT_EQ(RunAndClose(Installed("pelldrift"), &size), 0);
    EXPECT_EQ(size, std::make_pair(800, 600));
    std::string err = testkit::ReadFile(user + "/stderr.log");
    EXPECT_NE(err.find("800 by 600"), std::string::npos) << err;
    Store store(settings_file);
    EXPECT_EQ(store.Get("pelldrift_video")["height"].ToNumber(), 600);
}

TEST_F(LauncherRun, MovedInstallationPromotesThePendingUpdater) {
    // A copy of the installation elsewhere, started from an unrelated folder: the program finds
    // its libraries and data next to itself, and makes the updater's new copy executable.
    fs::path install = fs::path(home.path()) / "install";
    fs::copy(Env("PELLDRIFT_BIN"), install, fs::copy_options::recursive);
    fs::remove(install / "patchling");
    testkit::WriteFile((install / "patchling.tmp").string(), "#!/bin/sh\nexit 0\n");
    chmod((install / "patchling.tmp").c_str(), 0644);
    ASSERT_EQ(RunAndClose((install / "pelldrift").string()), 0) << testkit::ReadFile(home / "terminal.log");
    EXPECT_FALSE(fs::exists(install / "patchling.tmp"));
    ASSERT_TRUE(fs::exists(install / "patchling"));
    struct stat st;
    ASSERT_EQ(stat((install / "patchling").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // Without a pending copy the failed rename is said on the terminal, before the logs take over.
    ASSERT_EQ(RunAndClose((install / "pelldrift").string()), 0);
    EXPECT_NE(testkit::ReadFile(home / "terminal.log").find("unable to rename: "), std::string::npos);
}
