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

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SPLASH_WIDE 1
#endif

#include "game/frame_settings.h"
#include "game/gl_state.h"
#include "game/splash_local.h"
#include "game/state.h"
#include "game/ui.h"
#include "game/util.h"

namespace {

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
    void Swap(Scratch& other) {
        data_.swap(other.data_);
        std::swap(capacity_, other.capacity_);
    }
    T* Data() const { return data_.get(); }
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

// The survivors in colour order, as the last advance left them and its streaks were built. The
// list is a chain of scattered nodes, so a walk waits on every link; with the last order at hand
// the nodes ahead are fetched early. A stale entry (the list changed in between) costs a useless
// fetch and nothing else.
Scratch<Placed> placed;
Scratch<Placed> walked;  // the survivors in list order, as the walk wrote them down
Scratch<uint32_t> falls; // where in walked a colour fell below the one before it
constexpr size_t fetch_ahead = 64;

// The nodes of the particles that died in the last advance, kept for the next bursts: a field
// that keeps its size makes as many as die, and would hand each node back to the allocator only
// to ask for it again, cold. What a frame's bursts leave unused is freed at the next advance, so
// no more than one frame's dead are ever kept.
std::list<splash> spare;

// Placed is copied whole, padding and all: one move instead of two.
inline void Put(Placed* to, const Placed& from) { std::memcpy(to, &from, sizeof(Placed)); }

// Below this many particles a run is sorted by insertion: counting walks all 256 alphas.
constexpr size_t count_sort_from = 48;

// Sorts p[0, n) by colour by insertion, keeping equals in their order.
void Insert_Sort(Placed* p, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        const Placed q = p[i];
        size_t at = i;
        for (; at > 0 && q.color < p[at - 1].color; --at) Put(p + at, p[at - 1]);
        Put(p + at, q);
    }
}

// Writes run[0, n), particles of one red, green and blue, to to[0, n) in order of alpha, equals
// keeping their order. Called only for a run whose alphas fell somewhere: fading crosses
// particles of one colour whenever their lives differ.
void Settle_Run(const Placed* run, size_t n, Placed* to) {
    if (n < count_sort_from) {
        std::copy(run, run + n, to);
        Insert_Sort(to, n);
        return;
    }
    uint32_t count[256] = {};
    size_t i = 0;
    // Two at a time: half the loop's own work.
    for (; i + 1 < n; i += 2) {
        ++count[run[i].color & 0xFFu];
        ++count[run[i + 1].color & 0xFFu];
    }
    if (i < n) ++count[run[i].color & 0xFFu];
    Placed* at[256];
    for (size_t a = 0; a < 256; ++a) {
        at[a] = to;
        to += count[a];
    }
    for (i = 0; i + 1 < n; i += 2) {
        Put(at[run[i].color & 0xFFu]++, run[i]);
        Put(at[run[i + 1].color & 0xFFu]++, run[i + 1]);
    }
    if (i < n) Put(at[run[i].color & 0xFFu]++, run[i]);
}

