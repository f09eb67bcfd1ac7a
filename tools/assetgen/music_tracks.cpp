// The music tracks, composed from note tables and encoded as Ogg Vorbis. One small composer
// writes every piece from a style: key, mode, tempo, a chord per bar, step patterns for the
// drums, bass and arpeggio, and a seeded melody built from two motifs that follow the chords.
// Each piece is a whole number of bars and is rendered as a loop.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"

namespace assetgen {

namespace {

const std::vector<int> minor_scale = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> major_scale = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> dorian_scale = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> mixolydian_scale = {0, 2, 4, 5, 7, 9, 10};
const std::vector<int> phrygian_scale = {0, 1, 3, 5, 7, 8, 10};

enum Part {
    Kick = DrumKick,
    Snare = DrumSnare,
    SnareBody,
    Hat = DrumHat,
    OpenHat,
    Bass = MusicBass,
    PadLeft,
    PadRight,
    Arp,
    Lead,
    Parts
};

// A drum kit: the sounds and the pitches its hits are played at (a noise that follows the pitch
// rings metallic there; a tone sounds at it).
struct Drums {
    Instrument kick, snare, snare_body, hat, open_hat;
    float kick_pitch = 50, snare_pitch = 60, body_pitch = 55, hat_pitch = 60;
};

struct Style {
    const char* file;
    float tempo;
    int bars;
    int tonic; // MIDI number of the key's tonic in the bass register
    const std::vector<int>* scale;
    std::vector<int> chords; // scale degree (0-based) of each bar's chord, repeated
    uint32_t seed;
    // Sixteen steps a bar. Drums: 'x' hit, 'o' soft hit. Bass: 'x' root, 'o' octave, 'f' fifth,
    // '-' holds. Arpeggio: '0' to '5' pick root, third, fifth, octave, tenth, twelfth.
    const char* kick;
    const char* snare;
    const char* hat;
    const char* bass;
    const char* arp;
    float density;   // of the melody's onsets on the eighth-note grid, 0 to 1
    float swing;     // delay of every second sixteenth, in sixteenths
    bool fills;      // a snare run closes every fourth bar of the full sections
    int lead_octave; // above the tonic
    Instrument lead, arp_sound, bass_sound;
    float pad_level;
    float pad_cutoff;
    Echo echo;
    struct Drums drums;
    Wave pad_wave;
};

Instrument Voice(Wave wave, float amplitude, Envelope env, float pan = 0, float cutoff = 0) {
    Instrument i;
    i.wave = wave;
    i.amplitude = amplitude;
    i.envelope = env;
    i.pan = pan;
    i.cutoff = cutoff;
    return i;
}

Instrument WithDuty(Instrument i, float duty) {
    i.duty = duty;
    return i;
}

Instrument WithVibrato(Instrument i, float rate, float depth) {
    i.vibrato_rate = rate;
    i.vibrato_depth = depth;
    return i;
}

Instrument Hit(Wave wave, float amplitude, float decay, float cutoff = 0, float highpass = 0, float pan = 0) {
    Instrument i = Voice(wave, amplitude, {0.002f, decay, 0, std::min(0.04f, decay * 0.25f)}, pan, cutoff);
    i.highpass = highpass;
    i.noise_rate = 0;
    return i;
}

Instrument Swept(Instrument i, float semitones, float seconds) {
    i.sweep = semitones;
    i.sweep_time = seconds;
    return i;
}

Instrument Pitched(Instrument i) {
    i.noise_rate = -1;
    return i;
}

// Each kit its own: a round electronic kick with a crisp snare; a tom-like kick with a rim click
// and a shaker; a light kick with a wide clap and airy hats; a long booming kick with a deep
// snare; soft brushes with a bell for a ride; a tight clicking kick with a snappy snare and
// sharp hats; and chip drums of pitched noise.
// Kick, snare, snare body, closed and open hat, then the pitches of kick, snare, body and hats.
// The punch kick's pitch drops within its first 50 ms, as a drum's does, then rings low.
Drums Punch() {
    return {Swept(Hit(Wave::Sine, 0.45f, 0.24f), -19, 0.05f),
            Hit(Wave::Noise, 0.3f, 0.14f, 9000, 1400, 0.05f),
            Swept(Hit(Wave::Triangle, 0.22f, 0.08f), -6, 0),
            Hit(Wave::Noise, 0.12f, 0.035f, 0, 7000, 0.35f),
            Hit(Wave::Noise, 0.08f, 0.18f, 0, 6000, 0.35f),
            50,
            60,
            55,
            60};
}

Drums Shaker() {
    return {Swept(Hit(Wave::Sine, 0.5f, 0.16f), -12, 0.03f),
            Hit(Wave::Square, 0.16f, 0.03f, 2500, 300, -0.1f),
            Hit(Wave::Noise, 0.1f, 0.05f, 5000, 2000, 0.1f),
            Hit(Wave::Noise, 0.11f, 0.06f, 6500, 3000, -0.4f),
            Hit(Wave::Noise, 0.06f, 0.12f, 6000, 2500, -0.4f),
            55,
            79,
            55,
            60};
}

Drums Air() {
    return {Swept(Hit(Wave::Sine, 0.32f, 0.14f), -24, 0.02f),
            Hit(Wave::Noise, 0.3f, 0.22f, 7000, 900, 0.15f),
            Hit(Wave::Noise, 0.16f, 0.04f, 0, 1500, -0.15f),
            Hit(Wave::Noise, 0.1f, 0.05f, 0, 9000, 0.45f),
            Hit(Wave::Noise, 0.13f, 0.35f, 0, 7000, -0.45f),
            48,
            60,
            55,
            60};
}

Drums Boom() {
    return {Swept(Hit(Wave::Sine, 0.6f, 0.5f), -24, 0.09f),
            Hit(Wave::Noise, 0.26f, 0.3f, 3500, 300),
            Swept(Hit(Wave::Triangle, 0.3f, 0.15f), -10, 0),
            Hit(Wave::Noise, 0.05f, 0.03f, 6000, 4000, 0.3f),
            Hit(Wave::Noise, 0.05f, 0.25f, 5000, 3000, 0.3f),
            48,
            60,
            50,
            60};
}

Drums Brush() {
    return {Swept(Hit(Wave::Triangle, 0.35f, 0.2f), -10, 0.04f),
            Hit(Wave::Noise, 0.14f, 0.22f, 2500, 500, -0.1f),
            Swept(Hit(Wave::Sine, 0.12f, 0.1f), -3, 0),
            Hit(Wave::Sine, 0.045f, 0.3f, 0, 0, 0.4f),
            Hit(Wave::Sine, 0.04f, 0.5f, 0, 0, 0.4f),
            45,
            60,
            55,
            96};
}

Drums Tight() {
    return {Swept(Hit(Wave::Square, 0.3f, 0.08f, 1800), -20, 0.03f),
            Hit(Wave::Noise, 0.32f, 0.1f, 0, 2500, 0.05f),
            Swept(Hit(Wave::Square, 0.14f, 0.05f, 3000), -12, 0),
            Hit(Wave::Noise, 0.24f, 0.025f, 0, 9000, -0.3f),
            Hit(Wave::Noise, 0.1f, 0.12f, 0, 8000, -0.3f),
            62,
            60,
            62,
            60};
}

Drums Chip() {
    return {Swept(Hit(Wave::Square, 0.28f, 0.1f), -24, 0.06f),
            Pitched(Hit(Wave::Noise, 0.24f, 0.12f)),
            Swept(Hit(Wave::Square, 0.12f, 0.05f), -12, 0),
            Pitched(Hit(Wave::Noise, 0.1f, 0.03f, 0, 0, 0.25f)),
            Pitched(Hit(Wave::Noise, 0.07f, 0.15f, 0, 0, 0.25f)),
            64,
            96,
            64,
            124};
}

std::vector<Instrument> Kit(const Style& st) {
    std::vector<Instrument> kit(Parts);
    kit[Kick] = st.drums.kick;
    kit[Snare] = st.drums.snare;
    kit[SnareBody] = st.drums.snare_body;
    kit[Hat] = st.drums.hat;
    kit[OpenHat] = st.drums.open_hat;
    kit[Bass] = st.bass_sound;
    Instrument pad = Voice(st.pad_wave, st.pad_level, {0.35f, 0.5f, 0.7f, 0.45f}, -0.6f, st.pad_cutoff);
    kit[PadLeft] = pad;
    pad.pan = 0.6f;
    kit[PadRight] = pad;
    kit[Arp] = st.arp_sound;
    kit[Lead] = st.lead;
    return kit;
}

// A note's pitch from a scale degree counted from the tonic (any integer, octaves included).
float Degree(const Style& st, int tonic, int degree) {
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int index = degree - 7 * octave;
    return static_cast<float>(tonic + 12 * octave + (*st.scale)[static_cast<size_t>(index)]);
}

struct MotifNote {
    int step, length, degree; // sixteenths from the motif's start; degree above the chord's root
};

// Two bars of melody on the eighth-note grid: a random walk through the scale that lands on a
// chord tone at the start of each bar, with room to breathe at the end.
std::vector<MotifNote> Motif(Rng& rng, float density) {
    std::vector<int> onsets;
    for (int e = 0; e < 15; ++e) {
        bool strong = e % 8 == 0;
        float chance = (rng.Next() % 1000) / 1000.0f;
        if (strong || chance < density) onsets.push_back(2 * e);
    }
    std::vector<MotifNote> notes;
    int degree = static_cast<int>(rng.Next() % 3) * 2;
    const int walk[] = {-2, -1, -1, 1, 1, 2, 0, 3, -3};
    for (size_t i = 0; i < onsets.size(); ++i) {
        int next = i + 1 < onsets.size() ? onsets[i + 1] : 32;
        int length = std::min(next - onsets[i], 6);
        if (i > 0) degree += walk[rng.Next() % 9];
        degree = std::clamp(degree, -2, 9);
        if (onsets[i] % 16 == 0) { // the nearest of root, third, fifth and octave
            int best = 0;
            for (int tone : {0, 2, 4, 7})
                if (std::abs(tone - degree) < std::abs(best - degree)) best = tone;
            degree = best;
        }
        notes.push_back({onsets[i], length, degree});
    }
    return notes;
}

Song Compose(const Style& st) {
    Song song;
    song.tempo = st.tempo;
    song.seconds = st.bars * 4 * 60.0f / st.tempo;
    song.loop = true;
    song.echo = st.echo;
    song.peak = 0.85f;
    // 32 kHz keeps the hats' shimmer and costs much less to encode than 44.1 kHz.
    song.rate = 32000;
    song.instruments = Kit(st);
    const float step = 0.25f;
    auto at = [&](int bar, int s) {
        float t = bar * 4 + s * step;
        if (s % 2 == 1) t += st.swing * step;
        return t;
    };
    auto add = [&](Part part, float pitch, float start, float length, float velocity) {
        song.notes.push_back({pitch, start, length, part, velocity});
    };

    Rng rng(st.seed);
    const std::vector<MotifNote> a = Motif(rng, st.density), b = Motif(rng, st.density * 0.8f);
    const int quarter = std::max(1, st.bars / 4);

    for (int bar = 0; bar < st.bars; ++bar) {
        const int chord = st.chords[static_cast<size_t>(bar) % st.chords.size()];
        const bool intro = bar < quarter;
        const bool breakdown = bar >= 3 * quarter && bar < 3 * quarter + quarter / 2;
        const bool full = !intro && !breakdown;
        const int third = chord + 2, fifth = chord + 4;

        // Drums: the breakdown keeps only the hats.
        for (int s = 0; s < 16; ++s) {
            auto hit = [&](const char* pattern, Part part, float pitch, float length, float loud) {
                char c = pattern[s];
                if (c == 'x' || c == 'o') add(part, pitch, at(bar, s), length, c == 'x' ? loud : loud * 0.55f);
                if (c == 'O') add(OpenHat, st.drums.hat_pitch, at(bar, s), 0.5f, loud);
            };
            if (!breakdown) hit(st.kick, Kick, st.drums.kick_pitch, 0.6f, 1);
            bool fill = st.fills && full && bar % 4 == 3 && s >= 12;
            if (!breakdown && !fill) {
                hit(st.snare, Snare, st.drums.snare_pitch, 0.4f, 1);
                hit(st.snare, SnareBody, st.drums.body_pitch, 0.3f, 1);
            }
            hit(st.hat, Hat, st.drums.hat_pitch, 0.2f, intro ? 0.7f : 1);
            if (fill) {
                add(Snare, st.drums.snare_pitch, at(bar, s), 0.25f, 0.45f + 0.15f * (s - 12));
                add(SnareBody, st.drums.body_pitch + (s - 12), at(bar, s), 0.2f, 0.4f + 0.1f * (s - 12));
            }
        }

        // Bass: one note per pattern hit, held through its dashes.
        if (!breakdown)
            for (int s = 0; s < 16; ++s) {
                char c = st.bass[s];
                if (c != 'x' && c != 'o' && c != 'f') continue;
                int len = 1;
                while (s + len < 16 && st.bass[s + len] == '-') ++len;
                int degree = c == 'f' ? fifth : chord;
                float pitch = Degree(st, st.tonic, degree) + (c == 'o' ? 12 : 0);
                add(Bass, pitch, at(bar, s), len * step * 0.9f, c == 'x' ? 1 : 0.8f);
            }

        // Pad: the chord held through the bar, a voice each side, slightly apart in pitch.
        if (st.pad_level > 0)
            for (int degree : {chord, third, fifth}) {
                float pitch = Degree(st, st.tonic + 12, degree);
                add(PadLeft, pitch - 0.06f, bar * 4.0f, 4.0f, 1);
                add(PadRight, pitch + 0.06f, bar * 4.0f, 4.0f, 1);
            }

        // Arpeggio through the chord's tones.
        const int tones[] = {chord, third, fifth, chord + 7, third + 7, fifth + 7};
        for (int s = 0; s < 16; ++s) {
            char c = st.arp[s];
            if (c < '0' || c > '5') continue;
            float pitch = Degree(st, st.tonic + 24, tones[c - '0']);
            add(Arp, pitch, at(bar, s), step * 0.9f, s % 4 == 0 ? 1 : 0.7f);
        }

        // Melody: motif a twice, b, then a again, each over two bars, following the chords.
        if (!intro) {
            const int slot = (bar / 2) % 4;
            const std::vector<MotifNote>& motif = slot == 2 ? b : a;
            const int half = bar % 2;
            const int up = breakdown ? 7 : 0;
            std::vector<std::pair<const MotifNote*, float>> bar_notes;
            float high = 0, low = 1000;
            for (const MotifNote& n : motif) {
                if (n.step / 16 != half) continue;
                float pitch = Degree(st, st.tonic + 12 * st.lead_octave, chord + n.degree + up);
                bar_notes.push_back({&n, pitch});
                high = std::max(high, pitch);
                low = std::min(low, pitch);
            }
            // A bar that would climb past E6 or sink below G3 moves by octaves as a whole, so its
            // shape stays.
            float shift = 0;
            while (high + shift > 88) shift -= 12;
            while (low + shift < 55 && high + shift + 12 <= 88) shift += 12;
            for (const auto& [n, pitch] : bar_notes)
                add(Lead, pitch + shift, at(bar, n->step % 16), n->length * step * 0.85f, n->step % 8 == 0 ? 1 : 0.8f);
        }
    }
    return song;
}

std::vector<Style> Styles() {
    const Envelope pluck{0.003f, 0.12f, 0.25f, 0.05f};
    const Envelope soft{0.02f, 0.2f, 0.6f, 0.15f};
    const Envelope held{0.006f, 0.1f, 0.7f, 0.06f};
    const Envelope round_bass{0.004f, 0.15f, 0.6f, 0.04f};
    const Envelope boom_bass{0.006f, 0.4f, 0.8f, 0.1f};
    std::vector<Style> s;

    // Calm and inviting: slow, major, soft bells over a wide pad, no snare.
    s.push_back({"menu.ogg",
                 84,
                 12,
                 50,
                 &major_scale,
                 {0, 5, 3, 4},
                 11,
                 "o.......o.......",
                 "................",
                 "....o.......o...",
                 "x-------x---f---",
                 "0.2.4.3.5.4.2.1.",
                 0.3f,
                 0,
                 false,
                 2,
                 WithVibrato(Voice(Wave::Sine, 0.16f, {0.01f, 0.4f, 0.35f, 0.3f}, 0.2f), 4.5f, 0.08f),
                 Voice(Wave::Triangle, 0.07f, {0.004f, 0.3f, 0.2f, 0.2f}, -0.4f),
                 Voice(Wave::Triangle, 0.26f, soft, 0, 600),
                 0.035f,
                 1400,
                 {0.75f, 0.45f, 0.3f},
                 Brush(),
                 Wave::Saw});
    // The default mode: four on the floor in A minor, rolling saw bass, sixteenth arpeggio.
    s.push_back({"alone.ogg",
                 128,
                 20,
                 45,
                 &minor_scale,
                 {0, 5, 2, 6},
                 23,
                 "x...x...x...x...",
                 "....x.......x...",
                 "..x...x...x...xO",
                 "x.ox.ox.x.ox.oxo",
                 "0123012301230123",
                 0.55f,
                 0,
                 true,
                 2,
                 WithVibrato(WithDuty(Voice(Wave::Square, 0.11f, held, 0.15f, 2400), 0.3f), 5.5f, 0.1f),
                 WithDuty(Voice(Wave::Square, 0.05f, pluck, -0.35f, 1800), 0.25f),
                 Voice(Wave::Saw, 0.2f, round_bass, 0, 900),
                 0.022f,
                 1800,
                 {0.75f, 0.35f, 0.18f},
                 Punch(),
                 Wave::Saw});
    // The maze, syncopated and darker: E dorian, broken tom kick, rim clicks and a shaker, a
    // muted pulse lead over a hollow square bass: all in the middle of the range.
    s.push_back({"eve.ogg",
                 118,
                 16,
                 40,
                 &dorian_scale,
                 {0, 3, 6, 2},
                 37,
                 "x..x..x...x..x..",
                 "....x.......x..o",
                 "x.x.x.x.x.x.x.x.",
                 "x..x..x-..x.f.o.",
                 "0.3.1.4.2.5.1.3.",
                 0.5f,
                 0.2f,
                 true,
                 2,
                 WithDuty(Voice(Wave::Square, 0.13f, held, -0.1f, 1400), 0.5f),
                 Voice(Wave::Triangle, 0.1f, pluck, 0.4f, 1800),
                 WithDuty(Voice(Wave::Square, 0.17f, round_bass, 0, 600), 0.4f),
                 0.0f,
                 1500,
                 {0.5f, 0.3f, 0.2f},
                 Shaker(),
                 Wave::Saw});
    // The maze, bright and soaring: F# minor, a light kick and a wide clap, open hats, a loud
    // bright pad and a high climbing arpeggio, the bass kept low.
    s.push_back({"heavenrd2.ogg",
                 136,
                 20,
                 42,
                 &minor_scale,
                 {0, 6, 5, 6},
                 51,
                 "x.....x.x.....x.",
                 "....x.......x...",
                 "..O...O...O...O.",
                 "o...o...o...o...",
                 "0124012401240124",
                 0.6f,
                 0,
                 false,
                 2,
                 WithVibrato(Voice(Wave::Saw, 0.1f, held, 0.1f, 5000), 6, 0.12f),
                 WithDuty(Voice(Wave::Square, 0.07f, pluck, -0.45f, 7000), 0.125f),
                 Voice(Wave::Sine, 0.1f, round_bass, 0, 0),
                 0.07f,
                 5000,
                 {0.75f, 0.4f, 0.22f},
                 Air(),
                 Wave::Saw});
    // Asteroids, heavy and spacious: C phrygian, a long booming kick, half-time snare, a deep sine
    // bass that fills the low end and a dark lead.
    s.push_back({"zero.ogg",
                 104,
                 16,
                 36,
                 &phrygian_scale,
                 {0, 1, 0, 6},
                 67,
                 "x.....x...x.....",
                 "........x.......",
                 "....o.......o...",
                 "x-----x---x-o-f-",
                 "0...3...1...4...",
                 0.4f,
                 0,
                 true,
                 2,
                 WithDuty(Voice(Wave::Square, 0.1f, soft, 0.1f, 900), 0.4f),
                 Voice(Wave::Sine, 0.08f, {0.004f, 0.4f, 0.2f, 0.3f}, -0.3f),
                 Voice(Wave::Sine, 0.42f, boom_bass, 0, 0),
                 0.03f,
                 600,
                 {1.5f, 0.45f, 0.25f},
                 Boom(),
                 Wave::Triangle});
    // The playground, a relaxed sandbox: G mixolydian, swung brushes and a bell ride, mellow
    // triangles and sines, nothing sharp.
    s.push_back({"killingtime.ogg",
                 96,
                 16,
                 43,
                 &mixolydian_scale,
                 {0, 6, 3, 0},
                 79,
                 "x.......x..x....",
                 "....o.......o...",
                 "x..x..x.x..x..x.",
                 "x---o---f---o-x-",
                 "0..2..4..3..2...",
                 0.45f,
                 0.33f,
                 false,
                 2,
                 Voice(Wave::Triangle, 0.17f, soft, 0.2f, 2200),
                 Voice(Wave::Sine, 0.1f, pluck, -0.4f),
                 Voice(Wave::Triangle, 0.3f, round_bass, 0, 500),
                 0.05f,
                 700,
                 {0.5f, 0.3f, 0.2f},
                 Brush(),
                 Wave::Triangle});
    // Survival, tense and driving: B minor at 150, a tight clicking kick, sharp sixteenth hats, an
    // open saw lead and a buzzing sixteenth bass.
    s.push_back({"rocket.ogg",
                 150,
                 20,
                 59,
                 &minor_scale,
                 {0, 0, 5, 6},
                 97,
                 "x...x...x...x.x.",
                 "....x.......x...",
                 "xxxxxxxxxxxxxxxx",
                 "xxoxxxoxxxoxxxox",
                 "0303030303030303",
                 0.6f,
                 0,
                 true,
                 1,
                 Voice(Wave::Saw, 0.12f, held, -0.15f, 0),
                 WithDuty(Voice(Wave::Square, 0.05f, pluck, 0.4f, 6000), 0.5f),
                 Voice(Wave::Saw, 0.15f, {0.003f, 0.06f, 0.5f, 0.02f}, 0, 2500),
                 0.0f,
                 1600,
                 {0.5f, 0.3f, 0.15f},
                 Tight(),
                 Wave::Saw});
    // Chain reaction, energetic: C# minor climbing i-iv-v-VI, chip drums of pitched noise, thin
    // unfiltered square lead and arpeggio over a square octave bass.
    s.push_back({"chaozdevotion.ogg",
                 142,
                 20,
                 37,
                 &minor_scale,
                 {0, 3, 4, 5},
                 113,
                 "x..x...xx..x..x.",
                 "....x.......x.x.",
                 "..x...x...x...x.",
                 "xoxoxoxoxoxoxoxo",
                 "0241024102410241",
                 0.7f,
                 0,
                 true,
                 2,
                 WithVibrato(WithDuty(Voice(Wave::Square, 0.09f, held, 0.2f, 0), 0.125f), 6.5f, 0.18f),
                 WithDuty(Voice(Wave::Square, 0.06f, pluck, -0.3f, 0), 0.25f),
                 WithDuty(Voice(Wave::Square, 0.14f, round_bass, 0, 0), 0.5f),
                 0.0f,
                 2000,
                 {0.375f, 0.3f, 0.15f},
                 Chip(),
                 Wave::Square});
    // Light and celebratory: F major, bouncing octave bass, bright melody.
    s.push_back({"jump.ogg",
                 124,
                 16,
                 41,
                 &major_scale,
                 {0, 4, 5, 3},
                 131,
                 "x.......x.......",
                 "....x.......x...",
                 "..x...x...x...x.",
                 "x.o.x.o.x.o.x.o.",
                 "0.2.4.2.0.2.4.2.",
                 0.6f,
                 0.15f,
                 true,
                 2,
                 WithDuty(Voice(Wave::Square, 0.1f, held, 0.1f, 5000), 0.5f),
                 Voice(Wave::Triangle, 0.08f, pluck, -0.35f),
                 Voice(Wave::Triangle, 0.3f, round_bass, 0, 1200),
                 0.02f,
                 2500,
                 {0.5f, 0.25f, 0.15f},
                 Punch(),
                 Wave::Saw});
    return s;
}

} // namespace

std::vector<std::pair<std::string, Song>> MusicSongs() {
    std::vector<std::pair<std::string, Song>> songs;
    for (const Style& style : Styles()) songs.emplace_back(std::string("audio/music/") + style.file, Compose(style));
    return songs;
}

std::vector<MadeFile> MakeMusicFiles() { return EncodeMusicSet(MusicSongs()); }

void MakeMusicTracks(Writer& out) { PutMade(out, MakeMusicFiles()); }

} // namespace assetgen
