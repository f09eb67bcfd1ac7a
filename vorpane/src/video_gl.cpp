// The OpenGL video back end: an SDL2 window with a 2.1 compatibility context, drawn in
// immediate mode in window pixels (origin top-left, y down), and its texture sprites.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "asset_file.h"
#include "display_watch.h"
#include "video_local.h"
#include "vorpane/backends.h"

namespace Vorpane {
namespace Video {
namespace GL {

namespace {

using Base::Color;

constexpr double pi = 3.14159265358979323846;

// Every successful Init of any core takes a new number, so a texture name can be tied to the
// one context that made it, even across several cores in one process.
std::atomic<unsigned> next_generation{1};
// The generation whose context the last Init made current, until that core quits.
std::atomic<unsigned> current_generation{0};

// What a sprite needs to know about the context its texture lives in. Shared, so a sprite
// that outlives its core (freed after the core was deleted) still finds out safely.
struct ContextLink {
    bool running = false;
    unsigned generation = 0;
    int max_texture_size = 0;
};

void SetColor(Color c) {
    glColor4ub(static_cast<GLubyte>(c >> 24), static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8),
               static_cast<GLubyte>(c));
}

// Vertices of thin primitives go through pixel centres, so a line from (x1, y1) to (x2, y2)
// lights exactly the pixels a person would count.
inline void Vertex(float x, float y) { glVertex2f(x + 0.5f, y + 0.5f); }

float LineWidth(unsigned width) { return width == 0 ? 1.0f : static_cast<float>(width); }

// Segments that keep a circle within a quarter pixel of true for its radius.
int CircleSegments(double radius) {
    if (radius <= 1.0) return 8;
    double step = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.25 / radius));
    int n = static_cast<int>(std::ceil(2.0 * pi / step));
    return std::clamp(n, 8, 1024);
}

// One band between the rectangles outer and inner (inner strictly inside outer), as four
// quads that never overlap, so additive blending lights every pixel of it once.
void FrameQuads(float ox0, float oy0, float ox1, float oy1, float ix0, float iy0, float ix1, float iy1) {
    glBegin(GL_QUADS);
    // top and bottom bands span the full width; the sides fill in between
    glVertex2f(ox0, oy0);
    glVertex2f(ox1, oy0);
    glVertex2f(ox1, iy0);
    glVertex2f(ox0, iy0);
    glVertex2f(ox0, iy1);
    glVertex2f(ox1, iy1);
    glVertex2f(ox1, oy1);
    glVertex2f(ox0, oy1);
    glVertex2f(ox0, iy0);
    glVertex2f(ix0, iy0);
    glVertex2f(ix0, iy1);
    glVertex2f(ox0, iy1);
    glVertex2f(ix1, iy0);
    glVertex2f(ox1, iy0);
    glVertex2f(ox1, iy1);
    glVertex2f(ix1, iy1);
    glEnd();
}

// A closed ring of the given width centred on radius r about (cx, cy), as one triangle strip
// (no overlapping joins, unlike a wide line loop).
void Ring(float cx, float cy, double r, double width) {
    double inner = std::max(0.0, r - width / 2.0);
    double outer = r + width / 2.0;
    int n = CircleSegments(outer);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= n; ++i) {
        double a = 2.0 * pi * (i % n) / n;
        double c = std::cos(a), s = std::sin(a);
        glVertex2f(static_cast<float>(cx + outer * c), static_cast<float>(cy + outer * s));
        glVertex2f(static_cast<float>(cx + inner * c), static_cast<float>(cy + inner * s));
    }
    glEnd();
}

void Disc(float cx, float cy, double r) {
    int n = CircleSegments(r);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(cx, cy);
    for (int i = 0; i <= n; ++i) {
        double a = 2.0 * pi * (i % n) / n;
        glVertex2f(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
    }
    glEnd();
}

// A regular figure's corners; the first corner points up at angle 0, and the figure turns
// counter-clockwise on screen as sprites do.
void FigureCorners(short x, short y, uint32_t sides, float size, uint32_t angle, std::vector<float>& out) {
    out.clear();
    double base = static_cast<double>(angle) / 10.0 * pi / 180.0;
    for (uint32_t i = 0; i < sides; ++i) {
        double a = base + 2.0 * pi * i / sides;
        out.push_back(static_cast<float>(x - size * std::sin(a)));
        out.push_back(static_cast<float>(y - size * std::cos(a)));
    }
}

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* surface) : s(surface) {}
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
};

