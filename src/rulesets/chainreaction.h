// Chain reaction: bombs around the player, set off by its shots; a single bomb, a square of four,
// then endless patterns that come faster and closer. The grid pulses between grey and dark red.
#pragma once

#include <cstdint>

#include "game/vexa.h"

namespace rulesets_chainreaction {

class chainreaction : public rulesets::base {
public:
    static rulesets::base* create();

    void init() override;
    void main() override;
    /// Four counted bombs at the corners of a square of half side ringDistance about the player.
    void square();

    uint32_t state = 0;          ///< 0 first bomb, 1 pause, 2 first square, 3 pause, 4 patterns
    uint32_t counter = 0;        ///< frames in the state, or since the pattern began
    uint32_t ringDistance = 200; ///< half side of the square, px; falls to 60
    uint32_t patternLimit = 300; ///< frames before the next pattern comes anyway; falls to 120
};

/// The grid colour of frame g: red 0x55, alpha 0xc0, green and blue pulsing from 85 to 0 and back.
Vorpane::Video::Base::Color Pulse_Color(uint32_t g);

} // namespace rulesets_chainreaction
