// The null video back end: opens nothing and draws nothing, for tests and headless runs.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "video_local.h"
#include "vorpane/backends.h"

namespace Vorpane {
namespace Video {
namespace Null {

namespace {

using Base::Color;

// Keeps the name it was loaded under, so code that files sprites by name behaves as with
// real pictures; the picture itself is always empty.
class Sprite : public Base::Sprite {
public:
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void SetOffset(int, int) override {}
    void SetFlip(bool, bool) override {}
    void SetSmooth(bool) override {}
    void SetColor(Color) override {}
    void ResetColor() override {}
    void Load(std::string path) override { name = path; }
    void LoadPart(std::string path, int, int, int, int) override { name = path; }
    void LoadMemory(const unsigned char*, int) override { name.clear(); }
    void LoadPixels(unsigned char*, int, int, unsigned char) override { name.clear(); }
    void Draw(int, int, float, float) override {}
    void DrawScaled(int, int, float, float, float) override {}
    void DrawPart(int, int, int, int, int, int, float, float) override {}
    void DrawPartScaled(int, int, int, int, int, int, float, float, float) override {}
};

class Core : public Base::Core {
public:
    bool Init() override { return true; }
    void Loop() override {}
    void Quit() override {}
    void Clear() override {}
    std::vector<Base::ScreenSize> GetScreenSizes() override { return {}; }
    void DrawLine(short, short, short, short, Color, unsigned short) override {}
    void DrawLines(const std::vector<short>&, const std::vector<short>&, Color, unsigned short) override {}
    void DrawPolyline(const std::vector<short>&, const std::vector<short>&, Color, unsigned short) override {}
    void DrawCircle(short, short, unsigned short, Color, unsigned short) override {}
    void DrawRect(short, short, short, short, Color, unsigned short) override {}
    void DrawPolygon(const std::vector<short>&, const std::vector<short>&, Color, unsigned short) override {}
    void DrawPoint(short, short, Color) override {}
    void DrawFigure(short, short, uint32_t, float, Color, uint32_t, uint32_t) override {}
    void DrawMark(short, short, float, uint8_t) override {}

    unsigned char* ReadScreenPixels() override {
        int w = SettingInt(settings, "width");
        int h = SettingInt(settings, "height");
        if (w <= 0 || h <= 0 || w > max_side || h > max_side) return nullptr;
        size_t size = static_cast<size_t>(w) * h * 3;
        unsigned char* pixels = new (std::nothrow) unsigned char[size];
        if (pixels) std::memset(pixels, 0, size);
        return pixels;
    }

    void KeepEveryFrame(bool) override {}
    void KeepNextFrame() override {}
    void SetBlendMode(int) override {}
    Base::Sprite* NewSprite() override { return new Sprite; }
    Base::Sprite* LoadSprite(std::string path) override {
        Base::Sprite* sprite = new Sprite;
        sprite->Load(path);
        return sprite;
    }
    void FreeSprite(Base::Sprite* sprite) override { delete sprite; }

private:
    // No real window is larger; beyond it a black frame would only be a wasted allocation.
    static constexpr int max_side = 16384;
};

} // namespace
} // namespace Null
} // namespace Video

namespace Backends {

Video::Base::Core* NewNullVideo() { return new Video::Null::Core; }

} // namespace Backends
} // namespace Vorpane
