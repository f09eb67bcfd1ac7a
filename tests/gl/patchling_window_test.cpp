// The updater's progress window under a real display: the bar's fill follows the counter, the
// texts are drawn, an unknown character is reported once, and closing it ends only the window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "patchling/gui.h"
#include "shared/title.h"
#include "support/program.h"

namespace {

using namespace patchling;

struct Pixel {
    int r, g, b;
};

Pixel At(const std::vector<unsigned char>& rgba, int x, int y) {
    // OpenGL reads rows bottom-up.
    size_t i = (size_t(gui_height - 1 - y) * gui_width + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

bool IsFill(Pixel p) {
    // 0xAAFF00 at half alpha over black.
    return std::abs(p.r - 85) < 12 && std::abs(p.g - 128) < 12 && p.b < 12;
}

class PatchlingWindow : public testing::Test {
protected:
    void SetUp() override {
        Gui_SetStatus("");
        Gui_SetFile("");
        gui_progress = 0;
        Gui_Start(true);
        ASSERT_TRUE(gui_alive.load());
    }
    void TearDown() override { Gui_Stop(); }

    std::vector<unsigned char> Frame() {
        std::vector<unsigned char> rgba;
        // Two frames, so the one read back was drawn after the last change.
        EXPECT_TRUE(Gui_Snapshot(rgba, 5000));
        EXPECT_TRUE(Gui_Snapshot(rgba, 5000));
        return rgba;
    }
};

TEST_F(PatchlingWindow, TheFillFollowsTheCounter) {
    const struct {
        uint16_t progress;
        int fill; // pixels
        int percent;
    } cases[] = {{0, 0, 0}, {32768, 224, 50}, {65535, 448, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(Gui_ProgressWidth(c.progress), c.fill);
        EXPECT_EQ(Gui_Percent(c.progress), c.percent);
        gui_progress = c.progress;
        std::vector<unsigned char> rgba = Frame();
        // One row inside the bar that no grid line or percentage crosses.
        const int y = 99;
        int last = -1;
        for (int x = 16; x < 464; ++x)
            if (IsFill(At(rgba, x, y))) last = x;
        if (c.fill == 0) {
            EXPECT_EQ(last, -1);
        } else {
            EXPECT_NEAR(last, 16 + c.fill - 1, 2);
        }
        // The outline is there whatever the counter says.
        Pixel outline = At(rgba, 464, 88);
        EXPECT_GT(outline.g, 150);
    }
}

TEST_F(PatchlingWindow, TextsAreDrawnAndAnUnknownCharacterIsReportedOnce) {
    auto lit = [](const std::vector<unsigned char>& rgba, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Pixel p = At(rgba, x, y);
                if (p.g > 120 && p.b < 100) ++n;
            }
        return n;
    };
    std::vector<unsigned char> empty = Frame();
    EXPECT_EQ(lit(empty, 16, 17, 200, 32), 0);

    testing::internal::CaptureStderr();
    Gui_SetStatus("DOWNLOADING");
    Gui_SetFile("./gfx/(x)");
    std::vector<unsigned char> rgba = Frame();
    Frame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GT(lit(rgba, 16, 17, 200, 32), 50);
    EXPECT_GT(lit(rgba, 16, 49, 160, 60), 20);
    const std::string report =
        "Error:../src/patchling/gui:void ui_linetext(std::string, short int, short int, short int, short int, int, "
        "Color):728:\tunknown character ( (40)\n";
    size_t first = err.find(report);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(report, first + 1), std::string::npos) << err;
    EXPECT_NE(err.find("unknown character ) (41)"), std::string::npos) << err;
}

TEST_F(PatchlingWindow, ThePlusIsUnknownToItsFont) {
    auto file_line = [this](const std::string& text) {
        Gui_SetFile(text);
        std::vector<unsigned char> rgba = Frame(), line;
        for (int y = 44; y < 66; ++y)
            for (int x = 12; x < 40; ++x) {
                Pixel p = At(rgba, x, y);
                line.insert(line.end(), {(unsigned char)p.r, (unsigned char)p.g, (unsigned char)p.b});
            }
        return line;
    };
    testing::internal::CaptureStderr();
    const std::vector<unsigned char> plus = file_line("+"), tilde = file_line("~"), minus = file_line("-");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(plus, tilde);
    // The picture tells glyphs apart: a known one is not drawn as the tilde.
    EXPECT_NE(minus, tilde);
    EXPECT_NE(err.find("unknown character + (43)"), std::string::npos) << err;
    EXPECT_EQ(err.find("unknown character - (45)"), std::string::npos) << err;
}

TEST_F(PatchlingWindow, EachStepOfTheSetUpIsAnnouncedBeforeItRuns) {
    Gui_Stop();
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    Gui_Start(true);
    const bool alive = gui_alive.load();
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(alive);
    EXPECT_EQ(out, "Get DC\nSet up pixel format\nSet pixel format\nCreate RC\n");
}

TEST_F(PatchlingWindow, ClosingTheWindowEndsOnlyTheWindow) {
    unsigned long window = testkit::FindWindow(title::tagline, 10);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(testkit::WindowSize(window), std::make_pair(gui_width, gui_height));
    ASSERT_TRUE(testkit::CloseWindow(window));
    for (int i = 0; i < 300 && gui_alive; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(gui_alive.load());
    EXPECT_FALSE(gui_running.load());
    // The work thread's calls go on without a window.
    Gui_SetStatus("still working");
    std::vector<unsigned char> rgba;
    EXPECT_FALSE(Gui_Snapshot(rgba, 100));
}

} // namespace