// The first of p[lo, hi), which rise in colour, whose colour is not below key; hi if none.
size_t Rising_Lower(const Placed* p, size_t lo, size_t hi, uint32_t key) {
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (p[mid].color < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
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
constexpr Fades fade_table = Make_Fades();

// A particle's flight of one frame.
inline void Move(splash& p) {
#if defined(__SSE2__)
    // Both at once: the same two additions.
    _mm_storeu_pd(&p.x, _mm_add_pd(_mm_loadu_pd(&p.x), _mm_loadu_pd(&p.vx)));
#else
    p.x += p.vx;
    p.y += p.vy;
#endif
}

// The step of a particle.
inline void Step(splash& p) {
    ++p.age;
    if (p.age >= p.life) p.dead = true;
    Move(p);
    const uint32_t alpha =
        __builtin_expect((p.age | p.life) < 256, 1) ? fade_table.alpha[p.life][p.age] : Fade(p.age, p.life);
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

#if defined(__SSE2__)
// The two ends of a particle's streak rounded, x0, y0, x1, y1, all four at once where they fit
// 32 bits, as on any screen: the same additions and truncations as WindowCoord, side by side. A
// conversion out of range (or of a non-number) gives the lowest 32-bit value.
inline __m128i Rounded_Ends(const splash& p) {
    const __m128d at = _mm_loadu_pd(&p.x), half = _mm_mul_pd(_mm_loadu_pd(&p.tailX), _mm_set1_pd(0.5));
    return _mm_unpacklo_epi64(round_half_small_x2(_mm_sub_pd(at, half)), round_half_small_x2(_mm_add_pd(at, half)));
}
#endif

// The two ends of a particle's streak: x0, y0, x1, y1.
inline void Streak(const splash& p, const View& v, float* xy) {
#if defined(__SSE2__)
    // Only the low 16 bits of the difference from the camera count, and a 32-bit difference has
    // the same ones. The lowest 32-bit value may be a true one; it takes the long way too.
    const __m128i whole = Rounded_Ends(p);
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

#if defined(__SSE2__)
// Streak for a particle whose ends all lie within 16 bits of the camera, as on any screen, where
// the 16-bit value is the 32-bit difference itself. wild gathers what tells any other apart:
// shifted by half the 16-bit range, its difference has bits above the low 16; so has the lowest
// 32-bit value, less any camera. Such a frame's streaks are made again by Streak.
inline void Near_Streak(__m128i whole, const View& v, float* xy, __m128i& wild) {
    const __m128i shifted = _mm_sub_epi32(whole, v.origin);
    wild = _mm_or_si128(wild, _mm_add_epi32(shifted, _mm_set1_epi32(0x8000)));
    _mm_storeu_ps(xy, _mm_mul_ps(_mm_cvtepi32_ps(shifted), v.scales));
}

inline bool Any_Wild(__m128i wild) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(wild, 16), _mm_setzero_si128())) != 0xFFFF;
}
#endif

// How a streak's rounded ends are made: two lanes at a time on any processor of the kind,
struct Narrow_Ends {
#if defined(__SSE2__)
    __m128i operator()(const splash& p) const { return Rounded_Ends(p); }
#endif
};

#if defined(SPLASH_WIDE)
// or all four in one pass where the processor has lanes for them: the same additions and
// truncations. The streak's halves are taken as x - hx = x + (-hx), and tail times -0.5 is the
// negative of tail times 0.5, both exactly.
struct Wide_Ends {
    __attribute__((target("avx"))) __m128i operator()(const splash& p) const {
        const __m256d at = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&p.x));
        const __m256d half = _mm256_mul_pd(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&p.tailX)),
                                           _mm256_set_pd(0.5, 0.5, -0.5, -0.5));
        const __m256d ends = _mm256_add_pd(at, half);
        const __m256d bias = _mm256_or_pd(_mm256_set1_pd(ROUND_HALF_BIAS), _mm256_and_pd(ends, _mm256_set1_pd(-0.0)));
        return _mm256_cvttpd_epi32(_mm256_add_pd(ends, bias));
    }
};
#endif

// Two more vertices of the given colour: one batch serves every neighbour of one colour.
void Add_Vertices(SplashGeometry& out, Vorpane::Video::Base::Color color, size_t vertex) {
    if (out.batches.empty() || out.batches.back().color != color) out.batches.push_back({color, vertex, 0});
    out.batches.back().count += 2;
}

// Where a walk over the list has come to: the next node, its place in the list, where the next
// survivor is written, the colour of the last one, and where the next fall is noted.
struct Walk {
    Node it;
    size_t index;
    Placed* out;
    uint32_t last;
    uint32_t* fall;
};

// Steps every particle from w on until the place until, erases the dead and writes the survivors
// down. With fetch, the node fetch_ahead places on in hint, the nodes of the last order, is
// fetched early at each step. With watch, each survivor whose colour falls below the one before
// it is noted. The list may not change in between: until stands for its end.
template <bool fetch, bool watch>
__attribute__((noinline)) Walk Step_All(Walk w, const size_t until, const Placed* const hint) {
    Node it = w.it;
    Placed* out = w.out;
    uint32_t last = w.last;
    uint32_t* fall = w.fall;
    const Placed* ahead = fetch ? hint + w.index + fetch_ahead : nullptr;
    for (size_t left = until > w.index ? until - w.index : 0; left > 0; --left) {
        if (fetch) {
            // A node spans two cache lines: its links and position, its age, life and colour.
            const char* node = reinterpret_cast<const char*>(&*(ahead++)->node);
            __builtin_prefetch(node);
            __builtin_prefetch(node + sizeof(splash) - 1);
        }
        const Node here = it++;
        splash& p = *here;
        // The step of Step, but only as far as it shows: a particle that dies is erased at once,
        // so neither its place nor its fade is worked out.
        const uint32_t age = p.age + 1;
        p.age = age;
        if (__builtin_expect(age >= p.life || p.dead, 0)) {
            p.dead = true;
            spare.splice(spare.end(), splash_list, here);
            continue;
        }
        Move(p);
        // A survivor is younger than its life, so a life below 256 keeps its age in the table.
        const uint32_t alpha = __builtin_expect(p.life < 256, 1) ? fade_table.alpha[p.life][age] : Fade(age, p.life);
        const uint32_t color = (p.color & 0xFFFFFF00u) | alpha;
        p.color = color;
        out->node = here;
        out->color = color;
        if (watch && __builtin_expect(color < last, 0)) *fall++ = static_cast<uint32_t>(out - walked.Data());
        last = color;
        ++out;
    }
    return Walk{it, until, out, last, fall};
}