void Report(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Far beyond the largest picture of the game's art: a larger one costs gigabytes to decode.
constexpr int max_picture_side = 4096;

std::string SizeText(long w, long h) { return std::to_string(w) + " x " + std::to_string(h); }

// The size a PNG's header gives, read before anything is decoded; false when the stream does
// not begin as a PNG. The stream is left where it was.
bool HeaderSize(SDL_RWops* stream, long& w, long& h) {
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[24];
    Sint64 at = SDL_RWtell(stream);
    size_t got = SDL_RWread(stream, head, 1, sizeof head);
    SDL_RWseek(stream, at, RW_SEEK_SET);
    if (got != sizeof head || std::memcmp(head, signature, sizeof signature) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto big_endian = [&](int i) {
        return static_cast<long>((static_cast<unsigned long>(head[i]) << 24) | (head[i + 1] << 16) |
                                 (head[i + 2] << 8) | head[i + 3]);
    };
    w = big_endian(16);
    h = big_endian(20);
    return true;
}

bool SizeRefused(long w, long h) { return w > max_picture_side || h > max_picture_side; }

// Decodes a PNG no larger than max_picture_side a side and closes the stream; null with why. The
// game's pictures are all PNG, and only a PNG tells its size before it is decoded: a few bytes of
// another format can ask for gigabytes, so no other decoder is ever given a file.
SDL_Surface* DecodePicture(SDL_RWops* stream, std::string& why) {
    long w = 0, h = 0;
    if (!HeaderSize(stream, w, h)) {
        SDL_RWclose(stream);
        why = "not a PNG picture";
        return nullptr;
    }
    if (SizeRefused(w, h)) {
        SDL_RWclose(stream);
        why = SizeText(w, h) + " pixels is larger than " + SizeText(max_picture_side, max_picture_side);
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadPNG_RW(stream);
    SDL_RWclose(stream);
    if (!surface) why = IMG_GetError();
    return surface;
}

class Sprite : public Base::Sprite {
public:
    explicit Sprite(std::shared_ptr<const ContextLink> link) : link(std::move(link)) {}
    ~Sprite() override { Release(); }

    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    void SetOffset(int dx, int dy) override {
        offset_x = dx;
        offset_y = dy;
    }
    void SetFlip(bool horizontal, bool vertical) override {
        flip_h = horizontal;
        flip_v = vertical;
    }
    void SetSmooth(bool value) override { smooth = value; }
    void SetColor(Color value) override { color = value; }
    void ResetColor() override { color = 0xFFFFFFFFu; }

    void Load(std::string path) override { LoadFile(path, nullptr); }

    void LoadPart(std::string path, int left, int top, int w, int h) override {
        SDL_Rect part{left, top, w, h};
        LoadFile(path, &part);
    }

    void LoadMemory(const unsigned char* data, int size) override {
        Release();
        name.clear();
        failed.clear();
        if (!data || size <= 0) {
            Report("Could not decode a picture from memory: no data");
            return;
        }
        std::string why;
        Surface surface(DecodePicture(SDL_RWFromConstMem(data, size), why));
        if (!surface.s) {
            Report("Could not decode a picture from memory (" + std::to_string(size) + " bytes): " + why);
            return;
        }
        if (!FromSurface(surface.s, nullptr))
            Report("Could not use the picture decoded from memory (" + std::to_string(size) + " bytes)");
    }

    void LoadPixels(unsigned char* pixels, int w, int h, unsigned char n) override {
        Release();
        name.clear();
        failed.clear();
        if (!pixels || w <= 0 || h <= 0 || (n != 3 && n != 4)) {
            Report("Could not take raw pixels: " + std::to_string(w) + " x " + std::to_string(h) + " with " +
                   std::to_string(n) + " bytes a pixel");
            return;
        }
        if (!Upload(pixels, w, h, n == 4 ? GL_RGBA : GL_RGB, 1, 0))
            Report("Could not take raw pixels: " + std::to_string(w) + " x " + std::to_string(h) +
                   " is larger than a texture may be");
    }

    void Draw(int x, int y, float angle, float scale) override {
        DrawPartScaled(x, y, 0, 0, width, height, angle, scale, scale);
    }
    void DrawScaled(int x, int y, float angle, float sx, float sy) override {
        DrawPartScaled(x, y, 0, 0, width, height, angle, sx, sy);
    }
    void DrawPart(int x, int y, int left, int top, int w, int h, float angle, float scale) override {
        DrawPartScaled(x, y, left, top, w, h, angle, scale, scale);
    }

    void DrawPartScaled(int x, int y, int left, int top, int w, int h, float angle, float sx, float sy) override {
        if (!Usable()) return;
        // Only the part that lies on the picture is drawn, where it would have been.
        long cl = std::max<long>(left, 0), ct = std::max<long>(top, 0);
        long cr = std::min<long>(static_cast<long>(left) + w, width);
        long cb = std::min<long>(static_cast<long>(top) + h, height);
        if (cl >= cr || ct >= cb) return;

        double lx0 = (static_cast<double>(offset_x) + (cl - left)) * sx;
        double ly0 = (static_cast<double>(offset_y) + (ct - top)) * sy;
        double lx1 = lx0 + (cr - cl) * static_cast<double>(sx);
        double ly1 = ly0 + (cb - ct) * static_cast<double>(sy);

        float s0 = static_cast<float>(cl) / width, s1 = static_cast<float>(cr) / width;
        float t0 = static_cast<float>(ct) / height, t1 = static_cast<float>(cb) / height;
        if (flip_h) std::swap(s0, s1);
        if (flip_v) std::swap(t0, t1);

        // Counter-clockwise on screen: y grows downwards, so the turn is the mirror of the
        // textbook one.
        double a = static_cast<double>(angle) * pi / 180.0;
        double c = std::cos(a), s = std::sin(a);
        auto corner = [&](double lx, double ly, float u, float v) {
            glTexCoord2f(u, v);
            glVertex2d(x + lx * c + ly * s, y - lx * s + ly * c);
        };

        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (applied_smooth != smooth) {
            GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            applied_smooth = smooth;
        }
        GL::SetColor(color);
        glBegin(GL_QUADS);
        corner(lx0, ly0, s0, t0);
        corner(lx1, ly0, s1, t0);
        corner(lx1, ly1, s1, t1);
        corner(lx0, ly1, s0, t1);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }

private:
    bool Usable() const { return texture != 0 && link->running && link->generation == generation; }

    // The texture goes only while its own context lives: after a restart its name may belong
    // to a new picture.
    void Release() {
        if (texture != 0 && link->running && link->generation == generation) glDeleteTextures(1, &texture);
        texture = 0;
        generation = 0;
        width = 0;
        height = 0;
    }

    void LoadFile(const std::string& path, const SDL_Rect* part) {
        Release();
        name = path;
        std::string why;
        SDL_RWops* file = OpenAssetFile(path, why);
        Surface surface(file ? DecodePicture(file, why) : nullptr);
        if (!surface.s) {
            // A caller may ask one sprite for a missing picture every frame until it exists (the
            // menu's logo): the log hears of it once.
            if (failed != path) Report("Could not load the picture \"" + path + "\": " + why);
            failed = path;
            return;
        }
        failed.clear();
        if (!FromSurface(surface.s, part))
            Report("Could not use the picture \"" + path +
                   "\": " + (part ? "the part lies outside it or it is too large" : "it is too large or unreadable"));
    }

    // Converts to RGBA bytes in memory order and uploads; false leaves the sprite empty.
    bool FromSurface(SDL_Surface* loaded, const SDL_Rect* part) {
        Surface rgba(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
        if (!rgba.s) return false;
        SDL_Rect area{0, 0, rgba.s->w, rgba.s->h};
        if (part) {
            SDL_Rect want = *part;
            if (want.w <= 0 || want.h <= 0 || !SDL_IntersectRect(&want, &area, &area)) return false;
        }
        if (area.w <= 0 || area.h <= 0) return false;
        if (SDL_MUSTLOCK(rgba.s)) SDL_LockSurface(rgba.s);
        const unsigned char* first = static_cast<const unsigned char*>(rgba.s->pixels) +
                                     static_cast<size_t>(area.y) * rgba.s->pitch + static_cast<size_t>(area.x) * 4;
        bool ok = Upload(first, area.w, area.h, GL_RGBA, 4, rgba.s->pitch / 4);
        if (SDL_MUSTLOCK(rgba.s)) SDL_UnlockSurface(rgba.s);
        return ok;
    }

    // Rows top first, so texture coordinate 0 is the top of the picture. Without a running
    // context the size is kept but nothing is uploaded (the sprite draws nothing).
    bool Upload(const unsigned char* data, int w, int h, GLenum format, int alignment, int row_length) {
        if (link->running && (w > link->max_texture_size || h > link->max_texture_size)) return false;
        width = w;
        height = h;
        if (!link->running) return true;

        GLint old_alignment = 4, old_row_length = 0, old_binding = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &old_alignment);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &old_row_length);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &old_binding);

        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        applied_smooth = smooth;
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, format, GL_UNSIGNED_BYTE, data);
        glPixelStorei(GL_UNPACK_ALIGNMENT, old_alignment);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, old_row_length);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old_binding));
        generation = link->generation;
        return true;
    }

    std::shared_ptr<const ContextLink> link;
    GLuint texture = 0;
    unsigned generation = 0; // the context generation that owns texture
    int width = 0;
    int height = 0;
    int offset_x = 0;
    int offset_y = 0;
    bool flip_h = false;
    bool flip_v = false;
    bool smooth = true;
    bool applied_smooth = true;
    Color color = 0xFFFFFFFFu;
    std::string failed; // the missing picture last reported for this sprite
};

