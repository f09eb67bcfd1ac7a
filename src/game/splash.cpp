// Splash particles: creation, the per-frame step, and their streaks drawn with OpenGL.
#include "game/splash.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// A survivor of the walk: its node and its colour as the sort sees it.
struct Placed {
    Node node;
    uint32_t color;
};

bool Placed_Less(const Placed& l, const Placed& r) { return l.color < r.color; }

// A working array kept from frame to frame, so that a steady frame allocates nothing: it only
// grows, by half again beyond the need at a time, so that a field that keeps growing (a chain
// reaction) does not pay for a new array and its first touch every frame. Its contents are kept
// while it does not grow; they are neither kept across a growth nor set by it.
template <typename T>
class Scratch {
public:
    /// Whether Room(n) keeps what the array holds.
    bool Holds(size_t n) const { return capacity_ >= n; }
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

// The survivors in colour order as the walk sorts them. What the last advance left there is the
// order of the nodes then: the list is a chain of scattered nodes, so a walk waits on every link,
// and with the last order at hand the nodes ahead are fetched early. The walk reads that a little
// ahead of where it writes. A stale entry (the list changed in between) costs a useless fetch and
// nothing else.
Scratch<Placed> placed;
Scratch<Placed> arrivals; // the particles that arrived since the last advance, in walk order
Scratch<Placed> settled;  // a long run of one colour, copied aside while it is sorted by alpha
constexpr size_t kFetchAhead = 64;

// Placed is copied whole, padding and all: one move instead of two.
inline void Put(Placed* to, const Placed& from) { std::memcpy(to, &from, sizeof(Placed)); }

// Below this many particles a run is sorted by insertion: counting walks all 256 alphas, and a
// general sort takes working room of its own.
constexpr size_t kCountFrom = 48;

// Sorts p[0, n) by colour by insertion, keeping equals in their order.
void Insert_Sort(Placed* p, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        const Placed q = p[i];
        size_t at = i;
        for (; at > 0 && q.color < p[at - 1].color; --at) Put(p + at, p[at - 1]);
        Put(p + at, q);
    }
}

// Sorts run[0, n) by alpha, keeping equals in their order. Called only for a run whose alphas
// fell somewhere: fading crosses particles of one colour whenever their lives differ.
void Settle_Run(Placed* run, size_t n) {
    if (n < kCountFrom) {
        Insert_Sort(run, n);
        return;
    }
    size_t start[257] = {};
    Placed* const was = settled.Room(n);
    for (size_t i = 0; i < n; ++i) {
        ++start[(run[i].color & 0xFFu) + 1];
        Put(was + i, run[i]);
    }
    for (size_t a = 1; a < 257; ++a) start[a] += start[a - 1];
    for (size_t i = 0; i < n; ++i) Put(run + start[was[i].color & 0xFFu]++, was[i]);
}

// One step of relinking the list to an order: a node already where it belongs stays, any other is
// spliced there. Before place stand the nodes of the order so far; node, the next, is somewhere at
// or after it.
inline void Relink(Node& place, Node node) {
    if (node == place)
        ++place;
    else
        splash_list.splice(place, splash_list, node);
}

// The step and the streak take a particle's pairs of numbers two at a time.
static_assert(offsetof(splash, y) == offsetof(splash, x) + sizeof(double) &&
                  offsetof(splash, tailY) == offsetof(splash, tailX) + sizeof(double) &&
                  offsetof(splash, vy) == offsetof(splash, vx) + sizeof(double),
              "a particle's x and y lie side by side, and so do its streak's and speed's");

// The alpha of a particle of the given age and life: 255 less r = trunc(round(age * (255 / life))),
// or 0 once r passes 254. r is worked out in whole numbers: the product is at most 2^32 * 255, far
// below the limit, and never below zero, so its rounding needs no sign. A particle of no life is
// spent from the start; the fade would divide by it.
constexpr uint32_t Fade(uint32_t age, uint32_t life) {
    const int64_t r = life == 0 ? 255 : static_cast<int64_t>(age * (255.0 / life) + ROUND_HALF_BIAS);
    return r > 254 ? 0u : static_cast<uint32_t>(255 - r);
}

// Fade of every age and life below 256, worked out by the compiler in the same double precision:
// a look-up instead of a division for every particle of every frame.
struct Fades {
    uint8_t alpha[256][256];
};
constexpr Fades Make_Fades() {
    Fades t{};
    for (uint32_t life = 0; life < 256; ++life)
        for (uint32_t age = 0; age < 256; ++age) t.alpha[life][age] = static_cast<uint8_t>(Fade(age, life));
    return t;
}
constexpr Fades kFades = Make_Fades();

