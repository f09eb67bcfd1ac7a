// Building blocks of the loader's test plug-ins: records, and the registrar that files a record
// while the library loads, the way the game's own plug-ins do.
#pragma once

#include "game/vexa.h"

namespace loader_fixture {

// The factories make nothing: the loader's tests look at what is filed, never at the objects.
inline objects::base* Create_Object(float, float) { return nullptr; }
inline rulesets::base* Create_Ruleset() { return nullptr; }

inline plugin_def Object_Record(const char* name, const char* title) {
    plugin_def def;
    def.kind = plugin_kind_object;
    def.name = name;
    def.title = title;
    def.createObject = Create_Object;
    return def;
}

inline plugin_def Ruleset_Record(const char* name, const char* title, const char* description) {
    plugin_def def;
    def.kind = plugin_kind_ruleset;
    def.name = name;
    def.title = title;
    def.description = description;
    def.createRuleset = Create_Ruleset;
    return def;
}

struct Registrar {
    explicit Registrar(plugin_def* def) { Plugin_Process(def); }
};

} // namespace loader_fixture
