// The real program on a display of the test's own: the display taken away during the start and
// during a change of the video settings, full screen under a window manager, and full screen
// without one.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "game/state.h"
#include "support/program.h"
#include "support/reports.h"
#include "support/store.h"

#include <X11/Xlib.h>

namespace fs = std::filesystem;
using testkit::Env;
using testkit::Store;

namespace {

// Polls as often as its waits need: a kill is timed to a few milliseconds.
template <class Cond>
bool Within(double seconds, Cond cond) {
    return testkit::Within(seconds, cond, 5);
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int Count_Lines(const std::string& log, const std::string& text) {
    int n = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
}

const char lost_line[] = "The connection to the display was lost: the game ends";

// An X server of the test's own on a free display number, which this process and the programs it
// starts use while it lives. Taking it away kills it as a crash would.
class Own_Server {
public:
    Own_Server(const std::string& size, const std::string& log) {
        for (int n = 300 + getpid() % 300; n < 900 && !number; ++n)
            if (!fs::exists(Socket(n)) && !fs::exists(Lock(n))) number = n;
        if (!number) return;
        name = ":" + std::to_string(number);
        // No reset when the last client leaves: the start is timed against a server that serves.
        server = std::make_unique<testkit::Program>(
            "/usr/bin/Xvfb", std::vector<std::string>{name, "-screen", "0", size, "-nolisten", "tcp", "-noreset"},
            std::map<std::string, std::string>{}, std::string(), log);
        const char* old = std::getenv("DISPLAY");
        if (old) previous = old;
        setenv("DISPLAY", name.c_str(), 1);
        ready = Within(30, [] { return !testkit::Shell("xdotool getdisplaygeometry 2>/dev/null").empty(); });
    }
    ~Own_Server() {
        Take_Away();
        if (previous.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previous.c_str(), 1);
    }
    void Take_Away() {
        if (!server) return;
        server.reset();
        // A killed server leaves its lock and socket behind; the number is free again.
        fs::remove(Lock(number));
        fs::remove(Socket(number));
    }
    bool ready = false;
    std::string name;

private:
    static std::string Socket(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }
    static std::string Lock(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }
    int number = 0;
    std::string previous;
    std::unique_ptr<testkit::Program> server;
};

class OwnDisplay : public testing::Test {
protected:
    void SetUp() override {
        user = home / "Brasswick/Pell Drift";
        settings_file = user + "/pelldrift.ini";
    }

    void Stored_Video(double w, double h, double fullscreen) {
        fs::create_directories(user);
        Store store(settings_file);
        ConfigSection video;
        video["init"].AssignNumber(1);
        video["width"].AssignNumber(w);
        video["height"].AssignNumber(h);
        video["fullscreen"].AssignNumber(fullscreen);
        store.core->SetSection("pelldrift_video", video);
    }

    void Start() {
        game = std::make_unique<testkit::Program>(Env("PELLDRIFT_BIN") + "/pelldrift", std::vector<std::string>{},
                                                  std::map<std::string, std::string>{{"XDG_DATA_HOME", home.path()}},
                                                  home.path(), home / "terminal.log");
    }
    // The run's account: its stderr log, then what reached the terminal.
    std::string Told() { return testkit::ReadFile(user + "/stderr.log") + testkit::ReadFile(home / "terminal.log"); }

    // The game's window, found anew: the video settings' apply makes a new one.
    unsigned long Window() const { return testkit::FindWindow(game_tagline, 0); }
    // Green pixels of the interface in the window's band of rows y0 to y1 (of 1020).
    int Green_Rows(int y0, int y1) {
        int w = 0, h = 0;
        std::vector<unsigned char> rgb = testkit::WindowPixels(Window(), &w, &h);
        int n = 0;
        for (int y = y0 * h / 1020; y < y1 * h / 1020 && y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                n += p[1] > 150 && p[2] < 100 && p[0] < p[1];
            }
        return n;
    }
    // Waits until the window has shown n new pictures, so that a key struck before is taken in.
    bool Frames(int n) {
        int w = 0, h = 0;
        std::vector<unsigned char> last = testkit::WindowPixels(Window(), &w, &h);
        int drawn = 0;
        return Within(30, [&] {
            std::vector<unsigned char> now = testkit::WindowPixels(Window(), &w, &h);
            if (!now.empty() && now != last) {
                ++drawn;
                last = std::move(now);
            }
            return drawn >= n;
        });
    }
    void Strike(const std::string& key) {
        testkit::Shell("xdotool windowfocus --sync " + std::to_string(Window()) + " key --clearmodifiers " + key +
                       " 2>/dev/null");
    }
    void Keys(std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            Strike(key);
            ASSERT_TRUE(Frames(3)) << "nothing drawn after " << key;
        }
    }
    // Waits for the window and then the main menu after the logo: its tagline is a full row of
    // text where the logo has only an emblem.
    void Menu() {
        ASSERT_TRUE(Within(60, [&] { return Window() != 0; })) << Told();
        ASSERT_TRUE(Within(60, [&] { return Green_Rows(280, 332) > 1500; })) << "no main menu after a minute";
        ASSERT_TRUE(Frames(3));
    }
    // From the main menu (or with from_list, the preferences list) to the Video screen, whose rows
    // print the chosen size when built.
    void Video_Screen(bool from_list = false) {
        if (!from_list) Keys({"Down", "Return"});
        const int shown = Count_Lines(testkit::ReadFile(user + "/stdout.log"), "");
        Keys({"Down"});
        Strike("Return");
        ASSERT_TRUE(Within(30, [&] { return Count_Lines(testkit::ReadFile(user + "/stdout.log"), "") > shown; }));
        ASSERT_TRUE(Frames(3));
    }
    // Where the window lies on the display, and its size.
    struct Place {
        int x = -1, y = -1, w = 0, h = 0;
    };
    Place Placed() {
        Place p;
        // A window gone before it is asked about is no reason to end the test.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        ::Display* d = XOpenDisplay(nullptr);
        if (!d) return p;
        XWindowAttributes a;
        ::Window child;
        unsigned long window = Window();
        if (window && XGetWindowAttributes(d, window, &a) &&
            XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child)) {
            p.w = a.width;
            p.h = a.height;
        }
        XCloseDisplay(d);
        return p;
    }
    // A display of the run's own, a new one, with the stored window for the run to start with.
    void Fresh_Display(double w, double h, double fullscreen, const char* screen) {
        fs::remove_all(user);
        Stored_Video(w, h, fullscreen);
        display.reset();
        display = std::make_unique<Own_Server>(screen, home / "server.log");
        ASSERT_TRUE(display->ready) << testkit::ReadFile(home / "server.log");
    }
    // A game that lost its display: status 1 by itself, with its line and no crash. With
    // unreached, a display that went before the game got through to it may have been one it
    // could not reach instead.
    void Expect_Lost_End(bool unreached = false) {
        int code = -1;
        ASSERT_TRUE(game->Wait(30, &code)) << "the game ran on without its display";
        const std::string told = Told();
        EXPECT_EQ(code, 1) << "128 and more: ended by a signal\n" << told;
        int lines = Count_Lines(told, lost_line);
        if (unreached) lines += Count_Lines(told, "Unable to open the game's window");
        EXPECT_EQ(lines, 1) << told;
        // Xlib's own ending says so in its words.
        EXPECT_EQ(told.find("X connection to"), std::string::npos) << told;
        EXPECT_EQ(told.find("XIO"), std::string::npos) << told;
    }

