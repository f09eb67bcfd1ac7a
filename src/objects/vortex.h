// The vortex: dormant, it pulls only the player; the first hit wakes it, and then it pulls
// everything in, pushes bullets away, swallows enemies and grows until it bursts into quarks.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {

class UNITPAK_API vortex : public base {
    UNITPAK_KIND(vortex);

    /// Bullets wake it and then shrink it; awake, it swallows the enemies it touches. Every touch
    /// rebuilds the body from the present size and filter fields.
    void onCollision(short category, base* other) override;

    bool active = false;   ///< woken by the first bullet
    float size = 1.0f;     ///< 1.5 when woken, -0.1 a hit, +0.2 a swallowed enemy
    float bodyRadius = 24; ///< px; while awake min(size * 16, 32)
};

constexpr int vortex_burst_quarks = 10;

} // namespace objects
