// The game mode base: the default death sequence, bomb, scoring, lethal-touch test, target query
// and the spawn functions. Compiled into the core; the mode plug-in derives from it.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>

#include "game/export.h"

namespace objects {
class base;
class button;
} // namespace objects

namespace rulesets {

/// Ends an area query at the first fixture that must keep a spawn away: walls, the player,
/// bullets and buttons. Enemies do not block.
class VEXA_API RandSpawnCallback : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override;
    bool blocked = false;
};

class VEXA_API base {
public:
    base();
    virtual ~base();

    /// Sets up a game: player (into players[0]), walls, music, lives, bombs.
    virtual void init() = 0;
    /// The mode's rules for one frame.
    virtual void main() = 0;
    /// The death sequence: called once at the hit, then every frame while dying.
    virtual void onDeath();
    /// Called on the frame the bomb control goes down.
    virtual void onBomb();
    /// Every object that Object_Add creates.
    virtual void onObjectCreate(objects::base* o);
    /// Every object deleted with killed set: credits an enemy's score.
    virtual void onObjectDelete(objects::base* o);
    /// Something touched the player.
    virtual void onPlayerCollision(short category, objects::base* other);
    /// Something touched a maze button.
    virtual void onButton(short category, objects::base* other, objects::button* button);
    /// The first object with the player bit, or null.
    virtual objects::base* getTarget();

    /// A counted enemy at (x, y) px ((0, 0): a random point), clamped inside the walls.
    objects::base* spawn(std::string id, int x, int y);
    /// A counted enemy at a random point clear of walls, the player, bullets and buttons.
    objects::base* rand_spawn(std::string id);
    /// Adds (or, negative, takes) lives, held to 0..127 so that no count wraps.
    static void addLives(int count);

    bool dying;         ///< the player's death sequence is running
    int32_t enemyCount; ///< live counted enemies
};

extern VEXA_API RandSpawnCallback cb; // rand_spawn's query callback
extern VEXA_API int8_t death_timer;   // frames since the death sequence began

} // namespace rulesets
