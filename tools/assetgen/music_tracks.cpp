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

const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kMixolydian = {0, 2, 4, 5, 7, 9, 10};
const std::vector<int> kPhrygian = {0, 1, 3, 5, 7, 8, 10};

enum Part { kKick, kSnare, kSnareBody, kHat, kOpenHat, kBass, kPadLeft, kPadRight, kArp, kLead, kParts };

struct Style {
  const char* file;
  float tempo;
  int bars;
  int tonic;  // MIDI number of the key's tonic in the bass register
  const std::vector<int>* scale;
  std::vector<int> chords;  // scale degree (0-based) of each bar's chord, repeated
  uint32_t seed;
  // Sixteen steps a bar. Drums: 'x' hit, 'o' soft hit. Bass: 'x' root, 'o' octave, 'f' fifth,
  // '-' holds. Arpeggio: '0' to '5' pick root, third, fifth, octave, tenth, twelfth.
  const char* kick;
  const char* snare;
  const char* hat;
  const char* bass;
  const char* arp;
  float density;       // of the melody's onsets on the eighth-note grid, 0 to 1
  float swing;         // delay of every second sixteenth, in sixteenths
  bool fills;          // a snare run closes every fourth bar of the full sections
  int lead_octave;     // above the tonic
  Instrument lead, arp_sound, bass_sound;
  float pad_level;
  float pad_cutoff;
  Echo echo;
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

std::vector<Instrument> Kit(const Style& st) {
  std::vector<Instrument> kit(kParts);
  // The kick's pitch drops within its first 50 ms, as a drum's does, then rings low.
  kit[kKick] = Voice(Wave::kSine, 0.45f, {0.002f, 0.24f, 0, 0.03f});
  kit[kKick].sweep = -19;
  kit[kKick].sweep_time = 0.05f;
  kit[kSnare] = Voice(Wave::kNoise, 0.3f, {0.002f, 0.14f, 0, 0.03f}, 0.05f, 9000);
  kit[kSnare].highpass = 1400;
  kit[kSnare].noise_rate = 0;
  kit[kSnareBody] = Voice(Wave::kTriangle, 0.22f, {0.002f, 0.08f, 0, 0.02f});
  kit[kSnareBody].sweep = -6;
  kit[kHat] = Voice(Wave::kNoise, 0.12f, {0.002f, 0.035f, 0, 0.01f}, 0.35f);
  kit[kHat].highpass = 7000;
  kit[kHat].noise_rate = 0;
  kit[kOpenHat] = Voice(Wave::kNoise, 0.08f, {0.002f, 0.18f, 0, 0.04f}, 0.35f);
  kit[kOpenHat].highpass = 6000;
  kit[kOpenHat].noise_rate = 0;
  kit[kBass] = st.bass_sound;
  Instrument pad = Voice(Wave::kSaw, st.pad_level, {0.35f, 0.5f, 0.7f, 0.45f}, -0.6f, st.pad_cutoff);
  kit[kPadLeft] = pad;
  pad.pan = 0.6f;
  kit[kPadRight] = pad;
  kit[kArp] = st.arp_sound;
  kit[kLead] = st.lead;
  return kit;
}

// A note's pitch from a scale degree counted from the tonic (any integer, octaves included).
float Degree(const Style& st, int tonic, int degree) {
  int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int index = degree - 7 * octave;
  return static_cast<float>(tonic + 12 * octave + (*st.scale)[static_cast<size_t>(index)]);
}

struct MotifNote {
  int step, length, degree;  // sixteenths from the motif's start; degree above the chord's root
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
    if (onsets[i] % 16 == 0) {  // the nearest of root, third, fifth and octave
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
        if (c == 'O') add(kOpenHat, pitch, at(bar, s), 0.5f, loud);
      };
      if (!breakdown) hit(st.kick, kKick, 50, 0.6f, 1);
      bool fill = st.fills && full && bar % 4 == 3 && s >= 12;
      if (!breakdown && !fill) {
        hit(st.snare, kSnare, 60, 0.4f, 1);
        hit(st.snare, kSnareBody, 55, 0.3f, 1);
      }
      hit(st.hat, kHat, 60, 0.2f, intro ? 0.7f : 1);
      if (fill) {
        add(kSnare, 60, at(bar, s), 0.25f, 0.45f + 0.15f * (s - 12));
        add(kSnareBody, 55 + (s - 12), at(bar, s), 0.2f, 0.4f + 0.1f * (s - 12));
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
        add(kBass, pitch, at(bar, s), len * step * 0.9f, c == 'x' ? 1 : 0.8f);
      }

