// The generator's drawing and sound helpers that the game's assets lean on: turned copies of a
// figure, the wide blur, timed pitch sweeps, white noise in songs, and songs rendered as loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assetgen/assets.h"
#include "assetgen/music.h"
#include "assetgen/raster.h"
#include "assetgen/sprite.h"
#include "assetgen/synth.h"

using namespace assetgen;

namespace {

const float pi = 3.14159265358979f;

double Energy(const std::vector<float>& s, size_t from, size_t to) {
    double e = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) e += double(s[i]) * s[i];
    return e;
}

int Crossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

} // namespace

// A blade turned by quarter turns lands on the same pixels: the four-fold figure is exactly
// symmetric, which is what keeps a spinner from jumping when its angle wraps.
TEST(AssetkitShapes, QuarterTurnsOfABladeGiveAnExactlySymmetricPicture) {
    Sprite s;
    s.width = s.height = 44;
    s.shapes = Rotations({Outline({{0.5f, 0.5f}, {0.5f, 0.1f}, {0.15f, 0.12f}}, 1.7f, {1, 0.3f, 0.6f, 1}),
                          ArcOf({0.5f, 0.5f}, 0.3f, 0.2f, 1.1f, 1.2f, {1, 1, 1, 1})},
                         4);
    for (const Look& look : Looks()) {
        Image img = RenderSprite(s, look).ToImage();
        int worst = 0;
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 44; ++x) {
                // (x, y) turned a quarter counter-clockwise about the centre is (y, 43 - x).
                int a = img.rgba[(static_cast<size_t>(y) * 44 + x) * 4 + 3];
                int b = img.rgba[(static_cast<size_t>(43 - x) * 44 + y) * 4 + 3];
                worst = std::max(worst, std::abs(a - b));
            }
        EXPECT_LE(worst, 1) << look.folder;
    }
}

TEST(AssetkitShapes, PlacedMovesScalesAndTurnsCounterClockwise) {
    struct Case {
        const char* what;
        Vec2 at;
        float size, angle;
        Vec2 point, want; // a point of the shape, where it should land
    } cases[] = {
        {"unchanged", {0.5f, 0.5f}, 1, 0, {0.5f, 0.1f}, {0.5f, 0.1f}},
        {"moved", {2, 3}, 1, 0, {0.5f, 0.1f}, {2, 2.6f}},
        {"halved", {0.5f, 0.5f}, 0.5f, 0, {0.5f, 0.1f}, {0.5f, 0.3f}},
        {"quarter turn: the top goes left", {0.5f, 0.5f}, 1, pi / 2, {0.5f, 0.1f}, {0.1f, 0.5f}},
        {"half turn", {0.5f, 0.5f}, 1, pi, {0.7f, 0.5f}, {0.3f, 0.5f}},
    };
    for (const Case& c : cases) {
        Shape line = Line({c.point}, 1, {1, 1, 1, 1});
        Shape out = Placed(line, c.at, c.size, c.angle);
        EXPECT_NEAR(out.points[0].x, c.want.x, 1e-5) << c.what;
        EXPECT_NEAR(out.points[0].y, c.want.y, 1e-5) << c.what;
    }
    // Arcs turn with the figure, and rings grow with it.
    Shape arc = Placed(ArcOf({0.5f, 0.5f}, 0.2f, 0.1f, 0.5f, 1, {1, 1, 1, 1}), {0.5f, 0.5f}, 2, pi / 2);
    EXPECT_NEAR(arc.from, 0.1f + pi / 2, 1e-5);
    EXPECT_NEAR(arc.to, 0.5f + pi / 2, 1e-5);
    EXPECT_NEAR(arc.radius, 0.4f, 1e-6);
}

TEST(AssetkitRaster, BoxBlurKeepsTheLightAndSpreadsItLikeTheGaussian) {
    Canvas c(96, 96);
    c.Segment({20, 48}, {76, 48}, 3, {1, 1, 1, 1});
    c.Circle({48, 48}, 20, 2, {0.2f, 0.6f, 1, 1});
    const float sigma = 4;
    Canvas exact = c.Blurred(sigma), fast = c.BoxBlurred(sigma);
    double sum_in = 0, sum_fast = 0, diff = 0, sum_exact = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            sum_in += c.At(x, y).a;
            sum_fast += fast.At(x, y).a;
            sum_exact += exact.At(x, y).a;
            diff += std::fabs(fast.At(x, y).a - exact.At(x, y).a);
        }
    // Nothing reaches the border, so no light is lost.
    EXPECT_NEAR(sum_fast, sum_in, sum_in * 1e-3);
    EXPECT_LT(diff / sum_exact, 0.08);
}