class Core : public Base::Core {
public:
    Core() : link(std::make_shared<ContextLink>()) {}

    ~Core() override {
        // At exit SDL may already be gone, or the display with its connection; then there is
        // nothing left to close.
        if (link->running && SDL_WasInit(SDL_INIT_VIDEO) && !Display_Lost()) Quit();
        link->running = false;
    }

    bool Init() override {
        if (link->running) return true;
        int w = SettingInt(settings, "width");
        int h = SettingInt(settings, "height");
        bool fullscreen = SettingInt(settings, "fullscreen") == 1;
        std::string title = SettingText(settings, "title");

        if (w <= 0 || h <= 0 || w > max_side || h > max_side) {
            Report("Could not open a window of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
            return false;
        }
        if (!StartVideoSystem()) {
            Report(std::string("Could not start the video system: ") + SDL_GetError());
            return false;
        }
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

        const int stored_w = w, stored_h = h;
        FitToDisplay(fullscreen, w, h);

        Uint32 flags = SDL_WINDOW_OPENGL | (fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window) {
            Report("Could not open a window of " + std::to_string(w) + " x " + std::to_string(h) +
                   " pixels: " + SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            // A driver that reports an older version (or is told to) refuses a versioned
            // request; a plain legacy context is still a compatibility one.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
            context = SDL_GL_CreateContext(window);
        }
        if (!context) {
            Report(std::string("Could not make an OpenGL 2.1 context: ") + SDL_GetError());
            SDL_DestroyWindow(window);
            window = nullptr;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        Display_Watch_Window(window, fullscreen);
        SDL_GL_SetSwapInterval(0); // refused by some drivers; the frame limiter paces anyway

        SDL_GL_GetDrawableSize(window, &frame_w, &frame_h);
        glViewport(0, 0, frame_w, frame_h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, frame_w, frame_h, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glClearColor(0, 0, 0, 1);

        GLint max_size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
        link->max_texture_size = max_size;
        link->generation = next_generation.fetch_add(1);
        link->running = true;
        current_generation = link->generation;

        MakeFrameTexture();
        frame_shown = false;
        SetBlendMode(1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The size that opened is the one kept: a stored size no display can show would
        // otherwise come back at every start.
        if (w != stored_w || h != stored_h) {
            settings["width"].AssignNumber(w);
            settings["height"].AssignNumber(h);
        }
        return true;
    }

    void Loop() override {
        if (!link->running) return;
        // The front buffer cannot be trusted to read back (it reads black on some servers), so
        // the finished picture is kept in a texture just before it is shown.
        bool keep = keep_every || keep_next;
        keep_next = false;
        frame_shown = false;
        if (keep && frame_texture != 0) {
            GLint old_binding = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &old_binding);
            glBindTexture(GL_TEXTURE_2D, frame_texture);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, frame_w, frame_h);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old_binding));
            frame_shown = true;
        }
        SDL_GL_SwapWindow(window);
    }

    void Quit() override {
        if (!link->running || Display_Lost()) return;
        if (frame_texture != 0) glDeleteTextures(1, &frame_texture);
        frame_texture = 0;
        frame_shown = false;
        link->running = false;
        unsigned mine = link->generation;
        current_generation.compare_exchange_strong(mine, 0);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Clear() override {
        if (!link->running) return;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::vector<Base::ScreenSize> GetScreenSizes() override {
        std::vector<Base::ScreenSize> sizes;
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return sizes;
        int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            if (mode.w <= 0 || mode.h <= 0 || mode.w > 65535 || mode.h > 65535) continue;
            sizes.push_back({static_cast<uint16_t>(mode.w), static_cast<uint16_t>(mode.h)});
        }
        auto larger = [](const Base::ScreenSize& a, const Base::ScreenSize& b) {
            return a.width != b.width ? a.width > b.width : a.height > b.height;
        };
        auto same = [](const Base::ScreenSize& a, const Base::ScreenSize& b) {
            return a.width == b.width && a.height == b.height;
        };
        std::sort(sizes.begin(), sizes.end(), larger);
        sizes.erase(std::unique(sizes.begin(), sizes.end(), same), sizes.end());
        return sizes;
    }

    void DrawLine(short x1, short y1, short x2, short y2, Color color, unsigned short width) override {
        if (!link->running) return;
        GL::SetColor(color);
        glLineWidth(LineWidth(width));
        glBegin(GL_LINES);
        Vertex(x1, y1);
        Vertex(x2, y2);
        glEnd();
    }

    void DrawLines(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                   unsigned short width) override {
        if (!link->running) return;
        size_t n = std::min(xs.size(), ys.size()) & ~static_cast<size_t>(1);
        if (n == 0) return;
        GL::SetColor(color);
        glLineWidth(LineWidth(width));
        glBegin(GL_LINES);
        for (size_t i = 0; i < n; ++i) Vertex(xs[i], ys[i]);
        glEnd();
    }

    void DrawPolyline(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                      unsigned short width) override {
        if (!link->running) return;
        size_t n = std::min(xs.size(), ys.size());
        if (n < 2) return;
        GL::SetColor(color);
        glLineWidth(LineWidth(width));
        glBegin(GL_LINE_STRIP);
        for (size_t i = 0; i < n; ++i) Vertex(xs[i], ys[i]);
        glEnd();
    }

    void DrawCircle(short x, short y, unsigned short radius, Color color, unsigned short width) override {
        if (!link->running || radius == 0) return;
        GL::SetColor(color);
        float cx = x + 0.5f, cy = y + 0.5f;
        if (width == 0) {
            Disc(cx, cy, radius);
        } else if (width == 1) {
            int n = CircleSegments(radius);
            glLineWidth(1.0f);
            glBegin(GL_LINE_LOOP);
            for (int i = 0; i < n; ++i) {
                double a = 2.0 * pi * i / n;
                glVertex2f(static_cast<float>(cx + radius * std::cos(a)),
                           static_cast<float>(cy + radius * std::sin(a)));
            }
            glEnd();
        } else {
            Ring(cx, cy, radius, width);
        }
    }

    void DrawRect(short x1, short y1, short x2, short y2, Color color, unsigned short width) override {
        if (!link->running) return;
        // Both corner pixels belong to the rectangle, filled or outlined.
        float left = std::min(x1, x2), right = std::max(x1, x2) + 1.0f;
        float top = std::min(y1, y2), bottom = std::max(y1, y2) + 1.0f;
        GL::SetColor(color);
        if (width == 0) {
            glRectf(left, top, right, bottom);
            return;
        }
        // The band is centred on the edge pixels, as a line of that width along them would be.
        float grow = (width - 1) / 2.0f;
        float ox0 = left - grow, oy0 = top - grow, ox1 = right + grow, oy1 = bottom + grow;
        float ix0 = ox0 + width, iy0 = oy0 + width, ix1 = ox1 - width, iy1 = oy1 - width;
        if (ix0 >= ix1 || iy0 >= iy1)
            glRectf(ox0, oy0, ox1, oy1);
        else
            FrameQuads(ox0, oy0, ox1, oy1, ix0, iy0, ix1, iy1);
    }

    void DrawPolygon(const std::vector<short>& xs, const std::vector<short>& ys, Color color,
                     unsigned short width) override {
        if (!link->running) return;
        size_t n = std::min(xs.size(), ys.size());
        if (n < 2 || (width == 0 && n < 3)) return;
        GL::SetColor(color);
        if (width == 0) {
            glBegin(GL_TRIANGLE_FAN);
        } else {
            glLineWidth(width);
            glBegin(GL_LINE_LOOP);
        }
        for (size_t i = 0; i < n; ++i) Vertex(xs[i], ys[i]);
        glEnd();
    }

    void DrawPoint(short x, short y, Color color) override {
        if (!link->running) return;
        GL::SetColor(color);
        glPointSize(1.0f);
        glBegin(GL_POINTS);
        Vertex(x, y);
        glEnd();
    }

    void DrawFigure(short x, short y, uint32_t sides, float size, Color color, uint32_t width,
                    uint32_t angle) override {
        if (!link->running || sides < 3 || !(size > 0) || !std::isfinite(size)) return;
        sides = std::min<uint32_t>(sides, 4096);
        FigureCorners(x, y, sides, size, angle, corners);
        GL::SetColor(color);
        if (width == 0) {
            glBegin(GL_TRIANGLE_FAN);
        } else {
            glLineWidth(static_cast<float>(std::min<uint32_t>(width, 65535)));
            glBegin(GL_LINE_LOOP);
        }
        for (size_t i = 0; i < corners.size(); i += 2) Vertex(corners[i], corners[i + 1]);
        glEnd();
    }

    void DrawMark(short x, short y, float size, uint8_t style) override {
        if (!link->running || !std::isfinite(size)) return;
        // Pixel by pixel: a line that starts on a pixel centre may or may not light that
        // pixel depending on the driver, and a mark must be symmetric about its centre.
        int s = static_cast<int>(std::min(std::fabs(size), 4096.0f));
        GL::SetColor(0xFFFFFFFFu);
        glPointSize(1.0f);
        glBegin(GL_POINTS);
        Vertex(x, y);
        for (int i = 1; i <= s; ++i) {
            if (style == 0) {
                Vertex(x - i, y);
                Vertex(x + i, y);
                Vertex(x, y - i);
                Vertex(x, y + i);
            } else {
                Vertex(x - i, y - i);
                Vertex(x + i, y + i);
                Vertex(x - i, y + i);
                Vertex(x + i, y - i);
            }
        }
        glEnd();
    }

    unsigned char* ReadScreenPixels() override {
        if (!link->running || !frame_shown || frame_texture == 0) return nullptr;
        int w = SettingInt(settings, "width");
        int h = SettingInt(settings, "height");
        if (w <= 0 || h <= 0 || w > max_side || h > max_side) return nullptr;
        size_t row = static_cast<size_t>(w) * 3;
        unsigned char* out = new (std::nothrow) unsigned char[row * h];
        if (!out) return nullptr;
        std::memset(out, 0, row * h);

        readback.resize(static_cast<size_t>(frame_w) * frame_h * 3);
        GLint old_alignment = 4, old_binding = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &old_alignment);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &old_binding);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, frame_texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, readback.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old_binding));
        glPixelStorei(GL_PACK_ALIGNMENT, old_alignment);

        // GL keeps the bottom row first; callers get the top row first.
        int cw = std::min(w, frame_w), ch = std::min(h, frame_h);
        for (int y = 0; y < ch; ++y)
            std::memcpy(out + y * row, readback.data() + static_cast<size_t>(frame_h - 1 - y) * frame_w * 3,
                        static_cast<size_t>(cw) * 3);
        return out;
    }

    void KeepEveryFrame(bool every) override { keep_every = every; }
    void KeepNextFrame() override { keep_next = true; }

    void SetBlendMode(int mode) override {
        if (!link->running) return;
        if (mode == 1) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else if (mode == 2) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
    }

    Base::Sprite* NewSprite() override { return new Sprite(link); }

    Base::Sprite* LoadSprite(std::string path) override {
        Base::Sprite* sprite = NewSprite();
        sprite->Load(path);
        return sprite;
    }

    void FreeSprite(Base::Sprite* sprite) override { delete sprite; }

