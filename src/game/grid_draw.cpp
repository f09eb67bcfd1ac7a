// The grid as a picture: the ringing animation of the nodes and the two ways of drawing them.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/frame_settings.h"
#include "game/gl_state.h"
#include "game/grid.h"
#include "game/grid_local.h"
#include "game/state.h"
#include "game/util.h"

namespace {

constexpr unsigned node_values = 12;
// The phase counts frames of one oscillation; a node fed by a steady push nearby never comes to
// rest, so the count stops here instead of wrapping into a negative phase, whose exp(-0.01 n)
// would grow without bound. At this age the envelope is long since zero.
constexpr int phase_max = 32767;
constexpr short moving_mask = 0x7f;
constexpr short kind_mask = GRID_FIXED | GRID_VOID;
constexpr uint16_t thin_width = 1;
constexpr uint16_t wall_width = 3;

// The grid's extent that is safe to index: the node counts as the grid globals give them, held
// to what the matrix really holds.
struct Extent {
    int nx = 0, ny = 0;
    ptrdiff_t across = 0; // elements from node (i, j) to (i + 1, j)
    ptrdiff_t down = 0;   // elements from node (i, j) to (i, j + 1)

    short* At(int i, int j) const { return grid->data + i * across + j * down; }
};

Extent GridExtent() {
    Extent e;
    if (!grid || grid->sizeZ < node_values) return e;
    e.nx = std::min<int>(grid_x, static_cast<int>(std::min<uint32_t>(grid->sizeX, 32767)));
    e.ny = std::min<int>(grid_y, static_cast<int>(std::min<uint32_t>(grid->sizeY, 32767)));
    e.nx = std::max(e.nx, 0);
    e.ny = std::max(e.ny, 0);
    e.down = grid->sizeZ;
    e.across = static_cast<ptrdiff_t>(grid->sizeY) * grid->sizeZ;
    return e;
}

void Rest(short* n) {
    n[amp_x] = n[amp_y] = n[amp_z] = 0;
    n[phase] = 0;
    n[flags] = static_cast<short>(n[flags] & moving_mask);
}

#if defined(__SSE2__)
// exp(-0.01 n) and cos(0.15 n) of the first frames of an oscillation, when most nodes ring:
// the same values the functions give, computed once. A bomb starts every node at the same phase.
constexpr int swing_steps = 2048;
struct SwingTerms {
    double e[swing_steps + 1];
    double c[swing_steps + 1];
};

const SwingTerms& Terms() {
    static const SwingTerms terms = [] {
        SwingTerms t;
        for (int n = 0; n <= swing_steps; ++n) {
            t.e[n] = std::exp(-0.01 * n);
            t.c[n] = std::cos(0.15 * n);
        }
        return t;
    }();
    return terms;
}

// Built at load, so the look-ups of every node of every frame pass no first-use guard.
const SwingTerms& swing_terms = Terms();

// Past the table the envelope is below exp(-20.48), under 2^-29: times any 16-bit amplitude the
// swing is below 2^-14 of a pixel, which rounds to 0, as a swing of 0 does. So the terms are
// taken as 0 there, and every whole value comes out as the functions' would make it; the step
// then makes no call, which would cost every node of the column its registers.
double Envelope(int n) { return n <= swing_steps ? swing_terms.e[n] : 0.0; }
double Wave(int n) { return n <= swing_steps ? swing_terms.c[n] : 0.0; }

// off_x, off_y, off_z and the value after them, widened to 32 bits.
inline __m128i Load_Four(const short* p) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
}

// The low 16 bits of each lane as a signed value, as Wrap16 gives them.
inline __m128i Wrap16_Four(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

// off_x, off_y, off_z and the value after them as they lie, in the low four 16-bit lanes: the
// step keeps a node's displacement so, the three axes side by side.
inline __m128i Load_Narrow(const short* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
// a + b lane by lane in 32 bits, for the low four 16-bit lanes of each: one multiply-add sums each pair.
inline __m128i Sum_Wide(__m128i a, __m128i b) { return _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi16(1)); }
// Whether off_x, off_y and off_z, in the low 16-bit lanes, are all 0.
inline bool Zero_Three16(__m128i v) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())) & 0x3f) == 0x3f;
}

// The bounds Grid_Hold_Between keeps off_y in, in lane 1 of 16 bits, the other lanes' the whole
// 16-bit range: a bound beyond 16 bits holds nothing a 16-bit value can take, so it is narrowed to
// the edge of the range. A column's bounds for off_x are kept alike, in lane 0.
struct HoldLanes {
    __m128i low, high;
    // For the height, lane 2: thrice the row's high and low bound, which the height's bounds are
    // thrice y less; lanes 0 and 1 hold what leaves x and y alone, the rest zero.
    __m128i z_high3, z_low3;
};

inline short Narrow_Bound(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }

// Whether a span's bounds, and thrice them, are 16-bit values.
inline bool Thrice_Fits(const GridHold& h) { return std::max(std::abs(h.low), std::abs(h.high)) <= 32767 / 3; }

