// Splash particles: creation, the per-frame step, and their streaks drawn with OpenGL.
#include "game/splash.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/splash_local.h"
#include "game/frame_settings.h"
#include "game/gl_state.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

double Unit(int r) { return static_cast<double>(r) / GAME_RAND_MAX; }

// Reused from frame to frame so that drawing allocates nothing once the list has peaked.
SplashGeometry frame_geometry;
// How many particles at the front of splash_list the last advance left in colour order; the
// rest arrived since, at the back. Only a hint: the walk sorts correctly whatever it says.
size_t splash_in_order = 0;

using Node = std::list<splash>::iterator;

// A survivor of the walk: its node, its colour as the sort sees it, and its place in walk order
// (where its streak was written).
struct Placed {
    Node node;
    uint32_t color;
    uint32_t seq;
};

bool Placed_Less(const Placed& l, const Placed& r) { return l.color < r.color; }

// A working array kept from frame to frame, so that a steady frame allocates nothing: it only
// grows, by half again beyond the need at a time, so that a field that keeps growing (a chain
// reaction) does not pay for a new array and its first touch every frame. Its contents are not
// kept across a growth, nor set when it grows: the walk writes every entry before it reads it.
template <typename T>
class Scratch {
public:
    T* Room(size_t n) {
        if (capacity_ < n) {
            capacity_ = n + n / 2;
            data_.reset(static_cast<T*>(std::malloc(capacity_ * sizeof(T))));
            if (!data_) throw std::bad_alloc();
        }
        return data_.get();
    }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> data_;
    size_t capacity_ = 0;
};

Scratch<Placed> placed;   // the old particles, in colour order as the walk sorts them
Scratch<Placed> arrivals; // the particles that arrived since the last advance, in walk order
Scratch<Placed> settled;  // a long run of one colour while it is sorted by alpha
Scratch<double> streaks;  // four numbers per survivor, by walk order
// The nodes in the order the last advance left them. The list is a chain of scattered nodes,
// so a walk waits on every link; with the last order at hand the nodes ahead are fetched early.
// A stale entry (the list changed in between) costs a useless fetch and nothing else.
std::vector<const splash*> last_order;
constexpr size_t kFetchAhead = 64;

// Sorts run[0, n) by alpha, counting the alphas, keeping equals in their order, and relinks the
// list to match with the fewest splices: a node already where it belongs stays. The list holds
// the run's nodes side by side, in the array's order.
void Count_Run(Placed* run, size_t n) {
    size_t start[257] = {};
    for (size_t i = 0; i < n; ++i) ++start[(run[i].color & 0xFFu) + 1];
    for (size_t a = 1; a < 257; ++a) start[a] += start[a - 1];
    Placed* const out = settled.Room(n);
    bool moved = false;
    for (size_t i = 0; i < n; ++i) {
        const size_t at = start[run[i].color & 0xFFu]++;
        moved |= at != i;
        out[at] = run[i];
    }
    if (!moved) return;
    Node place = run[0].node;
    std::copy(out, out + n, run);
    for (size_t i = 0; i < n; ++i) {
        if (run[i].node == place)
            ++place;
        else
            splash_list.splice(place, splash_list, run[i].node);
    }
}

// The insertion moves a run may make, per particle so far, before it is left to Count_Run.
constexpr size_t kMovesPerParticle = 4;
constexpr size_t kMovesAtFirst = 64;

// The step of a particle, here where the walk can have it inline.
inline void Step(splash& p) {
    ++p.age;
    if (p.age >= p.life) p.dead = true;
    p.x += p.vx;
    p.y += p.vy;
    // trunc(round(age * (255 / life))) in whole numbers: the product is at most 2^32 * 255, far
    // below the limit. A particle of no life is spent from the start; the fade would divide by it.
    const int64_t r = p.life == 0 ? 255 : round_half_small(p.age * (255.0 / p.life));
    const uint32_t alpha = r > 254 ? 0u : static_cast<uint32_t>(255 - r);
    p.color = (p.color & 0xFFFFFF00u) | alpha;
}

