// What the glow pass adds to a frame: the same line art drawn straight to the window and drawn
// through the pass, at 800 x 600 and at the design size 1360 x 1020.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/effects.h"
#include "game/effects_local.h"
#include "game/state.h"
#include "support/gl_window.h"
#include "vorpane/backends.h"

namespace {

using Vorpane::Video::Base::Core;

// One window per size, kept open across the benchmarks; only one is the game's at a time.
Core* Window(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<Core>> windows;
    static Core* current = nullptr;
    std::unique_ptr<Core>& core = windows[{w, h}];
    if (current && current != core.get()) {
        Effects_Quit();
        current->Quit();
        current = nullptr;
    }
    if (!core) core.reset(Vorpane::Backends::NewOpenGLVideo());
    if (current != core.get()) {
        testkit::Window_Settings(*core, w, h, "glow bench");
        testkit::Start_Or_Exit(*core);
        game.videoCore = core.get();
        current = core.get();
    }
    return core.get();
}

// About what a busy game frame holds: a grid of thin lines and a few hundred short strokes.
struct Art {
    std::vector<short> xs, ys;
    Art(int w, int h) {
        for (int x = 0; x < w; x += 16) {
            xs.insert(xs.end(), {static_cast<short>(x), static_cast<short>(x)});
            ys.insert(ys.end(), {0, static_cast<short>(h - 1)});
        }
        for (int y = 0; y < h; y += 16) {
            xs.insert(xs.end(), {0, static_cast<short>(w - 1)});
            ys.insert(ys.end(), {static_cast<short>(y), static_cast<short>(y)});
        }
        unsigned state = 12345;
        auto next = [&state](int range) {
            state = state * 214013u + 2531011u;
            return static_cast<int>((state >> 16) & 0x7fff) % range;
        };
        for (int i = 0; i < 400; ++i) {
            short x = static_cast<short>(next(w)), y = static_cast<short>(next(h));
            xs.insert(xs.end(), {x, static_cast<short>(x + next(41) - 20)});
            ys.insert(ys.end(), {y, static_cast<short>(y + next(41) - 20)});
        }
    }
};

void BM_Frame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool glow = state.range(2) != 0;
    Core* core = Window(w, h);
    config["glow"].AssignNumber(glow ? 1 : 0);
    Effects_Quit();
    Effects_Init();
    if (glow && !Effects_Ready()) {
        state.SkipWithError("the glow pass could not start");
        return;
    }
    Art art(w, h);
    for (auto _ : state) {
        Effects_Begin();
        core->Clear();
        core->SetBlendMode(2);
        core->DrawLines(art.xs, art.ys, 0x3070FFC0u, 1);
        Effects_End();
        core->Loop();
        // Count the work, not how far ahead the driver has queued it.
        glFinish();
    }
    state.SetLabel(glow ? "glow" : "direct");
}
BENCHMARK(BM_Frame)
    ->Args({800, 600, 0})
    ->Args({800, 600, 1})
    ->Args({1360, 1020, 0})
    ->Args({1360, 1020, 1})
    ->ArgNames({"w", "h", "glow"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
