// A test fixture that runs games of the test plug-in's mode on the recording engine, frame by
// frame, and puts the shared game state back to idle around every test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "plugins/testpak/load.h"
#include "support/recording.h"

namespace testpak {

using Events = std::vector<std::string>;

inline int IndexOf(const Events& events, const std::string& e) {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

inline bool Has(const Events& events, const std::string& e) { return IndexOf(events, e) >= 0; }

/// Whether want occurs in events in this order (other events may lie between).
inline bool InOrder(const Events& events, const Events& want) {
    size_t at = 0;
    for (const std::string& e : events)
        if (at < want.size() && e == want[at]) ++at;
    return at == want.size();
}

inline std::string Dump(const Events& events) {
    std::string s;
    for (const std::string& e : events) s += e + " ";
    return s;
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctl = Load();
        ASSERT_NE(ctl, nullptr) << "the test plug-in did not load";
        Reset_Game(ctl);
        Prepare_Engine(engine);
        ctl->log = true;
        in_game = true;
    }
    void TearDown() override { Reset_Game(ctl); }

    /// One frame of the launcher's loop as far as the game sees it; returns the frame's events.
    Events Frame() {
        ctl->events.clear();
        Game_Loop();
        engine.input.Loop();
        return ctl->events;
    }

    /// An object of a probe kind; its tag, or "none".
    std::string Spawn(const char* id, float x, float y) {
        probe* p = As_Probe(Object_Add(id, x, y));
        return p ? p->tag : std::string("none");
    }

    objects::player* Player() { return players[0] ? objects::As_Player(players[0]) : nullptr; }

    testkit::TestEngine engine;
    Control* ctl = nullptr;
};

} // namespace testpak