// round(amp * e * c) of a node's three amplitudes (and the value after them), from amp on, for
// a phase of 1 ... swing_steps, in the low four 16-bit lanes. The phase is 1 or more, so each
// product is below 32768 * exp(-0.01) in size and its rounding fits 16 bits. Two products at a time.
struct Swing_Lanes {
    // Held here, where it stays in a register: a store from the lanes may be to anything as far as
    // the compiler knows, the reference to the tables included.
    const SwingTerms* terms = &swing_terms;

    __m128i operator()(const short* amp, ptrdiff_t step) const {
        const __m128i a = Load_Four(amp);
        const __m128d ee = _mm_set1_pd(terms->e[step]), cc = _mm_set1_pd(terms->c[step]);
        const __m128d lo = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(a), ee), cc);
        const __m128d hi = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(a, 8)), ee), cc);
        const __m128i rounded = _mm_unpacklo_epi64(round_half_small_x2(lo), round_half_small_x2(hi));
        return _mm_packs_epi32(rounded, rounded);
    }
};

// Swing, then Grid_Hold_Between when hold, for a free node whose coupled displacement (as Couple
// leaves it) is o, in the low 16-bit lanes, not yet stored: the displacement is kept in a register from the coupling to
// the store, and the node's own values are touched only as the step needs them. Returns what it stored in off_x ...
// off_z, in the low 16-bit lanes as Load_Narrow gives it. column_low, column_high: the column's bounds, in lane 0 as
// HoldLanes keeps a row's in lane 1. narrow: the node is held (hold is true), and its bounds and thrice them lie within
// 16 bits, so the height's bounds are worked out in the lanes, where the saturating difference is the one held to 16
// bits.
template <bool narrow>
[[gnu::always_inline]] inline __m128i Swing_Held(short* n, __m128i o, bool hold, __m128i column_low,
                                                 __m128i column_high, const GridHold& down, const HoldLanes& lanes,
                                                 Swing_Lanes swing) {
    n[flags] = static_cast<short>(n[flags] | GRID_MOVING);
    const bool still = Zero_Three16(o);
    if (still && (n[phase] == 0 || (n[amp_x] == 0 && n[amp_y] == 0 && n[amp_z] == 0))) {
        // At rest every bound holds the zeros as they are.
        n[off_x] = n[off_y] = n[off_z] = 0;
        Rest(n);
        return _mm_setzero_si128();
    }
    __m128i r = o;
    if (n[phase] == 0) {
        n[amp_x] = Grid_Capture(static_cast<short>(_mm_extract_epi16(r, 0)));
        n[amp_y] = Grid_Capture(static_cast<short>(_mm_extract_epi16(r, 1)));
        n[amp_z] = Grid_Capture(static_cast<short>(_mm_extract_epi16(r, 2)));
    }
    // As wide as an index: the phase serves as one into the tables.
    const ptrdiff_t now = n[phase];
    ptrdiff_t step;
    __m128i swung_by;
    if (static_cast<size_t>(now) < swing_steps) {
        // The common case, one test: a phase from 0 up that the table still holds the next of.
        step = now + 1;
        swung_by = swing(n + amp_x, step);
    } else {
        step = std::clamp<ptrdiff_t>(now + 1, 1, phase_max);
        // Past the table the swing rounds to nothing, as Envelope tells.
        swung_by = step <= swing_steps ? swing(n + amp_x, step) : _mm_setzero_si128();
    }
    n[phase] = static_cast<short>(step);

    // off = (off + round(amp * e * c)) / 2 on each axis, the sum's low 16 bits halved toward
    // zero: the sum wraps in its 16-bit lane as the 16-bit store would.
    const __m128i target = _mm_add_epi16(o, swung_by);
    const __m128i swung = _mm_srai_epi16(_mm_add_epi16(target, _mm_srli_epi16(target, 15)), 1);

    if (Zero_Three16(swung)) {
        // It rests only if the next frame would leave it at zero as well.
        const int next = static_cast<int>(step + 1);
        const double e1 = Envelope(next);
        const double c1 = Wave(next);
        bool quiet = true;
        // The product is at most 32768 in size: its rounding is a whole number, 0 where half of it is.
        for (unsigned a = 0; a < 3 && quiet; ++a) quiet = round_half_small(n[amp_x + a] * e1 * c1) == 0;
        if (quiet) Rest(n);
    }
    r = swung;
    if (hold) {
        // off_x and off_y in their spans, each bound in its own lane.
        r = _mm_min_epi16(_mm_max_epi16(r, column_low), column_high);
        r = _mm_min_epi16(_mm_max_epi16(r, lanes.low), lanes.high);
    }
    if (narrow) {
        // y into lane 2, thrice it there and nothing in the others: 3y fits, y being held.
        const __m128i y3 =
            _mm_mullo_epi16(_mm_shufflelo_epi16(r, _MM_SHUFFLE(3, 1, 1, 0)), _mm_setr_epi16(0, 0, 3, 0, 0, 0, 0, 0));
        r = _mm_min_epi16(_mm_max_epi16(r, _mm_subs_epi16(y3, lanes.z_high3)), _mm_subs_epi16(y3, lanes.z_low3));
    } else if (hold) {
        // off_z in the bounds that follow from off_y.
        const int y = static_cast<short>(_mm_extract_epi16(r, 1));
        const int z_low = std::max(3 * (y - down.high), -32768), z_high = std::min(3 * (y - down.low), 32767);
        const int z = std::clamp<int>(static_cast<short>(_mm_extract_epi16(r, 2)), z_low, z_high);
        r = _mm_insert_epi16(r, z, 2);
    }
    // The fourth value stored here is pos_x, which the caller writes next.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(n), r);
    return r;
}
#endif

