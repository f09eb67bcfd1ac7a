// The synthesiser: band-limited oscillators, envelopes, filters, mixing and the WAV encoder.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

const double two_pi = 6.283185307179586;

// Band-limited step correction for the sharp edges of square and saw waves: without it their
// harmonics fold back into audible whistles at high pitches.
double PolyBlep(double t, double dt) {
    // Within one sample step after the edge (t < dt), t/dt runs 0 to 1 and the correction 2t - t²
    // - 1 rises from -1 to 0; the mirrored branch covers the step just before the edge, so an edge
    // at phase 0 is smoothed on both sides.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

void PutLE16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    PutLE16(out, v & 0xFFFF);
    PutLE16(out, v >> 16);
}

} // namespace

// Xorshift with shifts 13, 17 and 5: a non-zero state never becomes zero, which is why the
// constructor replaces a zero seed.
uint32_t Rng::Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The top 24 bits, 0 to 16777215, divided by 2^23 give 0 to just under 2, so the result runs from
// -1 to just under 1.
float Rng::Signed() { return static_cast<float>(Next() >> 8) / 8388608.0f - 1.0f; }

float Envelope::Gain(float t, float length) const {
    if (t < 0 || t >= length) return 0;
    float a = std::max(attack, min_ramp), r = std::max(release, min_ramp), d = std::max(decay, 0.0f);
    // When the ramps do not fit, both shrink in proportion: length 0.01 with a 0.005 and r 0.02
    // gives k 0.4, so a 0.002 and r 0.008.
    if (a + r > length) {
        float k = length / (a + r);
        a *= k;
        r *= k;
    }
    auto level = [&](float u) {
        if (u < a) return u / a;
        // With no decay this branch is never reached, because u < a + 0 already failed as u < a,
        // so d = 0 never divides.
        if (u < a + d) return 1 - (1 - sustain) * (u - a) / d;
        return sustain;
    };
    float release_start = length - r;
    if (t < release_start) return level(t);
    // The release falls linearly from whatever level release_start had, even partway up the
    // attack, to 0 at length.
    return level(release_start) * (length - t) / r;
}

std::vector<float> RenderTone(const Tone& tone, int rate) {
    size_t n = static_cast<size_t>(std::lround(std::max(tone.duration, 0.0f) * rate));
    std::vector<float> out(n);
    Rng rng(tone.seed);
    double phase = 0;
    float held = rng.Signed();
    double f0 = std::max(tone.freq, 0.0f);
    double f1 = tone.freq_end > 0 ? tone.freq_end : f0;
    double duty = std::clamp(static_cast<double>(tone.duty), 0.01, 0.99);
    const double span = tone.sweep_time > 0 ? tone.sweep_time : tone.duration;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        // Exponential sweep f0·(f1/f0)^(t/span), held at f1 after span: f0 200, f1 800, span 0.5,
        // t 0.25 gives 400.
        double f = (f0 > 0 && f1 != f0) ? f0 * std::pow(f1 / f0, std::min(t / span, 1.0)) : f0;
        if (tone.vibrato_depth != 0)
            f *= std::pow(2.0, tone.vibrato_depth * std::sin(two_pi * tone.vibrato_rate * t) / 12.0);
        // The phase step per sample, capped at half a period so that PolyBlep's two regions never
        // overlap.
        double dt = std::min(f / rate, 0.5);
        double v = 0;
        switch (tone.wave) {
        case Wave::Sine: v = std::sin(two_pi * phase); break;
        case Wave::Square: {
            v = phase < duty ? 1 : -1;
            if (dt > 0) {
                v += PolyBlep(phase, dt);
                // Moves the falling edge at phase == duty to phase 0, where PolyBlep smooths it;
                // subtracted because that edge goes down.
                v -= PolyBlep(std::fmod(phase + 1 - duty, 1.0), dt);
            }
            break;
        }
        case Wave::Saw:
            v = 2 * phase - 1;
            if (dt > 0) v -= PolyBlep(phase, dt);
            break;
        case Wave::Triangle: v = 1 - 4 * std::fabs(phase - 0.5); break;
        // With freq > 0 the held value changes once per period (see the wrap below); with freq 0
        // every sample is new.
        case Wave::Noise: v = f0 > 0 ? held : rng.Signed(); break;
        }
        out[i] = static_cast<float>(v) * tone.amplitude * tone.envelope.Gain(static_cast<float>(t), tone.duration);
        phase += dt;
        if (phase >= 1) {
            phase -= std::floor(phase);
            if (tone.wave == Wave::Noise) held = rng.Signed();
        }
    }
    return out;
}

void LowPass(std::vector<float>& samples, float cutoff, int rate) {
    if (cutoff <= 0) return;
    // One-pole coefficient 1 - e^(-2π·cutoff/rate); y starts at 0, so the output rises from
    // silence.
    float k = 1 - std::exp(static_cast<float>(-two_pi) * cutoff / rate);
    float y = 0;
    for (float& s : samples) {
        y += k * (s - y);
        s = y;
    }
}

void ToPeak(std::vector<float>& samples, float peak) {
    float top = 0;
    for (float v : samples) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : samples) v *= peak / top;
}

void HighPass(std::vector<float>& samples, float cutoff, int rate) {
    // A cutoff of 0 or less leaves the copy untouched, so the subtraction turns every sample to 0.
    std::vector<float> low = samples;
    LowPass(low, cutoff, rate);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] -= low[i];
}

void MixInto(std::vector<float>& dst, const std::vector<float>& src, size_t offset, float gain) {
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate) {
    channels = std::max(channels, 1);
    // Two bytes per sample whatever the channel count, since the samples arrive already
    // interleaved.
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
    // the data.
    PutLE32(out, 36 + data_bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE32(out, 16);
    PutLE16(out, 1); // PCM
    PutLE16(out, static_cast<uint32_t>(channels));
    PutLE32(out, static_cast<uint32_t>(rate));
    PutLE32(out, static_cast<uint32_t>(rate * channels * 2));
    PutLE16(out, static_cast<uint32_t>(channels * 2));
    PutLE16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE32(out, data_bytes);
    for (float s : samples) {
        if (!std::isfinite(s)) s = 0;
        // NaN and infinity become 0; after clamping, -1 maps to -32767, not -32768.
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutLE16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
    return out;
}

} // namespace assetgen
