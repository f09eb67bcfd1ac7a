// The starfield: layers of single-pixel stars whose brightness follows gradient noise, drawn
// every frame as points with a slow twinkle and, past the first third, a touch of parallax.
#include "game/stars.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/gl_state.h"
#include "game/stars_local.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

std::vector<StarLayer> star_layers;
uint32_t star_frame = 0;
// Reused from frame to frame so that drawing allocates nothing once the field is built.
StarFrame frame_points;

void Render(const StarFrame& frame) {
    GL_Untextured();
    glPointSize(1.0f);
    glBegin(GL_POINTS);
    for (const StarFrame::Point& p : frame.points) {
        glColor4ub(255, 255, 255, p.alpha);
        glVertex2f(p.x, p.y);
    }
    glEnd();
}

// A design-unit position in window pixels, truncated and held to the int range.
int Window_Pixel(int v, double s) {
    double p = std::trunc(v * s);
    if (std::isnan(p)) return 0;
    return static_cast<int>(std::min(std::max(p, static_cast<double>(INT_MIN)), static_cast<double>(INT_MAX)));
}

// A gradient component in [-1, 1).
float RandomComponent() { return static_cast<float>((game_rand() % 2048) - 1024) / 1024.0f; }

// Where a coordinate falls on the lattice: the cell on either side and the offsets from each.
struct LatticeAxis {
    int b0, b1;
    float r0, r1;
};

LatticeAxis Locate(float value) {
    float t = value + 4096.0f;
    // A non-finite point has no cell; it reads as the lattice origin rather than as garbage.
    if (!std::isfinite(t)) t = 4096.0f;
    float whole = std::trunc(t);
    // The cell is the whole part modulo the lattice, as the low bits of a two's-complement int
    // would give it; taken from the float so that a far-away point cannot overflow an int.
    float cell = std::fmod(whole, static_cast<float>(Perlin::B));
    if (cell < 0) cell += static_cast<float>(Perlin::B);
    LatticeAxis a;
    a.b0 = static_cast<int>(cell);
    a.b1 = (a.b0 + 1) & (Perlin::B - 1);
    a.r0 = t - whole;
    a.r1 = a.r0 - 1.0f;
    return a;
}

// The hashed indices of the four lattice corners around a point in x and y.
struct Corners {
    int b00, b10, b01, b11;
};

Corners Hash_Corners(const int* perm, const LatticeAxis& ax, const LatticeAxis& ay) {
    int i = perm[ax.b0];
    int j = perm[ax.b1];
    return {perm[i + ay.b0], perm[j + ay.b0], perm[i + ay.b1], perm[j + ay.b1]};
}

float SCurve(float t) { return t * t * (3.0f - 2.0f * t); }

float Lerp(float s, float u, float w) { return u + s * (w - u); }

} // namespace

Perlin::Perlin(int octaves_, float frequency_, float amplitude_, int seed_)
    : octaves(octaves_), frequency(frequency_), amplitude(amplitude_), seed(seed_), needsInit(true) {}

// The tables are built at the first sample, from the noise's own seed: the game's generator is
// re-seeded then, so everything drawn after the starfield follows from that seed.
void Perlin::ensureInit() {
    if (!needsInit) return;
    needsInit = false;
    game_srand(static_cast<unsigned int>(seed));
    init();
}

void Perlin::init() {
    // The draws come in this exact order; the stars that follow depend on where it leaves the
    // generator.
    for (int i = 0; i < B; ++i) {
        perm[i] = i;
        grad1[i] = RandomComponent();
        for (int k = 0; k < 2; ++k) grad2[i][k] = RandomComponent();
        normalize2(grad2[i]);
        for (int k = 0; k < 3; ++k) grad3[i][k] = RandomComponent();
        normalize3(grad3[i]);
    }
    for (int i = B - 1; i > 0; --i) {
        int j = game_rand() % B;
        std::swap(perm[i], perm[j]);
    }
    // The second half repeats the first, so that perm[i + b] needs no wrap.
    for (int i = 0; i < B + 2; ++i) {
        perm[B + i] = perm[i];
        grad1[B + i] = grad1[i];
        for (int k = 0; k < 2; ++k) grad2[B + i][k] = grad2[i][k];
        for (int k = 0; k < 3; ++k) grad3[B + i][k] = grad3[i][k];
    }
}

void Perlin::normalize2(float* v) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length == 0) return;
    v[0] /= length;
    v[1] /= length;
}

void Perlin::normalize3(float* v) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

float Perlin::noise1(float x) {
    ensureInit();
    LatticeAxis ax = Locate(x);
    float sx = SCurve(ax.r0);
    float u = ax.r0 * grad1[perm[ax.b0]];
    float w = ax.r1 * grad1[perm[ax.b1]];
    return Lerp(sx, u, w);
}

float Perlin::noise2(float* v) {
    ensureInit();
    LatticeAxis ax = Locate(v[0]);
    LatticeAxis ay = Locate(v[1]);
    const Corners c = Hash_Corners(perm, ax, ay);
    const int b00 = c.b00, b10 = c.b10, b01 = c.b01, b11 = c.b11;
    float sx = SCurve(ax.r0);
    float sy = SCurve(ay.r0);
    auto at = [this](int g, float p, float q) { return grad2[g][0] * p + grad2[g][1] * q; };
    float a = Lerp(sx, at(b00, ax.r0, ay.r0), at(b10, ax.r1, ay.r0));
    float b = Lerp(sx, at(b01, ax.r0, ay.r1), at(b11, ax.r1, ay.r1));
    return Lerp(sy, a, b);
}

