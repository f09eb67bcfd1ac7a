// The default mode: waves of mixed enemies chosen by difficulty and pattern, a multiplier that
// grows while the player survives, extra lives at powers of ten. Its state is the plug-in's.
#pragma once

#include <cstdint>

#include "game/vexa.h"

namespace rulesets {

/// A sweeping spawn pattern: a diagonal zig-zag bouncing inside a square about a centre.
struct sweep {
    int32_t centreX = 0, centreY = 0, pointX = 0, pointY = 0, stepX = 0, stepY = 0;
    bool started = false;
};

class def : public base {
public:
    void init() override;
    void main() override;
    void onDeath() override;
    void onObjectDelete(objects::base* o) override;

    /// Spawning of one frame for the spawn clock value L at frame g; returns the clock's new base.
    int32_t spawnStep(uint32_t L, uint32_t g);

    static uint8_t difficulty;   ///< 0 at init, 1 from the first frame, never past 255
    static uint8_t wave;         ///< the pattern, 0 to 20
    static int32_t last_spawn;   ///< frames since the burst began; compared unsigned
    static sweep pinwheel_sweep; ///< wave 4, half size 300
    static sweep diamond_sweep;  ///< wave 5, half size 400
};

extern uint8_t multiplier;  // score multiplier of the default mode
extern uint8_t extra_lives; // extra lives granted so far, plus 1; kept for the process
extern int32_t last_score;  // the score at the last death

/// The factory of the record "default".
base* Create_Default();

} // namespace rulesets
