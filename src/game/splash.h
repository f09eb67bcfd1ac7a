// Splash particles: short glowing streaks that fly out from a point and fade.
#pragma once

#include <cstdint>
#include <list>

#include "game/export.h"
#include "vorpane/video.h"

/// One particle. Positions in arena px, velocities in px per frame.
struct VEXA_API splash {
    /// A particle at (x, y) with a random direction, speed, streak and life; color is the caller's.
    splash(float x, float y);
    /// One frame: age, move, fade.
    void update();
    /// Ascending by colour as an unsigned 32-bit number.
    bool operator<(splash other) const;

    bool dead;
    double x, y;
    double tailX, tailY; ///< the streak vector, centred on the position
    double vx, vy;
    uint32_t age;
    uint32_t life;
    Vorpane::Video::Base::Color color; ///< its alpha is rewritten every frame as it fades
};

/// Every live particle in drawing order; pointers to elements stay valid until they die.
extern VEXA_API std::list<splash> splash_list;

/// Appends one particle and returns it.
VEXA_API splash* Splash_Create(double x, double y, Vorpane::Video::Base::Color color);
/// Appends count particles.
VEXA_API void Splash_Create(unsigned short count, double x, double y, Vorpane::Video::Base::Color color);
/// Updates, retires, sorts and draws every particle (OpenGL, window pixels).
VEXA_API void Splash_Draw();
