// The sound effects, synthesised into 16-bit WAV files. Levels are set per sound for how often it
// stacks: the bullet plays up to eight at once (a bomb's scatter), the vortex burst ten copies of
// sound4, so those two stay far below full scale; every start is ramped so nothing clicks.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "assets.h"

namespace assetgen {

namespace {

const float two_pi = 6.28318530718f;

using Samples = std::vector<float>;

size_t At(float seconds) { return static_cast<size_t>(std::lround(seconds * sample_rate)); }

Tone MakeTone(Wave wave, float freq, float freq_end, float duration, float amplitude, Envelope envelope,
              uint32_t seed = 1) {
    Tone t;
    t.wave = wave;
    t.freq = freq;
    t.freq_end = freq_end;
    t.duration = duration;
    t.amplitude = amplitude;
    t.envelope = envelope;
    t.seed = seed;
    return t;
}

Envelope Env(float attack, float decay, float sustain, float release) { return {attack, decay, sustain, release}; }

// An exponential fall with time constant tau seconds, after a ramp of `attack` seconds.
void Decay(Samples& s, float tau, float attack = min_ramp) {
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / sample_rate;
        s[i] *= std::min(1.0f, t / attack) * std::exp(-t / tau);
    }
}

// The last few milliseconds go to silence, whatever the layers left there.
void FadeOut(Samples& s, float seconds = 0.01f) {
    size_t n = std::min(s.size(), At(seconds));
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

Samples Beep1() {
    Samples s = RenderTone(MakeTone(Wave::Square, 1568, 0, 0.08f, 1, Env(0.003f, 0.03f, 0.6f, 0.025f)));
    LowPass(s, 6000);
    MixInto(s, RenderTone(MakeTone(Wave::Sine, 3136, 0, 0.05f, 0.3f, Env(0.003f, 0.02f, 0.3f, 0.02f))), 0);
    ToPeak(s, 0.32f);
    return s;
}

Samples Beep2() {
    Samples s = RenderTone(MakeTone(Wave::Triangle, 740, 784, 0.1f, 1, Env(0.004f, 0.04f, 0.7f, 0.03f)));
    MixInto(s, RenderTone(MakeTone(Wave::Square, 1480, 1568, 0.1f, 0.25f, Env(0.004f, 0.03f, 0.4f, 0.03f))), 0);
    LowPass(s, 5000);
    ToPeak(s, 0.32f);
    return s;
}

// A falling sine from the low bass into the sub range, with a soft noise knock on top.
Samples SubwooferBomb() {
    Samples s = RenderTone(MakeTone(Wave::Sine, 120, 34, 0.3f, 1, Env(0.004f, 0, 1, 0.12f)));
    Decay(s, 0.16f, 0.004f);
    Samples knock = RenderTone(MakeTone(Wave::Noise, 0, 0, 0.03f, 0.5f, Env(0.002f, 0, 1, 0.02f), 77));
    LowPass(knock, 900);
    MixInto(s, knock, 0);
    ToPeak(s, 0.8f);
    FadeOut(s);
    return s;
}

// A detuned buzz chopped by a fast rattle that speeds up.
Samples Nerve() {
    const float length = 0.4f;
    Samples s = RenderTone(MakeTone(Wave::Saw, 98, 104, length, 1, Env(0.004f, 0, 1, 0.06f)));
    MixInto(s, RenderTone(MakeTone(Wave::Saw, 147.5f, 155, length, 0.6f, Env(0.004f, 0, 1, 0.06f))), 0);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / sample_rate;
        phase += (22 + 30 * t / length) / sample_rate;
        float chop = 0.35f + 0.65f * std::pow(0.5f + 0.5f * std::cos(two_pi * phase), 3.0f);
        s[i] *= chop;
    }
    Samples hiss = RenderTone(MakeTone(Wave::Noise, 0, 0, length, 0.25f, Env(0.004f, 0.1f, 0.4f, 0.06f), 31));
    HighPass(hiss, 3000);
    MixInto(s, hiss, 0);
    LowPass(s, 7000);
    ToPeak(s, 0.5f);
    return s;
}

// Bubbles: short sines whose pitch jumps up as each one pops, over a low simmer.
Samples BubblingBrew() {
    const float length = 0.4f;
    Samples s(At(length), 0.0f);
    Rng rng(2024);
    for (int k = 0; k < 11; ++k) {
        float start = 0.33f * k / 11 + 0.012f * (rng.Signed() + 1);
        float f0 = 260 + 180 * (rng.Signed() + 1);
        float dur = 0.035f + 0.015f * (rng.Signed() + 1);
        Samples bubble = RenderTone(
            MakeTone(Wave::Sine, f0, f0 * 2.4f, dur, 0.6f + 0.2f * rng.Signed(), Env(0.003f, 0, 1, dur * 0.6f)));
        MixInto(s, bubble, At(start));
    }
    s.resize(At(length));
    Samples simmer = RenderTone(MakeTone(Wave::Noise, 0, 0, length, 0.5f, Env(0.03f, 0, 1, 0.1f), 5));
    LowPass(simmer, 250);
    LowPass(simmer, 250);
    MixInto(s, simmer, 0);
    ToPeak(s, 0.5f);
    FadeOut(s);
    return s;
}

Samples Sound1() {
    Samples s = RenderTone(MakeTone(Wave::Square, 660, 330, 0.09f, 1, Env(0.003f, 0.02f, 0.7f, 0.03f)));
    LowPass(s, 4500);
    ToPeak(s, 0.3f);
    return s;
}

// A rising sweep of two sines a fifth apart: rounder than sound1's falling square.
Samples Sound2() {
    Samples s = RenderTone(MakeTone(Wave::Sine, 420, 1260, 0.09f, 1, Env(0.003f, 0.03f, 0.6f, 0.03f)));
    MixInto(s, RenderTone(MakeTone(Wave::Triangle, 630, 1890, 0.09f, 0.5f, Env(0.003f, 0.03f, 0.5f, 0.03f))), 0);
    ToPeak(s, 0.3f);
    return s;
}

Samples Sound4() {
    Samples s = RenderTone(MakeTone(Wave::Sine, 2100, 1500, 0.04f, 1, Env(0.003f, 0, 1, 0.03f)));
    ToPeak(s, 0.08f);
    return s;
}

// A soft falling "pew", filtered so that eight at once stay round and below full scale.
Samples Bullet() {
    Tone t = MakeTone(Wave::Square, 1500, 380, 0.055f, 1, Env(0.003f, 0, 1, 0.035f));
    t.duty = 0.3f;
    Samples s = RenderTone(t);
    LowPass(s, 3500);
    ToPeak(s, 0.11f);
    FadeOut(s, 0.005f);
    return s;
}

Samples Shield() {
    Samples s = RenderTone(MakeTone(Wave::Sine, 990, 0, 0.1f, 1, Env(0.003f, 0.04f, 0.5f, 0.04f)));
    MixInto(s, RenderTone(MakeTone(Wave::Triangle, 660, 0, 0.1f, 0.6f, Env(0.003f, 0.04f, 0.4f, 0.04f))), 0);
    ToPeak(s, 0.35f);
    return s;
}

// Engine hum: every partial and the wobble run a whole number of cycles in the loop, and the
// filtered noise is the same buffer over and over, so the filters settle into a periodic state;
// the last of three periods is kept and joins its own start.
Samples PlayerMove() {
    const float length = 0.75f;
    const size_t n = At(length);
    Samples period(n, 0.0f);
    Rng rng(4242);
    Samples noise(n);
    for (float& v : noise) v = rng.Signed();
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / sample_rate;
        float base = 56.0f; // 42 cycles in 0.75 s
        float hum = 0;
        for (int h = 1; h <= 6; ++h) hum += std::sin(two_pi * base * h * t + h * 0.7f) / h;
        float wobble = 0.8f + 0.2f * std::sin(two_pi * 4 * t); // 3 cycles
        period[i] = hum * wobble + 0.35f * noise[i];
    }
    Samples tiled;
    for (int k = 0; k < 3; ++k) tiled.insert(tiled.end(), period.begin(), period.end());
    LowPass(tiled, 600);
    LowPass(tiled, 900);
    Samples s(tiled.end() - static_cast<std::ptrdiff_t>(n), tiled.end());
    ToPeak(s, 0.3f);
    return s;
}

