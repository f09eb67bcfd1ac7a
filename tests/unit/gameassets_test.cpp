// The game's generated pictures, sounds and music as the build leaves them in the installation
// folder: every file the kinds, modes and menus load, at its size, with the properties that
// show in play (symmetry where a spin wraps, heading art pointing up, no clipping, clean loops).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/rgba.h"

namespace fs = std::filesystem;

namespace {

const double pi = 3.14159265358979;
const char* const looks[] = {"low", "med", "high", "glow"};

fs::path Installed(const std::string& relative) {
    const char* bin = std::getenv("PELLDRIFT_BIN");
    return fs::path(bin ? bin : ".") / relative;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    double Alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3];
    }
    // Bilinear alpha at a point in pixel coordinates (pixel centres at +0.5).
    double AlphaAt(double x, double y) const {
        x -= 0.5;
        y -= 0.5;
        int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        double fx = x - x0, fy = y - y0;
        return (Alpha(x0, y0) * (1 - fx) + Alpha(x0 + 1, y0) * fx) * (1 - fy) +
               (Alpha(x0, y0 + 1) * (1 - fx) + Alpha(x0 + 1, y0 + 1) * fx) * fy;
    }
};

bool Load(const fs::path& path, Picture& out) {
    return testkit::SurfaceToRgba(IMG_Load(path.c_str()), out.w, out.h, out.rgba);
}

// The picture's alpha against itself turned by `angle` about its centre: the mean difference
// relative to the mean alpha (0 for a figure that the turn maps onto itself).
double TurnDifference(const Picture& p, double angle) {
    double diff = 0, sum = 0, c = std::cos(angle), s = std::sin(angle);
    const double cx = p.w / 2.0, cy = p.h / 2.0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double a = p.Alpha(x, y), b = p.AlphaAt(cx + dx * c - dy * s, cy + dx * s + dy * c);
            diff += std::fabs(a - b);
            sum += a;
        }
    return sum > 0 ? diff / sum : 1;
}

struct SpriteCase {
    const char* file;
    int size;
    int fold;          // the angle step its kind turns it by is a full turn / fold; 0: none
    bool heading;      // turned to where it moves: the art points up
    bool wide = false; // its wings reach wider than its nose reaches ahead, as its body does
};

const SpriteCase sprite_cases[] = {
    {"player.png", 48, 0, true, true}, {"player_shield.png", 64, 4, false}, {"cursor.png", 32, 4, false},
    {"bullet.png", 16, 0, true},       {"button.png", 56, 0, false},        {"pinwheel.png", 44, 4, false},
    {"diamond.png", 48, 0, false},     {"dodger.png", 48, 0, false},        {"quark.png", 36, 0, false},
    {"proton.png", 44, 3, false},      {"spinner.png", 56, 4, false},       {"splitter.png", 44, 0, false},
    {"splitter2.png", 28, 0, false},   {"asteroid1.png", 64, 0, false},     {"asteroid2.png", 64, 0, false},
    {"asteroid3.png", 64, 0, false},   {"snake.png", 20, 0, false},         {"snake2.png", 20, 0, false},
    {"turret.png", 48, 0, true},       {"bomb.png", 48, 4, false},          {"vortex.png", 64, 0, false},
};

// Every kind's picture in every look, loaded, handed to check; it stops at one that would not load.
template <typename Check>
void ForEverySprite(Check check) {
    for (const SpriteCase& c : sprite_cases)
        for (const char* look : looks) {
            Picture p;
            fs::path path = Installed(std::string("gfx/") + look + "/" + c.file);
            if (!Load(path, p)) {
                ADD_FAILURE() << path << ": " << IMG_GetError();
                return;
            }
            check(c, path, p);
        }
}

} // namespace

TEST(GameSprites, EveryKindHasItsPictureInEveryLook) {
    ForEverySprite([](const SpriteCase& c, const fs::path& path, const Picture& p) {
        EXPECT_EQ(p.w, c.size) << path;
        EXPECT_EQ(p.h, c.size) << path;
        double opaque = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) opaque += p.Alpha(x, y) / 255;
        EXPECT_GT(opaque, c.size * 0.75) << path << " is nearly empty";
    });
}

