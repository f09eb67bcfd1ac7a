// The splitter and the small splitter it leaves: chasers with a circling wobble.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {

/// A splitter the player destroyed leaves two small splitters near its place, as it is deleted.
class UNITPAK_API splitter : public base {
    UNITPAK_KIND(splitter);

    float steerX = 0; ///< steering toward the target, held to [-15, 15]
    float steerY = 0;

    static float wobble; ///< the wobble's amplitude; negative until the first steering
};

/// Silent: it has no sound of its own.
class UNITPAK_API splitter_small : public base {
    UNITPAK_KIND_FUNCTIONS(splitter_small);

    float steerX = 0;
    float steerY = 0;

    static unitpak::Sprite* sprite;
    static float wobble;
};

} // namespace objects