    // Pad: the chord held through the bar, a voice each side, slightly apart in pitch.
    if (st.pad_level > 0)
      for (int degree : {chord, third, fifth}) {
        float pitch = Degree(st, st.tonic + 12, degree);
        add(kPadLeft, pitch - 0.06f, bar * 4.0f, 4.0f, 1);
        add(kPadRight, pitch + 0.06f, bar * 4.0f, 4.0f, 1);
      }

    // Arpeggio through the chord's tones.
    const int tones[] = {chord, third, fifth, chord + 7, third + 7, fifth + 7};
    for (int s = 0; s < 16; ++s) {
      char c = st.arp[s];
      if (c < '0' || c > '5') continue;
      float pitch = Degree(st, st.tonic + 24, tones[c - '0']);
      add(kArp, pitch, at(bar, s), step * 0.9f, s % 4 == 0 ? 1 : 0.7f);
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
        add(kLead, pitch + shift, at(bar, n->step % 16), n->length * step * 0.85f, n->step % 8 == 0 ? 1 : 0.8f);
    }
  }
  return song;
}

std::vector<Style> Styles() {
  const Envelope pluck{0.003f, 0.12f, 0.25f, 0.05f};
  const Envelope soft{0.02f, 0.2f, 0.6f, 0.15f};
  const Envelope held{0.006f, 0.1f, 0.7f, 0.06f};
  const Envelope round_bass{0.004f, 0.15f, 0.6f, 0.04f};
  std::vector<Style> s;

  // Calm and inviting: slow, major, soft bells over a wide pad, no snare.
  s.push_back({"menu.ogg", 84, 12, 50, &kMajor, {0, 5, 3, 4}, 11,
               "o.......o.......", "................", "....o.......o...", "x-------x---f---", "0.2.4.3.5.4.2.1.",
               0.3f, 0, false, 2,
               WithVibrato(Voice(Wave::kSine, 0.16f, {0.01f, 0.4f, 0.35f, 0.3f}, 0.2f), 4.5f, 0.08f),
               Voice(Wave::kTriangle, 0.07f, {0.004f, 0.3f, 0.2f, 0.2f}, -0.4f),
               Voice(Wave::kTriangle, 0.26f, soft, 0, 600), 0.035f, 1400, {0.75f, 0.45f, 0.3f}});
  // The default mode: four on the floor in A minor, rolling saw bass, sixteenth arpeggio.
  s.push_back({"alone.ogg", 128, 20, 45, &kMinor, {0, 5, 2, 6}, 23,
               "x...x...x...x...", "....x.......x...", "..x...x...x...xO", "x.ox.ox.x.ox.oxo", "0123012301230123",
               0.55f, 0, true, 2, WithVibrato(WithDuty(Voice(Wave::kSquare, 0.11f, held, 0.15f, 3200), 0.3f), 5.5f, 0.1f),
               WithDuty(Voice(Wave::kSquare, 0.05f, pluck, -0.35f, 2600), 0.25f),
               Voice(Wave::kSaw, 0.2f, round_bass, 0, 900), 0.022f, 1800, {0.75f, 0.35f, 0.18f}});
  // Syncopated and darker: E dorian, broken kick, pulse lead.
  s.push_back({"eve.ogg", 118, 16, 40, &kDorian, {0, 3, 6, 2}, 37,
               "x..x..x...x..x..", "....x.......x..o", "x.x.x.x.x.x.x.x.", "x..x..x-..x.f.o.", "0.3.1.4.2.5.1.3.",
               0.5f, 0.2f, true, 2, WithDuty(Voice(Wave::kSquare, 0.11f, held, -0.1f, 2500), 0.5f),
               Voice(Wave::kTriangle, 0.09f, pluck, 0.4f),
               WithDuty(Voice(Wave::kSquare, 0.16f, round_bass, 0, 700), 0.4f), 0.02f, 1500, {0.5f, 0.3f, 0.2f}});
  // Bright and soaring: F# minor, fast climbing arpeggio, wide pad.
  s.push_back({"heavenrd2.ogg", 136, 20, 42, &kMinor, {0, 6, 5, 6}, 51,
               "x...x...x...x...", "....x.......x...", "xxoxxxoxxxoxxxox", "o.o.o.o.o.o.o.o.", "0124012401240124",
               0.6f, 0, true, 2, WithVibrato(Voice(Wave::kSaw, 0.12f, held, 0.1f, 3000), 6, 0.12f),
               WithDuty(Voice(Wave::kSquare, 0.05f, pluck, -0.45f, 4000), 0.125f),
               Voice(Wave::kSaw, 0.18f, round_bass, 0, 1100), 0.03f, 2400, {0.75f, 0.4f, 0.22f}});
  // Heavy and spacious: C phrygian, half-time snare, deep bass.
  s.push_back({"zero.ogg", 104, 16, 36, &kPhrygian, {0, 1, 0, 6}, 67,
               "x.....x...x.....", "........x.......", "x.o.x.o.x.o.x.oO", "x-----x---x-o-f-", "0...3...1...4...",
               0.4f, 0, true, 2, WithDuty(Voice(Wave::kSquare, 0.12f, soft, 0.1f, 1800), 0.4f),
               Voice(Wave::kSine, 0.09f, {0.004f, 0.4f, 0.2f, 0.3f}, -0.3f),
               Voice(Wave::kSaw, 0.22f, round_bass, 0, 500), 0.03f, 1000, {1.5f, 0.45f, 0.25f}});
  // Relaxed sandbox: G mixolydian, swung hats, mellow triangle lead.
  s.push_back({"killingtime.ogg", 96, 16, 43, &kMixolydian, {0, 6, 3, 0}, 79,
               "x.......x..x....", "....o.......o...", "x.xox.xox.xox.xo", "x---o---f---o-x-", "0..2..4..3..2...",
               0.45f, 0.33f, false, 2, Voice(Wave::kTriangle, 0.16f, soft, 0.2f),
               Voice(Wave::kSine, 0.08f, pluck, -0.4f),
               Voice(Wave::kTriangle, 0.3f, round_bass, 0, 800), 0.025f, 1200, {0.5f, 0.3f, 0.2f}});
  // Tense and driving: B minor at 150, sixteenth bass, pedal arpeggio.
  s.push_back({"rocket.ogg", 150, 20, 47, &kMinor, {0, 0, 5, 6}, 97,
               "x...x...x...x.x.", "....x.......x...", "xoxoxoxoxoxoxoxo", "xxoxxxoxxxoxxxox", "0303030303030303",
               0.6f, 0, true, 2, Voice(Wave::kSaw, 0.13f, held, -0.15f, 2800),
               WithDuty(Voice(Wave::kSquare, 0.045f, pluck, 0.4f, 3000), 0.5f),
               Voice(Wave::kSaw, 0.17f, {0.003f, 0.06f, 0.5f, 0.02f}, 0, 800), 0.018f, 1600, {0.5f, 0.3f, 0.15f}});
  // Energetic: C# minor turning to E major, chip lead with vibrato, busy arpeggio.
  s.push_back({"chaozdevotion.ogg", 142, 20, 37, &kMinor, {0, 5, 2, 6}, 113,
               "x...x...x...x...", "....x.......x...", "..x...x...x...x.", "xoxoxoxoxoxoxoxo", "0241024102410241",
               0.7f, 0, true, 2, WithVibrato(WithDuty(Voice(Wave::kSquare, 0.1f, held, 0.2f, 4500), 0.25f), 6.5f, 0.18f),
               WithDuty(Voice(Wave::kSquare, 0.05f, pluck, -0.3f, 5000), 0.5f),
               WithDuty(Voice(Wave::kSquare, 0.15f, round_bass, 0, 900), 0.5f), 0.015f, 2000, {0.375f, 0.3f, 0.15f}});
  // Light and celebratory: F major, bouncing octave bass, bright melody.
  s.push_back({"jump.ogg", 124, 16, 41, &kMajor, {0, 4, 5, 3}, 131,
               "x.......x.......", "....x.......x...", "..x...x...x...x.", "x.o.x.o.x.o.x.o.", "0.2.4.2.0.2.4.2.",
               0.6f, 0.15f, true, 2, WithDuty(Voice(Wave::kSquare, 0.1f, held, 0.1f, 5000), 0.5f),
               Voice(Wave::kTriangle, 0.08f, pluck, -0.35f),
               Voice(Wave::kTriangle, 0.3f, round_bass, 0, 1200), 0.02f, 2500, {0.5f, 0.25f, 0.15f}});
  return s;
}

}  // namespace

std::vector<MadeFile> MakeMusicFiles() {
  std::vector<std::pair<std::string, Song>> songs;
  for (const Style& style : Styles()) songs.emplace_back(std::string("audio/music/") + style.file, Compose(style));
  return EncodeMusicSet(songs);
}

void MakeMusicTracks(Writer& out) { PutMade(out, MakeMusicFiles()); }

}  // namespace assetgen
