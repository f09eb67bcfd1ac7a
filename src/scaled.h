// The scaled video layer: a video core that maps the 1020-unit-high drawing space onto the window
// by s = min(width / 1360, height / 1020), and a sprite that does the same for its draws.
#pragma once

#include "vorpane/video.h"

namespace Vorpane {
namespace Video {
namespace Scaled {

class Core;

/// Wraps one sprite of the engine's core, made with that core's NewSprite.
class Sprite : public Base::Sprite {
public:
    Sprite(Core* layer, Base::Sprite* wrapped);
    /// The engine sprite is released by Core::FreeSprite, not here.
    ~Sprite() override;

    int GetWidth() override;
    int GetHeight() override;
    void SetOffset(int dx, int dy) override;
    void SetFlip(bool horizontal, bool vertical) override;
    void SetSmooth(bool smooth) override;
    void SetColor(Base::Color color) override;
    void ResetColor() override;
    void Load(std::string path) override;
    void LoadPart(std::string path, int left, int top, int w, int h) override;
    void LoadMemory(const unsigned char* data, int size) override;
    void LoadPixels(unsigned char* pixels, int w, int h, unsigned char n) override;
    void Draw(int x, int y, float angle, float scale) override;
    void DrawScaled(int x, int y, float angle, float sx, float sy) override;
    void DrawPart(int x, int y, int left, int top, int w, int h, float angle, float scale) override;
    void DrawPartScaled(int x, int y, int left, int top, int w, int h, float angle, float sx, float sy) override;

    Base::Sprite* Wrapped() const { return wrapped; }

private:
    Core* layer;
    Base::Sprite* wrapped;
};

/// Wraps the engine's video core (not owned). Its `settings` are the live video settings.
class Core : public Base::Core {
public:
    /// Takes a copy of the wrapped core's settings.
    explicit Core(Base::Core* wrapped);

    /// Starts the wrapped core with the layer's settings and takes back the size its window
    /// opened at, which may be smaller than asked.
    bool Init() override;
    void Loop() override;
    /// Hands the layer's settings back to the wrapped core first, so a restart uses them.
    void Quit() override;
    void Clear() override;
    std::vector<Base::ScreenSize> GetScreenSizes() override;
    void DrawLine(short x1, short y1, short x2, short y2, Base::Color color, unsigned short width) override;
    void DrawLines(const std::vector<short>& xs, const std::vector<short>& ys, Base::Color color,
                   unsigned short width) override;
    void DrawPolyline(const std::vector<short>& xs, const std::vector<short>& ys, Base::Color color,
                      unsigned short width) override;
    void DrawCircle(short x, short y, unsigned short radius, Base::Color color, unsigned short width) override;
    void DrawRect(short x1, short y1, short x2, short y2, Base::Color color, unsigned short width) override;
    void DrawPolygon(const std::vector<short>& xs, const std::vector<short>& ys, Base::Color color,
                     unsigned short width) override;
    void DrawPoint(short x, short y, Base::Color color) override;
    void DrawFigure(short x, short y, uint32_t sides, float size, Base::Color color, uint32_t width,
                    uint32_t angle) override;
    void DrawMark(short x, short y, float size, uint8_t style) override;
    /// The engine's frame at this layer's "width" by "height", cropped or padded with black.
    unsigned char* ReadScreenPixels() override;
    void KeepEveryFrame(bool every) override;
    void KeepNextFrame() override;
    void SetBlendMode(int mode) override;
    Base::Sprite* NewSprite() override;
    Base::Sprite* LoadSprite(std::string path) override;
    void FreeSprite(Base::Sprite* sprite) override;

    /// The factor from drawing-space units to window pixels, from the settings as they are now.
    double Scale();
    /// A coordinate scaled, truncated toward zero and held to ±32767.
    short ScaleCoord(short v);
    /// A radius scaled, truncated and held to 0 … 65535.
    unsigned short ScaleRadius(unsigned short v);
    /// A sprite position scaled and truncated, held to the int range.
    int ScalePosition(int v);

    Base::Core* Wrapped() const { return wrapped; }

private:
    std::vector<short> ScaleList(const std::vector<short>& list);

    Base::Core* wrapped;
};

} // namespace Scaled
} // namespace Video
} // namespace Vorpane
