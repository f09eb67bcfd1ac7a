// Digests of seeded games: every mode of the build's plug-ins played on the null engine for a
// number of frames, with an enemy destroyed now and then so that deaths, bursts and chains happen,
// and every frame's objects and particles (in list order) folded into one hash per mode. Two
// builds that print the same digests played the same games. Two crowded scenes follow: a chain
// through 400 bombs, and the default mode's densest wave at difficulty 10 and its aftermath.
// Usage: state_digest [frames]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/vexa.h"
#include "null_engine.h"
#include "rulesets/chainreaction.h"
#include "rulesets/default.h"

namespace {

struct Hash {
    uint64_t h = 1469598103934665603ull;
    template <typename T>
    void Mix(const T& v) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    void Mix(const std::string& s) {
        for (char c : s) Mix(c);
    }
};

struct Run {
    uint64_t objects = 0, particles = 0;
    size_t peak_objects = 0, peak_particles = 0, frames = 0;
};

// Called after the first frame of the game; may change the mode's state.
using Scene = std::function<void()>;

Run Play(const std::string& id, int frames, const Scene& scene = {}) {
    Run run;
    Hash objects_hash, particles_hash;
    config.clear();
    config["ruleset"].AssignString(id);
    config["splash"].AssignNumber(2);
    config["grid_mode"].AssignNumber(1);
    game_srand(4242);
    game_counter = 0;
    in_game = true;
    // The tool's own choices, apart from the game's generator.
    uint32_t pick = 12345;
    for (int f = 0; f < frames && in_game; ++f) {
        Game_Loop();
        if (!in_game) break;
        if (f == 0 && scene) scene();
        ++run.frames;
        if (f % 25 == 24 && !obj.empty()) {
            pick = pick * 1103515245u + 12345u;
            objects::base* o = obj[(pick >> 8) % obj.size()];
            if (o && o != players[0] && !o->dead) o->killed = o->dead = true;
        }
        objects_hash.Mix(obj.size());
        objects_hash.Mix(total_score);
        objects_hash.Mix(lives);
        objects_hash.Mix(bombs);
        objects_hash.Mix(ruleset ? ruleset->enemyCount : 0);
        for (const objects::base* o : obj) {
            if (!o) continue;
            objects_hash.Mix(o->name);
            objects_hash.Mix(o->x);
            objects_hash.Mix(o->y);
            objects_hash.Mix(o->vx);
            objects_hash.Mix(o->vy);
            objects_hash.Mix(o->angle);
            objects_hash.Mix(o->age);
            objects_hash.Mix(o->dead);
        }
        particles_hash.Mix(splash_list.size());
        for (const splash& p : splash_list) {
            particles_hash.Mix(p.x);
            particles_hash.Mix(p.y);
            particles_hash.Mix(p.color);
            particles_hash.Mix(p.age);
            particles_hash.Mix(p.life);
        }
        run.peak_objects = std::max(run.peak_objects, obj.size());
        run.peak_particles = std::max(run.peak_particles, splash_list.size());
    }
    run.objects = objects_hash.h;
    run.particles = particles_hash.h;
    if (in_game || world) Game_Over();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    NullEngine engine;
    game_datadir = PELLDRIFT_BIN_DIR;
    Plugin_Read_Dir();
    auto print = [](const std::string& name, const Run& r) {
        std::fprintf(stderr, "%-14s objects %016llx particles %016llx  frames %zu, peak %zu objects, %zu particles\n",
                     name.c_str(), static_cast<unsigned long long>(r.objects),
                     static_cast<unsigned long long>(r.particles), r.frames, r.peak_objects, r.peak_particles);
    };
    for (const auto& entry : rs_plugins) print(entry.first, Play(entry.first, frames));
    // The modes' own copies linked in here, under their ids, for the scenes that set their state.
    static plugin_def defs[2];
    defs[0].kind = defs[1].kind = plugin_kind_ruleset;
    defs[0].name = "default";
    defs[0].createRuleset = rulesets::Create_Default;
    defs[1].name = "chainreaction";
    defs[1].createRuleset = rulesets_chainreaction::chainreaction::create;
    Plugin_Process(&defs[0]);
    Plugin_Process(&defs[1]);
    print("chain400", Play("chainreaction", 300, [] {
              auto* mode = static_cast<rulesets_chainreaction::chainreaction*>(ruleset);
              for (int i = 0; i < 20; ++i)
                  for (int j = 0; j < 20; ++j) mode->spawn("bomb", 200 + 44 * i, 60 + 44 * j);
              mode->state = 1;
              mode->counter = 0;
              for (int f = 0; f < 12; ++f) Game_Loop();
              obj.back()->killed = obj.back()->dead = true;
          }));
    print("densest10", Play("default", 400, [] {
              rulesets::def::difficulty = 10;
              rulesets::def::wave = 0;
              rulesets::def::last_spawn = 231;
          }));
    return 0;
}