// Drawn without the glow pass a sprite shows its picture's edge wherever light reaches it: every
// picture's strokes and halo fade to nothing inside it, its outermost pixels all but transparent.
TEST(GameSprites, EveryPictureFadesOutBeforeItsEdge) {
    ForEverySprite([](const SpriteCase&, const fs::path& path, const Picture& p) {
        double most = 0;
        for (int k = 0; k < p.w; ++k) most = std::max({most, p.Alpha(k, 0), p.Alpha(k, p.h - 1)});
        for (int k = 0; k < p.h; ++k) most = std::max({most, p.Alpha(0, k), p.Alpha(p.w - 1, k)});
        EXPECT_LE(most, 2) << path << ": the picture's edge shows";
    });
}

// A kind that reduces its angle modulo the step jumps back by one step: invisible only when
// the figure is the same a step on.
TEST(GameSprites, SpinningFiguresAreSymmetricUnderTheirAngleStep) {
    for (const SpriteCase& c : sprite_cases) {
        if (c.fold == 0) continue;
        for (const char* look : looks) {
            Picture p;
            ASSERT_TRUE(Load(Installed(std::string("gfx/") + look + "/" + c.file), p)) << c.file;
            double step = 2 * pi / c.fold;
            // A quarter turn maps pixel centres onto pixel centres; a third does not, and resampling
            // thin lines costs up to about 0.15 where an unsymmetric figure gives 0.45 or more.
            double tolerance = c.fold == 4 ? 0.02 : 0.2;
            EXPECT_LT(TurnDifference(p, step), tolerance) << look << "/" << c.file;
        }
    }
    // The measure does tell shapes apart: the ship is nothing like itself a quarter turn on.
    Picture ship;
    ASSERT_TRUE(Load(Installed("gfx/med/player.png"), ship));
    EXPECT_GT(TurnDifference(ship, pi / 2), 0.5);
}

// The nose is at the top and reaches farthest from the centre (ahead of the sides too, but for a
// ship wider than long).
TEST(GameSprites, HeadingArtPointsUp) {
    for (const SpriteCase& c : sprite_cases) {
        if (!c.heading) continue;
        for (const char* look : looks) {
            Picture p;
            ASSERT_TRUE(Load(Installed(std::string("gfx/") + look + "/" + c.file), p)) << c.file;
            double up = 0, down = 0, left = 0, right = 0, weight_x = 0, weight_y = 0, weight = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    double a = p.Alpha(x, y);
                    double dx = x + 0.5 - p.w / 2.0, dy = y + 0.5 - p.h / 2.0;
                    weight += a;
                    weight_x += a * dx;
                    weight_y += a * dy;
                    if (a < 128) continue;
                    up = std::max(up, -dy);
                    down = std::max(down, dy);
                    left = std::max(left, -dx);
                    right = std::max(right, dx);
                }
            // The nose leads the tail always, and the sides too unless the body is wider than long.
            const double beside = c.wide ? 0.0 : std::max(left, right);
            EXPECT_GT(up, std::max(down, beside) + 0.9) << look << "/" << c.file;
            EXPECT_NEAR(left, right, 1.0) << look << "/" << c.file;
            EXPECT_NEAR(weight_x / weight, 0, 0.3) << look << "/" << c.file << " leans to one side";
            EXPECT_LT(weight_y / weight, 0.0) << look << "/" << c.file << ": the weight should sit toward the nose";
        }
    }
}

namespace {

struct Wav {
    int rate = 0, channels = 0;
    SDL_AudioFormat format = 0;
    std::vector<double> s; // -1 to 1
    double Seconds() const { return rate ? double(s.size()) / rate : 0; }
    // The loudest sample over [from, to), the stretch held to the sound.
    double Peak(size_t from = 0, size_t to = SIZE_MAX) const {
        to = std::min(to, s.size());
        from = std::min(from, to);
        double p = 0;
        for (auto i = s.begin() + from; i != s.begin() + to; ++i) p = std::max(p, std::fabs(*i));
        return p;
    }
    double Rms(size_t from, size_t to) const {
        double e = 0;
        to = std::min(to, s.size());
        for (size_t i = from; i < to; ++i) e += s[i] * s[i];
        return to > from ? std::sqrt(e / double(to - from)) : 0;
    }
    // Zero crossings a second over a stretch: twice the pitch of a plain tone.
    double CrossingRate(size_t from, size_t to) const {
        int n = 0;
        to = std::min(to, s.size());
        for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return to > from ? n * double(rate) / double(to - from) : 0;
    }
};

bool LoadWav(const fs::path& path, Wav& out) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len)) return false;
    out.rate = spec.freq;
    out.channels = spec.channels;
    out.format = spec.format;
    std::vector<int16_t> raw(len / 2);
    std::memcpy(raw.data(), buf, raw.size() * 2);
    SDL_FreeWAV(buf);
    out.s.clear();
    for (int16_t v : raw) out.s.push_back(v / 32768.0);
    return true;
}