// Noise held at a falling rate (coarser as it dies), over a short low thump.
Samples Explosion(float length, float rate_from, float rate_to, float cutoff, float thump_from, float thump_to,
                  float tau, uint32_t seed) {
    Samples s =
        RenderTone(MakeTone(Wave::Noise, rate_from, rate_to, length, 1, Env(0.003f, 0, 1, length * 0.3f), seed));
    LowPass(s, cutoff);
    LowPass(s, cutoff * 1.5f);
    Decay(s, tau);
    Samples thump =
        RenderTone(MakeTone(Wave::Sine, thump_from, thump_to, length * 0.7f, 1.1f, Env(0.004f, 0, 1, length * 0.3f)));
    Decay(thump, tau * 1.2f, 0.004f);
    MixInto(s, thump, 0);
    return s;
}

Samples Tollen29() {
    Samples s = Explosion(0.4f, 9000, 900, 6000, 110, 45, 0.1f, 29);
    ToPeak(s, 0.45f);
    FadeOut(s);
    return s;
}

// Longer and deeper than an enemy's end, with a falling whine through it.
Samples PlayerDie() {
    Samples s = Explosion(1.3f, 7000, 250, 2500, 85, 28, 0.35f, 1234);
    Samples whine = RenderTone(MakeTone(Wave::Saw, 520, 60, 0.9f, 0.35f, Env(0.01f, 0, 1, 0.4f)));
    LowPass(whine, 2500);
    MixInto(s, whine, At(0.02f));
    Samples second = Explosion(0.8f, 4000, 300, 1800, 70, 30, 0.25f, 99);
    MixInto(s, second, At(0.22f), 0.6f);
    s.resize(At(1.3f));
    ToPeak(s, 0.85f);
    FadeOut(s, 0.03f);
    return s;
}

