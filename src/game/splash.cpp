// Splash particles: creation, the per-frame step, and their streaks drawn with OpenGL.
#include "game/splash.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/splash_local.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

// Rectangle texturing (the glow's textures) would otherwise tint the lines.
constexpr GLenum kTextureRectangle = 0x84F5;
constexpr double kTwoPi = 6.283185307179586;

double Unit(int r) { return static_cast<double>(r) / GAME_RAND_MAX; }

// Reused from frame to frame so that drawing allocates nothing once the list has peaked.
SplashGeometry frame_geometry;
// How many particles at the front of splash_list the last advance left in colour order; the
// rest arrived since, at the back.
size_t splash_in_order = 0;

bool Color_Less(const splash& l, const splash& r) {
    return l.color < r.color;
}

// A stable insertion sort: a list that is in order but for a few particles whose fade crossed a
// neighbour's costs one walk. Each particle moves back only past strictly greater colours.
void Reorder(std::list<splash>& particles) {
    if (particles.empty()) return;
    for (auto it = std::next(particles.begin()); it != particles.end();) {
        auto next = std::next(it);
        auto before = std::prev(it);
        if (Color_Less(*it, *before)) {
            while (before != particles.begin() && Color_Less(*it, *std::prev(before))) --before;
            particles.splice(before, particles, it);
        }
        it = next;
    }
}

void Render(const SplashGeometry& g) {
    if (g.batches.empty()) return;
    glDisable(kTextureRectangle);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(2.0f);
    // One draw for every particle, each vertex carrying its batch's colour: the same lines in the
    // same order as a draw per colour, without the rasteriser's set-up per colour. Window pixels
    // are whole numbers times the scale, kept exactly by single precision.
    static std::vector<GLfloat> xy;
    static std::vector<GLubyte> rgba;
    xy.assign(g.xy.begin(), g.xy.end());
    rgba.resize(2 * g.xy.size());
    for (const SplashGeometry::Batch& b : g.batches) {
        const GLubyte c[4] = {static_cast<GLubyte>(b.color >> 24), static_cast<GLubyte>(b.color >> 16),
                              static_cast<GLubyte>(b.color >> 8), static_cast<GLubyte>(b.color)};
        for (size_t v = b.first; v < b.first + b.count; ++v) std::copy(c, c + 4, &rgba[4 * v]);
    }
    const SplashGeometry::Batch& last = g.batches.back();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba.data());
    glDrawArrays(GL_LINES, static_cast<GLint>(g.batches.front().first),
                 static_cast<GLsizei>(last.first + last.count - g.batches.front().first));
    glPopClientAttrib();
    // A colour array leaves the current colour undefined; it stays the last colour drawn, as
    // after a draw per colour.
    glColor4ub(static_cast<GLubyte>(last.color >> 24), static_cast<GLubyte>(last.color >> 16),
               static_cast<GLubyte>(last.color >> 8), static_cast<GLubyte>(last.color));
}

// One end of a streak in window pixels: the arena coordinate rounded, shifted by the camera as a
// 16-bit difference, then scaled.
inline double WindowCoord(double arena, int16_t origin, float scale) {
    const int16_t shifted = to_short(round_half_away(arena) - origin);
    return static_cast<double>(scale * shifted);
}

} // namespace

splash::splash(float px, float py) : dead(false), color(0) {
    // The order of the draws is part of the game's seeded behaviour.
    const int a = game_rand();
    const int b = game_rand();
    const int c = game_rand();
    const int d = game_rand();

    life = static_cast<uint32_t>(Unit(d) * 60 + 180);
    static const std::string splash_key = "splash"; // made once: bursts create hundreds a frame
    const double setting = config[splash_key].ToNumber();
    if (setting == 0)
        life = static_cast<uint32_t>(life * 0.25);
    else if (setting == 1)
        life = static_cast<uint32_t>(life * 0.5);

    x = px;
    y = py;

    const float angle = static_cast<float>(Unit(c) * kTwoPi);
    const float length = static_cast<float>(Unit(a) * 8 + 6);
    const float speed = static_cast<float>(Unit(b) * 5 + 1);
    const float ca = std::cos(angle), sa = std::sin(angle);
    tailX = length * ca;
    tailY = length * sa;
    vx = speed * ca;
    vy = speed * sa;
    age = 0;
}

void splash::update() {
    ++age;
    if (age >= life) dead = true;
    x += vx;
    y += vy;
    // A particle of no life is spent from the start; the fade would divide by its life.
    const double r = life == 0 ? 255.0 : std::trunc(round_half_away(age * (255.0 / life)));
    const uint32_t alpha = r > 254 ? 0u : static_cast<uint32_t>(255 - r);
    color = (color & 0xFFFFFF00u) | alpha;
}

bool splash::operator<(splash other) const {
    return color < other.color;
}

splash* Splash_Create(double x, double y, Vorpane::Video::Base::Color color) {
    splash_list.emplace_back(static_cast<float>(x), static_cast<float>(y));
    splash_list.back().color = color;
    return &splash_list.back();
}

void Splash_Create(unsigned short count, double x, double y, Vorpane::Video::Base::Color color) {
    for (unsigned short n = 0; n < count; ++n) Splash_Create(x, y, color);
}

void Splash_Advance() {
    size_t index = 0;
    auto arrived_from = splash_list.end(); // the first survivor that arrived since the last advance
    for (auto it = splash_list.begin(); it != splash_list.end(); ++index) {
        const bool in_order = index < splash_in_order;
        it->update();
        if (it->dead) {
            it = splash_list.erase(it);
            continue;
        }
        if (!in_order && arrived_from == splash_list.end()) arrived_from = it;
        ++it;
    }
    // The order of a stable sort of the whole list by colour (operator<), built from its parts:
    // the old particles re-sorted where their fades crossed, the new ones sorted apart, and the
    // two merged with old before new among equals. Splices and merges relink nodes, so pointers
    // to particles stay valid.
    std::list<splash> arrived;
    arrived.splice(arrived.begin(), splash_list, arrived_from, splash_list.end());
    Reorder(splash_list);
    arrived.sort(Color_Less);
    splash_list.merge(arrived, Color_Less);
    splash_in_order = splash_list.size();
}

void Splash_Build(const std::list<splash>& particles, float scale, int16_t rxmin, int16_t rymin,
                  SplashGeometry& out) {
    out.batches.clear();
    // Sized once and written in place: four numbers per particle, no growth check per number.
    out.xy.resize(4 * particles.size());
    double* xy = out.xy.data();
    size_t vertex = 0;
    for (const splash& p : particles) {
        if (out.batches.empty() || out.batches.back().color != p.color)
            out.batches.push_back({p.color, vertex, 0});
        const double hx = p.tailX * 0.5, hy = p.tailY * 0.5;
        xy[0] = WindowCoord(p.x - hx, rxmin, scale);
        xy[1] = WindowCoord(p.y - hy, rymin, scale);
        xy[2] = WindowCoord(p.x + hx, rxmin, scale);
        xy[3] = WindowCoord(p.y + hy, rymin, scale);
        xy += 4;
        out.batches.back().count += 2;
        vertex += 2;
    }
}

void Splash_Draw() {
    Splash_Advance();
    if (splash_list.empty() || !game.videoCore) return;
    const float scale = static_cast<float>(ui_scale());
    Splash_Build(splash_list, scale, camera_rxmin, camera_rymin, frame_geometry);
    Render(frame_geometry);
}
