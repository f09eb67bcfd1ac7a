// The object plug-in as the game loads it: the installed plugins/unitpak.so registers its sixteen
// kinds while it loads, with their titles, and the registry can preload them all.
#include <gtest/gtest.h>

#include <string>

#include "game/vexa.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

TEST(Unitpak, RegistersSixteenKindsAsItLoads) {
    testkit::TestEngine engine;
    engine.video.settings["width"].AssignNumber(1360);
    engine.video.settings["height"].AssignNumber(1020);
    const std::string saved = game_datadir;
    game_datadir = testkit::Env("PELLDRIFT_BIN");
    ASSERT_FALSE(game_datadir.empty());
    testkit::ReportCapture reports;
    Plugin_Load("unitpak.so");
    game_datadir = saved;
    EXPECT_TRUE(reports.lines.empty()) << reports.lines[0];

    const std::pair<const char*, const char*> kinds[] = {
        {"pinwheel", "Pinwheel"},
        {"button", "Button"},
        {"spinner", "Spinner"},
        {"snake", "snake"},
        {"splitter_small", "Small Splitter"},
        {"bullet", "Bullet"},
        {"asteroid", "Asteroid"},
        {"splitter", "Splitter"},
        {"turret", "Turret"},
        {"diamond", "Diamond"},
        {"dodger", "Dodger"},
        {"vortex", "Vortex"},
        {"quark", "Quark"},
        {"bomb", "Bomb"},
        {"proton", "Proton"},
        {"player", "Player"},
    };
    EXPECT_EQ(obj_plugins.size(), 16u);
    for (const auto& k : kinds) {
        auto it = obj_plugins.find(k.first);
        ASSERT_NE(it, obj_plugins.end()) << k.first;
        EXPECT_EQ(it->second->title, k.second) << k.first;
        EXPECT_NE(it->second->create, nullptr) << k.first;
        EXPECT_NE(it->second->preload, nullptr) << k.first;
        EXPECT_NE(it->second->resetGraphics, nullptr) << k.first;
    }

    // The menus preload every kind step by step; it ends, and each kind's images were asked for.
    Object_Reset_Preload();
    int calls = 0;
    while (preload_state != 2 && calls < 5000) {
        Object_Preload();
        ++calls;
    }
    EXPECT_EQ(preload_state, 2);
    EXPECT_GE(calls, 16 + 2 * 91);
    bool pinwheel = false;
    for (const testkit::Call& c : engine.video.Named("LoadSprite"))
        pinwheel |= c.text.find("pinwheel.png") != std::string::npos;
    EXPECT_TRUE(pinwheel);
    for (auto& e : obj_plugins)
        if (e.second->resetGraphics) e.second->resetGraphics();
    for (auto& e : obj_plugins) delete e.second;
    obj_plugins.clear();
}

} // namespace
