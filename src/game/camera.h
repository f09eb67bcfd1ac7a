// The camera: which part of the arena the view shows, and whether a thing lies in view.
#pragma once

#include "game/export.h"

/// Follows the player (or centres the arena), clamps to the arena, sets the view rectangle.
VEXA_API void Camera_Loop();
/// Whether the circle of radius r about (x, y) reaches into the view.
VEXA_API bool Camera_Visible(short x, short y, short r);
/// Whether an end of the segment lies inside the view on each axis.
VEXA_API bool Camera_Visible(short x1, short y1, short x2, short y2);