enum class Pitch { any, rises, falls };

struct SoundCase {
    const char* file;
    double min_seconds, max_seconds;
    int stacked; // copies the game may play at once: together they must stay below full scale
    Pitch pitch;
};

const SoundCase sound_cases[] = {
    {"beep1.wav", 0.06, 0.1, 2, Pitch::any},
    {"beep2.wav", 0.08, 0.13, 2, Pitch::any},
    {"2-subwooferbomb.wav", 0.25, 0.4, 1, Pitch::falls},
    {"2-nerve.wav", 0.3, 0.5, 1, Pitch::any},
    {"2-bubblingbrew.wav", 0.3, 0.5, 1, Pitch::any},
    {"sound1.wav", 0.05, 0.15, 2, Pitch::falls},
    {"sound2.wav", 0.05, 0.15, 2, Pitch::rises},
    {"sound4.wav", 0.02, 0.08, 10, Pitch::any},
    {"bullet1.wav", 0.02, 0.06, 8, Pitch::falls},
    {"shield.wav", 0.07, 0.14, 1, Pitch::any},
    {"tollen29.wav", 0.3, 0.5, 2, Pitch::any},
    {"player-die.wav", 0.8, 2.5, 1, Pitch::any},
    {"gameover.wav", 1.0, 3.0, 1, Pitch::falls},
    {"amber.wav", 0.5, 1.0, 1, Pitch::any},
    {"amber2.wav", 0.2, 0.4, 1, Pitch::rises},
};

} // namespace

TEST(GameSounds, EffectsAreShortRampedAndLeaveRoomToStack) {
    for (const SoundCase& c : sound_cases) {
        SCOPED_TRACE(c.file);
        Wav w;
        ASSERT_TRUE(LoadWav(Installed(std::string("audio/") + c.file), w)) << SDL_GetError();
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.format, AUDIO_S16LSB);
        EXPECT_GE(w.Seconds(), c.min_seconds);
        EXPECT_LE(w.Seconds(), c.max_seconds);
        const double peak = w.Peak();
        EXPECT_GT(peak, 0.03) << "nearly silent";
        EXPECT_LT(peak * c.stacked, 1.0) << c.stacked << " at once would clip";
        // The attack ramps over milliseconds, and the end has faded: no click at either edge.
        // A sound shorter than its edges has no middle to judge them against.
        const size_t ms = static_cast<size_t>(w.rate / 1000);
        ASSERT_GE(w.s.size(), 2 * ms) << "shorter than two milliseconds";
        EXPECT_LT(w.Peak(0, ms / 2), 0.3 * peak) << "starts with a click";
        EXPECT_LT(w.Peak(w.s.size() - ms, w.s.size()), 0.1 * peak) << "stops with a click";
        if (c.pitch != Pitch::any) {
            // The loud first half against the second half's audible part.
            const size_t n = w.s.size();
            double early = w.CrossingRate(n / 10, n * 4 / 10), late = w.CrossingRate(n * 6 / 10, n * 9 / 10);
            if (c.pitch == Pitch::rises) {
                EXPECT_GT(late, early * 1.15);
            } else {
                EXPECT_LT(late, early / 1.15);
            }
        }
    }
}

// Looped while the ship moves: its end runs straight into its start, with no fade between.
TEST(GameSounds, ThrustLoopJoinsItsOwnStart) {
    Wav w;
    ASSERT_TRUE(LoadWav(Installed("audio/player-move.wav"), w)) << SDL_GetError();
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.channels, 1);
    EXPECT_GE(w.Seconds(), 0.5);
    EXPECT_LE(w.Seconds(), 1.0);
    const size_t n = w.s.size();
    ASSERT_GT(n, 1000u);
    double largest_step = 0;
    for (size_t i = 1; i < n; ++i) largest_step = std::max(largest_step, std::fabs(w.s[i] - w.s[i - 1]));
    EXPECT_LE(std::fabs(w.s.front() - w.s.back()), largest_step) << "the seam jumps more than any step inside";
    // The slope carries on across the seam as well: a kink shows as a click too.
    double slope_end = w.s[n - 1] - w.s[n - 2], slope_start = w.s[1] - w.s[0], seam = w.s[0] - w.s[n - 1];
    EXPECT_NEAR(seam, (slope_end + slope_start) / 2, largest_step * 0.5);
    const double whole = w.Rms(0, n);
    const size_t edge = static_cast<size_t>(w.rate / 50);
    EXPECT_NEAR(w.Rms(0, edge), whole, whole * 0.5) << "the start fades in";
    EXPECT_NEAR(w.Rms(n - edge, n), whole, whole * 0.5) << "the end fades out";
    EXPECT_LT(w.Peak(), 0.6);
    // A low hum: most zero crossings well below 400 a second.
    EXPECT_LT(w.CrossingRate(0, n), 400);
}