TEST(AssetkitSynth, ATimedSweepArrivesThenHolds) {
    Tone t;
    t.wave = Wave::Sine;
    t.freq = 800;
    t.freq_end = 200;
    t.sweep_time = 0.05f;
    t.duration = 0.5f;
    t.amplitude = 0.8f;
    std::vector<float> s = RenderTone(t);
    // From 0.1 s on it is a steady 200 Hz: 2 crossings a cycle.
    const size_t from = sample_rate / 10, to = sample_rate * 4 / 10;
    EXPECT_NEAR(Crossings(s, from, to), 2 * 200 * 0.3, 4);
    // Without a sweep time the same tone is still falling at the middle.
    t.sweep_time = 0;
    std::vector<float> whole = RenderTone(t);
    EXPECT_GT(Crossings(whole, from, to), 2 * 200 * 0.3 * 1.5);
}

TEST(AssetkitSong, NoiseCanBeWhiteOrFollowThePitch) {
    auto highs = [](float noise_rate) {
        Song song;
        song.seconds = 0.5f;
        Instrument noise;
        noise.wave = Wave::Noise;
        noise.amplitude = 0.5f;
        noise.noise_rate = noise_rate;
        song.instruments = {noise};
        song.notes = {{48, 0, 0.8f, 0}}; // C3: new values 131 times a second
        std::vector<float> pcm = RenderSong(song);
        // Sample-to-sample change: large for white noise, small for slowly held values.
        double change = 0;
        for (size_t i = 2; i < pcm.size(); i += 2) change += std::fabs(pcm[i] - pcm[i - 2]);
        return change;
    };
    EXPECT_GT(highs(0), 20 * highs(-1));
}

// A loop's note that rings past the end is heard again at the start, whole; the echo's repeats
// of the end come in at the start as well.
TEST(AssetkitSong, LoopsWrapTailsAndEchoesRoundToTheStart) {
    auto render = [](bool loop, float echo) {
        Song song;
        song.tempo = 120;
        song.seconds = 2; // four beats
        song.loop = loop;
        song.echo = {0.5f, 0.6f, echo};
        Instrument tone;
        tone.wave = Wave::Sine;
        tone.amplitude = 0.5f;
        tone.envelope = {0.005f, 0, 1, 0.02f};
        song.instruments = {tone};
        song.notes = {{69, 3.5f, 1.0f, 0}}; // half a beat before the end, a beat long
        return RenderSong(song);
    };
    const size_t quarter_second = sample_rate / 4; // half a beat, in frames
    std::vector<float> cut = render(false, 0), looped = render(true, 0);
    EXPECT_LT(Energy(cut, 0, 2 * quarter_second), 1e-6);
    double tail = Energy(looped, 0, 2 * quarter_second),
           head = Energy(looped, looped.size() - 2 * quarter_second, looped.size());
    EXPECT_NEAR(tail, head, head * 0.1) << "the wrapped half of the note should be as loud as the half before the end";
    // The sample before the seam and the one after it belong to one sine.
    EXPECT_LT(std::fabs(looped[0] - looped[looped.size() - 2]), 0.08f);

    std::vector<float> echoed = render(true, 0.5f), plain = render(true, 0);
    // From half a beat after the note ended (1.25 beats into the piece) only repeats are heard.
    const size_t from = 5 * quarter_second * 2, to = from + quarter_second * 2;
    EXPECT_LT(Energy(plain, from, to), 1e-6);
    EXPECT_GT(Energy(echoed, from, to), 1e-3);
}

// What a sprite lights in its picture's outermost rows and columns: a stroke that reaches the
// edge is cut flat there when the game draws it.
struct EdgeLight {
    int top = 0, bottom = 0, left = 0, right = 0; // largest alpha, 0 to 255
};

EdgeLight EdgesOf(const Image& img) {
    EdgeLight e;
    auto alpha = [&](int x, int y) { return int(img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3]); };
    for (int x = 0; x < img.width; ++x) {
        e.top = std::max(e.top, alpha(x, 0));
        e.bottom = std::max(e.bottom, alpha(x, img.height - 1));
    }
    for (int y = 0; y < img.height; ++y) {
        e.left = std::max(e.left, alpha(0, y));
        e.right = std::max(e.right, alpha(img.width - 1, y));
    }
    return e;
}

// The turret's barrel points to the top of its picture: its cap lies wholly inside it in every
// look, so the game never draws it cut flat by the top row; only the faint rim of the baked halo
// may reach the edge.
TEST(AssetkitSprites, TheTurretsBarrelCapIsNotCutByThePictureEdge) {
    const std::vector<Sprite> kinds = KindSprites();
    auto turret = std::find_if(kinds.begin(), kinds.end(), [](const Sprite& s) { return s.name == "turret.png"; });
    ASSERT_NE(turret, kinds.end());
    for (const Look& look : Looks()) {
        const Image img = RenderSprite(*turret, look).ToImage();
        const EdgeLight e = EdgesOf(img);
        const int limit = look.halo > 0 ? 48 : 0;
        EXPECT_LE(e.top, limit) << look.folder;
        EXPECT_LE(e.left, limit) << look.folder;
        EXPECT_LE(e.right, limit) << look.folder;
        // The cap is still there: a bright stroke across the barrel's top near the edge.
        int cap = 0;
        for (int y = 0; y < img.height / 4; ++y)
            cap = std::max(cap, int(img.rgba[(static_cast<size_t>(y) * img.width + img.width / 2) * 4 + 3]));
        EXPECT_GT(cap, 200) << look.folder;
    }
}

