// The game modes under load, with the real kinds on the null engine: a chain reaction through 400
// bombs, 3,000 asteroids, a playground of 50 jets, 50 sinks and 300 pinwheels, maze generation and
// level set-up from 10 to 100 cells a side, and the default mode's densest wave.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

#include "game/vexa.h"
#include "measured.h"
#include "rulesets/asteroids.h"
#include "rulesets/chainreaction.h"
#include "rulesets/default.h"
#include "rulesets/maze.h"
#include "rulesets/physics.h"
#include "vorpane/backends.h"

namespace {

// The kinds' plug-in of the build, and the modes of this program's own copy under their ids.
bool Load() {
    static bool ok = [] {
        const std::string saved = game_datadir;
        game_datadir = PELLDRIFT_BIN_DIR;
        Plugin_Load("unitpak.so");
        game_datadir = saved;
        static plugin_def defs[5];
        const std::pair<const char*, rulesets::base* (*)()> modes[5] = {
            {"default", rulesets::Create_Default},
            {"maze", rulesets_maze::maze::create},
            {"physics", rulesets_physics::physics::create},
            {"chainreaction", rulesets_chainreaction::chainreaction::create},
            {"asteroids", asteroids_pinfo::Create}};
        for (int i = 0; i < 5; ++i) {
            defs[i].kind = plugin_kind_ruleset;
            defs[i].name = modes[i].first;
            defs[i].createRuleset = modes[i].second;
            Plugin_Process(&defs[i]);
        }
        return obj_plugins.count("bomb") && obj_plugins.count("asteroid");
    }();
    return ok;
}

// The null engine in the global game for the life of one benchmark. The kinds keep their sounds
// for the process, so the audio core stays for the process too.
struct NullEngine {
    NullEngine() : video(Vorpane::Backends::NewNullVideo()), input(Vorpane::Backends::NewNullInput()) {
        static Vorpane::Audio::Base::Core* audio = Vorpane::Backends::NewNullAudio();
        video->settings["width"].AssignNumber(1360);
        video->settings["height"].AssignNumber(1020);
        video->settings["quality"].AssignNumber(1);
        game.videoCore = video.get();
        game.audioCore = audio;
        game.inputCore = input.get();
    }
    ~NullEngine() {
        game.videoCore = nullptr;
        game.inputCore = nullptr;
    }
    std::unique_ptr<Vorpane::Video::Base::Core> video;
    std::unique_ptr<Vorpane::Input::Base::Core> input;
};

void Start(const char* id) {
    game_srand(1);
    config["ruleset"].AssignString(id);
    config["grid_mode"].AssignNumber(1);
    config["splash"].AssignNumber(2);
    in_game = true;
    game_counter = 0;
    Game_Loop();
}

void End() {
    Game_Over();
    delete ruleset;
    ruleset = nullptr;
}

// Without a ship nothing dies of a touch, so the load stays what it was set up to be.
void Drop_Player() {
    if (players[0]) Object_Delete(players[0]);
    players[0] = nullptr;
}

// Every object and every particle gone: each iteration starts on the same fresh field.
void Clear_Field() {
    for (objects::base* o : obj) o->dead = true;
    Object_Delete();
    splash_list.clear();
}

double Thread_Seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The world's contacts: every pair whose boxes meet, and of them the ones whose shapes touch. A
// crowd that starts touching-free holds few of the second.
void Count_Contacts(benchmark::State& state) {
    int all = 0, touching = 0;
    for (b2Contact* c = world ? world->GetContactList() : nullptr; c; c = c->GetNext()) {
        ++all;
        if (c->IsTouching()) ++touching;
    }
    state.counters["contacts"] = all;
    state.counters["touching"] = touching;
}

// The dearest single frame of a run, in wall and CPU time: a stutter is one frame over its
// budget, whatever the average.
struct Worst_Frame {
    double wall = 0, cpu = 0;
    void Frame() {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = Thread_Seconds();
        MEASURED_BEGIN();
        Game_Loop();
        MEASURED_END();
        cpu = std::max(cpu, Thread_Seconds() - c0);
        wall = std::max(wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    }
    void Report(benchmark::State& state) const {
        state.counters["worst_ms"] = wall * 1e3;
        state.counters["worst_cpu_ms"] = cpu * 1e3;
    }
};

void BM_ChainReaction400(benchmark::State& state) {
    NullEngine engine;
    if (!Load()) return state.SkipWithError("no kinds");
    Start("chainreaction");
    Drop_Player();
    auto* mode = static_cast<rulesets_chainreaction::chainreaction*>(ruleset);
    long frames = 0, destroyed = 0;
    Worst_Frame worst;
    for (auto _ : state) {
        state.PauseTiming();
        Clear_Field();
        // A lattice close enough that each bomb's ring reaches its neighbours.
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) mode->spawn("bomb", 200 + 44 * i, 60 + 44 * j);
        mode->state = 1; // a pause: the mode adds nothing meanwhile
        mode->counter = 0;
        for (int f = 0; f < 12; ++f) Game_Loop(); // armed
        obj.back()->killed = obj.back()->dead = true;
        state.ResumeTiming();
        int f = 0;
        for (; f < 600; ++f) {
            mode->counter = 0;
            worst.Frame();
            bool left = false;
            for (objects::base* o : obj) left |= o->name == "Bomb" && !o->dead;
            if (!left) break;
        }
        frames += f + 1;
        destroyed += 400 - mode->enemyCount;
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["destroyed"] = benchmark::Counter(double(destroyed), benchmark::Counter::kAvgIterations);
    worst.Report(state);
    End();
}

void BM_Asteroids(benchmark::State& state) {
    NullEngine engine;
    if (!Load()) return state.SkipWithError("no kinds");
    Start("asteroids");
    Drop_Player();
    for (int i = 0; i < state.range(0); ++i) ruleset->rand_spawn("asteroid");
    for (int f = 0; f < 40; ++f) Game_Loop(); // moving and armed
    for (auto _ : state) Game_Loop();
    state.counters["objects"] = double(obj.size());
    End();
}

void BM_Playground(benchmark::State& state) {
    NullEngine engine;
    if (!Load()) return state.SkipWithError("no kinds");
    Start("physics");
    auto* mode = static_cast<rulesets_physics::physics*>(ruleset);
    for (int i = 0; i < 50; ++i) {
        const int16_t x = int16_t(40 + game_rand() % 1200), y = int16_t(40 + game_rand() % 880);
        const float a = float(game_rand() / 32767.0 * 6.283185307179586);
        mode->jets.push_back({x, y, int16_t(x + 100 * std::cos(a)), int16_t(y + 100 * std::sin(a)), a, 100});
        mode->sinks.push_back(
            {int16_t(40 + game_rand() % 1200), int16_t(40 + game_rand() % 880), float(i % 2 ? 60 : -60)});
    }
    for (int i = 0; i < 300; ++i) ruleset->rand_spawn("pinwheel");
    mode->drawGradient = state.range(0) != 0;
    for (int f = 0; f < 20; ++f) Game_Loop();
    for (auto _ : state) Game_Loop();
    state.counters["objects"] = double(obj.size());
    End();
}

void BM_MazeGenerate(benchmark::State& state) {
    rulesets_maze::maze m;
    m.columns = m.rows = uint16_t(state.range(0));
    game_srand(1);
    for (auto _ : state) {
        m.generate_maze_prim();
        benchmark::DoNotOptimize(m.walls.size());
    }
    state.counters["walls"] = double(m.walls.size());
}

void BM_MazeSetup(benchmark::State& state) {
    NullEngine engine;
    if (!Load()) return state.SkipWithError("no kinds");
    Start("maze");
    auto* m = static_cast<rulesets_maze::maze*>(ruleset);
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The game plays at least one frame on a level before the next is set up: the world is
        // stepped in between, and the step takes in the walls the set-up made.
        Game_Loop();
        for (objects::base* o : obj)
            if (o != players[0]) o->dead = true;
        Object_Delete();
        m->pinwheels.clear();
        m->pinwheelIds.clear();
        m->columns = m->rows = uint16_t(n);
        state.ResumeTiming();
        MEASURED_BEGIN();
        grid_w = grid_h = int16_t(grid_s + n * m->cellSize);
        Grid_Init();
        m->setupLevel();
        MEASURED_END();
    }
    state.counters["walls"] = double(m->walls.size());
    End();
}

// The default mode's densest pattern: wave 0 puts 2 × difficulty diamonds on each corner per
// step. The frame of one step, with the burst's earlier steps on the field. Up to difficulty 25 a
// corner's quarter holds the whole burst touching-free; at 30 it does not.
void BM_DefaultDensestWave(benchmark::State& state) {
    NullEngine engine;
    if (!Load()) return state.SkipWithError("no kinds");
    Start("default");
    Drop_Player();
    const int d = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Clear_Field();
        rulesets::def::difficulty = uint8_t(d);
        rulesets::def::wave = 0;
        game_counter = 1; // no new wave is chosen
        rulesets::def::last_spawn = 231;
        for (int f = 0; f < 25; ++f) Game_Loop(); // steps at 0, 5, ..., 20
        state.ResumeTiming();
        MEASURED_BEGIN();
        Game_Loop(); // the sixth step, at 25
        MEASURED_END();
    }
    state.counters["objects"] = double(obj.size());
    Count_Contacts(state);
    End();
}

