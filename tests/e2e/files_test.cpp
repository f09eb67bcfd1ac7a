// The real program with its per-user files gone wrong: a FIFO where a log belongs, the folder
// removed or taken by a file while the game runs, the display gone while a new high score's
// name is typed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "game/state.h"
#include "support/program.h"
#include "support/reports.h"
#include "support/store.h"

namespace fs = std::filesystem;
using testkit::Env;

namespace {

// Polls as often as its waits need: the programs take seconds to start.
template <class Cond>
bool Within(double seconds, Cond cond) {
    return testkit::Within(seconds, cond, 50);
}

int Count_Lines(const std::string& text, const std::string& part) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

class UserFiles : public testing::Test {
protected:
    void SetUp() override {
        user = home / "Brasswick/Pell Drift";
        fs::create_directories(user);
    }

    // Starts the game under the test's display and waits until its window shows frames.
    bool Start() {
        program = std::make_unique<testkit::Program>(Env("PELLDRIFT_BIN") + "/pelldrift", std::vector<std::string>{},
                                                     std::map<std::string, std::string>{{"XDG_DATA_HOME", home.path()}},
                                                     home.path(), home / "terminal.log");
        if (!program->Started()) return false;
        window = testkit::FindWindow(game_tagline, 60);
        if (!window) return false;
        // The logo has drawn something: the program is in its frames, where a close is heard.
        return Within(60, [&] {
            int w = 0, h = 0;
            std::vector<unsigned char> rgb = testkit::WindowPixels(window, &w, &h);
            for (unsigned char c : rgb)
                if (c > 40) return true;
            return false;
        });
    }
    // Closes the window and gives the exit code; -1 when the program did not end in time.
    int Close() {
        testkit::CloseWindow(window);
        int code = -1;
        if (!program->Wait(60, &code)) return -1;
        return code;
    }
    std::string Terminal() { return testkit::ReadFile(home / "terminal.log"); }

    testkit::TempDir home;
    std::string user;
    std::unique_ptr<testkit::Program> program;
    unsigned long window = 0;
};

} // namespace

TEST_F(UserFiles, AFifoInPlaceOfALogIsLeftAloneAndTheGameStarts) {
    struct Case {
        const char* log;
        const char* stream;
        bool read; // someone holds the FIFO open for reading, so that an open would not fail
    };
    const Case cases[] = {
        {"stdout.log", "standard output", false},
        {"stderr.log", "standard error", false},
        {"stderr.log", "standard error", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.log) + (c.read ? ", read by someone" : ""));
        fs::remove_all(user);
        fs::create_directories(user);
        const std::string fifo = user + "/" + c.log;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        int reader = c.read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        ASSERT_TRUE(Start()) << "no window: " << Terminal();
        ASSERT_EQ(Close(), 0) << Terminal();
        if (reader >= 0) {
            char buffer[256];
            EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "the game wrote into the FIFO";
            close(reader);
        }
        struct stat st;
        ASSERT_EQ(stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        const std::string terminal = Terminal();
        EXPECT_EQ(Count_Lines(terminal, "cannot log to \"" + fifo + "\" (not a regular file): " + c.stream +
                                            " goes on without it"),
                  1)
            << terminal;
        // The other log is kept as ever, and the run's settings are stored.
        EXPECT_TRUE(fs::is_regular_file(user + "/" + (c.log[3] == 'o' ? "stderr.log" : "stdout.log")));
        testkit::Store store(user + "/pelldrift.ini");
        EXPECT_EQ(store.Get("pelldrift")["ver"].ToNumber(), 6);
    }
}

TEST_F(UserFiles, AFolderGoneDuringPlayIsMadeAgainAtTheSaveOrTheFailureIsToldOnTheTerminal) {
    struct Case {
        const char* what;
        bool file_in_place; // a file takes the folder's name: no folder can be made there
    };
    const Case cases[] = {{"removed", false}, {"a file in its place", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home / "Brasswick");
        fs::create_directories(user);
        {
            testkit::Store store(user + "/pelldrift.ini");
            ConfigSection video;
            video["init"].AssignNumber(1);
            video["width"].AssignNumber(640);
            video["height"].AssignNumber(480);
            store.core->SetSection("pelldrift_video", video);
        }
        ASSERT_TRUE(Start()) << "no window: " << Terminal();
        // Everything, the parent folder too, as a cleaning tool would.
        fs::remove_all(home / "Brasswick");
        if (c.file_in_place) {
            fs::create_directories(home / "Brasswick");
            testkit::WriteFile(user, "not a folder\n");
        }
        ASSERT_EQ(Close(), 0) << Terminal();
        const std::string terminal = Terminal();
        if (c.file_in_place) {
            EXPECT_EQ(Count_Lines(terminal, "the settings of this run were not saved: "), 1) << terminal;
            EXPECT_EQ(testkit::ReadFile(user), "not a folder\n");
            continue;
        }
        EXPECT_EQ(Count_Lines(terminal, "the settings of this run were not saved"), 0) << terminal;
        EXPECT_EQ(Count_Lines(terminal, "\"" + user + "\" was gone: made again"), 1) << terminal;
        ASSERT_TRUE(fs::is_regular_file(user + "/pelldrift.ini"));
        testkit::Store store(user + "/pelldrift.ini");
        EXPECT_EQ(store.Get("pelldrift_video")["width"].ToNumber(), 640);
        EXPECT_EQ(store.Get("controls.p1")["ver"].ToNumber(), 2);
        EXPECT_EQ(store.Get("pelldrift")["ver"].ToNumber(), 6);
    }
}

