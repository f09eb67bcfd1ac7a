// The enemies' shot, shared by the turret and the bomb: an ordinary bullet that also carries the
// enemy bit and meets the player.
#pragma once

#include "objects/common.h"

namespace unitpak {

/// A bullet at (x, y) px (held inside the arena's walls) with category 0xa0 and mask 0x13f, flying
/// at (vx, vy) px/s and moved into its body at once. Null when no bullet could be made.
objects::base* Fire_Enemy_Bullet(float x, float y, double vx, double vy);

} // namespace unitpak
