// Loads plug-ins once per test process as the game does: copied into the "plugins" folder of a
// temporary installation folder and read with Plugin_Read_Dir. Reports made while loading are kept.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "support/recording.h"
#include "support/registries.h"
#include "support/reports.h"

namespace modekinds_test {

struct Loaded {
    bool ok = false;
    std::vector<std::string> reports; ///< what the loading reported
    std::vector<void*> handles;       ///< the libraries, in the order given
};

/// The stand-in kinds of the mode tests.
inline std::string Stand_Ins() { return testkit::Env("PELLDRIFT_TEST_PLUGINS") + "/modekinds/modekinds.so"; }
/// A plug-in of the game's own installation.
inline std::string Game_Plugin(const std::string& file) { return testkit::Env("PELLDRIFT_BIN") + "/plugins/" + file; }

/// Loads the files (once per process; later calls return the first result).
inline const Loaded& Load(const std::vector<std::string>& files) {
    static Loaded loaded = [&] {
        Loaded l;
        testkit::Forget_Registries_At_Exit();
        static testkit::TempDir dir;
        std::error_code ec;
        std::filesystem::create_directories(dir / "plugins", ec);
        std::vector<std::string> targets;
        for (const std::string& f : files) {
            std::string target = dir / ("plugins/" + std::filesystem::path(f).filename().string());
            std::filesystem::copy_file(f, target, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) return l;
            targets.push_back(target);
        }
        const std::string saved = game_datadir;
        game_datadir = dir.path();
        {
            testkit::ReportCapture capture;
            Plugin_Read_Dir();
            l.reports = capture.lines;
        }
        game_datadir = saved;
        // Opening a loaded library again only hands back its handle.
        for (const std::string& t : targets) {
            void* h = SDL_LoadObject(t.c_str());
            if (!h) return l;
            l.handles.push_back(h);
        }
        l.ok = true;
        return l;
    }();
    return loaded;
}

/// Puts the shared state of a game back to idle, so that each test starts from the same place.
inline void Reset_Game() {
    testkit::Idle_Game();
    camera_fixed = false;
    objects::base::death_sound = nullptr;
    sounds.clear();
    sprites.clear();
    for (ConfigSection& map : controls) map.clear();
    config.clear();
}

/// The window settings every frame reads, on the recording engine.
inline void Prepare_Engine(testkit::TestEngine& engine, int width = 1360, int height = 1020) {
    engine.video.settings["width"].AssignNumber(width);
    engine.video.settings["height"].AssignNumber(height);
    engine.video.settings["quality"].AssignNumber(0);
}

} // namespace modekinds_test
