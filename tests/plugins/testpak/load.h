// Loads the frame-loop test plug-in once per test process, as the game loads its own: from the
// "plugins" folder of an installation folder (a temporary one) through Plugin_Read_Dir.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

#include "plugins/testpak/testpak.h"
#include "support/recording.h"
#include "support/registries.h"
#include "support/reports.h"

namespace testpak {

/// The plug-in's control block, or null when the plug-in could not be loaded.
inline Control* Load() {
    static Control* control = []() -> Control* {
        testkit::Forget_Registries_At_Exit();
        static testkit::TempDir dir;
        const std::string source = testkit::Env("PELLDRIFT_TEST_PLUGINS") + "/testpak/testpak.so";
        const std::string target = dir / "plugins/testpak.so";
        std::error_code ec;
        std::filesystem::create_directories(dir / "plugins", ec);
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return nullptr;
        const std::string saved = game_datadir;
        game_datadir = dir.path();
        Plugin_Read_Dir();
        game_datadir = saved;
        // Opening the loaded library again only hands back its handle; nothing registers twice.
        void* handle = SDL_LoadObject(target.c_str());
        if (!handle) return nullptr;
        auto fn = reinterpret_cast<Control* (*)()>(SDL_LoadFunction(handle, "testpak_control"));
        return fn ? fn() : nullptr;
    }();
    return control;
}

/// Puts the shared state of a game back to idle and forgets every pointer into the engine that a
/// test is about to drop, so that each test starts from the same place.
inline void Reset_Game(Control* control) {
    testkit::Idle_Game();
    objects::base::death_sound = nullptr;
    sounds.erase("death");
    sounds.erase("gameover");
    sprites.clear();
    if (control) {
        if (control->resetStatics) control->resetStatics();
        control->Reset();
    }
    for (ConfigSection& map : controls) map.clear();
    config.clear();
}

/// A game of the test mode on the recording engine: the window settings every frame reads.
inline void Prepare_Engine(testkit::TestEngine& engine) {
    engine.video.settings["width"].AssignNumber(1360);
    engine.video.settings["height"].AssignNumber(1020);
    engine.video.settings["quality"].AssignNumber(0);
    config["ruleset"].AssignString("testmode");
}

} // namespace testpak
