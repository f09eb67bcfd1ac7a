// Small shared utilities of the game core: units, clock, number texts, asset paths, random numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/export.h"

/// The field's units, one copy for the core and the plug-ins: the game measures in arena pixels
/// and degrees, Box2D and the C library in metres and radians. Doubles: arithmetic in float casts
/// them at the use, so that it stays float.
constexpr double px_per_metre = 40.0;
constexpr double metres_per_px = 0.025;
constexpr double deg_per_rad = 57.29577951308232;
constexpr double rad_per_deg = 0.017453292519943295;
constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2 * pi;

/// Wall-clock seconds since 1970, with microsecond resolution.
VEXA_API double microtime();
/// The C runtime's time in whole seconds since 1970.
VEXA_API int time();
/// value in radix 2 to 16 with the digits "0123456789abcdef"; empty for any other radix.
VEXA_API std::string itoa(int value, int radix);
/// value as a default output stream writes it (six significant digits, general format).
VEXA_API std::string ftoa(double value);
/// The path of an image under the installation's gfx folder; with quality true inside the folder
/// for the video setting "quality" ("low/", "med/", "high/", or "glow/" with the glow pass on).
VEXA_API std::string Game_GFXDir(std::string name, bool quality);

/// Whether the processor has the wider (AVX) lanes that the particles' own copy of their frame
/// work is built for. Asked at the first frame, once: the processor's features are
/// read in by then, whatever order the libraries' start-up code ran in.
VEXA_API bool Processor_Has_Wide_Lanes();

/// The largest value game_rand returns; formulas divide by it for a number in [0, 1].
constexpr int GAME_RAND_MAX = 32767;
/// The process-wide random generator that all game code draws from: 0 to 32767, the classic
/// linear congruential sequence, so seeded runs repeat exactly.
VEXA_API int game_rand();
/// Seeds game_rand as srand seeds rand.
VEXA_API void game_srand(unsigned int seed);

/// The out-of-range part of to_short: the low 16 bits of the truncated value; NaN and infinities give 0.
VEXA_API int16_t to_short_wrapped(double value);
/// A double as a 16-bit value: truncated toward zero, the low 16 bits kept as signed; NaN and
/// infinities give 0. Inline: it runs for every vertex of every frame.
inline int16_t to_short(double value) {
    // Most values are in range: a plain truncating cast is defined there and much cheaper.
    if (value > -32769.0 && value < 32768.0) return static_cast<int16_t>(static_cast<int>(value));
    return to_short_wrapped(value);
}
/// Below this magnitude round_half_away is also a whole number of 64 bits (round_half_small).
constexpr double ROUND_SMALL_LIMIT = 4503599627370496.0; // 2^52
/// The largest double below one half: added before truncating, a half still reaches the next
/// whole number and anything less does not, and no branch depends on the fraction (the
/// particles' are random).
constexpr double ROUND_HALF_BIAS = 0.49999999999999994;
/// round_half_away as an integer, for |x| below ROUND_SMALL_LIMIT only: the caller checks.
inline int64_t round_half_small(double x) { return static_cast<int64_t>(x + std::copysign(ROUND_HALF_BIAS, x)); }
#if defined(__SSE2__)
/// round_half_small of two doubles at once, in the low two 32-bit lanes: only for values whose
/// rounding fits 32 bits.
inline __m128i round_half_small_x2(__m128d x) {
    const __m128d sign = _mm_set1_pd(-0.0);
    return _mm_cvttpd_epi32(_mm_add_pd(x, _mm_or_pd(_mm_set1_pd(ROUND_HALF_BIAS), _mm_and_pd(x, sign))));
}
#endif
/// std::round (halves away from zero), bit for bit, inline: it runs for every particle and every
/// grid node of every frame, and the library's is an out-of-line call.
inline double round_half_away(double x) {
    // From 2^52 up every double is whole; NaN and infinities go the library's way too.
    if (!(std::fabs(x) < ROUND_SMALL_LIMIT)) return std::round(x);
    return std::copysign(static_cast<double>(round_half_small(x)), x); // -0.4 rounds to -0
}

/// A setting (a double) as an int: truncated toward zero and held to the int range; NaN gives 0.
VEXA_API int to_int(double value);
