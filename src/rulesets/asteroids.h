// Asteroids: an arena exactly as large as the view, a camera that stands still, and waves of rocks
// that come more often as the difficulty rises. Its state is the plug-in's.
#pragma once

#include <cstdint>

#include "game/vexa.h"

namespace rulesets {

class asteroids : public base {
public:
    void init() override;
    void main() override;

    static int32_t difficulty; ///< 2 at init, 3 from the first frame
};

} // namespace rulesets

/// Holds the factory of the record "asteroids".
class asteroids_pinfo {
public:
    static rulesets::base* Create();
};
