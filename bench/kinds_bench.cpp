// The cost of one whole frame of a game with N live enemies of the thirteen kinds (their ai, the
// contact delivery, their deaths and what those leave, drawing on the null video core) against
// the bare physics step of the same bodies, snake tails included. The player is kept shielded so
// that the field is never cleared; the mode tops the field up as enemies die.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/vexa.h"
#include "null_engine.h"

namespace {

const char* const kinds[] = {"pinwheel", "spinner", "snake",  "splitter", "splitter_small", "asteroid", "turret",
                             "diamond",  "dodger",  "vortex", "quark",    "bomb",           "proton"};
constexpr int kind_count = 13;

int wanted = 0;
int next_kind = 0;

void Add_Enemy(rulesets::base* m) {
    const char* id = kinds[next_kind++ % kind_count];
    const int x = 40 + game_rand() % (grid_w - 80);
    const int y = 40 + game_rand() % (grid_h - 80);
    m->spawn(id, x, y);
}

// Everything on the field but the ship and the shots, counted or not (pieces, quarks).
int Live_Enemies() {
    int n = 0;
    for (objects::base* o : obj) n += o && !o->dead && o->name != "Player" && o->name != "Bullet";
    return n;
}

class bench_mode : public rulesets::base {
public:
    void init() override {
        grid_w = 1360;
        grid_h = 1020;
        Grid_Init();
        lives = 3;
        players[0] = Object_Add("player", grid_w / 2, grid_h / 2);
        for (int k = 0; k < wanted; ++k) Add_Enemy(this);
    }
    void main() override {
        // A shield that never runs out: the enemies keep chasing and nobody clears the field.
        if (players[0]) objects::As_Player(players[0])->shieldTimer = 1;
        for (int k = Live_Enemies(); k < wanted; ++k) Add_Enemy(this);
    }
};

rulesets::base* Create_Mode() { return new bench_mode(); }

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    static plugin_def mode;
    mode.kind = plugin_kind_ruleset;
    mode.name = mode.title = "bench_kinds";
    mode.createRuleset = Create_Mode;
    Plugin_Process(&mode);
}

// The kinds keep their sounds and images for the life of the process, as in the game: the engine
// they came from must outlive every run of every benchmark.
void Keep_Engine() {
    static NullEngine* engine = new NullEngine();
    (void)engine;
}

void Start_Game(int enemies) {
    Keep_Engine();
    Register();
    wanted = enemies;
    next_kind = 0;
    game_srand(1);
    config["ruleset"].AssignString("bench_kinds");
    config["grid_mode"].AssignNumber(1);
    config["splash"].AssignNumber(1);
    in_game = true;
    game_counter = 0;
    // Past the first frames, once every kind is armed and moving.
    for (int f = 0; f < 40; ++f) Game_Loop();
}

void End_Game() {
    Game_Over();
    delete ruleset;
    ruleset = nullptr;
}

void BM_KindsFrame(benchmark::State& state) {
    Start_Game(static_cast<int>(state.range(0)));
    double live = 0;
    for (auto _ : state) {
        Game_Loop();
        live += Live_Enemies();
    }
    state.counters["enemies"] = benchmark::Counter(live, benchmark::Counter::kAvgIterations);
    state.counters["objects"] = static_cast<double>(obj.size());
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
    state.counters["particles"] = static_cast<double>(splash_list.size());
    End_Game();
}

void BM_KindsBareStep(benchmark::State& state) {
    Start_Game(static_cast<int>(state.range(0)));
    // The same bodies in the same world, stepped as Game_Loop steps them, with nothing around it.
    world->SetContactListener(nullptr);
    for (auto _ : state) {
        world->Step(1.0f / 60.0f, 10, 10);
        world->ClearForces();
    }
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
    state.counters["contacts"] = static_cast<double>(world->GetContactCount());
    world->SetContactListener(&contactlistener);
    End_Game();
}

} // namespace

BENCHMARK(BM_KindsFrame)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KindsBareStep)->Arg(250)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
