// Survival: the ship cannot fire; turrets come at the corners and edges, and the score grows with
// time, faster with more turrets and a multiplier that rises every 15 seconds alive.
#pragma once

#include <cstdint>

#include "game/vexa.h"

namespace rulesets_survival {

class survival : public rulesets::base {
public:
    static rulesets::base* create();

    void init() override;
    void main() override;
    /// The base sequence, then the multiplier and the time alive start over (every frame of it).
    void onDeath() override;

    Vorpane::Audio::Base::Sound* multiplierSound = nullptr; ///< "amber2.wav"
    uint32_t multiplier = 1;                                ///< score multiplier
    int32_t waveTimer = 0;                                  ///< frames since the last turret wave
    uint32_t aliveFrames = 0;                               ///< frames alive since init or the last death
    /// The exact score. Double: a float stops growing by tenths long before two million.
    double scoreAccumulator = 0;

private:
    /// A counted turret at (x, y), kept out from under the score.
    objects::base* place(int x, int y);
};

} // namespace rulesets_survival