// The step written plainly, a node at a time, every exp and cos taken: the lanes' shortcuts
// (resting nodes, shared terms, the tables' end) must not change a single value of it.
void Swing_Plain(short* n, ptrdiff_t across, ptrdiff_t down) {
    // (i - 1, j) and (i, j - 1) already hold this step's values: the update runs in place.
    for (unsigned a = off_x; a <= off_z; ++a) {
        const int sum = n[a + across] + n[a + down] + n[a - across] + n[a - down];
        n[a] = Wrap16(n[a] + sum / 5);
    }
    n[flags] = static_cast<short>(n[flags] | GRID_MOVING);
    if (n[phase] == 0)
        for (unsigned a = 0; a < 3; ++a) n[amp_x + a] = Grid_Capture(n[off_x + a]);
    const int step = std::clamp(n[phase] + 1, 1, phase_max);
    n[phase] = static_cast<short>(step);
    const double e = std::exp(-0.01 * step), c = std::cos(0.15 * step);
    // The product is at most 32768 in size, and the sum's low 16 bits are what the store keeps.
    for (unsigned a = 0; a < 3; ++a)
        n[off_x + a] =
            static_cast<short>(Wrap16(n[off_x + a] + static_cast<int>(std::round(n[amp_x + a] * e * c))) / 2);
    if (n[off_x] == 0 && n[off_y] == 0 && n[off_z] == 0) {
        // It rests only if the next frame would leave it at zero as well.
        const double e1 = std::exp(-0.01 * (step + 1)), c1 = std::cos(0.15 * (step + 1));
        bool quiet = true;
        for (unsigned a = 0; a < 3; ++a) quiet = quiet && std::round(n[amp_x + a] * e1 * c1) * 0.5 == 0.0;
        if (quiet) Rest(n);
    }
}

// A node's drawn coordinate relative to the view corner, in window pixels.
inline short Project(short pos, short corner, float scale) {
    const float p = static_cast<float>(Wrap16(pos - corner)) * scale;
    // Truncated toward zero, the low 16 bits kept: what to_short does, without its range checks
    // for the products an int holds.
    if (std::fabs(p) < 2147483648.0f) return Wrap16(static_cast<int>(p));
    return to_short(p);
}

// Every node's vertex and kind for one frame, worked out once (a node serves a column and a
// row), in the matrix's order: node (i, j) at i * ny + j. Small enough to stay at hand while the
// rows cross the columns.
struct NodeView {
    std::vector<short> xs, ys;
    std::vector<short> row_xs, row_ys; // the same vertices row by row: node (i, j) at j * nx + i
    std::vector<uint8_t> kinds;        // flags masked with GRID_FIXED | GRID_VOID
};

#if defined(__SSE2__)
// The vertices of four nodes down a column at once (n, n + down, ...), as Project gives them,
// into xs[0..3] and ys[0..3] and the same in drawn's lanes 0 ... 3 and 4 ... 7, and their kinds
// into kinds[0..3]; false, with nothing written, when a product falls outside what 32 bits hold. corner holds the view
// corner's x and y four times over, in 16-bit lanes. within: the scale lies in [0, 1], so every product of a 16-bit
// difference lies in the 16-bit range, and truncated it is its own low 16 bits.
template <bool within>
inline bool Project_Four(const short* n, ptrdiff_t down, __m128i corner, __m128 scale, short* xs, short* ys,
                         uint8_t* kinds, __m128i& drawn) {
    // pos_x and pos_y lie side by side, in lanes 0 and 1 of the eight values from pos_x on.
    auto pos = [n, down](int q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + q * down + pos_x)); };
    const __m128i p0 = pos(0), p1 = pos(1), p2 = pos(2), p3 = pos(3);
    const __m128i ab = _mm_unpacklo_epi32(p0, p1);
    const __m128i cd = _mm_unpacklo_epi32(p2, p3);
    // x0 y0 x1 y1 x2 y2 x3 y3 less the corner, with the 16-bit wrap Project gives the difference.
    const __m128i rel = _mm_sub_epi16(_mm_unpacklo_epi64(ab, cd), corner);
    const __m128 low = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(rel, rel), 16)), scale);
    const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(rel, rel), 16)), scale);
    __m128i v;
    if (within) {
        v = _mm_packs_epi32(_mm_cvttps_epi32(low), _mm_cvttps_epi32(high));
    } else {
        const __m128 sign = _mm_set1_ps(-0.0f), limit = _mm_set1_ps(2147483648.0f);
        const __m128 fits =
            _mm_and_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, low), limit), _mm_cmplt_ps(_mm_andnot_ps(sign, high), limit));
        if (_mm_movemask_ps(fits) != 15) return false;
        // The low 16 bits of each whole value.
        v = _mm_packs_epi32(Wrap16_Four(_mm_cvttps_epi32(low)), Wrap16_Four(_mm_cvttps_epi32(high)));
    }
    // The xs apart from the ys.
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(xs), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(ys), _mm_srli_si128(v, 8));
    drawn = v;
    // The flags lie in lane 7 of the same eight values: the four gathered, masked and narrowed
    // to bytes, in memory order.
    const __m128i tail = _mm_unpackhi_epi32(_mm_unpackhi_epi16(p0, p1), _mm_unpackhi_epi16(p2, p3));
    const __m128i kind = _mm_and_si128(_mm_srli_si128(tail, 8), _mm_set1_epi16(kind_mask));
    const int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(kind, kind));
    std::memcpy(kinds, &four, sizeof four);
    return true;
}
#endif

