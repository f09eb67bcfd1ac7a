// The scaled video layer. The factor is worked out afresh for every value, so a change of the
// window size in the settings takes effect with the next value drawn.
#include "scaled.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "game/util.h"

namespace Vorpane {
namespace Video {
namespace Scaled {

namespace {

double Clamped(double v, double lo, double hi) {
    if (std::isnan(v)) return 0;
    return std::min(std::max(std::trunc(v), lo), hi);
}

} // namespace

Sprite::Sprite(Core* layer_, Base::Sprite* wrapped_) : layer(layer_), wrapped(wrapped_) {}
Sprite::~Sprite() = default;

int Sprite::GetWidth() { return wrapped->GetWidth(); }
int Sprite::GetHeight() { return wrapped->GetHeight(); }
void Sprite::SetOffset(int dx, int dy) { wrapped->SetOffset(dx, dy); }
void Sprite::SetFlip(bool horizontal, bool vertical) { wrapped->SetFlip(horizontal, vertical); }
void Sprite::SetSmooth(bool smooth) { wrapped->SetSmooth(smooth); }
void Sprite::SetColor(Base::Color color) { wrapped->SetColor(color); }
void Sprite::ResetColor() { wrapped->ResetColor(); }
void Sprite::Load(std::string path) { wrapped->Load(path); }
void Sprite::LoadPart(std::string path, int left, int top, int w, int h) { wrapped->LoadPart(path, left, top, w, h); }
void Sprite::LoadMemory(const unsigned char* data, int size) { wrapped->LoadMemory(data, size); }
void Sprite::LoadPixels(unsigned char* pixels, int w, int h, unsigned char n) { wrapped->LoadPixels(pixels, w, h, n); }

void Sprite::Draw(int x, int y, float angle, float scale) {
    float s = static_cast<float>(layer->Scale());
    wrapped->Draw(layer->ScalePosition(x), layer->ScalePosition(y), angle, s * scale);
}

void Sprite::DrawScaled(int x, int y, float angle, float sx, float sy) {
    float s = static_cast<float>(layer->Scale());
    wrapped->DrawScaled(layer->ScalePosition(x), layer->ScalePosition(y), angle, s * sx, s * sy);
}

void Sprite::DrawPart(int x, int y, int left, int top, int w, int h, float angle, float scale) {
    float s = static_cast<float>(layer->Scale());
    wrapped->DrawPart(layer->ScalePosition(x), layer->ScalePosition(y), left, top, w, h, angle, s * scale);
}

void Sprite::DrawPartScaled(int x, int y, int left, int top, int w, int h, float angle, float sx, float sy) {
    float s = static_cast<float>(layer->Scale());
    wrapped->DrawPartScaled(layer->ScalePosition(x), layer->ScalePosition(y), left, top, w, h, angle, s * sx, s * sy);
}

Core::Core(Base::Core* wrapped_) : wrapped(wrapped_) { settings = wrapped->settings; }

double Core::Scale() {
    auto w = settings.find("width");
    auto h = settings.find("height");
    double W = w == settings.end() ? 0 : w->second.ToNumber();
    double H = h == settings.end() ? 0 : h->second.ToNumber();
    double s = std::min(W / 1360.0, H / 1020.0);
    return std::isfinite(s) ? s : 0;
}

short Core::ScaleCoord(short v) { return static_cast<short>(Clamped(v * Scale(), -32767, 32767)); }

unsigned short Core::ScaleRadius(unsigned short v) {
    return static_cast<unsigned short>(Clamped(v * Scale(), 0, 65535));
}

int Core::ScalePosition(int v) { return static_cast<int>(Clamped(v * Scale(), INT_MIN, INT_MAX)); }

std::vector<short> Core::ScaleList(const std::vector<short>& list) {
    // Each list is scaled over its own length: a caller that passes lists of different
    // lengths gets no read or write past either, and the engine pairs up to the shorter.
    std::vector<short> scaled(list.size());
    for (size_t i = 0; i < list.size(); ++i) scaled[i] = ScaleCoord(list[i]);
    return scaled;
}

bool Core::Init() {
    wrapped->settings = settings;
    if (!wrapped->Init()) return false;
    // The wrapped core may open the window smaller than asked (no larger than the display):
    // drawing scales to the window as it opened.
    for (const char* key : {"width", "height"}) {
        auto opened = wrapped->settings.find(key);
        if (opened != wrapped->settings.end()) settings[key] = opened->second;
    }
    return true;
}
void Core::Loop() { wrapped->Loop(); }

void Core::Quit() {
    wrapped->settings = settings;
    wrapped->Quit();
}

void Core::Clear() { wrapped->Clear(); }
std::vector<Base::ScreenSize> Core::GetScreenSizes() { return wrapped->GetScreenSizes(); }

void Core::DrawLine(short x1, short y1, short x2, short y2, Base::Color color, unsigned short width) {
    wrapped->DrawLine(ScaleCoord(x1), ScaleCoord(y1), ScaleCoord(x2), ScaleCoord(y2), color, width);
}

void Core::DrawLines(const std::vector<short>& xs, const std::vector<short>& ys, Base::Color color,
                     unsigned short width) {
    wrapped->DrawLines(ScaleList(xs), ScaleList(ys), color, width);
}

void Core::DrawPolyline(const std::vector<short>& xs, const std::vector<short>& ys, Base::Color color,
                        unsigned short width) {
    wrapped->DrawPolyline(ScaleList(xs), ScaleList(ys), color, width);
}

void Core::DrawCircle(short x, short y, unsigned short radius, Base::Color color, unsigned short width) {
    wrapped->DrawCircle(ScaleCoord(x), ScaleCoord(y), ScaleRadius(radius), color, width);
}

void Core::DrawRect(short x1, short y1, short x2, short y2, Base::Color color, unsigned short width) {
    wrapped->DrawRect(ScaleCoord(x1), ScaleCoord(y1), ScaleCoord(x2), ScaleCoord(y2), color, width);
}

void Core::DrawPolygon(const std::vector<short>& xs, const std::vector<short>& ys, Base::Color color,
                       unsigned short width) {
    wrapped->DrawPolygon(ScaleList(xs), ScaleList(ys), color, width);
}

void Core::DrawPoint(short x, short y, Base::Color color) { wrapped->DrawPoint(ScaleCoord(x), ScaleCoord(y), color); }

void Core::DrawFigure(short x, short y, uint32_t sides, float size, Base::Color color, uint32_t width, uint32_t angle) {
    wrapped->DrawFigure(ScaleCoord(x), ScaleCoord(y), sides, static_cast<float>(Scale()) * size, color, width, angle);
}

void Core::DrawMark(short x, short y, float size, uint8_t style) {
    wrapped->DrawMark(ScaleCoord(x), ScaleCoord(y), static_cast<float>(Scale()) * size, style);
}

unsigned char* Core::ReadScreenPixels() {
    unsigned char* pixels = wrapped->ReadScreenPixels();
    if (!pixels) return nullptr;
    // The engine's frame has the size of its own settings, and callers take the frame to have
    // the size of these; the two differ from a change of the size in the preferences until the
    // video restart that applies it. The frame is handed on at this layer's size, cropped or
    // padded with black, so that it is always read and loaded at one size.
    int w = to_int(wrapped->settings["width"].ToNumber()), h = to_int(wrapped->settings["height"].ToNumber());
    int W = to_int(settings["width"].ToNumber()), H = to_int(settings["height"].ToNumber());
    if (w == W && h == H) return pixels;
    unsigned char* out = nullptr;
    if (W > 0 && H > 0 && W <= 65535 && H <= 65535) out = new (std::nothrow) unsigned char[size_t(W) * H * 3]();
    if (out && w > 0 && h > 0) {
        size_t row = size_t(std::min(w, W)) * 3;
        for (int y = 0; y < std::min(h, H); ++y) std::memcpy(out + size_t(y) * W * 3, pixels + size_t(y) * w * 3, row);
    }
    delete[] pixels;
    return out;
}
void Core::KeepEveryFrame(bool every) { wrapped->KeepEveryFrame(every); }
void Core::KeepNextFrame() { wrapped->KeepNextFrame(); }
void Core::SetBlendMode(int mode) { wrapped->SetBlendMode(mode); }

Base::Sprite* Core::NewSprite() { return new Sprite(this, wrapped->NewSprite()); }

Base::Sprite* Core::LoadSprite(std::string path) {
    // The wrapper loads through its own engine sprite; the engine's LoadSprite would make a second one.
    Base::Sprite* sprite = NewSprite();
    sprite->Load(path);
    return sprite;
}

void Core::FreeSprite(Base::Sprite* sprite) {
    if (!sprite) return;
    Sprite* wrapper = static_cast<Sprite*>(sprite);
    wrapped->FreeSprite(wrapper->Wrapped());
    delete wrapper;
}

} // namespace Scaled
} // namespace Video
} // namespace Vorpane
