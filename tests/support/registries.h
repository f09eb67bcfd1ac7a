// For tests that load plug-ins: the core's registries keep their entries for the whole run.
#pragma once

#include "game/plugin.h"
#include "game/vexa.h"

namespace testkit {

/// Releases the registries' entries at exit, before the core's own globals go, so that a leak
/// checker does not count them. Call once, from the first load.
inline void Forget_Registries_At_Exit() {
    static struct Forget {
        ~Forget() {
            for (auto& e : obj_plugins) delete e.second;
            for (auto& e : rs_plugins) delete e.second;
            for (auto& e : game_plugins) delete e.second;
            obj_plugins.clear();
            rs_plugins.clear();
            game_plugins.clear();
        }
    } forget;
}

/// Ends any game and puts the core's game state back to idle: no mode, frame 0, no lives, bombs or
/// score. Each fixture then forgets what its own plug-ins keep.
inline void Idle_Game() {
    if (in_game || world) Game_Over();
    in_game = false;
    paused = false;
    game_counter = 0;
    delete ruleset;
    ruleset = nullptr;
    lives = 0;
    bombs = 0;
    total_score = 0;
}

} // namespace testkit