template <bool within>
[[gnu::always_inline]] inline void View_Nodes(const Extent& g, float scale, NodeView& v) {
    const size_t count = static_cast<size_t>(g.nx) * g.ny;
    v.xs.resize(count);
    v.ys.resize(count);
    v.row_xs.resize(count);
    v.row_ys.resize(count);
    v.kinds.resize(count);
    // Held apart: a byte stored to the kinds could otherwise be any of these changing.
    short* const xs = v.xs.data();
    short* const ys = v.ys.data();
    short* const row_xs = v.row_xs.data();
    short* const row_ys = v.row_ys.data();
    uint8_t* const kinds = v.kinds.data();
    const ptrdiff_t down = g.down;
    const int nx = g.nx, ny = g.ny;
    const short rxmin = camera_rxmin, rymin = camera_rymin;
#if defined(__SSE2__)
    const __m128i corner = _mm_setr_epi16(rxmin, rymin, rxmin, rymin, rxmin, rymin, rxmin, rymin);
    const __m128 scales = _mm_set1_ps(scale);
#endif
    size_t k = 0;
    for (int i = 0; i < nx; ++i) {
        const short* n = g.At(i, 0);
        int j = 0;
#if defined(__SSE2__)
        for (; j + 3 < ny; j += 4, k += 4, n += 4 * down) {
            __m128i drawn;
            if (!Project_Four<within>(n, down, corner, scales, xs + k, ys + k, kinds + k, drawn)) break;
            // Straight from the lanes, not read back.
            short* const rx = row_xs + static_cast<ptrdiff_t>(j) * nx + i;
            short* const ry = row_ys + static_cast<ptrdiff_t>(j) * nx + i;
            rx[0] = static_cast<short>(_mm_extract_epi16(drawn, 0));
            rx[nx] = static_cast<short>(_mm_extract_epi16(drawn, 1));
            rx[2 * nx] = static_cast<short>(_mm_extract_epi16(drawn, 2));
            rx[3 * nx] = static_cast<short>(_mm_extract_epi16(drawn, 3));
            ry[0] = static_cast<short>(_mm_extract_epi16(drawn, 4));
            ry[nx] = static_cast<short>(_mm_extract_epi16(drawn, 5));
            ry[2 * nx] = static_cast<short>(_mm_extract_epi16(drawn, 6));
            ry[3 * nx] = static_cast<short>(_mm_extract_epi16(drawn, 7));
        }
#endif
        for (; j < ny; ++j, ++k, n += down) {
            xs[k] = row_xs[j * nx + i] = Project(n[pos_x], rxmin, scale);
            ys[k] = row_ys[j * nx + i] = Project(n[pos_y], rymin, scale);
            kinds[k] = static_cast<uint8_t>(n[flags] & kind_mask);
        }
    }
}

[[gnu::noinline]] void View_Nodes_Scaled(const Extent& g, float scale, NodeView& v) {
    if (scale >= 0.0f && scale <= 1.0f)
        View_Nodes<true>(g, scale, v);
    else
        View_Nodes<false>(g, scale, v);
}

// The points of one frame's lines as they are written: room for the most a grid can give is
// made once per frame, so no point checks for growth.
struct LineWriter {
    short* xs;
    short* ys;
    size_t count;

    void Add(short x, short y) {
        xs[count] = x;
        ys[count] = y;
        ++count;
    }

