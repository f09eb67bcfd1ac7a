// What a change in the Video screen costs: from the apply to the first frame of the new window,
// through the launcher's own frames with the build's kinds loaded and the glow on, beside the
// window system's own part (the same window closed, opened again and one frame shown on it).
// Each change flips the graphics quality, so every picture is read again from another folder.
// "Time" is wall time, "CPU" the whole process's CPU time over all of the rasteriser's threads.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/effects.h"
#include "game/menu_local.h"
#include "game/stars.h"
#include "game/vexa.h"
#include "launcher.h"
#include "scaled.h"
#include "support/gl_window.h"
#include "vorpane/backends.h"

namespace {

struct Engine {
    std::unique_ptr<Vorpane::Video::Base::Core> gl{Vorpane::Backends::NewOpenGLVideo()};
    std::unique_ptr<Vorpane::Video::Scaled::Core> layer;
    std::unique_ptr<Vorpane::Audio::Base::Core> audio{Vorpane::Backends::NewNullAudio()};
    std::unique_ptr<Vorpane::Input::Base::Core> input{Vorpane::Backends::NewNullInput()};
    std::unique_ptr<Vorpane::Config::Base::Core> store{Vorpane::Backends::NewMemoryConfig()};
};

// The launcher's state in the main menu of a running program, opened once.
Engine& Open() {
    static Engine* e = [] {
        auto* engine = new Engine;
        testkit::Window_Settings(*engine->gl, 800, 600, "prefs bench", 1);
        testkit::Start_Or_Exit(*engine->gl);
        engine->layer.reset(new Vorpane::Video::Scaled::Core(engine->gl.get()));
        engine->layer->KeepEveryFrame(false);
        engine->store->Init();
        engine->input->Init();
        game.videoCore = engine->layer.get();
        game.audioCore = engine->audio.get();
        game.inputCore = engine->input.get();
        game.configCore = engine->store.get();
        game_datadir = PELLDRIFT_BIN_DIR;
        Plugin_Read_Dir();
        config["grid_mode"].AssignNumber(1);
        config["splash"].AssignNumber(2);
        config["glow"].AssignNumber(1);
        Stars_Init();
        Effects_Init();
        in_main = true;
        in_game = false;
        grid_w = static_cast<short>(800 * 1020 / 600);
        return engine;
    }();
    return *e;
}

void Finish_Frames(int n) {
    for (int i = 0; i < n; ++i) Launcher_Frame();
    glFinish();
}

// The Video screen shown with the other graphics quality chosen, and its "Back" selected: the
// next frame applies it.
void Choose_Other_Quality(int& quality) {
    Menu_Goto(21);
    Finish_Frames(1);
    quality = 3 - quality;
    if (menu_items.size() >= 7) menu_items[4].current = static_cast<uint16_t>(quality);
    Menu_Goto(210);
}

// The apply of the Video screen with the other quality, then the first frame of the new window.
void BM_VideoChange(benchmark::State& state) {
    Open();
    while (preload_state != 2) Launcher_Frame();
    Menu_Goto(21);
    Finish_Frames(2);
    int quality = 1;
    double preload_frames = 0, preload_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Choose_Other_Quality(quality);
        state.ResumeTiming();
        Finish_Frames(1); // the apply, and the frame drawn after it
        Finish_Frames(1); // the new window's first frame of its own
        state.PauseTiming();
        // The kinds load again a step a frame; the menu is drawn meanwhile.
        const auto start = std::chrono::steady_clock::now();
        while (preload_state != 2) {
            Launcher_Frame();
            ++preload_frames;
        }
        glFinish();
        preload_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["preload_frames"] = benchmark::Counter(preload_frames, benchmark::Counter::kAvgIterations);
    state.counters["preload_ms"] = benchmark::Counter(preload_seconds * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VideoChange)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(6);

// The same from the pause menu of a game with n enemies of every kind that pre-draws its
// pictures: the apply reloads the graphics of every live object in the same frame.
void BM_VideoChangeInGame(benchmark::State& state) {
    Open();
    while (preload_state != 2) Launcher_Frame();
    config["ruleset"].AssignString("default");
    game_srand(1);
    in_game = true;
    game_counter = 0;
    Game_Loop();
    const char* const kinds[] = {"pinwheel", "spinner", "turret", "bomb", "vortex", "diamond"};
    for (int i = 0; i < state.range(0); ++i) ruleset->rand_spawn(kinds[i % 6]);
    Game_Loop();
    paused = true;
    int quality = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Choose_Other_Quality(quality);
        state.ResumeTiming();
        Finish_Frames(2);
    }
    state.counters["objects"] = static_cast<double>(obj.size());
    paused = false;
    Game_Over();
    Menu_Goto(0);
}
BENCHMARK(BM_VideoChangeInGame)
    ->Arg(60)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(4);

// The kinds' whole preload in one go, after the apply: what the frames of the menu spread out.
void BM_PreloadAtOnce(benchmark::State& state) {
    Open();
    for (auto _ : state) {
        Object_Reset_Preload();
        for (auto& kind : obj_plugins)
            if (kind.second && kind.second->resetGraphics) kind.second->resetGraphics();
        while (preload_state != 2) Object_Preload();
        glFinish();
    }
}
BENCHMARK(BM_PreloadAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(6);

// The window system's own part: the window closed, opened again, and one frame shown.
void BM_WindowReopen(benchmark::State& state) {
    Engine& e = Open();
    for (auto _ : state) {
        e.gl->Quit();
        if (!e.gl->Init()) return state.SkipWithError("the window did not open again");
        e.gl->Clear();
        e.gl->Loop();
        glFinish();
    }
    // The game's textures belonged to the old context.
    Effects_Quit();
    Stars_Quit();
    Stars_Init();
    Effects_Init();
}
BENCHMARK(BM_WindowReopen)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(6);

} // namespace

BENCHMARK_MAIN();
