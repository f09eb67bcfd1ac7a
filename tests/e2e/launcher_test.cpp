// The real program under the display: first run, upgrades of older settings, a corrupted or
// hostile store, unusable window sizes, no display, logs that cannot be opened, no home folder,
// hostile plug-ins, a file-size limit and the promotion of the updater's pending copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "game/state.h"
#include "support/defaults.h"
#include "support/program.h"
#include "support/reports.h"
#include "support/store.h"
#include "vorpane/ini_format.h"

namespace fs = std::filesystem;
using testkit::Env;
using testkit::Store;

namespace {

// testkit's window calls talk to the display that DISPLAY names: to another one for a while.
class On_Display {
public:
    explicit On_Display(const std::string& display) {
        if (const char* d = std::getenv("DISPLAY")) kept = d, had = true;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~On_Display() {
        if (had)
            setenv("DISPLAY", kept.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    On_Display(const On_Display&) = delete;
    On_Display& operator=(const On_Display&) = delete;

private:
    std::string kept;
    bool had = false;
};

// Waits until the window has shown n new pictures, or until done() holds; false when neither
// came within the time. Every frame of the logo and the menus moves something, so a new picture
// is a frame drawn, and two of them after a key mean that a frame has read it.
bool Frames(
    unsigned long window, int n, double seconds, const std::function<bool()>& done = [] { return false; }) {
    int w = 0, h = 0;
    std::vector<unsigned char> last = testkit::WindowPixels(window, &w, &h);
    int shown = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (shown < n && !done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<unsigned char> now = testkit::WindowPixels(window, &w, &h);
        // An unmapped window reads as nothing: its first picture is no frame yet.
        if (!last.empty() && !now.empty() && now != last) ++shown;
        last = std::move(now);
    }
    return true;
}

class LauncherRun : public testing::Test {
protected:
    void SetUp() override {
        user = home / "Brasswick/Pell Drift";
        settings_file = user + "/pelldrift.ini";
    }

    // Starts the program, waits for its window, closes it through the window and returns the
    // exit code (-1 if it did not end by itself in time).
    int RunAndClose(const std::string& program, std::pair<int, int>* size = nullptr,
                    const std::vector<std::string>& args = {}, std::map<std::string, std::string> env = {}) {
        env.emplace("XDG_DATA_HOME", home.path());
        testkit::Program p(program, args, env, home.path(), home / "terminal.log");
        if (!p.Started()) return -1;
        unsigned long window = testkit::FindWindow(game_tagline, 60);
        if (!window) return -2;
        Shown(window);
        if (size) *size = testkit::WindowSize(window);
        testkit::CloseWindow(window);
        int code = -1;
        if (!p.Wait(60, &code)) return -1;
        return code;
    }

    // Returns once the window is on the screen with the focus. A close sent from then on waits in
    // the program's events until its next frame takes them in, wherever its start-up stands.
    static void Shown(unsigned long window) {
        testkit::Shell("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
    }

    std::string Installed(const char* name) { return Env("PELLDRIFT_BIN") + "/" + name; }

    // Starts the program without a display on the offscreen driver, in folder cwd, and checks
    // that it opens its window and keeps running; env adds to or overrides the test's usual
    // variables. Its logs are in the per-user folder or, without one, in cwd.
    std::unique_ptr<testkit::Program> Offscreen(std::map<std::string, std::string> env, const std::string& cwd) {
        env.emplace("XDG_DATA_HOME", home.path());
        env.emplace("DISPLAY", "");
        env.emplace("SDL_VIDEODRIVER", "offscreen");
        auto p = std::make_unique<testkit::Program>(Installed("pelldrift"), std::vector<std::string>{}, env, cwd,
                                                    home / "terminal.log");
        EXPECT_TRUE(p->Started());
        // The starfield's count is the first line on standard output, written once the window
        // is open and the engine takes termination requests as a quit.
        auto opened = [&] {
            for (const std::string& log : {user + "/stdout.log", cwd + "/stdout.log"})
                if (testkit::ReadFile(log).find('\n') != std::string::npos) return true;
            return false;
        };
        int code = -1;
        bool ended = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && !opened() && std::chrono::steady_clock::now() < end) ended = p->Wait(0.02, &code);
        EXPECT_FALSE(ended) << "ended with " << code << ": " << testkit::ReadFile(user + "/stderr.log");
        EXPECT_TRUE(opened()) << "no window after a minute: " << testkit::ReadFile(user + "/stderr.log");
        return p;
    }

    // A copy of the installation of the test's own, whose plug-in folder it may fill.
    fs::path Copied_Installation() {
        fs::path install = fs::path(home.path()) / "install";
        if (!fs::exists(install)) fs::copy(Env("PELLDRIFT_BIN"), install, fs::copy_options::recursive);
        return install;
    }

    // Stores one section of numbers before the run, as an earlier run would have.
    void Stored(const char* section, std::initializer_list<std::pair<const char*, double>> numbers) {
        fs::create_directories(user);
        Store store(settings_file);
        ConfigSection keys;
        for (const auto& n : numbers) keys[n.first].AssignNumber(n.second);
        store.core->SetSection(section, keys);
    }

    // Lines of the log holding text.
    int Count_Lines(const std::string& log, const std::string& text) {
        int n = 0;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
        return n;
    }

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
    // Written as bytes, the zero byte and what follows it included.
    const char bad[] = "\x01\x02[[[broken\n=;#\n\xff\xfe\x00\x10 not a settings file\n";
    std::string garbage(bad, sizeof bad - 1);
    garbage += std::string(100000, 'x') + "\n";
    // Far beyond what a line may be written as, in a file still small enough to be read.
    garbage += std::string(2 * Vorpane::Config::Ini::longest_line + 1000, 'y') + "\n";
    testkit::WriteFile(settings_file, garbage);
    ASSERT_EQ(testkit::ReadFile(settings_file), garbage);
    ASSERT_EQ(RunAndClose(Installed("pelldrift")), 0);
    // One report for each of the five damaged lines, naming the file and the line; nothing but a
    // damaged store says that.
    std::string err = testkit::ReadFile(user + "/stderr.log");
    EXPECT_EQ(Count_Lines(err, ": skipped a line: "), 5) << err;
    for (int line = 1; line <= 5; ++line)
        EXPECT_EQ(Count_Lines(err, settings_file + ":" + std::to_string(line) + ": skipped a line: "), 1)
            << "line " << line << " in\n"
            << err;
    EXPECT_EQ(Count_Lines(err, settings_file + ":5: skipped a line: longer than the longest line"), 1) << err;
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

TEST_F(LauncherRun, WindowSizesNoWindowCanHaveAreReset) {
    const std::pair<double, double> sizes[] = {{20000, 15000}, {65535, 49151}, {16385, 1000}, {319, 240}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        Stored("pelldrift_video", {{"init", 1}, {"width", size.first}, {"height", size.second}});
        std::pair<int, int> shown;
        ASSERT_EQ(RunAndClose(Installed("pelldrift"), &shown), 0);
        EXPECT_EQ(shown, std::make_pair(800, 600));
        std::string err = testkit::ReadFile(user + "/stderr.log");
        EXPECT_EQ(Count_Lines(err, "using 800 by 600"), 1) << err;
        Store store(settings_file);
        EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 800);
        // The glow pass found its hardware: nothing fell back for lack of a window.
        EXPECT_EQ(store.Get("pelldrift")["glow"].ToNumber(), 1);
    }
}

TEST_F(LauncherRun, QualityOutsideItsLevelsIsClamped) {
    Stored("pelldrift_video", {{"init", 1}, {"width", 640}, {"height", 480}, {"quality", 1000}});
    ASSERT_EQ(RunAndClose(Installed("pelldrift")), 0);
    std::string err = testkit::ReadFile(user + "/stderr.log");
    EXPECT_EQ(Count_Lines(err, "graphics quality 1000"), 1) << err;
    Store store(settings_file);
    EXPECT_EQ(store.Get("pelldrift_video")["quality"].ToNumber(), 2);
}

TEST_F(LauncherRun, WithoutADisplayTheStartEndsWithAClearReport) {
    Stored("pelldrift", {{"ver", 6}, {"glow", 1}});
    testkit::Program p(Installed("pelldrift"), {},
                       {{"XDG_DATA_HOME", home.path()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, home.path(),
                       home / "terminal.log");
    int code = -1;
    ASSERT_TRUE(p.Wait(30, &code)) << "the game ran on without a display";
    EXPECT_EQ(code, 1);
    std::string err = testkit::ReadFile(user + "/stderr.log");
    EXPECT_EQ(Count_Lines(err, "no display"), 1) << err;
    EXPECT_EQ(Count_Lines(err, "Unable to open the game's window"), 1) << err;
    // Nothing was stored: no video section, the glow not switched off, no controls.
    Store store(settings_file);
    EXPECT_TRUE(store.Get("pelldrift_video").empty());
    EXPECT_EQ(store.Get("pelldrift")["glow"].ToNumber(), 1);
    EXPECT_TRUE(store.Get("controls.p1").empty());
}

TEST_F(LauncherRun, TheOffscreenDriverRunsWhenAskedFor) {
    std::unique_ptr<testkit::Program> p = Offscreen({}, home.path());
    // SDL turns a termination request into a quit: a regular shut-down that saves.
    kill(p->Pid(), SIGTERM);
    int code = -1;
    ASSERT_TRUE(p->Wait(30, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Count_Lines(testkit::ReadFile(user + "/stderr.log"), "Unable to open"), 0);
    Store store(settings_file);
    EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 800);
}

TEST_F(LauncherRun, AHangUpSavesAndEndsAsATerminationRequestDoes) {
    Stored("pelldrift_video", {{"init", 1}, {"width", 640}, {"height", 480}});
    std::unique_ptr<testkit::Program> p = Offscreen({}, home.path());
    kill(p->Pid(), SIGHUP);
    int code = -1;
    ASSERT_TRUE(p->Wait(30, &code));
    EXPECT_EQ(code, 0);
    // The shut-down saved: the first-run keys are in the store.
    Store store(settings_file);
    EXPECT_EQ(store.Get("controls.p1")["ver"].ToNumber(), 2);
    EXPECT_EQ(store.Get("pelldrift")["ver"].ToNumber(), 6);
    EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 640);
}

TEST_F(LauncherRun, WithoutAUsablePerUserFolderTheStartFolderIsNamedOnce) {
    // HOME names a file: no folder can be made under it.
    testkit::WriteFile(home / "not a folder", "");
    fs::create_directories(home / "started here");
    std::unique_ptr<testkit::Program> p =
        Offscreen({{"HOME", home / "not a folder"}, {"XDG_DATA_HOME", ""}}, home / "started here");
    kill(p->Pid(), SIGTERM);
    int code = -1;
    ASSERT_TRUE(p->Wait(30, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(home / "started here/pelldrift.ini"));
    std::string terminal = testkit::ReadFile(home / "terminal.log");
    EXPECT_EQ(Count_Lines(terminal, "kept in \"" + home / "started here\""), 1) << terminal;
}

TEST_F(LauncherRun, AWindowLargerThanTheDisplayOpensAtTheDisplaysSizeAndIsKept) {
    std::istringstream geometry(testkit::Shell("xdotool getdisplaygeometry"));
    int display_w = 0, display_h = 0;
    ASSERT_TRUE(geometry >> display_w >> display_h);
    // Twice the display each way: slow to draw, but no window can show it.
    Stored("pelldrift_video", {{"init", 1}, {"width", 2.0 * display_w}, {"height", 2.0 * display_h}});
    std::pair<int, int> shown;
    ASSERT_EQ(RunAndClose(Installed("pelldrift"), &shown), 0) << testkit::ReadFile(user + "/stderr.log");
    EXPECT_LE(shown.first, display_w);
    EXPECT_LE(shown.second, display_h);
    EXPECT_GT(shown.first, 0);
    std::string err = testkit::ReadFile(user + "/stderr.log");
    EXPECT_EQ(Count_Lines(err, "larger than the display"), 1) << err;
    Store store(settings_file);
    EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), shown.first);
    EXPECT_EQ(store.Get("pelldrift_video")["height"].ToNumber(), shown.second);
}

TEST_F(LauncherRun, LosingTheDisplayEndsTheGameWithItsSettingsSaved) {
    struct Case {
        const char* when;
        bool play; // strike Return until a game runs
    };
    const Case cases[] = {{"in the logo", false}, {"in a game", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        if (c.play && !fs::exists(Installed("plugins/modepak.so"))) continue; // no modes to play
        fs::remove_all(user);
        // A display of the test's own, to take away under the running game.
        int number = 0;
        for (int n = 300 + getpid() % 200; n < 700 && !number; ++n)
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                number = n;
        ASSERT_NE(number, 0);
        const std::string display = ":" + std::to_string(number);
        auto server = std::make_unique<testkit::Program>(
            "/usr/bin/Xvfb", std::vector<std::string>{display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, std::string(), home / "server.log");
        ASSERT_TRUE(server->Started());
        auto on_display = [&](const std::string& command) {
            return testkit::Shell("DISPLAY=" + display + " " + command + " 2>/dev/null");
        };
        for (int i = 0; i < 300 && on_display("xdotool getdisplaygeometry").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_FALSE(on_display("xdotool getdisplaygeometry").empty()) << testkit::ReadFile(home / "server.log");

        Stored("pelldrift_video", {{"init", 1}, {"width", 640}, {"height", 480}});
        testkit::Program game(Installed("pelldrift"), {}, {{"XDG_DATA_HOME", home.path()}, {"DISPLAY", display}},
                              home.path(), home / "terminal.log");
        ASSERT_TRUE(game.Started());
        std::string window;
        for (int i = 0; i < 600 && window.empty(); ++i) {
            window = on_display("xdotool search --name '" + std::string(game_tagline) + "'");
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(window.empty()) << testkit::ReadFile(home / "terminal.log");
        window = window.substr(0, window.find('\n'));
        const unsigned long id = std::strtoul(window.c_str(), nullptr, 10);
        {
            On_Display there(display);
            ASSERT_TRUE(Frames(id, 2, 60)) << "the window shows no frames";
            if (c.play) {
                // Through the logo, Play Game and the default mode, until the ship is made; each
                // key taken in before the next, two frames later.
                auto playing = [&] {
                    return testkit::ReadFile(user + "/stdout.log").find("Enemy Constructed:Player") !=
                           std::string::npos;
                };
                for (int i = 0; i < 240 && !playing(); ++i) {
                    on_display("xdotool windowfocus --sync " + window + " key Return");
                    Frames(id, 2, 20, playing);
                }
                ASSERT_TRUE(playing()) << testkit::ReadFile(user + "/stdout.log");
            }
        }
        server.reset(); // killed
        int code = -1;
        ASSERT_TRUE(game.Wait(30, &code)) << "the game ran on without its display";
        EXPECT_EQ(code, 1) << "128 and more: ended by a signal";
        std::string err = testkit::ReadFile(user + "/stderr.log");
        EXPECT_EQ(Count_Lines(err, "connection to the display was lost"), 1) << err;
        // What the run had loaded and set up is in the store: the first-run keys among it, and
        // the mode chosen for the game.
        Store store(settings_file);
        EXPECT_EQ(store.Get("controls.p1")["ver"].ToNumber(), 2);
        EXPECT_EQ(store.Get("pelldrift")["ver"].ToNumber(), 6);
        if (c.play) {
            EXPECT_EQ(store.Get("pelldrift")["ruleset"].ToString(), "default");
        }
        EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 640);
        EXPECT_EQ(store.Get("pelldrift_video").count("title"), 0u);
    }
}

TEST_F(LauncherRun, LogsThatCannotBeOpenedLeaveTheReportsOnTheTerminal) {
    // Folders where the logs belong: no one, not even root, can open them for writing.
    fs::create_directories(user + "/stdout.log");
    fs::create_directories(user + "/stderr.log");
    fs::path install = Copied_Installation();
    testkit::WriteFile((install / "plugins/notes.so").string(), "not a library\n");
    ASSERT_EQ(RunAndClose((install / "pelldrift").string()), 0) << testkit::ReadFile(home / "terminal.log");
    // The plug-ins are read after the display's connection is made: their reports still reach
    // the terminal, not the display's socket.
    std::string terminal = testkit::ReadFile(home / "terminal.log");
    EXPECT_EQ(Count_Lines(terminal, "notes.so: Unable to load plugin"), 1) << terminal;
    EXPECT_TRUE(fs::is_directory(user + "/stderr.log"));
}

TEST_F(LauncherRun, WithoutHomeTheAccountsHomeFolderIsUsed) {
    const std::string wrapper = "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so";
    if (!fs::exists(wrapper)) GTEST_SKIP() << "needs " << wrapper << " (package libnss-wrapper)";
    // A password database of the test's own, so the account's real home is never touched.
    std::string account = home / "account";
    fs::create_directories(account);
    fs::create_directories(home / "started here");
    uid_t uid = getuid();
    gid_t gid = getgid();
    testkit::WriteFile(home / "passwd", "player:x:" + std::to_string(uid) + ":" + std::to_string(gid) +
                                            ":Player:" + account + ":/bin/sh\n");
    testkit::WriteFile(home / "group", "player:x:" + std::to_string(gid) + ":\n");
    testkit::Program p(Installed("pelldrift"), {},
                       {{"HOME", ""},
                        {"XDG_DATA_HOME", ""},
                        {"LD_PRELOAD", wrapper},
                        {"NSS_WRAPPER_PASSWD", home / "passwd"},
                        {"NSS_WRAPPER_GROUP", home / "group"}},
                       home / "started here", home / "terminal.log");
    unsigned long window = testkit::FindWindow(game_tagline, 60);
    ASSERT_NE(window, 0u) << testkit::ReadFile(home / "terminal.log");
    Shown(window);
    testkit::CloseWindow(window);
    int code = -1;
    ASSERT_TRUE(p.Wait(60, &code));
    EXPECT_EQ(code, 0);
    std::string folder = account + "/.local/share/Brasswick/Pell Drift";
    EXPECT_TRUE(fs::exists(folder + "/stderr.log"));
    EXPECT_TRUE(fs::exists(folder + "/pelldrift.ini"));
    EXPECT_FALSE(fs::exists(home / "started here/stderr.log"));
    EXPECT_FALSE(fs::exists(home / "started here/pelldrift.ini"));
}

TEST_F(LauncherRun, AStoreThatIsNoRegularFileIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
        {"a link to a device", [](const std::string& f) { fs::create_symlink("/dev/null", f); }},
        {"a file over the size cap",
         [](const std::string& f) {
             int fd = open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, (off_t(1) << 20) + 1), 0);
             close(fd);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(user);
        fs::create_directories(user);
        c.make(settings_file);
        struct stat before;
        ASSERT_EQ(lstat(settings_file.c_str(), &before), 0);
        ASSERT_EQ(RunAndClose(Installed("pelldrift")), 0) << testkit::ReadFile(user + "/stderr.log");
        std::string err = testkit::ReadFile(user + "/stderr.log");
        EXPECT_EQ(Count_Lines(err, "cannot read the settings"), 1) << err;
        struct stat after;
        ASSERT_EQ(lstat(settings_file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST_F(LauncherRun, HostilePluginsAreReportedAndTheGameStarts) {
    fs::path install = Copied_Installation();
    fs::path plugins = install / "plugins";
    std::string library = testkit::ReadFile(Env("PELLDRIFT_TEST_PLUGINS") + "/loader/loader_kinds.so");
    ASSERT_GT(library.size(), 4096u);
    ASSERT_EQ(mkfifo((plugins / "fifo.so").c_str(), 0644), 0);
    testkit::WriteFile((plugins / "cut.so").string(), library.substr(0, 1024));
    testkit::WriteFile((plugins / "empty.so").string(), "");
    fs::create_symlink("/dev/zero", plugins / "zero.so");
    ASSERT_EQ(RunAndClose((install / "pelldrift").string()), 0) << testkit::ReadFile(user + "/stderr.log");
    std::string err = testkit::ReadFile(user + "/stderr.log");
    for (const char* name : {"fifo.so", "cut.so", "empty.so", "zero.so"})
        EXPECT_EQ(Count_Lines(err, std::string(name) + ": Unable to load plugin"), 1) << name << " in\n" << err;
}

TEST_F(LauncherRun, ASaveBeyondTheFileSizeLimitIsReportedAndTheStoreKept) {
    fs::create_directories(user);
    {
        Store store(settings_file);
        ConfigSection filler;
        filler["data"].AssignString(std::string(64 * 1024, 'f'));
        store.core->SetSection("filler", filler);
        ConfigSection main;
        main["ver"].AssignNumber(6);
        store.core->SetSection("pelldrift", main);
    }
    const std::string saved = testkit::ReadFile(settings_file);
    // 16 blocks (8 or 16 KiB, as the shell counts): room for the logs, not for the store.
    ASSERT_EQ(RunAndClose("/bin/sh", nullptr, {"-c", "ulimit -f 16 && exec \"$0\"", Installed("pelldrift")}), 0)
        << testkit::ReadFile(home / "terminal.log");
    std::string err = testkit::ReadFile(user + "/stderr.log");
    EXPECT_GE(Count_Lines(err, "settings not saved"), 1) << err;
    EXPECT_EQ(testkit::ReadFile(settings_file), saved);
    EXPECT_FALSE(fs::exists(settings_file + ".tmp"));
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