void Render(const SplashGeometry& g) {
    // Every particle died in this frame's step: GL is left untouched.
    if (g.batches.empty()) return;
    GL_Untextured();
    glLineWidth(2.0f);
    // One draw for every particle, each vertex carrying its batch's colour: the same lines in the
    // same order as a draw per colour, without the rasteriser's set-up per colour. Window pixels
    // are whole numbers times the scale, kept exactly by single precision.
    static std::vector<GLfloat> xy;
    // A vertex's four colour bytes as one word, so that a batch is filled a word at a time.
    static std::vector<uint32_t> rgba;
    // Room ahead: an exact fit would be made anew in every frame of a growing field.
    if (xy.capacity() < g.xy.size()) xy.reserve(g.xy.size() + g.xy.size() / 2);
    if (rgba.capacity() < g.xy.size() / 2) rgba.reserve(g.xy.size() / 2 + g.xy.size() / 4);
    xy.resize(g.xy.size());
    size_t k = 0;
#if defined(__SSE2__)
    // Four at a time, each rounded to single precision as a conversion does.
    for (; k + 4 <= g.xy.size(); k += 4) {
        const __m128 low = _mm_cvtpd_ps(_mm_loadu_pd(&g.xy[k]));
        const __m128 high = _mm_cvtpd_ps(_mm_loadu_pd(&g.xy[k + 2]));
        _mm_storeu_ps(&xy[k], _mm_movelh_ps(low, high));
    }
#endif
    for (; k < g.xy.size(); ++k) xy[k] = static_cast<GLfloat>(g.xy[k]);
    rgba.resize(g.xy.size() / 2);
    for (const SplashGeometry::Batch& b : g.batches) {
        const GLubyte c[4] = {static_cast<GLubyte>(b.color >> 24), static_cast<GLubyte>(b.color >> 16),
                              static_cast<GLubyte>(b.color >> 8), static_cast<GLubyte>(b.color)};
        uint32_t word;
        std::memcpy(&word, c, sizeof word);
        std::fill_n(rgba.begin() + static_cast<ptrdiff_t>(b.first), b.count, word);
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
    if (!(std::fabs(arena) < ROUND_SMALL_LIMIT)) {
        const int16_t shifted = to_short(round_half_away(arena) - origin);
        return static_cast<double>(scale * shifted);
    }
    // The same in whole numbers: the difference is exact, and its low 16 bits are what the
    // conversion to 16 bits keeps.
    const int64_t shifted = round_half_small(arena) - origin;
    return static_cast<double>(scale * static_cast<int16_t>(static_cast<uint16_t>(shifted)));
}


// The two ends of a particle's streak: x0, y0, x1, y1.
inline void Streak(const splash& p, float scale, int16_t rxmin, int16_t rymin, double* xy) {
    const double hx = p.tailX * 0.5, hy = p.tailY * 0.5;
    const double x0 = p.x - hx, y0 = p.y - hy, x1 = p.x + hx, y1 = p.y + hy;
#if defined(__SSE2__)
    // All four at once where the rounded ends less the camera fit 32 bits, as on any screen: the
    // same additions, truncations and single-precision products as WindowCoord, side by side.
    const __m128d first = _mm_set_pd(y0, x0), second = _mm_set_pd(y1, x1);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d limit = _mm_set1_pd(2147418112.0); // 2^31 - 2^16
    const __m128d fits = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, first), limit),
                                    _mm_cmplt_pd(_mm_andnot_pd(sign, second), limit));
    if (_mm_movemask_pd(fits) == 3) {
        const __m128i a = round_half_small_x2(first), b = round_half_small_x2(second);
        __m128i whole = _mm_sub_epi32(_mm_unpacklo_epi64(a, b), _mm_set_epi32(rymin, rxmin, rymin, rxmin));
        whole = _mm_srai_epi32(_mm_slli_epi32(whole, 16), 16); // the low 16 bits, as a signed value
        const __m128 scaled = _mm_mul_ps(_mm_cvtepi32_ps(whole), _mm_set1_ps(scale));
        _mm_storeu_pd(xy, _mm_cvtps_pd(scaled));
        _mm_storeu_pd(xy + 2, _mm_cvtps_pd(_mm_movehl_ps(scaled, scaled)));
        return;
    }
#endif
    xy[0] = WindowCoord(x0, rxmin, scale);
    xy[1] = WindowCoord(y0, rymin, scale);
    xy[2] = WindowCoord(x1, rxmin, scale);
    xy[3] = WindowCoord(y1, rymin, scale);
}

// Two more vertices of the given colour: one batch serves every neighbour of one colour.
void Add_Vertices(SplashGeometry& out, Vorpane::Video::Base::Color color, size_t vertex) {
    if (out.batches.empty() || out.batches.back().color != color) out.batches.push_back({color, vertex, 0});
    out.batches.back().count += 2;
}