// Steps the particles from w on until the place until as Step_All does, fetching ahead while the
// last order reaches that far.
template <bool watch>
Walk Step_Until(Walk w, size_t until, const Placed* hint, size_t hinted) {
    if (hinted > fetch_ahead)
        w = Step_All<true, watch>(w, std::max(w.index, std::min(until, hinted - fetch_ahead)), hint);
    return Step_All<false, watch>(w, until, hint);
}

// Relinks the list to order[0, total), its nodes, and builds their streaks into out, sized for
// them, with one batch for each run of neighbours of one colour. Apart from the step, so that
// each loop keeps what it needs at hand.
template <typename Ends>
__attribute__((always_inline)) inline void Relink_Build_With(const Placed* const order, const size_t total,
                                                             const View& view, SplashGeometry& out, Ends ends) {
    Node place = splash_list.begin();
    float* xy = out.xy.data();
    size_t first = 0; // the current batch's first particle
    uint32_t color = order->color;
#if defined(__SSE2__)
    __m128i wild = _mm_setzero_si128();
#endif
    const Placed* const end = order + total;
    for (const Placed* q = order; q != end; ++q, xy += 4) {
        Relink(place, q->node);
#if defined(__SSE2__)
        Near_Streak(ends(*q->node), view, xy, wild);
#else
        Streak(*q->node, view, xy);
#endif
        if (__builtin_expect(q->color != color, 0)) {
            const size_t at = static_cast<size_t>(q - order);
            out.batches.push_back({color, 2 * first, 2 * (at - first)});
            first = at;
            color = q->color;
        }
    }
    out.batches.push_back({color, 2 * first, 2 * (total - first)});
#if defined(__SSE2__)
    if (Any_Wild(wild))
        for (size_t k = 0; k < total; ++k) Streak(*order[k].node, view, out.xy.data() + 4 * k);
#endif
    (void)ends;
}

__attribute__((noinline)) void Relink_Build_Narrow(const Placed* order, size_t total, const View& view,
                                                   SplashGeometry& out) {
    Relink_Build_With(order, total, view, out, Narrow_Ends{});
}

#if defined(SPLASH_WIDE)
__attribute__((noinline, target("avx"))) void Relink_Build_Wide(const Placed* order, size_t total, const View& view,
                                                                SplashGeometry& out) {
    Relink_Build_With(order, total, view, out, Wide_Ends{});
}
#endif

#if defined(SPLASH_WIDE)
bool allow_wide = true;
#endif

void Relink_Build(const Placed* order, size_t total, const View& view, SplashGeometry& out) {
#if defined(SPLASH_WIDE)
    if (allow_wide && Processor_Has_Wide_Lanes()) {
        Relink_Build_Wide(order, total, view, out);
        return;
    }
#endif
    Relink_Build_Narrow(order, total, view, out);
}