// The step of a particle, here where the walk can have it inline.
inline void Step(splash& p) {
    ++p.age;
    if (p.age >= p.life) p.dead = true;
#if defined(__SSE2__)
    // Both at once: the same two additions.
    _mm_storeu_pd(&p.x, _mm_add_pd(_mm_loadu_pd(&p.x), _mm_loadu_pd(&p.vx)));
#else
    p.x += p.vx;
    p.y += p.vy;
#endif
    const uint32_t alpha =
        __builtin_expect((p.age | p.life) < 256, 1) ? kFades.alpha[p.life][p.age] : Fade(p.age, p.life);
    p.color = (p.color & 0xFFFFFF00u) | alpha;
}

void Render(const SplashGeometry& g) {
    // Every particle died in this frame's step: GL is left untouched.
    if (g.batches.empty()) return;
    GL_Untextured();
    glLineWidth(2.0f);
    // One draw for every particle, each vertex carrying its batch's colour: the same lines in the
    // same order as a draw per colour, without the rasteriser's set-up per colour. The vertices
    // are the geometry's own, already in single precision; a vertex's four colour bytes are one
    // word, so that a batch is filled a word at a time.
    static std::vector<uint32_t> rgba;
    // Room ahead: an exact fit would be made anew in every frame of a growing field.
    if (rgba.capacity() < g.xy.size() / 2) rgba.reserve(g.xy.size() / 2 + g.xy.size() / 4);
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
    glVertexPointer(2, GL_FLOAT, 0, g.xy.data());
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
inline float WindowCoord(double arena, int16_t origin, float scale) {
    if (!(std::fabs(arena) < ROUND_SMALL_LIMIT)) {
        const int16_t shifted = to_short(round_half_away(arena) - origin);
        return scale * shifted;
    }
    // The same in whole numbers: the difference is exact, and its low 16 bits are what the
    // conversion to 16 bits keeps.
    const int64_t shifted = round_half_small(arena) - origin;
    return scale * static_cast<int16_t>(static_cast<uint16_t>(shifted));
}


// The camera and scale of one frame's streaks, made once for all of them.
struct View {
    View(float scale, int16_t rxmin, int16_t rymin) : scale(scale), rxmin(rxmin), rymin(rymin) {
#if defined(__SSE2__)
        origin = _mm_set_epi32(rymin, rxmin, rymin, rxmin);
        scales = _mm_set1_ps(scale);
#endif
    }
    float scale;
    int16_t rxmin, rymin;
#if defined(__SSE2__)
    __m128i origin;
    __m128 scales;
#endif
};

// The two ends of a particle's streak: x0, y0, x1, y1.
inline void Streak(const splash& p, const View& v, float* xy) {
#if defined(__SSE2__)
    // All four at once where the rounded ends fit 32 bits, as on any screen: the same additions,
    // truncations and single-precision products as WindowCoord, side by side. Only the low 16
    // bits of the difference from the camera count, and a 32-bit difference has the same ones.
    const __m128d at = _mm_loadu_pd(&p.x), half = _mm_mul_pd(_mm_loadu_pd(&p.tailX), _mm_set1_pd(0.5));
    const __m128i whole =
        _mm_unpacklo_epi64(round_half_small_x2(_mm_sub_pd(at, half)), round_half_small_x2(_mm_add_pd(at, half)));
    // A conversion out of range (or of a non-number) gives the lowest 32-bit value; the true one
    // takes the long way too.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(whole, _mm_set1_epi32(INT32_MIN))) == 0) {
        __m128i shifted = _mm_sub_epi32(whole, v.origin);
        shifted = _mm_srai_epi32(_mm_slli_epi32(shifted, 16), 16); // the low 16 bits, as a signed value
        _mm_storeu_ps(xy, _mm_mul_ps(_mm_cvtepi32_ps(shifted), v.scales));
        return;
    }
#endif
    const double hx = p.tailX * 0.5, hy = p.tailY * 0.5;
    xy[0] = WindowCoord(p.x - hx, v.rxmin, v.scale);
    xy[1] = WindowCoord(p.y - hy, v.rymin, v.scale);
    xy[2] = WindowCoord(p.x + hx, v.rxmin, v.scale);
    xy[3] = WindowCoord(p.y + hy, v.rymin, v.scale);
}

// Two more vertices of the given colour: one batch serves every neighbour of one colour.
void Add_Vertices(SplashGeometry& out, Vorpane::Video::Base::Color color, size_t vertex) {
    if (out.batches.empty() || out.batches.back().color != color) out.batches.push_back({color, vertex, 0});
    out.batches.back().count += 2;
}

// Where a walk over the list has come to: the next node, its place in the list, and where the next
// survivor is written.
struct Walk {
    Node it;
    size_t index;
    Placed* out;
};

// Steps every particle from w on until the place until, erases the dead and writes the survivors
// down. With fetch, the node kFetchAhead places on in hint, the nodes of the last order, is
// fetched early at each step. The list may not change in between: until stands for its end.
template <bool fetch>
Walk Step_All(Walk w, const size_t until, const Placed* const hint) {
    Node it = w.it;
    Placed* out = w.out;
    for (size_t index = w.index; index < until; ++index) {
        if (fetch) {
            // A node spans two cache lines: its links and position, its age, life and colour.
            const char* ahead = reinterpret_cast<const char*>(&*hint[index + kFetchAhead].node);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(splash) - 1);
        }
        const Node here = it++;
        Step(*here);
        if (here->dead) {
            splash_list.erase(here);
            continue;
        }
        out->node = here;
        out->color = here->color;
        ++out;
    }
    return Walk{it, until, out};
}

