// The bomb: sits still, spins once armed, and scatters a ring of eight enemy bullets when the
// player destroys it.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {
namespace bomb {

/// Only a bomb the player destroyed scatters its bullets, as it is deleted.
class UNITPAK_API bomb : public base {
    UNITPAK_KIND(bomb);
};

} // namespace bomb
} // namespace objects