    // The points of nodes from ... to of a line (node k at from_x[k], from_y[k]) as one strip,
    // dropping the middle one of any three in turn that lie on one straight, axis-aligned line,
    // the middle between the others: GL lights the same pixels either way, and a resting grid
    // then costs two vertices a line instead of one a node. The strip's last two points are kept
    // at hand, so each point is looked at once.
    void AddStrip(const short* from_x, const short* from_y, int from, int to) {
        auto between = [](short a, short b, short c) { return (a <= b && b <= c) || (a >= b && b >= c); };
        if (to < from) return;
        size_t n = count;
        // The first two points always stay; from then on the strip's last two are kept at hand.
        xs[n] = from_x[from];
        ys[n] = from_y[from];
        ++n;
        if (to == from) {
            count = n;
            return;
        }
        short x1 = xs[n - 1], y1 = ys[n - 1];
        short x2 = from_x[from + 1], y2 = from_y[from + 1];
        xs[n] = x2;
        ys[n] = y2;
        ++n;
        const int end = to + 1;
        int at = from + 2;
        while (at != end) {
#if defined(__SSE2__)
            // A point is dropped only where it repeats the x, or the y, of the strip's last two
            // points. While none is dropped those are the line's two points before it, so eight
            // points in turn of which none repeats both are all kept, as they are: a ringing grid
            // gives such runs almost everywhere.
            if (end - at >= 8) {
                auto load = [](const short* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
                const __m128i px = load(from_x + at), py = load(from_y + at);
                // Lane k: point at + k repeats the one before it; before that, the same one step back,
                // where lane 0 asks the strip's last two points.
                const __m128i same_x = _mm_cmpeq_epi16(load(from_x + at - 1), px);
                const __m128i same_y = _mm_cmpeq_epi16(load(from_y + at - 1), py);
                const __m128i before_x = _mm_insert_epi16(_mm_slli_si128(same_x, 2), -(x1 == x2), 0);
                const __m128i before_y = _mm_insert_epi16(_mm_slli_si128(same_y, 2), -(y1 == y2), 0);
                const __m128i line = _mm_or_si128(_mm_and_si128(same_x, before_x), _mm_and_si128(same_y, before_y));
                if (_mm_movemask_epi8(line) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + n), px);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + n), py);
                    n += 8;
                    at += 8;
                    x1 = from_x[at - 2];
                    y1 = from_y[at - 2];
                    x2 = from_x[at - 1];
                    y2 = from_y[at - 1];
                    continue;
                }
            }
            // Otherwise the eight (or what is left) one at a time.
            const int stop = std::min(end, at + 8);
#else
            const int stop = end;
#endif
            for (; at != stop; ++at) {
                const short x = from_x[at], y = from_y[at];
                const bool straight =
                    (x1 == x2 && x2 == x && between(y1, y2, y)) || (y1 == y2 && y2 == y && between(x1, x2, x));
                if (straight) {
                    xs[n - 1] = x;
                    ys[n - 1] = y;
                } else {
                    xs[n] = x;
                    ys[n] = y;
                    ++n;
                    x1 = x2;
                    y1 = y2;
                }
                x2 = x;
                y2 = y;
            }
        }
        count = n;
    }
};

