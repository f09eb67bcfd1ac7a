// The bullet: the player's shot, and with two more collision bits the enemies' shot.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {

/// Made neither counted nor logged, spawnId 0: the maker sets vx, vy (and angle), then calls
/// postProcess. Flies straight; dies when turned by more than 2 degrees, nearly still, or past
/// age 500. Its image is "bullet.png", its sound "bullet1.wav", played at every shot.
class UNITPAK_API bullet : public base {
    UNITPAK_KIND(bullet);

    /// Dies at any touch but another bullet's.
    void onCollision(short category, base* other) override;

    bool headingSet = false; ///< angle holds the heading of the velocity
};

} // namespace objects
