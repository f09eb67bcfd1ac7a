// The plug-in contract: the record a plug-in hands to Plugin_Process for each object kind, game
// mode or game hook it provides, the core's three registries, and the loader.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "game/export.h"

namespace objects {
class base;
}
namespace rulesets {
class base;
}

constexpr uint8_t plugin_kind_object = 1;
constexpr uint8_t plugin_kind_ruleset = 2;
constexpr uint8_t plugin_kind_game = 3;

/// A registration record, owned by the plug-in (normally a static). Kind 1 fills title,
/// createObject, preload and resetGraphics; kind 2 title, description and createRuleset;
/// kind 3 hook and frameHook.
struct plugin_def {
    uint16_t version = 1;
    uint8_t kind = 0;
    std::string name;  ///< registry id, also the mode's high-score and preview key
    std::string title; ///< display name
    objects::base* (*createObject)(float x, float y) = nullptr; ///< factory of an object kind (px)
    bool (*preload)(int step) = nullptr;                        ///< one graphics preloading step; true when done
    void (*resetGraphics)() = nullptr;                          ///< releases the kind's sprites before a video restart
    std::string description;                                    ///< shown in the game selection; "\n" separates lines
    rulesets::base* (*createRuleset)() = nullptr;               ///< factory of a game mode
    void (*hook)() = nullptr;                                   ///< kept, never called
    void (*frameHook)() = nullptr;                              ///< called at the end of every frame of a running game
};

/// A registered object kind; the texts are the core's own copies.
struct ObjectKindEntry {
    std::string name;
    std::string title;
    objects::base* (*create)(float x, float y);
    bool (*preload)(int step);
    void (*resetGraphics)();
};

struct RulesetEntry {
    std::string name;
    std::string title;
    std::string description;
    rulesets::base* (*create)();
};

struct GamePluginEntry {
    void (*hook)();
    void (*frameHook)();
};

/// Registries by id, filled while the plug-ins load; entries live until the program ends.
extern VEXA_API std::map<std::string, ObjectKindEntry*> obj_plugins;
extern VEXA_API std::map<std::string, RulesetEntry*> rs_plugins;
extern VEXA_API std::map<std::string, GamePluginEntry*> game_plugins;

/// Loads every file ending in ".so" in the installation's plugins folder, in sorted order.
VEXA_API void Plugin_Read_Dir();
/// Loads one library of the plugins folder; static initialisers register as it loads, then an
/// exported "plugin_info" record is filed too.
VEXA_API void Plugin_Load(std::string file);
/// Files one record in its registry; a duplicate id is reported and the later record wins.
VEXA_API void Plugin_Process(plugin_def* def);
/// game_datadir + "/plugins/" + file.
VEXA_API std::string plugin_fname(std::string file);