    testkit::TempDir home;
    std::string user;
    std::string settings_file;
    std::unique_ptr<testkit::Program> game;
    std::unique_ptr<Own_Server> display;
};

// Whether the program has a connection open: the start's first one is to the display.
bool Has_Socket(pid_t pid) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code e;
    for (const auto& fd : fs::directory_iterator(fds, e)) {
        std::string target = fs::read_symlink(fd.path(), e).string();
        if (target.rfind("socket:", 0) == 0) return true;
    }
    return false;
}

} // namespace

TEST_F(OwnDisplay, LostDuringTheStartEndsTheGameWithItsLine) {
    // From the connection on, through the window, its context and the first frames.
    const int delays_ms[] = {0, 30, 60, 100, 150, 250};
    for (int round = 0; round < 2; ++round)
        for (int delay : delays_ms) {
            const std::string when = "killed " + std::to_string(delay) + " ms after the game connected";
            SCOPED_TRACE(when);
            Fresh_Display(640, 480, 0, "1024x768x24");
            Start();
            ASSERT_TRUE(Within(30, [&] { return Has_Socket(game->Pid()); })) << Told();
            Sleep(delay);
            display->Take_Away();
            Expect_Lost_End(true);
            // Nothing of the run was loaded yet to be saved: the stored settings stay as they were.
            Store store(settings_file);
            EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 640);
        }
}

