// The drifting and chasing enemies: pinwheel, diamond, dodger, quark, proton and spinner. Each dies
// by the default collision rule.
#pragma once

#include <string>

#include "objects/common.h"

namespace objects {

/// Sits for ten frames, then drifts in a random straight line, spinning.
class UNITPAK_API pinwheel : public base {
    UNITPAK_KIND(pinwheel);
};

/// Steers toward the target, breathing.
class UNITPAK_API diamond : public base {
    UNITPAK_KIND(diamond);
};

/// Steers toward the target and jumps away from bullets closer than 50 px.
class UNITPAK_API dodger : public base {
    UNITPAK_KIND(dodger);
};

/// Spirals toward the target, turning clockwise on the screen.
class UNITPAK_API quark : public base {
    UNITPAK_KIND(quark);
};

/// Spirals toward the target, turning counter-clockwise; worth nothing.
class UNITPAK_API proton : public base {
    UNITPAK_KIND(proton);
};

namespace spinner {

/// Accelerates toward the player and spins with its speed. Its nname is "Spiner", as it has
/// always been shown.
class UNITPAK_API spinner : public base {
    UNITPAK_KIND(spinner);
};

} // namespace spinner

/// The first object whose category field holds the player bit, or null.
base* First_Player();
/// The mode's target, or null without a mode.
base* Mode_Target();

} // namespace objects
