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

inline void Menu_Reset_State() {
    menu_index = 0;
    menu_built = false;
    menu_keep = false;
    menu_items.clear();
    menu_selection = 0;
    menu_has_options = false;
    menu_marker_y = 0;
    Menu_Highscores_Forget();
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

    TestEngine engine;
};

} // namespace testkit
