// Anti-aliasing works on distances: a pixel centre's coverage is how far it lies inside the
// shape's edge, clamped to one pixel of ramp. That is exact enough for line art and needs no
// supersampling.
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Rasterises anti-aliased strokes and fills into a Canvas of premultiplied float RGBA pixels. Each
// drawing method turns its shape into a coverage function of a pixel centre, built from distances:
// SegmentDistance and StrokeProfile for strokes, an even-odd crossing count for fills. It hands
// that function and a bounding box to Cover, which clips the box, samples each centre and blends
// the colour over the pixel. Blurred, BoxBlurred, FadeEdges and AddUnder then work on whole
// buffers, and ToImage divides alpha back out into 8-bit straight colour.
const float pi = 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float SegmentDistance(float px, float py, Vec2 a, Vec2 b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    // Projects the point onto the segment and clamps to its ends, giving round caps; a zero-length
    // segment measures to its point. From (0,0)-(10,0), point (15,3) clamps t from 1.5 to 1 and
    // measures 5.83.
    float t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
    t = Clamp01(t);
    float ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Lines thinner than a pixel keep a one-pixel ramp and fade instead, so they stay smooth.
struct StrokeProfile {
    float radius, fade;
    // Width 3 gives radius 1.5 and fade 1; width 0.5 keeps radius 0.5 but fades to half strength.
    explicit StrokeProfile(float width) : radius(std::max(width, 1.0f) * 0.5f), fade(Clamp01(width)) {}
    // Coverage ramps from 1 half a pixel inside the edge to 0 half a pixel outside; with radius
    // 1.5, a centre 1.5 away gets 0.5.
    float Coverage(float distance) const { return Clamp01(radius - distance + 0.5f) * fade; }
    // Coverage is zero beyond radius + 0.5, so this reach leaves half a pixel to spare.
    float Reach() const { return radius + 1.0f; }
};

struct Box {
    float x0, y0, x1, y1;
};

// The smallest box holding every point; points must not be empty.
Box Bounds(const std::vector<Vec2>& points) {
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec2& p : points) {
        box.x0 = std::min(box.x0, p.x);
        box.x1 = std::max(box.x1, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

} // namespace

Canvas::Canvas(int width, int height)
    : pixel_w(std::max(width, 0)), pixel_h(std::max(height, 0)),
      pixels(static_cast<size_t>(pixel_w) * pixel_h, Rgba{0, 0, 0, 0}) {}

template <class Coverage>
void Canvas::Cover(float x0, float y0, float x1, float y1, Rgba colour, Coverage coverage) {
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    // The box is widened to whole pixels and clipped; a box wholly off the canvas leaves an empty
    // range.
    int ix1 = std::min(pixel_w - 1, static_cast<int>(std::ceil(x1)));
    int iy1 = std::min(pixel_h - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            float c = coverage(x + 0.5f, y + 0.5f);
            if (c <= 0) continue;
            // Both factors are clamped, so out-of-range alpha or coverage cannot overshoot.
            float a = Clamp01(colour.a) * Clamp01(c);
            Rgba& d = pixels[static_cast<size_t>(y) * pixel_w + x];
            // Source-over onto premultiplied pixels: white at a = 0.5 over opaque black gives r =
            // 0.5 and alpha 1.
            d.r = colour.r * a + d.r * (1 - a);
            d.g = colour.g * a + d.g * (1 - a);
            d.b = colour.b * a + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

void Canvas::Segment(Vec2 a, Vec2 b, float width, Rgba colour) { Polyline({a, b}, width, colour); }

void Canvas::Polyline(const std::vector<Vec2>& points, float width, Rgba colour, bool closed) {
    if (points.empty()) return;
    std::vector<Vec2> pts = points;
    // Only three or more points close; closing two would retrace the same segment.
    if (closed && pts.size() > 2) pts.push_back(pts.front());
    // A lone point becomes a zero-length segment, drawn as a round dot.
    if (pts.size() == 1) pts.push_back(pts.front());
    StrokeProfile profile(width);
    const Box box = Bounds(pts);
    float reach = profile.Reach();
    Cover(box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach, colour, [&](float px, float py) {
        float d = SegmentDistance(px, py, pts[0], pts[1]);
        // The nearest segment decides each pixel, and every segment is tested across the whole
        // polyline's box, so long diagonal lines are costly.
        for (size_t i = 2; i < pts.size(); ++i) d = std::min(d, SegmentDistance(px, py, pts[i - 1], pts[i]));
        return profile.Coverage(d);
    });
}

void Canvas::Circle(Vec2 centre, float radius, float width, Rgba colour) {
    StrokeProfile profile(width);
    float reach = radius + profile.Reach();
    Cover(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach, colour, [&](float px, float py) {
        float d = std::fabs(std::hypot(px - centre.x, py - centre.y) - radius);
        return profile.Coverage(d);
    });
}

void Canvas::Arc(Vec2 centre, float radius, float from, float to, float width, Rgba colour) {
    if (to <= from) return;
    float sweep = to - from;
    if (sweep >= 2 * pi) {
        Circle(centre, radius, width, colour);
        return;
    }
    StrokeProfile profile(width);
    // Screen y runs down, so the sine is subtracted: angle pi / 2 points up.
    Vec2 a{centre.x + radius * std::cos(from), centre.y - radius * std::sin(from)};
    Vec2 b{centre.x + radius * std::cos(to), centre.y - radius * std::sin(to)};
    float reach = radius + profile.Reach();
    Cover(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach, colour, [&](float px, float py) {
        float dx = px - centre.x, dy = centre.y - py; // y up, so angles run counter-clockwise on screen
        float angle = std::atan2(dy, dx) - from;
        // Wraps the angle into [0, 2 pi) measured from `from`: with from = 5.5, a point at 0.2
        // radians gives -5.3 + 6.28 = 0.98, inside any sweep at least that wide.
        angle -= 2 * pi * std::floor(angle / (2 * pi));
        float d;
        if (angle <= sweep)
            d = std::fabs(std::hypot(dx, dy) - radius);
        else
            d = std::min(std::hypot(px - a.x, py - a.y), std::hypot(px - b.x, py - b.y));
        return profile.Coverage(d);
    });
}

void Canvas::FillPolygon(const std::vector<Vec2>& points, Rgba colour) {
    if (points.size() < 3) return;
    const Box box = Bounds(points);
    const size_t n = points.size();
    Cover(box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1, colour, [&](float px, float py) {
        bool inside = false;
        float d = 1e30f;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vec2& a = points[i];
            const Vec2& b = points[j];
            // Each crossing of a ray to the right toggles inside; the y test rules out horizontal
            // edges, so the division never sees zero.
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
            d = std::min(d, SegmentDistance(px, py, a, b));
        }
        // Coverage is 0.5 on an edge: 0.3 inside gives 0.8, and 0.3 outside gives 0.2.
        return inside ? Clamp01(0.5f + d) : Clamp01(0.5f - d);
    });
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba colour) {
    FillPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}

Canvas Canvas::Blurred(float sigma) const {
    Canvas out(pixel_w, pixel_h);
    if (sigma <= 0) {
        out.pixels = pixels;
        return out;
    }
    // The kernel reaches three sigma each side: sigma 1.2 gives radius 4 and nine taps.
    int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-0.5f * i * i / (sigma * sigma));
    // Normalising keeps flat areas at their value. Near the border, taps that fall off the canvas
    // are dropped rather than renormalised, so edges fade.
    for (float& k : kernel) k /= sum;

    auto accumulate = [](Rgba& acc, const Rgba& p, float k) {
        acc.r += p.r * k;
        acc.g += p.g * k;
        acc.b += p.b * k;
        acc.a += p.a * k;
    };
    // The horizontal pass writes into rows, and the vertical pass reads rows into out.
    std::vector<Rgba> rows(pixels.size(), Rgba{0, 0, 0, 0});
    for (int y = 0; y < pixel_h; ++y)
        for (int x = 0; x < pixel_w; ++x) {
            Rgba acc{0, 0, 0, 0};
            for (int i = std::max(-radius, -x); i <= std::min(radius, pixel_w - 1 - x); ++i)
                accumulate(acc, pixels[static_cast<size_t>(y) * pixel_w + x + i], kernel[i + radius]);
            rows[static_cast<size_t>(y) * pixel_w + x] = acc;
        }
    for (int y = 0; y < pixel_h; ++y)
        for (int x = 0; x < pixel_w; ++x) {
            Rgba acc{0, 0, 0, 0};
            for (int i = std::max(-radius, -y); i <= std::min(radius, pixel_h - 1 - y); ++i)
                accumulate(acc, rows[static_cast<size_t>(y + i) * pixel_w + x], kernel[i + radius]);
            out.pixels[static_cast<size_t>(y) * pixel_w + x] = acc;
        }
    return out;
}

Canvas Canvas::BoxBlurred(float sigma) const {
    Canvas out(pixel_w, pixel_h);
    out.pixels = pixels;
    if (sigma <= 0 || pixels.empty()) return out;
    // Three boxes of odd widths wl or wl + 2, as many of each as brings their summed variance
    // ((w * w - 1) / 12 apiece) nearest to sigma squared.
    int wl = static_cast<int>(std::floor(std::sqrt(4 * sigma * sigma + 1)));
    if (wl % 2 == 0) --wl;
    wl = std::max(wl, 1);
    const int m =
        static_cast<int>(std::lround((12 * sigma * sigma - 3.0f * wl * wl - 12.0f * wl - 9) / (-4.0f * wl - 4)));
    std::vector<Rgba> line;
    // One pass along a run of n pixels, `stride` apart, starting at `first`; outside is transparent.
    auto pass = [&](size_t first, int n, size_t stride, int radius) {
        // The full width divides even where the run is cut off, so outside counts as transparent.
        const float norm = 1.0f / (2 * radius + 1);
        line.assign(static_cast<size_t>(n), Rgba{0, 0, 0, 0});
        // The run is copied first because results are written back into the same pixels the window
        // still needs.
        for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = out.pixels[first + static_cast<size_t>(i) * stride];
        Rgba sum{0, 0, 0, 0};
        auto add = [&](int i, float sign) {
            if (i < 0 || i >= n) return;
            const Rgba& p = line[static_cast<size_t>(i)];
            sum.r += sign * p.r;
            sum.g += sign * p.g;
            sum.b += sign * p.b;
            sum.a += sign * p.a;
        };
        // Primes the window with [-radius, radius - 1]. Each step adds i + radius before writing
        // and drops i - radius after, so pixel i sees [i - radius, i + radius].
        for (int i = -radius; i < radius; ++i) add(i, 1);
        for (int i = 0; i < n; ++i) {
            add(i + radius, 1);
            Rgba& d = out.pixels[first + static_cast<size_t>(i) * stride];
            d = {std::max(sum.r, 0.0f) * norm, std::max(sum.g, 0.0f) * norm, std::max(sum.b, 0.0f) * norm,
                 std::max(sum.a, 0.0f) * norm};
            add(i - radius, -1);
        }
    };
    for (int k = 0; k < 3; ++k) {
        const int radius = ((k < m ? wl : wl + 2) - 1) / 2;
        if (radius == 0) continue;
        for (int y = 0; y < pixel_h; ++y) pass(static_cast<size_t>(y) * pixel_w, pixel_w, 1, radius);
        for (int x = 0; x < pixel_w; ++x) pass(static_cast<size_t>(x), pixel_h, static_cast<size_t>(pixel_w), radius);
    }
    return out;
}

void Canvas::FadeEdges(float margin) {
    if (margin <= 0) return;
    for (int y = 0; y < pixel_h; ++y)
        for (int x = 0; x < pixel_w; ++x) {
            // This is the distance from the pixel centre to the nearest edge; with margin 4, index
            // 2 gives d = 2.5, t = 0.5 and keep 0.5.
            const float d = std::min(std::min(x, pixel_w - 1 - x), std::min(y, pixel_h - 1 - y)) + 0.5f;
            const float t = std::clamp((d - 0.5f) / margin, 0.0f, 1.0f);
            const float keep = t * t * (3 - 2 * t);
            if (keep >= 1) continue;
            Rgba& p = pixels[static_cast<size_t>(y) * pixel_w + x];
            p.r *= keep;
            p.g *= keep;
            p.b *= keep;
            p.a *= keep;
        }
}

void Canvas::AddUnder(const Canvas& below, float gain) {
    if (below.pixel_w != pixel_w || below.pixel_h != pixel_h) return;
    for (size_t i = 0; i < pixels.size(); ++i) {
        Rgba h = below.pixels[i];
        h.r *= gain;
        h.g *= gain;
        h.b *= gain;
        h.a *= gain;
        // Keep the scaled halo a valid premultiplied colour: no alpha above one.
        if (h.a > 1) {
            h.r /= h.a;
            h.g /= h.a;
            h.b /= h.a;
            h.a = 1;
        }
        Rgba& d = pixels[i];
        // The halo shows only through what is still uncovered here.
        float rest = 1 - d.a;
        d.r += h.r * rest;
        d.g += h.g * rest;
        d.b += h.b * rest;
        d.a += h.a * rest;
    }
}

Image Canvas::ToImage() const {
    Image img(pixel_w, pixel_h);
    auto to8 = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    for (int y = 0; y < pixel_h; ++y)
        for (int x = 0; x < pixel_w; ++x) {
            const Rgba& p = At(x, y);
            uint8_t a = to8(p.a);
            // Pixels whose alpha rounds to 0 stay transparent black; otherwise to8(p.a) is at
            // least 1, so the division below has a nonzero divisor.
            if (a == 0) continue;
            float inv = 1.0f / p.a;
            img.Set(x, y, to8(p.r * inv), to8(p.g * inv), to8(p.b * inv), a);
        }
    return img;
}

} // namespace assetgen