// Every particle is stepped and the dead are erased. The old survivors stand in runs of one red,
// green and blue, in rising order of those, since the last advance sorted them; fading changes
// only the alpha, so a run whose alphas fell somewhere is put back in order of alpha on its own,
// equals keeping their order. The walk notes where colours fall, so that only those runs are
// looked at; should the runs not rise (the list was changed in between), the rest of the list is
// taken as new. The arrivals are then sorted apart and merged in after old equals: together the
// order of a stable sort of the whole list by colour. All this is done on arrays of the nodes;
// the list is relinked to the order at the end, by splices, so pointers to particles stay valid.
// When out is given, the streaks are built in the same walk, from the nodes the step has just
// brought near.
void Advance(SplashGeometry* out, float scale, int16_t rxmin, int16_t rymin) {
    spare.clear();
    const size_t n = splash_list.size();
    const size_t hinted = placed.Holds(n) ? std::min(splash_in_order, n) : 0;
    const size_t in_order = std::min(splash_in_order, n);
    Placed* const walk_out = walked.Room(n);
    uint32_t* const fell = falls.Room(n);
    // First every particle is stepped, and the survivors written down in list order: the old
    // ones, then the arrivals.
    Walk walk{splash_list.begin(), 0, walk_out, 0, fell};
    walk = Step_Until<true>(walk, in_order, placed.Data(), hinted);
    size_t old = static_cast<size_t>(walk.out - walk_out);
    const size_t fallen = static_cast<size_t>(walk.fall - fell);
    walk = Step_Until<false>(walk, n, placed.Data(), hinted);
    const size_t kept = static_cast<size_t>(walk.out - walk_out);
    // With no fall the walk wrote the old ones down in their order already: they stay where they
    // are, and the two arrays change roles, instead of a copy of the whole field.
    const bool in_place = fallen == 0;
    if (in_place) placed.Swap(walked);
    Placed* const order = in_place ? walk_out : placed.Room(kept);

    // Then the old ones are put in order a run at a time. Between two falls the colours rise, so
    // a run's ends are found by halving; a fall to a lower red, green and blue means the runs
    // stopped rising.
    const Placed* const w = walk_out;
    size_t done = 0; // order[0, done) is final
    for (size_t k = 0; k < fallen;) {
        const size_t f = fell[k];
        const uint32_t base = w[f].color & 0xFFFFFF00u;
        if (base < (w[f - 1].color & 0xFFFFFF00u)) {
            old = f;
            break;
        }
        const size_t start = Rising_Lower(w, done, f, base);
        // The later falls of the same run: one whose neighbour before has the same red, green
        // and blue, since the colours rise in between.
        for (++k;
             k < fallen && (w[fell[k] - 1].color & 0xFFFFFF00u) == base && (w[fell[k]].color & 0xFFFFFF00u) == base;
             ++k) {
        }
        const size_t bound = k < fallen ? fell[k] : old;
        const size_t end = base == 0xFFFFFF00u ? bound : Rising_Lower(w, fell[k - 1], bound, base + 256);
        std::copy(w + done, w + start, order + done);
        Settle_Run(w + start, end - start, order + start);
        done = end;
    }
    if (!in_place) std::copy(w + done, w + old, order + done);

    // The arrivals are sorted where the walk left them, then merged from the back into the order:
    // the old particles that belong after every arrival, usually all of them, stay where they are.
    // Where the order is the walk's own array the arrivals lie in the merge's way, so they are
    // merged from a copy.
    Placed* fresh = walk_out + old;
    const size_t arrived = kept - old;
    const size_t total = kept;
    if (arrived > 0) {
        if (arrived < count_sort_from)
            Insert_Sort(fresh, arrived);
        else
            std::stable_sort(fresh, fresh + arrived, Placed_Less);
        if (in_place) fresh = std::copy(fresh, fresh + arrived, walked.Room(arrived)) - arrived;
        size_t i = old, at = total;
        for (size_t a = arrived; a-- > 0;) {
            while (i > 0 && fresh[a].color < order[i - 1].color) Put(order + --at, order[--i]);
            Put(order + --at, fresh[a]);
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
    Relink_Build(order, total, View(scale, rxmin, rymin), *out);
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

    const float angle = static_cast<float>(Unit(c) * two_pi);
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

bool splash::operator<(splash other) const { return color < other.color; }

splash* Splash_Create(double x, double y, Vorpane::Video::Base::Color color) {
    if (spare.empty()) {
        splash_list.emplace_back(static_cast<float>(x), static_cast<float>(y));
    } else {
        splash_list.splice(splash_list.end(), spare, spare.begin());
        splash_list.back() = splash(static_cast<float>(x), static_cast<float>(y));
    }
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

void Splash_Allow_Wide(bool allow) {
#if defined(SPLASH_WIDE)
    allow_wide = allow;
#else
    (void)allow;
#endif
}

void Splash_Build(const std::list<splash>& particles, float scale, int16_t rxmin, int16_t rymin, SplashGeometry& out) {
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
