// The plug-in's registration: one record per object kind, filed while the library loads. They
// live in this one file because only within a file is the order of static initialisers defined.
#include "objects/kinds.h"

namespace unitpak {

namespace {

plugin_def Record(const char* id, const char* title, objects::base* (*create)(float, float),
                  bool (*preload)(int), void (*reset)()) {
    plugin_def def;
    def.version = 1;
    def.kind = plugin_kind_object;
    def.name = id;
    def.title = title;
    def.createObject = create;
    def.preload = preload;
    def.resetGraphics = reset;
    return def;
}

// The core keeps references into these records: they live as long as the plug-in.
plugin_def records[] = {
    Record("pinwheel", "Pinwheel", Pinwheel_Create, Pinwheel_Preload, Pinwheel_Reset),
    Record("button", "Button", Button_Create, Button_Preload, Button_Reset),
    Record("spinner", "Spinner", Spinner_Create, Spinner_Preload, Spinner_Reset),
    Record("snake", "snake", Snake_Create, Snake_Preload, Snake_Reset),
    Record("splitter_small", "Small Splitter", Splitter_Small_Create, Splitter_Small_Preload, Splitter_Small_Reset),
    Record("bullet", "Bullet", Bullet_Create, Bullet_Preload, Bullet_Reset),
    Record("asteroid", "Asteroid", Asteroid_Create, Asteroid_Preload, Asteroid_Reset),
    Record("splitter", "Splitter", Splitter_Create, Splitter_Preload, Splitter_Reset),
    Record("turret", "Turret", Turret_Create, Turret_Preload, Turret_Reset),
    Record("diamond", "Diamond", Diamond_Create, Diamond_Preload, Diamond_Reset),
    Record("dodger", "Dodger", Dodger_Create, Dodger_Preload, Dodger_Reset),
    Record("vortex", "Vortex", Vortex_Create, Vortex_Preload, Vortex_Reset),
    Record("quark", "Quark", Quark_Create, Quark_Preload, Quark_Reset),
    Record("bomb", "Bomb", Bomb_Create, Bomb_Preload, Bomb_Reset),
    Record("proton", "Proton", Proton_Create, Proton_Preload, Proton_Reset),
    Record("player", "Player", Player_Create, Player_Preload, Player_Reset),
};

struct Registration {
    Registration() {
        for (plugin_def& def : records) Plugin_Process(&def);
    }
};

Registration registration;

} // namespace

} // namespace unitpak
