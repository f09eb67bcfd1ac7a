// The player's ship as the core sees it: the fields that the frame loop binds and the mode base
// reads. The kind's behaviour is defined by the object plug-in that provides "player"; the core
// and the other plug-ins use its fields only, never its members.
#pragma once

#include <cstdint>
#include <string>

#include "game/object.h"

namespace objects {

class player : public base {
public:
    player(float x, float y);
    ~player() override;
    void ai() override;
    void onDraw() override;
    void onCollision(short category, base* other) override;
    void loadGraphics() override;
    static bool preload(int step);
    static void resetGraphics();

    int16_t shieldTimer = 1;          ///< 0 vulnerable; 1 to 179 shielded; negative dead
    uint16_t fireInterval = 8;        ///< frames between volleys; never 0
    Vorpane::Input::Base::Axis moveX; ///< right is positive
    Vorpane::Input::Base::Axis moveY; ///< down is positive
    bool mouseAim = false;            ///< aim at the pointer; aimX is then the fire button
    Vorpane::Input::Base::Axis aimX;
    Vorpane::Input::Base::Axis aimY;

    static std::string nname;
    static Vorpane::Video::Base::Sprite* sprite;
    static Vorpane::Video::Base::Sprite* shield;
    static Vorpane::Video::Base::Sprite* cursor;
    static Vorpane::Audio::Base::Sound* sounds[2]; ///< the shield sound, the thrust sound
};

/// The player object of a slot, or null. Every object in `players` is of the player kind.
inline player* As_Player(base* o) { return static_cast<player*>(o); }

} // namespace objects
