// The grid's animation step and its animated drawing, split into geometry and GL submission.
// Core-only: the game core and its tests include this, plug-ins never do.
#pragma once

#include <cstdint>
#include <vector>

#include "game/export.h"
#include "vorpane/video.h"

/// The low 16 bits of an integer as a signed value: the arithmetic the node values are kept in.
inline short Wrap16(int v) {
    v &= 0xffff;
    return static_cast<short>(v >= 0x8000 ? v - 0x10000 : v);
}

/// The lines of one animated frame, in window pixels (origin top-left, y down), in drawing order.
struct GridLines {
    enum Kind : uint8_t {
        Strip,    ///< one open line through every point of the batch
        Segments, ///< the points paired up: (0, 1), (2, 3) ...
    };
    struct Batch {
        Kind kind;
        uint16_t width; ///< line width in window pixels
        uint32_t first; ///< index of the batch's first point in xs and ys
        uint32_t count; ///< points in the batch
    };

    void Clear() {
        xs.clear();
        ys.clear();
        batches.clear();
    }

    Vorpane::Video::Base::Color color = 0;      ///< the thin lines'
    Vorpane::Video::Base::Color wall_color = 0; ///< the thick wall segments'
    std::vector<short> xs, ys;
    std::vector<Batch> batches;
};

/// The colour walls are drawn in: the grid's colour lifted halfway to white, opaque, so that a
/// wall reads apart from the thin lines of the same colour around it (a maze is all walls).
VEXA_API Vorpane::Video::Base::Color Grid_Wall_Color(Vorpane::Video::Base::Color grid);
/// One animation step of every inner node, in place; the outer ring is never touched.
VEXA_API void Grid_Update();
/// Draws the animated grid with OpenGL on the current context, scaled to the window.
VEXA_API void Grid_Render();
/// The window scale the animated grid and the particles use: min(width / 1360, height / 1020)
/// from the video core's settings; 0 when they are absent.
VEXA_API float Grid_Scale();
/// Builds the animated drawing of the current grid into out (replacing what it held): thin strips
/// over the free runs, thick segments over the wall runs, offset by the camera and multiplied by
/// scale. Needs a grid.
VEXA_API void Grid_Build_Lines(GridLines& out, float scale);