private:
    static constexpr int max_side = Base::max_window_side;

    // An X server with no other client resets when the last one leaves (a virtual server
    // after our own Quit); a connection made during the reset fails and SDL quietly falls
    // back to a driver without a visible window. Such a fallback is retried for a moment.
    // Without any display that fallback would run the game unseen until killed: an invisible
    // driver is taken only when SDL_VIDEODRIVER asks for it.
    static bool StartVideoSystem() {
        const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
        bool display = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
        bool ours = SDL_WasInit(SDL_INIT_VIDEO) == 0; // else the driver is someone else's choice
        for (int attempt = 0;; ++attempt) {
            Display_Watch_Begin();
            bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
            bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
            if (started && !invisible) Display_Watch_Begin();
            if (started && (!invisible || !ours || (wanted && *wanted))) return true;
            if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
            // The display was there a moment ago: it was lost, not missing.
            if (Display_Watch_Broken()) Display_End();
            if (!started) return false;
            if (!display || attempt == 20) {
                SDL_SetError(display ? "the display cannot be reached"
                                     : "no display (DISPLAY and WAYLAND_DISPLAY are not set)");
                return false;
            }
            SDL_Delay(25);
        }
    }

    // A window larger than the display cannot be seen whole, and its every frame costs what a
    // picture of that size does: it is made as large as the display offers, said once a run.
    static void FitToDisplay(bool fullscreen, int& w, int& h) {
        SDL_Rect bounds{0, 0, 0, 0};
        if (fullscreen) {
            for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
                SDL_DisplayMode mode;
                if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
                bounds.w = std::max(bounds.w, mode.w);
                bounds.h = std::max(bounds.h, mode.h);
            }
        } else if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
            SDL_DisplayMode desktop;
            if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
                bounds.w = desktop.w;
                bounds.h = desktop.h;
            }
        }
        // A display that tells nothing is not judged.
        if (bounds.w <= 0 || bounds.h <= 0 || (w <= bounds.w && h <= bounds.h)) return;
        const int fit_w = std::min(w, bounds.w), fit_h = std::min(h, bounds.h);
        static std::string told;
        std::string line = "The window of " + SizeText(w, h) + " pixels is larger than the display" +
                           (fullscreen ? " offers" : "'s usable area") + " (" + SizeText(bounds.w, bounds.h) +
                           "): opening it at " + SizeText(fit_w, fit_h);
        if (line != told) Report(line);
        told = line;
        w = fit_w;
        h = fit_h;
    }

    void MakeFrameTexture() {
        GLint old_binding = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &old_binding);
        frame_texture = 0;
        if (frame_w <= 0 || frame_h <= 0 || frame_w > link->max_texture_size || frame_h > link->max_texture_size)
            return;
        glGenTextures(1, &frame_texture);
        glBindTexture(GL_TEXTURE_2D, frame_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame_w, frame_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(old_binding));
    }

    std::shared_ptr<ContextLink> link;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int frame_w = 0; // the drawable's size, fixed while the window is open
    int frame_h = 0;
    GLuint frame_texture = 0;
    bool frame_shown = false; // the last Loop since Init put its picture into frame_texture
    bool keep_every = true;   // kept across restarts, as the caller set it
    bool keep_next = false;
    std::vector<unsigned char> readback;
    std::vector<float> corners;
};

} // namespace
} // namespace GL
} // namespace Video

namespace Backends {

Video::Base::Core* NewOpenGLVideo() { return new Video::GL::Core; }

unsigned OpenGLContextId() { return Video::GL::current_generation; }

void SetDisplayLostHandler(void (*handler)()) { Video::GL::Display_Lost_Handler(handler); }

void EndAsDisplayLost() { Video::GL::Display_End(); }

} // namespace Backends
} // namespace Vorpane
