// Sprite shapes (lines, outlines, rings, arcs, fills) and their rendering in each quality look.
#include "sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace assetgen {

Shape Line(std::vector<Vec2> points, float width, Rgba colour) {
    Shape s;
    s.kind = Shape::Line;
    s.points = std::move(points);
    s.width = width;
    s.colour = colour;
    return s;
}

Shape Outline(std::vector<Vec2> points, float width, Rgba colour) {
    Shape s = Line(std::move(points), width, colour);
    s.closed = true;
    return s;
}

Shape Ring(Vec2 centre, float radius, float width, Rgba colour) {
    Shape s;
    s.kind = Shape::Circle;
    s.centre = centre;
    s.radius = radius;
    s.width = width;
    s.colour = colour;
    return s;
}

Shape ArcOf(Vec2 centre, float radius, float from, float to, float width, Rgba colour) {
    Shape s = Ring(centre, radius, width, colour);
    s.kind = Shape::Arc;
    s.from = from;
    s.to = to;
    return s;
}

Shape Fill(std::vector<Vec2> points, Rgba colour) {
    Shape s;
    s.kind = Shape::Fill;
    s.points = std::move(points);
    s.colour = colour;
    return s;
}

namespace {

// Quarter turns come out exact, so a four-fold figure lands on the same pixel centres.
float Snapped(float v) {
    if (std::fabs(v) < 1e-6f) return 0;
    if (std::fabs(v - 1) < 1e-6f) return 1;
    if (std::fabs(v + 1) < 1e-6f) return -1;
    return v;
}

} // namespace

Shape Placed(const Shape& shape, Vec2 at, float size, float angle) {
    const float c = Snapped(std::cos(angle)) * size, s = Snapped(std::sin(angle)) * size;
    // y runs down, so a counter-clockwise turn on screen is x' = x c + y s, y' = -x s + y c.
    auto map = [&](Vec2 p) {
        float dx = p.x - 0.5f, dy = p.y - 0.5f;
        return Vec2{at.x + dx * c + dy * s, at.y - dx * s + dy * c};
    };
    Shape out = shape;
    for (Vec2& p : out.points) p = map(p);
    out.centre = map(shape.centre);
    out.radius = shape.radius * size;
    out.from = shape.from + angle;
    out.to = shape.to + angle;
    return out;
}

std::vector<Shape> Rotations(const std::vector<Shape>& blade, int n) {
    std::vector<Shape> out;
    for (int k = 0; k < n; ++k)
        for (const Shape& shape : blade) out.push_back(Placed(shape, {0.5f, 0.5f}, 1, 6.28318530718f * k / n));
    return out;
}

const std::vector<Look>& Looks() {
    static const std::vector<Look> looks = {
        {"low/", 1.0f, 0.0f, 0.0f, 0.0f},
        {"med/", 1.0f, 0.0f, 0.0f, 0.0f},
        {"high/", 1.0f, 0.0f, 0.045f, 1.5f},
        {"glow/", 1.15f, 0.55f, 0.0f, 0.0f},
    };
    return looks;
}

const Look& LookFor(const std::string& folder) {
    for (const Look& look : Looks())
        if (folder == look.folder) return look;
    return Looks()[1];
}

namespace {

void DrawShape(Canvas& canvas, const Shape& shape, float scale, Vec2 origin, float width, Rgba colour) {
    auto map = [&](Vec2 p) { return Vec2{origin.x + p.x * scale, origin.y + p.y * scale}; };
    switch (shape.kind) {
    case Shape::Line: {
        std::vector<Vec2> pts;
        pts.reserve(shape.points.size());
        for (const Vec2& p : shape.points) pts.push_back(map(p));
        canvas.Polyline(pts, width, colour, shape.closed);
        break;
    }
    case Shape::Circle: canvas.Circle(map(shape.centre), shape.radius * scale, width, colour); break;
    case Shape::Arc: canvas.Arc(map(shape.centre), shape.radius * scale, shape.from, shape.to, width, colour); break;
    case Shape::Fill: {
        std::vector<Vec2> pts;
        pts.reserve(shape.points.size());
        for (const Vec2& p : shape.points) pts.push_back(map(p));
        canvas.FillPolygon(pts, colour);
        break;
    }
    }
}

} // namespace

void DrawShapes(Canvas& canvas, const std::vector<Shape>& shapes, float scale, Vec2 origin, float width_scale) {
    for (const Shape& shape : shapes) DrawShape(canvas, shape, scale, origin, shape.width * width_scale, shape.colour);
}

Canvas RenderSprite(const Sprite& sprite, const Look& look) {
    Canvas canvas(sprite.width, sprite.height);
    float scale = static_cast<float>(std::min(sprite.width, sprite.height));
    Vec2 origin{(sprite.width - scale) * 0.5f, (sprite.height - scale) * 0.5f};
    DrawShapes(canvas, sprite.shapes, scale, origin, look.width_scale);
    // The hot centre goes over every stroke, so crossings stay bright where the glow pass will bloom.
    if (look.core > 0) {
        for (const Shape& shape : sprite.shapes) {
            if (shape.kind == Shape::Fill) continue;
            Rgba white{1, 1, 1, shape.colour.a * look.core};
            DrawShape(canvas, shape, scale, origin, shape.width * look.width_scale * 0.4f, white);
        }
    }
    // The halo fades out over its own reach before the picture ends, and the outermost pixels of
    // every stroke with it: drawn without the glow, a picture whose light reached its edge would
    // show that edge as a cut.
    if (look.halo > 0) {
        Canvas halo = canvas.Blurred(look.halo * scale);
        halo.FadeEdges(3 * look.halo * scale);
        canvas.AddUnder(halo, look.halo_gain);
    }
    canvas.FadeEdges(1.5f);
    return canvas;
}

} // namespace assetgen
