// The asset generator's vector rasteriser: anti-aliased strokes and fills into a float RGBA canvas.
// Coordinates are pixels (x right, y down, pixel centres at +0.5); angles are radians,
// counter-clockwise on screen from the +x axis.
#pragma once

#include <vector>

#include "png.h"

namespace assetgen {

struct Vec2 {
    float x = 0, y = 0;
};

/// A colour with straight alpha, every channel 0 to 1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

/// A colour from 8-bit channels, as the game's own colour numbers give them.
inline Rgba Rgb8(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

/// A picture under construction. Pixels are kept premultiplied so that blurs and
/// compositing stay linear; every drawing call blends its shape over what is there.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return pixel_w; }
    int Height() const { return pixel_h; }
    /// The premultiplied pixel at (x, y); (x, y) must lie inside.
    const Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * pixel_w + x]; }

    /// A segment with round caps, width in pixels.
    void Segment(Vec2 a, Vec2 b, float width, Rgba colour);
    /// Joined segments drawn as one shape (joints are not blended twice); closed joins the ends.
    void Polyline(const std::vector<Vec2>& points, float width, Rgba colour, bool closed = false);
    void Circle(Vec2 centre, float radius, float width, Rgba colour);
    /// The part of a circle from angle `from` counter-clockwise to `to` (to > from), round caps.
    void Arc(Vec2 centre, float radius, float from, float to, float width, Rgba colour);
    /// The inside of a polygon (even-odd rule), edges anti-aliased.
    void FillPolygon(const std::vector<Vec2>& points, Rgba colour);
    void FillRect(float x0, float y0, float x1, float y1, Rgba colour);

    /// A Gaussian blur of the canvas (sigma in pixels); outside the canvas counts as transparent.
    Canvas Blurred(float sigma) const;
    /// Nearly the same blur from three box passes: its cost does not grow with sigma, for big
    /// pictures with wide halos.
    Canvas BoxBlurred(float sigma) const;
    /// Puts `below`, its every channel scaled by gain, underneath what is drawn here.
    void AddUnder(const Canvas& below, float gain);
    /// Fades the picture to nothing toward its edges: a pixel whose centre lies d pixels inside
    /// the nearest edge keeps smoothstep((d - 0.5) / margin) of itself, so the outermost ring of
    /// pixels is transparent and the fade is gone `margin` pixels further in.
    void FadeEdges(float margin);

    /// 8-bit straight-alpha pixels, rounded; fully transparent pixels are black.
    Image ToImage() const;

private:
    template <class Coverage>
    void Cover(float x0, float y0, float x1, float y1, Rgba colour, Coverage coverage);

    int pixel_w, pixel_h;
    std::vector<Rgba> pixels;
};

} // namespace assetgen
