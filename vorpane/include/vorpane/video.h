// The video core and its sprites. Coordinates are window pixels, origin top-left, y down.
// Included by every drawing unit; the OpenGL back end lives behind it in vorpane/src.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorpane/core.h"
#include "vorpane/export.h"

namespace Vorpane {
namespace Video {
namespace Base {

/// 0xRRGGBBAA: alpha in the lowest byte.
typedef uint32_t Color;

struct ScreenSize {
    uint16_t width;
    uint16_t height;
};

class VORPANE_API Sprite {
public:
    virtual ~Sprite();

    /// Picture size in image pixels; 0 for an empty sprite.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    /// Corner of the picture relative to the drawing point, in image pixels (scaled with the picture).
    virtual void SetOffset(int dx, int dy) = 0;
    /// Mirrors later draws about the picture's own axes.
    virtual void SetFlip(bool horizontal, bool vertical) = 0;
    /// Smooth (true, the default) or nearest-pixel sampling when scaled.
    virtual void SetSmooth(bool smooth) = 0;
    /// Tints later draws; the alpha is the translucency.
    virtual void SetColor(Color color) = 0;
    /// Back to an untinted, opaque picture.
    virtual void ResetColor() = 0;
    /// Replaces the picture with an image file; a missing or broken file leaves an empty sprite.
    /// A missing file asked for again by the same sprite is not reported again.
    virtual void Load(std::string path) = 0;
    /// As Load, keeping only the rectangle (left, top, w, h) of the file's picture.
    virtual void LoadPart(std::string path, int left, int top, int w, int h) = 0;
    /// Replaces the picture with an image file held in memory (PNG and the like).
    virtual void LoadMemory(const unsigned char* data, int size) = 0;
    /// Replaces the picture with raw pixels: n = 3 (RGB) or 4 (RGBA) bytes each, rows as
    /// ReadScreenPixels gives them; the picture comes out upright. The caller keeps the buffer.
    virtual void LoadPixels(unsigned char* pixels, int w, int h, unsigned char n) = 0;
    /// Draws with the corner at (x, y) plus the offset, turned by angle degrees counter-clockwise
    /// on screen about (x, y), scaled by scale.
    virtual void Draw(int x, int y, float angle, float scale) = 0;
    virtual void DrawScaled(int x, int y, float angle, float sx, float sy) = 0;
    /// Draws the image rectangle (left, top, w, h) as Draw draws the whole picture.
    virtual void DrawPart(int x, int y, int left, int top, int w, int h, float angle, float scale) = 0;
    virtual void DrawPartScaled(int x, int y, int left, int top, int w, int h, float angle, float sx, float sy) = 0;

    bool operator<(const Sprite& other) const { return name < other.name; }
    bool operator==(const Sprite& other) const { return name == other.name; }
    bool operator<(const std::string& other) const { return name < other; }

    /// The path the picture came from, or empty.
    std::string name;
};

/// The longest side, in pixels, of a window the OpenGL core opens.
constexpr int max_window_side = 16384;

/// The video core. Settings read by Init: "width", "height", "fullscreen" (1 or 0), "title".
class VORPANE_API Core : public Vorpane::Core {
public:
    /// Empties the current target to opaque black.
    virtual void Clear() = 0;
    /// The full-screen sizes the display offers, largest first.
    virtual std::vector<ScreenSize> GetScreenSizes() = 0;
    virtual void DrawLine(short x1, short y1, short x2, short y2, Color color, unsigned short width) = 0;
    /// Segments (xs[0], ys[0])-(xs[1], ys[1]), (xs[2], ys[2])-(xs[3], ys[3]) ...; points are paired up to
    /// the shorter list, and an odd last point is left out.
    virtual void DrawLines(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                           unsigned short width) = 0;
    /// One open line through every point, paired as DrawLines pairs them.
    virtual void DrawPolyline(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                              unsigned short width) = 0;
    /// An outline of the given width; width 0 fills the disc.
    virtual void DrawCircle(short x, short y, unsigned short radius, Color color, unsigned short width) = 0;
    /// Corners (x1, y1) and (x2, y2); width 0 fills.
    virtual void DrawRect(short x1, short y1, short x2, short y2, Color color, unsigned short width) = 0;
    /// A closed outline through every point; width 0 fills it (convex shapes).
    virtual void DrawPolygon(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                             unsigned short width) = 0;
    /// One pixel.
    virtual void DrawPoint(short x, short y, Color color) = 0;
    /// A regular figure of `sides` corners (3 or more) and radius size, turned by `angle` tenths
    /// of a degree, outlined `width` wide (0 fills).
    virtual void DrawFigure(short x, short y, uint32_t sides, float size, Color color, uint32_t width,
                            uint32_t angle) = 0;
    /// A small cross of half-length size: style 0 upright (+), any other diagonal (x); one pixel wide, white.
    virtual void DrawMark(short x, short y, float size, uint8_t style) = 0;
    /// A copy of the frame the last Loop kept, settings "width" by "height" pixels, 3 bytes (RGB)
    /// each, in the row order that Sprite::LoadPixels takes back upright; new[]-allocated, the
    /// caller delete[]s it. Null when there is no frame or the last Loop kept none.
    virtual unsigned char* ReadScreenPixels() = 0;
    /// Whether every Loop keeps its finished frame for ReadScreenPixels (true, the default) or
    /// only a Loop announced by KeepNextFrame: keeping a frame costs a whole-frame copy.
    virtual void KeepEveryFrame(bool every) = 0;
    /// The next Loop keeps its finished frame for ReadScreenPixels.
    virtual void KeepNextFrame() = 0;
    /// 1: translucent fills and pictures (alpha blending); 2: line art (additive).
    virtual void SetBlendMode(int mode) = 0;
    /// An empty sprite, owned by the caller until FreeSprite.
    virtual Sprite* NewSprite() = 0;
    /// A sprite with the picture of an image file; never null (a missing file gives an empty sprite).
    virtual Sprite* LoadSprite(std::string path) = 0;
    /// Releases a sprite made by this core; null is ignored.
    virtual void FreeSprite(Sprite* sprite) = 0;
};

} // namespace Base
} // namespace Video
} // namespace Vorpane