TEST_F(OwnDisplay, LostDuringAVideoChangeEndsTheGameWithTheChangeSaved) {
    const int delays_ms[] = {0, 20, 100};
    for (int delay : delays_ms) {
        const std::string when = "killed " + std::to_string(delay) + " ms after the apply closed the old window";
        SCOPED_TRACE(when);
        Fresh_Display(800, 600, 0, "1024x768x24");
        Start();
        Menu();
        Video_Screen();
        // Up to Glow Effect, off, down to Back: the apply closes the window and opens another.
        Keys({"Up", "Up", "Left", "Down"});
        // Told the moment the old window goes, not found missing later: the new one follows soon.
        ::Display* d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        XSelectInput(d, Window(), StructureNotifyMask);
        XSync(d, False);
        Strike("Return");
        bool closed = Within(30, [&] {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == DestroyNotify) return true;
            }
            return false;
        });
        XCloseDisplay(d); // before the server goes, or Xlib would end this program
        ASSERT_TRUE(closed) << "the window stayed";
        Sleep(delay);
        display->Take_Away();
        Expect_Lost_End();
        Store store(settings_file);
        EXPECT_EQ(store.Get("pelldrift")["glow"].ToNumber(), 0);
        EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 800);
        EXPECT_EQ(store.Get("pelldrift_video").count("title"), 0u);
    }
}

// Whether a window manager runs: it is the one client that redirects the root's children.
bool Managed() {
    ::Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes root;
    bool managed =
        XGetWindowAttributes(d, DefaultRootWindow(d), &root) && (root.all_event_masks & SubstructureRedirectMask);
    XCloseDisplay(d);
    return managed;
}

TEST_F(OwnDisplay, FullScreenWithoutAWindowManagerLiesAtTheDisplaysOrigin) {
    Fresh_Display(1280, 720, 1, "1600x1200x24");
    ASSERT_FALSE(Managed());
    Start();
    ASSERT_TRUE(Within(60, [&] { return Placed().w > 0; })) << Told();
    ASSERT_TRUE(Frames(3));
    const Place p = Placed();
    EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(0, 0)) << p.w << " x " << p.h;
    ASSERT_TRUE(testkit::CloseWindow(Window()));
    int code = -1;
    ASSERT_TRUE(game->Wait(60, &code)) << Told();
    EXPECT_EQ(code, 0) << Told();
}

namespace {

// The refusals the game told of, one line each; a kind is its error and its request, whatever
// the window.
std::vector<std::string> Refusal_Kinds(const std::string& told) {
    std::vector<std::string> kinds;
    std::istringstream in(told);
    const std::string start = "The display refused a request (";
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(start);
        if (at == std::string::npos) continue;
        line = line.substr(at + start.size());
        kinds.push_back(line.substr(0, line.find(", resource")));
    }
    return kinds;
}

} // namespace

TEST_F(OwnDisplay, FullScreenUnderAWindowManagerGoesAndComesBackAndTheGameExits) {
    // Full screen at a size the display has no mode for: the game's window takes the display's.
    Fresh_Display(1360, 1020, 1, "1600x1200x24");
    // A small window manager that honours full screen; the server has only its built-in font.
    testkit::Program manager("/usr/bin/evilwm", {"-fn", "fixed"}, {}, std::string(), home / "manager.log");
    ASSERT_TRUE(Within(30, Managed)) << testkit::ReadFile(home / "manager.log");
    Start();
    Menu();
    EXPECT_EQ(Placed().w, 1600) << Told();

    Video_Screen();
    Keys({"Down", "Left", "Up", "Up"}); // Fullscreen to No, up to Back
    Strike("Return");
    ASSERT_TRUE(Within(30, [&] { return Placed().w == 1360; })) << "still full screen\n" << Told();
    ASSERT_TRUE(Frames(3));

    Video_Screen(true);
    Keys({"Down", "Right", "Up", "Up"}); // Fullscreen to Yes, up to Back
    Strike("Return");
    ASSERT_TRUE(Within(30, [&] { return Placed().w == 1600; })) << "still in a window\n" << Told();
    ASSERT_TRUE(Frames(3));

    Keys({"Up", "Return"}); // the preferences' Back, to the main menu
    Keys({"Up"});           // Exit
    Strike("Return");
    int code = -1;
    ASSERT_TRUE(game->Wait(60, &code)) << Told();
    const std::string told = Told();
    EXPECT_EQ(code, 0) << told;
    // Xlib's own ending of the game, and its report of an error it was left to handle.
    EXPECT_EQ(told.find("X Error"), std::string::npos) << told;
    EXPECT_EQ(told.find("XIO"), std::string::npos) << told;
    std::vector<std::string> kinds = Refusal_Kinds(told);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(std::adjacent_find(kinds.begin(), kinds.end()), kinds.end()) << "a kind told twice\n" << told;
    Store store(settings_file);
    EXPECT_EQ(store.Get("pelldrift_video")["fullscreen"].ToNumber(), 1);
    EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 1360);
}
