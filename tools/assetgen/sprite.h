// Sprites as vector line art: described once in a unit box, rendered in each quality look.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

namespace assetgen {

/// One stroke or fill of a sprite. Points, centres and radii are in the unit box (0 to 1 on
/// both axes, y down, mapped onto the largest centred square of the picture); widths are in
/// pixels of the picture.
struct Shape {
    enum Kind { Line, Circle, Arc, Fill } kind = Line;
    std::vector<Vec2> points; // Line, Fill
    bool closed = false;      // Line: a polygon outline
    Vec2 centre;              // Circle, Arc
    float radius = 0;         // Circle, Arc
    float from = 0, to = 0;   // Arc: radians, counter-clockwise on screen
    float width = 1;          // strokes
    Rgba colour;
};

Shape Line(std::vector<Vec2> points, float width, Rgba colour);
Shape Outline(std::vector<Vec2> points, float width, Rgba colour);
Shape Ring(Vec2 centre, float radius, float width, Rgba colour);
Shape ArcOf(Vec2 centre, float radius, float from, float to, float width, Rgba colour);
Shape Fill(std::vector<Vec2> points, Rgba colour);

/// The shape of a unit-box picture placed into another unit box: its centre (0.5, 0.5) moved
/// to `at`, its size multiplied by `size`, turned by `angle` radians counter-clockwise on
/// screen. Stroke widths stay in pixels.
Shape Placed(const Shape& shape, Vec2 at, float size, float angle);
/// The shapes and n - 1 copies, each turned a further full turn / n about the centre of the
/// unit box, so the figure is exactly n-fold symmetric.
std::vector<Shape> Rotations(const std::vector<Shape>& blade, int n);

/// A picture file: its name inside the quality folders, its size in pixels and its shapes.
/// Images with a heading point up.
struct Sprite {
    std::string name;
    int width = 32, height = 32;
    std::vector<Shape> shapes;
};

/// How one quality folder draws line art.
struct Look {
    const char* folder; // below gfx/, with the trailing slash
    float width_scale;  // stroke widths are multiplied by this
    float core;         // 0 to 1: strength of a white-hot centre line along each stroke
    float halo;         // baked halo's blur radius (sigma) as a fraction of the smaller side; 0 for none
    float halo_gain;    // brightness of the baked halo
};

/// The four looks: thin lines for "low/" and "med/", a baked soft halo for "high/", crisp lines
/// with bright centres for "glow/", where the game's glow pass adds the halo.
const std::vector<Look>& Looks();
const Look& LookFor(const std::string& folder); // "high/" etc.; unknown names give "med/"

/// Draws shapes in unit-box coordinates onto a canvas: unit length `scale` pixels, the box's
/// corner at `origin`, stroke widths times width_scale.
void DrawShapes(Canvas& canvas, const std::vector<Shape>& shapes, float scale, Vec2 origin, float width_scale);

/// Draws the sprite in one look.
Canvas RenderSprite(const Sprite& sprite, const Look& look);

} // namespace assetgen
