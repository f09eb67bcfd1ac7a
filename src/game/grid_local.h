// The grid's animation step and its animated drawing, split into geometry and GL submission.
// Core-only: the game core and its tests include this, plug-ins never do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "game/export.h"
#include "game/grid.h"
#include "game/state.h"
#include "vorpane/video.h"

/// The low 16 bits of an integer as a signed value: the arithmetic the node values are kept in.
inline short Wrap16(int v) {
    v &= 0xffff;
    return static_cast<short>(v >= 0x8000 ? v - 0x10000 : v);
}

/// The amplitude a node at rest takes from its displacement when it starts to ring: twice the
/// displacement, held to one node spacing. A ring swings to about three times its amplitude and
/// dies out over seconds; a bomb throws nodes hundreds of pixels, and captured whole that throw
/// would keep the mesh wrecked for as long. Held, the throw springs back through the coupling and
/// the grid is calm within two seconds, while the few pixels of a shot's push ring as they always did.
inline short Grid_Capture(short off) {
    const int most = grid_s;
    return static_cast<short>(std::clamp(2 * off, -most, most));
}

/// The span a free node's displacement may take on one axis so that its drawn position stays
/// between the arena's border nodes: node index k on an axis of the given node count. A node
/// outside the inner ones has no such span.
struct GridHold {
    int low, high;
    bool inner;
};

inline GridHold Grid_Hold_Span(int k, int nodes) {
    const int high = (nodes - 2) * grid_s - k * grid_s, low = grid_s - k * grid_s;
    return {low, high, !(high < 0 || low > 0)};
}

/// Holds an inner node's displacement within its column's span across and its row's span down, so
/// that its drawn position (i * grid_s + off_x, j * grid_s + off_y - off_z / 3) stays between the
/// arena's border nodes: no push or bomb throws a line past the walls, and a node at rest, which
/// lies inside, is never touched.
inline void Grid_Hold_Between(short* node, const GridHold& across, const GridHold& down) {
    node[off_x] = static_cast<short>(std::clamp<int>(node[off_x], across.low, across.high));
    const int y = std::clamp<int>(node[off_y], down.low, down.high);
    node[off_y] = static_cast<short>(y);
    // The height shows as a shift of -off_z / 3 (truncated) in y: bounds that keep that shift
    // inside, which always include 0.
    const int z_low = std::max(3 * (y - down.high), -32768), z_high = std::min(3 * (y - down.low), 32767);
    node[off_z] = static_cast<short>(std::clamp<int>(node[off_z], z_low, z_high));
}

/// An allocator whose elements made without a value are left as they come, for lists of plain
/// numbers that are written whole before they are read: growing one then writes nothing.
template <typename T>
struct Unfilled : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = Unfilled<U>;
    };
    Unfilled() = default;
    template <typename U>
    Unfilled(const Unfilled<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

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
    std::vector<short, Unfilled<short>> xs, ys; ///< as many as the batches use, all written
    std::vector<Batch> batches;
};

/// The colour walls are drawn in: the grid's colour lifted halfway to white, opaque, so that a
/// wall reads apart from the thin lines of the same colour around it (a maze is all walls).
VEXA_API Vorpane::Video::Base::Color Grid_Wall_Color(Vorpane::Video::Base::Color grid);
/// One animation step of every inner node, in place; the outer ring is never touched.
VEXA_API void Grid_Update();
/// The same step written plainly, a node at a time: what Grid_Update's lanes are held to, and the
/// step itself on processors without them.
VEXA_API void Grid_Update_Plain();
/// Draws the animated grid with OpenGL on the current context, scaled to the window.
VEXA_API void Grid_Render();
/// The window scale the animated grid and the particles use: min(width / 1360, height / 1020)
/// from the video core's settings; 0 when they are absent.
VEXA_API float Grid_Scale();
/// Builds the animated drawing of the current grid into out (replacing what it held): thin strips
/// over the free runs, thick segments over the wall runs, offset by the camera and multiplied by
/// scale. Needs a grid.
VEXA_API void Grid_Build_Lines(GridLines& out, float scale);
