// The turret: stays where it is placed, turns toward the target and fires an enemy bullet
// every 91 frames along its present heading.
#pragma once

#include <cstdint>
#include <string>

#include "objects/common.h"

namespace objects {
namespace turret {

class UNITPAK_API turret : public base {
    UNITPAK_KIND(turret);

    uint32_t lastShot;   ///< frameCount at the last shot; set back at random so a wave fires apart
    uint32_t frameCount; ///< the turret's own frame counter (age stays 0)
};

constexpr int32_t shot_interval = 91; // frames between shots

} // namespace turret
} // namespace objects
