// One whole frame of a busy game on the real OpenGL core through the scaled layer, in the
// launcher's order (Effects_Begin, clear, Game_Loop, Effects_End, Loop), with the glow off and on
// at 800 x 600 and 1360 x 1020 (the glow pass alone, beside the floor of its full-screen passes,
// is in the glow's own benchmark).
// "Time" is wall time per frame, "CPU" the whole process's CPU time per frame over all of the
// rasteriser's threads ("work"), which is steadier than wall time on a shared machine. Under
// callgrind the marks count each measured frame and nothing of the set-up (with the rasteriser
// in the measuring thread: see measured.h).
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "arena.h"
#include "game/effects.h"
#include "game/effects_local.h"
#include "game/stars.h"
#include "game/vexa.h"
#include "measured.h"
#include "scaled.h"
#include "support/gl_window.h"
#include "vorpane/backends.h"

namespace {

constexpr int warm_up_frames = 30;
constexpr int arena_movers = 400;
constexpr size_t arena_particles = 3000;

// The engine of the game for one window size, opened once and kept while that size runs.
struct Engine {
    std::unique_ptr<Vorpane::Video::Base::Core> gl;
    std::unique_ptr<Vorpane::Video::Scaled::Core> layer;
    std::unique_ptr<Vorpane::Audio::Base::Core> audio{Vorpane::Backends::NewNullAudio()};
    std::unique_ptr<Vorpane::Input::Base::Core> input{Vorpane::Backends::NewNullInput()};
    std::unique_ptr<Vorpane::Config::Base::Core> store{Vorpane::Backends::NewMemoryConfig()};
};

Engine& Open(int w, int h) {
    static std::map<std::pair<int, int>, Engine> engines;
    static Engine* current = nullptr;
    Engine& e = engines[{w, h}];
    if (current == &e) return e;
    if (current) {
        Effects_Quit();
        Stars_Quit();
        current->gl->Quit();
    }
    if (!e.gl) e.gl.reset(Vorpane::Backends::NewOpenGLVideo());
    Measured_Drawing_Here();
    testkit::Window_Settings(*e.gl, w, h, "frame bench", 3);
    testkit::Start_Or_Exit(*e.gl);
    e.layer.reset(new Vorpane::Video::Scaled::Core(e.gl.get()));
    // As the launcher: no frame is kept for reading back.
    e.layer->KeepEveryFrame(false);
    game.videoCore = e.layer.get();
    game.audioCore = e.audio.get();
    game.inputCore = e.input.get();
    game.configCore = e.store.get();
    // The build's pictures, as the HUD's icons.
    game_datadir = PELLDRIFT_BIN_DIR;
    grid_w = static_cast<short>(w * 1020 / h);
    Stars_Init();
    current = &e;
    return e;
}

void Glow(bool on) {
    config["glow"].AssignNumber(on ? 1 : 0);
    Effects_Quit();
    Effects_Init();
}

void Frame(Engine& e) {
    Effects_Begin();
    e.layer->Clear();
    e.layer->SetBlendMode(2);
    Game_Loop();
    Effects_End();
    e.layer->Loop();
    // Count the work, not how far ahead the driver has queued it.
    glFinish();
}

void BM_WholeFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool glow = state.range(2) != 0;
    Engine& e = Open(w, h);
    Glow(glow);
    if (glow && !Effects_Ready()) {
        state.SkipWithError("the glow pass could not start");
        return;
    }
    bench_arena::particle_target = arena_particles;
    bench_arena::shake_grid = true;
    bench_arena::Start_Game(arena_movers);
    // The arena has no ship for the camera to follow: held at the arena's centre, the view shows
    // the whole arena, as a game's does, and not the quarter beside its corner.
    camera_fixed = true;
    for (int i = 0; i < warm_up_frames; ++i) Frame(e);
    for (auto _ : state) {
        MEASURED_BEGIN();
        Frame(e);
        MEASURED_END();
    }
    state.counters["objects"] = static_cast<double>(obj.size());
    state.counters["particles"] = static_cast<double>(splash_list.size());
    state.SetLabel(glow ? "glow on" : "glow off");
    camera_fixed = false;
    bench_arena::End_Game();
}
BENCHMARK(BM_WholeFrame)
    ->Args({800, 600, 0})
    ->Args({800, 600, 1})
    ->Args({1360, 1020, 0})
    ->Args({1360, 1020, 1})
    ->ArgNames({"w", "h", "glow"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