namespace {

struct Track {
    int rate = 0, channels = 0;
    std::vector<float> left, right;
    double Rms(const std::vector<float>& s, size_t from, size_t to) const {
        double e = 0;
        to = std::min(to, s.size());
        for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
        return to > from ? std::sqrt(e / double(to - from)) : 0;
    }
};

bool Decode(const fs::path& path, Track& out, std::string& why) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        why = "not an Ogg Vorbis file";
        return false;
    }
    vorbis_info* info = ov_info(&vf, -1);
    out.rate = info ? static_cast<int>(info->rate) : 0;
    out.channels = info ? info->channels : 0;
    float** pcm = nullptr;
    int section = 0;
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
        out.left.insert(out.left.end(), pcm[0], pcm[0] + n);
        out.right.insert(out.right.end(), pcm[out.channels > 1 ? 1 : 0], pcm[out.channels > 1 ? 1 : 0] + n);
    }
    ov_clear(&vf);
    if (n < 0) why = "decoding stopped on an error";
    return n == 0;
}

const char* const track_files[] = {"menu.ogg",        "alone.ogg",  "eve.ogg",           "heavenrd2.ogg", "zero.ogg",
                                   "killingtime.ogg", "rocket.ogg", "chaozdevotion.ogg", "jump.ogg"};

} // namespace

TEST(GameMusic, TracksAreCleanStereoLoopsOfHalfAMinute) {
    std::vector<Track> tracks;
    for (const char* name : track_files) {
        SCOPED_TRACE(name);
        Track t;
        std::string why;
        ASSERT_TRUE(Decode(Installed(std::string("audio/music/") + name), t, why)) << why;
        EXPECT_EQ(t.channels, 2);
        EXPECT_GE(t.rate, 22050);
        const size_t n = t.left.size();
        const double seconds = double(n) / std::max(t.rate, 1);
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 45.0);
        ASSERT_GT(n, static_cast<size_t>(t.rate));
        for (const std::vector<float>* side : {&t.left, &t.right}) {
            const std::vector<float>& s = *side;
            size_t clipped = 0;
            double largest_step = 0;
            for (size_t i = 0; i < n; ++i) {
                clipped += std::fabs(s[i]) >= 0.999f;
                if (i) largest_step = std::max(largest_step, double(std::fabs(s[i] - s[i - 1])));
            }
            EXPECT_EQ(clipped, 0u) << "samples at full scale";
            const double whole = t.Rms(s, 0, n);
            EXPECT_GT(whole, 0.05) << "nearly silent";
            // Played round, the end runs into the start: the step across the seam is like the steps
            // beside it, and neither end fades away.
            double local = 0;
            for (size_t i = 1; i <= 64; ++i) local += std::fabs(s[i] - s[i - 1]) + std::fabs(s[n - i] - s[n - i - 1]);
            local /= 128;
            EXPECT_LE(std::fabs(s.front() - s.back()), 4 * local + 1e-3) << "the loop's seam jumps";
            EXPECT_LE(std::fabs(s.front() - s.back()), largest_step * 0.5) << "the loop's seam jumps";
            const size_t half_second = static_cast<size_t>(t.rate / 2);
            EXPECT_GT(t.Rms(s, 0, half_second), whole * 0.3) << "fades in";
            EXPECT_GT(t.Rms(s, n - half_second, n), whole * 0.3) << "fades out";
        }
        tracks.push_back(std::move(t));
    }
    // Each place of the game has a piece of its own: no two tracks are one tune at another length.
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b) {
            const size_t n =
                std::min({tracks[a].left.size(), tracks[b].left.size(), static_cast<size_t>(tracks[a].rate * 10)});
            double ab = 0, aa = 0, bb = 0;
            for (size_t i = 0; i < n; ++i) {
                ab += double(tracks[a].left[i]) * tracks[b].left[i];
                aa += double(tracks[a].left[i]) * tracks[a].left[i];
                bb += double(tracks[b].left[i]) * tracks[b].left[i];
            }
            EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb + 1e-12), 0.5) << track_files[a] << " and " << track_files[b];
        }
}

