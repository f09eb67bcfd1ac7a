// A player's hands for long scripted games: random holds of the movement and fire keys of the
// first run's bindings, drawn from the test's own generator so the game's sequence is untouched.
#pragma once

#include <random>

#include "support/recording.h"

namespace testkit {

/// From the input's present frame for `period` frames: each movement key held with a chance of
/// one in three, and one fire direction held for the first three quarters.
inline void Random_Hands(ScriptedInput& input, std::mt19937& hands, int period) {
    static const char* const moves[] = {"keyboard.w", "keyboard.a", "keyboard.s", "keyboard.d"};
    static const char* const fires[] = {"keyboard.up", "keyboard.down", "keyboard.left", "keyboard.right"};
    const int now = input.frame;
    for (const char* m : moves)
        if (hands() % 3 == 0) input.Hold(m, now, now + period);
    input.Hold(fires[hands() % 4], now, now + period * 3 / 4);
}

} // namespace testkit
