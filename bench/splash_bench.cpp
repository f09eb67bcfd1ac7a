// The particles' share of a busy frame: n particles kept at their mark by bursts of 32, as the
// busy arena of the frame benchmarks keeps them, stepped, sorted and built once per frame. The
// second argument walks 4 MB between frames, as the physics step does, so that the particles
// come back from farther than the nearest cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "game/splash_local.h"
#include "game/vexa.h"
#include "null_engine.h"

namespace {

void BM_SplashFrame(benchmark::State& state) {
    NullEngine engine;
    const size_t target = static_cast<size_t>(state.range(0));
    const bool evict = state.range(1) != 0;
    config["splash"].AssignNumber(0);
    splash_list.clear();
    game_srand(1);
    std::vector<char> other(4 << 20, 1);
    SplashGeometry g;
    auto frame = [&] {
        while (splash_list.size() < target) {
            const size_t missing = target - splash_list.size();
            Splash_Create(static_cast<unsigned short>(std::min<size_t>(missing, 32)), game_rand() % 1360,
                          game_rand() % 1020, 0xffa040ffu);
        }
        Splash_Advance_Build(1.0f, 0, 0, g);
    };
    for (int f = 0; f < 120; ++f) frame();
    long sum = 0;
    for (auto _ : state) {
        frame();
        if (evict) {
            state.PauseTiming();
            for (size_t k = 0; k < other.size(); k += 64) sum += ++other[k];
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["particles"] = static_cast<double>(splash_list.size());
    splash_list.clear();
}
BENCHMARK(BM_SplashFrame)->ArgNames({"n", "evict"})->Args({5000, 0})->Args({5000, 1})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