void AddBatch(GridLines& out, GridLines::Kind kind, uint16_t width, size_t first, size_t end) {
    const uint32_t count = static_cast<uint32_t>(end - first);
    if (count == 0) return;
    // Consecutive segment lists of one width draw the same picture as one list.
    if (kind == GridLines::Segments && !out.batches.empty()) {
        GridLines::Batch& last = out.batches.back();
        if (last.kind == GridLines::Segments && last.width == width && last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    out.batches.push_back({kind, width, static_cast<uint32_t>(first), count});
}

// The most points one column or row of len nodes can give: a strip over every free run with one
// node more at each end (runs are apart by a node at least), and two points per wall run.
size_t MostPoints(int len) { return 3 * static_cast<size_t>(len) + 2; }

// Where the animated drawing's lines run: thin strips over the free runs, reaching one node into
// the wall or border on each side, and after each column's or row's strips the ends of its wall
// runs of two nodes or more, drawn thick. The runs follow from the nodes' kinds alone, which change
// only when walls are built: they are found once for a layout and walked again every frame.
struct LinePlan {
    struct Run {
        uint32_t first; // index of the line's node 0 in the view a strip reads
        int from, to;   // a strip over nodes from ... to, or (walls) wall_ends[from ... to - 1]
        bool strip;
        bool row; // a strip that reads the view row by row
    };
    std::vector<uint8_t> kinds; // the kinds the runs were found for, in the view's order
    std::vector<Run> runs;
    std::vector<uint32_t> wall_ends; // view indices
};

// The runs of one column or row: node k of the line is at first + k * stride in the node view,
// for k = 0 ... len - 1, and its strips read node k at strip_first + k in the column view, or in
// the row view when row; the walk starts at 1.
void PlanLine(LinePlan& plan, const uint8_t* all_kinds, size_t first, size_t stride, int len, size_t strip_first,
              bool row) {
    const uint8_t* kinds = all_kinds + first;
    const uint32_t line = static_cast<uint32_t>(strip_first);
    const int walls_from = static_cast<int>(plan.wall_ends.size());
    for (int k = 1; k < len;) {
        const uint8_t kind = kinds[k * stride];
        int b = k;
        while (b + 1 < len && kinds[(b + 1) * stride] == kind) ++b;
        if (kind == 0) {
            plan.runs.push_back({line, k - 1, std::min(b + 1, len - 1), true, row});
        } else if (kind == GRID_FIXED && b > k) {
            plan.wall_ends.push_back(static_cast<uint32_t>(first + k * stride));
            plan.wall_ends.push_back(static_cast<uint32_t>(first + b * stride));
        }
        k = b + 1;
    }
    plan.runs.push_back({line, walls_from, static_cast<int>(plan.wall_ends.size()), false, row});
}

void Plan_Lines(LinePlan& plan, const NodeView& v, int nx, int ny) {
    plan.kinds = v.kinds;
    plan.runs.clear();
    plan.wall_ends.clear();
    const size_t rows = static_cast<size_t>(ny);
    const size_t columns = static_cast<size_t>(nx);
    for (int c = 1; c < nx; ++c) PlanLine(plan, v.kinds.data(), c * rows, 1, ny, c * rows, false);
    for (int r = 1; r < ny; ++r) PlanLine(plan, v.kinds.data(), static_cast<size_t>(r), rows, nx, r * columns, true);
}

void Draw_Plan(GridLines& out, LineWriter& w, const NodeView& v, const LinePlan& plan) {
    const short* const xs = v.xs.data();
    const short* const ys = v.ys.data();
    const short* const row_xs = v.row_xs.data();
    const short* const row_ys = v.row_ys.data();
    for (const LinePlan::Run& run : plan.runs) {
        const size_t start = w.count;
        if (run.strip) {
            // Every strip reads its nodes side by side, a column's from the column view and a
            // row's from the row view.
            w.AddStrip((run.row ? row_xs : xs) + run.first, (run.row ? row_ys : ys) + run.first, run.from, run.to);
            AddBatch(out, GridLines::Strip, thin_width, start, w.count);
        } else {
            for (int e = run.from; e < run.to; ++e) w.Add(xs[plan.wall_ends[e]], ys[plan.wall_ends[e]]);
            AddBatch(out, GridLines::Segments, wall_width, start, w.count);
        }
    }
}

void Submit(const GridLines& lines) {
    if (lines.batches.empty()) return;
    // The enables, the line width and the colour go back as they were: a sprite's texture left
    // bound and enabled must neither tint the lines nor be switched off for the next caller.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    GL_Untextured();
    // Pixel centres, as the engine's own lines: a one-pixel line covers exactly one row and a
    // wall exactly three. A 16-bit value plus a half is exact as a float, what GL keeps of a vertex.
    static std::vector<GLfloat> centres;
    centres.resize(2 * lines.xs.size());
    for (size_t p = 0; p < lines.xs.size(); ++p) {
        centres[2 * p] = static_cast<GLfloat>(lines.xs[p] + 0.5);
        centres[2 * p + 1] = static_cast<GLfloat>(lines.ys[p] + 0.5);
    }
    // Each run of batches of one kind and width goes in one call: a multi-draw is defined as the
    // same draws in turn, and the rasteriser then sets up once for the run, not once per line.
    static const auto multi_draw =
        reinterpret_cast<PFNGLMULTIDRAWARRAYSPROC>(SDL_GL_GetProcAddress("glMultiDrawArrays"));
    static std::vector<GLint> firsts;
    static std::vector<GLsizei> counts;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, centres.data());
    for (size_t at = 0; at < lines.batches.size();) {
        const GridLines::Batch& head = lines.batches[at];
        const GLenum mode = head.kind == GridLines::Strip ? GL_LINE_STRIP : GL_LINES;
        const Vorpane::Video::Base::Color c = head.kind == GridLines::Strip ? lines.color : lines.wall_color;
        glColor4ub(static_cast<GLubyte>(c >> 24), static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8),
                   static_cast<GLubyte>(c));
        glLineWidth(static_cast<GLfloat>(head.width));
        firsts.clear();
        counts.clear();
        for (; at < lines.batches.size(); ++at) {
            const GridLines::Batch& b = lines.batches[at];
            if (b.kind != head.kind || b.width != head.width) break;
            firsts.push_back(static_cast<GLint>(b.first));
            counts.push_back(static_cast<GLsizei>(b.count));
        }
        if (multi_draw) {
            multi_draw(mode, firsts.data(), counts.data(), static_cast<GLsizei>(firsts.size()));
        } else {
            for (size_t k = 0; k < firsts.size(); ++k) glDrawArrays(mode, firsts[k], counts[k]);
        }
    }
    glPopClientAttrib();
    glPopAttrib();
}

GridLines frame_lines;
std::vector<short> thin_x, thin_y, thick_x, thick_y;

void SimplePoint(std::vector<short>& xs, std::vector<short>& ys, const short* n) {
    xs.push_back(Wrap16(n[pos_x] - camera_rxmin));
    ys.push_back(Wrap16(n[pos_y] - camera_rymin));
}

// One column or row of the simple drawing, laid out as AnimatedLine's.
void SimpleLine(const short* first, ptrdiff_t stride, int len) {
    auto node = [&](int k) { return first + k * stride; };
    for (int a = 1; a < len;) {
        const short kind = static_cast<short>(node(a)[flags] & kind_mask);
        int b = a;
        while (b + 1 < len && (node(b + 1)[flags] & kind_mask) == kind) ++b;
        // A lone free node between walls is left out: no thin line crosses a one-node gap.
        if (!(kind & GRID_VOID) && a != b) {
            if (kind & GRID_FIXED) {
                SimplePoint(thick_x, thick_y, node(a));
                SimplePoint(thick_x, thick_y, node(b));
            } else {
                SimplePoint(thin_x, thin_y, node(a - 1));
                SimplePoint(thin_x, thin_y, node(std::min(b + 1, len - 1)));
            }
        }
        a = b + 1;
    }
}

