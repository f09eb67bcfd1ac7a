// The cost of one whole frame of a busy game (Game_Loop with N moving, colliding objects and
// 5,000 particles) against the bare physics step of the same bodies. Runs on the null video core
// with no GL context: the grid and particle geometry is built, the GL submission is a no-op.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "game/vexa.h"
#include "null_engine.h"

namespace {

constexpr size_t particle_target = 5000;

// A ball that keeps moving: elastic against the walls and against the others, never dies.
class mover : public objects::base {
public:
    mover(float px, float py) {
        name = "Mover";
        color = 0x40c0ffff;
        // Restitution reaches Box2D divided by 40: 40 gives fully elastic bodies, so the field keeps
        // its energy and nobody falls asleep.
        initPhysics(px, py, 8, 1.0, 40.0);
        double a = game_rand() / double(GAME_RAND_MAX) * 6.283185307179586;
        vx = 150 * std::cos(a);
        vy = 150 * std::sin(a);
        postProcess();
    }
    void ai() override { ++age; }
    void onDraw() override {
        if (!Camera_Visible(to_short(x), to_short(y), 8)) return;
        game.videoCore->DrawCircle(to_short(x - camera_rxmin), to_short(y - camera_rymin), 8, color, 2);
    }
    void loadGraphics() override {}
};

objects::base* Create_Mover(float x, float y) { return new mover(x, y); }

int mover_count = 0;

class bench_mode : public rulesets::base {
public:
    void init() override {
        grid_w = 1360;
        grid_h = 1020;
        Grid_Init();
        lives = 3;
        // A jittered lattice over the arena, so the start is not one big overlap.
        int cols = static_cast<int>(std::ceil(std::sqrt(mover_count * 1.33)));
        int rows = (mover_count + cols - 1) / cols;
        double sx = (grid_w - 64.0) / cols, sy = (grid_h - 64.0) / rows;
        for (int k = 0; k < mover_count; ++k) {
            double x = 40 + (k % cols + 0.5) * sx + (game_rand() % 5 - 2);
            double y = 40 + (k / cols + 0.5) * sy + (game_rand() % 5 - 2);
            Object_Add("bench_mover", static_cast<float>(x), static_cast<float>(y));
        }
    }
    void main() override {
        // Keep the particle count at its mark, as a busy fight does.
        while (splash_list.size() < particle_target) {
            size_t missing = particle_target - splash_list.size();
            unsigned short n = static_cast<unsigned short>(std::min<size_t>(missing, 32));
            Splash_Create(n, game_rand() % grid_w, game_rand() % grid_h, 0xffa040ff);
        }
    }
};

rulesets::base* Create_Mode() { return new bench_mode(); }

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    static plugin_def kind, mode;
    kind.kind = plugin_kind_object;
    kind.name = kind.title = "bench_mover";
    kind.createObject = Create_Mover;
    mode.kind = plugin_kind_ruleset;
    mode.name = mode.title = "bench_mode";
    mode.createRuleset = Create_Mode;
    Plugin_Process(&kind);
    Plugin_Process(&mode);
}

// A running game of N movers, a few frames in so that the contacts and particles have settled.
void Start_Game(int movers) {
    Register();
    mover_count = movers;
    game_srand(1);
    config["ruleset"].AssignString("bench_mode");
    config["grid_mode"].AssignNumber(1);
    config["splash"].AssignNumber(0); // only the player and bullets leave trails: the 5,000 are the mode's
    in_game = true;
    game_counter = 0;
    for (int f = 0; f < 30; ++f) Game_Loop();
}

void End_Game() {
    Game_Over();
    delete ruleset;
    ruleset = nullptr;
}

void BM_GameLoop(benchmark::State& state) {
    NullEngine engine;
    Start_Game(static_cast<int>(state.range(0)));
    size_t contacts_seen = 0;
    for (auto _ : state) {
        Game_Loop();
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
        world->Step(1.0f / 60.0f, 10, 10);
        world->ClearForces();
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

BENCHMARK_MAIN();
