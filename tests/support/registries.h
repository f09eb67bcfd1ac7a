// For tests that load plug-ins: the core's registries keep their entries for the whole run.
#pragma once

#include "game/plugin.h"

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

} // namespace testkit
