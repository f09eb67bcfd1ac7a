// A fixture for the front end's screens on the recording engine: the default bindings, a window
// size, the menu state back at the main list around every test, and key presses by frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/menu_local.h"
#include "game/vexa.h"
#include "support/defaults.h"
#include "support/recording.h"

namespace testkit {

/// The window sizes a player can choose: 4:3 from 800 by 600 to 1600 by 1200, the wide ones,
/// and 5:4, the narrowest view.
inline const std::vector<std::pair<int, int>>& Window_Sizes() {
    static const std::vector<std::pair<int, int>> sizes = {{800, 600},   {1024, 768},  {1152, 864}, {1280, 960},
                                                           {1360, 1020}, {1600, 1200}, {1280, 720}, {1366, 768},
                                                           {1600, 900},  {1280, 800},  {1440, 900}, {1280, 1024}};
    return sizes;
}

/// The drawn extent of one text, in drawing units.
struct TextBox {
    short x0, y0, x1, y1;
};

/// Every text inside the view of width vw (and, with rows set, within its 1020 units of
/// height), none touching another.
inline void Expect_Readable(const std::vector<TextBox>& boxes, double vw, const std::string& where, bool rows = true) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TextBox& b = boxes[i];
        EXPECT_GE(b.x0, 0) << where << ", text " << i;
        EXPECT_LE(b.x1, vw) << where << ", text " << i;
        if (rows) {
            EXPECT_GE(b.y0, 0) << where << ", text " << i;
            EXPECT_LE(b.y1, 1020) << where << ", text " << i;
        }
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const TextBox& o = boxes[j];
            EXPECT_TRUE(b.x1 < o.x0 || o.x1 < b.x0 || b.y1 < o.y0 || o.y1 < b.y0)
                << where << ", texts " << i << " and " << j << " touch";
        }
    }
}

inline void Menu_Reset_State() {
    menu_index = 0;
    menu_built = false;
    menu_keep = false;
    menu_items.clear();
    menu_selection = 0;
    menu_has_options = false;
    menu_marker_y = 0;
    Menu_Highscores_Forget();
    Menu_Capture_Forget();
    Main_Menu_Forget();
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Menu_Reset_State();
        Clean();
        Window(1360, 1020);
        for (auto& b : default_bindings) controls[0][b.first].AssignString(b.second);
        controls[0]["aim_mode"].AssignNumber(0);
        config["musicvol"].AssignNumber(50);
        config["soundvol"].AssignNumber(50);
    }
    void TearDown() override {
        Menu_Reset_State();
        Clean();
    }
    static void Clean() {
        in_main = true;
        in_game = false;
        paused = false;
        total_score = 0;
        config.clear();
        controls[0].clear();
        sprites.clear();
        scores.clear();
    }
    void Window(int w, int h) {
        engine.video.settings["width"].AssignNumber(w);
        engine.video.settings["height"].AssignNumber(h);
    }
    /// The controls go down together in the next frame; the input core moves on to it.
    void Keys(std::initializer_list<const char*> names) {
        for (const char* n : names) engine.input.Press(n, engine.input.frame + 1);
        engine.input.Loop();
    }
    void Key(const char* name) { Keys({name}); }
    void Idle() { engine.input.Loop(); }
    /// One frame of the dispatcher after the given keys.
    void Frame(std::initializer_list<const char*> names = {}) {
        Keys(names);
        Do_Menu();
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const MenuItem& i : menu_items) out.push_back(i.label);
        return out;
    }
    /// Texts drawn by the font in the menus' green in the recorded calls, as the tops of their
    /// glyph boxes (the smallest y of each DrawLines call) with the call's size (its height span).
    struct Text {
        short top, left, height;
    };
    std::vector<Text> Texts() const {
        std::vector<Text> out;
        for (const Call& c : engine.video.Named("DrawLines")) {
            if (c.ys.empty() || c.args.size() < 1) continue;
            if ((static_cast<uint32_t>(c.args[0]) >> 8) != (ui_green >> 8)) continue;
            auto [lo, hi] = std::minmax_element(c.ys.begin(), c.ys.end());
            out.push_back({*lo, *std::min_element(c.xs.begin(), c.xs.end()), static_cast<short>(*hi - *lo)});
        }
        return out;
    }

    using Box = TextBox;
    /// The extent of every text drawn in the menus' green in the recorded calls: the smallest
    /// and largest x and y of each DrawLines call, in drawing units.
    std::vector<Box> Boxes() const {
        std::vector<Box> out;
        for (const Call& c : engine.video.Named("DrawLines")) {
            if (c.xs.empty() || c.args.size() < 1) continue;
            if ((static_cast<uint32_t>(c.args[0]) >> 8) != (ui_green >> 8)) continue;
            auto [x0, x1] = std::minmax_element(c.xs.begin(), c.xs.end());
            auto [y0, y1] = std::minmax_element(c.ys.begin(), c.ys.end());
            out.push_back({*x0, *y0, *x1, *y1});
        }
        return out;
    }

    TestEngine engine;
};

} // namespace testkit