// Steps the particles from w on until the place until as Step_All does, fetching ahead while the
// last order reaches that far.
Walk Step_Until(Walk w, size_t until, const Placed* hint, size_t hinted) {
    if (hinted > kFetchAhead) w = Step_All<true>(w, std::max(w.index, std::min(until, hinted - kFetchAhead)), hint);
    return Step_All<false>(w, until, hint);
}

// Every particle is stepped and the dead are erased. The old survivors stand in runs of one red,
// green and blue, in rising order of those, since the last advance sorted them; fading changes
// only the alpha, so a run whose alphas fell somewhere is put back in order of alpha on its own,
// equals keeping their order. Should the runs not rise (the list was changed in between), the
// rest of the list is taken as new. The arrivals are then sorted apart and merged in after old
// equals: together the order of a stable sort of the whole list by colour. All this is done on an
// array of the nodes; the list is relinked to it at the end, by splices, so pointers to particles
// stay valid. When out is given, the streaks are built in the same walk, from the nodes the step
// has just brought near.
void Advance(SplashGeometry* out, float scale, int16_t rxmin, int16_t rymin) {
    const size_t n = splash_list.size();
    const size_t hinted = placed.Holds(n) ? splash_in_order : 0;
    Placed* const order = placed.Room(n);
    const size_t in_order = std::min(splash_in_order, n);
    // First every particle is stepped, and the survivors written down in list order: the old
    // ones, then the arrivals.
    Walk walk{splash_list.begin(), 0, order};
    walk = Step_Until(walk, in_order, order, hinted);
    size_t old = static_cast<size_t>(walk.out - order);
    walk = Step_Until(walk, n, order, hinted);
    size_t kept = static_cast<size_t>(walk.out - order);

    // Then the old ones are put back in order a run at a time. A colour belongs to the run of
    // base when it lies less than 256 above it: the same red, green and blue.
    const Placed* const stop = order + old;
    Placed* p = order;
    while (p != stop) {
        Placed* const run = p;
        const uint32_t base = p->color & 0xFFFFFF00u;
        if (p != order && base < (p[-1].color & 0xFFFFFF00u)) {
            // The runs stopped rising: the rest of the list is taken as new.
            old = static_cast<size_t>(p - order);
            break;
        }
        // In order as far as the alphas rise; from one that falls, only the run's end is sought.
        uint32_t before = (p++)->color;
        while (p != stop && p->color - base < 256 && p->color >= before) before = (p++)->color;
        if (p != stop && p->color - base < 256) {
            do ++p;
            while (p != stop && p->color - base < 256);
            Settle_Run(run, static_cast<size_t>(p - run));
        }
    }
    const size_t arrived = kept - old;
    Placed* const fresh = arrivals.Room(arrived);
    std::copy(order + old, order + kept, fresh);
    kept = old;

    // Merged from the back into the order's own room: the old particles that belong after every
    // arrival, usually all of them, stay where they are.
    const size_t total = kept + arrived;
    if (arrived > 0) {
        if (arrived < kCountFrom)
            Insert_Sort(fresh, arrived);
        else
            std::stable_sort(fresh, fresh + arrived, Placed_Less);
        size_t i = kept, w = total;
        for (size_t a = arrived; a-- > 0;) {
            while (i > 0 && fresh[a].color < order[i - 1].color) Put(order + --w, order[--i]);
            Put(order + --w, fresh[a]);
        }
    }
    splash_in_order = total;

    // Last the list is relinked to the order, and the streaks built, in one walk.
    Node place = splash_list.begin();
    if (!out) {
        for (size_t k = 0; k < total; ++k) Relink(place, order[k].node);
        return;
    }
    out->batches.clear();
    out->xy.resize(4 * total);
    if (total == 0) return;
    float* const xy = out->xy.data();
    const View view(scale, rxmin, rymin);
    // Neighbours of one colour share a batch.
    size_t first = 0;
    uint32_t color = order[0].color;
    for (size_t k = 0; k < total; ++k) {
        const Placed& q = order[k];
        Relink(place, q.node);
        Streak(*q.node, view, xy + 4 * k);
        if (q.color != color) {
            out->batches.push_back({color, 2 * first, 2 * (k - first)});
            first = k;
            color = q.color;
        }
    }
    out->batches.push_back({color, 2 * first, 2 * (total - first)});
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
    float* xy = out.xy.data();
    const View view(scale, rxmin, rymin);
    size_t vertex = 0;
    for (const splash& p : particles) {
        Streak(p, view, xy);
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
