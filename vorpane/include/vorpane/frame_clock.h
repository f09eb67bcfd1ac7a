// The time the frame limiter paces Game::Loop against.
#pragma once

#include <chrono>

#include "vorpane/export.h"

namespace Vorpane {

/// The steady clock unless another is put in place, as tests do so that a paced frame costs them
/// no wall time.
class VORPANE_API FrameClock {
public:
    virtual ~FrameClock();
    virtual std::chrono::steady_clock::time_point Now() = 0;
    /// Returns once the clock has reached due.
    virtual void SleepUntil(std::chrono::steady_clock::time_point due) = 0;
};

/// Puts a clock in place for the frame limiter; null puts the steady clock back.
VORPANE_API void SetFrameClock(FrameClock* clock);

} // namespace Vorpane