// The whole burst of the densest wave and the frames after it: every frame from the first step
// to 40 frames after the last, and the dearest of them over all the bursts. With the ship (second
// argument 1) the diamonds close in on it from their corners. Each burst is played in a new game
// from the same seed: a ship that a burst killed, or a game that ended, would make the next one
// another load.
void BM_DefaultDensestBurst(benchmark::State& state) {
    NullEngine engine;
    if (!Load()) return state.SkipWithError("no kinds");
    const int d = int(state.range(0));
    Worst_Frame worst;
    for (auto _ : state) {
        state.PauseTiming();
        if (ruleset) End();
        Start("default");
        if (state.range(1) == 0) Drop_Player();
        for (objects::base* o : obj)
            if (o != players[0]) o->dead = true;
        Object_Delete();
        splash_list.clear();
        rulesets::def::difficulty = uint8_t(d);
        rulesets::def::wave = 0;
        game_counter = 1;
        rulesets::def::last_spawn = 231;
        state.ResumeTiming();
        for (int f = 0; f < 26 + 40; ++f) worst.Frame();
    }
    state.counters["objects"] = double(obj.size());
    worst.Report(state);
    End();
}

} // namespace

BENCHMARK(BM_ChainReaction400)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Asteroids)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Playground)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MazeGenerate)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MazeSetup)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefaultDensestWave)->Arg(3)->Arg(10)->Arg(25)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DefaultDensestBurst)
    ->ArgNames({"d", "ship"})
    ->Args({3, 0})
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({10, 1})
    ->Args({30, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BENCHMARK_MAIN();