TEST(GamePictures, LogoIsAWideNameOnTransparentBlack) {
    Picture logo;
    ASSERT_TRUE(Load(Installed("gfx/logo.png"), logo)) << IMG_GetError();
    // The main menu scales it as 2048 pixels wide.
    EXPECT_EQ(logo.w, 2048);
    EXPECT_GE(logo.w, 4 * logo.h);
    int lit_columns = 0, first = logo.w, last = -1;
    for (int x = 0; x < logo.w; ++x) {
        bool lit = false;
        for (int y = 0; y < logo.h && !lit; ++y) lit = logo.Alpha(x, y) > 128;
        if (!lit) continue;
        ++lit_columns;
        first = std::min(first, x);
        last = std::max(last, x);
    }
    // Spread over most of the width, with margins on both sides and the corners clear.
    EXPECT_GT(last - first, logo.w * 3 / 4);
    EXPECT_GT(first, 0);
    EXPECT_LT(last, logo.w - 1);
    EXPECT_GT(lit_columns, logo.w / 3);
    for (auto [x, y] : {std::pair{0, 0}, {logo.w - 1, 0}, {0, logo.h - 1}, {logo.w - 1, logo.h - 1}})
        EXPECT_EQ(logo.Alpha(x, y), 0) << x << "," << y;
}

TEST(GamePictures, EveryModeHasItsOwnPreview) {
    const char* const modes[] = {"default", "maze", "physics", "survival", "chainreaction", "asteroids"};
    std::vector<Picture> previews;
    for (const char* id : modes) {
        SCOPED_TRACE(id);
        Picture p;
        ASSERT_TRUE(Load(Installed(std::string("gfx/rulesets/") + id + ".png"), p)) << IMG_GetError();
        EXPECT_EQ(p.w * 3, p.h * 4) << "not 4:3";
        EXPECT_GE(p.w, 320);
        // A picture of the screen: opaque, mostly dark, with a fair amount drawn on it.
        size_t lit = 0, opaque = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            opaque += p.rgba[i + 3] == 255;
            lit += std::max({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]}) > 96;
        }
        const size_t pixels = p.rgba.size() / 4;
        EXPECT_EQ(opaque, pixels);
        EXPECT_GT(lit, pixels / 50);
        EXPECT_LT(lit, pixels / 2);
        previews.push_back(std::move(p));
    }
    for (size_t a = 0; a < previews.size(); ++a)
        for (size_t b = a + 1; b < previews.size(); ++b) {
            if (previews[a].rgba.size() != previews[b].rgba.size()) continue;
            double diff = 0;
            for (size_t i = 0; i < previews[a].rgba.size(); ++i)
                diff += std::abs(previews[a].rgba[i] - previews[b].rgba[i]);
            EXPECT_GT(diff / double(previews[a].rgba.size()), 8.0) << modes[a] << " and " << modes[b] << " look alike";
        }
}