#if defined(__SSE2__)
// One column of the step, down from row 1. The update runs in place: the node above already
// holds this step's values, as the register carries them; the node itself and the one below are
// read once. always_held: every node of the column is held between the border nodes.
template <bool always_held, bool narrow>
[[gnu::always_inline]] inline void Update_Column(const Extent& g, int i, int spacing, const GridHold& across,
                                                 const GridHold* spans, const HoldLanes* row_lanes) {
    const Swing_Lanes swing;
    const __m128i column_low =
        _mm_setr_epi16(Narrow_Bound(across.low), -32768, -32768, -32768, -32768, -32768, -32768, -32768);
    const __m128i column_high =
        _mm_setr_epi16(Narrow_Bound(across.high), 32767, 32767, 32767, 32767, 32767, 32767, 32767);
    const __m128 five = _mm_set1_ps(5.0f);
    const ptrdiff_t across_step = g.across, down_step = g.down;
    const int x = i * spacing;
    short* n = g.At(i, 1);
    __m128i above = Load_Narrow(n - down_step);
    __m128i self = Load_Narrow(n);
    // Taken into locals: the lanes' stores may be to anything, as far as the compiler knows.
    const int last = g.ny - 1;
    for (int j = 1; j < last; ++j, n += down_step) {
        const __m128i below = Load_Narrow(n + down_step);
        if (n[flags] & GRID_FIXED) {
            n[off_x] = n[off_y] = n[off_z] = 0;
            n[phase] = 0;
            n[flags] = static_cast<short>(n[flags] | GRID_MOVING);
            n[amp_x] = n[amp_y] = n[amp_z] = 0;
            above = _mm_setzero_si128();
        } else {
            // off += (sum of the four neighbours' off) / 5. The sum is at most 4 * 32768 in size,
            // exact in single precision, and a quotient that is not whole lies a fifth or more
            // from one, far beyond the division's rounding: truncated, it is the integer division's.
            const __m128i sum = _mm_add_epi32(Sum_Wide(Load_Narrow(n + across_step), Load_Narrow(n - across_step)),
                                              Sum_Wide(below, above));
            const __m128i fifth = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sum), five));
            // The fifth fits 16 bits, and the 16-bit sum wraps as the store would.
            const __m128i o = _mm_add_epi16(self, _mm_packs_epi32(fifth, fifth));
            const bool hold = always_held || (across.inner && spans[j].inner);
            above = Swing_Held<narrow>(n, o, hold, column_low, column_high, spans[j], row_lanes[j], swing);
        }
        self = below;
        n[pos_x] = Wrap16(x + n[off_x]);
        n[pos_y] = Wrap16(j * spacing + n[off_y] - n[off_z] / 3);
    }
}

// Every inner column of the step, left to right.
[[gnu::noinline]] void Update_Columns(const Extent& g, int spacing, const GridHold* spans, const HoldLanes* row_lanes,
                                      bool rows_inner, bool rows_narrow) {
    for (int i = 1; i < g.nx - 1 && g.ny >= 3; ++i) {
        const GridHold across = Grid_Hold_Span(i, grid_x);
        // Every node of an arena of sensible size is held; the test per node is for the others.
        if (across.inner && rows_inner && rows_narrow && Thrice_Fits(across))
            Update_Column<true, true>(g, i, spacing, across, spans, row_lanes);
        else if (across.inner && rows_inner)
            Update_Column<true, false>(g, i, spacing, across, spans, row_lanes);
        else
            Update_Column<false, false>(g, i, spacing, across, spans, row_lanes);
    }
}
#endif

} // namespace

void Grid_Update() {
#if defined(__SSE2__)
    if (!grid) Grid_Init();
    const Extent g = GridExtent();
    // Held apart from the nodes: a store to a node could otherwise be the spacing changing.
    const int spacing = grid_s;
    // The rows' spans are the same in every column.
    static std::vector<GridHold> rows;
    rows.resize(static_cast<size_t>(std::max(g.ny, 0)));
    for (int j = 1; j < g.ny - 1; ++j) rows[j] = Grid_Hold_Span(j, grid_y);
    const GridHold* const spans = rows.data();
    static std::vector<HoldLanes> row_lanes;
    row_lanes.resize(rows.size());
    bool rows_inner = true, rows_narrow = true;
    for (int j = 1; j < g.ny - 1; ++j) {
        const short low = Narrow_Bound(spans[j].low), high = Narrow_Bound(spans[j].high);
        row_lanes[j].low = _mm_setr_epi16(-32768, low, -32768, -32768, -32768, -32768, -32768, -32768);
        row_lanes[j].high = _mm_setr_epi16(32767, high, 32767, 32767, 32767, 32767, 32767, 32767);
        rows_inner = rows_inner && spans[j].inner;
        rows_narrow = rows_narrow && Thrice_Fits(spans[j]);
        if (rows_narrow) {
            row_lanes[j].z_high3 = _mm_setr_epi16(32767, 32767, static_cast<short>(3 * spans[j].high), 0, 0, 0, 0, 0);
            row_lanes[j].z_low3 = _mm_setr_epi16(-32768, -32768, static_cast<short>(3 * spans[j].low), 0, 0, 0, 0, 0);
        }
    }
    Update_Columns(g, spacing, spans, row_lanes.data(), rows_inner, rows_narrow);
#else
    Grid_Update_Plain();
#endif
}