// Three falling notes and a long low one that sags at its end.
Samples GameOver() {
    struct N {
        float start, freq, end, length;
    };
    const N notes[] = {{0.0f, 392, 392, 0.24f},
                       {0.22f, 311.1f, 311.1f, 0.24f},
                       {0.44f, 261.6f, 261.6f, 0.3f},
                       {0.7f, 130.8f, 98, 1.0f}};
    Samples s;
    for (const N& n : notes) {
        Tone t = MakeTone(Wave::Square, n.freq, n.end, n.length, 0.5f, Env(0.006f, 0.08f, 0.6f, 0.12f));
        t.duty = 0.35f;
        t.vibrato_rate = 5.5f;
        t.vibrato_depth = n.length > 0.5f ? 0.15f : 0.0f;
        Samples v = RenderTone(t);
        LowPass(v, 2200);
        MixInto(v,
                RenderTone(
                    MakeTone(Wave::Triangle, n.freq / 2, n.end / 2, n.length, 0.5f, Env(0.006f, 0.08f, 0.7f, 0.12f))),
                0);
        MixInto(s, v, At(n.start));
    }
    ToPeak(s, 0.5f);
    FadeOut(s);
    return s;
}

// A quick major arpeggio up two octaves that lands on a held chord.
Samples Amber() {
    const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
    Samples s;
    for (int i = 0; i < 4; ++i) {
        float length = i == 3 ? 0.5f : 0.12f;
        Tone t = MakeTone(Wave::Square, notes[i], 0, length, 0.45f, Env(0.003f, 0.05f, 0.55f, i == 3 ? 0.3f : 0.04f));
        t.duty = 0.25f;
        Samples v = RenderTone(t);
        LowPass(v, 7000);
        MixInto(v, RenderTone(MakeTone(Wave::Sine, notes[i] / 2, 0, length, 0.5f, Env(0.003f, 0.05f, 0.6f, 0.04f))), 0);
        MixInto(s, v, At(0.07f * i));
    }
    for (float f : {1318.5f, 1568.0f})
        MixInto(s, RenderTone(MakeTone(Wave::Triangle, f, 0, 0.5f, 0.3f, Env(0.01f, 0.1f, 0.5f, 0.3f))), At(0.21f));
    ToPeak(s, 0.5f);
    FadeOut(s);
    return s;
}

// A bell (a sine with an inharmonic partial) gliding up an octave: smooth where amber steps.
Samples Amber2() {
    const float length = 0.3f;
    Samples s = RenderTone(MakeTone(Wave::Sine, 880, 1760, length, 1, Env(0.003f, 0, 1, 0.05f)));
    MixInto(s, RenderTone(MakeTone(Wave::Sine, 880 * 2.76f, 1760 * 2.76f, length, 0.3f, Env(0.003f, 0, 1, 0.05f))), 0);
    Decay(s, 0.14f);
    ToPeak(s, 0.4f);
    FadeOut(s);
    return s;
}

} // namespace

void MakeSoundEffects(Writer& out) {
    const std::pair<const char*, Samples (*)()> effects[] = {
        {"beep1.wav", Beep1},
        {"beep2.wav", Beep2},
        {"2-subwooferbomb.wav", SubwooferBomb},
        {"2-nerve.wav", Nerve},
        {"2-bubblingbrew.wav", BubblingBrew},
        {"sound1.wav", Sound1},
        {"sound2.wav", Sound2},
        {"sound4.wav", Sound4},
        {"bullet1.wav", Bullet},
        {"shield.wav", Shield},
        {"player-move.wav", PlayerMove},
        {"tollen29.wav", Tollen29},
        {"player-die.wav", PlayerDie},
        {"gameover.wav", GameOver},
        {"amber.wav", Amber},
        {"amber2.wav", Amber2},
    };
    for (const auto& [name, make] : effects) PutWav(out, std::string("audio/") + name, make(), 1);
}

} // namespace assetgen
