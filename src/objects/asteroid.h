// The asteroid: drifts straight, wraps around the arena's edges, breaks in two twice.
#pragma once

#include <cstdint>
#include <string>

#include "objects/common.h"

namespace objects {

/// An asteroid the player destroyed leaves, as it is deleted, two faster pieces of the next
/// size, 15 degrees either side of its course; the smallest leaves nothing.
class UNITPAK_API asteroid : public base {
    UNITPAK_KIND_FUNCTIONS(asteroid);

    uint8_t imageIndex; ///< which of the three rocks is drawn
    uint8_t sizeClass;  ///< 0 large, 1 medium, 2 small; set by the parent for its pieces

    static unitpak::Sprite* sprites[3];
    static unitpak::Sound* sounds;
};

} // namespace objects