void Grid_Update_Plain() {
    if (!grid) Grid_Init();
    const Extent g = GridExtent();
    for (int i = 1; i < g.nx - 1; ++i) {
        const GridHold across = Grid_Hold_Span(i, grid_x);
        for (int j = 1; j < g.ny - 1; ++j) {
            short* const n = g.At(i, j);
            if (n[flags] & GRID_FIXED) {
                n[off_x] = n[off_y] = n[off_z] = 0;
                n[phase] = 0;
                n[flags] = static_cast<short>(n[flags] | GRID_MOVING);
                n[amp_x] = n[amp_y] = n[amp_z] = 0;
            } else {
                Swing_Plain(n, g.across, g.down);
                const GridHold down = Grid_Hold_Span(j, grid_y);
                if (across.inner && down.inner) Grid_Hold_Between(n, across, down);
            }
            n[pos_x] = Wrap16(i * grid_s + n[off_x]);
            n[pos_y] = Wrap16(j * grid_s + n[off_y] - n[off_z] / 3);
        }
    }
}

Vorpane::Video::Base::Color Grid_Wall_Color(Vorpane::Video::Base::Color grid) {
    Vorpane::Video::Base::Color wall = 0xff;
    for (int shift : {24, 16, 8}) {
        const unsigned c = grid >> shift & 0xff;
        wall |= (c + (255 - c + 1) / 2) << shift;
    }
    return wall;
}

float Grid_Scale() {
    if (!game.videoCore) return 0.0f;
    const Vorpane::Config::Base::Section& settings = game.videoCore->settings;
    auto w = settings.find("width"), h = settings.find("height");
    if (w == settings.end() || h == settings.end()) return 0.0f;
    const double s = std::min(w->second.ToNumber() / 1360.0, h->second.ToNumber() / 1020.0);
    return std::isfinite(s) ? static_cast<float>(s) : 0.0f;
}

void Grid_Build_Lines(GridLines& out, float scale) {
    out.Clear();
    out.color = grid_color;
    out.wall_color = Grid_Wall_Color(grid_color);
    const Extent g = GridExtent();
    if (g.nx < 2 || g.ny < 2) return;
    static NodeView view;
    View_Nodes_Scaled(g, scale, view);
    // Written straight into the caller's lists, grown to the most a grid can give and cut back
    // to the size reached: they fill nothing as they grow, and keep their room from frame to frame.
    const size_t most = (g.nx - 1) * MostPoints(g.ny) + (g.ny - 1) * MostPoints(g.nx);
    out.xs.resize(most);
    out.ys.resize(most);
    LineWriter w{out.xs.data(), out.ys.data(), 0};
    // The kinds say the extent as well: a view of another shape has another count.
    static LinePlan plan;
    static int plan_ny = -1;
    if (plan_ny != g.ny || plan.kinds != view.kinds) {
        Plan_Lines(plan, view, g.nx, g.ny);
        plan_ny = g.ny;
    }
    Draw_Plan(out, w, view, plan);
    out.xs.resize(w.count);
    out.ys.resize(w.count);
}

void Grid_Render() {
    if (!grid) Grid_Init();
    Grid_Build_Lines(frame_lines, Grid_Scale());
    // Without a context (a recording or null video core) there is nothing to draw on.
    if (!GL_Context()) return;
    Submit(frame_lines);
    // The grid is the frame's background: handed to the rasteriser now, it is drawn while the
    // game steps its objects, instead of after everything at the end of the frame.
    glFlush();
}

void Grid_Draw() {
    if (Frame_Grid_Mode() == 1)
        Grid_Draw_Complex();
    else
        Grid_Draw_Simple();
}

void Grid_Draw_Complex() {
    if (!grid) Grid_Init();
    Grid_Update();
    Grid_Render();
}

void Grid_Draw_Simple() {
    if (!grid) Grid_Init();
    thin_x.clear();
    thin_y.clear();
    thick_x.clear();
    thick_y.clear();
    const Extent g = GridExtent();
    if (g.nx >= 2 && g.ny >= 2) {
        for (int c = 1; c < g.nx; ++c) SimpleLine(g.At(c, 0), g.down, g.ny);
        for (int r = 1; r < g.ny; ++r) SimpleLine(g.At(0, r), g.across, g.nx);
    }
    if (!game.videoCore) return;
    game.videoCore->DrawLines(thin_x, thin_y, grid_color, thin_width);
    game.videoCore->DrawLines(thick_x, thick_y, Grid_Wall_Color(grid_color), wall_width);
}
