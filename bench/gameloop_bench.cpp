// The cost of one whole frame of a busy game (Game_Loop with N moving, colliding objects and
// 5,000 particles) against the bare physics step of the same bodies. Runs on the null video core
// with no GL context: the grid and particle geometry is built, the GL submission is a no-op.
#include <benchmark/benchmark.h>

#include <memory>

#include "arena.h"
#include "game/vexa.h"
#include "measured.h"
#include "null_engine.h"

namespace {

using bench_arena::End_Game;
using bench_arena::Start_Game;

void BM_GameLoop(benchmark::State& state) {
    NullEngine engine;
    Start_Game(static_cast<int>(state.range(0)));
    size_t contacts_seen = 0;
    for (auto _ : state) {
        MEASURED_BEGIN();
        Game_Loop();
        MEASURED_END();
        contacts_seen += static_cast<size_t>(world->GetContactCount());
    }
    state.counters["objects"] = static_cast<double>(obj.size());
    state.counters["particles"] = static_cast<double>(splash_list.size());
    state.counters["contacts"] =
        benchmark::Counter(static_cast<double>(contacts_seen), benchmark::Counter::kAvgIterations);
    End_Game();
}

void BM_BareStep(benchmark::State& state) {
    NullEngine engine;
    Start_Game(static_cast<int>(state.range(0)));
    // The same bodies in the same world, stepped as Game_Loop steps them, with nothing around it.
    world->SetContactListener(nullptr);
    size_t contacts_seen = 0;
    for (auto _ : state) {
        MEASURED_BEGIN();
        world->Step(1.0f / 60.0f, 10, 10);
        world->ClearForces();
        MEASURED_END();
        contacts_seen += static_cast<size_t>(world->GetContactCount());
    }
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
    state.counters["contacts"] =
        benchmark::Counter(static_cast<double>(contacts_seen), benchmark::Counter::kAvgIterations);
    world->SetContactListener(&contactlistener);
    End_Game();
}

} // namespace

BENCHMARK(BM_GameLoop)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareStep)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
// The same frames every run, for instruction counts under callgrind (--collect-atstart=no): the
// timed runs above step as many frames as their time allows, so their worlds differ.
BENCHMARK(BM_GameLoop)->Arg(1000)->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareStep)->Arg(1000)->Iterations(60)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