namespace {

// The interface's green, as the window shows it.
bool Green_Pixel(const unsigned char* p) { return p[1] > 150 && p[2] < 100 && p[0] < p[1]; }

// A game played under a display of the test's own, which the test then takes away.
class OwnDisplay : public UserFiles {
protected:
    void SetUp() override {
        UserFiles::SetUp();
        int number = 0;
        for (int n = 700 + getpid() % 200; n < 1100 && !number; ++n)
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                number = n;
        ASSERT_NE(number, 0);
        const std::string display = ":" + std::to_string(number);
        server = std::make_unique<testkit::Program>(
            "/usr/bin/Xvfb", std::vector<std::string>{display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            std::map<std::string, std::string>{}, std::string(), home / "server.log");
        ASSERT_TRUE(server->Started());
        // The game and every xdotool and picture the test takes go to that display.
        const char* old = std::getenv("DISPLAY");
        old_display = old ? old : "";
        setenv("DISPLAY", display.c_str(), 1);
        ASSERT_TRUE(Within(30, [] { return !testkit::Shell("xdotool getdisplaygeometry 2>/dev/null").empty(); }))
            << testkit::ReadFile(home / "server.log");
    }
    void TearDown() override {
        setenv("DISPLAY", old_display.c_str(), 1);
        UserFiles::TearDown();
    }

    void Strike(const std::string& key) {
        testkit::Shell("xdotool windowfocus --sync " + std::to_string(window) + " key --clearmodifiers " + key +
                       " 2>/dev/null");
    }
    // Green pixels in a rectangle of the 1360 by 1020 design area (a 4:3 window), and the
    // rightmost one's x in design units.
    int Green(int x0, int y0, int x1, int y1, int* right = nullptr) {
        int w = 0, h = 0, n = 0;
        std::vector<unsigned char> rgb = testkit::WindowPixels(window, &w, &h);
        const double s = h / 1020.0;
        if (right) *right = 0;
        for (int y = static_cast<int>(y0 * s); !rgb.empty() && y < std::min(h, static_cast<int>(y1 * s)); ++y)
            for (int x = static_cast<int>(x0 * s); x < std::min(w, static_cast<int>(x1 * s)); ++x) {
                if (!Green_Pixel(&rgb[(static_cast<size_t>(y) * w + x) * 3])) continue;
                ++n;
                if (right) *right = std::max(*right, static_cast<int>(x / s));
            }
        return n;
    }
    // Waits until the window has shown n new pictures: every screen moves, so after them the
    // program has taken in what was struck before.
    bool Frames(int n) {
        int w = 0, h = 0, drawn = 0;
        std::vector<unsigned char> last = testkit::WindowPixels(window, &w, &h);
        return Within(20, [&] {
            std::vector<unsigned char> now = testkit::WindowPixels(window, &w, &h);
            if (now != last) {
                ++drawn;
                last = std::move(now);
            }
            return drawn >= n;
        });
    }
    // The score in the corner during a game; more than its first "0" once anything was hit.
    bool Playing() { return Green(0, 30, 300, 58) > 20; }
    bool Scored() {
        int right = 0;
        Green(0, 30, 300, 58, &right);
        return right > 55;
    }
    // The name typed after a game that made the table, drawn large: how far right it reaches.
    int Typed_Right() {
        int right = 0;
        Green(0, 670, 1360, 790, &right);
        return right;
    }

    std::unique_ptr<testkit::Program> server;
    std::string old_display;
};

} // namespace

TEST_F(OwnDisplay, LosingTheDisplayDuringTheNameEntryKeepsTheScoreWithTheNameTyped) {
    if (!fs::exists(Env("PELLDRIFT_BIN") + "/plugins/modepak.so")) GTEST_SKIP() << "the game modes are not installed";
    ASSERT_TRUE(Start()) << "no window: " << Terminal();
    // Through the logo, Play Game and the default mode, until the score shows.
    ASSERT_TRUE(Within(120, [&] {
        Strike("Return");
        return Within(1, [&] { return Playing(); });
    })) << "no game";
    const char* const aims[] = {"Up", "Right", "Down", "Left"};
    bool scored = false;
    for (int i = 0; i < 200 && !scored; ++i) {
        testkit::Shell(std::string("xdotool keydown ") + aims[i % 4] + " 2>/dev/null");
        scored = Within(0.5, [&] { return Scored(); });
        testkit::Shell(std::string("xdotool keyup ") + aims[i % 4] + " 2>/dev/null");
    }
    ASSERT_TRUE(scored) << "nothing was hit";
    // Pause, Quit Game: the score enters the empty table, and its name entry starts empty.
    for (const char* key : {"Escape", "Down", "Return"}) {
        Strike(key);
        ASSERT_TRUE(Frames(3)) << "nothing drawn after " << key;
    }
    // "New High Score" above the name, and not the table with its divider down the middle.
    ASSERT_TRUE(Within(20, [&] { return Green(0, 450, 1360, 498) > 300 && Green(676, 560, 685, 990) < 50; }))
        << "no name entry";
    int right = 0;
    for (const char* letter : {"q", "z"}) {
        const int before = right;
        Strike(letter);
        ASSERT_TRUE(Within(20, [&] { return (right = Typed_Right()) > before; })) << "the name shows no " << letter;
    }
    server.reset(); // killed
    int code = -1;
    ASSERT_TRUE(program->Wait(30, &code)) << "the game ran on without its display";
    EXPECT_EQ(code, 1);
    const std::string err = testkit::ReadFile(user + "/stderr.log");
    EXPECT_EQ(Count_Lines(err, "connection to the display was lost"), 1) << err;
    testkit::Store store(user + "/pelldrift.ini");
    ConfigSection table = store.Get("highscores.default");
    EXPECT_EQ(table["name.0"].ToString(), "qz");
    EXPECT_GT(table["score.0"].ToNumber(), 0);
    EXPECT_EQ(store.Get("pelldrift")["lastname"].ToString(), "qz");
}
