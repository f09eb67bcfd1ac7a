// What the starfield costs: building the textures at start-up and at every video restart (the
// null video core, so only the core's own work is timed), one noise octave, and a frame's draw.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "game/stars.h"
#include "game/stars_local.h"
#include "game/state.h"
#include "support/engine_swap.h"
#include "vorpane/backends.h"

namespace {

// The null core in place of the game's video core for the life of the object.
struct NullVideo {
    NullVideo(int w, int h) : core(Vorpane::Backends::NewNullVideo()), swap(core.get(), nullptr, nullptr, nullptr) {
        core->settings["width"].AssignNumber(w);
        core->settings["height"].AssignNumber(h);
    }
    ~NullVideo() {
        Stars_Quit();
        std::cout.rdbuf(saved_out);
    }
    // The texture count goes to standard output on every build; keep it out of the report.
    std::ostringstream sink;
    std::streambuf* saved_out = std::cout.rdbuf(sink.rdbuf());
    std::unique_ptr<Vorpane::Video::Base::Core> core;
    testkit::EngineSwap swap;
};

void BM_StarsInit(benchmark::State& state) {
    NullVideo video(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) Stars_Init();
}
BENCHMARK(BM_StarsInit)->Args({800, 600})->Args({1360, 1020})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_StarsDraw(benchmark::State& state) {
    NullVideo video(1360, 1020);
    Stars_Init();
    for (auto _ : state) Stars_Draw();
}
BENCHMARK(BM_StarsDraw);

void BM_PerlinOctaves(benchmark::State& state) {
    Perlin noise(16, 8.0f, 0.5f, 1);
    float x = 0;
    for (auto _ : state) {
        float v[2] = {x, 0.37f};
        benchmark::DoNotOptimize(noise.perlin_noise_2D(v));
        x += 0.001f;
        if (x > 1) x = 0;
    }
}
BENCHMARK(BM_PerlinOctaves);

} // namespace

BENCHMARK_MAIN();
