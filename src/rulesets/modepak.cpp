// The mode plug-in's registration: one record per mode, handed to the core while the plug-in
// loads. The asteroids record is exported under a name the loader does not look up, so that it,
// too, registers exactly once, through its initialiser here.
#include "game/vexa.h"
#include "rulesets/asteroids.h"
#include "rulesets/chainreaction.h"
#include "rulesets/default.h"
#include "rulesets/maze.h"
#include "rulesets/physics.h"
#include "rulesets/survival.h"

extern "C" __attribute__((visibility("default"))) plugin_def plugin_info_autoload;
plugin_def plugin_info_autoload;

namespace {

plugin_def records[5];

plugin_def& Fill(plugin_def& def, const char* id, const char* title, const char* description,
                 rulesets::base* (*create)()) {
    def.version = 1;
    def.kind = plugin_kind_ruleset;
    def.name = id;
    def.title = title;
    def.description = description;
    def.createRuleset = create;
    return def;
}

struct Registration {
    Registration() {
        Plugin_Process(&Fill(records[0], "default", "Default", "Basic gameplay, but it's\nanything but boring.",
                             rulesets::Create_Default));
        Plugin_Process(&Fill(records[1], "maze", "Maze", "How fast can you solve\nlarger and larger mazes?",
                             rulesets_maze::maze::create));
        Plugin_Process(
            &Fill(records[2], "physics", "Playground", "Spawn enemies. Have\nfun.", rulesets_physics::physics::create));
        Plugin_Process(
            &Fill(records[3], "survival", "Survival", "Don't get hit!", rulesets_survival::survival::create));
        Plugin_Process(&Fill(records[4], "chainreaction", "Chain Reaction", "Ka-BOOM!",
                             rulesets_chainreaction::chainreaction::create));
        Plugin_Process(&Fill(plugin_info_autoload, "asteroids", "Asteroids",
                             "The classic game of\navoiding space-rocks.", asteroids_pinfo::Create));
    }
};

// Defined after the records, so that they are built before it runs.
Registration registration;

} // namespace
