// Clock, number texts, asset paths and the game's random generator.
#include "game/util.h"

#include <sys/time.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <sstream>

#include "game/state.h"

double microtime() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    // tv_usec is normally below one million; the floor keeps the fraction below 1 even when it is
    // not, e.g. 1500000 gives 1.5, then 0.5.
    double f = tv.tv_usec / 1000000.0;
    if (f >= 1) f -= std::floor(f);
    return static_cast<double>(tv.tv_sec) + f;
}

int time() { return static_cast<int>(std::time(nullptr)); }

std::string itoa(int value, int radix) {
    // Any radix outside 2 to 16 returns an empty string, so callers can't index past the digit
    // table.
    if (radix < 2 || radix > 16) return std::string();
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Remainders of a negative value are negative: their magnitude picks the digit, so the most
    // negative int needs no negation that would overflow.
    int v = value;
    // Digits come out least significant first and are reversed at the end: -26 in radix 16 gives
    // remainders -10 ('a') then -1 ('1'), so "a1-" reverses to "-1a".
    do {
        int r = v % radix;
        text += digits[r < 0 ? -r : r];
        v /= radix;
    } while (v != 0);
    if (value < 0) text += '-';
    return std::string(text.rbegin(), text.rend());
}

std::string ftoa(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string Game_GFXDir(std::string name, bool quality) {
    std::string path = game_datadir + "/gfx/";
    if (quality) {
        double q = 2;
        if (game.videoCore) q = game.videoCore->settings["quality"].ToNumber();
        // Without a video core q stays 2, so the path goes to "glow/" or "high/" according to the
        // game setting "glow".
        if (q == 0)
            path += "low/";
        else if (q == 1)
            path += "med/";
        else if (config["glow"].ToNumber() == 1)
            path += "glow/";
        else
            path += "high/";
    }
    return path + name;
}

namespace {
uint32_t rand_state = 1;
}

int game_rand() {
    // The unsigned multiply wraps modulo 2^32, and the result is bits 16 to 30 of the new state,
    // hence 0 to 32767.
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int>((rand_state >> 16) & 0x7fff);
}

// The default state is 1, so an unseeded run repeats the sequence of game_srand(1).
void game_srand(unsigned int seed) { rand_state = seed; }

bool Processor_Has_Wide_Lanes() {
#if defined(__x86_64__) && defined(__GNUC__)
    // A function-local static is set up once; the comma operator runs __builtin_cpu_init before
    // the feature is read.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    return has;
#else
    return false;
#endif
}

int16_t to_short_wrapped(double value) {
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    // Wrap like a two's-complement store of the low 16 bits, without the undefined cast.
    double m = std::fmod(t, 65536.0);
    if (m < 0) m += 65536.0;
    int bits = static_cast<int>(m);
    return static_cast<int16_t>(bits >= 32768 ? bits - 65536 : bits);
}

int to_int(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    // The checks compare as doubles before the cast, so values past either end saturate at INT_MAX
    // or INT_MIN.
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}