// One walk over the list: every particle is stepped, the dead are erased, and, when out is given,
// the streaks are computed while the node is at hand. The old survivors stand in runs of one red,
// green and blue, in rising order of those, since the last advance sorted them; fading changes
// only the alpha, so each run is put back in order of alpha on its own, in place: by insertion
// while its particles move a few places, by counting the alphas once fades cross everywhere (a
// chain reaction's bursts of every age), equals keeping their order either way. Should the runs
// not rise (the list was changed in between), the rest of the list is taken as new. The arrivals
// are then sorted apart and merged in after old equals: together the order of a stable sort of
// the whole list by colour. Splices relink nodes, so pointers to particles stay valid.
void Advance(SplashGeometry* out, float scale, int16_t rxmin, int16_t rymin) {
    const size_t n = splash_list.size();
    Placed* const order = placed.Room(n);
    Placed* const fresh = arrivals.Room(n);
    double* const ends = out ? streaks.Room(4 * n) : nullptr;
    const splash* const* const hint = last_order.data();
    const size_t hinted = last_order.size();
    size_t in_order = splash_in_order;
    size_t index = 0, kept = 0, arrived = 0;
    size_t run = 0;                 // where the present run of one red, green and blue begins
    uint32_t run_rgb = 0xFFFFFFFFu; // its red, green and blue; none yet
    size_t moves = 0;               // the places its insertions moved particles by
    bool counting = false;          // too many: the rest of it only gathers, for Count_Run
    uint32_t seq = 0;
    for (Node it = splash_list.begin(); it != splash_list.end(); ++index) {
        if (index + kFetchAhead < hinted) {
            // A node spans two cache lines: its links and position, its age, life and colour.
            const char* ahead = reinterpret_cast<const char*>(hint[index + kFetchAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(splash) - 1);
        }
        const Node next = std::next(it);
        splash& p = *it;
        Step(p);
        if (p.dead) {
            splash_list.erase(it);
            it = next;
            continue;
        }
        if (ends) Streak(p, scale, rxmin, rymin, ends + 4 * size_t{seq});
        const uint32_t color = p.color;
        bool old = index < in_order;
        if (old && (color >> 8) != run_rgb) {
            // A new run, unless the runs stopped rising.
            if (kept > run && (color >> 8) < run_rgb) {
                in_order = index;
                old = false;
            } else {
                if (counting) Count_Run(order + run, kept - run);
                run = kept;
                run_rgb = color >> 8;
                moves = 0;
                counting = false;
            }
        }
        if (!old) {
            fresh[arrived++] = Placed{it, color, seq};
        } else if (kept == 0 || !(color < order[kept - 1].color) || counting) {
            // In order: past the one before, or the first of its run (the runs before have
            // lower colours).
            order[kept++] = Placed{it, color, seq};
        } else {
            // Back past the strictly greater ones, moving them up as it goes; the run's start
            // stops it, the runs before having lower colours.
            size_t at = kept;
            do {
                order[at] = order[at - 1];
                --at;
            } while (at > 0 && color < order[at - 1].color);
            splash_list.splice(order[at + 1].node, splash_list, it);
            order[at] = Placed{it, color, seq};
            moves += kept - at;
            ++kept;
            counting = moves > kMovesPerParticle * (kept - run) + kMovesAtFirst;
        }
        ++seq;
        it = next;
    }
    if (counting) Count_Run(order + run, kept - run);

    // Merged from the back into the order's own room: the old particles that belong after every
    // arrival, usually all of them, stay where they are.
    const size_t total = kept + arrived;
    if (arrived > 0) {
        std::stable_sort(fresh, fresh + arrived, Placed_Less);
        size_t i = kept, w = total;
        for (size_t a = arrived; a-- > 0;) {
            while (i > 0 && fresh[a].color < order[i - 1].color) order[--w] = order[--i];
            // Each arrival goes just before the particle that follows it in the end, already in
            // place: the end of the list for the last.
            splash_list.splice(w < total ? order[w].node : splash_list.end(), splash_list, fresh[a].node);
            order[--w] = fresh[a];
        }
    }
    const Placed* const final_order = order;
    splash_in_order = total;

    last_order.resize(total);
    for (size_t k = 0; k < total; ++k) last_order[k] = &*final_order[k].node;

    if (!out) return;
    out->batches.clear();
    out->xy.resize(4 * total);
    double* xy = out->xy.data();
    for (size_t k = 0; k < total; ++k, xy += 4) {
        const double* from = ends + 4 * size_t{final_order[k].seq};
        std::copy(from, from + 4, xy);
        Add_Vertices(*out, final_order[k].color, 2 * k);
    }
}

} // namespace

splash::splash(float px, float py) : dead(false), color(0) {
    // The order of the draws is part of the game's seeded behaviour.
    const int a = game_rand();
    const int b = game_rand();
    const int c = game_rand();
    const int d = game_rand();

    life = static_cast<uint32_t>(Unit(d) * 60 + 180);
    // Read once a frame: bursts create hundreds a frame.
    const double setting = Frame_Splash_Level();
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

void splash::update() { Step(*this); }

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

void Splash_Advance() { Advance(nullptr, 0.0f, 0, 0); }

void Splash_Advance_Build(float scale, int16_t rxmin, int16_t rymin, SplashGeometry& out) {
    Advance(&out, scale, rxmin, rymin);
}

void Splash_Build(const std::list<splash>& particles, float scale, int16_t rxmin, int16_t rymin,
                  SplashGeometry& out) {
    out.batches.clear();
    // Sized once and written in place: four numbers per particle, no growth check per number.
    out.xy.resize(4 * particles.size());
    double* xy = out.xy.data();
    size_t vertex = 0;
    for (const splash& p : particles) {
        Streak(p, scale, rxmin, rymin, xy);
        Add_Vertices(out, p.color, vertex);
        xy += 4;
        vertex += 2;
    }
}

void Splash_Draw() {
    // With no video core nothing is drawn, but the particles still age.
    if (splash_list.empty() || !game.videoCore) {
        Splash_Advance();
        return;
    }
    Splash_Advance_Build(static_cast<float>(ui_scale()), camera_rxmin, camera_rymin, frame_geometry);
    if (GL_Context()) Render(frame_geometry);
}
