// Core-only parts of the splash particles, split from the OpenGL calls so that the stepping and
// the geometry can be checked without a display. Plug-ins never include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "game/export.h"
#include "game/splash.h"

/// The line list of one frame of particles: two vertices per particle, in window pixels, and
/// the runs of vertices that share one colour (one GL_LINES batch each).
struct SplashGeometry {
    struct Batch {
        Vorpane::Video::Base::Color color;
        size_t first; ///< index of the batch's first vertex
        size_t count; ///< vertices in the batch, two per particle
    };
    /// x, y of each vertex in turn: whole numbers times the scale, which single precision keeps
    /// exactly.
    std::vector<float> xy;
    std::vector<Batch> batches;
};

/// Updates every particle of splash_list once, erases the dead ones and sorts the rest by colour
/// (stable). The step of Splash_Draw without the drawing.
VEXA_API void Splash_Advance();
/// Splash_Advance and then Splash_Build of splash_list into out, in one walk: the same list and
/// the same geometry. What Splash_Draw draws.
VEXA_API void Splash_Advance_Build(float scale, int16_t rxmin, int16_t rymin, SplashGeometry& out);
/// Fills out with the streaks of particles in list order, scaled by scale and shifted by the
/// camera's top-left corner (arena px).
VEXA_API void Splash_Build(const std::list<splash>& particles, float scale, int16_t rxmin, int16_t rymin,
                           SplashGeometry& out);
/// Whether Splash_Advance_Build may take the processor's four-lane arithmetic where it has it (the
/// default); the same streaks either way. For tests of the two-lane way on any processor.
VEXA_API void Splash_Allow_Wide(bool allow);
