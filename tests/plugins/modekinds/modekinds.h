// Stand-ins for the object kinds that the game modes spawn: still sensor discs under the real ids
// and display names, with the real radii, a player that only keeps its shield and a button that
// reports touches. The tests read what was made through the exported control block.
#pragma once

#include <string>
#include <vector>

#include "game/vexa.h"

namespace modekinds {

struct Control {
    std::vector<std::string> made; ///< the id of every object constructed, in order
    bool shieldCounts = false;     ///< the player's ai runs its shield out (else it stays as set)
    int16_t startShield = 0;       ///< the player's shieldTimer at construction
    void Reset() { *this = Control(); }
};

/// The radius a stand-in of id has.
double Radius(const std::string& id);

} // namespace modekinds

extern "C" __attribute__((visibility("default"))) modekinds::Control* modekinds_control();