float Perlin::noise3(float* v) {
    ensureInit();
    LatticeAxis ax = Locate(v[0]);
    LatticeAxis ay = Locate(v[1]);
    LatticeAxis az = Locate(v[2]);
    const Corners c = Hash_Corners(perm, ax, ay);
    const int b00 = c.b00, b10 = c.b10, b01 = c.b01, b11 = c.b11;
    float sx = SCurve(ax.r0);
    float sy = SCurve(ay.r0);
    float sz = SCurve(az.r0);
    auto at = [this](int g, float p, float q, float r) { return grad3[g][0] * p + grad3[g][1] * q + grad3[g][2] * r; };
    float a = Lerp(sx, at(b00 + az.b0, ax.r0, ay.r0, az.r0), at(b10 + az.b0, ax.r1, ay.r0, az.r0));
    float b = Lerp(sx, at(b01 + az.b0, ax.r0, ay.r1, az.r0), at(b11 + az.b0, ax.r1, ay.r1, az.r0));
    float near_face = Lerp(sy, a, b);
    a = Lerp(sx, at(b00 + az.b1, ax.r0, ay.r0, az.r1), at(b10 + az.b1, ax.r1, ay.r0, az.r1));
    b = Lerp(sx, at(b01 + az.b1, ax.r0, ay.r1, az.r1), at(b11 + az.b1, ax.r1, ay.r1, az.r1));
    float far_face = Lerp(sy, a, b);
    return Lerp(sz, near_face, far_face);
}

float Perlin::perlin_noise_2D(float* v) {
    v[0] *= frequency;
    v[1] *= frequency;
    float amp = amplitude;
    float sum = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += noise2(v) * amp;
        v[0] *= 2;
        v[1] *= 2;
        amp *= 0.5f;
    }
    return sum;
}

const std::vector<StarLayer>& Stars_Layers() { return star_layers; }

uint32_t Stars_Frame() { return star_frame; }

void Stars_Init() {
    Stars_Quit();

    Vorpane::Config::Base::Section& settings = game.videoCore->settings;
    double w = settings["width"].ToNumber();
    double h = settings["height"].ToNumber();
    STAR_COUNT = to_int(w * h * 0.001);

    int wi = to_int(w);
    int hi = to_int(h);
    // A window without pixels has nowhere to put a star.
    if (TEX_COUNT > 0 && wi > 0 && hi > 0) {
        int per_texture = STAR_COUNT / TEX_COUNT;
        // Where each pixel's star sits in its layer: a pixel hit twice keeps the later star.
        std::unordered_map<size_t, size_t> at;

        for (int t = 0; t < TEX_COUNT; ++t) {
            StarLayer layer;
            std::unique_ptr<Perlin> noise(new Perlin(16, 8.0f, 0.5f, game_rand()));
            at.clear();
            for (int k = 0; k < per_texture; ++k) {
                // In double: the pixel count times a draw overflows 32 bits on any real window.
                double index = std::trunc((w * h - 1) * game_rand() / GAME_RAND_MAX);
                size_t p = static_cast<size_t>(index);
                size_t cx = p % static_cast<size_t>(wi);
                size_t cy = (p - cx) / static_cast<size_t>(wi);
                float point[2] = {static_cast<float>(cx / w), static_cast<float>(cy / h)};
                float value = noise->perlin_noise_2D(point);
                Star star{static_cast<int32_t>(cx), static_cast<int32_t>(cy),
                          static_cast<uint8_t>(to_short((value + 0.5) * 64 + 64) & 0xff)};
                auto found = at.find(p);
                if (found != at.end()) {
                    layer.stars[found->second] = star;
                } else {
                    at.emplace(p, layer.stars.size());
                    layer.stars.push_back(star);
                }
            }
            layer.rate = static_cast<float>(game_rand() % 500 + 250);
            star_layers.push_back(std::move(layer));
        }
    }

    std::cout << star_layers.size() << std::endl;
}

void Stars_Build(uint32_t frame, double s, StarFrame& out) {
    out.layers.clear();
    out.points.clear();
    float tf = static_cast<float>(frame) / 10000.0f;
    // Parallax of a tenth of the camera's offset from the arena centre.
    int dx = (camera_x - static_cast<int16_t>(grid_w / 2)) / 10;
    int dy = (camera_y - static_cast<int16_t>(grid_h / 2)) / 10;
    // With fewer than three layers there is no third to keep still but the first layer.
    int third = std::max(1, TEX_COUNT / 3);

    for (size_t i = 0; i < star_layers.size(); ++i) {
        const StarLayer& layer = star_layers[i];
        float f = tf * layer.rate;
        uint8_t alpha = static_cast<uint8_t>(to_short((std::sin(f + std::cos(f)) + 1.41421356) * 90.1561146) & 0xff);

        double m = static_cast<double>(i) / third;
        m = m > 1 ? 1 : std::trunc(m);
        // The shift is in design units, taken to window pixels as the scaled layer places a
        // picture, so the stars sit where a window-sized picture of them would.
        int x = Window_Pixel(to_int(dx * m), s);
        int y = Window_Pixel(to_int(dy * m), s);
        out.layers.push_back({alpha, x, y});

        for (const Star& star : layer.stars) {
            // A picture tinted by the twinkle: the product rounded, as the texture unit gives it.
            uint8_t a = static_cast<uint8_t>((star.alpha * alpha + 127) / 255);
            if (a == 0) continue;
            out.points.push_back({static_cast<float>(star.x + x) + 0.5f, static_cast<float>(star.y + y) + 0.5f, a});
        }
    }
}

void Stars_Draw() {
    if (!star_layers.empty() && game.videoCore) {
        Stars_Build(star_frame, ui_scale(), frame_points);
        if (GL_Context()) Render(frame_points);
    }

    ++star_frame;
}

void Stars_Quit() {
    // The storage stays for the next Stars_Init.
    star_layers.clear();
}
