// What the grid costs a frame: the animation step on the arena sizes the modes use, idle and
// ringing after a bomb, and the drawing (with a full load of particles) on an 800 x 600 window.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/grid_local.h"
#include "game/vexa.h"
#include "support/gl_window.h"

namespace {

constexpr int window_w = 800;
constexpr int window_h = 600;
// Frames a bomb keeps every node ringing in these runs before the next one lands.
constexpr int frames_per_bomb = 60;

// A grid of nx by ny nodes (the arena one spacing short of it on each side).
void MakeGrid(int nx, int ny) {
    grid_w = static_cast<int16_t>((nx - 2) * grid_s);
    grid_h = static_cast<int16_t>((ny - 2) * grid_s);
    Grid_Init();
}

// The mode base's bomb: every inner node pushed away from the player.
void Bomb(float px, float py) {
    for (int i = 2; i <= grid_x - 3; ++i)
        for (int j = 2; j <= grid_y - 3; ++j) {
            const float dx = i * grid_s - px, dy = j * grid_s - py;
            const float d = std::max(std::sqrt(dx * dx + dy * dy), 10.0f);
            const float push = 10000.0f / d;
            Matrix<short>& g = *grid;
            g(i, j, phase) = 0;
            g(i, j, off_x) = to_short(g(i, j, off_x) + (dx < 0 ? -push : push));
            g(i, j, off_y) = to_short(g(i, j, off_y) + (dy < 0 ? -push : push));
            g(i, j, off_z) = to_short(g(i, j, off_z) - push);
            g(i, j, flags) = static_cast<short>(g(i, j, flags) | GRID_MOVING);
        }
}

void BombCentre() { Bomb(grid_w * 0.5f, grid_h * 0.5f); }

void BM_GridUpdate(benchmark::State& state) {
    MakeGrid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const bool bombed = state.range(2) != 0;
    if (bombed) BombCentre();
    int frame = 0;
    for (auto _ : state) {
        Grid_Update();
        if (bombed && ++frame % frames_per_bomb == 0) {
            state.PauseTiming();
            BombCentre();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * (grid_x - 2) * (grid_y - 2));
    state.SetLabel(bombed ? "bombed" : "idle");
}
BENCHMARK(BM_GridUpdate)
    ->ArgNames({"nx", "ny", "bomb"})
    ->Args({82, 62, 0})
    ->Args({82, 62, 1})
    ->Args({117, 67, 0})
    ->Args({117, 67, 1})
    ->Args({155, 67, 0})
    ->Args({155, 67, 1})
    ->Unit(benchmark::kMicrosecond);

// Building the animated drawing's lines alone, without GL.
void BM_GridBuildLines(benchmark::State& state) {
    MakeGrid(87, 65);
    BombCentre();
    for (int k = 0; k < 20; ++k) Grid_Update();
    GridLines lines;
    for (auto _ : state) {
        Grid_Build_Lines(lines, 800.0f / 1360.0f);
        benchmark::DoNotOptimize(lines.xs.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.xs.size()));
}
BENCHMARK(BM_GridBuildLines)->Unit(benchmark::kMicrosecond);

// One window for the drawing benchmarks, put into the engine so the grid reads its size.
Vorpane::Video::Base::Core* Video() {
    static std::unique_ptr<Vorpane::Video::Base::Core> core;
    if (!core) {
        core = testkit::New_GL_Window(window_w, window_h, "grid bench");
        testkit::Start_Or_Exit(*core);
        core->SetBlendMode(2);
        game.videoCore = core.get();
    }
    return core.get();
}

// Keeps the particle count at n, spread over the arena in a few colours.
void FillParticles(size_t n) {
    static const Vorpane::Video::Base::Color colors[] = {0xFF4080FFu, 0x40FFC0FFu, 0xFFFF40FFu, 0x8080FFFFu};
    int k = 0;
    while (splash_list.size() < n) {
        const double x = game_rand() % grid_w, y = game_rand() % grid_h;
        Splash_Create(x, y, colors[k++ % 4]);
    }
}

// A whole frame of the grid at 800 x 600: clear, draw, show. Args: mode (0 simple, 1 animated),
// bombed, particles.
void BM_GridFrame(benchmark::State& state) {
    Vorpane::Video::Base::Core* core = Video();
    const bool animated = state.range(0) != 0, bombed = state.range(1) != 0;
    const size_t particles = static_cast<size_t>(state.range(2));
    config["splash"].AssignNumber(2);
    camera_rxmin = camera_rymin = 0;
    grid_color = 0x2040FFFFu;
    MakeGrid(87, 65);
    splash_list.clear();
    if (bombed) BombCentre();
    game_srand(7);
    int frame = 0;
    for (auto _ : state) {
        if (particles) FillParticles(particles);
        core->Clear();
        if (animated)
            Grid_Draw_Complex();
        else
            Grid_Draw_Simple();
        if (particles) Splash_Draw();
        core->Loop();
        // The measured frame includes the rasterising, not only the queueing of commands.
        glFinish();
        if (bombed && ++frame % frames_per_bomb == 0) BombCentre();
    }
    splash_list.clear();
    state.SetLabel(std::string(animated ? "animated" : "simple") + (bombed ? " bombed" : " idle") +
                   (particles ? " +particles" : ""));
}
BENCHMARK(BM_GridFrame)
    ->ArgNames({"animated", "bomb", "particles"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 5000})
    ->Args({1, 1, 5000})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
