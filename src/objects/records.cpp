// The plug-in's registration: one record per object kind, filed while the library loads. They
// live in this one file because only within a file is the order of static initialisers defined.
#include "game/button.h"
#include "game/player.h"
#include "objects/asteroid.h"
#include "objects/bomb.h"
#include "objects/bullet.h"
#include "objects/chasers.h"
#include "objects/snake.h"
#include "objects/splitter.h"
#include "objects/turret.h"
#include "objects/vortex.h"

namespace unitpak {

namespace {

// A kind's record: its id and title, and the class whose constructor, preload step and graphics
// reset the core calls.
template <class Kind>
plugin_def Record(const char* id, const char* title) {
    plugin_def def;
    def.version = 1;
    def.kind = plugin_kind_object;
    def.name = id;
    def.title = title;
    def.createObject = Kind_Create<Kind>;
    def.preload = Kind::preload;
    def.resetGraphics = Kind::resetGraphics;
    return def;
}

// The core keeps references into these records: they live as long as the plug-in.
plugin_def records[] = {
    Record<objects::pinwheel>("pinwheel", "Pinwheel"),
    Record<objects::button>("button", "Button"),
    Record<objects::spinner::spinner>("spinner", "Spinner"),
    Record<objects::snake::snake>("snake", "snake"),
    Record<objects::splitter_small>("splitter_small", "Small Splitter"),
    Record<objects::bullet>("bullet", "Bullet"),
    Record<objects::asteroid>("asteroid", "Asteroid"),
    Record<objects::splitter>("splitter", "Splitter"),
    Record<objects::turret::turret>("turret", "Turret"),
    Record<objects::diamond>("diamond", "Diamond"),
    Record<objects::dodger>("dodger", "Dodger"),
    Record<objects::vortex>("vortex", "Vortex"),
    Record<objects::quark>("quark", "Quark"),
    Record<objects::bomb::bomb>("bomb", "Bomb"),
    Record<objects::proton>("proton", "Proton"),
    Record<objects::player>("player", "Player"),
};

struct Registration {
    Registration() {
        for (plugin_def& def : records) Plugin_Process(&def);
    }
};

Registration registration;

} // namespace

} // namespace unitpak