namespace {

// In-place radix-2 FFT; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (size_t k = 0; k < len / 2; ++k, t *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The long-term spectrum of a stereo piece in 24 bands spaced evenly in pitch from 40 Hz to
// 14 kHz, in dB, less their mean: the piece's tone colour whatever its loudness.
std::vector<double> ToneColour(const std::vector<float>& stereo, int rate) {
    const size_t n = 4096;
    std::vector<double> power(n / 2, 0.0);
    std::vector<std::complex<double>> frame(n);
    const size_t frames = stereo.size() / 2;
    for (size_t at = 0; at + n <= frames; at += n) {
        for (size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
            frame[i] = hann * 0.5 * (double(stereo[2 * (at + i)]) + stereo[2 * (at + i) + 1]);
        }
        Fft(frame);
        for (size_t k = 0; k < n / 2; ++k) power[k] += std::norm(frame[k]);
    }
    const int bands = 24;
    std::vector<double> db(bands, 0.0);
    double mean = 0;
    for (int b = 0; b < bands; ++b) {
        const double lo = 40 * std::pow(350.0, double(b) / bands), hi = 40 * std::pow(350.0, double(b + 1) / bands);
        double sum = 1e-12;
        for (size_t k = 1; k < n / 2; ++k) {
            const double hz = double(k) * rate / double(n);
            if (hz >= lo && hz < hi) sum += power[k];
        }
        db[b] = 10 * std::log10(sum / (hi - lo));
        mean += db[b] / bands;
    }
    for (double& d : db) d -= mean;
    return db;
}

double RmsApart(const std::vector<double>& a, const std::vector<double>& b) {
    double e = 0;
    for (size_t i = 0; i < a.size(); ++i) e += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(e / double(a.size()));
}

// Where in the bar (sixteenths) each of a song's drums plays, over the whole piece.
std::set<std::pair<int, int>> DrumSteps(const Song& song) {
    std::set<std::pair<int, int>> steps;
    for (const Note& n : song.notes)
        if (n.instrument == DrumKick || n.instrument == DrumSnare)
            steps.insert({n.instrument, static_cast<int>(std::lround(n.start * 4)) % 16});
    return steps;
}

// The chords of the first eight bars as the bass's lowest note in each, in semitones above the
// first bar's.
std::vector<int> Progression(const Song& song) {
    std::vector<float> low(8, 1000);
    for (const Note& n : song.notes) {
        const int bar = static_cast<int>(n.start / 4);
        if (n.instrument == MusicBass && bar < 8)
            low[static_cast<size_t>(bar)] = std::min(low[static_cast<size_t>(bar)], n.pitch);
    }
    std::vector<int> steps;
    for (float p : low) steps.push_back((static_cast<int>(std::lround(p - low[0])) % 12 + 12) % 12);
    return steps;
}

const char* const in_game_tracks[] = {"alone.ogg",       "eve.ogg",    "heavenrd2.ogg",    "zero.ogg",
                                      "killingtime.ogg", "rocket.ogg", "chaozdevotion.ogg"};

} // namespace

// Each mode sounds like itself: every two of the in-game tracks differ in tone colour (their
// long-term spectra several dB apart), in their drum kits and the steps the drums play, and in
// their chord progressions.
TEST(AssetkitMusic, EveryInGameTrackHasItsOwnSoundKitAndChords) {
    std::map<std::string, Song> songs;
    for (auto& [path, song] : MusicSongs()) songs[path.substr(path.rfind('/') + 1)] = song;
    std::map<std::string, std::vector<double>> colour;
    for (const char* name : in_game_tracks) {
        ASSERT_TRUE(songs.count(name)) << name;
        colour[name] = ToneColour(RenderSong(songs[name]), songs[name].rate);
    }
    for (size_t a = 0; a < std::size(in_game_tracks); ++a)
        for (size_t b = a + 1; b < std::size(in_game_tracks); ++b) {
            const Song &x = songs[in_game_tracks[a]], &y = songs[in_game_tracks[b]];
            SCOPED_TRACE(std::string(in_game_tracks[a]) + " and " + in_game_tracks[b]);
            EXPECT_GT(RmsApart(colour[in_game_tracks[a]], colour[in_game_tracks[b]]), 4.0) << "alike in tone colour";
            EXPECT_NE(DrumSteps(x), DrumSteps(y)) << "the same drum pattern";
            for (int drum : {DrumKick, DrumSnare, DrumHat}) {
                const Instrument &p = x.instruments.at(static_cast<size_t>(drum)),
                                 &q = y.instruments.at(static_cast<size_t>(drum));
                EXPECT_FALSE(p.wave == q.wave && p.amplitude == q.amplitude && p.sweep == q.sweep &&
                             p.envelope.decay == q.envelope.decay && p.highpass == q.highpass && p.cutoff == q.cutoff)
                    << "drum " << drum << " of one kit";
            }
            EXPECT_NE(Progression(x), Progression(y)) << "the same chords";
        }
}