namespace {

struct Vec {
    double x, y;
};

// Distance from p to the segment from a to b, in pixels.
double ToSegment(Vec p, Vec a, Vec b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool InsidePolygon(Vec p, const std::vector<Vec>& poly) {
    bool in = false;
    for (size_t k = 0, l = poly.size() - 1; k < poly.size(); l = k++) {
        const Vec a = poly[k], b = poly[l];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The line art in the top `rows` rows of a picture: the pixels at least half as bright as the
// brightest are its lines, the dimmer ones that still show are its halo.
struct LineArt {
    std::vector<Vec> lit; // the lit pixels' centres
    double left = 1e9, right = -1e9;
    double r = 0, g = 0, b = 0; // the lines' mean colour
    double halo = 0;            // halo pixels per line pixel
};

LineArt LineArtOf(const Picture& p, int rows) {
    auto light = [&](int x, int y) {
        const uint8_t* px = p.At(x, y);
        return (px[0] + px[1] + px[2]) / 3.0 * px[3] / 255.0;
    };
    double top = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < p.w; ++x) top = std::max(top, light(x, y));
    LineArt art;
    int faint = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < p.w; ++x) {
            const double l = light(x, y);
            if (l < top / 2) {
                faint += l >= 4;
                continue;
            }
            art.lit.push_back({x + 0.5, y + 0.5});
            art.left = std::min(art.left, x + 0.5);
            art.right = std::max(art.right, x + 0.5);
            art.r += p.At(x, y)[0];
            art.g += p.At(x, y)[1];
            art.b += p.At(x, y)[2];
        }
    if (const double n = double(art.lit.size())) {
        art.r /= n;
        art.g /= n;
        art.b /= n;
        art.halo = faint / n;
    }
    return art;
}

} // namespace

// A life is a spare ship, so the HUD's life icon is the ship: its body's outline (x ahead, y to
// its right, in pixels) turned nose up about the cell's centre, in the ship's colours and with the
// baked halo of its "high" look, at a size that keeps the lives apart where the HUD draws them.
TEST(GamePictures, TheLifeIconIsTheShip) {
    const std::vector<Vec> body = {{-3, 20}, {-14, 8}, {-14, -8}, {-3, -20}, {17, 0}};
    Picture atlas, picture;
    ASSERT_TRUE(Load(Installed("gfx/icons.png"), atlas)) << IMG_GetError();
    ASSERT_TRUE(Load(Installed("gfx/high/player.png"), picture)) << IMG_GetError();
    const int cell = atlas.w;
    ASSERT_EQ(atlas.h, 2 * cell);
    // The HUD shows the life cell one row short.
    const LineArt icon = LineArtOf(atlas, cell - 1), ship = LineArtOf(picture, picture.h);
    ASSERT_FALSE(icon.lit.empty());

    // Its size against the ship's picture, from the wings: both lines are drawn as wide, so the
    // spans differ by the hull's.
    double wings = 0;
    for (const Vec& v : body) wings = std::max(wings, 2 * std::fabs(v.y));
    const double size = 1 + ((icon.right - icon.left) - (ship.right - ship.left)) / wings;
    EXPECT_GE(size, 0.6) << "the life icon is too small to read as the ship";
    std::vector<Vec> outline;
    for (const Vec& v : body) outline.push_back({cell / 2.0 + v.y * size, cell / 2.0 - v.x * size});

    // Nothing lit outside the hull farther than its line's half width and a pixel...
    std::string stray, missing;
    for (const Vec& q : icon.lit) {
        if (InsidePolygon(q, outline)) continue;
        double d = 1e9;
        for (size_t k = 0; k < outline.size(); ++k)
            d = std::min(d, ToSegment(q, outline[k], outline[(k + 1) % outline.size()]));
        if (d > 2.1) stray += " " + std::to_string(int(q.x)) + "," + std::to_string(int(q.y));
    }
    EXPECT_EQ(stray, "") << "lit outside the hull";
    // ...and the whole outline drawn, within a pixel.
    for (size_t k = 0; k < outline.size(); ++k) {
        const Vec a = outline[k], b = outline[(k + 1) % outline.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        for (double t = 0; t <= len; t += 0.5) {
            const Vec p{a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len};
            double nearest = 1e9;
            for (const Vec& q : icon.lit) nearest = std::min(nearest, std::hypot(q.x - p.x, q.y - p.y));
            if (nearest > 1.0) missing += " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
        }
    }
    EXPECT_EQ(missing, "") << "the hull is not drawn there";

    // The ship's colours and halo.
    EXPECT_NEAR(icon.r, ship.r, 12);
    EXPECT_NEAR(icon.g, ship.g, 12);
    EXPECT_NEAR(icon.b, ship.b, 12);
    EXPECT_NEAR(icon.halo / ship.halo, 1, 0.35)
        << icon.halo << " halo pixels a line pixel against the ship's " << ship.halo;

    // The HUD draws each life at 48 units a window scale, one cell and a unit after the last: on
    // windows up to 1600 by 1200 the lives stand apart, with a few units between them.
    for (auto [w, h] : {std::pair{1360, 1020}, {1600, 1200}}) {
        const double scale = std::min(w / 1360.0, h / 1020.0), drawn = std::round(48 * scale) / cell;
        EXPECT_GE(cell + 1 - (icon.right - icon.left + 1) * drawn, 4)
            << "lives run together on a " << w << " by " << h << " window";
    }
}
